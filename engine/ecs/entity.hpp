#pragma once
// Entity ids: an index into the world's entity table plus a generation, so an id kept
// after its entity was despawned never names the entity that later reuses the index.

#include <compare>
#include <cstdint>
#include <functional>

#include <fmt/format.h>

namespace vornhall::ecs {

/// A generational entity id; ordered by index, then generation.
struct Entity {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;

    /// The id that names no entity.
    [[nodiscard]] static constexpr Entity null() noexcept { return {}; }
    /// True for the null id.
    [[nodiscard]] constexpr bool is_null() const noexcept { return index == UINT32_MAX; }
    /// Index and generation packed into one number (generation in the high half).
    [[nodiscard]] constexpr std::uint64_t to_bits() const noexcept {
        return (std::uint64_t{generation} << 32) | index;
    }

    friend constexpr auto operator<=>(const Entity&, const Entity&) = default;
};

}  // namespace vornhall::ecs

template <>
struct std::hash<vornhall::ecs::Entity> {
    std::size_t operator()(const vornhall::ecs::Entity& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.to_bits());
    }
};

template <>
struct fmt::formatter<vornhall::ecs::Entity> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const vornhall::ecs::Entity& e, Context& ctx) const {
        if (e.is_null()) {
            return fmt::format_to(ctx.out(), "null");
        }
        return fmt::format_to(ctx.out(), "{}v{}", e.index, e.generation);
    }
};
