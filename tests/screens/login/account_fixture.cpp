/*
 * Runs the account screens and the store against a server through the real API, and counts what
 * goes out and what comes back. Each server call passes through `watch`, which notes it and gives
 * the caller a second promise; `arrive` settles that promise at once or, while `holdAnswers` is
 * set, keeps it for `release`. `answered` relies on the two counts: it pumps a frame, waits until
 * they meet and lets the screens settle. The constructor points settings and store at the test's
 * server before any screen is pumped, and the destructor takes the store and the secondary scene
 * down again.
 */
#include "account_fixture.h"

#include "core/net/rest_server_api.h"
#include "core/util/config.h"
#include "platform/net/web_request.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/picture.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "screens/app/app_panel.h"
#include "screens/login/login_screen.h"
#include "screens/login/phone_code_screen_connector.h"
#include "screens/login/reg_screen_connector.h"
#include "widgets/dialogs/app_dialogs.h"

namespace pelmora::screens::testing {

WatchedServer::WatchedServer() : real_(std::make_unique<core::RestServerApi>()) {}

WatchedServer::~WatchedServer() = default;

// The caller gets `answer` and never `reply`, so a held answer stays unseen by the store and the
// screens. The callbacks settle copies of `answer`, which share their state with the one returned.
// They also hold `this`, so the server must outlive every call under way.
template <class Reply>
Promise<Reply> WatchedServer::watch(const char* call, Promise<Reply> reply) {
    ++sent;
    calls.push_back(call);
    Promise<Reply> answer;
    // Both outcomes go through `arrive`. A failure that was not counted would leave `arrived`
    // behind `sent`, and `waitForAnswers` would run into its time limit.
    reply
        .then([this, answer](const Reply& value) mutable {
            arrive([answer, value]() mutable { answer.resolve(value); });
        })
        .catch_([this, answer](const std::exception_ptr& failure) mutable {
            arrive([answer, failure]() mutable { answer.reject(failure); });
        });
    return answer;
}

// Counts the answer even when it is held, so `waitForAnswers` returns while the screen is still
// waiting and a test can look at that state.
void WatchedServer::arrive(std::function<void()> settle) {
    ++arrived;
    if (holdAnswers)
        held_.push_back(std::move(settle));
    else
        settle();
}

// Settles the held answers in the order they came. They are moved out first, because settling one
// can start another call whose answer is added to `held_` during the loop. `holdAnswers` stays as
// it is, so later answers are held again.
void WatchedServer::release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& settle : held)
        settle();
}

Promise<core::Ref<core::AssetsResponse>> WatchedServer::FetchAssets(core::AssetsParameter& parameters) {
    return watch("FetchAssets", real_->FetchAssets(parameters));
}
Promise<core::Ref<core::MaterialsResponse>> WatchedServer::FetchMaterials(
    core::MaterialsParameter& parameters) {
    return watch("FetchMaterials", real_->FetchMaterials(parameters));
}
Promise<core::Ref<core::UserResponse>> WatchedServer::LoginByMobile(core::LoginParameter& parameters) {
    // Copied before the call, which takes the parameters by a reference it may write through, so
    // the test sees what the caller passed in.
    lastLogin = parameters;
    return watch("LoginByMobile", real_->LoginByMobile(parameters));
}
Promise<core::Ref<core::UserResponse>> WatchedServer::LoginByPwd(core::LoginParameter& parameters) {
    lastLogin = parameters;
    return watch("LoginByPwd", real_->LoginByPwd(parameters));
}
Promise<core::Ref<core::VerifyCodeResponse>> WatchedServer::SendVerifyCode(core::LoginParameter& parameters) {
    // Shares the field with both logins, so it holds the parameters of whichever of the three
    // calls came last.
    lastLogin = parameters;
    return watch("SendVerifyCode", real_->SendVerifyCode(parameters));
}
Promise<core::Ref<core::PhoneCodesResponse>> WatchedServer::LoadPhoneCodes() {
    return watch("LoadPhoneCodes", real_->LoadPhoneCodes());
}
Promise<core::Ref<core::UserResponse>> WatchedServer::Register(core::UserParameter& parameters) {
    lastRegistration = parameters;
    return watch("Register", real_->Register(parameters));
}
Promise<core::Ref<core::PresetResponse>> WatchedServer::PresetUpdate(core::PresetParameter& parameters) {
    return watch("PresetUpdate", real_->PresetUpdate(parameters));
}
Promise<core::Ref<core::PresetsResponse>> WatchedServer::FetchPresets(core::PresetsParameter& parameters) {
    return watch("FetchPresets", real_->FetchPresets(parameters));
}
Promise<core::Ref<core::PresetResponse>> WatchedServer::DeletePreset(core::PresetParameter& parameters) {
    return watch("DeletePreset", real_->DeletePreset(parameters));
}

AccountTest::AccountTest() {
    ui::setResourceFolder(PELMORA_RESOURCES);
    core::Config::UseSettings({.apiRoot = server.root(),
                               .webRoot = server.root(),
                               .privateKey = server.keys().privateKey,
                               .deviceCode = server.keys().deviceCode});
    // Turns a page of the store's navigation into a widget. The lambda holds `this` and the store
    // holds the navigation, so the store must be reset before the fixture is gone.
    auto navigation = std::make_shared<AppNavigation>(
        [this](const core::Page& page) -> ui::Widget {
            if (const auto* login = std::get_if<core::LoginPage>(&page))
                return LoginScreen{.bgTransparent = login->bgTransparent};
            if (const auto* registration = std::get_if<core::RegisterPage>(&page))
                return RegScreenConnector{.loginParameter = registration->loginParameter};
            // Only the address is recorded, and a line of text takes the place of the web page.
            // Other kinds of page get the same text, without a record.
            if (const auto* web = std::get_if<core::WebViewPage>(&page))
                webPages.push_back(web->url);
            return ui::Text{.data = "web page"};
        },
        LoginScreen::navigator);
    // Reset comes first, so that the services go to a new store and not to one left by an earlier
    // test.
    core::StoreProvider::reset();
    core::StoreProvider::configure({.scene = scene,
                                    .navigation = navigation,
                                    .dialogs = std::make_shared<widgets::AppDialogs>(),
                                    .server = watched});
    useSecondaryPageScene(pageScene);
}

AccountTest::~AccountTest() {
    // Both calls clear state that is global and would otherwise outlast the fixture's members.
    useSecondaryPageScene(nullptr);
    core::StoreProvider::reset();
}

void AccountTest::start(ui::WidgetTester& tester) {
    auto routes = std::make_shared<AppRoutes>();
    // Something to see through a transparent page.
    routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget {
        return ui::Container{
            .color = 0xFF2E7D5B,
            .child = ui::Center{
                .child = ui::Text{.data = "main", .style = {.color = 0xFFFFFFFF, .fontSize = 40.0}}}};
    };
    routes->routes["/phoneCode"] = [](ui::BuildContext&) -> ui::Widget { return PhoneCodeScreenConnector{}; };
    // Reached by its route, the screen gets empty parameters; from the login it gets those that
    // the page carries.
    routes->routes["/reg"] = [](ui::BuildContext&) -> ui::Widget {
        return RegScreenConnector{.loginParameter = std::make_shared<core::LoginParameter>()};
    };
    tester.pumpWidget(makeAppRoot({.routes = routes}));
    tester.pumpAndSettle();
}

// Goes through the store's action and not a pushed route, so the page comes from the builder given
// to the navigation in the constructor.
void AccountTest::openLogin(ui::WidgetTester& tester, bool bgTransparent) {
    dispatch(core::MainNavigatorPushToLoginAction{.routeName = "/login", .bgTransparent = bgTransparent});
    tester.pumpAndSettle();
}

// With no call under way the counts are equal and this returns at once, so the frame that sends
// the request has to be pumped before. A failed assertion leaves only this function, and the
// caller goes on.
void AccountTest::waitForAnswers() {
    ASSERT_TRUE(net::detail::pumpUntil([this] { return watched->arrived == watched->sent; },
                                       std::chrono::seconds(60)))
        << "the server did not answer";
}

void AccountTest::answered(ui::WidgetTester& tester) {
    // A code request starts after the frame of the tap.
    tester.pump();
    waitForAnswers();
    tester.pumpAndSettle();
}

// Registers an account through the store, without the screens, and leaves the app logged out. It
// takes two round trips, because the registration needs the code that the first request makes the
// server issue.
void AccountTest::makeAccount(ui::WidgetTester& tester, const std::string& mobile,
                              const std::string& username, const std::string& password) {
    core::LoginParameter number;
    number.phoneCode = 86;
    number.mobile = mobile;
    core::StoreProvider::store().dispatch(core::StoreProvider::actions().SendVerifyCode(number));
    answered(tester);
    core::UserParameter user;
    user.phoneCode = 86;
    user.mobile = mobile;
    // Read only after the first request is answered, and for the same number, since the code
    // belongs to it.
    user.code = smsCode(mobile);
    user.username = username;
    user.password = password;
    core::StoreProvider::store().dispatch(core::StoreProvider::actions().Register(user));
    answered(tester);
    ASSERT_TRUE(appState().loginState.isLoggedIn);
    // Registering also logs the user in, so this brings back the state before login while the
    // account stays on the server.
    dispatch(core::LogoutAction{});
    // Past the toast of the registration.
    tester.pump(std::chrono::seconds(3));
    tester.pumpAndSettle();
}

// The index counts from 0 in the finder's order. One past the end throws, which fails the test
// with a message instead of reading beyond the list.
std::string AccountTest::fieldText(ui::WidgetTester& tester, std::size_t index) {
    const auto fields = tester.findAll(ui::find::type<ui::TextField>());
    if (index >= fields.size())
        throw std::runtime_error("no text field " + std::to_string(index));
    return dynamic_cast<ui::TextField::State&>(*fields[index]->state()).controller().text();
}

bool AccountTest::fieldObscured(ui::WidgetTester& tester, std::size_t index) {
    const auto fields = tester.findAll(ui::find::type<ui::TextField>());
    if (index >= fields.size())
        throw std::runtime_error("no text field " + std::to_string(index));
    return fields[index]->widget().as<ui::TextField>()->obscureText;
}

// Takes the first button whose child is a text equal to `text`, and calls it enabled when it has a
// handler. Buttons with another kind of child are passed over. No match throws, so that a mistyped
// label is not taken for a disabled button.
bool AccountTest::buttonEnabled(ui::WidgetTester& tester, const std::string& text) {
    for (auto* element : tester.findAll(ui::find::type<ui::FlatButton>())) {
        const auto* label = element->widget().as<ui::FlatButton>()->child.as<ui::Text>();
        if (label && label->data == text)
            return bool(element->widget().as<ui::FlatButton>()->onPressed);
    }
    throw std::runtime_error("no button shows " + text);
}

} // namespace pelmora::screens::testing
