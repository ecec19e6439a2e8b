/*
 * Drains the messages that are due and turns them into session state and events. Unreliable
 * datagrams feed the clock and the snapshots; reliable messages pass through take_reliable, which
 * applies the type's rule, runs the matching `take` overload and then hands the message up. Tick
 * events may wait in `match.delayed_events` until the render tick reaches them, and several paths
 * flush that queue early so that events keep their order. Since reset_match_state discards the
 * queue along with the rest of the match, the world changes here flush it first. Times named t_now
 * are seconds on the session's own epoch.
 */
#include "session/receive.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/overloaded.hpp"

#include "protocol/datagram_kind.hpp"
#include "session/snapshots.hpp"

namespace vornhall::session {
namespace {

namespace server = protocol::server;

/// How the session treats one server message type.
template <class Message>
struct KindRule {
    /// The event kind handed up; none for a message the session keeps to itself.
    std::optional<std::uint8_t> event;
    /// Dropped outside a world.
    bool is_world_only = false;
    /// Handed up without the message (it carries nothing).
    bool is_bare = false;
};

/// Every server message type's rule; `kind_rule` finds a type's, so a message type without a
/// rule (or with two) does not compile.
constexpr std::tuple kind_rules{
    KindRule<server::Welcome>{event_kind::welcome},
    KindRule<server::EnterWorld>{event_kind::world_entered},
    KindRule<server::LeftWorld>{event_kind::world_left, false, true},
    KindRule<protocol::ChatLine>{event_kind::chat_line},
    KindRule<server::MatchFound>{event_kind::match_found},
    KindRule<server::Queued>{event_kind::queued},
    KindRule<server::ReadyAnswers>{event_kind::ready_answers},
    KindRule<server::LeftQueue>{event_kind::left_queue},
    KindRule<server::Population>{event_kind::population},
    KindRule<server::Friends>{event_kind::players},
    KindRule<server::Ratings>{event_kind::ratings},
    KindRule<server::SeatedHero>{event_kind::seated_hero, true},
    KindRule<server::Party>{event_kind::party},
    KindRule<server::PartyInvite>{event_kind::party_invite},
    KindRule<server::DuelChallenge>{event_kind::duel_challenge},
    KindRule<server::DuelChallengeOver>{event_kind::duel_challenge_over, false, true},
    KindRule<server::QueueRefused>{event_kind::queue_refused},
    KindRule<server::TurnedAway>{event_kind::turned_away},
    KindRule<server::UnitRoster>{event_kind::match_roster, true},
    KindRule<server::Events>{event_kind::tick_events, true},
    KindRule<server::MatchOver>{event_kind::match_over, true},
    KindRule<protocol::ShuffleProgress>{event_kind::shuffle_progress, true},
    KindRule<server::FullSnapshot>{std::nullopt, true},
    KindRule<protocol::Inspected>{event_kind::inspected, true},
    KindRule<server::InspectRefused>{event_kind::inspect_refused, true},
    KindRule<protocol::Titles>{event_kind::titles},
    KindRule<server::LiveMatches>{event_kind::live_matches},
    KindRule<server::Onlookers>{event_kind::crowd, true},
    KindRule<server::WatchRefused>{event_kind::watch_refused},
    KindRule<protocol::LoginLine>{event_kind::login_line},
    KindRule<server::TeamCallout>{event_kind::team_callout, true},
    KindRule<protocol::FishingEvent>{event_kind::fishing_event},
};

// The lookup goes by type at compile time, so the order of the table's entries has no effect.
template <class Message>
constexpr KindRule<Message> kind_rule = std::get<KindRule<Message>>(kind_rules);

/// A queued tick-events message waits at most this long, seconds.
constexpr double delayed_wait_limit = 0.5;

void hand_up(std::vector<SessionEvent>& events, std::uint8_t kind,
             protocol::ServerMessage message) {
    events.push_back(SessionEvent{kind, std::move(message)});
}

void hand_up_tick_events(std::vector<SessionEvent>& events, protocol::server::Events message) {
    hand_up(events, event_kind::tick_events, protocol::ServerMessage{std::move(message)});
}

/// Whether a tick event is handed up at once whatever else holds: a phase change or a ready
/// mark.
bool is_always_urgent(const protocol::SimEvent& event) {
    return std::holds_alternative<protocol::event::Phase>(event) ||
           std::holds_alternative<protocol::event::Ready>(event) ||
           std::holds_alternative<protocol::event::AllReady>(event);
}

/// Updates the started pairs; true when an event added or removed one.
bool track_started_pairs(GameSession& session, const protocol::SimEvent& event) {
    // Pairs are (caster, spell), oldest first. The return value matters to take_tick_events, which
    // hands a message up at once when it changed a pair.
    auto& pairs = session.match.started_pairs;
    const auto remove_pair = [&](std::uint16_t a, std::uint16_t b) {
        const auto it = std::find(pairs.begin(), pairs.end(), std::pair{a, b});
        if (it == pairs.end()) {
            return false;
        }
        pairs.erase(it);
        return true;
    };
    if (const auto* start = std::get_if<protocol::event::CastStart>(&event)) {
        // A start with a zero here is not tracked and also leaves the caster's existing pair
        // alone.
        if (start->fourth == 0) {
            return false;
        }
        // A caster has at most one pair: if (7, 12) is stored and caster 7 starts spell 15, only
        // (7, 15) remains for that caster.
        std::erase_if(pairs, [&](const auto& p) { return p.first == start->caster; });
        // New pairs go to the back, so at capacity the front one, the oldest, makes room.
        if (pairs.size() >= started_pairs_capacity) {
            pairs.erase(pairs.begin());
        }
        pairs.emplace_back(start->caster, start->spell);
        return true;
    }
    if (const auto* ended = std::get_if<protocol::event::CasterEvent<2>>(&event)) {
        return remove_pair(ended->caster, ended->second);
    }
    if (const auto* refused = std::get_if<protocol::event::Refused>(&event)) {
        // The exact pair must match. A refusal of a spell that was not tracked removes nothing and
        // returns false, so it does not make the message urgent by itself.
        return remove_pair(refused->unit, refused->spell);
    }
    if (const auto* interrupted = std::get_if<protocol::event::Interrupted>(&event)) {
        return remove_pair(interrupted->unit, interrupted->spell);
    }
    return false;
}

void enter_world(GameSession& session, const protocol::server::EnterWorld& entry,
                 const net::ReceivedMessage& frame, double t_now,
                 std::vector<SessionEvent>& events) {
    // Must come before the reset, which would throw the waiting events away. They also reach the
    // caller ahead of the world_entered event.
    flush_delayed_events(session, events);
    reset_match_state(session);
    const std::size_t arena = entry.map.value;
    // An arena index beyond the content is logged, and the shapes from before stay in use, so
    // entering the world still goes on.
    if (session.content && arena < session.content->arenas.size()) {
        session.shapes = sim::build_zizor_shapes(session.content->arenas[arena]);
    } else {
        log::warn("session", "the world's arena {} is not in the content; keeping the last arena",
                  arena);
    }
    // Has to follow reset_match_state, which resets the same clock and would undo this.
    sync_clock_to_entry(session.clock, entry.tick, t_now);
    session.stall_mark = t_now;
    start_recording(session, entry, frame);
    // From here on world-only messages are accepted. The reset left this empty, so it has to be
    // filled after it.
    session.match.world = entry;
    restart_prediction(session);
}

void leave_world(GameSession& session, const net::ReceivedMessage& frame,
                 std::vector<SessionEvent>& events) {
    // The frame that announced the leaving was already recorded by receive_messages, so it is part
    // of the recording that ends here.
    if (is_recording(session)) {
        end_recording(*session.recorder, frame.received_at);
    }
    // Emptying the list also stops receive_messages from adding the following frames to it.
    session.unrecorded_entry.clear();
    // Same order as on entry: waiting events are handed up before the reset clears their queue.
    flush_delayed_events(session, events);
    reset_match_state(session);
}

// Chooses between handing the message up now and holding it until the picture has caught up with
// its tick. Whichever way it goes, older waiting messages are never overtaken.
void take_tick_events(GameSession& session, protocol::server::Events message, double t_now,
                      std::vector<SessionEvent>& events) {
    bool is_urgent = false;
    const std::optional<std::uint16_t> local = local_unit_id(session);
    for (const protocol::SimEvent& event : message.events) {
        // Called on a line of its own, since inside the condition below short-circuiting would
        // skip it once the message is urgent, and the pairs would miss events.
        const bool changed_pairs = track_started_pairs(session, event);
        is_urgent = is_urgent || is_always_urgent(event) || changed_pairs ||
                    (local && tick_event_names_unit(event, *local));
    }
    // Urgent events push out the waiting ones first, so even those not yet due are handed up early
    // rather than out of order.
    if (is_urgent || !session.delay_tick_events) {
        flush_delayed_events(session, events);
        hand_up_tick_events(events, std::move(message));
        return;
    }
    const std::optional<double> render_tick = render_tick_at(session, t_now);
    // Messages that have become due leave first; the queue may be empty afterwards, which the test
    // below depends on.
    release_delayed_events(session, render_tick.has_value(), render_tick.value_or(0.0), t_now,
                           events);
    // With the server at tick 1000 and a delay of 6, the render tick is 994, so a message for tick
    // 1000 is ahead and one for 990 is not. Without a synced clock nothing counts as ahead.
    const bool is_ahead = render_tick && *render_tick < static_cast<double>(message.tick);
    // A message that is not ahead still has to queue when others wait before it, or it would
    // overtake them.
    if (session.match.delayed_events.empty() && !is_ahead) {
        hand_up_tick_events(events, std::move(message));
        return;
    }
    // When the queue is full the oldest message is handed up early instead of being lost.
    if (session.match.delayed_events.full()) {
        hand_up_tick_events(events, std::move(session.match.delayed_events.front().message));
        session.match.delayed_events.pop_front();
    }
    // Read before the message is moved into the queue entry.
    const std::uint64_t tick = message.tick;
    session.match.delayed_events.push(DelayedEvents{std::move(message), tick, t_now});
}

/// Where a reliable message is taken in.
struct Reception {
    // The references are borrowed for the handling of one message; nothing here owns the session,
    // the frame or the event list.
    GameSession& session;
    const net::ReceivedMessage& frame;
    double t_now = 0.0;
    // Empty when the frame is handled during a stall.
    std::optional<double> arrival;
    std::vector<SessionEvent>& events;
};

/// What follows a message's own work.
enum class Then : std::uint8_t {
    /// The message is handed up as its kind's rule says.
    HandUp,
    /// Nothing more: the work handed up what there was.
    Stop,
};

Then take(Reception& in, server::Welcome& welcome) {
    in.session.welcome = welcome;
    // A login line kept from before does not outlive a new welcome.
    in.session.login_line.reset();
    return Then::HandUp;
}

Then take(Reception& in, server::EnterWorld& entry) {
    // Events flushed in here land in the list before the world_entered event, which take_reliable
    // appends after this returns.
    enter_world(in.session, entry, in.frame, in.t_now, in.events);
    return Then::HandUp;
}

Then take(Reception& in, server::LeftWorld&) {
    leave_world(in.session, in.frame, in.events);
    return Then::HandUp;
}

Then take(Reception& in, server::Friends& players) {
    in.session.player_roster = players;
    return Then::HandUp;
}

Then take(Reception& in, server::SeatedHero& seated) {
    // The world can be dereferenced without a check because this type's rule is world-only and
    // take_reliable has tested it. If the seat is not a hero seat, nothing is stored and the
    // message is still handed up.
    if (auto* hero = std::get_if<protocol::HeroSeat>(&in.session.match.world->seat)) {
        hero->build = seated.build;
        hero->loadout = seated.loadout;
    }
    return Then::HandUp;
}

Then take(Reception& in, server::Party& party) {
    in.session.friends = party.party;
    return Then::HandUp;
}

Then take(Reception& in, server::UnitRoster& roster) {
    flush_delayed_events(in.session, in.events);
    in.session.match.roster = roster;
    // The roster holds the local unit's class, which restart_prediction needs, so it has to be
    // stored first.
    restart_prediction(in.session);
    return Then::HandUp;
}

Then take(Reception& in, server::Events& ticks) {
    take_tick_events(in.session, std::move(ticks), in.t_now, in.events);
    // The message was moved on, either into the events or into the queue, so handing it up again
    // would pass on an emptied one.
    return Then::Stop;
}

Then take(Reception& in, server::MatchOver&) {
    // The match's last tick events must come before its end, even if the render tick has not
    // reached them.
    flush_delayed_events(in.session, in.events);
    return Then::HandUp;
}

Then take(Reception& in, server::FullSnapshot& full) {
    // A full snapshot goes down the same path as the unreliable deltas and produces no event; its
    // rule has no event kind either.
    apply_snapshot(in.session, full.snapshot, in.frame.bytes.size(), in.t_now, in.arrival);
    return Then::Stop;
}

Then take(Reception& in, server::Onlookers& crowd) {
    in.session.match.crowd_roster = crowd;
    return Then::HandUp;
}

Then take(Reception& in, protocol::LoginLine& line) {
    in.session.login_line = line;
    return Then::HandUp;
}

/// Every other kind is only handed up.
template <class Message>
Then take(Reception&, Message&) {
    // Overload resolution prefers a non-template function for the same type, so adding a `take`
    // for a type above is enough to replace this one.
    return Then::HandUp;
}

void take_reliable(Reception in, protocol::ServerMessage message) {
    std::visit(
        [&in]<class Message>(Message& taken) {
            constexpr KindRule<Message> rule = kind_rule<Message>;
            // Tested before `take` runs, so the overloads of world-only types may rely on the
            // world being there. A message that comes too early or too late is dropped without a
            // log line.
            if (rule.is_world_only && !in.session.match.world) {
                return;
            }
            // The work comes first, so whatever it flushes stands before this message's own event.
            if (take(in, taken) == Then::Stop || !rule.event) {
                return;
            }
            if (rule.is_bare) {
                in.events.push_back(SessionEvent{*rule.event, std::monostate{}});
            } else {
                // The message is moved only now; overloads that keep a part of it have already
                // copied that part.
                hand_up(in.events, *rule.event,
                        protocol::ServerMessage{std::in_place_type<Message>, std::move(taken)});
            }
        },
        message);
}

void take_unreliable(GameSession& session, const net::ReceivedMessage& frame, double t_now,
                     bool stalled) {
    // NOTE: each kind is decoded into its own kept value, so a pong between two snapshots
    // leaves the kept snapshot's vectors in place; a failed decode leaves the value as it was
    // and nothing reads it.
    const std::size_t kind = protocol::server_datagram_kind(frame.bytes).value_or(0);
    protocol::ServerDatagram& datagram = session.received_datagrams[kind];
    const std::expected<void, protocol::MessageError> decoded =
        protocol::decode_server_datagram_into(frame.bytes, datagram);
    if (!decoded) {
        log::warn("session", "malformed unreliable message (error: {})",
                  protocol::message_error_text(decoded.error()));
        return;
    }
    // Comes after decoding, so malformed datagrams are logged outside a world too, while
    // well-formed ones are ignored there.
    if (!session.match.world) {
        return;
    }
    if (const auto* pong = std::get_if<protocol::Pong>(&datagram)) {
        // Uses the arrival time of the frame, which a late poll does not change, so the sample is
        // taken during a stall as well.
        add_ping_sample(session.clock, seconds_since_epoch(session, frame.received_at),
                        pong->sent_us, pong->held_us);
        // The clock sample uses t_now, the time of handling. After a stall that lies well behind
        // the arrival and would distort the estimate. A sent_us of 2,500,000 becomes 2.5 s.
        if (!stalled) {
            const double sent = static_cast<double>(pong->sent_us) / 1'000'000.0;
            add_clock_sample(session.clock, sent, t_now, pong->server_tick, pong->tick_fraction);
        }
        return;
    }
    std::optional<double> arrival;
    if (!stalled) {
        arrival = seconds_since_epoch(session, frame.received_at);
    }
    // Pongs have returned above, so the delta is what is expected here. std::get throws for
    // another alternative, so a further datagram kind needs its own branch before this line.
    apply_snapshot(session, std::get<protocol::SnapshotDelta>(datagram), frame.bytes.size(), t_now,
                   arrival);
}

}  // namespace

void receive_messages(GameSession& session, double t_now, bool stalled,
                      std::vector<SessionEvent>& events) {
    // Derived from t_now, so the choice of due messages and the handling below share one instant.
    const net::Clock::time_point now = instant_at(session, t_now);
    // NOTE: frames of an unrecorded entry wait for labels one reception only.
    session.unrecorded_entry.clear();
    while (std::optional<net::ReceivedMessage> frame =
               net::pop_due_messages_at(session.connection, now)) {
        // Set before decoding, so even a malformed message counts as a sign of life from the
        // server.
        session.last_heard = t_now;
        // Frames are recorded before they are decoded, malformed ones included. When not
        // recording, frames are collected only if the list was begun during this call, since it
        // was cleared above.
        if (is_recording(session)) {
            record_frame(*session.recorder, *frame, frame->received_at);
        } else if (!session.unrecorded_entry.empty()) {
            session.unrecorded_entry.push_back(*frame);
        }
        if (frame->unreliable) {
            take_unreliable(session, *frame, t_now, stalled);
            continue;
        }
        std::expected<protocol::ServerMessage, protocol::MessageError> decoded =
            protocol::decode_server_message(frame->bytes);
        if (!decoded) {
            log::warn("session", "malformed reliable message (error: {})",
                      protocol::message_error_text(decoded.error()));
            // One bad message is skipped and the loop goes on with the next.
            continue;
        }
        std::optional<double> arrival;
        if (!stalled) {
            arrival = seconds_since_epoch(session, frame->received_at);
        }
        take_reliable(Reception{session, *frame, t_now, arrival, events}, std::move(*decoded));
    }
}

// Replaces the whole match: world, roster, prediction, started pairs and waiting tick events. A
// caller that still wants those events handed up must flush them first.
void reset_match_state(GameSession& session) {
    session.match = {};
    reset_clock(session.clock);
    session.stats = SessionStats{};
    // The delay belongs to the session and survives the reset, so it is copied back into the fresh
    // statistics.
    session.stats.interpolation_delay = session.interpolation_delay;
}

// Called when a world is entered and when a roster arrives. It does nothing until the local unit,
// the roster and the content are all known, and a repeated call with the same data is harmless to
// the running prediction.
void restart_prediction(GameSession& session) {
    const std::optional<std::uint16_t> unit = local_unit_id(session);
    if (!unit || !session.match.roster || !session.content) {
        return;
    }
    const auto& units = session.match.roster->units;
    const auto entry =
        std::find_if(units.begin(), units.end(),
                     [&](const protocol::RosterEntry& e) { return e.unit == *unit; });
    // A unit that is not listed, or is listed without a class, leaves the prediction as it was.
    if (entry == units.end() || !entry->class_id) {
        return;
    }
    const std::size_t class_id = *entry->class_id;
    if (class_id >= session.content->classes.size()) {
        log::warn("session", "the local unit's class {} is not in the content; not predicting",
                  class_id);
        // Dropped rather than kept, because the old prediction would go on with a radius and speed
        // that no longer belong to the unit.
        session.match.prediction.reset();
        return;
    }
    const ClassMovement body = session.content->classes[class_id];
    // The same unit with the same body keeps its prediction, and with it the pending frames and
    // the visual offset that a new one would lose.
    if (session.match.prediction && session.match.prediction->unit_id == *unit &&
        session.match.prediction->radius == body.radius &&
        session.match.prediction->speed == body.move_speed) {
        return;
    }
    std::expected<Prediction, std::string> made =
        make_prediction(*unit, body.radius, body.move_speed);
    if (!made) {
        log::warn("session", "not predicting the local unit: {}", made.error());
        session.match.prediction.reset();
        return;
    }
    session.match.prediction = std::move(*made);
    // A new prediction has no state of its own. Reconciling with the snapshot already held gives
    // it the chance to start at once instead of waiting for the next one.
    if (const protocol::Snapshot* kept = newest_snapshot(session)) {
        const protocol::Snapshot newest = *kept;
        reconcile_prediction(session, newest);
    }
}

void flush_delayed_events(GameSession& session, std::vector<SessionEvent>& events) {
    // Goes from the oldest to the newest, so the order of arrival is kept. Each message is moved
    // out before its entry is popped; an empty queue adds nothing.
    while (!session.match.delayed_events.empty()) {
        hand_up_tick_events(events, std::move(session.match.delayed_events.front().message));
        session.match.delayed_events.pop_front();
    }
}

void release_delayed_events(GameSession& session, bool synced, double render_tick, double t_now,
                            std::vector<SessionEvent>& events) {
    // With the delay switched off nothing may stay behind, so messages queued earlier are handed
    // up whatever their tick.
    if (!session.delay_tick_events) {
        flush_delayed_events(session, events);
        return;
    }
    while (!session.match.delayed_events.empty()) {
        const DelayedEvents& oldest = session.match.delayed_events.front();
        // All three conditions must hold for a message to wait. One for tick 1000 that arrived at
        // 10.0 s stays while the render tick is 996, but goes at 10.5 s even if the render tick is
        // still short of 1000. An unsynced clock releases it immediately.
        const bool is_waiting = synced && render_tick < static_cast<double>(oldest.tick) &&
                                t_now - oldest.arrival < delayed_wait_limit;
        if (is_waiting) {
            // The first message still waiting stops the loop, so later ones cannot pass it even if
            // they are due.
            return;
        }
        hand_up_tick_events(events, std::move(session.match.delayed_events.front().message));
        session.match.delayed_events.pop_front();
    }
}

bool tick_event_names_unit(const protocol::SimEvent& event, std::uint16_t unit) {
    namespace ev = protocol::event;
    const auto is = [unit](std::uint16_t id) { return id == unit; };
    // An empty optional compares unequal to a plain id, so an absent unit does not match.
    const auto maybe = [unit](const std::optional<std::uint16_t>& id) { return id == unit; };
    // There is no catch-all, so an event type added to the variant needs a handler here before
    // this compiles. Phase and AllReady name no unit; is_always_urgent covers them.
    const Overloaded names_unit{
        [](const ev::Phase&) { return false; },
        [&](const ev::CastStart& e) { return is(e.caster) || maybe(e.target); },
        [&]<std::size_t Kind>(const ev::CasterEvent<Kind>& e) {
            return is(e.caster) || maybe(e.target);
        },
        [&](const ev::ManaBurn& e) { return is(e.source) || is(e.target); },
        [&](const ev::Event5& e) { return is(e.unit); },
        [&](const ev::Refused& e) { return is(e.unit); },
        [&](const ev::Interrupted& e) {
            // Only this alternative of `how` is looked at for a second unit; with the others
            // get_if gives null and just the interrupted unit is compared.
            const auto* by = std::get_if<protocol::Payload<3, std::uint16_t>>(&e.how);
            return is(e.unit) || (by != nullptr && is(by->value));
        },
        [&](const ev::Event8& e) {
            return is(e.unit) || is(e.other_unit) || maybe(e.another_unit);
        },
        [&](const ev::Event9& e) { return is(e.unit); },
        [&](const ev::Damage& e) { return is(e.source) || is(e.target); },
        [&](const ev::Dodge& e) { return is(e.source) || is(e.target); },
        [&](const ev::Heal& e) { return is(e.source) || is(e.target); },
        [&](const ev::Event13& e) { return is(e.unit) || is(e.other_unit); },
        [&]<std::size_t Kind>(const ev::SpellTurned<Kind>& e) {
            return is(e.unit) || is(e.other_unit);
        },
        [&](const ev::Gain& e) { return is(e.unit) || is(e.other_unit); },
        [&](const ev::Event17& e) { return is(e.unit); },
        [&](const ev::Event18& e) { return is(e.unit); },
        [&](const ev::StackDispelled& e) { return is(e.unit); },
        [&](const ev::Event20& e) { return is(e.unit); },
        [&](const ev::Died& e) { return is(e.unit) || maybe(e.killer); },
        [&](const ev::Event22& e) { return is(e.unit); },
        [&]<std::size_t Kind>(const ev::PairEvent<Kind>& e) {
            return is(e.unit) || is(e.other_unit);
        },
        [&](const ev::Ready& e) { return is(e.unit); },
        [](const ev::AllReady&) { return false; },
    };
    return std::visit(names_unit, event);
}

// With t 12.0, an offset of 3.0 and an interval of 0.05 s the tick is 15.0 / 0.05 = 300. The
// number is filled in even when the flag is false, so callers have to test the flag before using
// it.
std::pair<bool, double> server_tick_at(const GameSession& session, double t) {
    return {session.clock.clock_synced,
            (t + session.clock.clock_offset) / session.clock.tick_interval};
}

std::optional<double> render_tick_at(const GameSession& session, double t) {
    const auto [synced, tick] = server_tick_at(session, t);
    if (!synced) {
        return std::nullopt;
    }
    // The delay is counted in ticks, not seconds: server tick 300 with a delay of 6 renders tick
    // 294.
    return tick - session.interpolation_delay;
}

// Converts the instant to seconds on the session's epoch first, the scale on which t_now and the
// clock offset are also expressed.
std::pair<bool, double> server_tick_now(const GameSession& session, net::Clock::time_point now) {
    return server_tick_at(session, seconds_since_epoch(session, now));
}

std::optional<double> render_tick_now(const GameSession& session, net::Clock::time_point now) {
    return render_tick_at(session, seconds_since_epoch(session, now));
}

}  // namespace vornhall::session
