#include "widgets/dialogs/app_dialogs.h"

#include <fmt/core.h>

#include "platform/base/log.h"

#include "widgets/dialogs/custom_dialog_utils.h"
#include "widgets/dialogs/custom_loading_dialog.h"
#include "widgets/dialogs/custom_toast.h"

namespace pelmora::widgets {
namespace {

class OpenLoadingDialog : public core::LoadingDialog {
public:
    explicit OpenLoadingDialog(DialogHandle handle) : handle_(std::move(handle)) {}
    void close() override { handle_.close(); }

private:
    DialogHandle handle_;
};

} // namespace

// Before the router stands there is nowhere to show them: the request is logged and the handle
// closes nothing, so that the store's work goes on.
std::unique_ptr<core::LoadingDialog> AppDialogs::showLoadingDialog(const std::string& message) {
    try {
        return std::make_unique<OpenLoadingDialog>(
            CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{.message = message}}));
    } catch (const std::logic_error& error) {
        log::warning(fmt::format("Loading dialog \"{}\" not shown: {}", message, error.what()));
        return std::make_unique<OpenLoadingDialog>(DialogHandle{});
    }
}

void AppDialogs::showToast(const std::string& text) {
    try {
        CustomToast::show({.message = text, .duration = std::chrono::milliseconds(2000), .radius = 4});
    } catch (const std::logic_error& error) {
        log::warning(fmt::format("Toast \"{}\" not shown: {}", text, error.what()));
    }
}

} // namespace pelmora::widgets
