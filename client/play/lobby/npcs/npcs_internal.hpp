#pragma once
// The town NPCs' systems, shared between the plugin's files and the tests (not for other
// features: they read `Talking` and the page markers of `npcs.hpp`).

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/base/open_url.hpp"
#include "client/base/update_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/inspecting.hpp"
#include "client/play/shared/menu_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/unit_motion/npc_motion.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::npcs {

/// A walk to an NPC ends when it has not got this much closer for `longest_stall`, metres.
inline constexpr float least_progress = 0.05f;
/// Seconds without progress after which a walk to an NPC is given up.
inline constexpr float longest_stall = 0.8f;
/// Seconds after which a walk to an NPC is given up.
inline constexpr float longest_walk = 20.0f;
/// The refusal shown when an NPC can't be reached.
inline constexpr std::string_view too_far = "You are too far away";

/// What `feed_npc_motion` keeps between frames.
struct GroundBuilt {
    /// The map index the ground function was built for.
    std::optional<std::uint8_t> map;
    /// The index outside the pack's maps that was last warned about.
    std::optional<std::uint8_t> warned;
};

/// What `keep_one_world_window` saw last frame: whether the dialog, the sheet and the
/// inspect window were open.
struct WindowsSeen {
    bool dialog = false;
    bool sheet = false;
    bool inspect = false;
};

// --- Before the NPC motion ---

/// Sets `NpcClock` from the server's tick (ticks ÷ 30; none without a synced session) and
/// `NpcGround` from the town's arena map, rebuilt when the map changes or it was cleared.
void feed_npc_motion(ecs::NonSend<online::NetState> net, ecs::Res<MatchMap> map,
                     ecs::Res<Content> content, ecs::ResMut<NpcClock> clock,
                     ecs::ResMut<NpcGround> ground, ecs::Local<GroundBuilt> built);

/// The NPC talked to faces the player's ground point, every other faces nothing; a new NPC
/// talked to starts its talk animation.
void turn_npcs_to_talker(ecs::NonSend<online::NetState> net, ecs::Res<Talking> talking,
                         ecs::Query<ecs::Entity, NpcMotion&> npcs,
                         ecs::Local<std::optional<ecs::Entity>> last);

// --- The talk chain, after the NPC motion ---

/// Copies each NPC's ground point and height from its motion when they differ.
void follow_npc_motion(ecs::Query<TownNpc&, const NpcMotion&> npcs);

/// The pointer, the interface under it and the menu.
struct NpcPointer : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// Keeps the NPC under the cursor in `hovered` (written only on a change) and, over one,
/// raises the hand cursor and puts the gold ring at its feet. None while the menu holds the
/// pointer or the pointer is over the interface.
void hover_town_npc(NpcPointer pointer, PickCameras cameras,
                    ecs::Query<ecs::Entity, const TownNpc&> npcs, ecs::ResMut<Talking> talking,
                    ecs::ResMut<WorldCursor> cursor, ecs::ResMut<HoverRing> ring);

/// What a click on a person does: walking, feedback and sound.
struct NpcClickOut : ecs::ParamGroup {
    ecs::ResMut<AutoWalk> walk;
    ecs::ResMut<CastFeedback> feedback;
    ecs::MessageWriter<wc3::SoundCue> cues;
};

/// A click of the orbit camera: on open ground it ends a walk to an NPC; on an NPC within its
/// talk range it starts the talk; farther out the hero walks to it.
void click_town_npc(ecs::Res<Orbit> orbit, ecs::OptRes<toolkit::menu::MenuState> menu,
                    ecs::NonSend<online::NetState> net, ecs::Query<const TownNpc&> npcs,
                    ecs::ResMut<Talking> talking, NpcClickOut out,
                    ecs::OptRes<base::Browser> browser);

/// Follows the walk to an NPC: the target moves with the NPC; on arrival the talk starts;
/// without progress for 0.8 s, or after 20 s, the walk is given up with "You are too far away".
void approach_town_npc(ecs::Res<ecs::Time> time, ecs::NonSend<online::NetState> net,
                       ecs::Query<const TownNpc&> npcs, ecs::ResMut<Talking> talking,
                       ecs::ResMut<AutoWalk> walk, ecs::ResMut<CastFeedback> feedback,
                       ecs::MessageWriter<wc3::SoundCue> cues);

/// Ends the talk when the player is beyond 1.5 × the talk range (or its unit is gone), when
/// the queue is joined while the battlemaster is talked to, or on a close request; mirrors
/// the talk in `WorldDialog::open`.
void check_talk_reach(ecs::NonSend<online::NetState> net, ecs::Res<QueueState> queue,
                      ecs::Query<const TownNpc&> npcs, ecs::ResMut<Talking> talking,
                      ecs::ResMut<menu::WorldDialog> dialog, ecs::Local<bool> was_idle);

/// Opens the dialog window of the NPC talked to (once per talk) and despawns every dialog
/// that no longer belongs to it, running the practice window's `close_hosted` for each. As a
/// talk starts it runs the leaderboard's or the live matches' `open` for their NPCs, and for
/// the practice master the practice window's `open_for` in place of a window.
void show_npc_dialog(ecs::Res<Talking> talking, ecs::OptRes<base::DownloadOffer> offer,
                     ecs::OptRes<account::Session> session, ecs::Query<const TownNpc&> npcs,
                     ecs::Query<ecs::Entity, const NpcDialog&> dialogs, ecs::Commands cmds);

/// Keeps the NPC dialog, the build sheet and the inspect window from being open together:
/// the one opened last asks the others to close.
void keep_one_world_window(ecs::ResMut<menu::WorldDialog> dialog,
                           ecs::ResMut<menu::SheetPanel> sheet,
                           ecs::OptResMut<Inspecting> inspect,
                           ecs::Local<WindowsSeen> seen);

// --- On leaving ---

/// Clears `NpcClock` and `NpcGround` (leaving the town).
void reset_npc_clock(ecs::ResMut<NpcClock> clock, ecs::ResMut<NpcGround> ground);

/// Leaving the town takes the dialog window with it: `WorldDialog` says nothing is open and
/// drops a pending close request, so the match's Escape is not spent on it.
void forget_world_dialog(ecs::ResMut<menu::WorldDialog> dialog);

/// Puts `Talking` back to its default (leaving the world).
void reset_talking(ecs::ResMut<Talking> talking);

/// Adds the plates' chain in the town after the talk chain and `CameraPlaced`:
/// `spawn_npc_plates`, `show_news_marks`, `place_npc_plates` (plates.cpp).
void add_plate_systems(ecs::App& app);

}  // namespace vornhall::play::npcs
