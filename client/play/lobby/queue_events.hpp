#pragma once
// The one place where the server's word on where the player is becomes the client's state:
// the login line, a world entered or left, the queue's events, being turned away and the
// connection's end move `AppState` and write the lobby's resources and `QueueState`. The
// lobby's plugin runs it first in its chain, after the frame's `ServerEvent`s are published.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/app/app.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/toast.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "net/message.hpp"

namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::play {

/// Where joining the queue stands: joining, refused, in line and the queue.
struct QueueSteps : ecs::ParamGroup {
    ecs::ResMut<Joining> joining;
    ecs::ResMut<NotLetIn> not_let_in;
    ecs::ResMut<InLine> in_line;
    ecs::ResMut<QueueState> queue;
};

/// The sounds and toasts a queue event gives.
struct QueueNotices : ecs::ParamGroup {
    ecs::OptRes<content::sounds::ResolvedSounds> sounds;
    ecs::OptRes<base::LaunchOptions> options;
    ecs::MessageWriter<wc3::SoundCue> cues;
    ecs::MessageWriter<Toast> toasts;
};

/// Applies the frame's server events in order: the login line (`InLine`), a world entered
/// in the lobby (Town or Match; a seat of one's own in an arena ends the queue), the world
/// left in a match or the town (Lobby), queue refusals, queued (a queued event while a match
/// waited for an answer is the return to the front), a found match (its sound, and at once an
/// acceptance when started with autoplay), leaving the queue (a bad-news toast and
/// `NotLetIn`), a session the server ended (its file deleted, `Session` removed, SignIn) and
/// the connection's end (Lobby from the town unless reconnecting). Writes nothing in a frame
/// without events.
void follow_queue_events(ecs::MessageReader<online::ServerEvent> events,
                         ecs::Res<ecs::State<AppState>> app,
                         ecs::ResMut<ecs::NextState<AppState>> next, QueueSteps steps,
                         ecs::NonSendMut<online::NetState> net, QueueNotices notices,
                         ecs::Commands cmds);

/// The server message an event carries, when it is a `T`.
template <class T>
[[nodiscard]] const T* message_of(const session::SessionEvent& event) {
    const auto* message = std::get_if<protocol::ServerMessage>(&event.payload);
    return message != nullptr ? std::get_if<T>(message) : nullptr;
}

/// The start of a wait of `waited_ms` that is still going on at `now`: the clock's start
/// when the wait would reach before it.
[[nodiscard]] net::Clock::time_point queued_since(net::Clock::time_point now,
                                                  std::uint64_t waited_ms);

/// `window_ms` after `now`: the clock's end when that lies beyond it.
[[nodiscard]] net::Clock::time_point answer_deadline(net::Clock::time_point now,
                                                     std::uint64_t window_ms);

/// An answer window of `window_ms` as a duration, held to the longest one it can carry.
[[nodiscard]] std::chrono::milliseconds answer_window(std::uint64_t window_ms);

/// The cue of an interface sound: not placed, volume 1, on the interface channel.
[[nodiscard]] wc3::SoundCue interface_cue(std::string name);

/// The interface cue of the sound row `name` of `sounds`: its file as an asset path, at its
/// volume; none without the sounds or such a row.
[[nodiscard]] std::optional<wc3::SoundCue> named_interface_cue(
    const content::sounds::ResolvedSounds* sounds, std::string_view name);

}  // namespace vornhall::play
