#pragma once
// The checks of the town's NPCs: an NPC's own fields where its placement is checked, and
// the NPCs of a whole scenery together (one of each role but townsfolk, no walking NPC
// among an obstacle's models).
//
// Texts are measured after trimming Unicode white space at both ends, in scalar values
// (so 32 two-byte letters make a 32-character name). Messages, in check order, each under
// the placement's what text ("prop {model}") unless said otherwise:
//   "an NPC's voice needs its name and folder"                 both non-blank
//   "an NPC's plate height is a positive number"
//   "an NPC's name is 1 to 32 characters, and its title at most that"
//   "a greeting is 1 to 400 characters"
//   "barks are 1 to 24 lines of 1 to 140 characters", "barks come at most every 5 s"
//   "talk range {} m is outside 1.5..=20"
//   "an NPC's idle or talk animation is an empty name"
//   the walk's messages (patrol.hpp)
//   NPC {name}: "a second {role label}; a town has one"
//   NPC {name}: "a solid NPC can't walk: its collision stays where it stands"

#include <expected>
#include <string_view>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/npc.hpp"

namespace vornhall::content::scenery {

/// Checks the NPC carried by a placement: its voice, plate height, name and title, then
/// `check_npc`. Errors carry `what` (the placement's context and model).
[[nodiscard]] std::expected<void, ContentError> check_placed_npc(const Npc& npc,
                                                                 std::string_view what);

/// Checks what an NPC says and plays: greeting, barks, talk range, idle and talk sequences,
/// then its walk. Errors carry `what`.
[[nodiscard]] std::expected<void, ContentError> check_npc(const Npc& npc, std::string_view what);

/// Checks the NPCs of a checked scenery together: its props in order, then the models of
/// its obstacle looks (floor looks' models are not among them). A role other than
/// `Townsfolk` met a second time fails on the second NPC; an NPC with a walk among an
/// obstacle's models fails, after the role test of the same NPC.
[[nodiscard]] std::expected<void, ContentError> check_town_npcs(const CheckedScenery& scenery);

}  // namespace vornhall::content::scenery
