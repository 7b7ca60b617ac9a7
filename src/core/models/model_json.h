// The JSON forms of the core's records. This header brings in the JSON library; include it in
// .cpp files only, in place of platform/base/json.h, wherever a core record is read or written, so
// that the forms below take part.
#pragma once

#include "core/models/base_model.h"
#include "core/models/catalogue.h"
#include "core/models/date_time.h"
#include "platform/base/json.h"

namespace pelmora::core {

// An asset's slot is written without the slot's own item list: it is a reference, and the list
// would lead back to the asset. It reads back as a slot that the asset owns.
void writeJson(Json& out, const AssetSlotLink& link);
void readJson(const Json& in, AssetSlotLink& link);

// The text "yyyy-MM-dd HH:mm:ss".
void writeJson(Json& out, const DateTime& time);
void readJson(const Json& in, DateTime& time);

// The deepest nesting of objects and lists that a record's text may have. The preset tree nests
// without bound, and reading it recurses, so deeper text is refused before it is read.
inline constexpr int MaximumJsonDepth = 128;

// Throws JsonError when the document nests deeper than MaximumJsonDepth.
void checkJsonDepth(const Json& document);

template <class T>
std::string toJsonString(const T& record) {
    return toJsonText(record);
}

// Use this, not fromJsonText, for text from outside: it refuses text that nests too deep.
template <class T>
T parseJsonString(std::string_view text) {
    const auto document = parseJsonText(text);
    checkJsonDepth(document);
    return fromJson<T>(document);
}

} // namespace pelmora::core
