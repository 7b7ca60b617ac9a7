// A record's database table, made from its field list: the create statement, and the reading and
// binding of rows by column name. Inside the storage folder only: it brings in SQLiteCpp.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/core.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/models/base_model.h"
#include "core/models/date_time.h"
#include "platform/base/log.h"
#include "platform/base/record.h"

namespace pelmora::core::table {

// Describes what the field list cannot tell: the table's name, its key and its indexes. The struct
// holds bare pointers and owns no text, so the names must outlive it; string literals do. The
// primary key is compared with the field names by their text and must not be null.
struct Layout {
    const char* name;
    const char* primaryKey;
    // SQLite accepts autoincrement only on an integer primary key, so this goes with a key field
    // of type int.
    bool autoIncrement = false;
    std::vector<const char*> indexed;
};

template <class T>
constexpr const char* columnType() {
    if constexpr (std::is_same_v<T, int>) {
        return "integer";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, std::string>) {
        return "varchar";
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return "datetime";
    } else {
        // The condition depends on T, so the build stops only when a field of an unsupported type
        // reaches this branch.
        static_assert(sizeof(T) == 0, "this type has no column");
    }
}

// The statements that make the table and its indexes when they are missing.
template <Record T>
std::vector<std::string> createStatements(const Layout& layout) {
    std::string columns;
    forEachField<T>([&](const auto& field) {
        using Type = std::decay_t<decltype(std::declval<T>().*(field.member))>;
        if (!columns.empty())
            columns += ", ";
        // An int field "id" that is an auto-incremented key yields: "id" integer primary key
        // autoincrement not null.
        columns += fmt::format("\"{}\" {}", field.name, columnType<Type>());
        if (std::string_view(field.name) == layout.primaryKey) {
            columns += " primary key";
            if (layout.autoIncrement)
                columns += " autoincrement";
            columns += " not null";
        }
    });
    // The table's statement comes first because the index statements refer to the table; run them
    // in this order.
    std::vector<std::string> statements{
        fmt::format("create table if not exists \"{}\" ({})", layout.name, columns)};
    for (const char* column : layout.indexed) {
        // Table "a" with the indexed column "b" gets an index named "a_b".
        statements.push_back(
            fmt::format("create index if not exists \"{0}_{1}\" on \"{0}\"(\"{1}\")", layout.name, column));
    }
    return statements;
}

// Gives the names in the same order in which bindColumns binds the values. A statement built from
// this list needs the same `except` in both calls, or the values land in the wrong columns.
template <Record T>
std::vector<const char*> columnNames(const char* except = nullptr) {
    std::vector<const char*> names;
    forEachField<T>([&](const auto& field) {
        if (!except || std::string_view(field.name) != except)
            names.push_back(field.name);
    });
    return names;
}

template <class Type>
void bindValue(SQLite::Statement& statement, int index, const Type& value) {
    if constexpr (std::is_same_v<Type, Text>) {
        if (value) {
            statement.bind(index, *value);
        } else {
            // Binding without a value stores NULL, which keeps a missing text apart from an empty
            // one.
            statement.bind(index);
        }
    } else if constexpr (std::is_same_v<Type, DateTime>) {
        statement.bind(index, value.text());
    } else if constexpr (std::is_same_v<Type, float>) {
        statement.bind(index, static_cast<double>(value));
    } else {
        statement.bind(index, value);
    }
}

// Binds the record's columns, in field order and skipping `except`, to the parameters from 1.
template <Record T>
void bindColumns(SQLite::Statement& statement, const T& record, const char* except = nullptr) {
    int index = 1;
    forEachField<T>([&](const auto& field) {
        if (except && std::string_view(field.name) == except)
            return;
        // The index moves on only for a field that is bound. With three fields and the second one
        // skipped, the first takes parameter 1 and the third takes 2.
        bindValue(statement, index++, record.*(field.member));
    });
}

// Columns are found by name, so their order in the query does not matter, but the result must
// contain one for each field: SQLiteCpp throws for a name it does not find.
template <Record T>
T readRow(const SQLite::Statement& statement) {
    T record{};
    forEachField<T>([&](const auto& field) {
        using Type = std::decay_t<decltype(record.*(field.member))>;
        const auto column = statement.getColumn(field.name);
        auto& value = record.*(field.member);
        if constexpr (std::is_same_v<Type, Text>) {
            if (!column.isNull())
                value = column.getString();
        } else if constexpr (std::is_same_v<Type, std::string>) {
            value = column.getString();
        } else if constexpr (std::is_same_v<Type, DateTime>) {
            // This leaves the lambda for this one field, which keeps its default; the remaining
            // fields are still read.
            if (column.isNull())
                return;
            const auto text = column.getString();
            if (const auto parsed = DateTime::parse(text)) {
                value = *parsed;
            } else {
                // A text that does not parse costs only this field its value, not the whole row.
                log::warning(
                    fmt::format("The column {} holds \"{}\", which is no date and time", field.name, text));
            }
        } else if constexpr (std::is_same_v<Type, float>) {
            value = static_cast<float>(column.getDouble());
        } else {
            value = column.getInt();
        }
    });
    return record;
}

} // namespace pelmora::core::table
