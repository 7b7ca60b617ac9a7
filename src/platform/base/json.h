// JSON for records: writing and reading any Record (record.h), and the values inside one.
//
// Fields are written in their listed order; keys are the field names. Reading is lenient where
// the app's peers are: a missing key or null leaves the field as it was, an empty list `[]` reads
// as an empty map. A value of the wrong kind is a JsonError that names the field.
//
// This header brings in the JSON library; include it in .cpp files only.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/ordered_map.h"
#include "platform/base/record.h"

namespace pelmora {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

template <class T>
void write(Json& out, const T& value);
template <class T>
void read(const Json& in, T& value);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V>
struct IsMap<OrderedMap<K, V>> : std::true_type {};
template <class K, class V>
struct IsMap<std::map<K, V>> : std::true_type {};

// A type may take part by declaring writeJson(Json&, const T&) and readJson(const Json&, T&)
// beside itself.
template <class T>
concept Custom = requires(Json& out, const Json& in, const T& value, T& target) {
    writeJson(out, value);
    readJson(in, target);
};

template <class T>
bool holdsNothing(const T& value) {
    if constexpr (IsOptional<T>::value) {
        return !value.has_value();
    } else if constexpr (IsSharedPtr<T>::value) {
        return value == nullptr;
    } else {
        return false;
    }
}

template <class Key>
std::string keyText(const Key& key) {
    if constexpr (std::is_same_v<Key, std::string>) {
        return key;
    } else {
        return std::to_string(key);
    }
}

template <class Key>
Key keyFromText(const std::string& text) {
    if constexpr (std::is_same_v<Key, std::string>) {
        return text;
    } else {
        Key key{};
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
        if (error != std::errc() || end != text.data() + text.size()) {
            throw JsonError("the key \"" + text + "\" is not a number");
        }
        return key;
    }
}

// The shortest decimal text that reads back as the same float, so that 0.1f is written 0.1.
inline double widened(float value) {
    if (!std::isfinite(value))
        return value;
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = 0;
    return std::strtod(text, nullptr);
}

} // namespace detail

template <class T>
void write(Json& out, const T& value) {
    using namespace detail;
    if constexpr (Custom<T>) {
        writeJson(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        out = value;
    } else if constexpr (std::is_same_v<T, float>) {
        out = std::isfinite(value) ? Json(widened(value)) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, double>) {
        out = std::isfinite(value) ? Json(value) : Json(nullptr);
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        if (value) {
            write(out, *value);
        } else {
            out = nullptr;
        }
    } else if constexpr (IsVector<T>::value) {
        out = Json::array();
        for (const auto& item : value)
            write(out.emplace_back(), item);
    } else if constexpr (IsMap<T>::value) {
        out = Json::object();
        for (const auto& [key, item] : value)
            write(out[keyText(key)], item);
    } else if constexpr (Record<T>) {
        out = Json::object();
        forEachField<T>([&](const auto& field) {
            const auto& member = value.*(field.member);
            if (field.whenEmpty == WhenEmpty::Omit && holdsNothing(member))
                return;
            write(out[field.name], member);
        });
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form");
    }
}

template <class T>
void read(const Json& in, T& value) {
    using namespace detail;
    try {
        if constexpr (Custom<T>) {
            readJson(in, value);
        } else if constexpr (std::is_same_v<T, Json>) {
            value = in;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (in.is_null())
                return;
            if (!in.is_boolean())
                throw JsonError("expected true or false");
            value = in.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number{};
            read(in, number);
            value = static_cast<T>(number);
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (in.is_null())
                return;
            if (!in.is_number())
                throw JsonError("expected a number");
            if constexpr (std::is_integral_v<T>) {
                if (in.is_number_float()) {
                    const double number = in.get<double>();
                    if (!std::isfinite(number))
                        throw JsonError("expected a finite number");
                    // Both bounds are powers of two, so the doubles hold them exactly.
                    const double whole = std::trunc(number);
                    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
                        whole >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
                        throw JsonError("expected a number in range");
                    value = static_cast<T>(number);
                    return;
                }
                // A whole number that does not fit is refused, not wrapped.
                const bool fits = in.is_number_unsigned() ? std::cmp_less_equal(in.get<std::uint64_t>(),
                                                                                std::numeric_limits<T>::max())
                                                          : std::in_range<T>(in.get<std::int64_t>());
                if (!fits)
                    throw JsonError("expected a number in range");
            }
            value = in.get<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (in.is_null())
                return;
            if (!in.is_string())
                throw JsonError("expected a text");
            value = in.get<std::string>();
        } else if constexpr (IsOptional<T>::value) {
            if (in.is_null()) {
                value.reset();
                return;
            }
            typename T::value_type item{};
            read(in, item);
            value = std::move(item);
        } else if constexpr (IsSharedPtr<T>::value) {
            if (in.is_null()) {
                value.reset();
                return;
            }
            auto item = std::make_shared<typename T::element_type>();
            read(in, *item);
            value = std::move(item);
        } else if constexpr (IsVector<T>::value) {
            if (in.is_null())
                return;
            if (!in.is_array())
                throw JsonError("expected a list");
            T items;
            items.reserve(in.size());
            for (const auto& each : in)
                read(each, items.emplace_back());
            value = std::move(items);
        } else if constexpr (IsMap<T>::value) {
            if (in.is_null())
                return;
            if (in.is_array() && in.empty()) {
                value = {};
                return;
            }
            if (!in.is_object())
                throw JsonError("expected an object");
            T items;
            for (const auto& [key, each] : in.items()) {
                read(each, items[keyFromText<std::decay_t<decltype(items.begin()->first)>>(key)]);
            }
            value = std::move(items);
        } else if constexpr (Record<T>) {
            if (in.is_null())
                return;
            if (!in.is_object())
                throw JsonError("expected an object");
            forEachField<T>([&](const auto& field) {
                auto found = in.find(field.name);
                if (found == in.end())
                    return;
                try {
                    read(*found, value.*(field.member));
                } catch (const JsonError& error) {
                    throw JsonError(std::string(field.name) + ": " + error.what());
                }
            });
        } else {
            static_assert(sizeof(T) == 0, "this type has no JSON form");
        }
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(error.what());
    }
}

} // namespace json

template <class T>
Json toJson(const T& value) {
    Json out;
    json::write(out, value);
    return out;
}

template <class T>
std::string toJsonText(const T& value) {
    return toJson(value).dump();
}

// Throws JsonError for text that is not JSON or does not fit the type.
template <class T>
T fromJson(const Json& in) {
    T value{};
    json::read(in, value);
    return value;
}

inline Json parseJsonText(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(std::string("not JSON: ") + error.what());
    }
}

// How deeply the value nests (a scalar is 1), counted without recursion, so that a hostile text
// can be measured before anything recursive walks it.
inline std::size_t nestingDepth(const Json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [item, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (item->is_structured()) {
            for (const auto& child : *item)
                pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

template <class T>
T fromJsonText(std::string_view text) {
    return fromJson<T>(parseJsonText(text));
}

} // namespace pelmora
