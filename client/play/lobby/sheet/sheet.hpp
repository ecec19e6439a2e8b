#pragma once
// The build sheet ("Spells & Talents") of the selected hero: its window with the hero's class
// name in the class colour, the warm-up note, the close and "Link in Chat" buttons, and the
// panes that the talents page and the spell list fill. In a match's warm-up a "Spells &
// Talents" button waits in the match corner while the sheet is closed.

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "client/play/shared/build_links.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::play {

/// Adds the sheet's systems: the sheet and its note while in the world, the preparation
/// button in a match (none for a spectator in the stands).
struct SheetPlugin {
    void build(ecs::App& app) const;
};

/// The sheet's root node (marker): one sheet exists while an entity with it exists.
struct SheetRoot {};
/// The sheet's title text (marker).
struct SheetTitle {};
/// The warm-up note (marker).
struct SheetNote {};
/// The row of spec choices (marker).
struct SpecPane {};
/// The talents panel's content (marker).
struct TalentPane {};
/// The spells panel's content (marker).
struct SpellPane {};
/// The holder of the match's "Spells & Talents" button (marker).
struct PreparationButton {};

/// The warm-up note's text.
inline constexpr std::string_view sheet_note_text =
    "Your spec stays for this match. Changing a talent or spell now ends your buffs, forms "
    "and summons, and resets your cooldowns.";

/// Puts the selected hero's build into `LinkToChat` while the sheet is open; a hero whose
/// build doesn't link clears it and logs a warning.
void link_build(ecs::Res<Roster> roster, ecs::Res<Content> content,
                ecs::ResMut<LinkToChat> link);

}  // namespace vornhall::play
