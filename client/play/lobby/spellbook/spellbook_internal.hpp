#pragma once
// The spellbook's systems and handlers, shared by its sources. Not for other features.

#include <optional>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::account {
struct Session;
}  // namespace vornhall::account

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::settings {
struct Settings;
}  // namespace vornhall::settings

namespace vornhall::play {

struct Content;

namespace spellbook_systems {

// --- Following the hero and the match ---

/// Keeps `Spellbook` on the selected hero: drops a held spell when the sheet closes, switches
/// heroes (deferring a dirty bar), adopts the seated bar in a warm-up and reloads the saved
/// bar when the roster changed.
void follow_spellbook_hero(ecs::Res<Editing> editing, ecs::Res<PlayingAs> playing,
                           ecs::Res<Roster> roster, ecs::Res<Content> content,
                           ecs::ResMut<Spellbook> book, ecs::NonSend<online::NetState> net);
/// Records a changed bar or build as known; in a warm-up refits the bar to a changed build
/// and sends bar and build to the server.
void fit_and_send_bar(ecs::Res<Editing> editing, ecs::Res<PlayingAs> playing,
                      ecs::ResMut<Spellbook> book, ecs::ResMut<Roster> roster,
                      ecs::Res<Content> content, ecs::NonSendMut<online::NetState> net);
/// Shows the edited bar on the town's action bar while the played hero's bar is edited.
void mirror_town_bar(ecs::Res<Spellbook> book, ecs::Res<PlayingAs> playing,
                     ecs::Res<Editing> editing, ecs::ResMut<TownBar> town);
/// Sets `TownBar` to none (on leaving `InWorld`).
void clear_town_bar(ecs::ResMut<TownBar> town);

// --- Saving ---

/// Polls the running save, then starts the deferred bar's save or, after the quiet delay,
/// the shown hero's.
void save_spellbook(ecs::ResMut<Spellbook> book, ecs::ResMut<Roster> roster,
                    ecs::Res<Content> content, ecs::OptRes<account::Session> session,
                    ecs::OptRes<base::LaunchOptions> options, ecs::Res<Editing> editing,
                    ecs::Res<ecs::RealTime> real);
/// Writes the status's text and colour into every `StatusLine`.
void show_status_line(ecs::Res<Spellbook> book,
                      ecs::Query<ui::Text&, ui::TextColor&, ecs::With<StatusLine>> lines);

// --- The page ---

/// What the page was last built for.
struct PageMemory {
    std::optional<std::string> class_name;
    std::vector<content::SpellId> bar;
    std::vector<content::SpellId> spells;
    /// The last build lacked an icon that was still on its way.
    bool retry = false;
    /// The hero and build whose spells `loadout_spells` holds (none when the build failed).
    std::optional<std::string> loadout_class;
    std::optional<SpecPart> loadout_build;
    std::optional<std::vector<content::SpellId>> loadout_spells;
};

/// Where the spells' icons come from.
struct SpellbookArt : ecs::ParamGroup {
    ecs::OptResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<content::visuals::Visuals> visuals;
};

/// Fills the single `SpellPane` with the selected hero's spells and the status line while
/// the sheet is open, rebuilding it only when the hero, the bar or the spells change.
void show_spellbook_page(ecs::Res<Roster> roster, ecs::Res<Spellbook> book,
                         ecs::Res<Content> content, SpellbookArt art,
                         ecs::Query<ecs::Entity, ecs::With<SpellPane>> panes,
                         ecs::Query<const ecs::Children&> children, ecs::Local<PageMemory> memory,
                         ecs::Commands cmds);

// --- Drag and drop ---

/// Gives each of the bar's first eight slot frames its `Place` and the bar slot handlers.
void mark_bar_slot(ecs::Trigger<ecs::OnAdd<SlotFrame>> added, ecs::Query<const SlotFrame&> frames,
                   ecs::Commands cmds);
/// Attaches the four entry handlers to a spellbook entry of `spell`.
void attach_entry_handlers(ecs::EntityCommands& entry, content::SpellId spell);
/// Spawns the drag ghost (on entering `InWorld`).
void spawn_ghost(ecs::Commands cmds);
/// Lets go of a held spell on Escape (consumed) or a right press.
void cancel_held_spell(ecs::ResMut<Spellbook> book, ecs::ResMut<input::InputState> input);
/// Keeps the press that placed a held spell from also being the bar's: while its button is
/// held it arms no slot click and starts no slot drag (whose ghost would follow the cursor
/// after the spell was put down); `dropped` ends with the button. Runs before the action
/// keys take the bar's click.
void keep_placing_press_off_the_bar(ecs::ResMut<Spellbook> book,
                                    ecs::Res<input::InputState> input,
                                    ecs::ResMut<SlotClick> click,
                                    ecs::ResMut<Dragging> dragging);
/// Puts the ghost under the cursor with the ghost spell's icon while one is shown.
void move_ghost(ecs::Res<Spellbook> book, ecs::Res<input::InputState> input,
                ecs::OptRes<ui::UiSurface> surface, ecs::OptRes<ui::UiScale> scale,
                ecs::OptResMut<Icons> icons, ecs::OptRes<IconSource> source,
                ecs::OptRes<content::visuals::Visuals> visuals,
                ecs::Query<ui::Node&, ui::ImageNode&, transform::Visibility&, ecs::With<Ghost>>
                    ghosts);

}  // namespace spellbook_systems
}  // namespace vornhall::play
