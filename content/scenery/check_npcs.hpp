#pragma once
// The checks of the town's NPCs: an NPC's own fields where its placement is checked, and
// the NPCs of a whole scenery together (one of each role but townsfolk, no walking NPC
// among an obstacle's models).
//
// TODO: the NPC checks are not built yet. Until they are, a placement carrying an NPC is
// refused ("invalid {what}: town NPCs cannot be checked yet"), and so is a checked scenery
// holding one, so that no NPC passes unchecked.

#include <expected>
#include <string_view>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/npc.hpp"

namespace vornhall::content::scenery {

/// Checks the NPC carried by a placement; errors carry `what` (the placement's context and
/// model).
[[nodiscard]] std::expected<void, ContentError> check_placed_npc(const Npc& npc,
                                                                 std::string_view what);

/// Checks the NPCs of a checked scenery together: its props in order, then the models of
/// its obstacle looks.
[[nodiscard]] std::expected<void, ContentError> check_town_npcs(const CheckedScenery& scenery);

}  // namespace vornhall::content::scenery
