#pragma once
// The action bar's systems, observers and builders, shared by the bar's sources and its
// tests. Not for other features: they read the resources of `bar_state.hpp`.

#include <optional>

#include "engine/ecs/ecs.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/hotbar/hotbar.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/moment.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/key_bindings.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::account {
struct Session;
}  // namespace vornhall::account

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
struct Tip;
}  // namespace vornhall::toolkit

namespace vornhall::settings {
struct Settings;
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::play {

struct CastFeedback;
struct Content;
struct Kit;
struct Lockouts;
struct PlayingAs;
struct Spectating;
struct Target;

namespace detail {

// --- Looks ---

namespace bar_look {
inline constexpr ui::Color casting_border = ui::srgba(1.0f, 0.85f, 0.35f, 1.0f);
inline constexpr ui::Color highlight_border = ui::srgba(1.0f, 0.5f, 0.1f, 1.0f);
inline constexpr ui::Color plain_border = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color out_of_reach_tint = ui::srgba(0.8f, 0.1f, 0.1f, 1.0f);
inline constexpr ui::Color wanting_tint = ui::srgba(0.35f, 0.35f, 1.0f, 1.0f);
inline constexpr ui::Color unusable_tint = ui::srgba(0.4f, 0.4f, 0.4f, 1.0f);
inline constexpr ui::Color out_of_reach_key = ui::srgba(1.0f, 0.15f, 0.1f, 1.0f);
inline constexpr ui::Color timer_soon = ui::srgba(1.0f, 0.45f, 0.2f, 1.0f);
inline constexpr ui::Color bind_glow = ui::srgba(0.3f, 0.6f, 1.0f, 0.28f);
inline constexpr ui::Color bind_glow_hovered = ui::srgba(0.45f, 0.8f, 1.0f, 0.6f);
/// A cooldown longer than this (seconds) gets the dark sweep and the gold flash as it ends.
inline constexpr double long_cooldown = 1.6;
}  // namespace bar_look

// --- Construction ---

/// Builds the bar's two boxes, their fourteen slots and the drag ghost.
void spawn_action_bar(ecs::Commands cmds);
/// Spawns slot `key` into `parent` with its children and observers.
void spawn_slot(ecs::Entity parent, ecs::Commands& cmds, SlotNumber key);
void reset_slot_states(ecs::Commands cmds);
void reset_hotbar_order(ecs::Commands cmds);
void reset_dragging(ecs::Commands cmds);
void reset_slot_click(ecs::Commands cmds);
/// Puts the order back to 0 to 7 whenever the server sends the hero's spell list.
void reset_order_for_new_spells(ecs::MessageReader<online::ServerEvent> events,
                                ecs::ResMut<HotbarOrder> order);

// --- Slot state ---

/// Where the slots' icons come from: the visuals, the icon store and its sources.
struct SlotArt : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<SharpImages> sharp;
};

/// The bar's spells: the kit and the order of the match's and the town's bars.
struct SlotBar : ecs::ParamGroup {
    ecs::Res<Kit> kit;
    ecs::Res<HotbarOrder> order;
    ecs::Res<TownBar> town;
};

/// The slots' widgets: frames, icons, key labels, charges and cooldown sweeps.
struct SlotWidgets : ecs::ParamGroup {
    ecs::Query<const SlotFrame&, ui::BorderColor&, Tip&> frames;
    ecs::Query<const SlotIcon&, ui::ImageNode&> slot_icons;
    ecs::Query<const SlotKey&, ui::TextColor&> keys;
    ecs::Query<const SlotCharges&, ui::Text&> charges;
    ecs::Query<const SlotSweep&, ui::BackgroundGradient&> sweeps;
};

/// What a slot's state is read from: the cast feedback, the lockouts and the target.
struct SlotCasting : ecs::ParamGroup {
    ecs::Res<CastFeedback> feedback;
    ecs::OptRes<Lockouts> lockouts;
    ecs::Res<Target> target;
};

/// Works out every slot's spell, highlight, casting flag, usability, charges and cooldown
/// from the newest snapshot and writes the slot entities and `SlotStates`.
void update_slot_states(ecs::NonSend<online::NetState> net, ecs::Res<Content> content, SlotBar bar,
                        SlotCasting casting, SlotArt art, ecs::ResMut<SlotStates> states,
                        ecs::Local<UnknownContent> unknown, SlotWidgets widgets);

// --- Presentation ---

/// Press, ready and highlight flashes, the border's pulse and the slot's scale; in the frame
/// the moment shown was left (`MomentLeft`), no flash runs on.
void animate_slot_fx(ecs::Res<ecs::Time> time, ecs::OptRes<MomentLeft> moment,
                     ecs::Res<SlotStates> states, ecs::Res<SlotClick> click,
                     ecs::Res<Settings> settings, ecs::Res<input::InputState> input,
                     ecs::Res<Wheel> wheel,
                     ecs::Query<const SlotFrame&, SlotFx&, ui::UiTransform&, ui::BorderColor&,
                                const ui::Interaction*> frames,
                     ecs::Query<const SlotLight&, ui::BackgroundColor&> lights);
/// The blue glow of quick keybind mode, brighter on the slot under the cursor.
void show_bind_glow(
    ecs::OptRes<toolkit::menu::MenuState> menu,
    ecs::Query<const SlotFrame&, const ui::RelativeCursorPosition&> frames,
    ecs::Query<const BindGlow&, transform::Visibility&, ui::BackgroundColor&> glows);
/// The cooldown timer text and its colour.
void show_slot_timer(ecs::Res<SlotStates> states, ecs::Res<Settings> settings,
                     ecs::Query<const SlotTimer&, ui::Text&, ui::TextColor&> timers);
/// The key bound to each slot on its nine key label texts.
void label_slot_keys(ecs::Res<Settings> settings, ecs::Query<const KeyLabel&, ui::Text&> labels);

/// The key label of `binding`: "C", "A", "S" for its modifiers, a "-" after any, then the
/// key's short name ("?" for an unnamed key).
[[nodiscard]] std::string key_label_text(const Binding& binding);

// --- Interaction ---

void press_slot(ecs::Trigger<ui::Pointer<ui::Press>> press, SlotNumber key,
                ecs::ResMut<SlotClick> click);
void release_slot(ecs::Trigger<ui::Pointer<ui::Release>> release, SlotNumber key,
                  ecs::ResMut<SlotClick> click);
void start_slot_drag(ecs::Trigger<ui::Pointer<ui::DragStart>> start, SlotNumber key,
                     ecs::Res<Settings> settings, ecs::Res<input::InputState> input,
                     ecs::ResMut<Dragging> dragging);
void end_slot_drag(ecs::Trigger<ui::Pointer<ui::DragEnd>> end, ecs::ResMut<Dragging> dragging);
/// Swaps the dropped bar slot with slot `key` and queues the save of the new order.
void drop_on_slot(ecs::Trigger<ui::Pointer<ui::DragDrop>> drop, SlotNumber key,
                  ecs::Res<TownBar> town, ecs::Res<Settings> settings,
                  ecs::Res<input::InputState> input, ecs::Query<const SlotFrame&> frames,
                  ecs::Hierarchy tree, ecs::ResMut<HotbarOrder> order, ecs::ResMut<OrderSave> save,
                  ecs::OptRes<PlayingAs> playing, ecs::NonSend<online::NetState> net,
                  ecs::Res<Content> content);

/// What is dragged and the bars' order.
struct GhostBar : ecs::ParamGroup {
    ecs::Res<Dragging> dragging;
    ecs::Res<HotbarOrder> order;
    ecs::Res<TownBar> town;
};

/// Where the ghost's icon comes from and the interface's scale.
struct GhostArt : ecs::ParamGroup {
    ecs::Res<ui::UiScale> scale;
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
};

/// Moves, fills and shows the drag ghost under the cursor while a bar slot is dragged.
void move_drag_ghost(
    ecs::NonSend<online::NetState> net, GhostBar bar, ecs::Res<input::InputState> input,
    GhostArt art,
    ecs::Query<const DragGhost&, ui::Node&, ui::ImageNode&, transform::Visibility&> ghosts);
/// Shows the innate box's cells the hero can use, and the box when any.
void show_innate_cells(ecs::OptRes<Kit> kit,
                       ecs::Query<const OpenerCell&, ui::Node&> openers,
                       ecs::Query<const InnateCell&, ui::Node&> cells,
                       ecs::Query<const InnateBox&, transform::Visibility&> boxes);

// --- Order saving ---

/// Queues the save of `order` for the hero `playing` names (the last step of a drop in a
/// match): nothing without a hero, a session or its bar list, or with a spell outside the pack.
void queue_order_save(const HotbarOrder& order, const PlayingAs* playing,
                      const session::GameSession* session, const content::Pack* pack,
                      OrderSave& save);
/// Sends queued orders one call at a time and warns of failed calls.
void save_hotbar_order(ecs::ResMut<OrderSave> save, ecs::OptRes<account::Session> session,
                       ecs::OptRes<base::LaunchOptions> options);

}  // namespace detail
}  // namespace vornhall::play
