/*
 * Keeps the build sheet's entities in step with the roster: `sync_build_sheet` spawns the sheet
 * when a hero is open, rewrites its title when the hero changes and despawns it when none is open.
 * The buttons don't touch the window themselves; a click runs `close_sheet` or `link_build`, and
 * the sheet follows the roster's state. The panes are spawned empty and carry markers by which
 * other systems can find them. In a match a hidden button is spawned on entry, moved into the
 * match corner once that exists, and shown or hidden by the edit place and the roster. The systems
 * that run each frame come after the roster's own.
 */
#include "client/play/lobby/sheet/sheet.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/play_set.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/death/death.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/window.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {

using namespace ecs;

namespace sheet_systems {

// NOTE: the other colours are the lobby's (`lobby_look`).
namespace look {
inline constexpr ui::Color dim_layer = ui::srgba(0.0f, 0.0f, 0.0f, 0.35f);
inline constexpr ui::Color panel = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
}  // namespace look

/// Queues the whole sheet with its title.
void spawn_sheet(Commands& cmds, const std::string& title, ui::Color colour) {
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.left = ui::px(0);
    root_node.right = ui::px(0);
    root_node.top = ui::px(0);
    // The layer stops 96 pixels above the bottom edge, so that strip is neither dimmed nor
    // covered.
    root_node.bottom = ui::px(96);
    root_node.padding = ui::UiRect{ui::px(0), ui::px(0), ui::px(34), ui::px(8)};
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Center;
    // `sync_build_sheet` runs only while in the world and couldn't remove the sheet afterwards, so
    // the root is tied to `InWorld` and goes with it. The root is also left out of picking.
    const Entity root = cmds.spawn(root_node, SheetRoot{}, ui::BackgroundColor{look::dim_layer},
                                   ui::GlobalZIndex{25}, ui::Pickable::ignore(),
                                   DespawnOnExit<InWorld>{InWorld{}}, Name{"build sheet"})
                            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.max_width = ui::percent(96);
    panel_node.max_height = ui::percent(100);
    panel_node.padding = ui::UiRect{ui::px(24), ui::px(24), ui::px(32), ui::px(18)};
    panel_node.row_gap = ui::px(14);
    const Entity panel = cmds.spawn(panel_node, ui::BackgroundColor{look::panel}, Backdrop{30.0f},
                                    Appear::scale(0.97f, 0.12f, 0.08f))
                             .set_parent(root)
                             .id();

    const Entity close = spawn_close_button(cmds, panel, "close build sheet");
    // The click only asks for the close; the entities go when `sync_build_sheet` next finds no
    // open hero.
    cmds.entity(close).observe(
        [](Trigger<Clicked>, Commands commands) { commands.run_system_cached(close_sheet); });
    spawn_dialog_frame(ChildSpawner{panel, cmds}, "Spells & Talents");
    // The marker lets `sync_build_sheet` change the title in place, so a switch of hero doesn't
    // rebuild the window.
    spawn_label(cmds, panel, title, 15.0f, colour).insert(SheetTitle{});

    ui::Node note_node;
    // NOTE: a set width, so the note's lines are measured at the width they wrap to even
    // when the sheet is wider than the text's one-line length.
    note_node.width = ui::percent(100);
    note_node.max_width = ui::px(560);
    // Hidden and empty until `update_sheet_note` finds that the place is a warm-up.
    note_node.display = ui::Display::None;
    spawn_label(cmds, panel, "", 13.0f, lobby_look::pale)
        .insert(SheetNote{}, note_node,
                ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});

    ui::Node spec_node;
    spec_node.flex_wrap = ui::FlexWrap::Wrap;
    spec_node.row_gap = ui::px(10);
    spec_node.column_gap = ui::px(10);
    spec_node.justify_content = ui::JustifyContent::Center;
    cmds.spawn(spec_node, SpecPane{}).set_parent(panel);

    ui::Node panels_node;
    panels_node.flex_wrap = ui::FlexWrap::Wrap;
    panels_node.row_gap = ui::px(16);
    panels_node.column_gap = ui::px(16);
    panels_node.align_items = ui::AlignItems::Stretch;
    panels_node.justify_content = ui::JustifyContent::Center;
    const Entity panels = cmds.spawn(panels_node).set_parent(panel).id();
    ui::Node talent_node;
    talent_node.flex_direction = ui::FlexDirection::Column;
    talent_node.align_items = ui::AlignItems::Center;
    talent_node.row_gap = ui::px(6);
    // The pane goes under the entity that the returned spawner points at, not directly under
    // `panels`.
    const ChildSpawner talents = spawn_tooltip_panel(ChildSpawner{panels, cmds}, "Talents", "");
    cmds.spawn(talent_node, TalentPane{}).set_parent(talents.entity);
    // A copy of the talent pane's layout: a change to its direction or alignment above reaches the
    // spells too, and only the gap is set apart.
    ui::Node spell_node = talent_node;
    spell_node.row_gap = ui::px(8);
    const ChildSpawner spells = spawn_tooltip_panel(ChildSpawner{panels, cmds}, "Spells", "");
    cmds.spawn(spell_node, SpellPane{}).set_parent(spells.entity);

    // Placed absolutely, so the link button takes no room in the panel's column and doesn't push
    // the title or the panes.
    ui::Node corner_node;
    corner_node.position_type = ui::PositionType::Absolute;
    corner_node.left = ui::px(18);
    corner_node.top = ui::px(30);
    const Entity corner = cmds.spawn(corner_node).set_parent(panel).id();
    ui::Node link_node;
    link_node.padding = ui::UiRect::axes(ui::px(22), ui::px(8));
    link_node.border = ui::UiRect::all(ui::px(1));
    link_node.justify_content = ui::JustifyContent::Center;
    const Entity link = cmds.spawn(link_node, UiButton{}, Carved{false},
                                   ui::BackgroundColor{lobby_look::button_fill},
                                   ui::BorderColor::all(lobby_look::bronze), Name{"link in chat"})
                            .set_parent(corner)
                            .observe([](Trigger<Clicked>, Commands commands) {
                                commands.run_system_cached(link_build);
                            })
                            .id();
    spawn_label(cmds, link, "Link in Chat", 12.0f, lobby_look::gold);
}

// Brings the sheet in line with the roster and can run each frame: with nothing changed it writes
// and spawns nothing. Going from mage to priest keeps the same root and rewrites only the title
// and its colour.
void sync_build_sheet(Res<Roster> roster, Res<Content> content,
                      OptRes<scoreboard::ClassColors> colours, Query<Entity, With<SheetRoot>> roots,
                      Query<ui::Text&, ui::TextColor&, With<SheetTitle>> titles, Commands cmds) {
    // Null means that no sheet should be there, whether it was closed or no hero is selected.
    const account::Character* hero = open_hero(roster.get());
    if (hero == nullptr) {
        for (const Entity root : roots) {
            cmds.entity(root).despawn();
        }
        return;
    }
    // These defaults stand when there is no pack or the pack doesn't know the class: the sheet
    // still opens, with an empty title in gold.
    std::string title;
    ui::Color colour = lobby_look::gold;
    if (content->pack) {
        // A saved hero names its class, so the name is looked up first; the id found is the index
        // into the pack's classes.
        if (const auto id = content::find_class_by_name(*content->pack, hero->class_name)) {
            const content::ClassEntry& entry = content->pack->classes[*id];
            title = entry.name;
            colour = scoreboard::class_color(as_pointer(colours), entry.id);
        }
    }
    // Compared before writing, so that an unchanged title isn't written again each frame.
    for (auto [text, text_colour] : titles) {
        if (text.get().value != title) {
            text->value = title;
        }
        if (text_colour.get().color != colour) {
            text_colour->color = colour;
        }
    }
    // Spawning is only queued, so the loop above can't reach a new sheet's title in this run; that
    // is why title and colour are handed over here.
    if (roots.begin() == roots.end()) {
        spawn_sheet(cmds, title, colour);
    }
}

// Outside a warm-up the note is emptied and taken out of the layout, so it leaves no gap in the
// panel. Both values are compared first, as for the title.
void update_sheet_note(Res<Editing> editing, Query<ui::Text&, ui::Node&, With<SheetNote>> notes) {
    const bool shown = editing->place == EditPlace::WarmUp;
    const std::string_view wanted = shown ? sheet_note_text : std::string_view{};
    const ui::Display display = shown ? ui::Display::Flex : ui::Display::None;
    for (auto [text, node] : notes) {
        if (text.get().value != wanted) {
            text->value = std::string(wanted);
        }
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

// The holder starts without a parent and hidden, so it can be spawned before the match corner
// exists. Until it is docked, `DespawnOnExit` makes sure it doesn't outlive the world.
void spawn_preparation_button(Commands cmds) {
    ui::Node holder_node;
    holder_node.display = ui::Display::None;
    const Entity holder =
        cmds.spawn(holder_node, PreparationButton{}, DespawnOnExit<InWorld>{InWorld{}}).id();
    spawn_sheet_button(holder, cmds);
}

// Moves the holder into the match corner. A docked holder has a parent and no longer matches the
// query, so this happens once for each, and later frames do nothing.
void dock_preparation_button(Query<Entity, With<hud::MatchCorner>> corners,
                             Query<Entity, With<PreparationButton>, Without<Parent>> holders,
                             Commands cmds) {
    // Without a single corner to dock to, the holder stays as it is and the next frame tries
    // again.
    Maybe<Entity> corner = corners.get_single();
    if (!corner) {
        return;
    }
    for (const Entity holder : holders) {
        // From here on the holder belongs to the corner, so its own tie to `InWorld` is taken off
        // as it gets its parent.
        cmds.entity(holder).remove<DespawnOnExit<InWorld>>().set_parent(*corner);
    }
}

void show_preparation_button(Res<Editing> editing, Res<Roster> roster,
                             Query<ui::Node&, With<PreparationButton>> holders) {
    // All three must hold: a warm-up, a chosen hero and a closed sheet. Opening the sheet
    // therefore hides the button, and closing it during the warm-up brings it back.
    const bool shown = editing->place == EditPlace::WarmUp && has_chosen_hero(&roster.get()) &&
                       !roster->sheet_open;
    const ui::Display display = shown ? ui::Display::Flex : ui::Display::None;
    for (auto node : holders) {
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

}  // namespace sheet_systems

// There are two ways to end without a build: with no open hero `link` is left untouched, while a
// hero that can't be linked clears it.
void link_build(Res<Roster> roster, Res<Content> content, ResMut<LinkToChat> link) {
    const account::Character* hero = open_hero(roster.get());
    if (hero == nullptr) {
        return;
    }
    // Empty without a pack, and also when the hero doesn't fit it: a loadout with a spell the pack
    // lacks gives no record.
    const std::optional<BuildRecord> record =
        content->pack ? hero_build_record(*content->pack, *hero) : std::nullopt;
    const std::optional<content::ClassId> class_id =
        content->pack ? content::find_class_by_name(*content->pack, hero->class_name)
                      : std::nullopt;
    if (!record || !class_id) {
        // Cleared so that a build from an earlier click isn't taken for this hero's.
        link->build.reset();
        log::warn("sheet", "a hero whose build doesn't link: class={}", hero->class_name);
        return;
    }
    link->build = protocol::HeroChoice{record->bar, record->spec, *class_id};
}

void SheetPlugin::build(App& app) const {
    using namespace sheet_systems;
    // A spectator in the stands gets no holder, so the two button systems below find nothing to
    // work on and need no such condition themselves.
    app.add_systems(OnEnter{AppState::Match},
                    system(spawn_preparation_button).run_if(is_not_in_stands));
    // Running after the roster's set lets the sheet react in the same frame to a command the
    // roster has just taken. The chain fixes the order: first the sheet, then its note.
    app.add_systems(Update, chain(sync_build_sheet, update_sheet_note)
                                .run_if(state_exists<InWorld>())
                                .after(RosterSet::Roster)
                                .in_set(PlaySet::Session));
    // Docking comes before showing, and both run only in a match, the state whose entry spawns the
    // holder.
    app.add_systems(Update, chain(dock_preparation_button, show_preparation_button)
                                .run_if(in_state(AppState::Match))
                                .after(RosterSet::Roster)
                                .in_set(PlaySet::Session));
}

}  // namespace vornhall::play
