// The gates' one clock: the whole seconds every gates countdown shows, and the match corner,
// the ready check's notice and the big countdown reading it together in one app through the
// last seconds before the gates, the lever pulled early and as the preparation runs out.

#include "client/play/shared/gates_clock.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "client/play/hover/hover.hpp"
#include "client/play/hud/hud_internal.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/ready/ready.hpp"
#include "content/ticks.hpp"

namespace vornhall::play {
namespace {
namespace gates_clock_test {

using hud::test::hero;

TEST(GatesClock, ShowsTheSecondsLeftRoundedUpAndZeroOnceOpen) {
    struct Case {
        double left;
        std::uint64_t shown;
    };
    const Case cases[] = {
        {12.6, 13}, {12.4, 13}, {3.0, 3}, {2.0001, 3}, {1.0, 1},
        {0.4, 1},   {1e-9, 1},  {0.0, 0}, {-0.2, 0},   {-75.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gates_seconds_shown(c.left), c.shown) << c.left;
    }
    EXPECT_EQ(gates_seconds_shown(std::nan("")), 0u);
    EXPECT_EQ(gates_seconds_shown(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_DOUBLE_EQ(gates_seconds_left(1000, 1000.0 - 1.5 * content::ticks_per_second), 1.5);
}

/// The HUD and the ready check in one app over a match whose gates open at tick 1000.
class GatesCountdowns : public ::testing::Test {
protected:
    static constexpr std::uint64_t gates = 1000;

    GatesCountdowns() {
        h.go(AppState::Match);
        h.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
        h.snapshot(hud::test::preparing_until(gates));
    }

    /// One frame at `left` seconds before the gates (negative after).
    void frame_at(double left) {
        h.server_tick(static_cast<double>(gates) - left * content::ticks_per_second);
        h.frame();
    }
    /// The server's everyone-ready, heard in a frame at `left` seconds before the gates.
    void all_ready_at(double left) {
        h.send(client::test::tick_event(gates - 60, {protocol::event::AllReady{gates}}));
        frame_at(left);
    }

    /// The number after `prefix` in `text`; none when the text does not start with it.
    static std::optional<std::string> number_after(std::string_view text, std::string_view prefix) {
        if (!text.starts_with(prefix)) {
            return std::nullopt;
        }
        return std::string(text.substr(prefix.size()));
    }
    std::optional<std::string> corner() {
        return number_after(h.text<hud::PhaseText>(), "Gates open in ");
    }
    std::optional<std::string> notice() {
        std::optional<std::string> found;
        for (const auto [line, text] : h.world().query<const NoticeLine&, const ui::Text&>()) {
            if (std::optional<std::string> number =
                    number_after(text.value, "Everyone is ready: the gates open in ")) {
                EXPECT_FALSE(found.has_value()) << "one everyone-ready notice";
                found = number;
            }
        }
        return found;
    }
    /// The big countdown's digit; none while it shows none (nothing, or "Fight!").
    std::optional<std::string> big_number() {
        const std::string shown = h.text<hud::Countdown>();
        if (shown.empty() || shown == "Fight!") {
            return std::nullopt;
        }
        return shown;
    }

    hud::test::HudApp h{
        true, [](ecs::App& app) {
            app.init_resource<WorldCursor>().init_resource<Orbit>().add_plugins(ReadyPlugin{});
        }};
};

TEST_F(GatesCountdowns, TheLeverPulledAsThePreparationRunsOutCountsOneClockEverywhere) {
    frame_at(1.9);
    EXPECT_EQ(corner(), "2");
    all_ready_at(1.8);
    struct Step {
        double left;
        std::optional<std::string> shown;
    };
    const Step steps[] = {
        {1.8, "2"}, {1.5, "2"}, {1.0001, "2"}, {0.9999, "1"}, {0.6, "1"},
        {0.5, "1"}, {0.4, "1"}, {0.05, "1"},   {1e-6, "1"},
    };
    for (const Step& step : steps) {
        frame_at(step.left);
        SCOPED_TRACE(step.left);
        EXPECT_EQ(corner(), step.shown);
        EXPECT_EQ(notice(), step.shown);
        EXPECT_EQ(big_number(), step.shown);
    }

    // The gates open before the snapshot that says so: the notice has had its time.
    frame_at(-0.001);
    EXPECT_EQ(corner(), "0");
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_EQ(h.text<hud::Countdown>(), "Fight!");
    h.snapshot(hud::test::open_at(gates));
    frame_at(-0.3);
    EXPECT_EQ(h.text<hud::PhaseText>(), "0:00");
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_EQ(h.text<hud::Countdown>(), "Fight!");
}

TEST_F(GatesCountdowns, TheLeverPulledEarlyCountsTheNoticeDownWithTheCorner) {
    all_ready_at(4.9);
    EXPECT_EQ(notice(), "5");
    EXPECT_EQ(corner(), "5");
    for (const double left : {4.0001, 3.9999, 3.0001, 2.9999, 2.5, 2.0001, 1.9999, 1.2, 0.3}) {
        frame_at(left);
        SCOPED_TRACE(left);
        const std::optional<std::string> shown = corner();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(notice(), shown);
        if (left < 3.0) {
            EXPECT_EQ(big_number(), shown);
        }
    }
    EXPECT_EQ(corner(), "1");
}

}  // namespace gates_clock_test
}  // namespace
}  // namespace vornhall::play
