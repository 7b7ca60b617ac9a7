#pragma once

#include "core/models/base_model.h"
#include "core/models/date_time.h"

namespace pelmora::core {

// One saved recording of the album, a row of the database table of the same name.
struct VideoLite {
    int videoId = 0; // given by the database; a higher id is a newer video
    Text videoName;
    Text videoCoverPath;
    Text videoPath;
    int videoWidth = 0;
    int videoHeight = 0;
    float videoDuration = 0;
    DateTime createdAt;
    int userId = 0; // -1 for a video saved while nobody was logged in

    static constexpr auto fields() {
        return std::tuple{field("videoId", &VideoLite::videoId),
                          field("videoName", &VideoLite::videoName),
                          field("videoCoverPath", &VideoLite::videoCoverPath),
                          field("videoPath", &VideoLite::videoPath),
                          field("videoWidth", &VideoLite::videoWidth),
                          field("videoHeight", &VideoLite::videoHeight),
                          field("videoDuration", &VideoLite::videoDuration),
                          field("createdAt", &VideoLite::createdAt),
                          field("userId", &VideoLite::userId)};
    }
};

} // namespace pelmora::core
