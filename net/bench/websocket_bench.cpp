// Game messages over a loopback WebSocket (echo server on its own thread): the round trip of
// one 100-byte message (with its p50 and p99) beside a raw TCP ping-pong of the same size,
// and messages per second with many 100-byte messages in flight.

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/tests/support/loopback_listener.hpp"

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

/// Puts the median and the 99th percentile of `times` (microseconds) into the counters.
void report_percentiles(benchmark::State& state, std::vector<double>& times) {
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[times.size() * 99 / 100];
}

void BM_WebSocketRoundTrip(benchmark::State& state) {
    Echo echo;
    if (!echo.connection) {
        state.SkipWithError("could not connect");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        (void)send_message(*echo.connection, false, std::vector<std::uint8_t>(message_size, 7));
        if (!spin_message(*echo.connection)) {
            state.SkipWithError("no echo");
            return;
        }
        times.push_back(std::chrono::duration<double, std::micro>(
                            std::chrono::steady_clock::now() - start)
                            .count());
    }
    state.SetItemsProcessed(state.iterations());
    report_percentiles(state, times);
}

/// The floor under the WebSocket round trip: 100 bytes written and read back over a plain
/// loopback TCP connection by a blocking echo thread, no framing and no queues.
void BM_RawTcpRoundTrip(benchmark::State& state) {
    const test::LoopbackListener listener = test::listen_on_loopback(1);
    std::thread echo([fd = listener.fd] {
        const int peer = ::accept(fd, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0 || ::send(peer, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                break;
            }
        }
        ::close(peer);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(listener.port);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("could not connect");
    }
    std::vector<char> message(message_size, 7);
    std::vector<char> back(message_size);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        (void)::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < message_size) {
            const ssize_t n = ::recv(fd, back.data() + got, message_size - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        times.push_back(std::chrono::duration<double, std::micro>(
                            std::chrono::steady_clock::now() - start)
                            .count());
    }
    ::close(fd);
    echo.join();
    ::close(listener.fd);
    state.SetItemsProcessed(state.iterations());
    report_percentiles(state, times);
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
BENCHMARK(BM_RawTcpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WebSocketMessagesPerSecond)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace vornhall::net
