/*
 * Plays bows from two sources, the local player's asks and the server's emote chat lines, which
 * meet in `gesture_unit`. An ask bows the local unit without waiting for the server and may also
 * send a request; a chat line bows whichever unit spoke it. Both only start or restart a
 * `wc3::Gesture` on the unit's entity, and `advance_gestures` runs last in the chain to step it.
 */
#include "client/play/unit_motion/emote.hpp"

#include <optional>
#include <variant>

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/records.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void make_emotes(MessageReader<MakeEmote> asks, NonSendMut<online::NetState> net,
                 OptRes<Target> target, BowingUnits units, Commands cmds);
void show_emotes(MessageReader<online::ServerEvent> events, BowingUnits units, Commands cmds);

/// The chat channel of the server's emote lines.
constexpr protocol::ChatChannel emote_channel = protocol::ChatChannel::Plain;

}  // namespace

void EmotePlugin::build(App& app) const {
    app.add_message<MakeEmote>().add_systems(
        Update, chain(make_emotes, show_emotes, wc3::advance_gestures).in_set(PlaySet::Present));
}

// Searches the scene linearly and stops at the first match. The running gesture, if there is one,
// is handed over so the new bow can blend from it; a null pointer means the unit has none yet.
void gesture_unit(Commands& cmds, BowingUnits& units, std::uint16_t unit) {
    for (auto [entity, shown, gesture] : units) {
        if (shown.unit != unit) {
            continue;
        }
        if (gesture) {
            wc3::blend_gesture(cmds, entity, &*gesture, wc3::BOW);
        } else {
            wc3::blend_gesture(cmds, entity, nullptr, wc3::BOW);
        }
        return;
    }
}

namespace {

void make_emotes(MessageReader<MakeEmote> asks, NonSendMut<online::NetState> net,
                 OptRes<Target> target, BowingUnits units, Commands cmds) {
    // The session is fetched past change detection, so looking it up each frame does not mark
    // `NetState` as changed.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    const std::optional<std::uint16_t> local =
        live != nullptr ? session::local_unit_id(*live) : std::nullopt;
    // NOTE: without a local unit the asks stay unread and expire with the message buffer.
    if (!local) {
        return;
    }
    // NOTE: no target and one's own unit targeted both bow only on this client.
    const std::uint16_t aimed = target && target->unit ? *target->unit : *local;
    // Each ask counts by itself: two in one frame blend the bow twice and, with another unit
    // targeted, send two requests.
    for (const MakeEmote& ask : asks.read()) {
        (void)ask;
        gesture_unit(cmds, units, *local);
        if (aimed != *local) {
            session::send_emote(*live, aimed);
        }
    }
}

void show_emotes(MessageReader<online::ServerEvent> events, BowingUnits units, Commands cmds) {
    for (const online::ServerEvent& event : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        const auto* line = message != nullptr ? std::get_if<protocol::ChatLine>(message) : nullptr;
        // Lines without a speaking unit are skipped. The local unit is not filtered out, so a line
        // naming it blends its bow again.
        if (line != nullptr && line->channel == emote_channel && line->speaker_unit) {
            gesture_unit(cmds, units, *line->speaker_unit);
        }
    }
}

}  // namespace

}  // namespace vornhall::play
