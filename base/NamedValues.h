#pragma once
// A table of values and the names the settings file keeps them by, read both ways.
#include <optional>
#include <string_view>

namespace base {

// The name of a value in a table of {value, name} pairs; empty when it is none of them.
template <typename Table, typename Value>
std::string_view nameIn(const Table& table, Value value)
{
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    return {};
}

// The value a name stands for; nothing for a name that is none of them.
template <typename Table>
auto valueIn(const Table& table, std::string_view name) -> std::optional<typename Table::value_type::first_type>
{
    for (const auto& [v, n] : table)
        if (n == name)
            return v;
    return std::nullopt;
}

}  // namespace base
