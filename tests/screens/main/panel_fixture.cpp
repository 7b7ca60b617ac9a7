/*
 * The panel's calls go from the store through WatchedServer to the real requests, and answered()
 * pumps frames until that wrapper counts none open. The helpers that make accounts and presets use
 * RestServerApi objects of their own and block until the reply, so their calls are neither counted
 * nor recorded. The server has to start before the settings and the store are configured, because
 * its address goes into the settings. A restart keeps the port and the data folder, so that
 * address stays good.
 */
#include "panel_fixture.h"

#include <chrono>
#include <thread>

#include "core/storage/preference_records.h"
#include "core/util/config.h"
#include "platform/net/web_request.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/media_query.h"
#include "platform/ui/picture.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/app/app_panel.h"
#include "screens/app/app_router.h"
#include "screens/main/bottom_panel_connector.h"
#include "screens/main/preset_list_row.h"
#include "widgets/dialogs/app_dialogs.h"

namespace pelmora::screens::testing {
namespace {

// Over a dark ground where the avatar view would be.
struct StandInMainScreen {
    ui::Callback onTap;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const {
        const ui::Size screen = ui::MediaQuery::of(context).size;
        // A square screen counts as upright.
        ui::Widget panel =
            screen.height >= screen.width
                ? ui::Positioned{.left = 0,
                                 .right = 0,
                                 .bottom = 0,
                                 .height = 360,
                                 .child = BottomPanelConnector{}}
                : ui::Positioned{
                      .top = 0, .right = 0, .bottom = 0, .width = 360, .child = BottomPanelConnector{}};
        // Listed first in the stack, so it lies under the panel and gets the taps that the panel
        // leaves. It has nothing to draw, and the opaque behaviour is what lets an empty area be
        // hit.
        ui::Widget tapArea = ui::Positioned::fill(ui::GestureDetector{
            .onTap = onTap, .behavior = ui::HitTestBehavior::Opaque, .child = ui::SizedBox{}});
        return ui::Container{
            .color = ui::Color(0xFF2A2D33),
            .child =
                ui::Stack{.fit = ui::StackFit::Expand, .children = {std::move(tapArea), std::move(panel)}},
        };
    }
};

// True only when the wait succeeded and the promise resolved; a rejection gives false. Callers
// check this first and read value() only afterwards.
template <class T>
bool settled(const Promise<T>& promise) {
    return net::waitFor(promise) && promise.isResolved();
}

} // namespace

// Counts a call as open from here until its answer is passed on. The caller gets a second promise
// instead of the reply itself, which is what makes it possible to keep an answer back. The
// callbacks hold a plain pointer to this object, so it has to outlive the replies.
template <class T>
Promise<T> WatchedServer::watch(Promise<T> reply) {
    ++open_;
    Promise<T> out;
    const auto deliver = [this](std::function<void()> settle) {
        // Read when the answer arrives, not when the call is made, so a call sent before `holding`
        // was set is kept back too. A kept answer still counts as open.
        if (holding) {
            held_.push_back(std::move(settle));
            return;
        }
        // Counted down before settling, so code that runs on the answer sees this call as closed,
        // and a follow-up call it makes adds its own one.
        --open_;
        settle();
    };
    reply
        .then([deliver, out](const T& value) mutable {
            // The value is copied into the closure because a held answer is delivered long after
            // this callback has returned.
            deliver([out, value]() mutable { out.resolve(value); });
        })
        .catch_([deliver, out](const std::exception_ptr& failure) mutable {
            deliver([out, failure]() mutable { out.reject(failure); });
        });
    return out;
}

// Delivers the kept answers in the order they arrived; with three held, open() goes from 3 to 2, 1
// and 0. The flag is cleared and the list moved out first, so an answer that comes in while these
// settle is passed on at once and does not grow the list being walked.
void WatchedServer::release() {
    holding = false;
    auto held = std::move(held_);
    held_.clear();
    for (auto& settle : held) {
        --open_;
        settle();
    }
}

Promise<core::Ref<core::AssetsResponse>> WatchedServer::FetchAssets(core::AssetsParameter& parameters) {
    // Recorded before the call, which takes the parameters by a reference it could write through.
    // The qualified call below reaches the base class; an unqualified one would come back here
    // without end.
    catalogueQueries.push_back(parameters);
    return watch(RestServerApi::FetchAssets(parameters));
}

Promise<core::Ref<core::PresetResponse>> WatchedServer::PresetUpdate(core::PresetParameter& parameters) {
    // The record copies the parameter but shares the preset it points to, so a later change to
    // that preset shows here as well.
    presetSaves.push_back(parameters);
    return watch(RestServerApi::PresetUpdate(parameters));
}

Promise<core::Ref<core::PresetsResponse>> WatchedServer::FetchPresets(core::PresetsParameter& parameters) {
    presetQueries.push_back(parameters);
    return watch(RestServerApi::FetchPresets(parameters));
}

Promise<core::Ref<core::PresetResponse>> WatchedServer::DeletePreset(core::PresetParameter& parameters) {
    // Deletions are counted as open calls but leave no record.
    return watch(RestServerApi::DeletePreset(parameters));
}

void LoadingScene::reload() {
    FakeScene::reload();
    // The handle is kept so that the test decides when the dialog goes. Each reload adds one, and
    // closeLoads() closes them together.
    loads_.push_back(widgets::AppDialogs().showLoadingDialog("Loading..."));
}

void LoadingScene::closeLoads() {
    for (auto& each : loads_)
        each->close();
    loads_.clear();
}

ui::Widget standInAppRoot(const ui::Callback& onScreenTap) {
    auto routes = std::make_shared<AppRoutes>();
    // The callback is captured by value, since the route is built after this function has
    // returned.
    routes->routes["/"] = [onScreenTap](ui::BuildContext&) -> ui::Widget {
        return StandInMainScreen{.onTap = onScreenTap};
    };
    return makeAppRoot({.routes = routes});
}

// Matches a text widget whose whole text is equal, then climbs to the nearest preset row and
// compares its name. The same text outside a row, such as a dialog's title, does not match.
ui::Finder inRow(const std::string& name, const std::string& text) {
    return ui::Finder("\"" + text + "\" in the row of \"" + name + "\"", [name, text](ui::Element& element) {
        const auto* shown = element.widget().as<ui::Text>();
        if (!shown || shown->data != text)
            return false;
        for (const ui::Element* above = element.parent(); above; above = above->parent())
            if (const auto* row = above->widget().as<PresetListRow>())
                return row->name == name;
        return false;
    });
}

ui::Finder rowOf(const std::string& name) {
    return ui::Finder("the row of \"" + name + "\"", [name](ui::Element& element) {
        const auto* row = element.widget().as<PresetListRow>();
        return row && row->name == name;
    });
}

// Looks the list up now, by climbing from the shown rows to the first list view above one of them,
// and the finder then compares that one element. It needs at least one row on screen, since
// without one it matches nothing, and it should be fetched again once the dialog has been rebuilt
// from scratch.
ui::Finder presetList(ui::WidgetTester& tester) {
    const ui::Element* list = nullptr;
    for (const auto* row : tester.findAll(ui::find::type<PresetListRow>()))
        for (const ui::Element* above = row->parent(); above && !list; above = above->parent())
            if (above->widget().is<ui::ListView>())
                list = above;
    return ui::Finder("the preset list", [list](ui::Element& element) { return &element == list; });
}

PanelTest::PanelTest() {
    // Port 0 lets the system choose a free port, so root() is known only after this call.
    startServer(0);
    core::Config::UseSettings({.apiRoot = server_->root(),
                               .webRoot = server_->root(),
                               .privateKey = keys_.privateKey,
                               .deviceCode = keys_.deviceCode});
    ui::setResourceFolder(PELMORA_RESOURCES);
    navigation = std::make_shared<AppNavigation>([this](const core::Page& page) -> ui::Widget {
        pagesPushed.push_back(page);
        return ui::Container{.color = ui::Color(0xFF000000),
                             .child = ui::Center{.child = ui::Text{.data = "stand-in page"}}};
    });
    core::StoreProvider::reset();
    core::StoreProvider::configure({.scene = scene,
                                    .navigation = navigation,
                                    .dialogs = std::make_shared<widgets::AppDialogs>(),
                                    .server = api});
}

PanelTest::~PanelTest() {
    // The store goes before the fixture's members, among them the page list that the navigation
    // callback writes to through `this`.
    core::StoreProvider::reset();
}

void PanelTest::startServer(int port) {
    server_ = std::make_unique<server::Server>(server::ServerOptions{
        .port = port,
        .data = folder / "server",
        .catalogue = PELMORA_CATALOGUE_FOLDER,
        .keys = keys_,
        .passwordCost = {.n = 1 << 10, .r = 8, .p = 1},
        .onSmsCode =
            [this](const std::string& number, const std::string& code) {
                // Pairs with the lock in smsCode(), so the server may report a code from a thread
                // of its own.
                std::lock_guard lock(codesLock_);
                codes_[number] = code;
            },
    });
    server_->start();
}

// The address is copied before the server that owns it is destroyed, and the old server goes first
// so that its port is free again. The port is what follows the last colon, past the one after the
// scheme: a root ending in ":8123" gives 8123.
void PanelTest::restartServer() {
    const std::string root = server_->root();
    server_.reset();
    startServer(std::stoi(root.substr(root.rfind(':') + 1)));
}

std::string PanelTest::smsCode(const std::string& number) {
    std::lock_guard lock(codesLock_);
    // A number that was sent no code gives an empty string. The key is the number as the server
    // reports it, with country code and space.
    return codes_[number];
}

// Asks for a code, registers with it and stores the user from the reply. A failed step marks the
// test as failed but does not stop it, so the caller gets null and has to check for it.
core::Ref<core::UserInfo> PanelTest::makeAccount(const std::string& mobile, const std::string& username) {
    core::RestServerApi direct;
    core::LoginParameter number;
    number.phoneCode = 86;
    number.mobile = mobile;
    // Waited for, because the code read below exists only once the server has handled this
    // request.
    if (!settled(direct.SendVerifyCode(number))) {
        ADD_FAILURE() << "no code was sent to " << mobile;
        return nullptr;
    }
    core::UserParameter user;
    user.phoneCode = 86;
    user.mobile = mobile;
    user.code = smsCode("+86 " + mobile);
    user.username = username;
    user.password = "pass-word";
    const auto made = direct.Register(user);
    if (!settled(made) || !made.value() || !made.value()->user) {
        ADD_FAILURE() << "no account was made for " << mobile;
        return nullptr;
    }
    core::UserInfoManager::SaveUserInfo(made.value()->user);
    return made.value()->user;
}

// Returns the id from the server's reply. On failure it returns 0 and marks the test as failed.
int PanelTest::savePresetOnServer(const std::string& name, int presetId) {
    core::PresetParameter parameter;
    parameter.presetId = presetId;
    parameter.presets = std::make_shared<core::UserPreset>();
    parameter.presets->name = name;
    parameter.presets->rootAsset = std::make_shared<core::UserAsset>();
    const auto saved = core::RestServerApi().PresetUpdate(parameter);
    // A resolved promise is not enough: the reply carries a result code of its own, which has to
    // be 20000.
    if (!settled(saved) || !saved.value() || saved.value()->code != 20000) {
        ADD_FAILURE() << "the server did not save " << name;
        return 0;
    }
    return saved.value()->presetId;
}

void PanelTest::deletePresetOnServer(int presetId) {
    core::PresetParameter parameter;
    parameter.presetId = presetId;
    const auto deleted = core::RestServerApi().DeletePreset(parameter);
    EXPECT_TRUE(settled(deleted) && deleted.value() && deleted.value()->code == 20000);
}

std::vector<std::string> PanelTest::presetNamesOnServer() {
    core::PresetsParameter parameters;
    parameters.page = 1;
    parameters.pageSize = 100;
    const auto listedThere = core::RestServerApi().FetchPresets(parameters);
    std::vector<std::string> names;
    if (!settled(listedThere) || !listedThere.value() || !listedThere.value()->presets) {
        ADD_FAILURE() << "the server listed nothing";
        return names;
    }
    for (const auto& each : *listedThere.value()->presets)
        names.push_back(each && each->presets ? each->presets->name.value_or("(no name)") : "(none)");
    return names;
}

void PanelTest::start(ui::WidgetTester& tester) {
    tester.pumpWidget(standInAppRoot([this] { ++screenTaps; }));
    answered(tester);
}

// Returns after 30 frames in a row with no call open, which is 30 × 16 = 480 ms on the interface's
// clock; a call that opens in between starts the count again. The limit of 60 seconds runs on the
// real clock. Answers kept back by `holding` stay open, so release() has to come first or this
// fails at the limit.
void PanelTest::answered(ui::WidgetTester& tester) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int quiet = 0; quiet < 30;) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << api->open() << " calls are still open";
            return;
        }
        if (api->open() > 0) {
            quiet = 0;
            tester.pump();
            std::this_thread::yield();
            continue;
        }
        tester.pump(std::chrono::milliseconds(16));
        ++quiet;
    }
}

void PanelTest::openAvatarMenu(ui::WidgetTester& tester) {
    dispatch(core::BottomMenuAction{.showAvatarMenu = true});
    answered(tester);
}

std::size_t PanelTest::routesAbove() const {
    const auto* navigator = AppRouter::navigator();
    // The history includes the main page, so three entries give 2. Before the router is up the
    // result is 0.
    return navigator ? navigator->history().size() - 1 : 0;
}

std::vector<std::string> PanelTest::listed() const {
    std::vector<std::string> names;
    for (const auto& each : core::StoreProvider::store().state().userPresetState.presetList)
        names.push_back(each && each->presets ? each->presets->name.value_or("(no name)") : "(none)");
    return names;
}

// Moves the clock on whether or not calls are open, unlike answered(), so it can show the panel
// while it waits. The default of 12 frames is 192 ms.
void PanelTest::frames(ui::WidgetTester& tester, int count) {
    for (int i = 0; i < count; ++i)
        tester.pump(std::chrono::milliseconds(16));
}

} // namespace pelmora::screens::testing
