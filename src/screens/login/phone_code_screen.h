// The country-code page: the calling codes that the server offers, loaded again at every opening;
// a tap on one makes it the login page's code and closes the page. Main thread.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct PhoneCodeScreen {
    core::PhoneCodeViewModel viewModel;
    core::PhoneCodeActionModel actionModel;
    ui::Key key;

    class State : public ui::State<PhoneCodeScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        void LoadPhonecodes();

    private:
        ui::Widget buildNavigationBar();
        ui::Widget buildContent(ui::BuildContext& context);
        ui::Widget buildListView(ui::BuildContext& context, const core::Ref<core::PhoneCode>& entry);
        void choose(const core::Ref<core::PhoneCode>& entry);
    };
};

} // namespace pelmora::screens
