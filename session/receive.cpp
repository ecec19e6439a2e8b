#include "session/receive.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/log.hpp"

#include "session/snapshots.hpp"

namespace vornhall::session {
namespace {

/// Handling of one server message kind.
struct KindRule {
    /// The event kind handed up; -1 for none.
    int event;
    /// Dropped outside a world.
    bool is_world_only;
};

/// By server message kind (0 to 31).
constexpr std::array<KindRule, 32> kind_rules = {{
    {1, false},  {2, false},  {4, false},  {6, false},  {9, false},  {10, false}, {11, false},
    {12, false}, {13, false}, {14, false}, {15, false}, {3, true},   {16, false}, {17, false},
    {18, false}, {19, false}, {5, false},  {30, false}, {20, true},  {21, true},  {22, true},
    {23, true},  {-1, true},  {24, true},  {25, true},  {26, false}, {27, false}, {29, true},
    {28, false}, {0, false},  {7, true},   {8, false},
}};

/// Server message kinds without a payload of their own.
namespace server_kind {
constexpr std::size_t left_world = 2;
}  // namespace server_kind

/// A queued tick-events message waits at most this long, seconds.
constexpr double delayed_wait_limit = 0.5;

void hand_up(std::vector<SessionEvent>& events, std::uint8_t kind,
             protocol::ServerMessage message) {
    events.push_back(SessionEvent{kind, std::move(message)});
}

void hand_up_tick_events(std::vector<SessionEvent>& events, protocol::server::Events message) {
    hand_up(events, event_kind::tick_events, protocol::ServerMessage{std::move(message)});
}

/// Updates the started pairs; true when an event added or removed one.
bool track_started_pairs(GameSession& session, const protocol::SimEvent& event) {
    auto& pairs = session.started_pairs;
    const auto remove_pair = [&](std::uint16_t a, std::uint16_t b) {
        const auto it = std::find(pairs.begin(), pairs.end(), std::pair{a, b});
        if (it == pairs.end()) {
            return false;
        }
        pairs.erase(it);
        return true;
    };
    if (const auto* start = std::get_if<protocol::event::CastStart>(&event)) {
        if (start->fourth == 0) {
            return false;
        }
        std::erase_if(pairs, [&](const auto& p) { return p.first == start->caster; });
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
    flush_delayed_events(session, events);
    reset_match_state(session);
    const std::size_t arena = entry.map.value;
    if (session.content && arena < session.content->arenas.size()) {
        session.shapes = sim::build_zizor_shapes(session.content->arenas[arena]);
    } else {
        log::warn("session", "the world's arena {} is not in the content; keeping the last arena",
                  arena);
    }
    sync_clock_to_entry(session.clock, entry.tick, t_now);
    session.stall_mark = t_now;
    start_recording(session, entry, frame);
    hand_up(events, event_kind::world_entered, protocol::ServerMessage{entry});
    session.world = entry;
    restart_prediction(session);
}

void leave_world(GameSession& session, const net::ReceivedMessage& frame,
                 std::vector<SessionEvent>& events) {
    if (is_recording(session)) {
        end_recording(*session.recorder, frame.received_at);
    }
    flush_delayed_events(session, events);
    reset_match_state(session);
    events.push_back(SessionEvent{event_kind::world_left, std::monostate{}});
}

void take_tick_events(GameSession& session, protocol::server::Events message, double t_now,
                      std::vector<SessionEvent>& events) {
    bool is_urgent = false;
    const std::optional<std::uint16_t> local = local_unit_id(session);
    for (const protocol::SimEvent& event : message.events) {
        const bool changed_pairs = track_started_pairs(session, event);
        const std::size_t kind = event.index();
        is_urgent = is_urgent || kind == 0 || kind == 25 || kind == 26 || changed_pairs ||
                    (local && tick_event_names_unit(event, *local));
    }
    if (is_urgent || !session.delay_tick_events) {
        flush_delayed_events(session, events);
        hand_up_tick_events(events, std::move(message));
        return;
    }
    const std::optional<double> render_tick = render_tick_at(session, t_now);
    release_delayed_events(session, render_tick.has_value(), render_tick.value_or(0.0), t_now,
                           events);
    const bool is_ahead = render_tick && *render_tick < static_cast<double>(message.tick);
    if (session.delayed_events.empty() && !is_ahead) {
        hand_up_tick_events(events, std::move(message));
        return;
    }
    if (session.delayed_events.full()) {
        hand_up_tick_events(events, std::move(session.delayed_events.front().message));
        session.delayed_events.pop_front();
    }
    const std::uint64_t tick = message.tick;
    session.delayed_events.push(DelayedEvents{std::move(message), tick, t_now});
}

void take_reliable(GameSession& session, protocol::ServerMessage message,
                   const net::ReceivedMessage& frame, double t_now, std::optional<double> arrival,
                   std::vector<SessionEvent>& events) {
    const std::size_t frame_size = frame.bytes.size();
    const std::size_t kind = message.index();
    const KindRule rule = kind_rules[kind];
    if (rule.is_world_only && !session.world) {
        return;
    }
    if (auto* welcome = std::get_if<protocol::server::Welcome>(&message)) {
        session.welcome = *welcome;
        session.login_line.reset();
    } else if (auto* entry = std::get_if<protocol::server::EnterWorld>(&message)) {
        enter_world(session, *entry, frame, t_now, events);
        return;
    } else if (kind == server_kind::left_world) {
        leave_world(session, frame, events);
        return;
    } else if (auto* players = std::get_if<protocol::server::Friends>(&message)) {
        session.player_roster = *players;
    } else if (auto* seated = std::get_if<protocol::server::SeatedHero>(&message)) {
        if (auto* hero = std::get_if<protocol::HeroSeat>(&session.world->seat)) {
            hero->build = seated->build;
            hero->loadout = seated->loadout;
        }
    } else if (auto* party = std::get_if<protocol::server::Party>(&message)) {
        session.friends = party->party;
    } else if (auto* roster = std::get_if<protocol::server::UnitRoster>(&message)) {
        flush_delayed_events(session, events);
        session.match_roster = *roster;
        restart_prediction(session);
    } else if (auto* ticks = std::get_if<protocol::server::Events>(&message)) {
        take_tick_events(session, std::move(*ticks), t_now, events);
        return;
    } else if (std::holds_alternative<protocol::server::MatchOver>(message)) {
        flush_delayed_events(session, events);
    } else if (auto* full = std::get_if<protocol::server::FullSnapshot>(&message)) {
        apply_snapshot(session, std::move(full->snapshot), frame_size, t_now, arrival);
        return;
    } else if (auto* crowd = std::get_if<protocol::server::Onlookers>(&message)) {
        session.crowd_roster = *crowd;
    } else if (auto* line = std::get_if<protocol::LoginLine>(&message)) {
        session.login_line = *line;
    }
    if (rule.event >= 0) {
        const auto event = static_cast<std::uint8_t>(rule.event);
        if (event == 19) {
            events.push_back(SessionEvent{event, std::monostate{}});
        } else {
            hand_up(events, event, std::move(message));
        }
    }
}

void take_unreliable(GameSession& session, const net::ReceivedMessage& frame, double t_now,
                     bool stalled) {
    std::expected<protocol::ServerDatagram, protocol::MessageError> decoded =
        protocol::decode_server_datagram(frame.bytes);
    if (!decoded) {
        log::warn("session", "malformed unreliable message (error: {})",
                  protocol::message_error_text(decoded.error()));
        return;
    }
    if (!session.world) {
        return;
    }
    if (const auto* pong = std::get_if<protocol::Pong>(&*decoded)) {
        add_ping_sample(session.clock, seconds_since_epoch(session, frame.received_at),
                        pong->sent_us, pong->held_us);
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
    apply_snapshot(session, std::get<protocol::SnapshotDelta>(std::move(*decoded)),
                   frame.bytes.size(), t_now, arrival);
}

}  // namespace

void receive_messages(GameSession& session, double t_now, bool stalled,
                      std::vector<SessionEvent>& events) {
    const net::Clock::time_point now = instant_at(session, t_now);
    while (std::optional<net::ReceivedMessage> frame =
               net::pop_due_messages_at(session.connection, now)) {
        session.last_heard = t_now;
        if (is_recording(session)) {
            record_frame(*session.recorder, *frame, frame->received_at);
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
            continue;
        }
        std::optional<double> arrival;
        if (!stalled) {
            arrival = seconds_since_epoch(session, frame->received_at);
        }
        take_reliable(session, std::move(*decoded), *frame, t_now, arrival, events);
    }
}

void reset_match_state(GameSession& session) {
    session.world.reset();
    session.match_roster.reset();
    reset_clock(session.clock);
    session.pings_sent = 0;
    session.next_ping_at = 0.0;
    session.input_clock_valid = false;
    session.input_clock = 0.0;
    session.next_input_tick = 0;
    session.input_buffer = InputBuffer{};
    session.input_history.clear();
    session.pending_action.reset();
    session.jump_pending = false;
    session.stand_jump = false;
    session.early_frame.reset();
    session.last_jump_tick.reset();
    session.last_jump_time.reset();
    session.acked_tick.reset();
    session.prediction.reset();
    session.crowd_roster.reset();
    session.snapshots.clear();
    session.unit_history.entries.clear();
    session.crowd_history.entries.clear();
    reset_lateness(session.lateness);
    session.delay_descending = false;
    session.delayed_events.clear();
    session.started_pairs.clear();
    const double delay = session.interpolation_delay;
    session.stats = SessionStats{};
    session.stats.interpolation_delay = delay;
}

void restart_prediction(GameSession& session) {
    const std::optional<std::uint16_t> unit = local_unit_id(session);
    if (!unit || !session.match_roster || !session.content) {
        return;
    }
    const auto& units = session.match_roster->units;
    const auto entry =
        std::find_if(units.begin(), units.end(),
                     [&](const protocol::RosterEntry& e) { return e.unit == *unit; });
    if (entry == units.end() || !entry->class_id) {
        return;
    }
    const std::size_t class_id = *entry->class_id;
    if (class_id >= session.content->classes.size()) {
        log::warn("session", "the local unit's class {} is not in the content; not predicting",
                  class_id);
        session.prediction.reset();
        return;
    }
    const ClassMovement body = session.content->classes[class_id];
    if (session.prediction && session.prediction->unit_id == *unit &&
        session.prediction->radius == body.radius && session.prediction->speed == body.move_speed) {
        return;
    }
    std::expected<Prediction, std::string> made =
        make_prediction(*unit, body.radius, body.move_speed);
    if (!made) {
        log::warn("session", "not predicting the local unit: {}", made.error());
        session.prediction.reset();
        return;
    }
    session.prediction = std::move(*made);
    if (!session.snapshots.empty()) {
        const protocol::Snapshot newest = session.snapshots.back();
        reconcile_prediction(session, newest);
    }
}

void flush_delayed_events(GameSession& session, std::vector<SessionEvent>& events) {
    while (!session.delayed_events.empty()) {
        hand_up_tick_events(events, std::move(session.delayed_events.front().message));
        session.delayed_events.pop_front();
    }
}

void release_delayed_events(GameSession& session, bool synced, double render_tick, double t_now,
                            std::vector<SessionEvent>& events) {
    if (!session.delay_tick_events) {
        flush_delayed_events(session, events);
        return;
    }
    while (!session.delayed_events.empty()) {
        const DelayedEvents& oldest = session.delayed_events.front();
        const bool is_waiting = synced && render_tick < static_cast<double>(oldest.tick) &&
                                t_now - oldest.arrival < delayed_wait_limit;
        if (is_waiting) {
            return;
        }
        hand_up_tick_events(events, std::move(session.delayed_events.front().message));
        session.delayed_events.pop_front();
    }
}

bool tick_event_names_unit(const protocol::SimEvent& event, std::uint16_t unit) {
    namespace ev = protocol::event;
    const auto is = [unit](std::uint16_t id) { return id == unit; };
    const auto maybe = [unit](const std::optional<std::uint16_t>& id) { return id == unit; };
    switch (event.index()) {
        case 1: {
            const auto& e = std::get<ev::CastStart>(event);
            return is(e.caster) || maybe(e.target);
        }
        case 2: {
            const auto& e = std::get<ev::CasterEvent<2>>(event);
            return is(e.caster) || maybe(e.target);
        }
        case 3: {
            const auto& e = std::get<ev::CasterEvent<3>>(event);
            return is(e.caster) || maybe(e.target);
        }
        case 4:
            return is(std::get<ev::ManaBurn>(event).source) ||
                   is(std::get<ev::ManaBurn>(event).target);
        case 5:
            return is(std::get<ev::Event5>(event).unit);
        case 6:
            return is(std::get<ev::Refused>(event).unit);
        case 7: {
            const auto& e = std::get<ev::Interrupted>(event);
            const auto* by = std::get_if<protocol::Payload<3, std::uint16_t>>(&e.how);
            return is(e.unit) || (by != nullptr && is(by->value));
        }
        case 8: {
            const auto& e = std::get<ev::Event8>(event);
            return is(e.unit) || is(e.other_unit) || maybe(e.another_unit);
        }
        case 9:
            return is(std::get<ev::Event9>(event).unit);
        case 10:
            return is(std::get<ev::Damage>(event).source) || is(std::get<ev::Damage>(event).target);
        case 11:
            return is(std::get<ev::Dodge>(event).source) || is(std::get<ev::Dodge>(event).target);
        case 12:
            return is(std::get<ev::Heal>(event).source) || is(std::get<ev::Heal>(event).target);
        case 13:
            return is(std::get<ev::Event13>(event).unit) ||
                   is(std::get<ev::Event13>(event).other_unit);
        case 14:
            return is(std::get<ev::Reflect>(event).unit) ||
                   is(std::get<ev::Reflect>(event).other_unit);
        case 15:
            return is(std::get<ev::Ground>(event).unit) ||
                   is(std::get<ev::Ground>(event).other_unit);
        case 16:
            return is(std::get<ev::Gain>(event).unit) || is(std::get<ev::Gain>(event).other_unit);
        case 17:
            return is(std::get<ev::Event17>(event).unit);
        case 18:
            return is(std::get<ev::Event18>(event).unit);
        case 19:
            return is(std::get<ev::StackDispelled>(event).unit);
        case 20:
            return is(std::get<ev::Event20>(event).unit);
        case 21:
            return is(std::get<ev::Died>(event).unit) || maybe(std::get<ev::Died>(event).killer);
        case 22:
            return is(std::get<ev::Event22>(event).unit);
        case 23:
            return is(std::get<ev::PairEvent<23>>(event).unit) ||
                   is(std::get<ev::PairEvent<23>>(event).other_unit);
        case 24:
            return is(std::get<ev::PairEvent<24>>(event).unit) ||
                   is(std::get<ev::PairEvent<24>>(event).other_unit);
        case 25:
            return is(std::get<ev::Ready>(event).unit);
        default:
            return false;
    }
}

std::pair<bool, double> server_tick_at(const GameSession& session, double t) {
    return {session.clock.clock_synced,
            (t + session.clock.clock_offset) / session.clock.tick_interval};
}

std::optional<double> render_tick_at(const GameSession& session, double t) {
    const auto [synced, tick] = server_tick_at(session, t);
    if (!synced) {
        return std::nullopt;
    }
    return tick - session.interpolation_delay;
}

std::pair<bool, double> server_tick_now(const GameSession& session, net::Clock::time_point now) {
    return server_tick_at(session, seconds_since_epoch(session, now));
}

std::optional<double> render_tick_now(const GameSession& session, net::Clock::time_point now) {
    return render_tick_at(session, seconds_since_epoch(session, now));
}

}  // namespace vornhall::session
