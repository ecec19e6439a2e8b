#pragma once
// Where the player moved the movable HUD parts: an offset in UI pixels from the place the
// interface's own layout gives each part.

#include <cstdint>
#include <map>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/ron/error.hpp"
#include "engine/ron/fwd.hpp"

namespace vornhall::settings {

/// A movable part of the in-game interface, in sort order.
enum class HudPart : std::uint8_t {
    Player, Target, TargetOfTarget, Focus, Party, Zizor, Hotbar, CastBar, CombatLog, Chat,
    DamageMeter, TownMeter, UtilityBar,
};

/// The moved parts and their offsets (x right, y down, UI pixels), in `HudPart` order.
using HudLayout = std::map<HudPart, std::pair<float, float>>;

/// The part's offset: the stored one when present and finite, else (0, 0).
[[nodiscard]] glm::vec2 hud_place(const HudLayout& hud, HudPart part);

/// Stores a finite offset at least half a pixel long; anything else removes the entry.
void set_hud_place(HudLayout& hud, HudPart part, glm::vec2 offset);

/// Reads the `hud` map (the value after its field name and colon). A part named twice keeps
/// the later offset; numbers are kept as read.
[[nodiscard]] ron::Status read_hud_layout(ron::Reader& reader, HudLayout& out);

/// Writes the `hud` field: its name and the map in part order.
void write_hud_layout(ron::Writer& writer, const HudLayout& hud);

}  // namespace vornhall::settings
