/*
 * Draws the replay's drop-down lists of playback speeds and camera choices, and applies the entry
 * clicked. `OpenList` names the list shown, and the systems meet through it: a press elsewhere or
 * a pick sets it to `None`, and its change makes the panel be rebuilt or removed and the buttons'
 * tips be put away or restored. Picks are written to `Watching`, from which the next list built
 * takes its current entry. The panel is built without a position and then placed under its button
 * from the button's computed layout.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color current_border = ui::srgba(1.0f, 0.82f, 0.3f, 1.0f);
constexpr ui::Color clear = ui::srgba(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace look

/// One entry of a list as it is drawn.
struct Entry {
    std::string label;
    ui::Color color = look::gold;
    Pick pick;
    bool is_current = false;
};

// The current entry is found by value: at speed 2.0 a step of 2.0 differs by 0 and is marked. A
// speed that matches no step leaves the list without a marked entry.
std::vector<Entry> speed_entries(float speed) {
    std::vector<Entry> entries;
    for (const float step : speed_steps) {
        const bool is_current = std::abs(step - speed) < std::numeric_limits<float>::epsilon();
        entries.push_back(Entry{speed_text(step), look::gold, Pick{step}, is_current});
    }
    return entries;
}

// Lists "As played" first, then the heroes in the order given, then "Free", so two heroes make
// four entries. A hero without a class key gets the gold of the fixed entries.
std::vector<Entry> camera_entries(CameraChoice now, const std::vector<Hero>& heroes,
                                  const scoreboard::ClassColors* colors) {
    std::vector<Entry> entries;
    const CameraChoice as_played{CameraMode::AsPlayed, 0};
    entries.push_back(Entry{"As played", look::gold, Pick{as_played}, now == as_played});
    for (const Hero& hero : heroes) {
        const CameraChoice follow{CameraMode::Following, hero.unit};
        const ui::Color color =
            hero.class_key ? scoreboard::class_color(colors, *hero.class_key) : look::gold;
        entries.push_back(Entry{hero.name, color, Pick{follow}, now == follow});
    }
    const CameraChoice free{CameraMode::Free, 0};
    entries.push_back(Entry{"Free", look::gold, Pick{free}, now == free});
    return entries;
}

}  // namespace

// A press over a list button or inside a panel leaves the list open here, so that the click can
// still reach the button or entry; `on_pick` closes the list itself after a choice.
void close_lists(ResMut<OpenList> open, OptRes<input::InputState> input,
                 Query<const ui::RelativeCursorPosition&, With<ListButton>> buttons,
                 Query<const ui::RelativeCursorPosition&, With<ListPanel>> panels) {
    const input::InputState& frame_input = input_or_none(input);
    if (open.get().list == ListKind::None || frame_input.mouse_buttons.pressed_this_frame.empty()) {
        return;
    }
    for (const ui::RelativeCursorPosition& cursor : buttons) {
        if (cursor.is_over_subtree) {
            return;
        }
    }
    for (const ui::RelativeCursorPosition& cursor : panels) {
        if (cursor.is_over_subtree) {
            return;
        }
    }
    open->list = ListKind::None;
}

// Works only in frames where `OpenList` changed, so the entries and the current mark are a
// snapshot from that moment. The old layer goes first in every case, which also covers closing and
// switching straight from one list to the other.
void build_list_panel(Res<OpenList> open, Query<const ListButton&> buttons,
                      Query<Entity, With<ListLayer>> panels, ListSources sources,
                      Local<log::Once<>> warned, Commands cmds) {
    if (!open.is_changed()) {
        return;
    }
    for (const Entity panel : panels) {
        cmds.entity(panel).despawn();
    }
    const ListKind list = open->list;
    if (list == ListKind::None) {
        return;
    }
    // Without a button for this list `place_list_panel` would have nothing to place the panel
    // under, so none is built.
    bool has_button = false;
    for (const ListButton& button : buttons) {
        has_button = has_button || button.list == list;
    }
    if (!has_button) {
        return;
    }

    std::vector<Entry> entries;
    if (list == ListKind::Speed) {
        entries = speed_entries(sources.watching->speed);
    } else {
        bool foreign_class = false;
        const std::vector<Hero> heroes =
            watched_heroes(*sources.net, as_pointer(sources.content), &foreign_class);
        // `first()` is asked only once a foreign class was found, so lists without one do not use
        // up the single warning.
        if (foreign_class && warned->first()) {
            log::warn(log_module,
                      "the replay names a class the content does not have; its hero is listed "
                      "without one");
        }
        entries = camera_entries(sources.watching->camera, heroes, as_pointer(sources.colors));
    }

    // NOTE: the UI layer stretches a root over the whole surface, so the panel hangs in a
    // clear full-screen layer of its own that lets the pointer through.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    layer_node.left = ui::px(0);
    layer_node.top = ui::px(0);
    const Entity layer = cmds.spawn(layer_node, ListLayer{}, ReplayUi{}, ui::GlobalZIndex{97},
                                    ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}})
                             .id();
    ui::Node panel_node;
    panel_node.position_type = ui::PositionType::Absolute;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.min_width = ui::px(110);
    panel_node.padding = ui::UiRect::all(ui::px(6));
    panel_node.row_gap = ui::px(2);
    const Entity panel =
        cmds.spawn(panel_node, ListPanel{list}, ReplayUi{}, Backdrop{22.0f},
                   ui::RelativeCursorPosition{},
                   Name{list == ListKind::Speed ? "replay speed list" : "replay camera list"})
            .set_parent(layer)
            .id();
    ui::Node entry_node;
    entry_node.padding = ui::UiRect{ui::px(8), ui::px(8), ui::px(3), ui::px(3)};
    // Every entry has the border, clear unless it is the current one, so marking an entry does not
    // shift its text.
    entry_node.border = ui::UiRect::all(ui::px(1));
    for (Entry& entry : entries) {
        const Entity button =
            cmds.spawn(entry_node, UiButton{},
                       ui::BorderColor::all(entry.is_current ? look::current_border : look::clear),
                       std::move(entry.pick), Name{entry.label})
                .set_parent(panel)
                .observe(on_pick)
                .id();
        // The label is moved only here, after `Name` above has taken its copy. The text ignores
        // the pointer so that the click lands on the button, which carries the `Pick`.
        cmds.spawn(ui::Text{std::move(entry.label)},
                   ui::TextFont{{}, 12.0f, ui::FontWeight::Normal}, ui::TextColor{entry.color},
                   interface_shadow(), ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
                   ui::Pickable::ignore())
            .set_parent(button);
    }
}

// While a button's list is open its tip is kept in `PutAway` and an empty one stands in its place.
// Going from the speed list to the camera list restores the first button's tip and puts away the
// second's in the same pass.
void put_away_tips(Res<OpenList> open,
                   Query<Entity, const ListButton&, Tip&, const PutAway*> buttons, Commands cmds) {
    if (!open.is_changed()) {
        return;
    }
    for (auto [entity, button, tip, kept] : buttons) {
        const bool is_open = open->list != ListKind::None && open->list == button.list;
        if (!is_open) {
            if (kept != nullptr) {
                *tip = kept->kept;
                cmds.entity(entity).remove<PutAway>();
            }
        } else if (kept == nullptr) {
            // Reached only when nothing is kept yet; saving again while the list stays open would
            // overwrite the kept tip with the empty one.
            cmds.entity(entity).insert(PutAway{tip.get()});
            *tip = Tip{};
        }
    }
}

void place_list_panel(
    Query<const ListPanel&, ui::Node&> panels,
    Query<const ListButton&, const ui::ComputedNode&, const ui::UiGlobalTransform&> buttons) {
    for (auto [panel, node] : panels) {
        for (auto [button, computed, global] : buttons) {
            if (button.list != panel.list) {
                continue;
            }
            // Turns the computed layout into the units of `ui::px`. With a factor of 0.5, a button
            // centred at (400, 300) and 120 by 40 in size puts the panel at left (400 - 60) * 0.5
            // = 170 and top (300 + 20) * 0.5 + 4 = 164.
            const float s = computed.inverse_scale_factor;
            const ui::Val left = ui::px((global.translation.x - computed.size.x / 2.0f) * s);
            const ui::Val top = ui::px((global.translation.y + computed.size.y / 2.0f) * s + 4.0f);
            // Written only when it differs, as this runs every frame and the button rarely moves.
            if (node.get().left != left) {
                node->left = left;
            }
            if (node.get().top != top) {
                node->top = top;
            }
            break;
        }
    }
}

// Closing the list through `OpenList` is what removes the panel and brings the tip back. A further
// kind of choice in `Pick` needs its own branch, since `std::get` throws on anything but a
// `CameraChoice`.
void on_pick(Trigger<Clicked> click, Query<const Pick&> picks, ResMut<Watching> watching,
             ResMut<OpenList> open) {
    auto pick = picks.get(click.target());
    if (!pick) {
        return;
    }
    if (const float* speed = std::get_if<float>(&pick->choice)) {
        watching->speed = *speed;
    } else {
        watching->camera = std::get<CameraChoice>(pick->choice);
    }
    open->list = ListKind::None;
}

// The chain lets a press that closes a list take effect before the rebuild, and a panel be built
// before it is placed. The systems read `Watching`, hence the run condition.
void ListsPlugin::build(App& app) const {
    app.init_resource<OpenList>().add_systems(
        Update, chain(close_lists, build_list_panel, put_away_tips, place_list_panel)
                    .in_set(PlaySet::Present)
                    .run_if(resource_exists<Watching>()));
}

}  // namespace vornhall::play::replay
