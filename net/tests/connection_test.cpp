#include "net/connection.hpp"

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/core/log.hpp"

namespace vornhall::net {
namespace {

std::vector<std::uint8_t> filled_bytes(std::size_t n, std::uint8_t fill = 7) {
    return std::vector<std::uint8_t>(n, fill);
}

/// Counts the log lines that contain `text` while it is alive.
class LogLineCounter {
public:
    LogLineCounter() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        log::add_sink(sink_);
    }
    ~LogLineCounter() { log::remove_sink(sink_); }
    int count(std::string_view text) const {
        int n = 0;
        for (const std::string& line : sink_->last_formatted()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

std::size_t drain_outbound(TransportEnds& ends, bool& ended) {
    std::size_t n = 0;
    ended = false;
    for (;;) {
        auto polled = ends.outbound.try_receive();
        if (auto* state = std::get_if<ChannelPoll>(&polled)) {
            ended = *state == ChannelPoll::Ended;
            return n;
        }
        ++n;
    }
}

TEST(Connection, SizeLimitsPerKind) {
    struct Case {
        bool unreliable;
        std::size_t size;
        bool accepted;
        std::string text;
    };
    const Case cases[] = {
        {false, 262'144, true, ""},
        {false, 262'145, false, "a 262145-byte reliable message exceeds the 262144-byte limit"},
        {true, 1'100, true, ""},
        {true, 1'101, false, "a 1101-byte unreliable message exceeds the 1100-byte limit"},
    };
    for (const Case& c : cases) {
        NewConnection made = new_connection();
        std::optional<NetError> error =
            send_message(made.connection, c.unreliable, filled_bytes(c.size));
        EXPECT_EQ(!error, c.accepted) << c.size;
        if (error) {
            const auto& too_large = std::get<NetTooLarge>(*error);
            EXPECT_EQ(too_large.size, c.size);
            EXPECT_EQ(describe_net_error(*error), c.text);
            EXPECT_FALSE(close_reason(made.connection)) << "a refused size keeps it open";
            EXPECT_EQ(made.connection.sent_messages, 0u);
        } else {
            auto polled = made.ends.outbound.try_receive();
            ASSERT_TRUE(std::holds_alternative<OutgoingMessage>(polled));
            EXPECT_EQ(std::get<OutgoingMessage>(polled).bytes.size(), c.size);
            EXPECT_EQ(std::get<OutgoingMessage>(polled).unreliable, c.unreliable);
        }
    }
}

TEST(Connection, OversizedOnClosedConnectionIsTooLargeNotClosed) {
    NewConnection made = new_connection();
    close_connection(made.connection);
    std::optional<NetError> error = send_message(made.connection, true, filled_bytes(1'101));
    ASSERT_TRUE(error);
    EXPECT_TRUE(std::holds_alternative<NetTooLarge>(*error));
    error = send_message(made.connection, true, filled_bytes(10));
    ASSERT_TRUE(error);
    EXPECT_EQ(describe_net_error(*error), "the connection is closed: closed locally");
}

TEST(Connection, OutboundBudgetClosesTheStalledConnectionOnce) {
    LogLineCounter log;
    NewConnection made = new_connection();
    for (std::uint64_t i = 0; i < limits::outbound_max_messages; ++i) {
        ASSERT_FALSE(send_message(made.connection, false, filled_bytes(1))) << i;
    }
    std::optional<NetError> error = send_message(made.connection, false, filled_bytes(1));
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<NetClosed>(*error).reason, "the connection is gone");
    error = send_message(made.connection, false, filled_bytes(1));
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<NetClosed>(*error).reason, "the connection is gone");
    EXPECT_EQ(log.count("a connection's peer stopped reading; closing it"), 1);
    bool ended = false;
    EXPECT_EQ(drain_outbound(made.ends, ended), limits::outbound_max_messages);
    EXPECT_TRUE(ended) << "the queue is closed after what was queued";
}

TEST(Connection, OutboundByteBudget) {
    NewConnection made = new_connection();
    // 32 messages of 256 KiB fill the 8 MiB exactly; one more byte is over.
    for (int i = 0; i < 32; ++i) {
        ASSERT_FALSE(send_message(made.connection, false, filled_bytes(262'144))) << i;
    }
    std::optional<NetError> error = send_message(made.connection, false, filled_bytes(1));
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<NetClosed>(*error).reason, "the connection is gone");
}

TEST(Connection, SendAfterTransportEndedIsGone) {
    NewConnection made = new_connection();
    made.ends.outbound.release();
    std::optional<NetError> error = send_message(made.connection, false, filled_bytes(3));
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<NetClosed>(*error).reason, "the connection is gone");
    EXPECT_EQ(close_reason(made.connection), "the connection is gone");
}

TEST(Connection, PlaybackConnectionDiscardsSendsAndCountsThem) {
    PlaybackConnection made = new_playback_connection();
    EXPECT_FALSE(send_message(made.connection, true, filled_bytes(100)));
    EXPECT_FALSE(send_message(made.connection, false, filled_bytes(50)));
    EXPECT_EQ(made.connection.sent_messages, 2u);
    EXPECT_EQ(made.connection.sent_bytes, 150u);
    EXPECT_TRUE(made.inbound.send(ReceivedMessage{filled_bytes(4), false, Clock::now()}));
    std::optional<ReceivedMessage> got = pop_due_messages(made.connection);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes.size(), 4u);
}

TEST(Connection, FirstCloseReasonWins) {
    struct Case {
        const char* name;
        std::function<void(NewConnection&)> act;
        std::string reason;
    };
    const Case cases[] = {
        {"report then message",
         [](NewConnection& m) {
             push_closed_report(m.ends.inbound, "the peer sent more than could be read in time");
             (void)push_arrival(*m.ends.inbound_budget, m.ends.inbound, filled_bytes(2), false);
         },
         "the peer sent more than could be read in time"},
        {"two reports",
         [](NewConnection& m) {
             InboundSender reader = m.ends.inbound;
             push_closed_report(m.ends.inbound, "closed locally");
             push_closed_report(reader, "the peer closed the connection");
         },
         "closed locally"},
        {"channel ends", [](NewConnection& m) { m.ends.inbound.release(); },
         "the peer closed the connection"},
        {"local close before a report",
         [](NewConnection& m) {
             close_connection(m.connection);
             push_closed_report(m.ends.inbound, "the server went away");
         },
         "closed locally"},
    };
    for (const Case& c : cases) {
        NewConnection made = new_connection();
        c.act(made);
        pump_arrivals(made.connection);
        EXPECT_EQ(close_reason(made.connection), c.reason) << c.name;
        pump_arrivals(made.connection);
        EXPECT_EQ(close_reason(made.connection), c.reason) << c.name;
        EXPECT_FALSE(pop_due_messages(made.connection)) << c.name << ": nothing after the reason";
    }
}

TEST(Connection, ReportsFromTwoThreadsRaceAndOneWins) {
    for (int round = 0; round < 50; ++round) {
        NewConnection made = new_connection();
        InboundSender writer = made.ends.inbound;
        InboundSender reader = std::move(made.ends.inbound);
        std::thread a([&] { push_closed_report(writer, "writer ended"); });
        std::thread b([&] { push_closed_report(reader, "reader ended"); });
        a.join();
        b.join();
        pump_arrivals(made.connection);
        ASSERT_TRUE(close_reason(made.connection));
        const std::string reason = *close_reason(made.connection);
        EXPECT_TRUE(reason == "writer ended" || reason == "reader ended") << reason;
        std::optional<NetError> error = send_message(made.connection, false, filled_bytes(1));
        ASSERT_TRUE(error);
        EXPECT_EQ(std::get<NetClosed>(*error).reason, reason);
    }
}

TEST(Connection, CloseKeepsQueuedRecordsForTheTransport) {
    NewConnection made = new_connection();
    ASSERT_FALSE(send_message(made.connection, false, filled_bytes(1, 1)));
    ASSERT_FALSE(send_message(made.connection, true, filled_bytes(1, 2)));
    close_connection(made.connection);
    EXPECT_EQ(close_reason(made.connection), "closed locally");
    bool ended = false;
    EXPECT_EQ(drain_outbound(made.ends, ended), 2u);
    EXPECT_TRUE(ended);
}

TEST(Connection, InboxIsStillReadAfterClose) {
    NewConnection made = new_connection();
    for (std::uint8_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(
            push_arrival(*made.ends.inbound_budget, made.ends.inbound, filled_bytes(1, i), false),
            PushOutcome::Queued);
    }
    pump_arrivals(made.connection);
    push_closed_report(made.ends.inbound, "bye");
    pump_arrivals(made.connection);
    EXPECT_EQ(close_reason(made.connection), "bye");
    for (std::uint8_t i = 1; i <= 3; ++i) {
        std::optional<ReceivedMessage> got = pop_due_messages(made.connection);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes[0], i);
    }
    EXPECT_FALSE(pop_due_messages(made.connection));
    EXPECT_EQ(made.connection.received_messages, 3u);
    EXPECT_EQ(made.connection.received_bytes, 3u);
}

TEST(Connection, InboundBudgetIsHeldUntilPoppedWithoutConditioner) {
    NewConnection made = new_connection();
    Budget& budget = *made.ends.inbound_budget;
    ASSERT_EQ(push_arrival(budget, made.ends.inbound, filled_bytes(10), true), PushOutcome::Queued);
    pump_arrivals(made.connection);
    EXPECT_EQ(budget.messages.load(), 1u);
    EXPECT_EQ(budget.bytes.load(), 10u);
    ASSERT_TRUE(pop_due_messages(made.connection));
    EXPECT_EQ(budget.messages.load(), 0u);
    EXPECT_EQ(budget.bytes.load(), 0u);
}

TEST(Connection, InboundBudgetIsReleasedWhenTheConditionerTakesIt) {
    NewConnection made = new_connection();
    Connection connection = install_conditioner(std::move(made.connection), conditions_preset);
    Budget& budget = *made.ends.inbound_budget;
    ASSERT_EQ(push_arrival(budget, made.ends.inbound, filled_bytes(10), false),
              PushOutcome::Queued);
    EXPECT_EQ(budget.messages.load(), 1u);
    pump_arrivals(connection);
    EXPECT_EQ(budget.messages.load(), 0u);
    EXPECT_EQ(budget.bytes.load(), 0u);
}

TEST(Connection, PushArrivalOutcomes) {
    NewConnection made = new_connection();
    Budget& budget = *made.ends.inbound_budget;
    for (std::uint64_t i = 0; i < limits::inbound_max_messages; ++i) {
        ASSERT_EQ(push_arrival(budget, made.ends.inbound, filled_bytes(1), false),
                  PushOutcome::Queued);
    }
    EXPECT_EQ(push_arrival(budget, made.ends.inbound, filled_bytes(1), false),
              PushOutcome::OverBudget);
    {
        Connection gone = std::move(made.connection);
    }
    NewConnection fresh = new_connection();
    TransportEnds ends = std::move(fresh.ends);
    {
        Connection dropped = std::move(fresh.connection);
    }
    EXPECT_EQ(push_arrival(*ends.inbound_budget, ends.inbound, filled_bytes(1), false),
              PushOutcome::ReceiverGone);
    bool ended = false;
    (void)drain_outbound(ends, ended);
    EXPECT_TRUE(ended) << "dropping the handle ends the outbound queue";
}

TEST(Connection, ReleaseBudgetStopsAtZero) {
    Budget budget;
    budget.max_messages = 2;
    budget.max_bytes = 10;
    EXPECT_TRUE(admit_budget(budget, 4));
    release_budget(budget, 9);
    EXPECT_EQ(budget.messages.load(), 0u);
    EXPECT_EQ(budget.bytes.load(), 0u);
    release_budget(budget, 1);
    EXPECT_EQ(budget.messages.load(), 0u);
    EXPECT_TRUE(admit_budget(budget, 10));
    EXPECT_FALSE(admit_budget(budget, 1)) << "one byte over the byte limit";
    EXPECT_FALSE(admit_budget(budget, 0)) << "a third message is over the message limit";
    EXPECT_EQ(budget.messages.load(), 3u) << "a refused message's counts stay added";
    EXPECT_EQ(budget.bytes.load(), 11u);
}

TEST(Connection, TransportWaitsForOutgoingMessagesAndSeesTheEnd) {
    NewConnection made = new_connection();
    boost::asio::io_context io;
    std::vector<std::size_t> seen;
    bool ended = false;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            for (;;) {
                std::optional<OutgoingMessage> next = co_await made.ends.outbound.async_receive();
                if (!next) {
                    ended = true;
                    co_return;
                }
                seen.push_back(next->bytes.size());
            }
        },
        boost::asio::detached);
    std::thread session([&] {
        for (std::size_t n = 1; n <= 5; ++n) {
            (void)send_message(made.connection, false, filled_bytes(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close_connection(made.connection);
    });
    io.run_for(std::chrono::seconds(5));
    session.join();
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ended);
}

TEST(NetError, Texts) {
    EXPECT_EQ(describe_net_error(NetHttp{503, "/api/transport"}), "/api/transport: HTTP 503");
    EXPECT_EQ(describe_net_error(NetClosed{"closed locally"}),
              "the connection is closed: closed locally");
    EXPECT_EQ(describe_net_error(connect_error("x")), "could not connect: x");
    EXPECT_EQ(describe_net_error(tls_error(TlsProblem::Clock, "y")),
              "the secure connection failed: y");
    EXPECT_EQ(describe_net_error(NetTransport{"z"}), "transport error: z");
}

}  // namespace
}  // namespace vornhall::net

#include "net/runtime.hpp"

namespace vornhall::net {
namespace {

TEST(Connection, FakeTransportOnTheNetworkRuntime) {
    // A transport echo task on the network runtime: every outgoing message comes back as an
    // arrival; the main thread sends and pops without ever waiting on the network.
    NewConnection made = new_connection();
    NetRuntime runtime;
    std::future<std::size_t> echoed =
        runtime.spawn([](TransportEnds ends) -> boost::asio::awaitable<std::size_t> {
            std::size_t n = 0;
            while (std::optional<OutgoingMessage> out = co_await ends.outbound.async_receive()) {
                release_budget(*ends.outbound_budget, out->bytes.size());
                if (push_arrival(*ends.inbound_budget, ends.inbound, std::move(out->bytes),
                                 out->unreliable) != PushOutcome::Queued) {
                    co_return n;
                }
                ++n;
            }
            push_closed_report(ends.inbound, "the echo ended");
            co_return n;
        }(std::move(made.ends)));

    constexpr std::uint32_t count = 20'000;
    constexpr std::uint32_t batch = 1'000;
    std::uint32_t next_expected = 0;
    const auto pop_all = [&] {
        while (std::optional<ReceivedMessage> got = pop_due_messages(made.connection)) {
            std::uint32_t value = 0;
            std::memcpy(&value, got->bytes.data(), sizeof value);
            ASSERT_EQ(value, next_expected);
            EXPECT_EQ(got->unreliable, (value % 3) == 0);
            ++next_expected;
        }
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> bytes(sizeof i);
        std::memcpy(bytes.data(), &i, sizeof i);
        std::optional<NetError> error =
            send_message(made.connection, (i % 3) == 0, std::move(bytes));
        ASSERT_FALSE(error) << i << ": " << describe_net_error(*error);
        // NOTE: a batch at a time keeps the outstanding messages under the outbound budget.
        while ((i + 1) % batch == 0 && next_expected <= i &&
               std::chrono::steady_clock::now() < until) {
            pop_all();
        }
    }
    EXPECT_EQ(next_expected, count);
    close_connection(made.connection);
    ASSERT_EQ(echoed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(echoed.get(), count);
    EXPECT_EQ(made.connection.received_messages, count);
    EXPECT_EQ(made.connection.outbound_budget->messages.load(), 0u);
    EXPECT_EQ(made.connection.inbound_budget->messages.load(), 0u);
    EXPECT_EQ(close_reason(made.connection), "closed locally");
}

}  // namespace
}  // namespace vornhall::net
