#pragma once
// The found match's ready prompt: while `QueueState` waits for the player's answer a modal
// prompt over the town (or the stands) names the match, shows one seat per player that turns
// gold with the class portrait as each teammate accepts, counts down (urgent from 10 s, with
// one reminder sound), drains its bar and offers "Enter Zizor" (also Enter) and
// "Leave Queue". The window asks for attention until the player accepts. The prompt never
// closes itself at the deadline: it goes when the server ends the found match, and from the
// deadline on, unanswered, it reads 0 s and offers no answer (the buttons hide, Enter does
// nothing), as the window has shut.
// `QueuePlugin` (queue.hpp) registers these systems.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/stands_watching.hpp"
#include "client/toolkit/attention.hpp"
#include "client/toolkit/ui.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::play {

namespace queue {

/// Marker of the ready prompt's root.
struct Prompt {
    bool operator==(const Prompt&) const = default;
};
/// Marker of the prompt's row of seats.
struct PromptSeats {
    bool operator==(const PromptSeats&) const = default;
};
/// Marker of the prompt's countdown or answer count line.
struct PromptLine {
    bool operator==(const PromptLine&) const = default;
};
/// Marker of the row holding "Enter Zizor" and "Leave Queue".
struct PromptButtons {
    bool operator==(const PromptButtons&) const = default;
};

}  // namespace queue

/// The ready prompt's own colours (sRGB).
namespace ready_look {
inline constexpr ui::Color line = ui::srgba(0.92f, 0.92f, 0.92f, 1.0f);
inline constexpr ui::Color urgent = ui::srgba(1.0f, 0.45f, 0.2f, 1.0f);
}  // namespace ready_look

/// From this many shown seconds on down the countdown is urgent and the reminder sounds.
inline constexpr std::uint64_t urgent_seconds = 10;

/// The prompt's title for a found match: "Your rated 2v2 is ready!".
[[nodiscard]] std::string ready_title(const queue_state::MatchFound& found);

/// The number of seats that have accepted, over both sides.
[[nodiscard]] std::size_t count_ready_seats(const Answers& answers);

/// The run condition of the prompt's systems: in the town, or watching from the stands.
[[nodiscard]] bool is_in_town_or_stands(ecs::OptRes<ecs::State<AppState>> app,
                                        ecs::OptRes<Stands> stands);

/// The prompt's parts: lines, buttons and drain bar.
struct PromptWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, ecs::With<queue::Prompt>> prompts;
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<queue::PromptLine>> lines;
    ecs::Query<transform::Visibility&, ecs::With<queue::PromptButtons>> buttons;
    ecs::Query<ecs::Entity, ui::Node&, ecs::With<DrainBar>> bars;
    ecs::Hierarchy hierarchy;
};

/// The sounds and attention the prompt asks for.
struct PromptSounds : ecs::ParamGroup {
    ecs::OptRes<content::sounds::ResolvedSounds> sounds;
    ecs::ResMut<Attention> attention;
    ecs::MessageWriter<wc3::SoundCue> cues;
};

/// Spawns, updates and removes the ready prompt (see the file's comment); the line, bar and
/// buttons of a new prompt are first written on the next frame. `warned` is whether the
/// reminder has sounded for the current prompt.
void show_ready_prompt(ecs::Res<QueueState> queue, ecs::Res<Answers> answers, PromptSounds alerts,
                       ecs::NonSend<online::NetState> net, PromptWidgets widgets,
                       ecs::Local<bool> warned, ecs::Commands cmds);

/// What `fill_prompt_seats` keeps between frames: the classes whose portraits were still on
/// their way at the last rebuild, and the class ids already warned about.
struct SeatMemory {
    std::vector<content::ClassId> waiting;
    log::Once<content::ClassId> warned;
};

/// Where the seats' icons come from.
struct SeatArt : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
};

/// Rebuilds each seat row that is new, or all of them when `Answers` changed or a portrait
/// that was on its way has come: the own side's seats (gold with the class portrait once
/// ready), then "vs" and the other side's seats when there are any. A class id the pack does
/// not hold gets no portrait and one warning.
void fill_prompt_seats(ecs::Res<Answers> answers, SeatArt art,
                       ecs::Query<ecs::Entity, ecs::With<queue::PromptSeats>> rows,
                       ecs::Query<ecs::Entity, ecs::Added<queue::PromptSeats>> added,
                       ecs::Local<SeatMemory> memory, ecs::Commands cmds);

}  // namespace vornhall::play
