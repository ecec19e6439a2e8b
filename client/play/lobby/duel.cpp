/*
 * Keeps at most one challenge in the `Challenge` resource and derives the prompt from it.
 * `track_challenge` fills and empties the resource from server events, `accept` and `decline`
 * change it on the player's answer, and `show_duel_prompt` only reads it. The answer functions
 * never touch the prompt: once the resource is empty, the next run of `show_duel_prompt` despawns
 * the widgets. Enter, Escape and the two buttons all end in the same `accept` and `decline`, so
 * the checks in `answer_challenge` hold for each of them.
 */
#include "client/play/lobby/duel.hpp"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/base/play_set.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/window.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/lookups.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void withdraw_duel_attention(Res<State<AppState>> app, ResMut<Attention> attention);

void spawn_duel_prompt(Commands& cmds, const std::string& challenger);

}  // namespace

void DuelPlugin::build(App& app) const {
    // NOTE: each owner of a timed prompt brings the stack; the first one adds it.
    if (!app.is_plugin_added<PromptStackPlugin>()) {
        app.add_plugins(PromptStackPlugin{});
    }
    // `track_challenge` gets no state condition here, unlike `show_duel_prompt`, so holding a
    // challenge does not depend on its prompt being visible. Running after `Publish` lets it read
    // events in the frame that published them.
    app.init_resource<Challenge>()
        .init_resource<Attention>()
        .add_message<wc3::SoundCue>()
        .add_systems(
            Update, system(track_challenge).in_set(PlaySet::Session).after(online::NetSet::Publish))
        .add_systems(
            Update,
            system(show_duel_prompt).in_set(PlaySet::Present).run_if(in_state(AppState::Town)))
        // NOTE: in every state, since the between screen and a match show no duel prompt.
        .add_systems(Update, withdraw_duel_attention);
}

std::string duel_title(std::string_view challenger) {
    // The prompt's title and the attention request both take their text from here, so the two
    // agree.
    return fmt::format("{} challenges you to a duel!", challenger);
}

namespace duel {

namespace {

/// Sends `accept` for the held challenge when one waits unaccepted and a live session exists;
/// whether it was sent.
bool answer_challenge(NonSendMut<online::NetState>& net, const Challenge& challenge, bool accept) {
    // An accepted challenge takes no second answer: pressing Enter after clicking "Accept" sends
    // nothing more, and a late "Decline" has no effect.
    if (!challenge.pending || challenge.pending->answered) {
        return false;
    }
    // The lookup bypasses change detection so that a failed attempt leaves `NetState` unmarked; it
    // is marked by hand below, once an answer has gone out.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr) {
        return false;
    }
    session::answer_duel(*live, accept);
    net.set_changed();
    return true;
}

}  // namespace

void accept(NonSendMut<online::NetState> net, ResMut<Challenge> challenge) {
    if (answer_challenge(net, challenge.get(), true)) {
        // A true result means `pending` holds a value, so it can be dereferenced without another
        // check.
        challenge->pending->answered = true;
    }
}

void decline(NonSendMut<online::NetState> net, ResMut<Challenge> challenge) {
    if (answer_challenge(net, challenge.get(), false)) {
        // Emptied only when the refusal was sent. Without a live session the challenge stays held
        // and its prompt remains until the deadline.
        challenge->pending.reset();
    }
}

}  // namespace duel

void track_challenge(MessageReader<online::ServerEvent> events, OptRes<Ignored> ignored,
                     OptRes<content::sounds::ResolvedSounds> sounds,
                     NonSendMut<online::NetState> net, ResMut<Challenge> challenge,
                     MessageWriter<wc3::SoundCue> cues) {
    // Order matters: a challenge and its end read in the same run leave nothing held, while the
    // reverse order leaves the new challenge waiting.
    for (const online::ServerEvent& published : events.read()) {
        const session::SessionEvent& event = published.event;
        switch (event.kind) {
            case session::event_kind::world_entered: {
                const auto* entry = message_of<protocol::server::EnterWorld>(event);
                // Entering the town keeps a held challenge; any other world drops it, accepted or
                // not.
                if (entry != nullptr && !entry->town && challenge.get().pending) {
                    challenge->pending.reset();
                }
                break;
            }
            case session::event_kind::duel_challenge_over:
            case session::event_kind::closed:
                // Looking through `get()` first avoids marking the resource changed when there is
                // nothing to empty.
                if (challenge.get().pending) {
                    challenge->pending.reset();
                }
                break;
            case session::event_kind::duel_challenge: {
                const auto* sent = message_of<protocol::server::DuelChallenge>(event);
                if (sent == nullptr) {
                    break;
                }
                if (ignored && is_ignored(ignored.get(), sent->from)) {
                    // NOTE: without a session the challenge is dropped unanswered.
                    if (session::GameSession* live =
                            online::live_session(net.bypass_change_detection())) {
                        session::answer_duel(*live, false);
                        net.set_changed();
                    }
                    break;
                }
                // The values follow the field order of `Pending`. The deadline is counted on this
                // client's clock from the moment the event is handled: an `answer_ms` of 30000
                // gives a window of 30 s ending 30 s from now. The final false also clears an
                // earlier acceptance.
                challenge->pending = duel::Pending{
                    sent->from, answer_deadline(clock_now(net.get()), sent->answer_ms),
                    answer_window(sent->answer_ms), false};
                // The sound is optional: when no cue is found, the challenge is held all the same.
                if (std::optional<wc3::SoundCue> cue =
                        named_interface_cue(as_pointer(sounds), "duel")) {
                    cues.write(std::move(*cue));
                }
                break;
            }
            default:
                break;
        }
    }
}

void show_duel_prompt(Res<Challenge> challenge, ResMut<Attention> attention,
                      NonSend<online::NetState> net, DuelWidgets widgets, Hierarchy hierarchy,
                      Commands cmds) {
    const std::optional<duel::Pending>& pending = challenge->pending;
    const net::Clock::time_point now = clock_now(net.get());
    // Acceptance outlives the deadline, because the prompt then waits for the server and not for
    // the player. An unanswered challenge stops being wanted at the exact deadline, but it is only
    // hidden here; the resource keeps it.
    const bool is_wanted = pending && (pending->answered || pending->deadline > now);
    const std::optional<std::string> title =
        is_wanted && !pending->answered
            ? std::optional<std::string>(duel_title(pending->challenger))
            : std::nullopt;
    // The title is none once the challenge is accepted, so the attention request ends while the
    // prompt itself stays.
    if (attention.get().duel_challenge != title) {
        attention->duel_challenge = title;
    }
    std::optional<Entity> current;
    // Keeps the first prompt that names the held challenger and despawns the others, duplicates
    // included. With nothing wanted, every prompt goes. A repeated challenge from the same player
    // therefore reuses the standing prompt with a new countdown.
    for (auto [entity, prompt] : widgets.prompts) {
        if (is_wanted && !current && prompt.challenger == pending->challenger) {
            current = entity;
        } else {
            cmds.entity(entity).despawn();
        }
    }
    if (!is_wanted) {
        return;
    }
    // A prompt queued now is not yet in the queries, so filling its line and bar has to wait for a
    // later run.
    if (!current) {
        spawn_duel_prompt(cmds, pending->challenger);
        return;
    }
    const float remaining = remaining_seconds(pending->deadline, now);
    const std::string line = pending->answered
                                 ? std::string("Entering the arena\u2026")
                                 : fmt::format("An unrated 1v1 in the arena. Answer within {} s.",
                                               shown_seconds(remaining));
    for (auto text : widgets.lines) {
        set_text(text, line);
    }
    // `DrainBar` is not specific to duels, unlike the line and button markers, so the search is
    // limited to what lies under this prompt's root.
    set_drain_under(widgets.bars, hierarchy, *current,
                    drain_percent(pending->answered, remaining, pending->window));
    for (auto visibility : widgets.buttons) {
        visibility.set_if_neq(button_visibility(pending->answered));
    }
}

namespace {

/// Withdraws the challenge's attention request while the prompt cannot show (outside the
/// town), so the window does not keep asking for a prompt nobody sees.
void withdraw_duel_attention(Res<State<AppState>> app, ResMut<Attention> attention) {
    // Only the request is withdrawn. The challenge stays held, so a return to the town before the
    // deadline brings back both the request and the prompt.
    if (app->get() != AppState::Town && attention.get().duel_challenge) {
        attention->duel_challenge.reset();
    }
}

/// Queues the whole prompt for `challenger`; its line and bar are written from the next frame.
void spawn_duel_prompt(Commands& cmds, const std::string& challenger) {
    const PromptFrame frame =
        spawn_prompt_frame(cmds, "duel prompt", PromptFrameLook::ranked(prompt_rank::duel));
    // The root stores the challenger's name for the comparison in `show_duel_prompt`.
    // `DespawnOnExit` is needed because that system does not run outside the town and could not
    // remove the prompt there.
    cmds.entity(frame.root)
        .insert(duel::Prompt{challenger}, Confirmable{}, Dismissable{},
                DespawnOnExit<AppState>{AppState::Town})
        .observe(
            [](Trigger<Confirm>, Commands commands) { commands.run_system_cached(duel::accept); })
        .observe(
            [](Trigger<Dismiss>, Commands commands) { commands.run_system_cached(duel::decline); });
    spawn_prompt_text(cmds, frame.panel, duel_title(challenger), 22.0f, prompt_look::gold);
    // Starts empty and carries `PromptLine`, by which `show_duel_prompt` finds it to write the
    // countdown.
    spawn_prompt_text(cmds, frame.panel, "", 14.0f, duel_line_colour).insert(duel::PromptLine{});
    spawn_answer_prompt(ChildSpawner{frame.panel, cmds});
    // The marker sits on the row, so one visibility change covers both buttons after acceptance.
    const Entity row =
        spawn_prompt_button_row(cmds, frame.panel).insert(duel::PromptButtons{}).id();
    spawn_prompt_button(cmds, row, "Accept", false)
        .observe(
            [](Trigger<Clicked>, Commands commands) { commands.run_system_cached(duel::accept); });
    spawn_prompt_button(cmds, row, "Decline", false)
        .observe(
            [](Trigger<Clicked>, Commands commands) { commands.run_system_cached(duel::decline); });
}

}  // namespace

}  // namespace vornhall::play
