// A record lists its fields once, by name and member, and everything that reads or writes it
// (JSON, the database, tests) walks that list:
//
//     struct PhoneCode {
//         int code = 0;
//         std::string country;
//         static constexpr auto fields() {
//             return std::tuple{field("code", &PhoneCode::code), field("country", &PhoneCode::country)};
//         }
//     };
//
// A derived record joins its base's list: std::tuple_cat(Base::fields(), std::tuple{...}).
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

namespace pelmora {

enum class WhenEmpty { Write, Omit };

template <class Owner, class Type>
struct Field {
    const char* name;
    Type Owner::*member;
    WhenEmpty whenEmpty = WhenEmpty::Write;
};

template <class Owner, class Type>
constexpr Field<Owner, Type> field(const char* name, Type Owner::*member) {
    return {name, member, WhenEmpty::Write};
}

// Left out of the written form when it holds nothing (an empty optional, pointer, text or list).
template <class Owner, class Type>
constexpr Field<Owner, Type> omittedWhenEmpty(const char* name, Type Owner::*member) {
    return {name, member, WhenEmpty::Omit};
}

template <class T>
concept Record = requires {
    T::fields();
};

// Calls visit(field) for each field of the record type, in order.
template <Record T, class Visit>
constexpr void forEachField(Visit&& visit) {
    std::apply([&](const auto&... each) { (visit(each), ...); }, T::fields());
}

} // namespace pelmora
