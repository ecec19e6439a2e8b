#pragma once
// The floating name plates over the town's NPCs (all but the plain townsfolk): the name, the
// title in angle brackets and, over the town crier's, a gold "!" while the newest patch
// notes are unread. Plates sit above the NPCs' heads, nearest on top, shrink and dim with
// distance and fade out while the NPC is hidden from the player's unit behind walls or props;
// the NPC under the pointer and the one talked to always show theirs in full.

#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/ecs/entity.hpp"

namespace vornhall::play {

/// The plates' chain in the town (set), after the NPCs' talk chain and `CameraPlaced`: after
/// it every plate stands over its NPC for this frame's camera.
enum class NpcPlateSet : std::uint8_t {
    Place = 0,
};

/// A plate's root node (component): its NPC and the smoothed line-of-sight visibility, 0 to 1.
struct NpcPlate {
    ecs::Entity npc;
    float shown = 1.0f;
    bool operator==(const NpcPlate&) const = default;
};

/// The full-window node the plates stand in (marker), made with the first plate in the town.
struct NpcPlateLayer {
    bool operator==(const NpcPlateLayer&) const = default;
};

/// The name text of a plate (marker).
struct NpcName {
    bool operator==(const NpcName&) const = default;
};

/// The crier's "!" (marker), shown exactly while the news is unread.
struct NewsMark {
    bool operator==(const NewsMark&) const = default;
};

/// One colour's fade state: whether recorded, the colour's own alpha and the alpha the fade
/// last wrote.
struct InkSlot {
    std::uint32_t present = 0;
    float base = 1.0f;
    float applied = 1.0f;
    bool operator==(const InkSlot&) const = default;
};

/// The fade state of a plate node's colours (component, added by the first fade). A colour
/// whose alpha is no longer the one the fade wrote was changed by other code and becomes the
/// new base.
struct Ink {
    InkSlot background;
    InkSlot text;
    InkSlot shadow;
    InkSlot image;
    InkSlot border;
    bool operator==(const Ink&) const = default;
};

/// The plate's distance factors for an anchor `distance` metres from the camera: alpha
/// 1 − 0.4·clamp((d − 24)/14, 0, 1) and scale 1 − 0.3·clamp((d − 8)/22, 0, 1); both 1 for the
/// battlemaster's.
struct PlateFactors {
    float alpha = 1.0f;
    float scale = 1.0f;
    bool operator==(const PlateFactors&) const = default;
};
[[nodiscard]] PlateFactors plate_factors(float distance, bool is_battlemaster) noexcept;

/// The plate's global stacking order at `distance`: −2 − ⌊min(10·d, 100000)⌋ (−2 for NaN).
[[nodiscard]] int npc_plate_depth(float distance) noexcept;

/// One colour's fade to `alpha` times its base: updates `slot` and gives the colour's new
/// alpha. The base is the slot's when `has_ink`, the slot is recorded and `current` is within
/// 0.0001 of what it last applied; else `current` itself.
[[nodiscard]] float fade_ink(InkSlot& slot, bool has_ink, float current, float alpha) noexcept;

}  // namespace vornhall::play
