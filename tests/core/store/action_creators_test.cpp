/*
 * Checks the action creators, whose thunks send a request, dispatch its outcome to the store and
 * report it through dialogs, navigation and analytics. A test starts a thunk, answers through the
 * fixture's server by hand, then inspects the state and the recorded calls. The request stays open
 * between the two steps, so the moment before the answer can be checked too. An answer with code
 * 20000 is a success, another code is a refusal, and a request that breaks takes a separate
 * failure path, often with a different toast.
 */
#include "core/store/action_creators.h"

#include "core/storage/preference_records.h"
#include "platform/base/log.h"
#include "store_fixture.h"

namespace pelmora::core {
namespace {

class ActionCreatorsTest : public StoreTest {
protected:
    // Dispatches the thunk and notes when its handling has finished.
    void start(const AppThunk& thunk) {
        // Cleared before dispatching, since a thunk may finish inside the dispatch and a later
        // reset would wipe its mark. It also drops the mark of an earlier start in the same test.
        handled = false;
        dispatch()(thunk).then([this] { handled = true; });
    }

    // The country code and the number come back joined in the analytics call: 86 and 13800000000
    // give 8613800000000.
    LoginParameter phoneLogin() const {
        LoginParameter parameters;
        parameters.phoneCode = 86;
        parameters.mobile = "13800000000";
        parameters.code = "123456";
        return parameters;
    }

    static constexpr const char* aUser =
        R"({"code":20000,"user":{"userId":7,"username":"N","token":"t","mobile":"13800000000","phoneCode":86}})";

    bool handled = false;
};

TEST_F(ActionCreatorsTest, ACataloguePageFillsItsTabOrFallsBackToTheCache) {
    start(actions.fetchAssets(AssetsParameter{}, 2));
    EXPECT_TRUE(dialogs->boxes.empty()); // no loading box for catalogue pages
    EXPECT_FALSE(handled);
    server->reply(
        R"({"code":20000,"total":40,"assets":[{"id":1,"preview":[{"url":"u1"}]},{"id":2,"preview":[{"url":"u2"}]}]})");
    EXPECT_TRUE(handled);
    EXPECT_EQ(state().assetState.scenes.size(), 2u);
    EXPECT_EQ(state().assetState.totalSizeScene, 40);

    start(actions.fetchAssets(AssetsParameter{}, 2));
    server->reply(R"({"code":50000,"assets":[]})");
    EXPECT_TRUE(handled);
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"资源获取失败"});
    EXPECT_EQ(state().assetState.scenes.size(), 2u);

    // Empties only the list in memory, so the two scenes found after the failure must come from
    // the copy stored by the first answer.
    state().assetState.scenes.clear();
    start(actions.fetchAssets(AssetsParameter{}, 2));
    server->fail();
    EXPECT_TRUE(handled);
    EXPECT_EQ(dialogs->toasts.size(), 1u);           // no toast for a failure
    EXPECT_EQ(state().assetState.scenes.size(), 2u); // from the cache
    // The cached list brings no total with it, so the 40 of the first answer gives way to 0.
    EXPECT_EQ(state().assetState.totalSizeScene, 0);
}

// Every creator that shows a loading box closes its own, once, however the request ends, and the
// handling promise resolves.
TEST_F(ActionCreatorsTest, EachLoadingBoxIsClosedOnceHoweverTheRequestEnds) {
    // One creator with the text of its loading box. A null failureToast means that the creator
    // shows nothing when its request breaks.
    struct Case {
        const char* dialog;
        std::function<AppThunk(const Actions&)> make;
        const char* failureToast; // or none
    };
    const std::vector<Case> cases{
        {"登录中", [](const Actions& a) { return a.loginByMobile({}); }, "登录异常，请重试"},
        {"登录中", [](const Actions& a) { return a.loginByPwd({}); }, nullptr},
        {"发送中", [](const Actions& a) { return a.SendVerifyCode({}); }, nullptr},
        {"加载中", [](const Actions& a) { return a.LoadPhoneCodes(); }, "加载异常"},
        {"注册中", [](const Actions& a) { return a.Register({}); }, "注册异常，请重试"},
        {"预设方案保存中", [](const Actions& a) { return a.PresetUpdate({}); }, "调用异常，请重试"},
        {"Loading...", [](const Actions& a) { return a.FetchPresets({}); }, nullptr},
        {"删除中", [](const Actions& a) { return a.DeletePreset({}); }, "删除异常，请重试"},
    };
    // Failure is a request that breaks, NoRecord an answer that carries no record, and
    // BuildFailure an exception thrown before the request is sent.
    enum class End { Failure, NoRecord, BuildFailure };
    for (const auto& [dialog, make, failureToast] : cases) {
        // Eight creators with three endings make 24 rounds on one fixture, so boxes and toasts are
        // emptied in each.
        for (const auto end : {End::Failure, End::NoRecord, End::BuildFailure}) {
            SCOPED_TRACE(std::string(dialog) + " " + std::to_string(static_cast<int>(end)));
            dialogs->boxes.clear();
            dialogs->toasts.clear();
            // Set before the start, because the request is built during the dispatch.
            server->throwWhileBuilding = end == End::BuildFailure;
            start(make(actions));
            ASSERT_EQ(dialogs->boxes.size(), 1u);
            EXPECT_EQ(dialogs->boxes[0].message, dialog);
            // A request that cannot be built has ended before start returns, so its box is closed
            // already. In the other two cases the request is still open and so is the box.
            EXPECT_EQ(dialogs->boxes[0].closes, end == End::BuildFailure ? 1 : 0);
            if (end == End::Failure)
                server->fail();
            if (end == End::NoRecord)
                server->replyNothing();
            // Exactly one close: a box closed once by the error path and again by a common ending
            // would show 2.
            EXPECT_EQ(dialogs->boxes[0].closes, 1);
            EXPECT_TRUE(handled);
            // The toast is the same for all three endings.
            EXPECT_EQ(dialogs->toasts,
                      failureToast ? std::vector<std::string>{failureToast} : std::vector<std::string>{});
        }
    }
    // The rounds that failed while building must not have left a request waiting.
    EXPECT_TRUE(server->pending.empty());
}

TEST_F(ActionCreatorsTest, ACodeLoginStoresTheUserAndClosesTheLoginPage) {
    navigation->app.routes = {"login"};
    start(actions.loginByMobile(phoneLogin()));
    server->reply(aUser);
    EXPECT_TRUE(handled);
    // IsLogin reads the stored record, so the login has to reach the preferences as well as the
    // state.
    EXPECT_TRUE(UserInfoManager::IsLogin());
    EXPECT_EQ(UserInfoManager::GetUserInfo().token, "t");
    EXPECT_EQ(state().loginState.currentUserId, 7);
    EXPECT_EQ(scene->label, "N");
    EXPECT_EQ(analytics->calls,
              (std::vector<std::string>{"LoginEvent mobile", "AnalyticsLogin mobile 8613800000000"}));
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"登录成功"});
    EXPECT_EQ(navigation->app.pops, 1);
    EXPECT_EQ(dialogs->boxes[0].closes, 1);
}

TEST_F(ActionCreatorsTest, ACodeLoginOfANewNumberOpensRegistrationWithTheSentParameters) {
    navigation->app.routes = {"login"};
    start(actions.loginByMobile(phoneLogin()));
    // Code 42002 is neither a login nor an ordinary refusal: no user is stored, and the
    // registration page opens with the number and code already entered.
    server->reply(R"({"code":42002})");
    EXPECT_FALSE(UserInfoManager::IsLogin());
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"登录成功，请完善个人信息"});
    ASSERT_EQ(navigation->app.pushedPages.size(), 1u);
    const auto& sent = std::get<RegisterPage>(navigation->app.pushedPages[0].page).loginParameter;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->code, "123456");
    // The text is put into the record while the call is made, so a copy taken earlier would lack
    // it.
    EXPECT_EQ(sent->_locale, "filled by the call"); // the very record the call was given
    EXPECT_TRUE(analytics->calls.empty());

    start(actions.loginByMobile(phoneLogin()));
    // Any other refusal, here 40001, ends in the plain failure toast.
    server->reply(R"({"code":40001})");
    EXPECT_EQ(dialogs->toasts.back(), "登录失败，请重试");
}

// A success code without a user is no login.
TEST_F(ActionCreatorsTest, ALoginAcceptedWithoutAUserFails) {
    // Raises the loading flag first; otherwise finding it false below would prove nothing.
    dispatch()(StartLoginByMobileAction{});
    navigation->app.routes = {"login"};
    start(actions.loginByMobile(phoneLogin()));
    server->reply(R"({"code":20000,"user":null})");
    EXPECT_TRUE(handled);
    EXPECT_FALSE(UserInfoManager::IsLogin());
    EXPECT_FALSE(state().loginState.loading);
    EXPECT_FALSE(state().loginState.isLoggedIn);
    // The same toast as for a broken request, not the one for a refusal.
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"登录异常，请重试"});
    EXPECT_EQ(navigation->app.pops, 0); // the user's page stays
    EXPECT_EQ(dialogs->boxes[0].closes, 1);
}

TEST_F(ActionCreatorsTest, APasswordLoginAndARegistrationCompleteTheLogin) {
    // Two pages, one for each login below to close: the password login takes the first pop and the
    // registration the second.
    navigation->app.routes = {"register", "login"};
    start(actions.loginByPwd({}));
    server->reply(aUser);
    EXPECT_EQ(state().loginState.currentUserId, 7);
    EXPECT_EQ(analytics->calls[0], "LoginEvent pwd");
    EXPECT_TRUE(dialogs->toasts.empty());
    EXPECT_EQ(navigation->app.pops, 1);

    // Without the logout the user id would still be 7 from the password login, and the
    // registration check could not fail.
    dispatch()(LogoutAction{});
    start(actions.Register({}));
    server->reply(aUser);
    EXPECT_EQ(state().loginState.currentUserId, 7);
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"注册成功"});
    EXPECT_EQ(navigation->app.pops, 2);
    // Both calls stem from the password login above.
    EXPECT_EQ(analytics->calls.size(), 2u); // no hooks after a registration
}

TEST_F(ActionCreatorsTest, ASavedPresetIsTheOneThatWasSent) {
    PresetParameter parameter;
    parameter.presets = std::make_shared<UserPreset>();
    parameter.presets->name = "sent";
    start(actions.PresetUpdate(parameter));
    server->reply(
        R"({"code":20000,"presetId":44,"presets":{"name":"echoed","rootAsset":{"assetSlots":[]}}})");
    EXPECT_EQ(state().userPresetState.lastPreset->id, 44);
    // Compares pointers: the state must hold the very preset that was sent. Only the id 44 comes
    // from the answer, and the echoed contents are ignored.
    EXPECT_EQ(state().userPresetState.lastPreset->presets, parameter.presets);
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"保存成功"});

    start(actions.PresetUpdate(parameter));
    server->reply(R"({"code":40000})");
    EXPECT_EQ(dialogs->toasts.back(), "保存失败，请重试");
}

TEST_F(ActionCreatorsTest, RefusalsOfTheSmallerCalls) {
    start(actions.SendVerifyCode({}));
    server->reply(R"({"code":43001,"message":"验证码发送过于频繁"})");
    start(actions.LoadPhoneCodes());
    server->reply(R"({"code":50000})");
    start(actions.DeletePreset({}));
    server->reply(R"({"code":50000})");
    start(actions.FetchPresets({}));
    server->reply(R"({"code":50000,"presets":[{"id":1}]})");
    // Four refusals give three toasts. The verification call shows the server's own message, the
    // phone codes and the deletion show fixed texts, and fetching presets stays silent.
    EXPECT_EQ(dialogs->toasts,
              (std::vector<std::string>{"验证码发送过于频繁", "加载失败", "删除失败，请重试"}));
    // The refused answer did contain a preset, which must not reach the list.
    EXPECT_TRUE(state().userPresetState.presetList.empty());
    for (const auto& box : dialogs->boxes)
        EXPECT_EQ(box.closes, 1) << box.message;
}

TEST_F(ActionCreatorsTest, SuccessesOfTheSmallerCalls) {
    start(actions.SendVerifyCode({}));
    server->reply(R"({"code":20000,"timeCheck":60})");
    // The server's 60 is held as 90, so the state does not mirror the answer.
    EXPECT_EQ(state().loginState.timeCheck, 90);
    start(actions.LoadPhoneCodes());
    server->reply(R"({"code":20000,"codes":[{"code":86,"country":"中国"},{"code":852}]})");
    EXPECT_EQ(state().loginState.phoneCodes.size(), 2u);
    start(actions.FetchPresets({}));
    // The second entry has no contents of its own and still counts as a preset.
    server->reply(
        R"({"code":20000,"presets":[{"id":1,"presets":{"rootAsset":{"assetSlots":[]}}},{"id":2}]})");
    EXPECT_EQ(state().userPresetState.presetList.size(), 2u);
    start(actions.DeletePreset({}));
    server->reply(R"({"code":20000})");
    EXPECT_TRUE(handled);
    // None of the four successes shows a toast, not even the deletion, whose refusal does.
    EXPECT_TRUE(dialogs->toasts.empty());
}

TEST_F(ActionCreatorsTest, MaterialsAreLoggedWhateverTheCode) {
    log::setDebugEnabled(true);
    log::Capture capture;
    start(actions.fetchMaterials({}, 5));
    server->reply(R"({"code":50000})");
    // The refused answer has no material list, so the list is logged as null; the logging has to
    // cope with that and run before the code decides the outcome.
    EXPECT_TRUE(capture.contains("null"));
    EXPECT_EQ(dialogs->toasts, std::vector<std::string>{"资源获取失败"});

    start(actions.fetchMaterials({}, 5));
    server->reply(R"({"code":20000,"materials":[{"id":3,"category":{"name":"lip"}}]})");
    EXPECT_TRUE(capture.contains(R"([{"id":3,)"));
    ASSERT_EQ(state().assetState.materials.size(), 1u);
    EXPECT_EQ(state().assetState.materials[0]->imgUrl, "");

    // A material without its category fails in the reducer, which takes the failure path.
    start(actions.fetchMaterials({}, 5));
    // The reducer throws on a missing category. The thunk catches that, shows a different toast
    // from the refusal's and still resolves, with the earlier list untouched.
    server->reply(R"({"code":20000,"materials":[{"id":4}]})");
    EXPECT_TRUE(handled);
    EXPECT_EQ(dialogs->toasts.back(), "资源获取异常");
    EXPECT_EQ(state().assetState.materials.size(), 1u);
}

// Requests in flight each have their own box: the first answer closes its own, not the upper one.
TEST_F(ActionCreatorsTest, TwoRequestsCloseTheirOwnBoxes) {
    start(actions.DeletePreset({}));
    start(actions.LoadPhoneCodes());
    // The answer goes to the oldest request, the deletion, whose box was opened first and lies
    // under the newer one.
    server->reply(R"({"code":20000})");
    EXPECT_EQ(dialogs->boxes[0].closes, 1);
    EXPECT_EQ(dialogs->boxes[1].closes, 0);
    server->reply(R"({"code":20000,"codes":[]})");
    EXPECT_EQ(dialogs->boxes[1].closes, 1);
}

} // namespace
} // namespace pelmora::core
