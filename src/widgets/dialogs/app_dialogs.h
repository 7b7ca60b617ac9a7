// The dialogs and toasts that the store shows, on the widget kit: a loading dialog whose handle
// closes that very dialog, and the 2000 ms toast at the bottom.
#pragma once

#include "core/store/services.h"

namespace pelmora::widgets {

class AppDialogs : public core::Dialogs {
public:
    std::unique_ptr<core::LoadingDialog> showLoadingDialog(const std::string& message) override;
    void showToast(const std::string& text) override;
};

} // namespace pelmora::widgets
