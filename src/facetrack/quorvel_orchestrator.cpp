/*
 * Compares the face ids seen in this update with those of the last one, frees the slots of ids
 * that vanished and deals new ids to free slots. prevSet_ holds the ids seen last time and
 * idIndexMap_ the slot of each placed id, so both have to change together with the faceId of the
 * slots.
 */
#include "facetrack/quorvel_orchestrator.h"

#include <algorithm>

#include "platform/base/log.h"

namespace pelmora::facetrack {

bool QuorvelOrchestrator::initialize() {
    if (initialized_)
        return true;
    quorvelController_ = findController();
    if (!quorvelController_ || !quorvelController_->isOpen())
        return false;
    for (auto& retargeter : retargeters)
        if (retargeter) {
            retargeter->faceId = -1;
            retargeter->faceIndex = -1;
        }
    retargetersCount_ = static_cast<int>(retargeters.size());
    // One before slot 0: update() steps the index before it looks, so its first probe lands on
    // slot 0.
    nextRetargeterIndex_ = retargetersCount_ - 1;
    initialized_ = true;
    return true;
}

void QuorvelOrchestrator::reassign() {
    for (auto& retargeter : retargeters)
        if (retargeter)
            retargeter->faceId = -1;
    idIndexMap_.clear();
    // If this set were kept, faces still in view would not count as new and would get no slot.
    prevSet_.clear();
}

void QuorvelOrchestrator::update() {
    if (!initialized_ && !initialize())
        return;
    if (!quorvelController_ || !quorvelController_->driver())
        return;
    std::set<int> current;
    std::vector<int> added;
    for (int i = 0; i < retargetersCount_; ++i)
        if (const auto pose = quorvelController_->getPoseByIndex(i)) {
            if (current.insert(pose->faceId).second && !prevSet_.contains(pose->faceId))
                added.push_back(pose->faceId);
        }
    // Vanished ids come first, so a slot freed here can take a new face in the same update.
    for (const int id : prevSet_) {
        if (current.contains(id))
            continue;
        if (const auto found = idIndexMap_.find(id); found != idIndexMap_.end()) {
            if (auto& slot = retargeters[found->second])
                slot->faceId = -1;
            idIndexMap_.erase(found);
        } else {
            log::info("Something's Wrong in Orchestrator set");
        }
    }
    std::size_t next = 0;
    // At most one round over the slots. With three slots and the last face put in slot 2, the
    // probes go 0, 1, 2.
    for (int probe = 0; probe < retargetersCount_ && next < added.size(); ++probe) {
        nextRetargeterIndex_ = (nextRetargeterIndex_ + 1) % retargetersCount_;
        auto& slot = retargeters[nextRetargeterIndex_];
        if (slot && slot->faceId == -1) {
            slot->faceId = added[next];
            idIndexMap_[added[next]] = nextRetargeterIndex_;
            ++next;
        }
    }
    prevSet_ = std::move(current);
}

} // namespace pelmora::facetrack
