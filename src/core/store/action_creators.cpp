/*
 * Builds the thunks that call the server and turn the outcome into store actions, toasts and a
 * saved user. A creator copies the services and its parameters into the thunk; once dispatched,
 * the thunk makes a Request and gives its run method the call and two handlers. run opens the
 * loading box if there is a text for it, starts the call and sends a reply with a record to the
 * first handler and everything else to the second. An exception in the first handler also reaches
 * the second, so actions dispatched before it stand and a failure action may follow them.
 */
#include "core/store/action_creators.h"

#include <fmt/core.h>

#include <optional>
#include <stdexcept>

#include "core/models/model_json.h"
#include "core/storage/preference_records.h"
#include "platform/base/log.h"

namespace pelmora::core {
namespace {

// A request's loading box, closed by whichever handler runs first.
class OpenDialog {
public:
    explicit OpenDialog(std::unique_ptr<LoadingDialog> dialog) : dialog_(std::move(dialog)) {}
    // The box is moved out before it is closed, which leaves the member null. A second call, or
    // one made while the box is closing, finds nothing to do.
    void close() {
        if (auto dialog = std::move(dialog_))
            dialog->close();
    }

private:
    std::unique_ptr<LoadingDialog> dialog_;
};

// The handlers outlive the thunk that made them, so they hold the services themselves.
struct Request {
    StoreServices services;
    // Without a text, run shows no loading box; the two fetches for assets and materials work that
    // way.
    std::optional<std::string> dialogText;

    // The creators ask for the server inside the call they pass to run, so this exception becomes
    // a rejected promise and takes the failure path.
    ServerApi& server() const {
        if (!services.server)
            throw std::logic_error("the store has no server");
        return *services.server;
    }

    // With no dialog service the text is dropped silently, so handlers can report without checking
    // first.
    void toast(const std::string& text) const {
        if (services.dialogs)
            services.dialogs->showToast(text);
    }

    // Starts the call and attaches the handlers: onReply(reply) for a reply with a record,
    // onFailure(failure) for everything else.
    template <class Response, class Call, class OnReply, class OnFailure>
    Promise<void> run(Call call, OnReply onReply, OnFailure onFailure) const {
        // Both handlers share this one holder, so the box is closed once whichever of them runs.
        // With no text or no dialog service the holder is empty and closing it does nothing.
        auto dialog = std::make_shared<OpenDialog>(
            dialogText && services.dialogs ? services.dialogs->showLoadingDialog(*dialogText) : nullptr);
        Promise<Ref<Response>> reply;
        try {
            reply = call();
        } catch (...) {
            // An exception thrown before the call has returned its promise is turned into a
            // rejection, so both kinds of failure are handled in one place.
            reply = Promise<Ref<Response>>::rejected(std::current_exception());
        }
        // The catch_ is chained onto the promise that then returns, not onto the reply itself.
        // That is how it also sees a missing record and an exception from onReply; in those cases
        // the box is already closed and the second close does nothing. An exception from onFailure
        // rejects the promise handed to the caller.
        return reply
            .then([dialog, onReply](const Ref<Response>& response) {
                dialog->close();
                if (!response)
                    throw std::runtime_error("the reply holds no record");
                onReply(*response);
            })
            .catch_([dialog, onFailure](const std::exception_ptr& failure) {
                dialog->close();
                onFailure(failure);
            });
    }
};

// Puts the creator's name before the error for the log, as in "loginByPwd failed: timeout".
std::string whole(const char* creator, const std::exception_ptr& failure) {
    return fmt::format("{} failed: {}", creator, errorMessage(failure));
}

// A successful login names its user.
const Ref<UserInfo>& userOf(const UserResponse& reply) {
    // The exception leaves the success handler and lands in the failure handler, so a success code
    // without a user ends as a failed login with nothing saved. The reference returned below
    // points into the reply and is valid only as long as the reply is.
    if (!reply.user)
        throw std::runtime_error("the server accepted the login but sent no user");
    return reply.user;
}

// Reports a login to analytics, or does nothing when the store has no such service. The account is
// the phone code followed directly by the number: 86 and 5550100 give "865550100", and without a
// number only the code is left.
void loginHooks(const StoreServices& services, const char* loginType, const UserInfo& user) {
    if (!services.analytics)
        return;
    services.analytics->LoginEvent(loginType);
    services.analytics->AnalyticsLogin(loginType,
                                       fmt::format("{}{}", user.phoneCode, user.mobile.value_or("")));
}

} // namespace

AppThunk Actions::fetchAssets(AssetsParameter parameters, int tabType) const {
    // The lambda is mutable so that the captured parameters reach the server call as a non-const
    // object.
    return {[services = services_, parameters, tabType](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, std::nullopt};
        // The call may capture by reference because run invokes it before returning. The handlers
        // run later, when the thunk's locals may be gone, so they copy the request, the dispatcher
        // and the tab.
        return request.run<AssetsResponse>(
            [&] { return request.server().FetchAssets(parameters); },
            [request, dispatch, tabType](const AssetsResponse& reply) {
                // A refusal only shows a toast: neither the success nor the failure action is
                // dispatched.
                if (reply.code != ApiCodeDefination::Success) {
                    request.toast("资源获取失败");
                    return;
                }
                dispatch(FetchAssetsSuccessAction{
                    .tabType = tabType, .assets = reply.assets, .totalSize = reply.total});
            },
            [dispatch, tabType](const std::exception_ptr& failure) {
                // The failure carries its tab, as the success does. The user gets no toast here;
                // the error goes to the log.
                dispatch(FetchAssetsFailureAction{.tabType = tabType});
                log::debugError(errorMessage(failure));
            });
    }};
}

AppThunk Actions::fetchMaterials(MaterialsParameter parameters, int tabType) const {
    return {[services = services_, parameters, tabType](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, std::nullopt};
        return request.run<MaterialsResponse>(
            [&] { return request.server().FetchMaterials(parameters); },
            [request, dispatch, tabType](const MaterialsResponse& reply) {
                // This comes before the code is checked, so the list of a refused reply is logged
                // too.
                log::debugMessage(toJsonText(reply.materials));
                if (reply.code != ApiCodeDefination::Success) {
                    request.toast("资源获取失败");
                    return;
                }
                dispatch(FetchMaterialsSuccessAction{.tabType = tabType, .materials = reply.materials});
            },
            [request, dispatch](const std::exception_ptr& failure) {
                log::debugMessage(errorMessage(failure));
                dispatch(FetchMaterialsFailureAction{});
                // The wording differs from the refusal's toast above, which tells a failed call
                // from a reply with another code.
                request.toast("资源获取异常");
            });
    }};
}

AppThunk Actions::loginByMobile(LoginParameter loginParameter) const {
    // The parameter is shared because it has two uses: the call sends it, and a reply that asks
    // for registration passes the same object on to the registration route.
    auto sent = std::make_shared<LoginParameter>(std::move(loginParameter));
    return {[services = services_, sent](const AppDispatcher& dispatch, const auto&) {
        const Request request{services, "登录中"};
        return request.run<UserResponse>(
            [&] { return request.server().LoginByMobile(*sent); },
            [request, dispatch, sent](const UserResponse& reply) {
                if (reply.code == ApiCodeDefination::Success) {
                    // userOf comes first, so a reply without a user throws before anything is
                    // stored, reported or dispatched.
                    const auto& user = userOf(reply);
                    // The user is stored before the success action goes out, so code that reacts
                    // to the action can already read the record through UserInfoManager.
                    UserInfoManager::SaveUserInfo(user);
                    loginHooks(request.services, "mobile", *user);
                    dispatch(LoginByMobileSuccessAction{.userInfo = user});
                    request.toast("登录成功");
                    // The pop comes last, after the state has received the user.
                    dispatch(MainNavigatorPopAction{});
                } else if (reply.code == ApiCodeDefination::NeedReg) {
                    request.toast("登录成功，请完善个人信息");
                    dispatch(MainNavigatorPushToRegAction{.loginParameter = sent});
                } else {
                    request.toast("登录失败，请重试");
                }
            },
            [request, dispatch](const std::exception_ptr& failure) {
                dispatch(LoginByMobileFailureAction{});
                log::debugError(whole("loginByMobile", failure));
                request.toast("登录异常，请重试");
            });
    }};
}

AppThunk Actions::loginByPwd(LoginParameter loginParameter) const {
    return {[services = services_, loginParameter](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "登录中"};
        return request.run<UserResponse>([&] { return request.server().LoginByPwd(loginParameter); },
                                         [request, dispatch](const UserResponse& reply) {
                                             // There is no separate branch for NeedReg here,
                                             // unlike in loginByMobile: any code other than
                                             // Success ends in this toast.
                                             if (reply.code != ApiCodeDefination::Success) {
                                                 request.toast("登录失败，请重试");
                                                 return;
                                             }
                                             const auto& user = userOf(reply);
                                             UserInfoManager::SaveUserInfo(user);
                                             // The type "pwd" is what tells this login from a
                                             // "mobile" one in analytics.
                                             loginHooks(request.services, "pwd", *user);
                                             dispatch(LoginByPwdSuccessAction{.userInfo = user});
                                             dispatch(MainNavigatorPopAction{});
                                         },
                                         [dispatch](const std::exception_ptr& failure) {
                                             // A failed call is dispatched and logged without a
                                             // toast, while the refusal above does show one.
                                             dispatch(LoginByPwdFailureAction{});
                                             log::debugError(whole("loginByPwd", failure));
                                         });
    }};
}

AppThunk Actions::SendVerifyCode(LoginParameter verifyCodeParameter) const {
    return {[services = services_, verifyCodeParameter](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "发送中"};
        return request.run<VerifyCodeResponse>(
            [&] { return request.server().SendVerifyCode(verifyCodeParameter); },
            [request, dispatch](const VerifyCodeResponse& reply) {
                if (reply.code != ApiCodeDefination::Success) {
                    // The toast shows the server's own message in place of a fixed text; a reply
                    // without one gives an empty text.
                    request.toast(reply.message.value_or(""));
                    return;
                }
                // The reducer does not handle this action, so the countdown it carries changes no
                // state.
                dispatch(SendVerifyCodeSuccessAction{.timeCheck = reply.timeCheck});
            },
            [dispatch](const std::exception_ptr& failure) {
                dispatch(SendVerifyCodeFailureAction{});
                log::debugError(whole("SendVerifyCode", failure));
            });
    }};
}

AppThunk Actions::LoadPhoneCodes() const {
    return {[services = services_](const AppDispatcher& dispatch, const auto&) {
        const Request request{services, "加载中"};
        return request.run<PhoneCodesResponse>(
            [&] { return request.server().LoadPhoneCodes(); },
            [request, dispatch](const PhoneCodesResponse& reply) {
                if (reply.code != ApiCodeDefination::Success) {
                    request.toast("加载失败");
                    return;
                }
                dispatch(LoadPhoneCodesSuccessAction{.phoneCodes = reply.codes});
            },
            [request](const std::exception_ptr& failure) {
                // No action is dispatched for a failure here, so the log and the toast are its
                // only traces.
                log::debugError(whole("LoadPhoneCodes", failure));
                request.toast("加载异常");
            });
    }};
}

// Registering also logs the user in: the returned record is saved just as after a login, and
// IsLogin can find it from then on. Unlike the two logins, it reports nothing to analytics.
AppThunk Actions::Register(UserParameter userParameter) const {
    return {[services = services_, userParameter](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "注册中"};
        return request.run<UserResponse>([&] { return request.server().Register(userParameter); },
                                         [request, dispatch](const UserResponse& reply) {
                                             // A refusal leaves the route open, since the pop is
                                             // reached only after a success.
                                             if (reply.code != ApiCodeDefination::Success) {
                                                 request.toast("注册失败，请重试");
                                                 return;
                                             }
                                             const auto& user = userOf(reply);
                                             UserInfoManager::SaveUserInfo(user);
                                             dispatch(RegisterSuccessAction{.userInfo = user});
                                             request.toast("注册成功");
                                             dispatch(MainNavigatorPopAction{});
                                         },
                                         [request, dispatch](const std::exception_ptr& failure) {
                                             dispatch(RegisterFailureAction{});
                                             log::debugError(whole("register", failure));
                                             request.toast("注册异常，请重试");
                                         });
    }};
}

AppThunk Actions::PresetUpdate(PresetParameter parameter) const {
    return {[services = services_, parameter](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "预设方案保存中"};
        // The preset that was sent, not the one the reply may carry.
        const auto sent = parameter.presets;
        return request.run<PresetResponse>(
            [&] { return request.server().PresetUpdate(parameter); },
            [request, dispatch, sent](const PresetResponse& reply) {
                if (reply.code != ApiCodeDefination::Success) {
                    request.toast("保存失败，请重试");
                    return;
                }
                // The id comes from the reply and the preset from the request, so the action joins
                // the server's id with the content that was sent.
                dispatch(UploadPresetSuccessAction{.presetId = reply.presetId, .presets = sent});
                request.toast("保存成功");
            },
            [request, dispatch](const std::exception_ptr& failure) {
                dispatch(UploadPresetFailureAction{});
                log::debugError(whole("PresetUpdate", failure));
                request.toast("调用异常，请重试");
            });
    }};
}

AppThunk Actions::FetchPresets(PresetsParameter parameters) const {
    return {[services = services_, parameters](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "Loading..."};
        return request.run<PresetsResponse>(
            [&] { return request.server().FetchPresets(parameters); },
            [dispatch](const PresetsResponse& reply) {
                // A refusal is passed over without toast, action or log entry; the loading box
                // just closes.
                if (reply.code == ApiCodeDefination::Success)
                    dispatch(FetchPresetsSuccessAction{.presets = reply.presets});
            },
            [dispatch](const std::exception_ptr& failure) {
                dispatch(FetchPresetsFailureAction{});
                log::debugError(whole("FetchPresets", failure));
            });
    }};
}

AppThunk Actions::DeletePreset(PresetParameter parameter) const {
    return {[services = services_, parameter](const AppDispatcher& dispatch, const auto&) mutable {
        const Request request{services, "删除中"};
        return request.run<PresetResponse>([&] { return request.server().DeletePreset(parameter); },
                                           [request](const PresetResponse& reply) {
                                               // A success dispatches nothing and shows nothing
                                               // beyond the closing of the box. The promise
                                               // resolves for a success and a refusal alike, so its
                                               // resolving does not prove that the preset is gone.
                                               if (reply.code != ApiCodeDefination::Success)
                                                   request.toast("删除失败，请重试");
                                           },
                                           [request, dispatch](const std::exception_ptr& failure) {
                                               // Only a failed call gets here; a refused deletion
                                               // stops at the toast above and sends no action.
                                               dispatch(DeletePresetsFailureAction{});
                                               log::debugError(whole("DeletePreset", failure));
                                               request.toast("删除异常，请重试");
                                           });
    }};
}

} // namespace pelmora::core
