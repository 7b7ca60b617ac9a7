# Starts the local server for ./run, unless PELMORA_API_ROOT points elsewhere. Source it, then call
# start_local_server before starting the app and stop_local_server after it.
#
# The server keeps its accounts, presets and the two shared values in its data folder
# (PELMORA_SERVER_DATA, by default ~/.local/share/pelmora-server) and listens on 127.0.0.1 at
# PELMORA_SERVER_PORT (47301 by default), the same port from run to run, so that the app's stored
# addresses and session stay good. The catalogue is PELMORA_CATALOGUE, by default build/catalogue.

local_server_pid=

start_local_server() {
    [ -z "${PELMORA_API_ROOT:-}" ] || return 0
    local data=${PELMORA_SERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/pelmora-server}
    local port=${PELMORA_SERVER_PORT:-47301}
    local catalogue=${PELMORA_CATALOGUE:-$root/build/catalogue}
    mkdir -p "$data"
    chmod 700 "$data"
    "$root/build/bin/pelmora-server" --data "$data" --port "$port" --catalogue "$catalogue" \
        >"$data/console.log" 2>&1 &
    local_server_pid=$!
    local waited=0
    until grep -q "listening on" "$data/console.log" 2>/dev/null; do
        if ! kill -0 "$local_server_pid" 2>/dev/null || [ $waited -ge 100 ]; then
            cat "$data/console.log" >&2
            die "The local server did not start; its console is $data/console.log"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    say "Local server on http://127.0.0.1:$port; SMS codes appear in $data/console.log"
    export PELMORA_API_ROOT="http://127.0.0.1:$port"
    export PELMORA_WEB_ROOT="http://127.0.0.1:$port"
    # The server made its two values once, readable by the owner alone; the app takes the same.
    set -a
    # shellcheck source=/dev/null
    source "$data/keys.env"
    set +a
}

stop_local_server() {
    [ -n "$local_server_pid" ] || return 0
    kill -TERM "$local_server_pid" 2>/dev/null || true
    wait "$local_server_pid" 2>/dev/null || true
    local_server_pid=
}
