#pragma once

#include <string>

#include "core/models/base_model.h"

namespace pelmora::core {

// One cached download, a row of the database table of the same name.
struct FileRecordLite {
    std::string url; // exactly as the image reader gave it
    Text filepath;

    static constexpr auto fields() {
        return std::tuple{field("url", &FileRecordLite::url), field("filepath", &FileRecordLite::filepath)};
    }
};

} // namespace pelmora::core
