// A shared library that the app loads by name from its modules folder, and its entry points bound
// by name at their first call.
//
// The library is opened at the first look-up, not before, so a device that never needs a module
// never loads it. A module that cannot be opened, or lacks an entry point, fails the call with a
// ModuleError; the next call tries again. Tests may stand in for a module by name with a table of
// their own (ScopedModuleReplacement). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora::facetrack {

class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NativeModule {
public:
    // `fileName` is looked for in app_paths' modules folder, as "libquorvel.so".
    explicit NativeModule(std::string fileName);
    ~NativeModule();
    NativeModule(const NativeModule&) = delete;
    NativeModule& operator=(const NativeModule&) = delete;

    const std::string& fileName() const { return fileName_; }
    // The address of an entry point; throws ModuleError.
    void* symbol(const char* name);
    // Changes whenever a replacement comes or goes, so that bound entry points look again.
    static std::uint64_t generation();

private:
    void open();
    std::string fileName_;
    void* handle_ = nullptr;
};

// While it lives, modules of that file name find their entry points through `resolve` (null for an
// entry it does not have) and the file is not opened.
class ScopedModuleReplacement {
public:
    using Resolver = std::function<void*(std::string_view name)>;
    ScopedModuleReplacement(std::string fileName, Resolver resolve);
    ~ScopedModuleReplacement();
    ScopedModuleReplacement(const ScopedModuleReplacement&) = delete;
    ScopedModuleReplacement& operator=(const ScopedModuleReplacement&) = delete;

private:
    std::string fileName_;
};

// One entry point of a module, typed, bound at its first call.
template <class Function>
class ModuleEntry {
public:
    ModuleEntry(NativeModule& module, const char* name) : module_(module), name_(name) {}

    template <class... Arguments>
    decltype(auto) operator()(Arguments&&... arguments) {
        return bind()(std::forward<Arguments>(arguments)...);
    }
    Function* bind() {
        if (!function_ || generation_ != NativeModule::generation()) {
            function_ = reinterpret_cast<Function*>(module_.symbol(name_));
            generation_ = NativeModule::generation();
        }
        return function_;
    }

private:
    NativeModule& module_;
    const char* name_;
    Function* function_ = nullptr;
    std::uint64_t generation_ = 0;
};

} // namespace pelmora::facetrack
