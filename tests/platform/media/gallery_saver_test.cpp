/*
 * Checks how a recording is copied into an album folder below a gallery root, and which album and
 * file names are let through. Every test that copies works in a temporary folder and passes its
 * own gallery root. Names are tested on their own first, then through the blocking copy, and last
 * through the call that returns a promise, whose outcome arrives only when the main queue is run.
 */
#include "platform/media/gallery_saver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/main_queue.h"
#include "support/temporary_folder.h"

namespace pelmora::media {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

TEST(GallerySaver, AcceptsPlainNamesOnly) {
    // Dots are refused only when they are the whole name, so "..x" passes and ".." does not. The
    // null-byte case needs its explicit length, 3 + 1 + 4 = 8, because a plain literal would end
    // at "nul" and be an ordinary name.
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"My_Videos_2026_12_29_16_05_40_123", true},
        {"Pelmora", true},
        {"视频 一", true},
        {"a.b", true},
        {"..x", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"/absolute", false},
        {"back\\slash", false},
        {"line\nbreak", false},
        {std::string("nul\0byte", 8), false},
        {"delete\x7f", false},
        {std::string(201, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.accepted)
            EXPECT_NO_THROW(checkGalleryName(c.name));
        else
            EXPECT_THROW(checkGalleryName(c.name), GalleryError);
    }
}

TEST(GallerySaver, CopiesIntoTheAlbumUnderAFreeName) {
    TemporaryFolder folder;
    const fs::path source = folder / "recording.mp4";
    files::writeAtomically(source, std::string_view("picture and sound"));
    const fs::path gallery = folder / "Videos";

    // Callers give the name without an extension. Numbering starts at 2 and stands before the
    // extension.
    const fs::path first = copyIntoGallery(source, "Pelmora", "My_Video", gallery);
    const fs::path second = copyIntoGallery(source, "Pelmora", "My_Video", gallery);
    const fs::path third = copyIntoGallery(source, "Pelmora", "My_Video", gallery);
    EXPECT_EQ(first, gallery / "Pelmora" / "My_Video.mp4");
    EXPECT_EQ(second, gallery / "Pelmora" / "My_Video (2).mp4");
    EXPECT_EQ(third, gallery / "Pelmora" / "My_Video (3).mp4");
    for (const fs::path& saved : {first, second, third})
        EXPECT_EQ(files::readText(saved), "picture and sound");
    EXPECT_TRUE(fs::exists(source));
    // Nothing half-made is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(gallery / "Pelmora"), fs::directory_iterator()), 3);
}

TEST(GallerySaver, RefusesWithoutLeavingAnything) {
    TemporaryFolder folder;
    const fs::path source = folder / "recording.mp4";
    files::writeAtomically(source, std::string_view("x"));
    const fs::path gallery = folder / "Videos";
    EXPECT_THROW(copyIntoGallery(source, "..", "name", gallery), GalleryError);
    EXPECT_THROW(copyIntoGallery(source, "Pelmora", "../../outside", gallery), GalleryError);
    EXPECT_THROW(copyIntoGallery(folder / "missing.mp4", "Pelmora", "name", gallery), GalleryError);
    // The refusals come before any folder is made, so not even the gallery root appears.
    EXPECT_FALSE(fs::exists(gallery));
    // From Videos/Pelmora, "../../outside" would lead to this very place.
    EXPECT_FALSE(fs::exists(folder / "outside.mp4"));

    if (geteuid() != 0) { // the superuser writes anywhere
        fs::create_directories(gallery / "Pelmora");
        // 0500 lets the folder be read and entered but not written, so the album exists and the
        // copy still fails.
        chmod((gallery / "Pelmora").c_str(), 0500);
        EXPECT_THROW(copyIntoGallery(source, "Pelmora", "name", gallery), GalleryError);
        chmod((gallery / "Pelmora").c_str(), 0700);
        EXPECT_TRUE(fs::is_empty(gallery / "Pelmora"));
    }
}

TEST(GallerySaver, SettlesOnTheMainThread) {
    TemporaryFolder folder;
    const fs::path source = folder / "recording.mp4";
    files::writeAtomically(source, std::string_view("x"));
    auto saved = saveVideoToGallery(source, "Pelmora", "clip", folder / "Videos");
    // A bad name is reported through the promise and does not throw here.
    auto refused = saveVideoToGallery(source, "Pelmora", "a/b", folder / "Videos");
    // The copies run on threads of their own; wait for both to report.
    for (int i = 0; i < 5000 && (saved.isPending() || refused.isPending()); ++i) {
        // Without this call both promises would stay pending, since their results are handed over
        // on this thread.
        main_queue::runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(saved.isResolved());
    EXPECT_EQ(saved.value(), folder / "Videos" / "Pelmora" / "clip.mp4");
    EXPECT_TRUE(refused.isRejected());
}

} // namespace
} // namespace pelmora::media
