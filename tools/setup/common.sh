# Set-up that the project's commands share. Source it; it defines $root and the functions below.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '%s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

as_root() {
    if [ "$(id -u)" = 0 ]; then
        "$@"
    else
        command -v sudo >/dev/null || die "Installing packages needs root or sudo: $*"
        sudo "$@"
    fi
}

# install_missing PACKAGE...: touches the network only when something is missing.
install_missing() {
    local missing
    mapfile -t missing < <(comm -23 <(printf '%s\n' "$@" | sort -u) \
        <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u))
    [ ${#missing[@]} -gt 0 ] || return 0
    say "Installing ${missing[*]}"
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# install_packages [GROUP...]: the listed packages without a mark, and those marked "GROUP:".
install_packages() {
    local marks packages
    marks=$(IFS='|' && echo "$*")
    mapfile -t packages < <(sed -nE "s/^(($marks): )?([a-z0-9][a-z0-9.+-]*)$/\3/p" \
        "$root/tools/setup/packages.txt")
    install_missing "${packages[@]}"
}

# configure FOLDER [CMAKE OPTION...]: once; from then on Ninja keeps the folder up to date.
configure() {
    local folder=$1
    shift
    [ -f "$folder/build.ninja" ] || cmake -S "$root" -B "$folder" -G Ninja --log-level=WARNING "$@" >&2
}

# build FOLDER [TARGET...]: silent when there is nothing to do.
build() {
    local folder=$1
    shift
    if [ -t 2 ]; then
        ninja -C "$folder" "$@" >&2
    else
        ninja -C "$folder" --quiet "$@" >&2
    fi
}
