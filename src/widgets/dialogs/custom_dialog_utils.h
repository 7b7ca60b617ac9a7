// Showing and closing the app's dialogs from anywhere: each dialog is a popup route on the app
// navigator, above every page (also above the login flow's own navigator). No caller hands over a
// build context; the operations use the router's published context and the app navigator.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"

namespace pelmora::widgets {

// Closes the dialog it was made for, whether or not that dialog is still on top; once the dialog
// is gone, close() does nothing.
class DialogHandle {
public:
    DialogHandle() = default;
    explicit DialogHandle(std::weak_ptr<ui::Route> route) : route_(std::move(route)) {}
    void close() const;
    bool isOpen() const;

private:
    std::weak_ptr<ui::Route> route_;
};

struct ShowDialogOptions {
    bool barrierDismissible = false;
    std::optional<ui::Color> barrierColor; // black at 0.7 when none
    ui::Widget child;
    std::function<void()> onPop; // runs once, after the dialog's route is popped by any means
};

struct CustomDialogUtils {
    static constexpr ui::Color kDefaultBarrierColor = ui::Color::fromRGBO(0, 0, 0, 0.7);

    // Throws std::logic_error when no router is mounted yet.
    static DialogHandle showCustomDialog(ShowDialogOptions options);
    // Pops the app navigator once, whatever lies on top, when it can pop.
    static void hiddenCustomDialog();
    // A loading box with the icon over the message, closing by itself after 1 s.
    static DialogHandle showToast(const std::string& message, const ui::IconData& iconData);

    static ui::Widget transitionBuilder(ui::BuildContext& context,
                                        const std::shared_ptr<ui::Animation<double>>& animation,
                                        const std::shared_ptr<ui::Animation<double>>& secondaryAnimation,
                                        const ui::Widget& child);
};

} // namespace pelmora::widgets
