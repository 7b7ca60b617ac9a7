#include "widgets/dialogs/app_dialogs.h"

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

std::unique_ptr<core::LoadingDialog> AppDialogs::showLoadingDialog(const std::string& message) {
    return std::make_unique<OpenLoadingDialog>(
        CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{.message = message}}));
}

void AppDialogs::showToast(const std::string& text) {
    CustomToast::show({.message = text, .duration = std::chrono::milliseconds(2000), .radius = 4});
}

} // namespace pelmora::widgets
