#pragma once
// The lobby: everything between signing in and fighting in an arena. It follows the player
// between the between screen (`AppState::Lobby`), the town with the lobby laid over it
// (`Town`) and the arena (`Match`) as the server places them, keeps the lobby's shared
// resources and the player's bracket choice (the config file "bracket", kept across
// restarts), queues after a match, leaves a match on request and decides where hero builds
// may be edited.
//
// Sections: Plugin -- Resources -- Components -- Operations -- One-shot actions

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/app/app.hpp"

#include "client/account/session.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/playing_as.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/town_npc.hpp"
#include "content/pack/pack.hpp"
#include "net/message.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/records.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Initialises the lobby's resources (each unless present; `ChosenBracket` from the
/// "bracket" file), adds the lobby's 21 sub-plugins, each once (`BattlemasterPlugin`,
/// `RosterPlugin`, the menu scene's `ScenePlugin`, `SpellbookPlugin`, `TalentsPlugin`,
/// `SheetPlugin`, `QueuePlugin`, `DuelPlugin`, `PracticePlugin`, `LeaderboardPlugin`,
/// `PatchNotesPlugin`, `SyncPlugin`, `SocialPlugin`, `NpcsPlugin`, `DownloadPlugin`,
/// `SpectatePlugin`, `UtilitiesPlugin`, `SupportPlugin`, `BarksPlugin`, `ImportPlugin`,
/// `MicroMenuPlugin`, in that order), the two screens' openers and `LobbySet::Flow`. It
/// registers no one-shot systems: the buttons' actions are cached on their first run.
struct LobbyPlugin {
    void build(ecs::App& app) const;
};

/// The lobby's per-frame chain, in `PlaySet::Session` after the frame's server events are
/// published: the server's events first (`follow_queue_events`), then `update_editing`, then
/// the Match, Lobby and Town rows. After it the frame's events are applied to the lobby's
/// resources and the requested `AppState`.
enum class LobbySet : std::uint8_t {
    Flow = 0,
};

// --- Resources ---

/// What a join request that has not been answered yet asked for.
enum class JoinKind : std::uint8_t {
    /// A place in the arena queue.
    Queue = 0,
    /// A practice match.
    Practice = 1,
};

/// A join request is under way (resource; none: nothing under way). While set no other join
/// is sent; cleared by the server's answer and on entering the lobby or the town.
struct Joining {
    std::optional<JoinKind> kind;
    bool operator==(const Joining&) const = default;
};

/// Why the player's last request did not go through, as a sentence (resource; default none).
struct NotLetIn {
    std::optional<std::string> text;
    bool operator==(const NotLetIn&) const = default;
};

/// The server's last report of the player's place in its login line.
struct LinePlace {
    protocol::LoginLine line;
    /// When the report arrived.
    net::Clock::time_point at{};
    bool operator==(const LinePlace&) const = default;
};

/// The player's place in the login line (resource; default none).
struct InLine {
    std::optional<LinePlace> place;
    bool operator==(const InLine&) const = default;
};

/// The bracket the player queues for (resource; from the "bracket" file, default 2v2).
struct ChosenBracket {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    bool operator==(const ChosenBracket&) const = default;
};

/// Where hero builds may be changed now.
enum class EditPlace : std::uint8_t {
    Nowhere = 0,
    Town = 1,
    /// In an arena before its gates open.
    WarmUp = 2,
};

/// Where hero builds may be changed now (resource; default nowhere); written only on change.
struct Editing {
    EditPlace place = EditPlace::Nowhere;
    bool operator==(const Editing&) const = default;
};

// --- Components ---

/// The lobby screen's root node in the town (marker); the screen's parts are built under it.
struct LobbyRoot {};

/// A part of the lobby's top bar, shown or hidden by the town's NPCs and the queue.
enum class TopPart : std::uint8_t {
    /// The bar itself.
    Bar = 0,
    /// The row of bracket buttons.
    Brackets = 1,
    /// The enter button and its labels.
    Enter = 2,
    /// The practice button.
    Practice = 3,
};

/// A bracket button of the top bar: the bracket it chooses (component).
struct BracketButton {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
};

// --- Operations ---

/// The bracket kept in the "bracket" file (white space around the key allowed); 2v2 when
/// there is no file, it can't be read or it holds anything but a key.
[[nodiscard]] protocol::Bracket read_bracket();

/// Chooses `bracket` (marking `ChosenBracket` changed even when equal) and writes its key as
/// the whole "bracket" file, also when unchanged; a failed write logs WARN "couldn't keep
/// the bracket: {}" and the choice holds for the run.
void keep_bracket(protocol::Bracket bracket, ecs::ResMut<ChosenBracket>& chosen);

/// The hero a join request names: (no name, class 0) without a signed-in `Session`; else the
/// roster's first hero of the selected class, with its class id; none when nothing is
/// selected, the selected class is not in the roster or the pack does not know it.
[[nodiscard]] std::optional<std::pair<std::optional<std::string>, std::uint8_t>>
find_hero_to_play(const account::Session* session, const Roster* roster,
                  const content::Pack& pack);

/// Whether some town NPC has `role`.
[[nodiscard]] bool has_town_npc_role(const ecs::Query<const TownNpc&>& npcs,
                                     content::scenery::NpcRole role);

/// Where builds may be edited in `state` with the connection `net`: the town; an arena of a
/// live session (not a replay) whose newest snapshot is still in the warm-up; else nowhere.
[[nodiscard]] EditPlace editing_rule(AppState state, const online::NetState& net);

/// Whether the top bar's `part` is shown, given the town's NPCs and the queue.
[[nodiscard]] bool is_top_part_shown(TopPart part, bool has_battlemaster,
                                     bool has_practice_master, bool is_queued);

// --- One-shot actions ---

/// What entering writes: joining, refused, who is played and queuing again.
struct ZizorSteps : ecs::ParamGroup {
    ecs::ResMut<Joining> joining;
    ecs::ResMut<NotLetIn> not_let_in;
    ecs::ResMut<PlayingAs> playing_as;
    ecs::ResMut<QueueAgain> again;
};

/// The chosen bracket, who is signed in and the roster.
struct ZizorChoice : ecs::ParamGroup {
    ecs::Res<ChosenBracket> chosen;
    ecs::OptRes<account::Session> session;
    ecs::OptRes<Roster> roster;
};

/// Joins the arena queue with the chosen bracket (rated when `Rated` or for Solo Shuffle)
/// and the hero to play, or leaves the queue while queued (cached one-shot system). Sends
/// nothing while a join is under way, a match waits for an answer or the session has no
/// welcome.
template <bool Rated>
void enter_zizor(ecs::NonSendMut<online::NetState> net, ecs::Res<QueueState> queue,
                 ZizorSteps steps, ZizorChoice choice, ecs::Res<Content> content);

}  // namespace vornhall::play
