// The clipboard that text fields copy to and paste from. The host gives the window its own (the
// system's); this one keeps the text in memory.
#pragma once

#include <string>

namespace pelmora::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) { text_ = text; }
    virtual std::string text() const { return text_; }

private:
    std::string text_;
};

} // namespace pelmora::ui
