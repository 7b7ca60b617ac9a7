// What a text field holds and who may change it: the text with its selection and the input
// method's composing range (TextEditingValue), the controller that a page keeps to read and set it,
// and the formatters that a field runs every edit through. Offsets are UTF-8 byte offsets on code
// point boundaries.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pelmora::ui {

struct TextEditingValue {
    std::string text;
    int selectionBase = 0;
    int selectionExtent = 0;
    bool operator==(const TextEditingValue&) const = default;

    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool collapsed() const { return selectionBase == selectionExtent; }
    std::string selectedText() const {
        return text.substr(std::size_t(selectionStart()), std::size_t(selectionEnd() - selectionStart()));
    }
    // The selection moved onto code point boundaries within the text.
    TextEditingValue clamped() const;
};

class TextEditingController {
public:
    explicit TextEditingController(std::string text = {});
    const TextEditingValue& value() const { return value_; }
    void setValue(TextEditingValue value);
    const std::string& text() const { return value_.text; }
    // Sets the text with the caret at its end.
    void setText(std::string text);
    void clear() { setText({}); }
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

private:
    TextEditingValue value_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t next_ = 1;
};

struct TextInputFormatter {
    std::function<TextEditingValue(const TextEditingValue& before, const TextEditingValue& after)> format;

    // Keeps only the characters `keep` answers true for (code points).
    static TextInputFormatter allow(const std::function<bool(char32_t)>& keep);
    static TextInputFormatter digitsOnly();
    // At most `count` code points; a longer edit is cut at that length.
    static TextInputFormatter lengthLimit(int count);
};

namespace utf8 {
int next(const std::string& text, int offset);
int previous(const std::string& text, int offset);
int count(const std::string& text);
// The byte offset after `codePoints` code points.
int offsetOf(const std::string& text, int codePoints);
std::u32string decode(const std::string& text);
std::string encode(const std::u32string& text);
// The word around an offset, as [start, end).
std::pair<int, int> wordAt(const std::string& text, int offset);
} // namespace utf8

} // namespace pelmora::ui
