/*
 * Plays a scripted run against a client in one process, with time moving only when the test steps
 * it. A step first feeds the run what the client has sent, then runs the server ticks that have
 * come due, and after each of these puts the frames the run produced into the client's inbound
 * channel. The message that gets the client welcomed starts the tick clock, so no tick runs before
 * it. The server half makes one link per connect attempt and keeps them in a mutex-guarded state
 * that its connectors share.
 */
#include "tests/scripted_server/local_link.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "content/ticks.hpp"

namespace vornhall::scripted {

LocalLink::LocalLink(std::shared_ptr<const Scenario> scenario, std::chrono::nanoseconds latency)
    : run_(std::move(scenario)), latency_(latency), made_(net::new_connection()) {
    // The transport ends stay with the link, while `made_` keeps the client's connection until it
    // is taken.
    ends_ = std::move(made_->ends);
}

net::Connection LocalLink::take_connection() {
    if (!made_) {
        net::NewConnection closed = net::new_connection();
        net::close_connection(closed.connection);
        return std::move(closed.connection);
    }
    net::Connection connection = std::move(made_->connection);
    made_.reset();
    return connection;
}

void LocalLink::step(net::Clock::time_point now) {
    if (is_dropped_) {
        return;
    }
    for (;;) {
        std::variant<net::OutgoingMessage, net::ChannelPoll> polled = ends_.outbound.try_receive();
        auto* message = std::get_if<net::OutgoingMessage>(&polled);
        if (message == nullptr) {
            break;
        }
        net::release_budget(*ends_.outbound_budget, message->bytes.size());
        float fraction = 0.0f;
        if (welcomed_at_) {
            // Where in the current tick the message came: at 30 ticks a second, 50 ms after the
            // welcome is 1.5 ticks, which gives 0.5. Before the welcome it stays 0.
            const double ticks = std::chrono::duration<double>(now - *welcomed_at_).count() *
                                 content::ticks_per_second;
            fraction = static_cast<float>(ticks - std::floor(ticks));
        }
        run_.receive(message->bytes, message->unreliable, fraction);
        if (!welcomed_at_ && run_.log().is_welcomed) {
            welcomed_at_ = now;
            welcome_tick_ = run_.server_tick();
        }
        deliver(now);
    }
    // A late step catches up tick by tick: welcomed at tick 100 and stepped 100 ms later, it runs
    // 101, 102 and 103. Frames carry their own tick's instant rather than `now`, so arrival times
    // don't depend on how often the test steps.
    while (welcomed_at_ && !run_.is_closing() && instant_of(run_.server_tick() + 1) <= now) {
        run_.tick();
        deliver(instant_of(run_.server_tick()));
    }
    // Comes after the deliveries, so the closed report follows the run's last frames.
    if (run_.is_closing()) {
        drop();
    }
}

void LocalLink::send(const protocol::ServerMessage& message, net::Clock::time_point now) {
    run_.send(message);
    deliver(now);
}

void LocalLink::drop(std::string reason) {
    if (is_dropped_) {
        return;
    }
    is_dropped_ = true;
    net::push_closed_report(ends_.inbound, std::move(reason));
}

net::Clock::time_point LocalLink::instant_of(std::uint64_t tick) const {
    // NOTE: a run that takes up a shared world is welcomed at that world's tick.
    const std::uint64_t start = welcome_tick_;
    const net::Clock::time_point welcomed = welcomed_at_.value_or(net::Clock::time_point{});
    // A tick before the welcome gives the welcome's instant, as the unsigned difference would
    // wrap.
    return welcomed + tick_duration * static_cast<std::int64_t>(tick >= start ? tick - start : 0);
}

void LocalLink::deliver(net::Clock::time_point made_at) {
    for (Frame& frame : run_.take_frames()) {
        (void)ends_.inbound.send(
            net::ReceivedMessage{std::move(frame.bytes), frame.unreliable, made_at + latency_});
    }
}

LocalServer::LocalServer(std::shared_ptr<const Scenario> scenario, std::chrono::nanoseconds latency)
    : shared_(std::make_shared<Shared>()) {
    shared_->scenario = std::move(scenario);
    shared_->latency = latency;
}

LinkConnector LocalServer::connector() {
    // NOTE: the coroutine takes the shared part as its own argument, so it never refers
    // back into the function object that started it.
    return [shared = shared_](std::string, net::TransportChoice) { return connect(shared); };
}

boost::asio::awaitable<std::expected<net::ServerConnection, net::NetError>> LocalServer::connect(
    std::shared_ptr<Shared> shared) {
    net::Connection connection;
    {
        // Connect attempts may come from another thread while the test steps the links.
        std::lock_guard lock(shared->mutex);
        shared->links.push_back(std::make_unique<LocalLink>(shared->scenario, shared->latency));
        connection = shared->links.back()->take_connection();
    }
    std::expected<net::ServerConnection, net::NetError> made =
        net::ServerConnection{std::move(connection), net::TransportKind::WebSocket};
    co_return made;
}

void LocalServer::step(net::Clock::time_point now) {
    std::lock_guard lock(shared_->mutex);
    for (const std::unique_ptr<LocalLink>& link : shared_->links) {
        link->step(now);
    }
}

std::size_t LocalServer::link_count() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->links.size();
}

LocalLink* LocalServer::newest() {
    std::lock_guard lock(shared_->mutex);
    // The pointer outlives later connects, because the vector holds each link by `unique_ptr` and
    // growing it moves only the pointers.
    return shared_->links.empty() ? nullptr : shared_->links.back().get();
}

}  // namespace vornhall::scripted
