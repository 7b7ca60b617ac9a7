// Text fields that people really type in: a caret that blinks, a selection made by dragging the
// mouse, Shift with the arrows or a double click, the clipboard, obscured passwords, a length
// limit and formatters, and Chinese through the input method, whose composition shows underlined
// at the caret until it is committed. Forms validate and save the fields below them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/decoration.h"
#include "platform/ui/focus.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_style.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

struct InputDecoration {
    std::string hintText;
    std::optional<TextStyle> hintStyle;
    Widget prefixIcon;
    Widget prefix;
    Widget suffix;
    Widget suffixIcon;
    // Underlines; none when neither is set.
    std::optional<BorderSide> enabledBorder;
    std::optional<BorderSide> focusedBorder;
    std::optional<std::string> errorText;
    bool counter = false; // show "n/max" under a field with a length limit
};

struct TextField {
    std::shared_ptr<TextEditingController> controller;
    std::shared_ptr<FocusNode> focusNode;
    InputDecoration decoration;
    TextInputType keyboardType = TextInputType::Text;
    TextStyle style;
    TextAlign textAlign = TextAlign::Start;
    bool obscureText = false;
    bool autofocus = false;
    bool enabled = true;
    bool readOnly = false;
    std::optional<int> maxLength; // in characters
    int maxLines = 1;
    std::vector<TextInputFormatter> inputFormatters;
    std::function<void(const std::string&)> onChanged;
    std::function<void(const std::string&)> onSubmitted;
    std::function<void()> onEditingComplete;
    std::function<void()> onTap;
    double cursorWidth = 2;
    std::optional<Color> cursorColor;
    Key key;

    class State;
};

class TextField::State : public ui::State<TextField> {
public:
    void initState() override;
    void didUpdateWidget(const TextField& old) override;
    void dispose() override;
    Widget build(BuildContext& context) override;

    TextEditingController& controller() { return *controller_; }
    FocusNode& focusNode() { return *focus_; }
    const std::string& composing() const { return composing_; }
    bool caretShown() const { return caretShown_; }

private:
    friend class EditableEvents;
    void wire();
    void unwire();
    bool ownsHooks() const { return focus_->hooksOwner == hooks_; }
    bool handleKey(const KeyEvent& key);
    void handleText(const std::string& text);
    void handleComposing(const TextEditingEvent& event);
    void replaceSelection(const std::string& text);
    void commit(TextEditingValue value);
    void moveCaret(int offset, bool extend);
    void focusChanged();
    void restartBlink();
    void pointerDown(const struct PointerEvent& event);
    void pointerMove(const struct PointerEvent& event);
    int offsetAt(Offset global) const;

    std::shared_ptr<TextEditingController> controller_;
    std::shared_ptr<FocusNode> focus_;
    std::uint64_t controllerListener_ = 0, focusListener_ = 0;
    std::uint64_t hooks_ = 0; // this field's mark on the focus node's hooks
    std::string composing_;
    int composingCursor_ = 0;
    bool caretShown_ = false;
    bool selecting_ = false;
    Timer blink_;
    Duration lastDown_{};
    Offset lastDownAt_;
    GlobalKey<> editableKey_{"editable"};
};

class FormFieldStateBase;

// Holds the fields below it: validate() asks each, save() hands each its value, reset() empties.
struct Form {
    Widget child;
    Key key;
    class State : public ui::State<Form> {
    public:
        Widget build(BuildContext&) override { return widget().child; }
        bool validate();
        void save();
        void reset();
        void add(FormFieldStateBase* field) { fields_.insert(field); }
        void remove(FormFieldStateBase* field) { fields_.erase(field); }

    private:
        std::set<FormFieldStateBase*> fields_;
    };
};

class FormFieldStateBase {
public:
    virtual ~FormFieldStateBase() = default;
    virtual bool validate() = 0;
    virtual void save() = 0;
    virtual void reset() = 0;
};

struct TextFormField {
    std::shared_ptr<TextEditingController> controller;
    std::shared_ptr<FocusNode> focusNode;
    std::string initialValue;
    InputDecoration decoration;
    TextInputType keyboardType = TextInputType::Text;
    TextStyle style;
    bool obscureText = false;
    std::optional<int> maxLength;
    std::vector<TextInputFormatter> inputFormatters;
    // An error message, or nothing when the value is fine.
    std::function<std::optional<std::string>(const std::string&)> validator;
    std::function<void(const std::string&)> onSaved;
    std::function<void(const std::string&)> onChanged;
    Key key;

    class State : public ui::State<TextFormField>, public FormFieldStateBase {
    public:
        void initState() override;
        void didChangeDependencies() override;
        void dispose() override;
        Widget build(BuildContext& context) override;
        bool validate() override;
        void save() override;
        void reset() override;
        const std::optional<std::string>& error() const { return error_; }

    private:
        std::shared_ptr<TextEditingController> controller_;
        std::optional<std::string> error_;
        Form::State* form_ = nullptr;
    };
};

} // namespace pelmora::ui
