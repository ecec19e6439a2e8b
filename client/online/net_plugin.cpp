#include "client/online/net_plugin.hpp"

#include <utility>
#include <variant>

#include "engine/core/log.hpp"

#include "client/account/calls.hpp"
#include "client/account/kept_hero.hpp"
#include "client/base/play_set.hpp"
#include "client/online/sentence.hpp"
#include "net/address.hpp"
#include "net/conditioner.hpp"
#include "net/connection.hpp"
#include "protocol/texts.hpp"
#include "session/poll.hpp"
#include "session/requests.hpp"

namespace vornhall::online {

using namespace ecs;
using base::AppState;

namespace {

void connect_on_lobby(NonSendMut<NetState> net, Res<base::LaunchOptions> options,
                      Res<NetContent> content, OptRes<account::Session> account);
void disconnect_on_sign_in(NonSendMut<NetState> net, ResMut<Held> held);
void reset_intent(Commands cmds);

}  // namespace

void NetPlugin::build(App& app) const {
    app.insert_non_send_resource(make_net_state())
        .init_resource<PlayerIntent>()
        .add_systems(OnExit{base::InWorld{}}, reset_intent)
        .init_resource<Held>()
        .add_message<ServerEvent>()
        .add_systems(OnEnter{AppState::Lobby}, connect_on_lobby)
        .add_systems(OnEnter{AppState::SignIn}, disconnect_on_sign_in)
        .add_systems(
            Update,
            system(drive_connection).in_set(base::PlaySet::Session).in_set(NetSet::Publish));
}

namespace {

constexpr std::string_view log_module = "client::online";

/// Everything one run of the driver reads and writes.
struct Frame {
    NetState& net;
    const base::LaunchOptions& options;
    const NetContent& content;
    AppState app;
    PlayerIntent& intent;
    MessageWriter<ServerEvent>& out;
    Held& held;
    NextState<AppState>& next;
    net::Clock::time_point now;

    [[nodiscard]] bool is_between_worlds() const {
        return app == AppState::SignIn || app == AppState::Lobby;
    }
};

/// What one poll's events asked for, noted while they are routed.
struct PollNotes {
    bool is_welcomed = false;
    bool clears_leave_on_rejoin = false;
    std::optional<protocol::RefusalReason> refusal;
    std::optional<std::string> end_text;
};

/// What tells whether a run of the driver wrote the network record.
struct NetMarks {
    ConnectionStatus status;
    bool has_session = false;
    bool is_connecting = false;
    bool has_deadline = false;
    net::Clock::time_point next_attempt{};
    bool has_kept_world = false;
    bool leave_on_rejoin = false;
    bool shows_failure_in_lobby = false;
    net::FailureKind last_failure = net::FailureKind::ConnectionLost;
    std::optional<net::TransportKind> transport;
    bool operator==(const NetMarks&) const = default;
};

/// What tells whether a run of the driver wrote each of its resources.
struct Marks {
    NetMarks net;
    bool has_action = false;
    std::size_t held = 0;
    std::optional<AppState> next;
};

Marks marks_of(const NetState& net, const PlayerIntent& intent, const Held& held,
               const NextState<AppState>& next);
void drive(Frame& frame);
void release_held(Frame& frame);
bool take_connect_outcome(Frame& frame);
void install_connection(Frame& frame, net::ServerConnection made);
void start_due_attempt(Frame& frame);
void end_reconnect_window(Frame& frame);
PollNotes poll_and_route(Frame& frame);
bool note_event(Frame& frame, const session::SessionEvent& event, bool leave_on_rejoin,
                PollNotes& notes);
void route_event(Frame& frame, session::SessionEvent event,
                 std::optional<protocol::server::EnterWorld>& kept);
void conclude_poll(Frame& frame, PollNotes notes);
net::TransportChoice transport_choice(const base::LaunchOptions& options);
const protocol::server::EnterWorld* world_entry_of(const session::SessionEvent& event);

void connect_on_lobby(NonSendMut<NetState> net, Res<base::LaunchOptions> options,
                      Res<NetContent> content, OptRes<account::Session> account) {
    const NetState& state = net.get();
    if (state.session || state.pending_connect || state.reconnect_deadline) {
        return;
    }
    // NOTE: after reconnecting gave up, the lobby shows that failure and its Reconnect action
    // once instead of trying again at once, which would only show "Connecting…" and hide that
    // reconnecting failed.
    if (state.shows_failure_in_lobby) {
        net->shows_failure_in_lobby = false;
        return;
    }
    start_game_connection(*net, options.get(), content.get(), account ? &account.get() : nullptr);
}

void disconnect_on_sign_in(NonSendMut<NetState> net, ResMut<Held> held) {
    close_locally(*net);
    held->events.clear();
}

void reset_intent(Commands cmds) { cmds.insert_resource(PlayerIntent{}); }

}  // namespace

void start_game_connection(NetState& state, const base::LaunchOptions& options,
                           const NetContent& content, const account::Session* account) {
    // NOTE: a kept token is only ever sent to the server that issued it, and by the account
    // calls' own rule never in the clear to another machine; otherwise the player connects
    // by name.
    if (account != nullptr && !account::is_session_for(*account, options.server)) {
        account = nullptr;
    }
    if (account != nullptr && !net::may_carry_secret(options.server)) {
        log::warn(log_module, "{}; connecting by name", account::plain_connection_message);
        account = nullptr;
    }
    state.identity = account != nullptr ? Identity{IdentityKind::AccountToken, account->token}
                                        : Identity{IdentityKind::PlayerName, options.name};
    state.kept_hero = account::kept_hero_index(account, content.class_names);
    close_locally(state);
    if (start_connect(state, options.server, transport_choice(options))) {
        state.status = status::Connecting{};
    }
}

const protocol::server::Events* tick_events_of(const ServerEvent& event) {
    const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
    return message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
}

bool is_same_world(const protocol::server::EnterWorld& entry,
                   const protocol::server::EnterWorld& kept) {
    if (entry.world != kept.world || entry.instance != kept.instance || entry.town != kept.town ||
        entry.map.value != kept.map.value || entry.seat.index() != kept.seat.index()) {
        return false;
    }
    if (const auto* hero = std::get_if<protocol::HeroSeat>(&entry.seat)) {
        return hero->unit == std::get<protocol::HeroSeat>(kept.seat).unit;
    }
    return std::get<protocol::BystanderSeat>(entry.seat).crowd_id ==
           std::get<protocol::BystanderSeat>(kept.seat).crowd_id;
}

void drive_connection(NonSendMut<NetState> net, Res<base::LaunchOptions> options,
                      Res<NetContent> content, Res<State<AppState>> app,
                      ResMut<PlayerIntent> intent, MessageWriter<ServerEvent> out,
                      ResMut<Held> held, ResMut<NextState<AppState>> next) {
    if (std::holds_alternative<status::Replaying>(net.get().status)) {
        return;
    }
    // NOTE: a driver with nothing to do writes nothing, so an idle lobby stays unchanged;
    // each resource is marked changed only when this run may have written it.
    NetState& state = net.bypass_change_detection();
    const Marks before = marks_of(state, intent.get(), held.get(), next.get());
    Frame frame{state,
                options.get(),
                content.get(),
                app->get(),
                intent.bypass_change_detection(),
                out,
                held.bypass_change_detection(),
                next.bypass_change_detection(),
                state.clocks.monotonic()};
    drive(frame);
    const Marks after = marks_of(state, intent.get(), held.get(), next.get());
    if (before.net != after.net || after.net.has_session) {
        net.set_changed();
    }
    if (before.has_action != after.has_action) {
        intent.set_changed();
    }
    if (before.held != 0 || after.held != 0) {
        held.set_changed();
    }
    if (before.next != after.next) {
        next.set_changed();
    }
}

namespace {

Marks marks_of(const NetState& net, const PlayerIntent& intent, const Held& held,
               const NextState<AppState>& next) {
    Marks marks;
    marks.net = NetMarks{net.status,
                         net.session.has_value(),
                         net.pending_connect.has_value(),
                         net.reconnect_deadline.has_value(),
                         net.next_attempt,
                         net.kept_world.has_value(),
                         net.leave_on_rejoin,
                         net.shows_failure_in_lobby,
                         net.last_failure,
                         net.transport};
    marks.has_action = intent.action.has_value();
    marks.held = held.events.size();
    marks.next = next.pending();
    return marks;
}

/// One run of the driver over the frame's resources.
void drive(Frame& frame) {
    NetState& state = frame.net;
    if (frame.is_between_worlds()) {
        state.kept_world.reset();
        release_held(frame);
    }
    if (take_connect_outcome(frame)) {
        start_due_attempt(frame);
        if (state.session) {
            conclude_poll(frame, poll_and_route(frame));
        }
    }
    end_reconnect_window(frame);
}

/// Publishes the held events in their order and empties the list.
void release_held(Frame& frame) {
    for (ServerEvent& event : frame.held.events) {
        frame.out.write(std::move(event));
    }
    frame.held.events.clear();
}

/// Handles a delivered connect attempt; false while the attempt is still running.
bool take_connect_outcome(Frame& frame) {
    NetState& net = frame.net;
    if (!net.pending_connect) {
        return true;
    }
    std::variant<ConnectOutcome, net::ChannelPoll> polled = net.pending_connect->try_receive();
    if (const auto* poll = std::get_if<net::ChannelPoll>(&polled)) {
        if (*poll == net::ChannelPoll::Empty) {
            return false;
        }
        net.pending_connect.reset();
        log::warn(log_module, "the connection attempt was dropped");
        close_with_reason(net, frame.now, net::FailureKind::Unreachable);
        return true;
    }
    net.pending_connect.reset();
    ConnectOutcome& outcome = std::get<ConnectOutcome>(polled);
    if (!outcome) {
        log::warn(log_module, "connecting failed: {}", net::describe_net_error(outcome.error()));
        close_with_reason(net, frame.now, net::failure_kind_of(outcome.error()));
        return true;
    }
    install_connection(frame, std::move(*outcome));
    return true;
}

/// Starts the session on a new connection and puts it into the slot.
void install_connection(Frame& frame, net::ServerConnection made) {
    NetState& net = frame.net;
    net::Connection connection = std::move(made.connection);
    if (frame.options.conditions) {
        connection = net::install_conditioner(std::move(connection), net::conditions_preset);
    }
    std::expected<session::GameSession, net::NetError> started =
        session::start_session(std::move(connection), frame.content.session,
                               hello_identity(net.identity), net.kept_hero, frame.now);
    if (!started) {
        log::warn(log_module, "could not start the session: {}",
                  net::describe_net_error(started.error()));
        close_with_reason(net, frame.now, net::failure_kind_of(started.error()));
        return;
    }
    log::info(log_module, "connected over {}", net::transport_kind_name(made.kind));
    started->silence_timeout = session_silence_timeout;
    net.session.reset();
    net.session = std::move(*started);
    net.transport = made.kind;
    if (!net.reconnect_deadline) {
        net.status = status::Connected{made.kind};
    }
}

/// Starts the next reconnect attempt when it is due, within the window.
void start_due_attempt(Frame& frame) {
    NetState& net = frame.net;
    if (!net.reconnect_deadline || net.session || net.pending_connect ||
        frame.now >= *net.reconnect_deadline) {
        return;
    }
    if (frame.now >= net.next_attempt) {
        log::info(log_module, "reconnecting");
        // NOTE: without a runtime nothing starts (that was logged); the deadline ends the
        // reconnecting.
        (void)start_connect(net, frame.options.server, transport_choice(frame.options));
    }
}

/// Gives up at the reconnect deadline: the attempt under way (still connecting, or connected
/// and not yet welcomed) is cut, the status is `Failed` with the last attempt's failure, and in
/// the town the lobby is asked for, where the failure stays shown with its Reconnect action.
/// NOTE: the window ends at its deadline even while an attempt runs, rather than waiting for
/// that attempt's outcome: an attempt at a server that stopped answering waits out its own
/// time-outs (30 s for an HTTP answer), which would stretch the 40 s to over a minute.
void end_reconnect_window(Frame& frame) {
    NetState& net = frame.net;
    if (!net.reconnect_deadline || frame.now < *net.reconnect_deadline) {
        return;
    }
    log::warn(log_module, "couldn't reconnect in time");
    net.pending_connect.reset();
    if (net.session) {
        net::close_connection(net.session->connection);
        net.session.reset();
    }
    net.reconnect_deadline.reset();
    net.leave_on_rejoin = false;
    net.kept_world.reset();
    net.status = status::Failed{std::string(net::failure_text(net.last_failure))};
    net.shows_failure_in_lobby = true;
    if (frame.app == AppState::Town) {
        frame.next.set(AppState::Lobby);
    }
}

/// Moves the intent into the session, polls it and routes the frame's events.
PollNotes poll_and_route(Frame& frame) {
    NetState& net = frame.net;
    session::GameSession& live = *net.session;
    if (frame.intent.action) {
        session::queue_action(live, *std::exchange(frame.intent.action, std::nullopt));
    }
    const session::InputState input{frame.intent.aim, frame.intent.target, frame.intent.move,
                                    frame.intent.jump};
    std::vector<session::SessionEvent> events = session::poll_session(live, frame.now, input);

    PollNotes notes;
    const bool leave_on_rejoin = net.leave_on_rejoin;
    std::optional<protocol::server::EnterWorld> kept = std::exchange(net.kept_world, std::nullopt);
    for (session::SessionEvent& event : events) {
        if (note_event(frame, event, leave_on_rejoin, notes)) {
            route_event(frame, std::move(event), kept);
        }
    }
    net.kept_world = std::move(kept);
    if (notes.clears_leave_on_rejoin) {
        net.leave_on_rejoin = false;
    }
    return notes;
}

/// Notes what an event asks for; false when the event is answered here and dropped.
bool note_event(Frame& frame, const session::SessionEvent& event, bool leave_on_rejoin,
                PollNotes& notes) {
    switch (event.kind) {
        case session::event_kind::welcome:
            notes.is_welcomed = true;
            break;
        case session::event_kind::world_entered:
            if (leave_on_rejoin) {
                notes.clears_leave_on_rejoin = true;
                const protocol::server::EnterWorld* entry = world_entry_of(event);
                if (entry != nullptr && std::holds_alternative<protocol::HeroSeat>(entry->seat) &&
                    !entry->town) {
                    session::leave_world(*frame.net.session);
                    return false;
                }
            }
            break;
        case session::event_kind::turned_away:
            if (const auto* message = std::get_if<protocol::ServerMessage>(&event.payload)) {
                if (const auto* turned = std::get_if<protocol::server::TurnedAway>(message)) {
                    notes.refusal = turned->reason;
                }
            }
            break;
        case session::event_kind::closed:
            if (const auto* text = std::get_if<std::string>(&event.payload)) {
                notes.end_text = *text;
            }
            break;
        default:
            break;
    }
    return true;
}

/// Publishes an event, or holds it while the application moves to the lobby for a new world.
void route_event(Frame& frame, session::SessionEvent event,
                 std::optional<protocol::server::EnterWorld>& kept) {
    const bool is_entry = event.kind == session::event_kind::world_entered;
    if (is_entry && kept) {
        const protocol::server::EnterWorld* entry = world_entry_of(event);
        const bool in_world = frame.app == AppState::Town || frame.app == AppState::Match;
        const bool is_return = in_world && frame.held.events.empty() && entry != nullptr &&
                               is_same_world(*entry, *kept);
        kept.reset();
        if (is_return) {
            log::info(log_module, "welcomed back into the same world: keeping it");
            frame.out.write(ServerEvent{std::move(event)});
            return;
        }
    }
    if (frame.is_between_worlds()) {
        frame.out.write(ServerEvent{std::move(event)});
    } else if (!frame.held.events.empty()) {
        frame.held.events.push_back(ServerEvent{std::move(event)});
    } else if (is_entry) {
        frame.next.set(AppState::Lobby);
        frame.held.events.push_back(ServerEvent{std::move(event)});
    } else {
        frame.out.write(ServerEvent{std::move(event)});
    }
}

/// Acts on a refusal, a welcome after reconnecting or the end of the connection.
void conclude_poll(Frame& frame, PollNotes notes) {
    NetState& net = frame.net;
    if (notes.refusal) {
        const std::string reason = protocol::server_refusal_text(*notes.refusal);
        log::warn(log_module, "turned away: {}", reason);
        if (std::holds_alternative<protocol::refusal::AlreadyInMatch>(*notes.refusal) &&
            net.reconnect_deadline) {
            close_with_reason(net, frame.now, net::FailureKind::ConnectionLost);
            return;
        }
        net.reconnect_deadline.reset();
        net.leave_on_rejoin = false;
        net.status = status::Failed{as_sentence(reason)};
        return;
    }
    if (notes.is_welcomed && net.reconnect_deadline) {
        net.reconnect_deadline.reset();
        log::info(log_module, "reconnected");
        if (net.transport) {
            net.status = status::Connected{*net.transport};
        }
        return;
    }
    if (!notes.end_text || std::holds_alternative<status::Failed>(net.status)) {
        return;
    }
    log::warn(log_module, "disconnected: {}", *notes.end_text);
    const std::string lost(net::failure_text(net::FailureKind::ConnectionLost));
    if (net.reconnect_deadline) {
        close_with_reason(net, frame.now, net::FailureKind::ConnectionLost);
    } else if (net.session && net.session->welcome) {
        if (!begin_reconnect(net, frame.now)) {
            net.status = status::Failed{lost};
        }
    } else {
        net.status = status::Failed{lost};
    }
}

net::TransportChoice transport_choice(const base::LaunchOptions& options) {
    return static_cast<net::TransportChoice>(options.transport);
}

const protocol::server::EnterWorld* world_entry_of(const session::SessionEvent& event) {
    const auto* message = std::get_if<protocol::ServerMessage>(&event.payload);
    return message != nullptr ? std::get_if<protocol::server::EnterWorld>(message) : nullptr;
}

}  // namespace

}  // namespace vornhall::online
