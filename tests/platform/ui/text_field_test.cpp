#include <gtest/gtest.h>

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/flex.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/value_notifier.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

struct Fields {
    std::shared_ptr<TextEditingController> name = std::make_shared<TextEditingController>();
    std::shared_ptr<TextEditingController> secret = std::make_shared<TextEditingController>();
    std::shared_ptr<FocusNode> nameFocus = std::make_shared<FocusNode>("name");
    std::shared_ptr<FocusNode> secretFocus = std::make_shared<FocusNode>("secret");
    std::vector<std::string> submitted;

    Widget widget(TextField extra = {}) {
        extra.controller = name;
        extra.focusNode = nameFocus;
        extra.key = Key("name");
        extra.onSubmitted = [this](const std::string& s) { submitted.push_back(s); };
        return Padding{.padding = EdgeInsets::all(16),
                       .child = Column{.children = {extra, TextField{.controller = secret,
                                                                     .focusNode = secretFocus,
                                                                     .obscureText = true,
                                                                     .key = Key("secret")}}}};
    }
};

TEST(TextField, TypingEditingAndSubmittingGoThroughTheRealInputPath) {
    WidgetTester tester;
    Fields f;
    tester.pumpWidget(f.widget());
    tester.enterText(find::key(Key("name")), "hello world");
    EXPECT_TRUE(f.nameFocus->hasFocus());
    EXPECT_EQ(f.name->text(), "hello world");
    tester.sendKey(KeyCode::Backspace);
    tester.sendKey(KeyCode::Left);
    tester.typeText("X");
    EXPECT_EQ(f.name->text(), "hello worXl");
    tester.sendKey(KeyCode::Home);
    tester.sendKey(KeyCode::Right, {.shift = true});
    tester.sendKey(KeyCode::Right, {.shift = true});
    EXPECT_EQ(f.name->value().selectedText(), "he");
    tester.typeText("J");
    EXPECT_EQ(f.name->text(), "Jllo worXl");
    tester.sendKey(KeyCode::Delete);
    EXPECT_EQ(f.name->text(), "Jlo worXl");
    tester.sendKey(KeyCode::Enter);
    EXPECT_EQ(f.submitted, std::vector<std::string>{"Jlo worXl"});
}

TEST(TextField, AFieldThatTakesOverAFocusNodeKeepsItsKeysAndFocus) {
    // A field replaced by another one over the same node and controller, such as a password field
    // swapped for a plain one: the new field mounts before the old one goes.
    WidgetTester tester;
    auto controller = std::make_shared<TextEditingController>();
    auto focus = std::make_shared<FocusNode>("shared");
    auto obscure = std::make_shared<ValueNotifier<bool>>(true);
    tester.pumpWidget(ValueListenableBuilder<bool>{
        .valueListenable = obscure,
        .builder = [&](BuildContext&, const bool& secret, const Widget&) -> Widget {
            return Column{.children = {TextField{.controller = controller,
                                                 .focusNode = focus,
                                                 .obscureText = secret,
                                                 .key = Key(secret ? "secret" : "plain")}}};
        }});
    tester.enterText(find::key(Key("secret")), "ab");
    obscure->setValue(false);
    tester.pump();
    ASSERT_TRUE(tester.exists(find::key(Key("plain"))));
    EXPECT_TRUE(focus->hasFocus());
    tester.typeText("c");
    EXPECT_EQ(controller->text(), "abc");
}

TEST(TextField, TabMovesBetweenFieldsInReadingOrder) {
    WidgetTester tester;
    Fields f;
    tester.pumpWidget(f.widget());
    tester.tap(find::key(Key("name")));
    tester.sendKey(KeyCode::Tab);
    EXPECT_TRUE(f.secretFocus->hasFocus());
    tester.typeText("pässword");
    EXPECT_EQ(f.secret->text(), "pässword");
    tester.sendKey(KeyCode::Tab, {.shift = true});
    EXPECT_TRUE(f.nameFocus->hasFocus());
}

TEST(TextField, TabStaysWithinTheRouteOnTop) {
    WidgetTester tester;
    GlobalKey<NavigatorState> nav{"nav"};
    Fields page, dialog;
    tester.pumpWidget(Navigator{.routes = {{"/", [&](BuildContext&) { return page.widget(); }}}, .key = nav});
    nav.currentState()->push(PageRouteBuilder::make(
        {.pageBuilder = [&](BuildContext&, auto, auto) { return dialog.widget(); }, .opaque = false}));
    tester.pumpAndSettle();
    dialog.nameFocus->requestFocus();
    for (int i = 0; i < 3; ++i) {
        tester.sendKey(KeyCode::Tab);
        EXPECT_TRUE(dialog.nameFocus->hasFocus() || dialog.secretFocus->hasFocus());
        EXPECT_FALSE(page.nameFocus->hasFocus() || page.secretFocus->hasFocus());
    }
}

TEST(TextField, ClipboardCopiesCutsAndPastesButKeepsSecretsOff) {
    WidgetTester tester;
    Fields f;
    tester.pumpWidget(f.widget());
    tester.enterText(find::key(Key("name")), "copy me");
    tester.sendKey(KeyCode::A, {.control = true});
    tester.sendKey(KeyCode::C, {.control = true});
    EXPECT_EQ(tester.window().clipboard().text(), "copy me");
    tester.sendKey(KeyCode::X, {.control = true});
    EXPECT_EQ(f.name->text(), "");
    tester.sendKey(KeyCode::V, {.control = true});
    tester.sendKey(KeyCode::V, {.control = true});
    EXPECT_EQ(f.name->text(), "copy mecopy me");

    tester.enterText(find::key(Key("secret")), "hunter2");
    tester.sendKey(KeyCode::A, {.control = true});
    tester.sendKey(KeyCode::C, {.control = true});
    EXPECT_EQ(tester.window().clipboard().text(), "copy me");
    EXPECT_FALSE(tester.exists(find::textContaining("hunter2")));
}

TEST(TextField, ChineseComesThroughTheInputMethodAndShowsWhileComposing) {
    WidgetTester tester({.size = {300, 200}, .pixelRatio = 2});
    Fields f;
    tester.pumpWidget(f.widget());
    tester.tap(find::key(Key("name")));
    tester.typeText("名字:");
    tester.compose("ni");
    tester.compose("你好");
    EXPECT_EQ(f.name->text(), "名字:") << "composition is not the value yet";
    auto& state = tester.state<TextField::State>(find::key(Key("name")));
    EXPECT_EQ(state.composing(), "你好");
    tester.sendKey(KeyCode::Backspace);
    EXPECT_EQ(f.name->text(), "名字:") << "keys belong to the input method while it composes";
    tester.typeText("你好");
    EXPECT_EQ(f.name->text(), "名字:你好");
    EXPECT_TRUE(state.composing().empty());
    tester.sendKey(KeyCode::Backspace);
    EXPECT_EQ(f.name->text(), "名字:你") << "one character, not one byte";
}

TEST(TextField, LimitsFormattersAndKeyboardHints) {
    WidgetTester tester;
    Fields f;
    tester.pumpWidget(f.widget(TextField{.keyboardType = TextInputType::Number, .maxLength = 6}));
    tester.enterText(find::key(Key("name")), "12ab34");
    EXPECT_EQ(f.name->text(), "12ab34") << "a number keyboard is a hint and refuses nothing";
    EXPECT_EQ(f.nameFocus->keyboard, TextInputType::Number);
    tester.typeText("5678");
    EXPECT_EQ(f.name->text(), "12ab34");

    tester.pumpWidget(f.widget(TextField{.inputFormatters = {TextInputFormatter::digitsOnly()}}));
    tester.enterText(find::key(Key("name")), "a1b2c3");
    EXPECT_EQ(f.name->text(), "123");
    EXPECT_EQ(f.name->value().selectionExtent, 3);
}

TEST(TextField, MouseDragSelectsAndDoubleClickSelectsAWord) {
    WidgetTester tester({.size = {400, 200}});
    Fields f;
    f.name->setText("alpha beta gamma");
    tester.pumpWidget(f.widget());
    Rect field = tester.rectOf(find::key(Key("name")));
    Offset left{field.left + 2, field.center().y};
    int p = tester.pointerDown(left, PointerKind::Mouse);
    tester.pointerMove(p, {field.left + 300, field.center().y});
    tester.pointerUp(p);
    tester.pump();
    EXPECT_EQ(f.name->value().selectedText(), "alpha beta gamma");

    tester.pump(1s);
    Offset beta{field.left + 48, field.center().y};
    tester.tapAt(beta, PointerKind::Mouse);
    tester.tapAt(beta, PointerKind::Mouse);
    EXPECT_EQ(f.name->value().selectedText(), "beta");
}

TEST(Form, ValidatesAndSavesItsFields) {
    WidgetTester tester;
    GlobalKey<Form::State> form{"form"};
    std::string saved;
    tester.pumpWidget(
        Form{.child = Column{.children = {TextFormField{
                                 .validator = [](const std::string& s) -> std::optional<std::string> {
                                     if (s.size() < 3)
                                         return "too short";
                                     return std::nullopt;
                                 },
                                 .onSaved = [&](const std::string& s) { saved = s; },
                                 .key = Key("code")}}},
             .key = form});
    EXPECT_FALSE(form.currentState()->validate());
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("too short")));
    tester.enterText(find::type<TextField>(), "1234");
    EXPECT_TRUE(form.currentState()->validate());
    form.currentState()->save();
    tester.pump();
    EXPECT_EQ(saved, "1234");
    EXPECT_FALSE(tester.exists(find::text("too short")));
}

TEST(Buttons, DisabledOnesIgnoreTapsAndCheckboxesReport) {
    WidgetTester tester;
    int pressed = 0;
    std::optional<bool> checked;
    tester.pumpWidget(Column{.children = {
                                 FlatButton{.onPressed = [&] { ++pressed; }, .child = Text{.data = "go"}},
                                 FlatButton{.child = Text{.data = "off"}},
                                 Checkbox{.value = false, .onChanged = [&](bool v) { checked = v; }},
                                 Divider{},
                             }});
    tester.tap(find::text("go"));
    tester.tap(find::text("off"));
    EXPECT_EQ(pressed, 1);
    tester.tap(find::type<Checkbox>());
    EXPECT_EQ(checked, true);
    EXPECT_EQ(tester.rectOf(find::type<Divider>()).width(), 360);
}

} // namespace
} // namespace pelmora::ui
