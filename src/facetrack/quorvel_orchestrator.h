// Spreads the tracked faces over a fixed list of retargeters, one face each, by handing out face
// ids round-robin to free slots (a slot is free while its faceId is -1). Only the faces at the
// first `retargeters.size()` pose indices are seen. Main thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "facetrack/retargeter_base.h"

namespace pelmora::facetrack {

class QuorvelOrchestrator : public engine::Component {
public:
    std::vector<engine::Ref<QuorvelRetargeterBase>> retargeters;

    bool initialize();
    // Frees every slot; the next update places every current face again.
    void reassign();

protected:
    void update() override;

private:
    engine::Ref<QuorvelController> quorvelController_;
    std::set<int> prevSet_;
    std::map<int, int> idIndexMap_;
    bool initialized_ = false;
    int retargetersCount_ = 0;
    int nextRetargeterIndex_ = 0;
};

} // namespace pelmora::facetrack
