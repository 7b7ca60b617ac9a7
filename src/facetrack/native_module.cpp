/*
 * Resolves entry points by name, either from a replacement registered under the module's file name
 * or from the library itself, which is opened when it is first needed. Each change to the
 * replacement table raises a shared counter, and ModuleEntry compares it with its own before it
 * uses a bound address.
 */
#include "facetrack/native_module.h"

#include <dlfcn.h>

#include <map>

#include "platform/base/app_paths.h"

namespace pelmora::facetrack {

namespace {

// Starts above the 0 that a new ModuleEntry holds.
std::uint64_t currentGeneration = 1;

std::map<std::string, ScopedModuleReplacement::Resolver, std::less<>>& replacements() {
    static std::map<std::string, ScopedModuleReplacement::Resolver, std::less<>> table;
    return table;
}

} // namespace

NativeModule::NativeModule(std::string fileName) : fileName_(std::move(fileName)) {}

NativeModule::~NativeModule() {
    if (handle_)
        dlclose(handle_);
}

std::uint64_t NativeModule::generation() {
    return currentGeneration;
}

void NativeModule::open() {
    const auto path = app_paths::get().modules / fileName_;
    // Kept mapped for the life of the process: a module's own static state (worker threads, caches)
    // may outlive the last handle.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* reason = dlerror();
        throw ModuleError("cannot load the module " + path.string() + ": " +
                          (reason ? reason : "unknown reason"));
    }
}

void* NativeModule::symbol(const char* name) {
    // Replacements are looked up first on each call, so one can take over even from a library that
    // is already open.
    if (const auto found = replacements().find(fileName_); found != replacements().end()) {
        if (void* address = found->second(name))
            return address;
        throw ModuleError("the module " + fileName_ + " has no entry point " + name);
    }
    if (!handle_)
        open();
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        throw ModuleError("the module " + fileName_ + " has no entry point " + name);
    return address;
}

ScopedModuleReplacement::ScopedModuleReplacement(std::string fileName, Resolver resolve)
    : fileName_(std::move(fileName)) {
    // The table holds one resolver for a file name and the destructor erases by that name, so only
    // one replacement for a module should live at a time.
    replacements()[fileName_] = std::move(resolve);
    ++currentGeneration;
}

ScopedModuleReplacement::~ScopedModuleReplacement() {
    replacements().erase(fileName_);
    ++currentGeneration;
}

} // namespace pelmora::facetrack
