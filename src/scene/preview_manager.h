// The floating camera preview window: shown, hidden and placed by the global manager, closed and
// reopened by its two buttons, and dragged by the pointer. The window object (`_previewWrapper`)
// holds the camera picture and the close button; the open button stands beside it while it is
// closed. Main thread only.
#pragma once

#include "platform/engine/math/vector.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"

namespace pelmora::scene {

class PreviewManager final : public engine::Component, public engine::DragHandler {
public:
    engine::Ref<engine::GameObject> _previewWrapper;
    engine::Ref<engine::OverlayButton> _btnClose;
    engine::Ref<engine::OverlayButton> _btnPreview;
    engine::Vector3 arragedPos;
    engine::Vector3 offPosWrapper;

    void Show();
    void Hide();
    void ClickBtnClose();
    void ClickBtnPreview();
    engine::Ref<engine::OverlayButton> GetBtnClose() const { return _btnClose; }
    bool windowOpen() const { return _previewWrapper && _previewWrapper->activeInHierarchy(); }

    void onBeginDrag(const engine::PointerEvent& event) override;
    void onDrag(const engine::PointerEvent& event) override;
    void onEndDrag(const engine::PointerEvent& event) override;

protected:
    void awake() override;
};

} // namespace pelmora::scene
