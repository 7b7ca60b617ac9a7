// The MP4 writer of recordings: H.264 pictures and AAC sound, in a file that any player opens.
//
// Pictures come from the main thread, sound from the microphone's thread; both are encoded on the
// writer's own thread behind bounded queues. Committing sound never allocates and never waits
// for the encoder. While it records, the writer keeps a fragmented file beside the target
// ("<name>.part"), which still plays up to its last key frame if the app dies; finishing rewrites
// it into an ordinary MP4 with its index in front and renames that into place.
//
// Sound is placed by the timestamps that come with it, not by counting samples: a microphone
// whose clock runs a little fast or slow is resampled gently to the recording's clock, so sound
// and picture stay together however long the recording is.
//
// Promises settle on the main thread, through the main queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/promise.h"
#include "platform/media/row_order.h"

namespace pelmora::media {

class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What to do when a queue is full: a live recording drops the picture (or the sound) rather
// than hold up the app; an offline one waits for the encoder.
enum class WhenQueueFull { Drop, Wait };

struct Mp4WriterSettings {
    std::filesystem::path path;
    int width = 720; // both even
    int height = 1280;
    int frameRate = 30;
    int videoBitRate = 5'909'760;
    double keyFrameInterval = 3; // seconds
    int audioSampleRate = 0;     // 0: a recording without sound
    int audioChannels = 0;
    int audioBitRate = 128'000;
    WhenQueueFull whenQueueFull = WhenQueueFull::Drop;
};

struct FrameSize {
    int width = 0;
    int height = 0;
};

class Mp4Writer {
public:
    // Opens the file; throws RecordingError when it cannot, or when the settings are impossible.
    explicit Mp4Writer(Mp4WriterSettings settings);
    // Finishes the file if nobody has, and waits for it.
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    FrameSize frameSize() const;
    const std::filesystem::path& path() const;

    // Whether a picture taken at this time would be recorded: the file holds at most frameRate
    // pictures a second, so the caller need not render the others.
    bool wantsFrame(Duration timestamp) const;

    // Main thread. `rgba` holds width x height pixels of 4 bytes. Returns false when the picture is
    // dropped: not wanted, the queue full, or the writer finished or failed.
    bool commitFrame(std::span<const std::byte> rgba, Duration timestamp, RowOrder rows = RowOrder::TopDown);

    // The microphone's thread: interleaved samples in the settings' channel count, with the
    // recording clock's time when they arrived.
    void commitSamples(std::span<const float> interleaved, Duration timestamp);

    // Writes what is queued and completes the file. Resolves to its path, or fails with the
    // reason (a full disk, say). A second call returns the same promise.
    Promise<std::filesystem::path> finish();

    // Stops and deletes every file of this recording once the writer has let go of them.
    Promise<void> cancel();

    // Blocks until the writer's thread has ended after finish() or cancel(); the promise's
    // settlement is then waiting in the main queue. For quitting, and for tests.
    void waitUntilDone();

    // Pictures encoded and written so far (to the fragmented file), and pictures dropped.
    std::int64_t framesWritten() const;
    std::int64_t framesDropped() const;
    std::int64_t sampleBuffersDropped() const;
    // Times the sound had to be moved at once (silence added or samples dropped) to meet its
    // timestamps after it started: once at each pause that cut a buffer, never for a drifting clock.
    std::int64_t soundJumps() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Tidies what MP4 recordings cut off by the end of the app left in the folder. Deletes what
// nobody can use: a fragmented file without one whole fragment, the half-written copy of one that
// was being finished, and the fragmented file of one whose finished file is already in place.
// Cuts a fragment that was only partly written off the end of the others, so that they play to
// their end. Returns the paths deleted. Call it before anything records into the folder.
std::vector<std::filesystem::path> removeRecordingLeftovers(const std::filesystem::path& folder);

} // namespace pelmora::media
