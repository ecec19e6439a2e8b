#include "client/online/net_state.hpp"

#include <exception>
#include <new>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "engine/core/log.hpp"

#include "net/connection.hpp"

namespace vornhall::online {

namespace {

constexpr std::string_view log_module = "client::online";

/// Closes the session's connection (keeping a reason it already has) and drops the session.
void drop_session(NetState& state) {
    if (state.session) {
        net::close_connection(state.session->connection);
        state.session.reset();
    }
}

}  // namespace

protocol::Identity hello_identity(const Identity& identity) {
    if (identity.kind == IdentityKind::AccountToken) {
        return protocol::IdentityToken{identity.text};
    }
    return protocol::IdentityName{identity.text};
}

std::optional<std::string_view> lost_connection_text(const ConnectionStatus& status) {
    if (std::holds_alternative<status::Reconnecting>(status)) {
        return reconnecting_text;
    }
    if (const auto* failed = std::get_if<status::Failed>(&status)) {
        return failed->text;
    }
    return std::nullopt;
}

NetState& NetState::operator=(NetState&& other) noexcept {
    if (this != &other) {
        drop_session(*this);
        pending_connect.reset();
        runtime.reset();
        identity = std::move(other.identity);
        session = std::move(other.session);
        runtime = std::move(other.runtime);
        kept_world = std::move(other.kept_world);
        status = std::move(other.status);
        reconnect_deadline = other.reconnect_deadline;
        next_attempt = other.next_attempt;
        last_failure = other.last_failure;
        pending_connect = std::move(other.pending_connect);
        kept_hero = other.kept_hero;
        leave_on_rejoin = other.leave_on_rejoin;
        shows_failure_in_lobby = other.shows_failure_in_lobby;
        transport = other.transport;
        connector = std::move(other.connector);
        clocks = std::move(other.clocks);
    }
    return *this;
}

NetState::~NetState() {
    drop_session(*this);
    // NOTE: the receiving end goes first so a task that finishes during the shutdown drops
    // its connection instead of handing it to nobody.
    pending_connect.reset();
    runtime.reset();
}

NetState make_net_state() {
    std::unique_ptr<net::NetRuntime> runtime;
    try {
        runtime = std::make_unique<net::NetRuntime>("net");
    } catch (const std::exception& error) {
        log::error(log_module, "no network runtime: {}", error.what());
    }
    return make_net_state(std::move(runtime));
}

NetState make_net_state(std::unique_ptr<net::NetRuntime> runtime) {
    NetState state;
    state.runtime = std::move(runtime);
    if (!state.runtime) {
        state.status = status::Failed{std::string(no_runtime_text)};
    }
    state.connector = [](std::string server,
                         net::TransportChoice choice) -> boost::asio::awaitable<ConnectOutcome> {
        return net::connect_to_server(std::move(server), choice);
    };
    return state;
}

std::chrono::milliseconds retry_jitter(WallClock::time_point wall) {
    const std::chrono::nanoseconds since = wall.time_since_epoch();
    if (since.count() < 0) {
        return std::chrono::milliseconds(0);
    }
    const auto nanos = since % std::chrono::seconds(1);
    return std::chrono::milliseconds(nanos.count() % 1500);
}

boost::asio::awaitable<void> connect_task(Connector connector, std::string server,
                                          net::TransportChoice choice,
                                          net::ChannelSender<ConnectOutcome> sender) {
    // NOTE: the call is made outside the co_await (g++ 12 destroys temporaries of a co_await
    // expression twice).
    boost::asio::awaitable<ConnectOutcome> connecting = connector(std::move(server), choice);
    ConnectOutcome outcome = co_await std::move(connecting);
    // NOTE: when nobody listens the outcome is dropped here, which closes a new connection.
    (void)sender.send(std::move(outcome));
}

// NOTE: when memory runs out while the task is started, the attempt ends as a dropped one.
bool start_connect(NetState& state, std::string_view server, net::TransportChoice choice) {
    if (!state.runtime) {
        return false;
    }
    try {
        auto [sender, receiver] = net::make_channel<ConnectOutcome>();
        // NOTE: the task is not joined or kept; its only hand-over is the channel.
        boost::asio::co_spawn(
            state.runtime->executor(),
            connect_task(state.connector, std::string(server), choice, std::move(sender)),
            boost::asio::detached);
        state.pending_connect = std::move(receiver);
    } catch (const std::bad_alloc&) {
        // NOTE: nothing was started; a receiving end without a channel reads as ended, so the
        // attempt fails as a dropped one does, with the same text for the player.
        state.pending_connect.emplace();
        try {
            log::error(log_module, "couldn't start the connection attempt: out of memory");
        } catch (const std::bad_alloc&) {
            // NOTE: the line needs memory too; the attempt fails without it.
        }
    }
    return true;
}

session::GameSession* live_session(NetState& state) {
    if (!state.session || std::holds_alternative<status::Replaying>(state.status)) {
        return nullptr;
    }
    return &*state.session;
}

const session::GameSession* live_session(const NetState& state) {
    if (!state.session || std::holds_alternative<status::Replaying>(state.status)) {
        return nullptr;
    }
    return &*state.session;
}

void close_locally(NetState& state) {
    drop_session(state);
    state.pending_connect.reset();
    state.reconnect_deadline.reset();
    state.leave_on_rejoin = false;
    state.shows_failure_in_lobby = false;
    state.kept_world.reset();
    if (state.runtime) {
        state.status = status::Idle{};
    }
}

void close_with_reason(NetState& state, net::Clock::time_point now, net::FailureKind kind) {
    drop_session(state);
    if (!state.reconnect_deadline) {
        state.status = status::Failed{std::string(net::failure_text(kind))};
        return;
    }
    state.next_attempt = now + retry_base + retry_jitter(state.clocks.wall());
    state.last_failure = kind;
}

bool begin_reconnect(NetState& state, net::Clock::time_point now) {
    if (state.identity.kind == IdentityKind::PlayerName) {
        return false;
    }
    if (state.session) {
        if (state.session->match.world) {
            state.kept_world = *state.session->match.world;
        }
        drop_session(state);
    }
    if (!state.reconnect_deadline) {
        state.reconnect_deadline = now + reconnect_window;
    }
    state.next_attempt = now + retry_jitter(state.clocks.wall());
    state.last_failure = net::FailureKind::ConnectionLost;
    state.status = status::Reconnecting{};
    return true;
}

}  // namespace vornhall::online
