// The store's way to the navigators: the app navigator (the router's) and the login flow's own.
// The pages that the store pushes itself are made by `pageFor`, which the screens provide.
#pragma once

#include <functional>

#include "core/store/services.h"
#include "platform/ui/navigator.h"

namespace pelmora::screens {

class AppNavigation : public core::Navigation {
public:
    using PageFactory = std::function<ui::Widget(const core::Page&)>;
    using NavigatorLookup = std::function<ui::NavigatorState*()>;

    explicit AppNavigation(PageFactory pageFor, NavigatorLookup loginNavigator = {});
    core::Navigator* appNavigator() override;
    core::Navigator* loginNavigator() override;

private:
    class Adapter : public core::Navigator {
    public:
        Adapter(NavigatorLookup lookup, const PageFactory& pageFor)
            : lookup_(std::move(lookup)), pageFor_(pageFor) {}
        ui::NavigatorState* state() const { return lookup_ ? lookup_() : nullptr; }
        bool canPop() override;
        void pop() override;
        void pushNamed(const std::string& routeName) override;
        void push(const core::PageRoute& route) override;

    private:
        NavigatorLookup lookup_;
        const PageFactory& pageFor_;
    };
    PageFactory pageFor_;
    Adapter app_;
    Adapter login_;
};

} // namespace pelmora::screens
