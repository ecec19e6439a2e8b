// The fishing key, its requests (as the scripted server hears them) and the line's states as
// the key and the server's fishing events move them; the client taking a stale line back.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"

namespace vornhall::play::fishing::test {
namespace {

namespace step = protocol::fishing;
using Actions = std::vector<protocol::FishingAction>;

/// Where the tests cast from: 1.8 m from the town's water, on whole numbers so that a step
/// along x is exact.
constexpr content::Vec2 spot{0.0f, 19.0f};

/// A hero by the water in the town.
class FishingLine : public ::testing::Test {
protected:
    FishingLine() {
        f.enter_town();
        f.seat(spot);
        f.frame();
    }
    /// Casts and lets the bobber land.
    void cast_and_land() {
        f.press_jump();
        f.step(step::Landed{0, 2200});
    }
    /// Casts, lands, bites and hooks.
    void hook_a_fish() {
        cast_and_land();
        f.step(bite());
        f.press_jump();
        ASSERT_NE(f.out(), nullptr);
        ASSERT_TRUE(f.out()->hooked_at);
    }

    FishingApp f;
};

TEST_F(FishingLine, KeyPressesFollowTheTransitionTable) {
    // Idle, key by the water: out, fresh, and a cast of water 0.
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    EXPECT_EQ(f.out()->cast_at, f.now);
    EXPECT_EQ(f.out()->cast_from, spot);
    EXPECT_FALSE(f.out()->landed);
    EXPECT_FALSE(f.out()->bite_at);
    EXPECT_FALSE(f.out()->hooked_at);
    EXPECT_EQ(f.heard(), (Actions{step::Cast{0}}));

    // Out, the bobber in the air: nothing is sent.
    f.press_jump();
    EXPECT_NE(f.out(), nullptr);
    EXPECT_EQ(f.heard().size(), 1u);

    // Landed, a nibble (which changes nothing), a bite 350 ms before the strike.
    f.step(step::Landed{0, 2200});
    EXPECT_TRUE(f.out()->landed);
    const MyLine before_nibble = f.line();
    f.step(step::Nibble{});
    EXPECT_EQ(f.line(), before_nibble);
    f.step(bite());
    ASSERT_TRUE(f.out()->bite_at);
    EXPECT_EQ(*f.out()->bite_at, f.now);
    EXPECT_EQ(f.out()->tuning, (content::fishing::BarTuning{0.2f, 1.6f, 0.45f, 7}));
    f.press_jump(350ms);
    ASSERT_TRUE(f.out()->hooked_at);
    EXPECT_EQ(*f.out()->hooked_at, f.now);

    // Hooked: the attempt 1,234.9 ms later lands with 1234, reels in and starts the flash.
    f.press_jump(std::chrono::microseconds(1'234'900));
    EXPECT_TRUE(std::holds_alternative<line::Reeled>(f.line().state));
    const auto& flash = f.res<content::fishing::bar::Flash>();
    ASSERT_TRUE(flash.until);
    EXPECT_EQ(*flash.until, f.now + content::fishing::bar::flash_time);
    EXPECT_EQ(flash.position, content::fishing::marker_position(flash.tuning, 1.234f));
    EXPECT_EQ(f.heard(), (Actions{step::Cast{0}, step::Hook{350}, step::Land{1234}}));

    // Reeled, key: nothing is sent.
    f.press_jump();
    EXPECT_EQ(f.heard().size(), 3u);
    EXPECT_FALSE(f.res<Spooked>().is_spooked);
}

TEST_F(FishingLine, AStrikeBeforeTheBiteIsTooSoon) {
    cast_and_land();
    f.step(step::Nibble{});
    f.press_jump();
    EXPECT_TRUE(std::holds_alternative<line::Reeled>(f.line().state));
    EXPECT_TRUE(f.res<Spooked>().is_spooked);
    EXPECT_EQ(f.heard(), (Actions{step::Cast{0}, step::Hook{0}}));
    f.step(step::GotAway{});
    EXPECT_TRUE(f.line().is_idle());
}

TEST_F(FishingLine, ASecondBiteClearsTheHook) {
    hook_a_fish();
    f.step(bite(step::BarTuning{0.1f, 1.0f, 0.9f, 99}));
    EXPECT_FALSE(f.out()->hooked_at);
    EXPECT_EQ(f.out()->tuning.seed, 99u);
    f.press_jump(100ms);
    EXPECT_EQ(f.heard().back(), protocol::FishingAction{step::Hook{100}});
}

TEST_F(FishingLine, ResultEventsIdleTheLineFromAnyState) {
    struct Case {
        const char* name;
        std::function<void()> bring;
    };
    const std::vector<Case> states = {
        {"out, in the air", [&] { f.press_jump(); }},
        {"out, hooked", [&] { hook_a_fish(); }},
        {"reeled",
         [&] {
             cast_and_land();
             f.press_jump();
         }},
        {"idle", [] {}},
    };
    const std::vector<protocol::FishingStep> results = {step::Caught{"barrens_carp", 900},
                                                        step::GotAway{}, step::Cleared{}};
    for (const Case& c : states) {
        for (const protocol::FishingStep& result : results) {
            c.bring();
            f.step(result);
            EXPECT_TRUE(f.line().is_idle()) << c.name << ", result " << result.index();
            f.frame(500ms);
        }
    }
}

TEST_F(FishingLine, EventsOfOtherHeroesAndLateEventsChangeNothing) {
    // Another hero's steps, with this player idle and with a line out.
    f.step(step::Landed{0, 2200}, other);
    EXPECT_TRUE(f.line().is_idle());
    f.press_jump();
    const MyLine cast = f.line();
    for (const protocol::FishingStep& s : std::vector<protocol::FishingStep>{
             step::Landed{100, 2300}, bite(), step::Caught{"barrens_carp", 900}, step::GotAway{},
             step::Cleared{}}) {
        f.step(s, other);
        EXPECT_EQ(f.line(), cast) << s.index();
    }
    // A landing or a bite for a line that is not out does nothing.
    f.step(step::Cleared{});
    f.step(step::Landed{0, 2200});
    f.step(bite());
    EXPECT_TRUE(f.line().is_idle());
}

TEST_F(FishingLine, ABiteWithoutATuningOrARefusedOneChangesNothing) {
    ecs::LogCapture log;
    cast_and_land();
    const MyLine landed = f.line();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    f.step(bite(std::nullopt));
    EXPECT_EQ(f.line(), landed);
    for (const step::BarTuning refused :
         {step::BarTuning{0.2f, 0.0f, 0.5f, 1}, step::BarTuning{0.2f, nan, 0.5f, 1},
          step::BarTuning{1.5f, 1.6f, 0.5f, 1}}) {
        f.step(bite(refused));
        EXPECT_FALSE(f.out()->bite_at) << refused.zone << " " << refused.sweep_seconds;
    }
    const auto count = [&] { return log.count("catch bar was refused"); };
    EXPECT_EQ(count(), 1);
    // Once per visit to the world.
    f.leave_world();
    f.enter_town();
    f.frame();
    cast_and_land();
    f.step(bite(step::BarTuning{0.2f, 0.0f, 0.5f, 1}));
    EXPECT_EQ(count(), 2);
}

TEST_F(FishingLine, TheKeyNeedsTheWaterAnIdleMenuAndASession) {
    struct Case {
        const char* name;
        std::function<void(FishingApp&)> block;
    };
    const std::vector<Case> cases = {
        {"game menu open", [](FishingApp& a) { a.res<toolkit::menu::MenuState>().open = true; }},
        {"chat typing",
         [](FishingApp& a) { a.res<toolkit::menu::MenuState>().chat_typing = true; }},
        {"capturing a binding",
         [](FishingApp& a) {
             a.res<toolkit::menu::MenuState>().capturing = BoundAction{BoundKind::Jump, 0};
         }},
        {"quick keybind mode",
         [](FishingApp& a) {
             a.res<toolkit::menu::MenuState>().keys_before = default_key_bindings();
         }},
        {"away from the water",
         [](FishingApp& a) {
             a.stand({-10.0f, 0.0f});
         }},
        {"no session", [](FishingApp& a) { a.disconnect(); }},
    };
    for (const Case& c : cases) {
        FishingApp a;
        a.enter_town();
        a.seat(spot);
        a.frame();
        c.block(a);
        a.frame();
        a.press_jump();
        EXPECT_TRUE(a.line().is_idle()) << c.name;
        EXPECT_TRUE(a.heard().empty()) << c.name;
    }
}

TEST_F(FishingLine, ACastFacesTheWatersCentreOrNorth) {
    // Straight toward the centre.
    f.stand({water_centre.x - 3.0f, water_centre.y - 4.0f});
    f.frame();
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    EXPECT_NEAR(f.out()->facing.x, 0.6f, 1e-5f);
    EXPECT_NEAR(f.out()->facing.y, 0.8f, 1e-5f);
    f.step(step::Cleared{});

    // At the centre itself: north.
    f.stand(water_centre);
    f.frame();
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    EXPECT_EQ(f.out()->facing, (content::Vec2{0.0f, 1.0f}));
    f.step(step::Cleared{});

    // A water index outside the map's list: north, and an index over 255 is sent as 255.
    f.stand(spot);
    f.frame();
    f.res<ByTheWater>().water = 300;
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    EXPECT_EQ(f.out()->facing, (content::Vec2{0.0f, 1.0f}));
    EXPECT_EQ(f.heard().back(), protocol::FishingAction{step::Cast{255}});
}

TEST_F(FishingLine, AStaleLineIsCancelled) {
    // 0.3 m from the cast keeps the line; 0.31 m takes it back.
    f.press_jump();
    f.stand({spot.x + 0.3f, spot.y});
    f.frame();
    EXPECT_NE(f.out(), nullptr);
    f.stand({spot.x + 0.31f, spot.y});
    f.frame();
    EXPECT_TRUE(f.line().is_idle());
    EXPECT_EQ(f.heard(), (Actions{step::Cast{0}, step::Cancel{}}));

    // Off the water (no map any more): cancelled in the frame the spot goes.
    f.stand(spot);
    f.frame();
    f.press_jump();
    f.step(step::Landed{0, 2200});
    f.res<MatchMap>().index = MatchMap::none;
    f.frame();
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);
    EXPECT_TRUE(f.line().is_idle());
    EXPECT_EQ(f.heard().size(), 4u);
    f.res<MatchMap>().index = *content::zizor_map_by_file_name("town");
    f.frame();

    // Not landed 2 s after the cast; a landed line waits as long as it takes.
    f.press_jump();
    f.frame(1990ms);
    EXPECT_NE(f.out(), nullptr);
    f.frame(10ms);
    EXPECT_TRUE(f.line().is_idle());
    EXPECT_EQ(f.heard().back(), protocol::FishingAction{step::Cancel{}});
    cast_and_land();
    f.frame(std::chrono::seconds(30));
    EXPECT_NE(f.out(), nullptr);
}

TEST_F(FishingLine, NoHeroMeansNoCastAndNoCancel) {
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    // The hero is not known for a while: the line is neither cancelled nor cast again.
    f.net().session->match.prediction.reset();
    f.frame(3s);
    EXPECT_NE(f.out(), nullptr);
    EXPECT_EQ(f.heard().size(), 1u);
}

TEST(FishingMillis, WholeMillisecondsSaturatingAndZeroForAStartAhead) {
    const net::Clock::time_point at = net::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(millis_between(at, at + std::chrono::microseconds(1'234'900)), 1234u);
    EXPECT_EQ(millis_between(at, at + 350ms), 350u);
    EXPECT_EQ(millis_between(at + 1ms, at), 0u);
    EXPECT_EQ(millis_between(at, at + std::chrono::hours(24 * 60)), 4'294'967'295u);
}

}  // namespace
}  // namespace vornhall::play::fishing::test
