/*
 * Saves a finished video into an album folder without ever showing a half-written file or
 * replacing an existing one. The bytes go to a hidden temporary in the same folder, are flushed to
 * disk, and then get their final name through a hard link. saveVideoToGallery() runs this on a
 * thread of its own and settles its promise from the main queue.
 */
#include "platform/media/gallery_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/app_paths.h"
#include "platform/base/main_queue.h"

namespace pelmora::media {

namespace fs = std::filesystem;

namespace {

// File systems commonly allow 255 bytes a name. The temporary for a 200-byte name with ".mp4" adds
// a dot, the extension, ".saving-", a process number, a dash and a counter, about 30 bytes at
// most.
constexpr std::size_t longestName = 200; // leaves room for " (n)", the extension and a temporary

std::string systemError(const std::string& what, int code) {
    return what + ": " + std::generic_category().message(code);
}

class Descriptor {
public:
    explicit Descriptor(int value) : value_(value) {}
    ~Descriptor() {
        if (value_ >= 0)
            ::close(value_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return value_; }
    // Gives up ownership, so the destructor will not close the descriptor a second time.
    int release() { return std::exchange(value_, -1); }

private:
    int value_;
};

void copyBytes(const fs::path& source, const fs::path& target) {
    Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        throw GalleryError(systemError("cannot read " + source.string(), errno));
    // O_EXCL makes the open fail if the name exists, so no other save's temporary is written over.
    Descriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (to.get() < 0)
        throw GalleryError(systemError("cannot write into " + target.parent_path().string(), errno));
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t count = ::read(from.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw GalleryError(systemError("cannot read " + source.string(), errno));
        if (count == 0)
            break;
        // write() may take fewer bytes than offered, so the rest is offered again from where it
        // stopped.
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(to.get(), buffer.data() + written, count - written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0)
                throw GalleryError(systemError("cannot save the video", errno));
            written += step;
        }
    }
    // Some write errors show up only at fsync() or close(), so both results count. If fsync()
    // fails, release() is not reached and the destructor closes the file.
    if (::fsync(to.get()) != 0 || ::close(to.release()) != 0)
        throw GalleryError(systemError("cannot save the video", errno));
}

} // namespace

void checkGalleryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        throw GalleryError("a gallery name must be a plain name, not \"" + std::string(name) + "\"");
    if (name.size() > longestName)
        throw GalleryError("a gallery name may have at most 200 bytes");
    for (const char c : name) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as below
        // 0x20; as unsigned values they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
            throw GalleryError("a gallery name may not hold '/', '\\' or control characters");
    }
}

fs::path copyIntoGallery(const fs::path& source, const std::string& album, const std::string& fileName,
                         const fs::path& gallery) {
    checkGalleryName(album);
    checkGalleryName(fileName);
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        throw GalleryError("there is no video at " + source.string());
    const fs::path folder = gallery / album;
    fs::create_directories(folder, error);
    if (error)
        throw GalleryError("cannot make the album " + folder.string() + ": " + error.message());
    const std::string extension = source.extension().string();
    static std::atomic<unsigned> saves{0};
    // The process number keeps two running programs apart, and the counter two saves within one.
    // Being in the album folder puts the temporary on the same file system as the target, which
    // link() requires.
    const fs::path temporary = folder / ("." + fileName + extension + ".saving-" +
                                         std::to_string(::getpid()) + "-" + std::to_string(saves++));
    try {
        copyBytes(source, temporary);
    } catch (...) {
        fs::remove(temporary, error);
        throw;
    }
    // link() never replaces a file, so a name taken meanwhile is simply passed over.
    for (int number = 1; number < 10000; ++number) {
        // The name starts afresh on each pass, so suffixes do not pile up: "clip.mp4", then "clip
        // (2).mp4", then "clip (3).mp4".
        std::string name = fileName;
        if (number > 1)
            name.append(" (").append(std::to_string(number)).append(")");
        fs::path target = folder / name.append(extension);
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            // Both names lead to the same data after link(), so removing the temporary one leaves
            // the video in place.
            fs::remove(temporary, error);
            return target;
        }
        if (errno != EEXIST) {
            // Kept before remove(), which may change errno.
            const int code = errno;
            fs::remove(temporary, error);
            throw GalleryError(systemError("cannot save the video into " + folder.string(), code));
        }
    }
    fs::remove(temporary, error);
    throw GalleryError("the album " + folder.string() + " has no free name for " + fileName);
}

Promise<fs::path> saveVideoToGallery(const fs::path& source, const std::string& album,
                                     const std::string& fileName) {
    return saveVideoToGallery(source, album, fileName, app_paths::get().videos);
}

Promise<fs::path> saveVideoToGallery(const fs::path& source, const std::string& album,
                                     const std::string& fileName, const fs::path& gallery) {
    Promise<fs::path> saved;
    // The copy capture matters: the parameters are references, and the detached thread can outlive
    // what they refer to.
    std::thread([=] {
        std::exception_ptr failure;
        fs::path result;
        try {
            result = copyIntoGallery(source, album, fileName, gallery);
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is carried to
            // the main queue instead. A bad name or a missing source therefore reaches the caller
            // as a rejection, not as a throw.
            failure = std::current_exception();
        }
        main_queue::post([saved, result, failure]() mutable {
            if (failure)
                saved.reject(failure);
            else
                saved.resolve(result);
        });
    }).detach();
    return saved;
}

} // namespace pelmora::media
