#include "net/conditioner.hpp"

#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "net/connection.hpp"

namespace vornhall::net {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const Clock::time_point t0 = Clock::time_point(std::chrono::seconds(1000));

ReceivedMessage message(std::uint8_t id, bool unreliable, Clock::time_point at) {
    return ReceivedMessage{{id}, unreliable, at};
}

std::vector<ReceivedMessage> release_all(Conditioner& conditioner) {
    std::vector<ReceivedMessage> out;
    while (std::optional<ReceivedMessage> m =
               release_due_message(conditioner, Clock::time_point::max())) {
        out.push_back(std::move(*m));
    }
    return out;
}

TEST(Conditioner, SeedIsSplitMixOfTheInstallCount) {
    EXPECT_EQ(conditioner_seed(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(conditioner_seed(1) & 1u, 1u);
    Conditioner a = make_conditioner(conditions_preset, 7);
    Conditioner b = make_conditioner(conditions_preset, 7);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(draw_fraction(a), draw_fraction(b));
    }
}

TEST(Conditioner, PresetValues) {
    EXPECT_EQ(conditions_preset.latency, milliseconds(75));
    EXPECT_EQ(conditions_preset.delay_jitter, milliseconds(10));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(conditions_preset.loss), 0x3CA3D70Au);
    EXPECT_EQ(conditions_preset.duplicate, 0.0f);
}

TEST(Conditioner, DelayIsComputedInFloatAndClamped) {
    Conditioner fixed = make_conditioner({milliseconds(75), nanoseconds(0), 0, 0}, 1);
    EXPECT_EQ(conditioner_delay(fixed), nanoseconds(75'000'003));

    Conditioner preset = make_conditioner(conditions_preset, 2);
    for (int i = 0; i < 10'000; ++i) {
        const nanoseconds d = conditioner_delay(preset);
        ASSERT_GE(d, nanoseconds(65'000'005));
        ASSERT_LE(d, nanoseconds(85'000'001));
    }

    Conditioner clamped = make_conditioner({milliseconds(1), milliseconds(10), 0, 0}, 3);
    int zeros = 0;
    for (int i = 0; i < 1'000; ++i) {
        const nanoseconds d = conditioner_delay(clamped);
        ASSERT_GE(d, nanoseconds(0));
        zeros += d == nanoseconds(0) ? 1 : 0;
    }
    EXPECT_GT(zeros, 0);
}

TEST(Conditioner, LossAndDuplicateExtremes) {
    struct Case {
        float loss;
        float duplicate;
        std::size_t released_unreliable;
        std::size_t dropped;
    };
    const Case cases[] = {{0.0f, 0.0f, 200, 0}, {1.0f, 0.0f, 0, 200}, {0.0f, 1.0f, 400, 0}};
    for (const Case& c : cases) {
        Conditioner conditioner =
            make_conditioner({milliseconds(50), milliseconds(40), c.loss, c.duplicate}, 11);
        std::size_t dropped = 0;
        for (int i = 0; i < 200; ++i) {
            dropped += hold_message(conditioner, message(1, true, t0)) ? 0 : 1;
            ASSERT_TRUE(hold_message(conditioner, message(2, false, t0)))
                << "reliable arrivals are never dropped";
        }
        std::size_t unreliable = 0;
        std::size_t reliable = 0;
        for (const ReceivedMessage& m : release_all(conditioner)) {
            (m.unreliable ? unreliable : reliable) += 1;
            EXPECT_EQ(m.bytes[0], m.unreliable ? 1 : 2) << "copies carry the unreliable flag";
        }
        EXPECT_EQ(unreliable, c.released_unreliable);
        EXPECT_EQ(reliable, 200u) << "reliable arrivals are never duplicated";
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST(Conditioner, ReliableOrderIsKept) {
    Conditioner conditioner = make_conditioner({milliseconds(40), milliseconds(40), 0, 0}, 5);
    for (std::uint8_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(hold_message(conditioner, message(i, false, t0 + milliseconds(i / 10))));
        ASSERT_TRUE(hold_message(conditioner, message(i, true, t0 + milliseconds(i / 10))));
    }
    std::vector<ReceivedMessage> out = release_all(conditioner);
    int expected = 0;
    bool unreliable_reordered = false;
    int last_unreliable = -1;
    Clock::time_point last_due = Clock::time_point::min();
    for (const ReceivedMessage& m : out) {
        EXPECT_GE(m.received_at, last_due) << "released earliest due first";
        last_due = m.received_at;
        if (m.unreliable) {
            unreliable_reordered |= m.bytes[0] < last_unreliable;
            last_unreliable = m.bytes[0];
            continue;
        }
        EXPECT_EQ(m.bytes[0], expected++);
    }
    EXPECT_EQ(expected, 200);
    EXPECT_TRUE(unreliable_reordered) << "the spread reorders unreliable arrivals";
}

TEST(Conditioner, ReleasesOnlyWhenDueAndStampsTheDueTime) {
    Conditioner conditioner = make_conditioner({milliseconds(75), nanoseconds(0), 0, 0}, 9);
    ASSERT_TRUE(hold_message(conditioner, message(1, false, t0)));
    const Clock::time_point due = t0 + nanoseconds(75'000'003);
    EXPECT_FALSE(release_due_message(conditioner, due - nanoseconds(1)));
    std::optional<ReceivedMessage> got = release_due_message(conditioner, due);
    ASSERT_TRUE(got) << "a message due exactly now is released";
    EXPECT_EQ(got->received_at, due);
}

TEST(Conditioner, WorksInsideAConnection) {
    NewConnection made = new_connection();
    Connection connection = install_conditioner(std::move(made.connection),
                                                {milliseconds(20), nanoseconds(0), 1.0f, 0.0f});
    ASSERT_TRUE(made.ends.inbound.send(message(1, true, t0)));
    ASSERT_TRUE(made.ends.inbound.send(message(2, false, t0)));
    EXPECT_FALSE(pop_due_messages_at(connection, t0 + milliseconds(19)));
    EXPECT_EQ(connection.conditioner_drops, 1u);
    std::optional<ReceivedMessage> got = pop_due_messages_at(connection, t0 + milliseconds(21));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes[0], 2);
    EXPECT_GT(got->received_at, t0);
    EXPECT_EQ(connection.received_messages, 1u);

    // Held messages survive the close reason.
    ASSERT_TRUE(made.ends.inbound.send(message(3, false, t0)));
    push_closed_report(made.ends.inbound, "gone");
    pump_arrivals(connection);
    EXPECT_EQ(close_reason(connection), "gone");
    EXPECT_TRUE(pop_due_messages_at(connection, t0 + milliseconds(100)));

    // Installing again replaces the conditioner and drops what it held.
    ASSERT_TRUE(hold_message(*connection.conditioner, message(4, false, t0)));
    connection = install_conditioner(std::move(connection), conditions_preset);
    EXPECT_TRUE(connection.conditioner->held.empty());
}

}  // namespace
}  // namespace vornhall::net
