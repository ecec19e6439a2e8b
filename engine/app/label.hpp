#pragma once
// Labels name schedules and system sets. A label is a value of an enum (`PlaySet::Input`),
// of an empty struct (`BlowTiming{}`, `Update`), or a state schedule (`OnEnter{AppState::Town}`);
// equal values of the same type are the same label.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "engine/ecs/type_info.hpp"

namespace vornhall::ecs {

/// A type-erased schedule or set name.
struct Label {
    const void* type = nullptr;
    std::uint64_t value = 0;
    std::string name;

    bool operator==(const Label& other) const noexcept {
        return type == other.type && value == other.value;
    }
};

namespace detail {
template <class T>
const void* type_tag() noexcept {
    static const char tag = 0;
    return &tag;
}
/// The label kind of a system function used as an ordering target.
struct FunctionLabel {};
}  // namespace detail

/// The number that tells apart values of a state or label type.
template <class S>
[[nodiscard]] std::uint64_t value_key(const S& value) {
    if constexpr (std::is_enum_v<S>) {
        return static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_empty_v<S>) {
        return 0;
    } else {
        return std::hash<S>{}(value);
    }
}

/// A readable text for a value ("Town", "InWorld").
template <class S>
[[nodiscard]] std::string value_name(const S& value) {
    if constexpr (std::is_enum_v<S>) {
        std::string_view name = enum_name(value);
        if (name.empty()) {
            return fmt::format("{}({})", short_type_name<S>(), static_cast<std::uint64_t>(value));
        }
        return fmt::format("{}::{}", short_type_name<S>(), name);
    } else {
        return std::string(short_type_name<S>());
    }
}

/// The label of a set or schedule value.
template <class L>
[[nodiscard]] Label label_of(const L& value) {
    if constexpr (std::is_same_v<L, Label>) {
        return value;
    } else if constexpr (requires { value.label(); }) {
        return value.label();
    } else {
        return {detail::type_tag<L>(), value_key(value), value_name(value)};
    }
}

/// The label standing for every instance of a system function (an ordering target).
[[nodiscard]] inline Label function_label(const void* function, std::string name) {
    return {detail::type_tag<detail::FunctionLabel>(),
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(function)),
            std::move(name)};
}

struct LabelHash {
    std::size_t operator()(const Label& l) const noexcept {
        return std::hash<const void*>{}(l.type) ^ (std::hash<std::uint64_t>{}(l.value) * 31);
    }
};

}  // namespace vornhall::ecs
