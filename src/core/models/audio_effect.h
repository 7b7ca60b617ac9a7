#pragma once

#include "core/models/base_model.h"

namespace pelmora::core {

// A voice effect for recordings.
struct AudioEffect : BaseModel {
    int id = 0;
    Text name;
    Text icon;            // image resource path
    float pitchShift = 0; // pitch factor of the recorded voice; 1 leaves it unchanged

    static constexpr auto fields() {
        return std::tuple{field("id", &AudioEffect::id), field("name", &AudioEffect::name),
                          field("icon", &AudioEffect::icon), field("pitchShift", &AudioEffect::pitchShift)};
    }
};

} // namespace pelmora::core
