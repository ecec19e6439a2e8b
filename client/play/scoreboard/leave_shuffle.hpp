#pragma once
// Leaving a Solo Shuffle that still runs is confirmed first. The game menu's "Leave Match" and
// "Exit Game" only record the wish in `menu::LeaveShuffle` while a shuffle runs; this feature
// then shows a prompt over the match: "Leave Solo Shuffle" carries the wish out (the lobby's
// leave, or the application's exit), "Stay" or Escape drops it. The wish is dropped too when
// the shuffle ends or the world is left, and the prompt goes with it.

#include <string_view>

#include "engine/app/app.hpp"

#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/menu_links.hpp"

namespace vornhall::play {

namespace scoreboard {
struct ShuffleStanding;
}  // namespace scoreboard

/// Adds `menu::LeaveShuffle` (kept when present) with its clearing on leaving `InWorld`, and
/// `show_leave_prompt` in `PlaySet::Present`. Needs `scoreboard::ShuffleStanding`,
/// `LeaveRequested` and the application-exit messages.
struct LeaveShufflePlugin {
    void build(ecs::App& app) const;
};

namespace leave_shuffle {

/// Marks the root of the leave prompt; there is at most one.
struct Prompt {
    bool operator==(const Prompt&) const = default;
};

/// One-shot ("Leave Solo Shuffle"): takes the wish, clears it and carries it out: the lobby's
/// leave for `LeaveMatch`, one successful application exit for `ExitGame`.
void leave(ecs::ResMut<menu::LeaveShuffle> wish, ecs::ResMut<LeaveRequested> requested,
           ecs::MessageWriter<ecs::AppExit> exit);

/// One-shot ("Stay", Escape): drops the wish (a write even when none waits).
void stay(ecs::ResMut<menu::LeaveShuffle> wish);

}  // namespace leave_shuffle

/// The prompt's texts.
namespace leave_prompt_text {
inline constexpr std::string_view title = "Leave the Solo Shuffle?";
inline constexpr std::string_view body =
    "You will lose rating for all of its rounds, even those you've won, and it ends for "
    "everyone else.";
inline constexpr std::string_view leave = "Leave Solo Shuffle";
inline constexpr std::string_view stay = "Stay";
}  // namespace leave_prompt_text

/// `PlaySet::Present`: drops a wish when no shuffle runs, and in every frame the wish was
/// written (the same value counts) rebuilds the prompt: gone for none, afresh for a wish.
void show_leave_prompt(ecs::ResMut<menu::LeaveShuffle> leave,
                       ecs::Res<scoreboard::ShuffleStanding> standing,
                       ecs::Query<ecs::Entity, ecs::With<leave_shuffle::Prompt>> prompts,
                       ecs::Commands cmds);

}  // namespace vornhall::play
