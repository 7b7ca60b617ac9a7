/*
 * Sorts a loosely typed value by its JSON kind; a string is parsed one level deep, so text holding
 * another quoted string is refused.
 */
#include "core/util/json_helper.h"

namespace pelmora::core {

Json JsonHelper::ToDictionary(const Json& json) {
    if (json.is_object())
        return json;
    if (json.is_string()) {
        Json parsed = parseJsonText(json.get<std::string>());
        if (!parsed.is_object())
            throw JsonError("the text holds no JSON object");
        return parsed;
    }
    return Json::object();
}

} // namespace pelmora::core
