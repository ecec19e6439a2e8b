#pragma once
// The town's NPCs as the player meets them: the cursor picks the NPC its ray passes closest
// to, a click within the NPC's talk range starts a talk (and the NPC's voice), a click out of
// range walks the hero there by itself, and walking away ends the talk. While a talk lasts the
// NPC faces the player and its dialog window is open: the name, portrait badge, title and
// greeting, the page of its role (battlemaster cards, leaderboard, patch notes, live matches,
// download texts) and its action buttons; the leaderboard and live-match pages ask for their
// lists as they open, and the practice master opens the practice window instead of a dialog.
// The NPCs keep the server's clock and stand on the town's floors.
//
//     // a talk, as the systems keep it
//     if (talking.talking_to) { /* the dialog of that NPC is open */ }
//
// Sections: Plugin -- Resources -- Components -- Page markers -- Operations -- One-shot
// actions

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/node.hpp"

#include "client/account/leaderboard.hpp"
#include "client/play/input/cursor_ray.hpp"
#include "client/play/input/targeting.hpp"
#include "client/play/shared/town_npc.hpp"
#include "protocol/records.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::base {
struct Browser;
struct DownloadOffer;
}  // namespace vornhall::base

namespace vornhall::play {

namespace menu {
struct WorldDialog;
}  // namespace menu

// --- Plugin ---

/// Adds `Talking` (unless present) and `NpcMotionPlugin`; puts
/// `NpcMotionSystems` after `PlaySet::Input`; in the town, before the NPC motion, the clock
/// and ground feed and the talk pose, and after it the chain `follow_npc_motion`,
/// `hover_town_npc`, `click_town_npc`, `approach_town_npc`, `check_talk_reach`,
/// `show_npc_dialog`, with `keep_one_world_window` after the reach
/// check, then the name plates' chain after `CameraPlaced` (plates.hpp); `reset_cursor_icon`,
/// `reset_npc_clock` and `forget_world_dialog` on leaving the town and `reset_talking` on leaving
/// the world.
struct NpcsPlugin {
    void build(ecs::App& app) const;
};

/// The NPCs' talk chain in the town (set): after it the NPC under the cursor, the walk to an
/// NPC and the talk are this frame's, and the open dialog belongs to the NPC talked to.
enum class NpcTalkSet : std::uint8_t {
    Chain = 0,
};

// --- Resources ---

/// The talk with the town's NPCs (resource; all none and zero by default, and again after
/// the world is left).
struct Talking {
    /// The NPC under the cursor.
    std::optional<ecs::Entity> hovered;
    /// The NPC whose dialog is open.
    std::optional<ecs::Entity> talking_to;
    /// The NPC the hero walks to by itself.
    std::optional<ecs::Entity> approaching;
    /// The least distance to `approaching` reached in the walk so far, metres.
    float closest = 0.0f;
    /// Seconds since the walk last got more than 0.05 m closer than `closest`.
    float stalled_for = 0.0f;
    /// Seconds since the walk began.
    float walked_for = 0.0f;
    bool operator==(const Talking&) const = default;
};

/// Who hosts a practice window opened by the practice master: copies of its record's texts.
struct PracticeHost {
    std::string name;
    std::string title;
    std::optional<std::string> portrait;
    bool operator==(const PracticeHost&) const = default;
};

// --- Components ---

/// The NPC a dialog belongs to (component on the dialog's root, or on the bare marker of a
/// practice master's talk).
struct NpcDialog {
    ecs::Entity npc;
};

/// The battlemaster's queued column, hidden at first (marker).
struct QueuedColumn {};
/// The queued line in it (marker).
struct QueuedLine {};
/// The "Leave Queue" label (marker).
struct LeaveLabel {};
/// A join column of the battlemaster's dialog: whether it joins rated (component).
struct JoinColumn {
    bool rated = false;
};
/// The caption under the rated join button (marker).
struct RatedCaption {};

// --- Page markers ---

/// A battlemaster card: its bracket (component on the card's button).
struct Card {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The name text of a card.
struct CardName {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// A card's party-size note, hidden at spawn.
struct TooBig {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The thin line inside a card, hidden at spawn.
struct CardRule {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// A card's "Rated" or "Unrated" line, hidden at spawn.
struct CardLine {
    bool rated = false;
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The count text at the end of a card line.
struct CardCount {
    bool rated = false;
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The note text under the cards (marker).
struct ChoiceNote {};

/// The leaderboard page's parts.
namespace board {
/// A bracket tab (component on the tab's button).
struct Tab {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The row the class filter buttons go into: whether they were put in.
struct ClassRow {
    bool filled = false;
};
/// The row the spec filter buttons go into: the class they were last put in for (none: never
/// filled; an empty class: every class).
struct SpecRow {
    std::optional<std::optional<std::string>> filled_for;
};
/// The scrolling standings list (marker; the account side scrolls it).
using Rows = account::Rows;
/// The player's own standing text (marker).
struct Standing {};
}  // namespace board

/// The scrolling patch-notes page (marker).
struct Page {};

/// The live-match page's parts.
namespace live {
/// A bracket tab (component on the tab's button).
struct Tab {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The count text inside a tab.
struct TabCount {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};
/// The search box, its hint and its text input (markers).
struct SearchFrame {};
struct SearchHint {};
struct SearchField {};
/// The scrolling list of live matches (marker).
struct Rows {};
}  // namespace live

/// The most characters the live-match search takes.
inline constexpr std::size_t live_search_limit = 24;

/// The parchment behind an NPC's greeting.
inline constexpr std::string_view greeting_art = "wow/interface/questframe/questbg.blp";

// --- Operations ---

/// How far out a default NPC can be talked to, metres.
inline constexpr float default_talk_range = 6.0f;

// The NPCs' picking (`npc_ray_hit`, `can_talk_to`, `pick_town_npc`) is the input's
// (`client/play/input/cursor_ray.hpp`), where a world click meets an NPC before a unit.

/// The ground-plane distance from the local unit (as drawn now) to `point`, metres; none
/// without a session or a local unit.
[[nodiscard]] std::optional<float> distance_to_local_unit(const session::GameSession* session,
                                                          net::Clock::time_point now,
                                                          glm::vec2 point);

/// The NPC's talk range, or the default 6 m.
[[nodiscard]] float talk_range_of(const TownNpc& npc) noexcept;

/// Starts talking to `npc`: a `Support` NPC opens the donation page with `browser` and
/// leaves `talking_to` alone, any other becomes `talking_to`; then the NPC's voice answers
/// ("{voice}What" at its head, on the voice channel) when it has one.
void start_talking(ecs::Entity entity, const TownNpc& npc, Talking& talking,
                   ecs::MessageWriter<wc3::SoundCue>& cues, const base::Browser* browser);

/// The cue of an NPC's voice answer: "{voice}What" at its head (1.6 × `scale` above its
/// feet), volume 1, on the voice channel; none for an NPC without a voice.
[[nodiscard]] std::optional<wc3::SoundCue> npc_voice_cue(const TownNpc& npc);

/// The town's floor height under `point` on arena map `map` of `pack`: the highest solid
/// floor's (a ramp's projected onto its axis and clamped at its ends), 0 without a floor.
[[nodiscard]] float npc_ground_height(const content::Pack& pack, std::uint8_t map,
                                      glm::vec2 point) noexcept;

/// Queues the round gold-ringed portrait badge over `parent`'s top-left corner, showing the
/// image `portrait` once the interface image cache has it.
void spawn_gold_frame(ecs::Entity parent, ecs::Commands& cmds, std::string portrait);

/// The root node of a town dialog window: across the screen 140 px from its top, the panel
/// centred and as tall as its content.
[[nodiscard]] ui::Node town_dialog_root_node();

/// Queues the parchment box under `parent` (named `name`) holding `text` in dark ink, its
/// lines centred; the box's entity.
ecs::Entity spawn_parchment(ecs::Commands& cmds, ecs::Entity parent, std::string_view text,
                            std::string name);

/// Queues the page of `role` under the dialog's `content` node: the battlemaster's cards,
/// the leaderboard's tabs, filter rows and table, the patch-notes page, the live matches'
/// tabs, search box and list, the download texts (by `has_download_link` and `is_guest`);
/// nothing for the other roles. Lists, counts and notes start empty, card lines hidden.
void fill_npc_dialog(ecs::Entity content, ecs::Commands& cmds, content::scenery::NpcRole role,
                     bool has_download_link, bool is_guest);

// --- One-shot actions ---

/// The dialog's close button (cached one-shot): asks the open world dialog to close.
void close_dialog(ecs::ResMut<menu::WorldDialog> dialog);

/// The download page's button (cached one-shot): opens the download offer's address in the
/// browser; nothing without an offer.
void download(ecs::OptRes<base::DownloadOffer> offer, ecs::OptRes<base::Browser> browser);

}  // namespace vornhall::play
