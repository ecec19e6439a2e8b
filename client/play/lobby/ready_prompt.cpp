/*
 * Shows a found match to the player and sends back the answer. `show_ready_prompt` follows
 * `QueueState`: it spawns the prompt for a found match, updates its line, bar and buttons, and
 * despawns it in any other state. `fill_prompt_seats` fills the row of seats from `Answers` and
 * keeps its own memory of portraits still on their way. The buttons and Enter run `accept_in_time`
 * or `decline_in_time`, which ask the same `is_answerable` that decides whether the buttons show.
 */
#include "client/play/lobby/ready_prompt.hpp"

#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/queue_events.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/window.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void spawn_ready_prompt(Commands& cmds, const std::string& title);
void accept_in_time(NonSendMut<online::NetState> net, ResMut<QueueState> queue);
void decline_in_time(NonSendMut<online::NetState> net, Res<QueueState> queue);
[[nodiscard]] bool is_answerable(const QueueState& queue, net::Clock::time_point now);
[[nodiscard]] std::string ready_line(const queue_state::MatchFound& found, const Answers& answers,
                                     std::uint64_t seconds);

}  // namespace

std::string ready_title(const queue_state::MatchFound& found) {
    return fmt::format("Your {} {} is ready!", found.rated ? "rated" : "unrated",
                       protocol::bracket_name(found.bracket));
}

// Puts the answers back into the server's message form so that `protocol::count_ready` does the
// counting and the prompt keeps no rule of its own.
std::size_t count_ready_seats(const Answers& answers) {
    protocol::server::ReadyAnswers wire;
    wire.seats.reserve(answers.team.size());
    for (const TeamSeat& seat : answers.team) {
        wire.seats.push_back(protocol::ReadySeat{seat.class_id, seat.ready});
    }
    wire.marks = answers.opponents;
    return protocol::count_ready(wire);
}

// A missing resource counts as no, so with neither present the answer is false.
bool is_in_town_or_stands(OptRes<State<AppState>> app, OptRes<Stands> stands) {
    return (app && app->get() == AppState::Town) || (stands && stands->watching);
}

void show_ready_prompt(Res<QueueState> queue, Res<Answers> answers, PromptSounds alerts,
                       NonSend<online::NetState> net, PromptWidgets widgets, Local<bool> warned,
                       Commands cmds) {
    const auto* found = std::get_if<queue_state::MatchFound>(&queue->state);
    if (found == nullptr) {
        // Any state but a found match ends the prompt and arms the reminder again for the next
        // one. With no prompt up the loop does nothing.
        for (const Entity prompt : widgets.prompts) {
            cmds.entity(prompt).despawn();
        }
        *warned = false;
        // Here and below attention is read through `get()` and written only on a difference, so it
        // isn't touched on every run.
        if (alerts.attention.get().match_ready) {
            alerts.attention->match_ready.reset();
        }
        return;
    }
    // There is no title once the player has accepted, so the comparison below withdraws the call
    // for attention while the prompt itself stays up.
    const std::optional<std::string> title =
        found->answered ? std::nullopt : std::optional<std::string>(ready_title(*found));
    if (alerts.attention.get().match_ready != title) {
        alerts.attention->match_ready = title;
    }
    std::optional<Entity> root;
    for (const Entity prompt : widgets.prompts) {
        root = prompt;
    }
    // The spawn is only queued, so the queries can't find the new line, bar and buttons yet and
    // the rest waits for a later run. The title is written with the spawn and not updated
    // afterwards.
    if (!root) {
        spawn_ready_prompt(cmds, ready_title(*found));
        return;
    }

    const net::Clock::time_point now = clock_now(net.get());
    const float remaining = remaining_seconds(found->deadline, now);
    const std::uint64_t seconds = shown_seconds(remaining);
    // Sounds once, when the shown seconds first reach 10: silent at 11, heard at 10, silent again
    // at 9. The flag is set before the sound is looked up, so a missing sound uses up the reminder
    // too.
    if (!found->answered && seconds <= urgent_seconds && !*warned) {
        *warned = true;
        if (alerts.sounds && alerts.sounds.get().match_found) {
            alerts.cues.write(interface_cue(*alerts.sounds.get().match_found));
        }
    }
    const std::string line = ready_line(*found, answers.get(), seconds);
    // Accepting within the last 10 s gives the line its plain colour back, as it then counts
    // answers and not seconds.
    const ui::Color colour =
        !found->answered && seconds <= urgent_seconds ? ready_look::urgent : ready_look::line;
    for (auto [text, text_colour] : widgets.lines) {
        set_text(text, line);
        set_text_colour(text_colour, colour);
    }
    set_drain_under(widgets.bars, widgets.hierarchy, *root,
                    drain_percent(found->answered, remaining, found->window));
    // NOTE: once the window has shut unanswered neither answer can act any more (the server's
    // window, counted from the sending, shut first), so the prompt offers none while it waits
    // for the server's verdict.
    const bool is_offered = is_answerable(queue.get(), now);
    for (auto visibility : widgets.buttons) {
        visibility.set_if_neq(button_visibility(!is_offered));
    }
}

void fill_prompt_seats(Res<Answers> answers, SeatArt art,
                       Query<Entity, With<queue::PromptSeats>> rows,
                       Query<Entity, Added<queue::PromptSeats>> added, Local<SeatMemory> memory,
                       Commands cmds) {
    // The icons are reached past change detection because this is only a look at them. `waiting`
    // must still hold the classes of the last rebuild here, so it is cleared only afterwards.
    const bool has_art_arrived =
        art.visuals &&
        has_any_portrait_settled(art.icons.bypass_change_detection(), as_pointer(art.source),
                                 art.visuals.get(), memory->waiting);
    const bool is_all = answers.is_changed() || has_art_arrived;
    // Only a rebuild of all rows starts the list afresh; a single new row adds its classes to
    // those the other rows still wait for.
    if (is_all) {
        memory->waiting.clear();
    }
    const content::Pack* pack = art.content ? art.content->pack.get() : nullptr;
    for (const Entity row : rows) {
        if (!is_all && !added.contains(row)) {
            continue;
        }
        cmds.entity(row).despawn_descendants();
        for (const TeamSeat& seat : answers->team) {
            std::optional<render::Handle<render::Image>> portrait;
            const bool is_known =
                pack != nullptr && content::find_class(*pack, seat.class_id) != nullptr;
            // The row is rebuilt with each change of the answers, so the warning is kept to one
            // per class id. A seat that isn't ready shows no portrait and gives no warning.
            if (seat.ready && !is_known && memory->warned.first(seat.class_id)) {
                log::warn("lobby", "a ready seat of a class the pack doesn't hold: {}",
                          seat.class_id);
            }
            // Without the visuals the seat still shows as ready, but has no portrait and isn't put
            // on the waiting list.
            if (seat.ready && is_known && art.visuals) {
                const ImageAnswer answer =
                    class_portrait_image(*art.icons, as_pointer(art.source), art.visuals.get(),
                                         seat.class_id, sharp_of(art.sharp));
                if (answer.state == ArtState::Ready) {
                    portrait = answer.image;
                } else if (answer.state == ArtState::Waiting) {
                    // Remembered so that the portrait's arrival brings a rebuild. An answer that
                    // is neither ready nor waiting is not, and leaves the seat without a portrait.
                    memory->waiting.push_back(seat.class_id);
                }
            }
            spawn_prompt_seat(ChildSpawner{row, cmds}, seat.ready, portrait);
        }
        if (answers->opponents.empty()) {
            continue;
        }
        spawn_prompt_text(cmds, row, "vs", 14.0f, ui::srgba(1.0f, 1.0f, 1.0f, 1.0f));
        // The other side's answers carry only whether each seat is ready, no class, so there is no
        // portrait to look up.
        for (const bool ready : answers->opponents) {
            spawn_prompt_seat(ChildSpawner{row, cmds}, ready, std::nullopt);
        }
    }
}

namespace {

/// Queues the whole prompt; its line, bar and buttons are written from the next frame on.
void spawn_ready_prompt(Commands& cmds, const std::string& title) {
    const PromptFrame frame = spawn_prompt_frame(cmds, "ready prompt");
    // Tied to `InWorld`, so leaving that state removes the prompt without `show_ready_prompt`
    // having to run for it.
    cmds.entity(frame.root)
        .insert(queue::Prompt{}, Confirmable{}, DespawnOnExit<InWorld>{InWorld{}})
        .observe([](Trigger<Confirm>, Commands commands) {
            commands.run_system_cached(accept_in_time);
        });
    spawn_prompt_text(cmds, frame.panel, title, 22.0f, prompt_look::gold);
    ui::Node seats_node;
    seats_node.column_gap = ui::px(6);
    seats_node.align_items = ui::AlignItems::Center;
    // Starts empty: `fill_prompt_seats` finds the new row through `Added` and fills it even when
    // the answers haven't changed.
    cmds.spawn(seats_node, queue::PromptSeats{}).set_parent(frame.panel);
    spawn_prompt_text(cmds, frame.panel, "", 14.0f, ready_look::line).insert(queue::PromptLine{});
    spawn_answer_prompt(ChildSpawner{frame.panel, cmds});
    // The marker sits on the row, so one visibility covers both buttons.
    const Entity row =
        spawn_prompt_button_row(cmds, frame.panel).insert(queue::PromptButtons{}).id();
    spawn_prompt_button(cmds, row, "Enter Zizor", true)
        .observe([](Trigger<Clicked>, Commands commands) {
            commands.run_system_cached(accept_in_time);
        });
    spawn_prompt_button(cmds, row, "Leave Queue", false)
        .observe([](Trigger<Clicked>, Commands commands) {
            commands.run_system_cached(decline_in_time);
        });
}

/// The prompt's "Enter Zizor" and Enter: `queue::accept` while the window is open.
void accept_in_time(NonSendMut<online::NetState> net, ResMut<QueueState> queue) {
    // Asked again at the moment of the answer: the buttons were shown or hidden by an earlier run,
    // and Enter doesn't depend on them being visible.
    if (is_answerable(queue.get(), clock_now(net.get()))) {
        queue::accept(net, queue);
    }
}

/// The prompt's "Leave Queue": `queue::decline` while the window is open.
void decline_in_time(NonSendMut<online::NetState> net, Res<QueueState> queue) {
    if (is_answerable(queue.get(), clock_now(net.get()))) {
        queue::decline(net, queue);
    }
}

/// Whether the prompt still offers its answers at `now`: a found match not yet accepted
/// whose deadline lies ahead.
bool is_answerable(const QueueState& queue, net::Clock::time_point now) {
    const auto* found = std::get_if<queue_state::MatchFound>(&queue.state);
    // The deadline itself is already too late: with a deadline at 30.0 s, 29.9 s can still be
    // answered and 30.0 s can't.
    return found != nullptr && !found->answered && now < found->deadline;
}

/// The line under the seats: the countdown while unanswered, then the answers so far.
std::string ready_line(const queue_state::MatchFound& found, const Answers& answers,
                       std::uint64_t seconds) {
    if (!found.answered) {
        return fmt::format("Enter within {} s, or you leave the queue.", seconds);
    }
    const std::size_t seats = answers.team.size() + answers.opponents.size();
    // The player can have accepted before any seats are known, and "0 of 0 ready" would tell
    // nothing.
    if (seats == 0) {
        return "Waiting for everyone else\u2026";
    }
    // Two own seats with one ready against two with one ready read "2 of 4 ready".
    return fmt::format("{} of {} ready", count_ready_seats(answers), seats);
}

}  // namespace

}  // namespace vornhall::play
