/*
 * Holds the app's one set of folders and works out the defaults from the program's place and the
 * user's environment. The set is built at the first get or set, and set then replaces it whole.
 */
#include "platform/base/app_paths.h"

#include <unistd.h>

#include <cstdlib>

namespace pelmora::app_paths {
namespace {

std::filesystem::path homeFolder(const char* variable, const char* fallback) {
    // An empty variable counts as unset. A set one is used as it is, without the fallback
    // appended.
    if (const char* value = std::getenv(variable); value && *value)
        return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / fallback;
}

Folders& folders() {
    static Folders current = besideProgram();
    return current;
}

} // namespace

const Folders& get() {
    return folders();
}
void set(Folders value) {
    folders() = std::move(value);
}

Folders besideProgram() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Two steps up: /x/build/bin/app gives /x/build.
    const auto top = error ? std::filesystem::current_path() : program.parent_path().parent_path();
    Folders result;
    result.resources = top / "resources";
    result.modules = top / "lib";
    result.persistentData = homeFolder("XDG_DATA_HOME", ".local/share") / "pelmora";
    result.temporaryCache = homeFolder("XDG_CACHE_HOME", ".cache") / "pelmora";
    result.videos = homeFolder("XDG_VIDEOS_DIR", "Videos");
    return result;
}

} // namespace pelmora::app_paths
