/*
 * Holds the text model behind a field: UTF-8 helpers that step, count and convert by code point, a
 * controller that tells its listeners about changes, and formatters that rewrite a proposed edit.
 * Offsets are bytes throughout, so the helpers are what keeps a caret from landing inside a
 * character. The controller clamps whatever it is given before it stores and announces it.
 */
#include "platform/ui/text_editing.h"

#include <algorithm>

namespace pelmora::ui {

namespace utf8 {

namespace {
// Bytes of the form 10xxxxxx continue a code point; any other byte begins one.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
} // namespace

// Steps over one whole code point: in "aéb", where é takes two bytes, offset 1 leads to 3. At or
// past the end the result is the text's size, so a loop must test for the end itself.
int next(const std::string& text, int offset) {
    int n = int(text.size());
    if (offset >= n)
        return n;
    ++offset;
    while (offset < n && continuation(static_cast<unsigned char>(text[std::size_t(offset)])))
        ++offset;
    return offset;
}

// The reverse of next(): in "aéb" offset 3 leads back to 1. It stops at 0.
int previous(const std::string& text, int offset) {
    if (offset <= 0)
        return 0;
    offset = std::min(offset, int(text.size()));
    --offset;
    while (offset > 0 && continuation(static_cast<unsigned char>(text[std::size_t(offset)])))
        --offset;
    return offset;
}

int count(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if (!continuation(c))
            ++n;
    return n;
}

// Stops at the text's end when there are fewer code points than asked for.
int offsetOf(const std::string& text, int codePoints) {
    int offset = 0;
    for (int i = 0; i < codePoints && offset < int(text.size()); ++i)
        offset = next(text, offset);
    return offset;
}

// The lead byte tells how many bytes follow, and each of those adds six bits: C3 A9 gives (3 << 6)
// | 0x29 = 0xE9.
std::u32string decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int extra;
        if (c < 0x80)
            cp = c, extra = 0;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, extra = 1;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, extra = 2;
        else if ((c >> 3) == 30)
            cp = c & 0x07, extra = 3;
        else {
            // A byte that can't begin a code point becomes one replacement character, and decoding
            // resumes at the next byte.
            ++i;
            out += U'\uFFFD';
            continue;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out += cp;
    }
    return out;
}

// The size of the code point selects one to four bytes: U+20AC is below 0x10000 and becomes E2 82
// AC.
std::string encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::pair<int, int> wordAt(const std::string& text, int offset) {
    auto isWord = [&](int at) {
        if (at < 0 || at >= int(text.size()))
            return false;
        unsigned char c = static_cast<unsigned char>(text[std::size_t(at)]);
        // Bytes from 0x80 up count as word characters, so accented letters and other non-ASCII
        // text don't split a word.
        return c >= 0x80 || std::isalnum(c) || c == '_';
    };
    offset = std::clamp(offset, 0, int(text.size()));
    // An offset just behind a word belongs to it: in "foo bar" offset 3 is the space, yet the
    // result is [0, 3).
    if (!isWord(offset) && offset > 0 && isWord(previous(text, offset)))
        offset = previous(text, offset);
    // Away from any word the range covers the single code point at the offset, and is empty at the
    // text's end.
    if (!isWord(offset))
        return {offset, next(text, offset)};
    int start = offset, end = offset;
    while (start > 0 && isWord(previous(text, start)))
        start = previous(text, start);
    while (end < int(text.size()) && isWord(end))
        end = next(text, end);
    return {start, end};
}

} // namespace utf8

TextEditingValue TextEditingValue::clamped() const {
    TextEditingValue v = *this;
    auto fix = [&](int o) {
        o = std::clamp(o, 0, int(text.size()));
        // Moves back from inside a code point to its first byte, so offset 1 in "é" becomes 0.
        while (o > 0 && o < int(text.size()) &&
               (static_cast<unsigned char>(text[std::size_t(o)]) & 0xC0) == 0x80)
            --o;
        return o;
    };
    v.selectionBase = fix(selectionBase);
    v.selectionExtent = fix(selectionExtent);
    return v;
}

TextEditingController::TextEditingController(std::string text) {
    value_.text = std::move(text);
    value_.selectionBase = value_.selectionExtent = int(value_.text.size());
}

void TextEditingController::setValue(TextEditingValue value) {
    value = value.clamped();
    // An unchanged value notifies nobody, which also ends the recursion when a listener sets the
    // same value again.
    if (value == value_)
        return;
    value_ = std::move(value);
    // Iterates over a copy because listeners may add or remove entries. A listener removed
    // meanwhile is skipped; one added meanwhile waits for the next change.
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        if (listeners_.contains(id))
            l();
}

void TextEditingController::setText(std::string text) {
    int end = int(text.size());
    setValue({std::move(text), end, end});
}

std::uint64_t TextEditingController::addListener(std::function<void()> listener) {
    // Ids count up from 1 and aren't reused, so 0 is never a valid id.
    listeners_[next_] = std::move(listener);
    return next_++;
}

void TextEditingController::removeListener(std::uint64_t id) {
    listeners_.erase(id);
}

TextInputFormatter TextInputFormatter::allow(const std::function<bool(char32_t)>& keep) {
    return {[keep](const TextEditingValue&, const TextEditingValue& after) {
        // Filter the text and carry the selection over to the kept characters.
        std::u32string kept;
        // base and extent grow by the kept bytes that lie before the old offsets. Digits filtered
        // from "1a2" with the caret at 2 give "12" with the caret at 1.
        int base = 0, extent = 0, offset = 0;
        std::u32string all = utf8::decode(after.text);
        std::string rebuilt;
        for (char32_t c : all) {
            std::string one = utf8::encode(std::u32string(1, c));
            if (offset < after.selectionBase)
                base += keep(c) ? int(one.size()) : 0;
            if (offset < after.selectionExtent)
                extent += keep(c) ? int(one.size()) : 0;
            if (keep(c))
                rebuilt += one;
            offset += int(one.size());
        }
        return TextEditingValue{rebuilt, base, extent};
    }};
}

TextInputFormatter TextInputFormatter::digitsOnly() {
    return allow([](char32_t c) { return c >= U'0' && c <= U'9'; });
}

TextInputFormatter TextInputFormatter::lengthLimit(int count) {
    return {[count](const TextEditingValue& before, const TextEditingValue& after) {
        // A negative count means no limit.
        if (count < 0 || utf8::count(after.text) <= count)
            return after;
        // A full text rejects an edit that doesn't shorten it, instead of pushing characters off
        // the end: with limit 3, typing x before "abc" leaves "abc", not "xab".
        if (utf8::count(before.text) >= count && before.text.size() <= after.text.size())
            return before;
        TextEditingValue cut = after;
        cut.text = after.text.substr(0, std::size_t(utf8::offsetOf(after.text, count)));
        // The selection may point past the cut: "abcde" with the caret at 5 becomes "abc" with the
        // caret at 3.
        return cut.clamped();
    }};
}

} // namespace pelmora::ui
