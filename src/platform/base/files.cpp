#include "platform/base/files.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <utility>

namespace pelmora::files {
namespace {

[[noreturn]] void fail(std::string_view what, const std::filesystem::path& path, int error) {
    throw FileError(fmt::format("cannot {} {}: {}", what, path.string(), std::strerror(error)));
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

template <class Buffer>
Buffer readWhole(const std::filesystem::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        fail("read", path, errno);
    Buffer buffer;
    char chunk[65536];
    for (;;) {
        const auto count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail("read", path, errno);
        }
        if (count == 0)
            return buffer;
        const auto* begin = reinterpret_cast<const typename Buffer::value_type*>(chunk);
        buffer.insert(buffer.end(), begin, begin + count);
    }
}

} // namespace

std::string readText(const std::filesystem::path& path) {
    return readWhole<std::string>(path);
}

std::vector<std::byte> readBytes(const std::filesystem::path& path) {
    return readWhole<std::vector<std::byte>>(path);
}

void writeAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes, Access access) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const auto temporary =
        folder / fmt::format(".{}.{:08x}.part", path.filename().string(), std::random_device{}());
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.get() < 0)
        fail("write", path, errno);
    auto discard = [&](int error) {
        ::unlink(temporary.c_str());
        fail("write", path, error);
    };
    // The mode given to open() is narrowed by the umask; owner-only must hold whatever it is.
    if (access == Access::OwnerOnly && ::fchmod(file.get(), 0600) != 0)
        discard(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            discard(errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file.get()) != 0)
        discard(errno);
    if (::close(file.release()) != 0)
        discard(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        discard(errno);
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

void writeAtomically(const std::filesystem::path& path, std::string_view text, Access access) {
    writeAtomically(path, std::as_bytes(std::span(text.data(), text.size())), access);
}

void makeFolders(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw FileError(fmt::format("cannot make the folder {}: {}", path.string(), error.message()));
}

} // namespace pelmora::files
