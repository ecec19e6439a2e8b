#pragma once
// What the ground marks and the thrown traps share; not for use outside play/ground.

#include <bit>
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/transform/transform.hpp"

#include "client/online/net_state.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play::ground::detail {

/// Whether the snapshot lists a ground item of `key`.
[[nodiscard]] inline bool lists_key(const protocol::Snapshot& snapshot, std::uint32_t key) {
    for (const protocol::GroundObject& item : snapshot.ground) {
        if (item.id == key) {
            return true;
        }
    }
    return false;
}

/// The world point of map centimetres x east, y north at `height` centimetres.
[[nodiscard]] inline glm::vec3 world_point(std::int16_t x, std::int16_t y,
                                           std::int16_t height) noexcept {
    return {static_cast<float>(x) / 100.0f, static_cast<float>(height) / 100.0f,
            -static_cast<float>(y) / 100.0f};
}

/// The floor height under a ground item, signed centimetres: the item's sixth field.
[[nodiscard]] inline std::int16_t item_height(const protocol::GroundObject& item) noexcept {
    return std::bit_cast<std::int16_t>(item.sixth);
}

/// The world position of a ground item.
[[nodiscard]] inline glm::vec3 item_position(const protocol::GroundObject& item) noexcept {
    return world_point(item.x, item.y, item_height(item));
}

/// A transform at `at`, unturned, at scale 1.
[[nodiscard]] inline transform::Transform placed_at(glm::vec3 at) noexcept {
    transform::Transform placed;
    placed.translation = at;
    return placed;
}

}  // namespace vornhall::play::ground::detail
