// The one-line toast over every page: one at a time, a newer one replacing an older one at once,
// each ending when its own timer fires. There is no queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/overlay.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

enum class ToastGravity { top, center, bottom };

struct CustomToastItem {
    // Whose overlay shows the toast; the router's published context when none.
    ui::BuildContext* context = nullptr;
    std::string message;
    Duration duration = std::chrono::seconds(1);
    ToastGravity gravity = ToastGravity::bottom;
    ui::Color backgroundColor{0xAA000000};
    ui::Color textColor = theme::CColors::White;
    double radius = 4;
};

struct CustomToastWidget {
    ToastGravity gravity = ToastGravity::bottom;
    ui::Widget child;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

class CustomToastView {
public:
    // Throws std::logic_error when there is no context to show it in.
    static void createView(const CustomToastItem& item);
    static void dismiss();
    static bool isVisible();
};

struct CustomToast {
    static void show(const CustomToastItem& item);
    static void hidden();
};

} // namespace pelmora::widgets
