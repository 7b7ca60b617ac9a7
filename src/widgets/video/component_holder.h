// A scene object that carries engine components which pages borrow while they are open: the video
// player with its audio source, the in-app web view. The root panel hands the object over at
// start-up; a page asks for its component when it opens (one is added when the object has none)
// and destroys it when it closes, so that the next page starts with a fresh one.
//
// Main thread only.
#pragma once

#include <stdexcept>
#include <utility>

#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::widgets {

class ComponentHolder {
public:
    void hold(engine::Ref<engine::GameObject> object) { object_ = std::move(object); }
    const engine::Ref<engine::GameObject>& gameObject() const { return object_; }

    // The object's component of type T, added when it has none, and kept in `slot`. Throws
    // std::logic_error while the holder has no living object.
    template <class T>
    engine::Ref<T> obtain(engine::Ref<T>& slot) const {
        if (!object_)
            throw std::logic_error("the component holder has no scene object");
        slot = object_->getComponent<T>();
        if (!slot)
            slot = object_->addComponent<T>();
        return slot;
    }

    // Destroys the component at once, not at the end of the frame, so that the next obtain() in
    // the same frame adds a new one. An empty slot is left alone.
    template <class T>
    static void release(const engine::Ref<T>& slot) {
        engine::destroyImmediate(slot);
    }

private:
    engine::Ref<engine::GameObject> object_;
};

} // namespace pelmora::widgets
