// The roots of the client core's records, and the shapes their fields take.
//
// A record lists its fields once (platform/base/record.h); its JSON text comes from that list. Keys
// are the field names exactly, leading underscores included; a field that holds nothing is written
// as null unless it is listed with omittedWhenEmpty. Records that the app shares by reference are
// held in shared_ptrs.
//
// toJsonString and parseJsonString are defined in model_json.h, which brings in the JSON library;
// the core's own records are instantiated in model_json.cpp, so that any file may call them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/ordered_map.h"
#include "platform/base/record.h"

namespace pelmora::core {

// A text that may be missing (written as null), as the server's records have it.
using Text = std::optional<std::string>;

template <class T>
using Ref = std::shared_ptr<T>;

// A list that may be missing (written as null).
template <class T>
using List = std::optional<std::vector<T>>;

// Models that are stored or sent.
struct BaseModel {};

// Request parameters.
struct BaseParameter {};

// Every reply of the server carries its result code; 20000 is success.
struct BaseResponse {
    int code = 0;

    static constexpr auto fields() { return std::tuple{field("code", &BaseResponse::code)}; }
};

// The record's compact JSON text.
template <class T>
std::string toJsonString(const T& record);

// Throws JsonError for a text that is not JSON or does not fit the record.
template <class T>
T parseJsonString(std::string_view text);

} // namespace pelmora::core
