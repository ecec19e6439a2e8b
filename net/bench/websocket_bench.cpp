// Game messages over a loopback WebSocket (echo server on its own thread): the round trip of
// one 100-byte message (with its p50 and p99) and messages per second with many 100-byte
// messages in flight. Two floors beside them: the same harness over raw TCP (the same
// connection queues and network runtime on the client, an Asio echo on its own thread, each
// message behind a 4-byte length instead of a WebSocket frame), and a bare blocking TCP
// ping-pong with no queues and no runtime at all. For 1 KiB messages the rate has a third
// peer: a bare Beast WebSocket client on the calling thread, writing and reading the same game
// frames synchronously against the same echo server, with no connection queues or runtime;
// and the same bare Beast loop written asynchronously, as one coroutine on a runtime of its
// own, to tell what the completion handling costs from what the queues and threads cost.

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/tests/support/loopback_listener.hpp"

#include "net/connection.hpp"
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

namespace asio = boost::asio;
using asio::ip::tcp;

/// The server half of the raw TCP floor: echoes every byte on its own thread, as the
/// WebSocket echo peer does with every message.
class RawEchoServer {
public:
    RawEchoServer() {
        asio::co_spawn(io_, serve(), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }
    RawEchoServer(const RawEchoServer&) = delete;
    RawEchoServer& operator=(const RawEchoServer&) = delete;
    ~RawEchoServer() {
        io_.stop();
        thread_.join();
    }
    [[nodiscard]] std::uint16_t port() const { return port_; }

private:
    asio::awaitable<void> serve() {
        tcp::socket socket = co_await acceptor_.async_accept(asio::use_awaitable);
        socket.set_option(tcp::no_delay(true));
        std::array<char, 65536> buffer{};
        for (;;) {
            boost::system::error_code ec;
            const std::size_t n = co_await socket.async_read_some(
                asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                co_return;
            }
            co_await asio::async_write(socket, asio::buffer(buffer.data(), n),
                                       asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                co_return;
            }
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_{io_, {asio::ip::address_v4::loopback(), 0}};
    std::uint16_t port_ = acceptor_.local_endpoint().port();
    std::thread thread_;
};

/// The client half of the raw TCP floor: a `Connection` whose transport tasks read and write
/// length-prefixed messages, so only the framing differs from the WebSocket client.
asio::awaitable<void> read_raw(std::shared_ptr<tcp::socket> socket,
                               std::shared_ptr<Budget> budget, InboundSender inbound) {
    for (;;) {
        std::array<std::uint8_t, 4> head{};
        boost::system::error_code ec;
        co_await asio::async_read(*socket, asio::buffer(head),
                                  asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            break;
        }
        const std::uint32_t n = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                                (std::uint32_t{head[2]} << 8) | std::uint32_t{head[3]};
        std::vector<std::uint8_t> message(n);
        co_await asio::async_read(*socket, asio::buffer(message),
                                  asio::redirect_error(asio::use_awaitable, ec));
        if (ec || push_arrival(*budget, inbound, std::move(message), false) !=
                      PushOutcome::Queued) {
            break;
        }
    }
    push_closed_report(inbound, "the peer closed the connection");
}

asio::awaitable<void> write_raw(std::shared_ptr<tcp::socket> socket,
                                std::shared_ptr<Budget> budget,
                                ChannelReceiver<OutgoingMessage> outbound) {
    while (std::optional<OutgoingMessage> record = co_await outbound.async_receive()) {
        const auto n = static_cast<std::uint32_t>(record->bytes.size());
        std::vector<std::uint8_t> frame;
        frame.reserve(n + 4);
        for (const int shift : {24, 16, 8, 0}) {
            frame.push_back(static_cast<std::uint8_t>(n >> shift));
        }
        frame.insert(frame.end(), record->bytes.begin(), record->bytes.end());
        boost::system::error_code ec;
        co_await asio::async_write(*socket, asio::buffer(frame),
                                   asio::redirect_error(asio::use_awaitable, ec));
        release_budget(*budget, n);
        if (ec) {
            break;
        }
    }
}

asio::awaitable<Connection> connect_raw(std::uint16_t port) {
    auto socket = std::make_shared<tcp::socket>(co_await asio::this_coro::executor);
    co_await socket->async_connect({asio::ip::address_v4::loopback(), port},
                                   asio::use_awaitable);
    socket->set_option(tcp::no_delay(true));
    NewConnection made = new_connection();
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor,
                   read_raw(socket, made.ends.inbound_budget, std::move(made.ends.inbound)),
                   asio::detached);
    asio::co_spawn(executor,
                   write_raw(std::move(socket), std::move(made.ends.outbound_budget),
                             std::move(made.ends.outbound)),
                   asio::detached);
    co_return std::move(made.connection);
}

/// The raw TCP floor: the echo server and a connected client on the bench's runtime.
struct RawEcho {
    RawEchoServer server;
    NetRuntime runtime{"raw-bench"};
    std::optional<Connection> connection;

    RawEcho() {
        try {
            connection = runtime.spawn(connect_raw(server.port())).get();
        } catch (const std::exception&) {
            connection.reset();
        }
    }
};

/// The round trip of one 100-byte message over `echo`'s connection, timed per iteration.
template <class Echoing>
void round_trips(benchmark::State& state) {
    Echoing echo;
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

/// Messages delivered back per second with `state.range(0)` messages of `size` bytes in flight.
template <class Echoing>
void message_rate(benchmark::State& state, std::size_t size = message_size) {
    Echoing echo;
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
                                   std::vector<std::uint8_t>(size, 7));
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

void BM_WebSocketRoundTrip(benchmark::State& state) { round_trips<Echo>(state); }

void BM_RawTcpHarnessRoundTrip(benchmark::State& state) { round_trips<RawEcho>(state); }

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

void BM_WebSocketMessagesPerSecond(benchmark::State& state) { message_rate<Echo>(state); }

void BM_RawTcpHarnessMessagesPerSecond(benchmark::State& state) {
    message_rate<RawEcho>(state);
}

constexpr std::size_t kib_message = 1024;

void BM_WebSocketKiBMessagesPerSecond(benchmark::State& state) {
    message_rate<Echo>(state, kib_message);
}

/// Opens a bare Beast WebSocket to the echo server on `port` for binary frames, as the
/// client does (no delay); false when it can't.
bool open_bare(boost::beast::websocket::stream<tcp::socket>& socket, std::uint16_t port) {
    try {
        socket.next_layer().connect({asio::ip::address_v4::loopback(), port});
        socket.next_layer().set_option(tcp::no_delay(true));
        socket.handshake("127.0.0.1:" + std::to_string(port), "/ws");
    } catch (const std::exception&) {
        return false;
    }
    socket.binary(true);
    return true;
}

/// The peer of the 1 KiB rate: Beast's WebSocket used bare, on this thread, against the same
/// echo server, each message the same game frame (kind byte, then 1 KiB) that the client sends.
void BM_BeastKiBMessagesPerSecond(benchmark::State& state) {
    namespace ws = boost::beast::websocket;
    testing::WsServer server{testing::echo_script};
    asio::io_context io;
    ws::stream<tcp::socket> socket(io);
    if (!open_bare(socket, server.port())) {
        state.SkipWithError("could not connect");
        return;
    }
    // NOTE: the client's own choice of masking keys, so that both pay the same per frame.
    socket.secure_prng(false);
    std::vector<std::uint8_t> frame(kib_message + 1, 7);
    boost::beast::flat_buffer buffer;
    const auto in_flight = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::size_t sent = 0;
        std::size_t received = 0;
        const std::size_t total = 10'000;
        boost::system::error_code ec;
        while (received < total && !ec) {
            while (sent < total && sent - received < in_flight && !ec) {
                frame[0] = static_cast<std::uint8_t>(sent % 2);
                socket.write(asio::buffer(frame), ec);
                ++sent;
            }
            socket.read(buffer, ec);
            buffer.consume(buffer.size());
            ++received;
        }
        if (ec) {
            state.SkipWithError("the echo failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
    boost::system::error_code ignored;
    socket.close(ws::close_code::normal, ignored);
}

/// Between the two 1 KiB rates: Beast's WebSocket used bare but asynchronously, the same loop
/// as the bare peer written as one coroutine on a runtime of its own (the client's kind of
/// completion handling, without its queues and its second thread).
void BM_BeastAsyncKiBMessagesPerSecond(benchmark::State& state) {
    namespace ws = boost::beast::websocket;
    testing::WsServer server{testing::echo_script};
    asio::io_context io(1);
    ws::stream<tcp::socket> socket(io);
    if (!open_bare(socket, server.port())) {
        state.SkipWithError("could not connect");
        return;
    }
    socket.secure_prng(false);
    const auto in_flight = static_cast<std::size_t>(state.range(0));
    const auto exchange = [&socket, in_flight]() -> asio::awaitable<bool> {
        std::vector<std::uint8_t> frame(kib_message + 1, 7);
        boost::beast::flat_buffer buffer;
        std::size_t sent = 0;
        std::size_t received = 0;
        const std::size_t total = 10'000;
        boost::system::error_code ec;
        while (received < total && !ec) {
            while (sent < total && sent - received < in_flight && !ec) {
                frame[0] = static_cast<std::uint8_t>(sent % 2);
                co_await socket.async_write(asio::buffer(frame),
                                            asio::redirect_error(asio::use_awaitable, ec));
                ++sent;
            }
            co_await socket.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
            buffer.consume(buffer.size());
            ++received;
        }
        co_return !ec;
    };
    for (auto _ : state) {
        std::future<bool> done = asio::co_spawn(io, exchange(), asio::use_future);
        io.restart();
        io.run();
        if (!done.get()) {
            state.SkipWithError("the echo failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
    boost::system::error_code ignored;
    socket.close(ws::close_code::normal, ignored);
}

}  // namespace

BENCHMARK(BM_WebSocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawTcpHarnessRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawTcpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WebSocketMessagesPerSecond)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RawTcpHarnessMessagesPerSecond)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WebSocketKiBMessagesPerSecond)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BeastKiBMessagesPerSecond)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BeastAsyncKiBMessagesPerSecond)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace vornhall::net
