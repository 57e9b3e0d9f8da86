#pragma once
// The unqualified class name of a type, taken from the compiler at compile time
// ("tt::GameManager" -> "GameManager").
#include <string_view>

namespace tt {

template <class T>
constexpr std::string_view TypeNameOf() {
    std::string_view p = __PRETTY_FUNCTION__;  // "... [with T = tt::GameManager; ...]"
    const auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    std::string_view full = p.substr(start, end - start);
    // Drop namespaces, but not the ones inside template arguments.
    const auto angle = full.find('<');
    const auto head = full.substr(0, angle);
    const auto colons = head.rfind("::");
    return colons == std::string_view::npos ? full : full.substr(colons + 2);
}

}  // namespace tt
