// What a cell of the innate box can take and the pane that offers it: a titled pop-over over
// the innate box with one row per choice (icon, name, and "In Utility {}" for the other
// slot's utility), the current choice highlighted.

#include <algorithm>

#include <fmt/format.h>

#include "engine/input/input_state.hpp"

#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/utilities/utilities_internal.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/window.hpp"
#include "content/pack/lookups.hpp"
#include "content/talents/build_queries.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The rules' utility at `position`, by global name; empty past the list.
std::string utility_name(const content::Pack& pack, std::size_t position) {
    // The defaults ask for positions 0 and 1 whatever the list holds, so a pack with a single
    // utility gives an empty name for the second slot.
    if (position >= pack.utilities.size()) {
        return {};
    }
    const content::SpellEntry* spell = content::find_spell(pack, pack.utilities[position]);
    return spell != nullptr ? spell->id : std::string();
}

/// The applied build's opener choices; empty when the hero's build doesn't apply.
std::vector<content::SpellId> build_openers(const content::Pack& pack,
                                            const account::Character& hero) {
    // Openers depend on talents, so the saved build is first resolved against the pack and then
    // applied. A failure in either step gives an empty list, which callers treat as no opener to
    // offer or mark.
    const std::optional<SpecPart> build = resolve_saved_build(pack, hero);
    if (!build) {
        return {};
    }
    std::expected<content::ResolvedBuild, content::BuildError> applied =
        content::apply_build(pack, content_spec(*build));
    return applied ? content::opener_choices(*applied) : std::vector<content::SpellId>{};
}

}  // namespace

// Puts `name` into a slot without ever doubling a utility that the other slot holds. From (A, B),
// slot 0 with C gives (C, B), slot 0 with B gives (B, A), and slot 0 with A gives the pair back
// unchanged. Slot 0 is the first; any other number means the second.
std::pair<std::string, std::string> place_utility(std::pair<std::string, std::string> pair,
                                                  std::uint64_t slot, const std::string& name) {
    std::optional<std::uint64_t> current;
    if (name == pair.first) {
        current = 0;
    } else if (name == pair.second) {
        current = 1;
    }
    if (current) {
        // The utility is already in the pair, so the only possible change is a swap. An equal pair
        // coming back is how `apply_picked_choice` knows there is nothing to save.
        if (*current != slot) {
            std::swap(pair.first, pair.second);
        }
        return pair;
    }
    (slot == 0 ? pair.first : pair.second) = name;
    return pair;
}

// Turns saved names into the two utilities in effect. Each slot starts at its default position,
// and a saved name replaces it only if the pack still knows that name. One saved name found at
// position 3 gives positions 3 and 1; an unknown first name leaves position 0.
std::pair<std::string, std::string> effective_utilities(const content::Pack& pack,
                                                        const std::vector<std::string>& names) {
    std::array<std::size_t, 2> positions{0, 1};
    // Both limits are needed: a hero may have fewer than two saved names, and names beyond the
    // second are ignored.
    for (std::size_t slot = 0; slot < positions.size() && slot < names.size(); ++slot) {
        if (const std::optional<std::uint8_t> at = content::find_utility_index(pack, names[slot])) {
            positions[slot] = *at;
        }
    }
    return {utility_name(pack, positions[0]), utility_name(pack, positions[1])};
}

// For a utility key the answer holds both slots, whichever was asked for, because the pane also
// notes what the other slot has. For the opener it holds one name or none.
std::vector<std::string> current_choices(const content::Pack& pack, const account::Character& hero,
                                         PickerKey key) {
    if (key != opener_key) {
        auto [first, second] = effective_utilities(pack, hero.utilities);
        return {std::move(first), std::move(second)};
    }
    const std::vector<content::SpellId> openers = build_openers(pack, hero);
    // The first opener offered by the build counts as the current one; an opener the pack cannot
    // find is reported as none.
    const content::SpellEntry* first =
        openers.empty() ? nullptr : content::find_spell(pack, openers.front());
    return first != nullptr ? std::vector<std::string>{first->id} : std::vector<std::string>{};
}

// The choices keep the order of their source, the build's openers or the pack's utilities, and
// that is the order of the rows. An unknown class gives no utilities.
std::vector<content::SpellId> picker_choices(const content::Pack& pack,
                                             const account::Character& hero, PickerKey key) {
    if (key == opener_key) {
        return build_openers(pack, hero);
    }
    const std::optional<content::ClassId> class_id =
        content::find_class_by_name(pack, hero.class_name);
    if (!class_id) {
        return {};
    }
    const content::ClassEntry& entry = pack.classes[*class_id];
    std::vector<content::SpellId> choices;
    for (const content::SpellId spell : pack.utilities) {
        const content::SpellEntry* found = content::find_spell(pack, spell);
        // An id without a spell entry is skipped first, since the class test needs the entry.
        if (found != nullptr && content::utility_suits(*found, entry)) {
            choices.push_back(spell);
        }
    }
    return choices;
}

namespace utilities_systems {
namespace {

void pick_choice(Trigger<ui::Pointer<ui::Press>> press, content::SpellId spell,
                 ResMut<UtilityPicker> picker);
void close_dismissed_picker(Trigger<Dismiss> dismiss, PickerKey key, ResMut<UtilityPicker> picker,
                            Res<input::InputState> input,
                            Query<const PickerArrow&, const ui::RelativeCursorPosition&> tabs);
template <class E>
void stop_pane_pointer(Trigger<ui::Pointer<E>> event) {
    event.propagate(false);
}
/// Queues the pane of picker `key` under `parent`.
void spawn_picker_pane(Commands& cmds, Entity parent, PickerKey key,
                       std::span<const content::SpellId> choices,
                       std::span<const std::string> picks, const content::Pack& pack);
/// Despawns every pane and forgets what was shown.
void close_panes(ResMut<UtilityPicker>& picker, const Query<Entity, With<PickerPane>>& panes,
                 Commands& cmds);

}  // namespace

// Brings the pane in line with the picker on every run: it compares what should be shown with what
// was last built and rebuilds the whole pane on a difference, so no row is ever updated in place
// apart from its icon.
void show_utility_picker(UtilitySources sources, Res<Content> content, ResMut<UtilityPicker> picker,
                         Query<Entity, With<InnateBox>> boxes,
                         Query<Entity, With<PickerPane>> panes, Commands cmds) {
    const content::Pack* pack = content->pack.get();
    if (pack == nullptr || !may_pick(as_pointer(sources.session), *sources.editing,
                                     *sources.playing, sources.roster.get())) {
        // The request to open is dropped too; otherwise the pane would spring up by itself once
        // choices become possible again.
        if (picker.get().open) {
            picker->open.reset();
        }
        close_panes(picker, panes, cmds);
        return;
    }
    if (!picker.get().open) {
        close_panes(picker, panes, cmds);
        return;
    }
    const PickerKey key = *picker.get().open;
    // `may_pick` held above, so there is a played hero to dereference.
    const account::Character& hero = *played_hero(*sources.playing, sources.roster.get());
    // These three values decide the pane's content. A roster change that alters the current names,
    // such as heroes fetched again, makes them differ and so rebuilds the pane.
    ShownPicker wanted{hero.class_name, key, current_choices(*pack, hero, key)};
    // The count catches a pane that has vanished although the record still matches, and also a
    // pane that could not be built earlier because the box was missing: it is tried again on the
    // next run.
    if (picker.get().shown == wanted && panes.count() > 0) {
        return;
    }
    // The old pane is removed here and not through `close_panes`, which does nothing while no pane
    // is recorded and would clear a record that is about to be replaced.
    for (const Entity pane : panes) {
        cmds.entity(pane).despawn();
    }
    // Recorded before the box is looked up, so that `close_panes` does its cleanup later even if
    // no pane gets built now.
    picker->shown = wanted;
    Maybe<Entity> box = boxes.get_single();
    if (!box || !content::find_class_by_name(*pack, hero.class_name)) {
        return;
    }
    const std::vector<content::SpellId> choices = picker_choices(*pack, hero, key);
    spawn_picker_pane(cmds, *box, key, choices, wanted.names, *pack);
}

void show_choice_icons(OptResMut<Icons> icons, OptRes<IconSource> source,
                       OptRes<content::visuals::Visuals> visuals,
                       Query<const ChoiceIcon&, ui::ImageNode&> choice_icons) {
    if (!icons || !visuals) {
        return;
    }
    for (auto [choice, image] : choice_icons) {
        // The icon is asked for on every run until it is ready; the bypass keeps that asking from
        // marking the icon store as changed.
        const ImageAnswer icon = spell_icon_image(icons.bypass_change_detection(),
                                                  as_pointer(source), *visuals, choice.spell);
        // Until the icon is ready the row keeps its empty image. The comparison avoids writing the
        // same handle again each frame.
        if (icon.state == ArtState::Ready && image.get().image != icon.image) {
            image->image = icon.image;
        }
    }
}

namespace {

// Only notes the choice. Checking, closing and saving are left to `apply_picked_choice`, which has
// the session and roster at hand; a second press before it runs replaces the first.
void pick_choice(Trigger<ui::Pointer<ui::Press>> press, content::SpellId spell,
                 ResMut<UtilityPicker> picker) {
    press.propagate(false);
    if (press->event.button == ui::PointerButton::Primary) {
        picker->chosen = spell;
    }
}

void close_dismissed_picker(Trigger<Dismiss> /*dismiss*/, PickerKey key,
                            ResMut<UtilityPicker> picker, Res<input::InputState> input,
                            Query<const PickerArrow&, const ui::RelativeCursorPosition&> tabs) {
    // NOTE: a press on the pane's own tab is the tab's to answer (a primary one closes the
    // picker there, a secondary one does nothing), though it falls outside the pane.
    const bool is_press = input->mouse_buttons.just_pressed(input::mouse_buttons::left) ||
                          input->mouse_buttons.just_pressed(input::mouse_buttons::right);
    for (auto [tab, cursor] : tabs) {
        // Without this exception a primary press on the tab could be answered twice: the dismissal
        // would empty `open`, and the tab's toggle would then find it closed and open it again.
        if (is_press && tab.key == key && cursor.is_over_subtree) {
            return;
        }
    }
    // A press on another tab also falls outside this pane. If that tab has already set `open` to
    // its own key, the old pane must not clear it; if the dismissal comes first, the tab sets its
    // key afterwards. Either order ends with the new cell open.
    if (picker.get().open == key) {
        picker->open.reset();
    }
}

void spawn_picker_pane(Commands& cmds, Entity parent, PickerKey key,
                       std::span<const content::SpellId> choices,
                       std::span<const std::string> picks, const content::Pack& pack) {
    ui::Node pane_node;
    pane_node.position_type = ui::PositionType::Absolute;
    pane_node.right = ui::px(0);
    // Offsets count from the innate box: 100 percent places the pane's lower edge at the top of
    // the box, and the margin lifts it 24 pixels more.
    pane_node.bottom = ui::percent(100);
    pane_node.margin.bottom = ui::px(24);
    pane_node.padding = ui::UiRect::all(ui::px(4.4f));
    pane_node.flex_direction = ui::FlexDirection::Column;
    pane_node.row_gap = ui::px(4);
    EntityCommands pane =
        cmds.spawn(pane_node, Backdrop{22.0f}, ui::GlobalZIndex{30}, PickerPane{},
                   Appear::scale(0.97f, 0.12f, 0.08f), Popover{}, Name{"utility picker"});
    pane.set_parent(parent);
    pane.observe([key](Trigger<Dismiss> dismiss, ResMut<UtilityPicker> picker,
                       Res<input::InputState> input,
                       Query<const PickerArrow&, const ui::RelativeCursorPosition&> tabs) {
        close_dismissed_picker(dismiss, key, picker, input, tabs);
    });
    pane.observe(stop_pane_pointer<ui::Press>);
    // The rows stop presses themselves but not releases, so a release over a row travels up to the
    // pane and ends here.
    pane.observe(stop_pane_pointer<ui::Release>);
    const Entity root = pane.id();
    spawn_label(cmds, root,
                key == opener_key ? std::string("Stealth Opener")
                                  : fmt::format("Utility {}", key + 1),
                14.0f, picker_look::title_gold);
    // The list of picks has a single entry for the opener, so its mark is read at 0; a utility key
    // is itself the position in the pair.
    const std::size_t chosen_at = key == opener_key ? 0 : key;
    for (const content::SpellId spell : choices) {
        const content::SpellEntry* entry = content::find_spell(pack, spell);
        const std::string id = entry != nullptr ? entry->id : std::string();
        // The range test matters for an opener without a current choice, where `picks` is empty
        // and no row is highlighted.
        const bool is_current = chosen_at < picks.size() && picks[chosen_at] == id;
        ui::Node row_node;
        row_node.width = ui::px(230);
        row_node.padding = ui::UiRect::all(ui::px(4));
        row_node.border = ui::UiRect::all(ui::px(1));
        row_node.align_items = ui::AlignItems::Center;
        row_node.column_gap = ui::px(8);
        EntityCommands row = cmds.spawn(
            row_node,
            ui::BackgroundColor{is_current ? picker_look::chosen_fill : picker_look::row_fill},
            ui::BorderColor::all(is_current ? picker_look::title_gold : picker_look::row_bronze),
            Tip{tip::Spell{spell}}, ui::RelativeCursorPosition{});
        row.set_parent(root);
        row.observe([spell](Trigger<ui::Pointer<ui::Press>> press, ResMut<UtilityPicker> picker) {
            pick_choice(press, spell, picker);
        });
        ui::Node icon_node;
        icon_node.width = ui::px(32);
        icon_node.height = ui::px(32);
        // The image starts empty and `show_choice_icons` fills it through the spell kept in
        // ChoiceIcon. Icon and texts ignore the pointer so that the press belongs to the row.
        cmds.spawn(icon_node, ui::ImageNode{}, ChoiceIcon{spell}, ui::Pickable::ignore())
            .set_parent(row.id());
        ui::Node texts_node;
        texts_node.flex_direction = ui::FlexDirection::Column;
        const Entity texts =
            cmds.spawn(texts_node, ui::Pickable::ignore()).set_parent(row.id()).id();
        spawn_label(cmds, texts, entry != nullptr ? entry->name : std::string(), 14.0f, ui::white);
        if (key == opener_key) {
            continue;
        }
        for (std::size_t at = 0; at < picks.size(); ++at) {
            // With picks (A, B) and key 0, the row of B matches at 1 and reads "In Utility 2", a
            // hint that choosing it swaps the two. The slot's own pick is left out because it is
            // already highlighted.
            if (at != key && picks[at] == id) {
                spawn_label(cmds, texts, fmt::format("In Utility {}", at + 1), 11.0f,
                            picker_look::note_grey);
                break;
            }
        }
    }
}

void close_panes(ResMut<UtilityPicker>& picker, const Query<Entity, With<PickerPane>>& panes,
                 Commands& cmds) {
    // The record doubles as a flag that there may be panes to remove, so frames with the picker
    // closed stop here. Clearing it at the end makes the next opening differ from the record and
    // build a new pane.
    if (!picker.get().shown) {
        return;
    }
    for (const Entity pane : panes) {
        cmds.entity(pane).despawn();
    }
    picker->shown.reset();
}

}  // namespace
}  // namespace utilities_systems
}  // namespace vornhall::play
