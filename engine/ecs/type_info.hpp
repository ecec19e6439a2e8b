#pragma once
// Run-time type identities and readable names for components, resources, messages,
// events, states and labels. Ids are small dense integers handed out on first use, so
// tables indexed by them stay short.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace vornhall::ecs {

/// Dense per-process id of a C++ type.
using TypeId = std::uint32_t;

namespace detail {

[[nodiscard]] TypeId next_type_id() noexcept;

template <class T>
[[nodiscard]] constexpr std::string_view raw_type_name() noexcept {
    return __PRETTY_FUNCTION__;
}

template <auto V>
[[nodiscard]] constexpr std::string_view raw_value_name() noexcept {
    return __PRETTY_FUNCTION__;
}

/// The text after "T = " (or "V = ") up to the closing ';' or ']' of a pretty function name.
[[nodiscard]] constexpr std::string_view cut_pretty(std::string_view pretty,
                                                    std::string_view key) noexcept {
    std::size_t start = pretty.find(key);
    if (start == std::string_view::npos) {
        return pretty;
    }
    start += key.size();
    std::size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

/// Drops the leading namespaces and classes of a qualified name ("a::b::Name<x::Y>" gives
/// "Name<x::Y>"); "<unnamed>" and "{anonymous}" count as namespaces.
[[nodiscard]] constexpr std::string_view unqualified(std::string_view name) noexcept {
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.substr(i).starts_with("<unnamed>")) {
            i += 8;
        } else if (name[i] == '<' || name[i] == '(') {
            ++depth;
        } else if ((name[i] == '>' || name[i] == ')') && depth > 0) {
            --depth;
        } else if (depth == 0 && name.substr(i).starts_with("::")) {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

inline constexpr std::size_t max_enum_names = 64;

template <auto V>
[[nodiscard]] constexpr std::string_view enum_value_name() noexcept {
    std::string_view text = cut_pretty(raw_value_name<V>(), "V = ");
    // NOTE: a value without an enumerator prints as a cast, e.g. "(PlaySet)7".
    if (!text.empty() && text.front() == '(' && !text.starts_with("(anonymous namespace)")) {
        return {};
    }
    return unqualified(text);
}

template <class E, std::size_t... I>
[[nodiscard]] constexpr std::array<std::string_view, sizeof...(I)> enum_names(
    std::index_sequence<I...>) noexcept {
    return {enum_value_name<static_cast<E>(I)>()...};
}

}  // namespace detail

/// The dense id of `T` (cv and references are not stripped: pass plain types).
template <class T>
[[nodiscard]] TypeId type_id() noexcept {
    static const TypeId id = detail::next_type_id();
    return id;
}

/// The qualified C++ name of `T`, e.g. "vornhall::ecs::Name".
template <class T>
[[nodiscard]] constexpr std::string_view type_name() noexcept {
    return detail::cut_pretty(detail::raw_type_name<T>(), "T = ");
}

/// The name of `T` without its namespaces, e.g. "Name" or "State<AppState>".
template <class T>
[[nodiscard]] constexpr std::string_view short_type_name() noexcept {
    return detail::unqualified(type_name<T>());
}

/// The enumerator name of `value` ("Town"), or empty for values past 63 or without one.
template <class E>
[[nodiscard]] constexpr std::string_view enum_name(E value) noexcept {
    constexpr auto names =
        detail::enum_names<E>(std::make_index_sequence<detail::max_enum_names>{});
    auto index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : std::string_view{};
}

}  // namespace vornhall::ecs
