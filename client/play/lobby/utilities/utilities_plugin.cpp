// The utilities picker's plugin, its arrow tabs and the applying and saving of a choice; the
// pane is in `utility_picker.cpp`.

#include <numbers>
#include <utility>

#include "engine/app/state.hpp"
#include "engine/core/log.hpp"

#include "client/account/errors.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/utilities/utilities_internal.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {

using namespace ecs;

namespace utilities_systems {
namespace {

constexpr std::string_view log_module = "utilities";

/// Queues the arrow tab of picker `key` over `cell`.
void spawn_picker_arrow(Commands& cmds, Entity cell, PickerKey key,
                        render::Handle<render::Image> arrow);
void toggle_picker(Trigger<ui::Pointer<ui::Press>> press, PickerKey key,
                   ResMut<UtilityPicker> picker);
/// Stops a pointer event from going on to the entity's ancestors.
template <class E>
void stop_pointer(Trigger<ui::Pointer<E>> event) {
    event.propagate(false);
}

}  // namespace
}  // namespace utilities_systems

// Presses only record what the player wants in UtilityPicker: the tab observers set `open` and the
// row observers set `chosen`. The chained systems then act on it once per update, so one press
// travels from choice to save to redrawn tabs and pane in a fixed order.
void UtilitiesPlugin::build(App& app) const {
    using namespace utilities_systems;
    app.init_resource<UtilityPicker>();
    // The order matters. An edit that ended closes the picker before a choice is looked at, so
    // that choice finds no open cell and is dropped. Tabs and pane come after the choice is
    // applied, so they show the closed picker and the changed roster in the same pass.
    app.add_systems(Update, chain(attach_picker_arrows, close_idle_picker, apply_picked_choice,
                                  finish_utility_save, style_picker_arrows, show_utility_picker,
                                  show_choice_icons)
                                .run_if(state_exists<InWorld>())
                                .after(RosterSet::Roster)
                                .in_set(PlaySet::Session));
}

namespace utilities_systems {

// The result points into `roster.heroes`, so it is good only as long as that list is left in
// place.
const account::Character* played_hero(const PlayingAs& playing, const Roster& roster) {
    return playing.class_name ? find_hero(roster.heroes, *playing.class_name) : nullptr;
}

// A true answer also promises that `played_hero` is not null for the same arguments; callers
// dereference it on that promise without a second check.
bool may_pick(const account::Session* session, const Editing& editing, const PlayingAs& playing,
              const Roster& roster) {
    return session != nullptr && editing.place != EditPlace::Nowhere &&
           played_hero(playing, roster) != nullptr;
}

// The Added filters match a cell when it is new, so it gets one tab instead of another on every
// frame.
void attach_picker_arrows(OptRes<OffscreenArt> art,
                          Query<Entity, const UtilitySlot&, Added<UtilitySlot>> slots,
                          Query<Entity, Added<OpenerCell>> openers, Commands cmds) {
    if (!art) {
        return;
    }
    for (auto [cell, slot] : slots) {
        // The slot's index becomes the picker key and later the position in the pair of utilities:
        // index 0 is the first of the pair and is titled "Utility 1".
        spawn_picker_arrow(cmds, cell, slot.index, art->arrow);
    }
    for (const Entity cell : openers) {
        spawn_picker_arrow(cmds, cell, opener_key, art->arrow);
    }
}

void close_idle_picker(Res<Editing> editing, ResMut<UtilityPicker> picker) {
    // The test comes before the reset so that idle frames write nothing to the picker.
    if (editing->place == EditPlace::Nowhere && picker.get().open) {
        picker->open.reset();
    }
}

void apply_picked_choice(Res<PlayingAs> playing, Res<Editing> editing,
                         OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
                         Res<Content> content, ResMut<UtilityPicker> picker,
                         ResMut<Roster> roster) {
    if (!picker.get().chosen) {
        return;
    }
    const content::SpellId chosen = *picker->chosen;
    // The choice and the open cell are both cleared before anything is checked, so a refused
    // choice still closes the picker and is not tried again on the next frame. The key is copied
    // out first because it alone says which cell the choice was for.
    picker->chosen.reset();
    const std::optional<PickerKey> key = picker->open;
    picker->open.reset();
    const content::Pack* pack = content->pack.get();
    const content::SpellEntry* spell = pack ? content::find_spell(*pack, chosen) : nullptr;
    // One save runs at a time: a choice made while another is pending is dropped, not queued.
    // Since `finish_utility_save` runs later in the chain, this holds even on the frame in which
    // the answer is collected.
    if (!key || !options || spell == nullptr ||
        !may_pick(as_pointer(session), *editing, *playing, roster.get()) ||
        picker.get().pending_save) {
        return;
    }
    const account::Character& hero = *played_hero(*playing, roster.get());
    // The name is copied because it serves twice more: to find the same hero through the writable
    // roster and to address the save.
    const std::string class_name = hero.class_name;
    account::CharacterBuild body;
    if (*key == opener_key) {
        // The opener in effect is the first one the applied build offers. Picking it again changes
        // nothing, so no call is made. A new opener is only put in the request; the roster gets it
        // with the server's answer.
        const std::vector<std::string> current = current_choices(*pack, hero, opener_key);
        if (!current.empty() && current.front() == spell->id) {
            return;
        }
        body.opener = spell->id;
    } else {
        // The comparison uses the pair in effect, with defaults filled in, not the raw saved
        // names. A hero with no saved utilities who picks the default already in that slot
        // therefore causes no save.
        const std::pair<std::string, std::string> before =
            effective_utilities(*pack, hero.utilities);
        const std::pair<std::string, std::string> after = place_utility(before, *key, spell->id);
        if (after == before) {
            return;
        }
        // Both slots are sent even if one was picked, because a pick can swap them: with (A, B) in
        // effect, choosing A for key 1 gives (B, A).
        body.utilities = std::vector<std::string>{after.first, after.second};
        // The roster takes the new pair before the server has answered; a failed save is undone by
        // fetching the heroes again in `finish_utility_save`.
        find_hero(roster->heroes, class_name)->utilities = *body.utilities;
    }
    picker->pending_save =
        account::save_character(options->server, session.get(), class_name, body);
}

void finish_utility_save(OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
                         ResMut<UtilityPicker> picker, ResMut<Roster> roster) {
    if (!picker.get().pending_save) {
        return;
    }
    // Polling needs writable access on every frame of the wait; bypassing change detection keeps
    // the wait itself from counting as a change to the picker.
    account::Polled<account::CallResult<account::Character>> polled =
        picker.bypass_change_detection().pending_save->poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    picker->pending_save.reset();
    // NOTE: a call that ended without an answer counts as a lost connection, so later choices
    // are not dropped for good.
    if (polled.state == account::CallState::Gone || !*polled.outcome) {
        // A call that is gone carries no error to read, so its text comes from the fixed Lost
        // trouble instead of the outcome.
        const std::string text = polled.state == account::CallState::Gone
                                     ? account::connection_error_text(account::Trouble::Lost)
                                     : account::connection_error_text(polled.outcome->error());
        log::warn(log_module, "couldn't save the utilities: {}", text);
        // The roster may already show utilities the server did not store, so the heroes are
        // fetched again. Without a session or launch options there is nothing to make that request
        // with.
        if (session && options) {
            reload_characters(*roster, options->server, session.get());
        }
        return;
    }
    // The first star reaches the call's result and the second the hero inside it; both are present
    // here because the failed cases returned above.
    store_saved_hero(*roster, std::move(**polled.outcome));
}

void style_picker_arrows(
    Res<UtilityPicker> picker, Res<Roster> roster, Res<PlayingAs> playing, Res<Editing> editing,
    OptRes<account::Session> session,
    Query<const PickerArrow&, transform::Visibility&, ui::BackgroundColor&> tabs,
    Query<const PickerArrowHead&, ui::ImageNode&> heads) {
    const bool is_shown = may_pick(as_pointer(session), *editing, *playing, roster.get());
    // Inherited, not a forced visible mode, lets a tab stay hidden together with its cell.
    const transform::Visibility::Mode mode =
        is_shown ? transform::Visibility::Mode::Inherited : transform::Visibility::Mode::Hidden;
    const std::optional<PickerKey> open = picker->open;
    for (auto [tab, visibility, fill] : tabs) {
        if (visibility.get().mode != mode) {
            visibility->mode = mode;
        }
        // An empty `open` equals no key, so with the picker closed every tab gets the plain fill.
        // Colours are written only when they differ, which leaves unchanged tabs untouched.
        const ui::Color wanted =
            open == tab.key ? picker_look::tab_open_fill : picker_look::tab_fill;
        if (fill.get().color != wanted) {
            fill->color = wanted;
        }
    }
    // The arrow heads are entities of their own with their own copy of the key, so they are tinted
    // without a lookup through their tab.
    for (auto [head, image] : heads) {
        const ui::Color wanted =
            open == head.key ? picker_look::arrow_open_tint : picker_look::arrow_tint;
        if (image.get().color != wanted) {
            image->color = wanted;
        }
    }
}

namespace {

void spawn_picker_arrow(Commands& cmds, Entity cell, PickerKey key,
                        render::Handle<render::Image> arrow) {
    ui::Node tab_node;
    tab_node.position_type = ui::PositionType::Absolute;
    tab_node.width = ui::px(34);
    tab_node.height = ui::px(20);
    // The left edge goes to the middle of the cell and the margin pulls it back by half the width,
    // 34 / 2 = 17, which centres the tab. Change the width and the margin together.
    tab_node.left = ui::percent(50);
    tab_node.margin.left = ui::px(-17);
    // With a height of 20 the tab's lower edge ends at -26 + 20 = -6, six pixels above the cell.
    tab_node.top = ui::px(-26);
    tab_node.border = ui::UiRect{ui::px(1), ui::px(1), ui::px(1), ui::px(0)};
    tab_node.justify_content = ui::JustifyContent::Center;
    tab_node.align_items = ui::AlignItems::Center;
    ui::BorderRadius corners;
    corners.top_left = ui::px(6);
    corners.top_right = ui::px(6);
    // The tab starts hidden and `style_picker_arrows` reveals it once choices can be made. Its
    // cursor position is read by the pane's dismiss handler, and its z index of 20 keeps it below
    // the pane's 30.
    EntityCommands tab = cmds.spawn(
        tab_node, corners, ui::BackgroundColor{picker_look::tab_fill},
        ui::BorderColor::all(picker_look::tab_border), ui::GlobalZIndex{20},
        transform::Visibility{transform::Visibility::Mode::Hidden}, PickerArrow{key},
        ui::RelativeCursorPosition{}, Tip{tip::Info{tip::InfoKind::Utilities}});
    tab.set_parent(cell);
    tab.observe([key](Trigger<ui::Pointer<ui::Press>> press, ResMut<UtilityPicker> picker) {
        toggle_picker(press, key, picker);
    });
    // The release is stopped like the press, so the cell under the tab sees neither half of the
    // click.
    tab.observe(stop_pointer<ui::Release>);
    ui::Node head_node;
    head_node.width = ui::px(18);
    head_node.height = ui::px(18);
    ui::ImageNode image;
    image.image = arrow;
    image.color = picker_look::arrow_tint;
    ui::UiTransform turned;
    // A quarter turn, about -1.571 radians; the node is square, so the turned image keeps the same
    // bounds.
    turned.rotation = -std::numbers::pi_v<float> / 2.0f;
    // The head ignores the pointer so that a press on the arrow lands on the tab, which has the
    // observer.
    cmds.spawn(head_node, image, turned, ui::Pickable::ignore(), PickerArrowHead{key})
        .set_parent(tab.id());
}

void toggle_picker(Trigger<ui::Pointer<ui::Press>> press, PickerKey key,
                   ResMut<UtilityPicker> picker) {
    // This comes before the button test, so a secondary press does nothing here and does not reach
    // the cell either.
    press.propagate(false);
    if (press->event.button != ui::PointerButton::Primary) {
        return;
    }
    // Pressing the open cell's tab closes the picker, and pressing another moves it there: with
    // key 0 open, tab 1 sets `open` to 1 and a second press on tab 1 empties it. The pane itself
    // follows in `show_utility_picker`.
    if (picker.get().open == key) {
        picker->open.reset();
    } else {
        picker->open = key;
    }
}

}  // namespace
}  // namespace utilities_systems
}  // namespace vornhall::play
