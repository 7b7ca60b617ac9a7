/*
 * Drives the app by taps and typed text, and judges the outcome from what the screen shows or from
 * the shared store. The avatar menu is the hub: dressing, logging in and both preset steps open it
 * first and, once it is open, close it again whether or not the step worked. The preset steps call
 * logIn when nobody is logged in; it closes the menu behind it, so they open it afresh. Results
 * are kept in a variable before the way back, since the texts they rest on belong to the page
 * being left.
 */
#include "everyday_use.h"

#include "core/store/store_provider.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "widgets/dialogs/custom_loading_dialog.h"

namespace pelmora::journeys {
namespace {

using ui::find::icon;
using ui::find::key;
using ui::find::picture;
using ui::find::text;

int recordedSeconds() {
    return core::StoreProvider::store().state().recordState.seconds;
}

} // namespace

bool EverydayUse::loggedIn() const {
    return core::StoreProvider::store().state().loginState.isLoggedIn;
}

bool EverydayUse::loadingDialogShows() {
    return shows(ui::find::type<widgets::CustomLoadingDialog>());
}

// Puts its own function in afterEachFrame, replacing the one set there before, so a second call
// ends the first watch. It only adds to `seen`; whoever wants a fresh count clears the set.
void EverydayUse::watchFor(std::set<std::string> texts) {
    afterEachFrame = [this, texts = std::move(texts)] {
        for (const auto& each : texts)
            if (shows(text(each)))
                seen.insert(each);
    };
}

bool EverydayUse::menuOpen() const {
    return core::StoreProvider::store().state().bottomMenuState.showAvatarMenu;
}

bool EverydayUse::openAvatarMenu() {
    tap(picture("Images/btn_vexil"));
    return waitToShow(text("人物"));
}

void EverydayUse::closeAvatarMenu() {
    // The menu state is checked before each tap, so a menu that is already closed gets none. Three
    // taps at most; a menu still open after that is recorded as a failure without stopping the
    // test.
    backToMainScreen();
    // A tap on the avatar closes the menu, once the pages over it have gone.
    for (int attempt = 0; attempt < 3 && menuOpen(); ++attempt) {
        tapAt({195, 300});
        seconds(0.5);
    }
    EXPECT_FALSE(menuOpen()) << "the avatar menu stays open";
}

// The parameter hides the seconds() that other steps call to let time pass, so that one cannot be
// called plainly in here.
bool EverydayUse::record(int seconds, Ending ending) {
    tap(picture("Images/btn_start"));
    // Waits on the recording time in the store, not on the clock: with 3 asked for, the pause
    // comes once the store says 3 or more.
    if (!waitFor([&] { return recordedSeconds() >= seconds; }, 20, "the recording running"))
        return false;
    tap(picture("Images/btn_pause"));
    if (!waitToShow(picture("Images/btn_save_video")))
        return false;
    // Throwing away counts as done when the album button shows again; no walk back follows on this
    // path.
    if (ending == Ending::Retry) {
        tap(picture("Images/btn_retry"));
        return waitToShow(picture("Images/btn_album"));
    }
    tap(picture("Images/btn_save_video"));
    const bool saved = waitToShow(text("导出至相册"), 20);
    backToMainScreen();
    return saved;
}

bool EverydayUse::dress(const std::string& tab, const std::string& item) {
    if (!openAvatarMenu())
        return false;
    tap(text(tab));
    tap(text(item));
    const bool worn = waitFor(
        [&] {
            // The item may be in any slot. Finding its name among the dressed items is not enough;
            // the avatar must also be shown at that moment.
            for (const auto& [slot, name] : dressed())
                if (name == item)
                    return avatarShown();
            return false;
        },
        30, item + " on the avatar");
    closeAvatarMenu();
    return worn;
}

bool EverydayUse::logInBySms() {
    if (!waitToShow(text("获取验证码")))
        return false;
    tap(key("mobile"));
    type(mobile);
    // Counted before the request, so that an older code is not taken for the new one: with two
    // codes there already, the wait lasts until a third arrives, and the last one is typed.
    const std::size_t sent = smsCodes().size();
    tap(text("获取验证码"));
    if (!waitFor([&] { return smsCodes().size() > sent; }, 10, "the SMS code arriving"))
        return false;
    tap(key("secret"));
    type(smsCodes().back());
    tap(key("loginButton"));
    // A number the server knows logs in; a new one asks for a nickname and a password first.
    if (!waitFor([&] { return loggedIn() || shows(text("新用户注册")); }, 10, "the login answered"))
        return false;
    // Still not logged in after that wait means that the registration page is showing.
    if (!loggedIn()) {
        tap(key("nickname"));
        type("Tao");
        tap(key("password"));
        type(password);
        tap(key("registerButton"));
    }
    // Both ways meet here. The store may say logged in while a page is still on the screen, so
    // both page texts must be gone too.
    return waitFor([&] { return loggedIn() && !shows(text("获取验证码")) && !shows(text("新用户注册")); }, 10,
                   "the login page closing");
}

bool EverydayUse::logIn() {
    if (!openAvatarMenu())
        return false;
    // While nobody is logged in, the preset list opens the login page.
    tap(icon("list"));
    const bool done = logInBySms();
    closeAvatarMenu();
    return done;
}

bool EverydayUse::logOut() {
    tap(icon("account_circle"));
    if (!waitToShow(text("退出登录")))
        return false;
    tap(text("退出登录"));
    // The result comes from the store, and the way back to the main screen is taken even when the
    // logout did not happen.
    const bool done = waitFor([&] { return !loggedIn(); }, 5, "the logout");
    backToMainScreen();
    return done;
}

bool EverydayUse::savePreset(const std::string& name) {
    if (!loggedIn() && !logIn())
        return false;
    if (!openAvatarMenu())
        return false;
    tap(icon("save"));
    // When the dialog does not appear the typing is skipped, but the menu is still closed below.
    bool saved = waitToShow(text("保存预设方案"));
    if (saved) {
        tap(ui::find::type<ui::TextFormField>());
        // The field holds the name of the preset on the avatar; a new name makes a new preset.
        erase(12);
        type(name);
        tap(text("确定"));
        saved = waitToShow(text("保存成功"));
    }
    closeAvatarMenu();
    return saved;
}

bool EverydayUse::switchPreset() {
    if (!loggedIn() && !logIn())
        return false;
    if (!openAvatarMenu())
        return false;
    tap(icon("list"));
    // The result tells whether the list appeared. It is also true when there was no other outfit
    // to wear and the list was just closed.
    bool switched = waitToShow(text("我的预设"));
    if (switched) {
        // The list shows "使用中" on the outfit worn now and "使用" on the others.
        seconds(0.5);
        if (shows(text("使用")))
            tap(text("使用"));
        else
            tap(text("关闭"));
    }
    closeAvatarMenu();
    return switched;
}

} // namespace pelmora::journeys
