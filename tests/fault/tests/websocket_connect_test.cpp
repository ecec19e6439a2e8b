// The WebSocket connect with each socket call of the process failing in turn (the client's on
// the network runtime and the loopback echo server's alike): every attempt ends in time with
// one result, a working connection or a classified error, and nothing escapes.

#include <chrono>
#include <expected>
#include <future>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <signal.h>

#include "engine/core/log.hpp"
#include "net/runtime.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/websocket.hpp"
#include "tests/fault/tests/injection_loop.hpp"

namespace vornhall::test::fault {
namespace {

TEST(WebSocketConnect, EndsInTimeWithAConnectionOrAnErrorWhateverCallFails) {
    log::set_console_enabled(false);
    ::signal(SIGPIPE, SIG_IGN);
    net::testing::WsServer server(net::testing::echo_script);
    // NOTE: the runtime is the program's, started once before any connect; a worker that can't
    // start is a start-up failure, not the connect's.
    net::NetRuntime runtime("ws-fault");
    std::optional<std::expected<net::Connection, net::NetError>> result;
    bool is_in_time = false;
    const std::uint64_t calls = fail_each_call(
        network_calls & ~mask_of(Call::Thread),
        [&] {
            result.reset();
            is_in_time = false;
            net::WebSocketOptions options;
            options.upgrade_timeout = std::chrono::seconds(2);
            options.close_timeout = std::chrono::seconds(1);
            options.stream.connect = std::chrono::seconds(2);
            std::future<std::expected<net::Connection, net::NetError>> connected =
                runtime.spawn(net::connect_websocket(server.url("/ws"), options));
            is_in_time = connected.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            if (is_in_time) {
                result = connected.get();
            }
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            if (!injected.escaped.empty()) {
                return;
            }
            ASSERT_TRUE(is_in_time) << "the connect did not end in time";
            ASSERT_TRUE(result.has_value());
            if (!*result) {
                EXPECT_NE(net::describe_net_error(result->error()), "");
            }
            if (!injected.has_failed) {
                EXPECT_TRUE(result->has_value()) << net::describe_net_error(result->error());
            }
        });
    EXPECT_GT(calls, 3u);
    log::set_console_enabled(true);
}

}  // namespace
}  // namespace vornhall::test::fault
