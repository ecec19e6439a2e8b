// The catch bar: its mode derived from the line and the flash, the marker and its trail, the
// frame's shake and the zone's colours.

#include <chrono>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "client/play/fishing/tests/fishing_fixture.hpp"

namespace vornhall::play::fishing::test {
namespace {

using Mode = transform::Visibility::Mode;
namespace step = protocol::fishing;
namespace cf = content::fishing;

/// A tuning with a steady marker: it crosses the bar in 1.6 s.
constexpr step::BarTuning steady{0.2f, 1.6f, 0.0f, 3};

class CatchBar : public ::testing::Test {
protected:
    CatchBar() {
        f.enter_town();
        f.seat({0.0f, 19.0f});
        f.frame();
    }
    /// Casts, lands and bites with `tuning`; the fish is not hooked yet.
    void bitten(step::BarTuning tuning = steady) {
        f.press_jump();
        f.step(step::Landed{0, 2200});
        f.step(bite(tuning));
    }
    /// ... and hooked: the bar starts in this frame.
    void hooked(step::BarTuning tuning = steady) {
        bitten(tuning);
        f.press_jump();
    }
    Mode bar_mode() { return f.mode_of<FishBar>(); }
    template <class Marker>
    ui::Node node() {
        return *f.world().get<ui::Node>(f.first<Marker>());
    }
    ui::Color zone_color() { return f.world().get<ui::BackgroundColor>(f.first<Zone>())->color; }
    /// Each ghost's visibility, by index.
    std::array<Mode, 3> ghost_modes() {
        std::array<Mode, 3> modes{};
        for (auto [ghost, visibility] :
             f.world().query<const Ghost&, const transform::Visibility&>()) {
            modes[ghost.index] = visibility.mode;
        }
        return modes;
    }
    /// Each ghost's left edge, by index.
    std::array<ui::Val, 3> ghost_lefts() {
        std::array<ui::Val, 3> lefts{};
        for (auto [ghost, node] : f.world().query<const Ghost&, const ui::Node&>()) {
            lefts[ghost.index] = node.left;
        }
        return lefts;
    }

    FishingApp f;
};

TEST_F(CatchBar, HiddenUntilTheHookThenRunsAlongTheMarkersPath) {
    EXPECT_EQ(bar_mode(), Mode::Hidden);
    bitten();
    EXPECT_EQ(bar_mode(), Mode::Hidden);
    f.press_jump();
    EXPECT_EQ(bar_mode(), Mode::Inherited);
    // The hook's frame: the marker at the left end, no ghost yet.
    EXPECT_EQ(node<Marker>().left, ui::percent(0.0f));
    EXPECT_EQ(ghost_modes(), (std::array<Mode, 3>{Mode::Hidden, Mode::Hidden, Mode::Hidden}));
    // The zone: 20 % wide, centred.
    EXPECT_NEAR(node<Zone>().left.value, 40.0f, 1e-4f);
    EXPECT_NEAR(node<Zone>().width.value, 20.0f, 1e-4f);
    EXPECT_EQ(zone_color(), running_zone);

    // 0.8 s later the steady marker is half way.
    f.frame(800ms);
    EXPECT_NEAR(node<Marker>().left.value, 50.0f, 0.01f);
    EXPECT_EQ(ghost_modes(),
              (std::array<Mode, 3>{Mode::Inherited, Mode::Inherited, Mode::Inherited}));
    const cf::BarTuning tuning{steady.zone, steady.sweep_seconds, steady.vary, steady.seed};
    EXPECT_EQ(ghost_lefts()[2], ui::percent(cf::marker_position(tuning, 0.8f - 0.105f) * 100.0f));
}

TEST_F(CatchBar, GhostsShowOnlyOnceTheirDelayHasPassed) {
    hooked();
    struct Case {
        std::chrono::nanoseconds after;
        std::array<Mode, 3> modes;
    };
    constexpr Mode h = Mode::Hidden;
    constexpr Mode s = Mode::Inherited;
    const Case cases[] = {
        {35ms, {h, h, h}}, {36ms, {s, h, h}},  {70ms, {s, h, h}},
        {71ms, {s, s, h}}, {105ms, {s, s, h}}, {106ms, {s, s, s}},
    };
    // NOTE: every case is measured from the hook, so the frames step the differences.
    std::chrono::nanoseconds at{0};
    for (const Case& c : cases) {
        f.frame(c.after - at);
        at = c.after;
        EXPECT_EQ(ghost_modes(), c.modes) << c.after.count();
    }
}

TEST_F(CatchBar, TheFrameShakesOnlyForNarrowZones) {
    struct Case {
        float zone;
        float amplitude;
    };
    for (const Case c : {Case{0.25f, 0.0f}, Case{0.2f, 0.0f}, Case{0.135f, 2.0f}, Case{0.07f, 4.0f},
                         Case{0.01f, 4.0f}}) {
        EXPECT_NEAR(shake_amplitude(c.zone), c.amplitude, 1e-5f) << c.zone;
    }
    hooked(step::BarTuning{0.07f, 1.0f, 0.5f, 9});
    f.frame(250ms);
    const float e = std::chrono::duration<float>(250ms).count();
    EXPECT_NEAR(node<bar::Frame>().left.value, std::sin(37.0f * e) * 4.0f, 1e-3f);
    EXPECT_NEAR(node<bar::Frame>().top.value, std::cos(29.0f * e) * 2.4f, 1e-3f);
}

TEST_F(CatchBar, AnAttemptFreezesTheBarInItsColourForTheFlash) {
    hooked();
    // 0.8 s: the steady marker stands in the middle, inside the zone.
    f.press_jump(800ms);
    const float at_attempt = node<Marker>().left.value;
    EXPECT_EQ(bar_mode(), Mode::Inherited);
    EXPECT_EQ(zone_color(), hit_zone);
    EXPECT_EQ(node<bar::Frame>().left, ui::px(0.0f));
    EXPECT_EQ(node<bar::Frame>().top, ui::px(0.0f));
    EXPECT_EQ(ghost_modes(), (std::array<Mode, 3>{Mode::Hidden, Mode::Hidden, Mode::Hidden}));
    // The server's answer idles the line; the flash holds on.
    f.step(step::Caught{"barrens_carp", 700});
    f.frame(400ms);
    EXPECT_EQ(bar_mode(), Mode::Inherited);
    EXPECT_EQ(node<Marker>().left.value, at_attempt);
    f.frame(34ms);
    EXPECT_EQ(bar_mode(), Mode::Hidden);
    EXPECT_FALSE(f.res<cf::bar::Flash>().until);
}

TEST_F(CatchBar, FlashColoursCountTheZonesEdgeAsIn) {
    const auto color_of = [&](float zone, float position) {
        cf::bar::Flash& flash = f.res<cf::bar::Flash>();
        flash.until = f.now + 1s;
        flash.tuning = cf::BarTuning{zone, 1.6f, 0.0f, 0};
        flash.position = position;
        flash.in_zone = cf::bar::in_zone(zone, position);
        f.frame();
        return zone_color();
    };
    EXPECT_EQ(color_of(0.5f, 0.75f), hit_zone);
    EXPECT_EQ(color_of(0.5f, 0.25f), hit_zone);
    EXPECT_EQ(color_of(0.5f, 0.7501f), missed_zone);
    EXPECT_EQ(color_of(0.2f, 0.1f), missed_zone);
    EXPECT_EQ(bar_mode(), Mode::Inherited);
}

TEST_F(CatchBar, HidesAtOnceWhenTheFishGetsAwayOrABiteCoversAFlash) {
    hooked();
    f.frame(300ms);
    ASSERT_EQ(bar_mode(), Mode::Inherited);
    f.step(step::GotAway{});
    EXPECT_EQ(bar_mode(), Mode::Hidden);

    // An attempt's flash still pending while a new bite waits for its hook: hidden.
    hooked();
    f.press_jump(500ms);
    ASSERT_TRUE(f.res<cf::bar::Flash>().until);
    f.step(step::Cleared{});
    bitten();
    ASSERT_TRUE(f.res<cf::bar::Flash>().until);
    EXPECT_EQ(bar_mode(), Mode::Hidden);
    // A new run covers the pending flash.
    f.press_jump();
    EXPECT_EQ(bar_mode(), Mode::Inherited);
    EXPECT_EQ(zone_color(), running_zone);
}

TEST_F(CatchBar, LeavingTheWorldClearsTheFlash) {
    hooked();
    f.press_jump(500ms);
    ASSERT_TRUE(f.res<cf::bar::Flash>().until);
    f.leave_world();
    EXPECT_FALSE(f.res<cf::bar::Flash>().until);
    EXPECT_EQ(f.first<FishBar>(), ecs::Entity::null());
}

}  // namespace
}  // namespace vornhall::play::fishing::test
