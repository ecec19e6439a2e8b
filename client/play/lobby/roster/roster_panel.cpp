/*
 * Spawns small pieces of the heroes panel and keeps its lights, fold and sheet label in step with
 * `Roster` and `Settings`. The spawn functions only queue entities through `Commands`, and a click
 * on one of their buttons just leaves a request in `Roster` or `OwnTitles` for a later system to
 * act on. The systems work the other way, from the resources into visibility, borders, layout and
 * text. They write a component only when its value differs, so change detection stays quiet in
 * idle frames.
 */
#include <optional>
#include <utility>

#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/settings/key_bindings.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {

using namespace ecs;

// The click leaves a command instead of setting `sheet_open` itself, so `apply_roster_command` can
// still refuse to open the sheet while no hero is selected.
void spawn_sheet_button(Entity parent, Commands& cmds) {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(18), ui::px(8));
    node.border = ui::UiRect::all(ui::px(2));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const Entity button =
        cmds.spawn(node, UiButton{}, Carved{true}, ui::BackgroundColor{roster_look::sheet_face},
                   ui::BorderColor::all(roster_look::gold), Name{"spells and talents"})
            .set_parent(parent)
            .observe([](Trigger<Clicked>, ResMut<Roster> roster) {
                roster->command = roster_command::OpenSheet{};
            })
            .id();
    // This text lasts until `update_sheet_label` finds the new `SheetLabel` through `Added` and
    // writes the bound key's description over it.
    spawn_label(cmds, button, "Spells & Talents", 15.0f, roster_look::sheet_text)
        .insert(SheetLabel{});
}

// The observer outlives this call, so it owns `choice`. A click copies it and doesn't move it out,
// which lets the same button be clicked again.
void spawn_roster_button(Entity parent, Commands& cmds, std::string_view label,
                         ui::Color text_colour, bool is_chosen, std::optional<std::string> choice) {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(7), ui::px(2));
    node.border = ui::UiRect::all(ui::px(1));
    const Entity button =
        cmds.spawn(node, UiButton{}, ui::BackgroundColor{roster_look::chip_face},
                   ui::BorderColor::all(is_chosen ? roster_look::chosen_edge
                                                  : roster_look::plain_edge))
            .set_parent(parent)
            .observe([choice = std::move(choice)](Trigger<Clicked>, ResMut<OwnTitles> titles) {
                titles->pending_choice = choice;
            })
            .id();
    spawn_label(cmds, button, label, 12.0f, text_colour);
}

// The two texts differ in size, 12 and 13, so they are aligned on their baselines.
void spawn_stat_line(Entity parent, Commands& cmds, std::string_view label,
                     std::string_view value) {
    ui::Node node;
    node.column_gap = ui::px(5);
    node.align_items = ui::AlignItems::Baseline;
    const Entity line = cmds.spawn(node, ui::Pickable::ignore()).set_parent(parent).id();
    spawn_label(cmds, line, label, 12.0f, roster_look::label_grey);
    spawn_label(cmds, line, value, 13.0f, roster_look::gold);
}

namespace roster_systems {

// Compares the optional selection with each row's class name, so with nothing selected no row is
// lit. It must run after `show_roster_list`, or freshly built rows would miss their light for a
// frame.
void light_selected_row(Res<Roster> roster, Query<const RowOf&, const Children&> rows,
                        Query<transform::Visibility&, With<RowLight>> lights,
                        Query<ui::BorderColor&, With<RowPortrait>> portraits) {
    const std::optional<std::string>& selected = roster->selected;
    for (auto [row, children] : rows) {
        const bool is_lit = selected == row.class_name;
        for (Entity child : children) {
            if (auto light = lights.get(child)) {
                (*light).set_if_neq(transform::Visibility{
                    is_lit ? transform::Visibility::Mode::Inherited
                           : transform::Visibility::Mode::Hidden});
            }
            if (auto border = portraits.get(child)) {
                (*border).set_if_neq(ui::BorderColor::all(is_lit ? roster_look::chosen_edge
                                                                 : roster_look::plain_edge));
            }
        }
    }
}

void fold_hero_list(Res<Settings> settings, Query<Entity, Added<HeroesBody>> added,
                    Query<ui::Node&, With<HeroesBody>> bodies,
                    Query<ui::Text&, With<FoldSign>> signs) {
    // The `Added` check covers a panel spawned while the settings stand still; without it the new
    // body would ignore an already folded setting.
    if (!settings.is_changed() && added.begin() == added.end()) {
        return;
    }
    const bool is_folded = settings->interface.heroes_folded;
    const ui::Display display = is_folded ? ui::Display::None : ui::Display::Flex;
    for (auto body : bodies) {
        // Reading goes through `get()` because `->` counts as a write even when the value stays
        // the same.
        if (body.get().display != display) {
            body->display = display;
        }
    }
    const std::string_view sign = is_folded ? "+" : "\u2212";
    for (auto text : signs) {
        if (text.get().value != sign) {
            text->value = std::string(sign);
        }
    }
}

void update_sheet_label(Res<Settings> settings, Query<Entity, Added<SheetLabel>> added,
                        Query<ui::Text&, With<SheetLabel>> labels) {
    if (!settings.is_changed() && added.begin() == added.end()) {
        return;
    }
    // Any settings change gets this far, not just a new sheet key; the comparison below keeps
    // unrelated changes from touching the labels.
    const std::string label = sheet_label(describe_binding(settings->keys.sheet));
    for (auto text : labels) {
        if (text.get().value != label) {
            text->value = label;
        }
    }
}

}  // namespace roster_systems

}  // namespace vornhall::play
