/*
 * Checks the functions on the connection record one at a time, with no driver around them. The
 * time is passed in, so deadlines compare exactly, while retry times are checked as ranges because
 * their jitter depends on the wall clock. Attempts run on the record's runtime, outside the test's
 * thread, and take their outcome from a `ConnectScript`; the tests therefore poll for results for
 * a bounded time instead of expecting them at once.
 */
#include "client/online/net_state.hpp"

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "client/online/tests/net_fixture.hpp"
#include "net/connection.hpp"

namespace vornhall::online {
namespace {
namespace net_state_test {

using namespace std::chrono_literals;

/// A record with a runtime and a scripted connector.
struct Fixture {
    // Shared with the connector, so a test can still plan outcomes and release held attempts after
    // `state` has its connector.
    std::shared_ptr<test::ConnectScript> script = std::make_shared<test::ConnectScript>();
    NetState state = make_net_state();
    net::Clock::time_point now = net::Clock::now();

    Fixture() { state.connector = test::scripted_connector(script); }

    /// Puts a live session into the slot; the transport end of its connection.
    std::shared_ptr<net::TransportEnds> install_session(bool in_world) {
        net::NewConnection made = net::new_connection();
        // The two halves part here: the connection goes into the session, its transport end to the
        // test, which can then see from the outbound queue whether the session was closed.
        auto ends = std::make_shared<net::TransportEnds>(std::move(made.ends));
        state.session =
            session::new_session(std::move(made.connection), test::test_content().session, now);
        if (in_world) {
            state.session->match.world = test::hero_entry(5, 11);
        }
        return ends;
    }
};

/// Whether the session side of a connection is gone or closed (its outbound queue ended),
/// waiting a bounded time for it.
bool is_closed(net::TransportEnds& ends) {
    // At most 2000 polls with 5 ms pauses, so about 10 s. A queued message is taken off and
    // discarded without a pause, so the caller can't read it afterwards.
    for (int i = 0; i < 2000; ++i) {
        std::variant<net::OutgoingMessage, net::ChannelPoll> polled = ends.outbound.try_receive();
        if (const auto* poll = std::get_if<net::ChannelPoll>(&polled)) {
            if (*poll == net::ChannelPoll::Ended) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    return false;
}

TEST(NetState, RetryJitterIsTheWallClocksNanosecondsModulo1500) {
    const auto epoch = std::chrono::system_clock::time_point{};
    struct Case {
        std::chrono::system_clock::time_point wall;
        std::chrono::milliseconds jitter;
    };
    // Only the part below a second counts, and its nanoseconds modulo 1500 are taken as
    // milliseconds: 1499 gives 1499 ms, 1500 gives 0, 999,999,999 gives 999. Whole seconds must
    // add nothing; with all nanoseconds counted, 5 s would give 500 instead of 0.
    const Case cases[] = {
        {epoch, 0ms},
        {epoch + 5s, 0ms},
        {epoch + 5s + 1499ns, 1499ms},
        {epoch + 5s + 1500ns, 0ms},
        {epoch + 5s + 999'999'999ns, std::chrono::milliseconds(999'999'999 % 1500)},
        {epoch - 1s, 0ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(retry_jitter(c.wall), c.jitter) << c.wall.time_since_epoch().count();
    }
}

TEST(NetState, InitialRecord) {
    NetState state = make_net_state();
    EXPECT_NE(state.runtime, nullptr);
    EXPECT_EQ(state.status, ConnectionStatus{status::Idle{}});
    EXPECT_EQ(state.identity, (Identity{IdentityKind::PlayerName, ""}));
    EXPECT_FALSE(state.session || state.pending_connect || state.reconnect_deadline ||
                 state.kept_hero || state.transport || state.kept_world);
    EXPECT_FALSE(state.leave_on_rejoin);

    // With no runtime no attempt can run, so the record starts out failed instead of idle.
    NetState without = make_net_state(nullptr);
    EXPECT_EQ(test::failed_text(without.status), no_runtime_text);
}

// The deadline decides what a close means: without one the status becomes `Failed` with the
// reason's sentence, with one the reason is remembered and another attempt is scheduled.
TEST(NetState, CloseWithReason) {
    {
        SCOPED_TRACE("without a deadline");
        Fixture f;
        std::shared_ptr<net::TransportEnds> ends = f.install_session(true);
        close_with_reason(f.state, f.now, net::FailureKind::Unreachable);
        EXPECT_FALSE(f.state.session.has_value());
        EXPECT_TRUE(is_closed(*ends));
        EXPECT_EQ(test::failed_text(f.state.status),
                  "Can't reach the game server. Check your internet connection and try again.");
    }
    {
        SCOPED_TRACE("with a deadline");
        Fixture f;
        f.state.status = status::Reconnecting{};
        f.state.reconnect_deadline = f.now + 30s;
        close_with_reason(f.state, f.now, net::FailureKind::ServerError);
        EXPECT_EQ(f.state.status, ConnectionStatus{status::Reconnecting{}});
        EXPECT_EQ(f.state.last_failure, net::FailureKind::ServerError);
        // 2 s plus a jitter of 0 to 1499 ms gives 2000 to 3499 ms. The deadline itself must not
        // move, or failing attempts would extend the window.
        EXPECT_GE(f.state.next_attempt, f.now + 2s);
        EXPECT_LE(f.state.next_attempt, f.now + 3499ms);
        EXPECT_EQ(f.state.reconnect_deadline, f.now + 30s);
    }
}

TEST(NetState, BeginReconnect) {
    Fixture f;
    f.state.identity = Identity{IdentityKind::AccountToken, "secret"};
    std::shared_ptr<net::TransportEnds> ends = f.install_session(true);
    ASSERT_TRUE(begin_reconnect(f.state, f.now));
    EXPECT_FALSE(f.state.session.has_value());
    EXPECT_TRUE(is_closed(*ends));
    ASSERT_TRUE(f.state.kept_world.has_value());
    EXPECT_EQ(f.state.kept_world->world, 5u);
    EXPECT_EQ(std::get<protocol::HeroSeat>(f.state.kept_world->seat).unit, 11);
    EXPECT_EQ(f.state.reconnect_deadline, f.now + 40s);
    EXPECT_GE(f.state.next_attempt, f.now);
    EXPECT_LE(f.state.next_attempt, f.now + 1499ms);
    EXPECT_EQ(f.state.last_failure, net::FailureKind::ConnectionLost);
    EXPECT_EQ(f.state.status, ConnectionStatus{status::Reconnecting{}});

    // Again while reconnecting: the deadline stays, and so does the kept world.
    f.state.last_failure = net::FailureKind::ServerError;
    // There is no session any more to take a world from, so this call must leave the kept one as
    // it is. The next attempt and the failure are set anew.
    ASSERT_TRUE(begin_reconnect(f.state, f.now + 10s));
    EXPECT_EQ(f.state.reconnect_deadline, f.now + 40s);
    EXPECT_GE(f.state.next_attempt, f.now + 10s);
    EXPECT_EQ(f.state.last_failure, net::FailureKind::ConnectionLost);
    EXPECT_TRUE(f.state.kept_world.has_value());
}

// A refused call must change nothing: the session, the status and the empty fields stay as they
// were, and the caller learns of it from the result.
TEST(NetState, OnlyAnAccountReconnects) {
    Fixture f;
    f.state.identity = Identity{IdentityKind::PlayerName, "Ana"};
    f.state.status = status::Connected{net::TransportKind::WebTransport};
    std::shared_ptr<net::TransportEnds> ends = f.install_session(true);
    EXPECT_FALSE(begin_reconnect(f.state, f.now));
    EXPECT_TRUE(f.state.session.has_value());
    EXPECT_FALSE(f.state.reconnect_deadline.has_value());
    EXPECT_FALSE(f.state.kept_world.has_value());
    EXPECT_EQ(f.state.status,
              ConnectionStatus{status::Connected{net::TransportKind::WebTransport}});
}

// A local close leaves nothing to resume: deadline, kept world and leave flag go with the session.
// Without a runtime the status stays that failure instead of `Idle`, and a new attempt is refused.
TEST(NetState, CloseLocally) {
    {
        SCOPED_TRACE("with a runtime");
        Fixture f;
        std::shared_ptr<net::TransportEnds> ends = f.install_session(true);
        f.state.status = status::Failed{"x"};
        f.state.reconnect_deadline = f.now;
        f.state.leave_on_rejoin = true;
        f.state.kept_world = test::hero_entry(1, 1);
        close_locally(f.state);
        EXPECT_EQ(f.state.status, ConnectionStatus{status::Idle{}});
        EXPECT_FALSE(f.state.session || f.state.reconnect_deadline || f.state.kept_world);
        EXPECT_FALSE(f.state.leave_on_rejoin);
        EXPECT_TRUE(is_closed(*ends));
    }
    {
        SCOPED_TRACE("without a runtime");
        NetState state = make_net_state(nullptr);
        close_locally(state);
        EXPECT_EQ(test::failed_text(state.status), no_runtime_text);
        EXPECT_FALSE(start_connect(state, "http://127.0.0.1:9", net::TransportChoice::Automatic));
        EXPECT_FALSE(state.pending_connect.has_value());
    }
}

TEST(NetState, ANewerAttemptReplacesTheOlder) {
    Fixture f;
    // Both attempts are held back, so the first can't finish before the second call replaces its
    // receiver.
    f.script->plan(test::Plan{test::Plan::Kind::Accept, net::NetClosed{}, true});
    f.script->plan(test::Plan{test::Plan::Kind::Accept, net::NetClosed{}, true});
    ASSERT_TRUE(start_connect(f.state, "http://127.0.0.1:9", net::TransportChoice::Automatic));
    ASSERT_TRUE(start_connect(f.state, "http://127.0.0.1:9", net::TransportChoice::Automatic));
    f.script->is_released = true;

    std::optional<ConnectOutcome> delivered;
    for (int i = 0; i < 2000 && !delivered; ++i) {
        std::variant<ConnectOutcome, net::ChannelPoll> polled =
            f.state.pending_connect->try_receive();
        if (auto* outcome = std::get_if<ConnectOutcome>(&polled)) {
            delivered = std::move(*outcome);
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(delivered && delivered->has_value());
    // The replaced task may finish later than the delivered one, so both must have been accepted
    // before the closed end is looked for.
    for (int i = 0; i < 2000 && f.script->accepted_count() < 2; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(f.script->accepted_count(), 2u);
    // One connection was handed over; the other task's was dropped (and so closed) since
    // nobody listened for it any more.
    int closed = 0;
    for (int i = 0; i < 2000 && closed == 0; ++i) {
        for (const std::shared_ptr<net::TransportEnds>& ends : f.script->accepted) {
            std::variant<net::OutgoingMessage, net::ChannelPoll> polled =
                ends->outbound.try_receive();
            const auto* poll = std::get_if<net::ChannelPoll>(&polled);
            // Adds 1 for each ended queue. A pass looks at both ends, so if the delivered
            // connection were closed too, the sum could come to 2 and fail the check.
            closed += poll != nullptr && *poll == net::ChannelPoll::Ended ? 1 : 0;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(delivered->value().connection.close_reason, std::nullopt);
}

TEST(NetState, TeardownClosesTheSession) {
    std::shared_ptr<net::TransportEnds> ends;
    {
        Fixture f;
        ends = f.install_session(false);
        // This attempt is never released, so tearing the record down has to cope with one still
        // running. `ends` lives outside the block to be looked at afterwards.
        f.script->plan(test::Plan{test::Plan::Kind::Accept, net::NetClosed{}, true});
        ASSERT_TRUE(start_connect(f.state, "http://127.0.0.1:9", net::TransportChoice::Automatic));
    }
    EXPECT_TRUE(is_closed(*ends));
}

}  // namespace net_state_test
}  // namespace
}  // namespace vornhall::online
