#pragma once
// What the session reads of the content pack, made once from the checked pack: the content
// hash, each arena's geometry in the simulation's form, the aura modifiers the movement
// reads and each class's body. Everyone who plays the same pack (the client's network
// module, a test server) builds it the same way.

#include "content/pack/pack.hpp"
#include "content/zizor/geometry.hpp"
#include "session/auras.hpp"
#include "session/session.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::session {

/// The simulation's form of a checked arena: area, rooms with their exits, obstacles and
/// gates, floors with flat or ramp heights, a slab for a thin underside and a flush that
/// carries units.
[[nodiscard]] sim::ZizorMap zizor_map_of(const content::ZizorGeometry& geometry);

/// The modifiers of every aura of the pack, by aura id: the nine kinds the session reads keep
/// their values, every other kind is `Other`.
[[nodiscard]] AuraModifierTable aura_modifiers_of(const content::Pack& pack);

/// The session's content of a pack: its hash, its arenas in pack order, its aura modifiers
/// and each class's radius and ground speed in class order.
[[nodiscard]] SessionContent session_content_of(const content::Pack& pack);

}  // namespace vornhall::session
