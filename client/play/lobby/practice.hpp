#pragma once
// Practice matches against bots, started alone from the town. The practice window is opened
// by the lobby's "Practice" button (titled "Practice") or by talking to the practice master
// (titled with its name, its portrait and speech on top); in it the player picks a bracket,
// each opponent's class and an arena, and "Start Practice" asks the game server for the match.
// The window is a view of `PracticeDialog`: every choice writes it, and the window's content
// is rebuilt from it on the next frame. The choices outlive the window; only who hosts it and
// whether it is shown change as it opens and closes.
//
//     // what Start sends for a 3v3 against classes 2, 0 and 1 on a random arena
//     StartPractice{.bracket = ThreeVsThree, .picks = {2, 0, 1}, .hero = 4, .map = none}
//
// Sections: Plugin -- Resources -- Components -- Operations -- Systems -- One-shot actions

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "client/account/session.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::toolkit {
struct UiButton;
}  // namespace vornhall::toolkit

namespace vornhall::play {

struct Joining;
struct NotLetIn;
struct PlayingAs;
struct Roster;

namespace menu {
struct WorldDialog;
}  // namespace menu

namespace practice {

// --- Plugin ---

/// Creates `PracticeDialog` (unless present), closes the window on every entry to the town
/// (`reset_practice_dialog`) and runs `show_practice_dialog` then `block_start_while_queued` in
/// the town. The NPC dialog runs `open_for` and `close_hosted` itself.
struct PracticePlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// The arena choice that leaves the arena to the server.
inline constexpr std::uint8_t random_arena = 255;

/// The practice window's state (resource; lives for the whole run, never saved).
struct PracticeDialog {
    /// The town NPC that opened the window; none when the lobby's button did.
    std::optional<PracticeHost> host;
    bool shown = false;
    /// The chosen bracket; the window offers 1v1, 2v2 and 3v3.
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    /// Index into the pack's arena list, or `random_arena`.
    std::uint8_t zizor = random_arena;
    /// Each opponent slot's class, as an index into the pack's class list (taken modulo the
    /// class count where used).
    std::array<std::uint8_t, 3> foes = {0, 1, 0};
    bool operator==(const PracticeDialog&) const = default;
};

/// What Start asks the server for: the bracket, one class per opponent, the hero's class and
/// the arena (none: the server's choice).
using PracticeSettings = protocol::client::StartPractice;

// --- Components ---

/// The practice window's root (marker); its presence stops a second build.
struct Dialog {};
/// The content column whose children are rebuilt (marker).
struct Fields {};
/// The Start button's label (marker): its parent is the Start button.
struct StartLabel {};

// --- Operations ---

/// The opponents of a bracket: 1, 2, 3, and 2 for Solo Shuffle.
[[nodiscard]] std::size_t foe_slots(protocol::Bracket bracket) noexcept;

/// The class count that foe indices wrap around: the pack's classes, clamped to 1 .. 255.
[[nodiscard]] std::uint8_t clamped_class_count(const content::Pack& pack) noexcept;

/// The next class after index `value` among `count` (at least 1), wrapping to 0.
[[nodiscard]] std::uint8_t next_class(std::uint8_t value, std::uint8_t count) noexcept;

/// The class before index `value` among `count` (at least 1), wrapping to the last.
[[nodiscard]] std::uint8_t previous_class(std::uint8_t value, std::uint8_t count) noexcept;

/// The start request of `dialog` for a hero of class `hero` with `class_count` classes.
[[nodiscard]] PracticeSettings practice_settings(const PracticeDialog& dialog, std::uint8_t hero,
                                                 std::uint8_t class_count);

/// The arenas the window offers, by their index in the pack's arena list.
inline constexpr std::array<std::uint8_t, 5> offered_arenas = {0, 1, 4, 5, 6};

/// The Start button's refusal while the player is queued or a match waits.
inline constexpr std::string_view leave_queue_first = "Leave the queue first.";

// --- Systems ---

/// On entering the town: the window is closed (`shown` false, marked changed).
void reset_practice_dialog(ecs::ResMut<PracticeDialog> dialog);

/// Every frame in the town: keeps the window in step with `PracticeDialog`
/// (`show_practice_window`).
void show_practice_dialog(ecs::ResMut<PracticeDialog> dialog, ecs::Res<Content> content,
                          ecs::Query<ecs::Entity, ecs::With<Dialog>> roots,
                          ecs::Query<ecs::Entity, const ecs::Children*, ecs::With<Fields>> fields,
                          ecs::Commands cmds);

/// Every frame in the town: the Start button refuses with `leave_queue_first` while the
/// player is not idle in the queue, and is available otherwise; written only on a change.
void block_start_while_queued(ecs::Res<QueueState> queue,
                              ecs::Query<const ecs::Parent&, ecs::With<StartLabel>> labels,
                              ecs::Query<UiButton&> buttons);

/// The window for `dialog`: despawned while not shown; else the shell when there is no
/// window yet (first frame), then the content under `Fields`, rebuilt whole whenever
/// `changed` or the column is empty.
void show_practice_window(ecs::Commands& cmds, const PracticeDialog& dialog, bool changed,
                          const content::Pack& pack,
                          const ecs::Query<ecs::Entity, ecs::With<Dialog>>& roots,
                          const ecs::Query<ecs::Entity, const ecs::Children*,
                                           ecs::With<Fields>>& fields);

// --- One-shot actions ---

/// The lobby's "Practice" button: toggles the window and drops any host.
void open(ecs::ResMut<PracticeDialog> dialog);

/// The practice master's talk: shows the window hosted by it, replacing any earlier host.
void open_for(ecs::In<PracticeHost> host, ecs::ResMut<PracticeDialog> dialog);

/// The window's close button: closes it, and the practice master's dialog with it.
void cancel(ecs::ResMut<PracticeDialog> dialog, ecs::ResMut<menu::WorldDialog> world_dialog);

/// Run for every NPC dialog that goes: closes a window the practice master hosts.
void close_hosted(ecs::ResMut<PracticeDialog> dialog);

/// Where joining stands: joining, refused, who is played and the queue.
struct PracticeSteps : ecs::ParamGroup {
    ecs::ResMut<Joining> joining;
    ecs::ResMut<NotLetIn> not_let_in;
    ecs::ResMut<PlayingAs> playing_as;
    ecs::Res<QueueState> queue;
};

/// The practice dialog and the world's dialog.
struct PracticeDialogs : ecs::ParamGroup {
    ecs::ResMut<PracticeDialog> dialog;
    ecs::ResMut<menu::WorldDialog> world_dialog;
};

/// "Start Practice": asks the server for the practice match, unless a join is under way, the
/// player is queued, there is no hero to play, no connection or no welcome yet; then closes
/// the window (and the practice master's dialog).
void start(ecs::NonSendMut<online::NetState> net, ecs::OptRes<account::Session> session,
           ecs::OptRes<Roster> roster, ecs::Res<Content> content, PracticeDialogs dialogs,
           PracticeSteps steps);

}  // namespace practice

}  // namespace vornhall::play
