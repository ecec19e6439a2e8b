// An account call as a feature uses it: a system starts it, keeps the `PendingCall` in a
// resource and polls it once a frame; frames go on while the call is out.

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

#include "client/account/calls.hpp"
#include "client/account/tests/support.hpp"

namespace vornhall::account {
namespace {
namespace call_polling_test {

using namespace vornhall::ecs;

/// Resource: the account check of a test feature.
struct AccountCheck {
    std::string server;
    Session session;
    std::optional<PendingCall<CallResult<AccountInfo>>> call{};
    std::optional<CallResult<AccountInfo>> outcome{};
    int frames_waiting = 0;
};

void poll_account_check(ResMut<AccountCheck> check) {
    if (!check->call) {
        check->call.emplace(fetch_account(check->server, check->session));
        return;
    }
    Polled<CallResult<AccountInfo>> polled = check->call->poll();
    if (polled.state == CallState::Waiting) {
        ++check->frames_waiting;
        return;
    }
    check->outcome = std::move(polled.outcome);
    check->call.reset();
}

TEST(AccountCallPolling, FramesGoOnWhileTheCallIsOut) {
    std::atomic<bool> released{false};
    net::testing::ScriptedServer server([&](net::testing::PeerConnection& peer) {
        (void)testing::read_request(peer);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        peer.write(testing::http_answer(200, R"({"display_name":"Ann"})"));
    });
    App app;
    app.insert_resource(
        AccountCheck{server.url(), Session{"t", 9'000'000'000, {}, server_origin(server.url())}});
    app.add_systems(Update, poll_account_check);
    for (int frame = 0; frame < 5; ++frame) {
        app.update();
    }
    EXPECT_EQ(app.world().resource<AccountCheck>().frames_waiting, 4);
    released = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!app.world().resource<AccountCheck>().outcome &&
           std::chrono::steady_clock::now() < until) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const AccountCheck& check = app.world().resource<AccountCheck>();
    ASSERT_TRUE(check.outcome);
    ASSERT_TRUE(*check.outcome);
    EXPECT_EQ((*check.outcome)->display_name, "Ann");
}

}  // namespace call_polling_test
}  // namespace
}  // namespace vornhall::account
