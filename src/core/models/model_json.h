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

template <class T>
std::string toJsonString(const T& record) {
    return toJsonText(record);
}

template <class T>
T parseJsonString(std::string_view text) {
    return fromJsonText<T>(text);
}

} // namespace pelmora::core
