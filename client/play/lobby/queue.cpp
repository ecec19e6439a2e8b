#include "client/play/lobby/queue.hpp"

#include <fmt/format.h>

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/lobby/ready_prompt.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/toolkit/toast.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/sounds/lookups.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

namespace {

using namespace ecs;

void track_answers(MessageReader<online::ServerEvent> events, ResMut<Answers> answers);
void withdraw_stale_attention(Res<QueueState> queue, ResMut<Attention> attention);
void announce_requeue(Res<QueueState> queue, Local<bool> was_at_front,
                      OptRes<content::sounds::ResolvedSounds> sounds,
                      MessageWriter<Toast> toasts, MessageWriter<wc3::SoundCue> cues);

}  // namespace

void QueuePlugin::build(App& app) const {
    // NOTE: each owner of a timed prompt brings the stack; the first one adds it.
    if (!app.is_plugin_added<PromptStackPlugin>()) {
        app.add_plugins(PromptStackPlugin{});
    }
    app.init_resource<QueueState>()
        .init_resource<Answers>()
        .init_resource<Attention>()
        .init_resource<Icons>()
        .add_message<Toast>()
        .add_message<wc3::SoundCue>()
        .add_systems(Update, systems(track_answers, announce_requeue, withdraw_stale_attention))
        .add_systems(Update, chain(show_ready_prompt, fill_prompt_seats)
                                 .after(track_answers)
                                 .run_if(is_in_town_or_stands));
}

std::optional<std::string> describe_queue_status(const QueueState& queue,
                                                 net::Clock::time_point now) {
    if (const auto* found = std::get_if<queue_state::MatchFound>(&queue.state)) {
        return fmt::format("Your {} {} is ready", found->rated ? "rated" : "unrated",
                           protocol::bracket_name(found->bracket));
    }
    const auto* queued = std::get_if<queue_state::Queued>(&queue.state);
    if (queued == nullptr) {
        return std::nullopt;
    }
    const std::chrono::seconds waited =
        now > queued->since
            ? std::chrono::floor<std::chrono::seconds>(now - queued->since)
            : std::chrono::seconds{0};
    const long long seconds = waited.count();
    return fmt::format("{} {} · {}:{:02}", queued->rated ? "Rated" : "Unrated",
                       protocol::bracket_name(queued->bracket), seconds / 60, seconds % 60);
}

wc3::SoundCue interface_cue(std::string name) {
    wc3::SoundCue cue;
    cue.name = std::move(name);
    cue.volume = 1.0f;
    cue.channel = wc3::SoundChannel::Interface;
    return cue;
}

std::optional<wc3::SoundCue> named_interface_cue(const content::sounds::ResolvedSounds* sounds,
                                                 std::string_view name) {
    const content::sounds::FileSound* sound =
        sounds != nullptr ? content::sounds::interface_sound(*sounds, name) : nullptr;
    if (sound == nullptr) {
        return std::nullopt;
    }
    wc3::SoundCue cue = interface_cue(wc3::to_asset_path(sound->file));
    cue.volume = sound->volume;
    return cue;
}

namespace queue {

namespace {

/// Sends `accept` for the found match when it is not accepted yet and a live session exists;
/// whether it was sent.
bool answer_found_match(NonSendMut<online::NetState>& net, const QueueState& queue, bool accept) {
    const auto* found = std::get_if<queue_state::MatchFound>(&queue.state);
    if (found == nullptr || found->answered) {
        return false;
    }
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr) {
        return false;
    }
    session::answer_match_found(*live, accept);
    net.set_changed();
    return true;
}

}  // namespace

void accept(NonSendMut<online::NetState> net, ResMut<QueueState> queue) {
    // NOTE: without a session nothing is marked, so a press once connected still answers.
    if (answer_found_match(net, queue.get(), true)) {
        std::get<queue_state::MatchFound>(queue->state).answered = true;
    }
}

void decline(NonSendMut<online::NetState> net, Res<QueueState> queue) {
    // A decline marks nothing, so whether it could be sent changes nothing here.
    (void)answer_found_match(net, queue.get(), false);
}

}  // namespace queue

namespace {

/// Empties `Answers` with each found match and replaces it with each answers event of the
/// frame, in order.
void track_answers(MessageReader<online::ServerEvent> events, ResMut<Answers> answers) {
    for (const online::ServerEvent& event : events.read()) {
        if (event.event.kind == session::event_kind::match_found) {
            *answers = Answers{};
            continue;
        }
        const auto* ready = message_of<protocol::server::ReadyAnswers>(event.event);
        if (event.event.kind != session::event_kind::ready_answers || ready == nullptr) {
            continue;
        }
        Answers next;
        for (const protocol::ReadySeat& seat : ready->seats) {
            next.team.push_back(TeamSeat{seat.value, seat.ready});
        }
        next.opponents = ready->marks;
        *answers = std::move(next);
    }
}

/// Shows the requeue notice once per return to the front of the queue (when `QueueState`
/// changes into `Queued` with `at_front` from anything else), with the error sound.
void announce_requeue(Res<QueueState> queue, Local<bool> was_at_front,
                      OptRes<content::sounds::ResolvedSounds> sounds,
                      MessageWriter<Toast> toasts, MessageWriter<wc3::SoundCue> cues) {
    if (!queue.is_changed()) {
        return;
    }
    const auto* queued = std::get_if<queue_state::Queued>(&queue.get().state);
    const bool is_at_front = queued != nullptr && queued->at_front;
    if (is_at_front && !*was_at_front) {
        toasts.write(Toast{std::string(requeue_notice), 5.0f, ToastKind::Bad});
        if (sounds && sounds.get().error) {
            cues.write(interface_cue(*sounds.get().error));
        }
    }
    *was_at_front = is_at_front;
}

/// Withdraws the found match's attention request once no match waits, also where the prompt
/// does not run (the between screen, a match), so the window never keeps asking.
void withdraw_stale_attention(Res<QueueState> queue, ResMut<Attention> attention) {
    if (attention.get().match_ready &&
        !std::holds_alternative<queue_state::MatchFound>(queue->state)) {
        attention->match_ready.reset();
    }
}

}  // namespace

}  // namespace vornhall::play
