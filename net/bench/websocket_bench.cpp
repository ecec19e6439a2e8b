// Game messages over a loopback WebSocket (echo server on its own thread): the round trip of
// one 100-byte message, and messages per second with many 100-byte messages in flight.

#include <chrono>
#include <future>
#include <thread>

#include <benchmark/benchmark.h>

#include "net/runtime.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/websocket.hpp"

namespace vornhall::net {
namespace {

constexpr std::size_t message_size = 100;

/// The next message, spinning (the benchmark measures latency, so it never sleeps).
std::optional<ReceivedMessage> spin_message(Connection& connection) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (std::optional<ReceivedMessage> message = pop_due_messages(connection)) {
            return message;
        }
    }
    return std::nullopt;
}

struct Echo {
    testing::WsServer server{testing::echo_script};
    NetRuntime runtime{"ws-bench"};
    std::optional<Connection> connection;

    Echo() {
        std::future<std::expected<Connection, NetError>> made =
            runtime.spawn(connect_websocket(server.url()));
        std::expected<Connection, NetError> result = made.get();
        if (result) {
            connection = std::move(*result);
        }
    }
};

void BM_WebSocketRoundTrip(benchmark::State& state) {
    Echo echo;
    if (!echo.connection) {
        state.SkipWithError("could not connect");
        return;
    }
    for (auto _ : state) {
        (void)send_message(*echo.connection, false, std::vector<std::uint8_t>(message_size, 7));
        if (!spin_message(*echo.connection)) {
            state.SkipWithError("no echo");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WebSocketMessagesPerSecond(benchmark::State& state) {
    Echo echo;
    if (!echo.connection) {
        state.SkipWithError("could not connect");
        return;
    }
    const auto in_flight = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::size_t sent = 0;
        std::size_t received = 0;
        const std::size_t total = 10'000;
        while (received < total) {
            while (sent < total && sent - received < in_flight) {
                (void)send_message(*echo.connection, sent % 2 == 1,
                                   std::vector<std::uint8_t>(message_size, 7));
                ++sent;
            }
            if (!spin_message(*echo.connection)) {
                state.SkipWithError("no echo");
                return;
            }
            ++received;
        }
    }
    // NOTE: each message goes both ways: items are messages delivered back to the client.
    state.SetItemsProcessed(state.iterations() * 10'000);
}

}  // namespace

BENCHMARK(BM_WebSocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WebSocketMessagesPerSecond)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace vornhall::net
