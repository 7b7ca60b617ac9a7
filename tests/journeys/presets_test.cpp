#include "journey.h"

#include <cmath>

#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"

namespace pelmora::journeys {
namespace {

using ui::find::icon;
using ui::find::key;
using ui::find::picture;
using ui::find::text;

const std::map<std::string, std::string> lumiWithTheCrown{
    {"character", "Lumi"}, {"scene", "Space"}, {"accessory_hat", "Crown"}};

class Presets : public Journey {
protected:
    void dress(const char* tab, const char* item, const char* slot) {
        tap(text(tab));
        tap(text(item));
        EXPECT_TRUE(waitFor(
            [&] {
                const auto worn = dressed();
                return avatarShown() && worn.contains(slot) && worn.at(slot) == item;
            },
            30, std::string(item) + " on the avatar"));
    }

    void saveAs(const std::string& name) {
        tap(icon("save"));
        ASSERT_TRUE(waitToShow(text("保存预设方案")));
        tap(ui::find::type<ui::TextFormField>());
        // The field holds the name of the preset on the avatar; a new name makes a new preset.
        erase(8);
        type(name);
        tap(text("确定"));
        EXPECT_TRUE(waitToShow(text("保存成功")));
        EXPECT_TRUE(waitFor([&] { return !shows(text("保存预设方案")); }, 10, "the save dialog closing"));
    }

    // Taps the button of that text on the row of the named preset in the open preset list.
    void tapOnRow(const std::string& preset, const std::string& button) {
        ASSERT_TRUE(waitToShow(text(preset)));
        const double row =
            ui::rectOf(*ui::findIn(app().shell().interface(), text(preset)).front()).center().y;
        for (ui::Element* each : ui::findIn(app().shell().interface(), text(button))) {
            const ui::Rect place = ui::rectOf(*each);
            if (std::abs(place.center().y - row) < 20) {
                tapAt(place.center());
                return;
            }
        }
        ADD_FAILURE() << "no " << button << " on the row of " << preset;
    }
};

TEST_F(Presets, SavedSwitchedDeletedKeptOverARestartAndBackAfterALoginByPassword) {
    start();
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));
    tap(picture("Images/btn_vexil"));

    // Saving asks for an account first.
    tap(icon("save"));
    registerBySms("13700137000", "Tao", "pass1234");
    ASSERT_TRUE(waitToShow(text("人物")));

    dress("人物", "Lumi", "character");
    dress("配饰", "Crown", "accessory_hat");
    saveAs("1");
    dress("人物", "Mochi", "character");
    saveAs("2");

    // The preset on the avatar cannot be deleted; switching brings the other outfit back.
    tap(icon("list"));
    ASSERT_TRUE(waitToShow(text("我的预设")));
    EXPECT_TRUE(waitToShow(text("使用中")));
    seconds(0.5);
    screenshot("presets");
    tapOnRow("2", "删除");
    EXPECT_TRUE(waitToShow(text("当前预设正在使用中，不能删除~")));
    tapOnRow("1", "使用");
    EXPECT_TRUE(waitFor([&] { return avatarShown() && dressed() == lumiWithTheCrown; }, 30,
                        "the first preset's outfit"));
    tap(icon("list"));
    tapOnRow("2", "删除");
    EXPECT_TRUE(waitFor([&] { return !shows(text("我的预设")); }, 10, "the list closing after the delete"));
    tap(icon("list"));
    ASSERT_TRUE(waitToShow(text("1")));
    EXPECT_FALSE(shows(text("2"))) << "the deleted preset is gone";
    tap(text("关闭"));

    // A restart keeps the account and the outfit.
    quit();
    start();
    ASSERT_TRUE(waitFor([&] { return avatarShown() && dressed() == lumiWithTheCrown; }, 60,
                        "the outfit after the restart"));
    tap(icon("account_circle"));
    ASSERT_TRUE(waitToShow(text("退出登录")));
    tap(text("退出登录"));
    EXPECT_TRUE(waitFor([&] { return !shows(text("退出登录")); }, 5, "the logout entry going"));
    back();

    // Logged out, the preset list asks for a login; by password this time.
    tap(picture("Images/btn_vexil"));
    tap(icon("list"));
    ASSERT_TRUE(waitToShow(text("使用密码登录")));
    tap(text("使用密码登录"));
    tap(key("mobile"));
    type("13700137000");
    tap(key("secret"));
    type("pass1234");
    tap(key("loginButton"));
    EXPECT_TRUE(waitFor([&] { return !shows(text("使用验证码登录")); }, 10, "the login page closing"));

    // The account's presets come from the server, the saved outfit with them.
    tap(icon("list"));
    ASSERT_TRUE(waitToShow(text("我的预设")));
    EXPECT_TRUE(waitToShow(text("1")));
    EXPECT_FALSE(shows(text("2")));
    EXPECT_EQ(dressed(), lumiWithTheCrown);
    screenshot("back");
}

} // namespace
} // namespace pelmora::journeys
