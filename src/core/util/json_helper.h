// JSON helpers for values whose shape is only known at run time: any value taken as a map of
// names to values, and lists of records wrapped in an object, for readers that take objects only.
//
// This header brings in the JSON library: include it in .cpp files only. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.h"

namespace pelmora::core {

struct JsonHelper {
    // An object as it stands; a text that holds a JSON object, read (JsonError when it holds
    // something else); anything else, null included, an empty object.
    static Json ToDictionary(const Json& json);

    // A list travels as {"Items": [...]}. FromJson throws JsonError for text of another shape.
    template <class T>
    static std::vector<T> FromJson(std::string_view json) {
        const Json document = parseJsonText(json);
        if (!document.is_object())
            throw JsonError("a wrapped list is an object");
        const auto items = document.find("Items");
        return items == document.end() ? std::vector<T>{} : fromJson<std::vector<T>>(*items);
    }
    template <class T>
    static std::string ToJson(const std::vector<T>& list, bool prettyPrint = false) {
        Json wrapper = Json::object();
        wrapper["Items"] = toJson(list);
        return prettyPrint ? wrapper.dump(4) : wrapper.dump();
    }
};

} // namespace pelmora::core
