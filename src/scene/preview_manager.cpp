/*
 * Switches between the preview window and its open button, and moves the window with the pointer.
 * awake() connects the buttons to the two click handlers, which set opposite states so that one of
 * the two objects shows at a time. A drag depends on the offset stored when it began.
 */
#include "scene/preview_manager.h"

#include "scene/global_manager.h"

namespace pelmora::scene {

void PreviewManager::awake() {
    if (_btnClose)
        _btnClose->onClick = [this] { ClickBtnClose(); };
    if (_btnPreview)
        _btnPreview->onClick = [this] { ClickBtnPreview(); };
}

void PreviewManager::Show() {
    gameObject().setActive(true);
}

void PreviewManager::Hide() {
    gameObject().setActive(false);
}

void PreviewManager::ClickBtnClose() {
    _previewWrapper->setActive(false);
    _btnPreview->gameObject().setActive(true);
    // Called last, so that windowOpen() already reflects the change during the reload.
    GlobalManager::Instance()->ReloadCameraPreview();
}

void PreviewManager::ClickBtnPreview() {
    _previewWrapper->setActive(true);
    _btnPreview->gameObject().setActive(false);
    GlobalManager::Instance()->ReloadCameraPreview();
}

void PreviewManager::onBeginDrag(const engine::PointerEvent& event) {
    const auto point = engine::screenPointToWorldPointInRectangle(_previewWrapper->transform(),
                                                                  event.position, event.camera.get());
    if (!point)
        return;
    arragedPos = *point;
    // With an offset of (-30, 10), a pointer at (200, 100) puts the window at (170, 110).
    offPosWrapper = _previewWrapper->transform().position() - arragedPos;
}

void PreviewManager::onDrag(const engine::PointerEvent& event) {
    _previewWrapper->transform().setPosition(offPosWrapper +
                                             engine::Vector3{event.position.x, event.position.y, 0});
}

void PreviewManager::onEndDrag(const engine::PointerEvent& event) {
    (void)event;
}

} // namespace pelmora::scene
