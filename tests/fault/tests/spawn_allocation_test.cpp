// The places where the program starts a task of its own, with each of their allocations failing
// in turn, each run in a child process of its own (tests/fault/tests/allocation_loop.hpp says
// how a run may end): the game connection's attempt, the previous run's crash report, the
// WebSocket connection's three tasks and the WebTransport session's and connection's five.
// Whatever allocation fails, nothing may leave the place that starts the task, and what did
// start must end: a task that could not start is a logged failure the caller already knows how
// to show.

#include <chrono>
#include <exception>
#include <expected>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/downloads.hpp"
#include "client/online/net_state.hpp"
#include "net/channel.hpp"
#include "net/connection.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/tests/wt_peer.hpp"
#include "net/webtransport.hpp"
#include "net/websocket.hpp"
#include "tests/fault/tests/allocation_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using SpawnAllocations = NetworkPaths;

using ConnectResult = std::expected<net::Connection, net::NetError>;

/// Runs the connection attempt `task` on `io` for at most `limit`, keeping its result: right
/// when it connected or failed as a connection that could not be made, wrong when it gave
/// no result in time or failed in another way.
Outcome connects_or_fails_to_connect(boost::asio::io_context& io,
                                     boost::asio::awaitable<ConnectResult> task,
                                     std::chrono::steady_clock::duration limit,
                                     std::optional<ConnectResult>& result) {
    std::future<ConnectResult> connected =
        boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (connected.wait_for(0s) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until) {
        (void)io.run_one_for(10ms);
    }
    if (connected.wait_for(0s) != std::future_status::ready) {
        return Outcome::Wrong;
    }
    result.emplace(connected.get());
    return right_if(result->has_value() ||
                    std::holds_alternative<net::NetConnect>(result->error()));
}

constexpr std::string_view attempt_not_started =
    "couldn't start the connection attempt: out of memory";

TEST_F(SpawnAllocations, AGameConnectionAttemptThatCannotStartEndsAsADroppedOne) {
    // The attempt's task fails at once on the runtime; only starting it can run out of memory
    // (the runtime's thread comes before the region, as at start-up).
    std::optional<online::NetState> state;
    std::unique_ptr<ecs::LogCapture> logs;
    bool has_ended_unstarted = false;
    report(fail_each_allocation(
        [&] {
            logs = std::make_unique<ecs::LogCapture>();
            state.emplace(online::make_net_state());
            state->connector =
                [](std::string,
                   net::TransportChoice) -> boost::asio::awaitable<online::ConnectOutcome> {
                co_return std::unexpected(net::NetError{net::NetConnect{"refused"}});
            };
        },
        [&] {
            try {
                if (!online::start_connect(*state, "http://127.0.0.1:9",
                                           net::TransportChoice::Automatic) ||
                    !state->pending_connect) {
                    return Outcome::Wrong;
                }
            } catch (const std::bad_alloc&) {
                return Outcome::Wrong;
            }
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < until) {
                std::variant<online::ConnectOutcome, net::ChannelPoll> polled =
                    state->pending_connect->try_receive();
                if (const auto* outcome = std::get_if<online::ConnectOutcome>(&polled)) {
                    return right_if(!*outcome &&
                                    std::holds_alternative<net::NetConnect>(outcome->error()));
                }
                if (std::get<net::ChannelPoll>(polled) == net::ChannelPoll::Ended) {
                    has_ended_unstarted = true;
                    return Outcome::Right;
                }
                std::this_thread::sleep_for(1ms);
            }
            return Outcome::Wrong;
        },
        30s,
        [&] {
            // NOTE: the logger drops a line it can't allocate, so the line may be missing when
            // the failed allocation was its own; it is never doubled.
            const int lines = logs->count(attempt_not_started);
            return right_if(has_ended_unstarted ? lines <= 1 : lines == 0);
        }),
           5);
}

TEST_F(SpawnAllocations, TheStartGoesOnWhenThePreviousCrashReportCannotBeSent) {
    AnsweringServer server(AnsweringServer::Answers{{"/api/crash", whole_answer(200, "{}")}});
    const std::string url = server.url();
    TempDir home;
    // NOTE: given as the program gives it, so the call itself copies nothing.
    const std::optional<fs::path> cache = home / "cache";
    const fs::path file = *cache / std::string(base::crash_report_file);
    std::unique_ptr<ecs::LogCapture> logs;
    std::optional<std::future<void>> sent;
    report(fail_each_allocation(
        [&] {
            fs::create_directories(*cache);
            write_file(file, R"({"version":"1.0","kind":"panic","message":"m","at":1})");
            logs = std::make_unique<ecs::LogCapture>();
            // NOTE: the downloads runtime and its threads come before the region, as at
            // start-up.
            (void)base::downloads_runtime();
        },
        [&] {
            try {
                sent = base::send_previous_crash_report(cache, url);
            } catch (const std::bad_alloc&) {
                return Outcome::Wrong;
            }
            return right_if(!sent || sent->wait_for(10s) == std::future_status::ready);
        },
        30s,
        [&] {
            // NOTE: a started upload logs how it ended; one that could not start says so,
            // unless the line itself found no memory.
            const int lines = logs->count("the report of the last crash");
            return right_if(sent ? lines == 1 : lines <= 1);
        }));
}

TEST_F(SpawnAllocations, AWebSocketConnectionWhoseTasksCannotStartLeavesNothingRunning) {
    // The connect runs on a runtime of the calling thread; once its result is in (a
    // connection, an error or an exception), the connection is dropped and the runtime must
    // run out of work: no reader, writer or closing watch may be left holding the server.
    net::testing::WsServer server(net::testing::echo_script);
    const std::string url = server.url("/ws");
    std::optional<boost::asio::io_context> io;
    std::optional<boost::asio::awaitable<std::expected<net::Connection, net::NetError>>> task;
    std::optional<std::expected<net::Connection, net::NetError>> result;
    report(fail_each_allocation(
        [&] {
            net::WebSocketOptions options;
            options.upgrade_timeout = 2s;
            options.close_timeout = 1s;
            options.stream.connect = 2s;
            io.emplace(1);
            task.emplace(net::connect_websocket(url, options));
        },
        [&] { return connects_or_fails_to_connect(*io, std::move(*task), 10s, result); },
        30s,
        [&] {
            result.reset();
            (void)io->run_for(5s);
            return right_if(io->stopped());
        }));
}

TEST_F(SpawnAllocations, AWebTransportConnectionWhoseTasksCannotStartLeavesNothingRunning) {
    // As for the WebSocket: the session's receiving loop and the connection's four tasks either
    // all start or all end once the attempt's result is in and the connection is dropped.
    net::testing::WtServer server(net::testing::make_wt_certificate());
    const std::string url = server.url("/wt");
    const net::CertificateHash hash = server.hash();
    std::optional<boost::asio::io_context> io;
    std::optional<boost::asio::awaitable<std::expected<net::Connection, net::NetError>>> task;
    std::optional<std::expected<net::Connection, net::NetError>> result;
    report(fail_each_allocation(
        [&] {
            net::WebTransportConnectOptions options;
            options.magic_timeout = 2s;
            io.emplace(1);
            task.emplace(net::connect_webtransport(url, hash, options));
        },
        [&] { return connects_or_fails_to_connect(*io, std::move(*task), 15s, result); },
        30s,
        [&] {
            result.reset();
            (void)io->run_for(10s);
            return right_if(io->stopped());
        }));
}

}  // namespace
}  // namespace vornhall::test::fault
