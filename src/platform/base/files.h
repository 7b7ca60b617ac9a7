// Whole-file reads and writes. A write goes to a new file beside the target, is flushed to disk
// and then renamed over it, so that a crash leaves either the old file or the new one, whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::files {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Access { OwnerOnly, Shared };

// Throws FileError naming the file and the reason.
std::string readText(const std::filesystem::path& path);
std::vector<std::byte> readBytes(const std::filesystem::path& path);

void writeAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                     Access access = Access::Shared);
void writeAtomically(const std::filesystem::path& path, std::string_view text,
                     Access access = Access::Shared);

// Creates the folder and its parents when missing; throws FileError when it cannot.
void makeFolders(const std::filesystem::path& path);

} // namespace pelmora::files
