// Game messages over a loopback WebTransport session (echo server on its own thread): the round
// trip of one 100-byte message, and messages per second with many 100-byte messages in flight,
// reliable (stream frames) and unreliable (datagrams).

#include <chrono>
#include <future>

#include <benchmark/benchmark.h>

#include "net/runtime.hpp"
#include "net/tests/wt_peer.hpp"
#include "net/webtransport.hpp"

namespace vornhall::net {
namespace {

constexpr std::size_t message_size = 100;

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
    testing::WtServer server{testing::make_wt_certificate()};
    NetRuntime runtime{"wt-bench"};
    std::optional<Connection> connection;

    Echo() {
        std::future<std::expected<Connection, NetError>> made =
            runtime.spawn(connect_webtransport(server.url(), server.hash()));
        std::expected<Connection, NetError> result = made.get();
        if (result) {
            connection = std::move(*result);
        }
    }
};

void BM_WebTransportRoundTrip(benchmark::State& state) {
    const bool unreliable = state.range(0) != 0;
    Echo echo;
    if (!echo.connection) {
        state.SkipWithError("could not connect");
        return;
    }
    for (auto _ : state) {
        (void)send_message(*echo.connection, unreliable,
                           std::vector<std::uint8_t>(message_size, 7));
        if (!spin_message(*echo.connection)) {
            state.SkipWithError("no echo");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WebTransportMessagesPerSecond(benchmark::State& state) {
    const auto in_flight = static_cast<std::size_t>(state.range(0));
    Echo echo;
    if (!echo.connection) {
        state.SkipWithError("could not connect");
        return;
    }
    constexpr std::size_t total = 10'000;
    for (auto _ : state) {
        std::size_t sent = 0;
        std::size_t received = 0;
        while (received < total) {
            while (sent < total && sent - received < in_flight) {
                (void)send_message(*echo.connection, false,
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
    // NOTE: reliable messages only: datagrams may be lost, so they are not counted in bulk.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

}  // namespace

BENCHMARK(BM_WebTransportRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WebTransportMessagesPerSecond)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace vornhall::net
