// The HUD's tree laid out for real on a 1280 × 720 surface: the town and the match layouts,
// a fresh tree on every entry into the world, the round panel's hiding and the movable cast
// bar group.

#include <gtest/gtest.h>

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play::hud {
namespace {

using test::hero;
using test::open_at;
using Mode = transform::Visibility::Mode;

class HudScreenLayout : public ::testing::Test {
protected:
    // The flag turns on the real layout. Without it no UI plugin runs and the boxes and positions
    // read below would not be computed.
    HudScreenLayout() : h(true) {}
    /// Two frames, so the layout sees this frame's writes.
    void lay_out() {
        h.frame();
        h.frame();
    }
    test::HudApp h;
};

TEST_F(HudScreenLayout, TheTownKeepsTheReadoutsOnTheirOwnAtTheTopRight) {
    h.go(AppState::Town);
    // The frame-rate readout gives the box a width of its own, which the last check of this test
    // relies on.
    h.res<Settings>().interface.show_fps = true;
    lay_out();
    const ecs::Entity readouts = h.the<Readouts>();
    // The town has a match corner as well, but the readouts are not its child there, so they are
    // placed against the screen: right edge at 958, top at 20.
    EXPECT_NE(h.world().parent_of(readouts), h.the<MatchCorner>());
    const ui::Rect box = h.rect(readouts);
    EXPECT_NEAR(box.max.x, 1280.0f - 322.0f, 0.5f);
    EXPECT_NEAR(box.min.y, 20.0f, 0.5f);
    EXPECT_GT(box.max.x - box.min.x, 10.0f) << "the frame-rate readout shows";
}

TEST_F(HudScreenLayout, AMatchPutsTheReadoutsInsideTheCornerUnderTheRoundPanel) {
    h.go(AppState::Match);
    h.res<Settings>().interface.show_fps = true;
    lay_out();
    const ecs::Entity corner = h.the<MatchCorner>();
    const ecs::Entity readouts = h.the<Readouts>();
    ASSERT_EQ(h.world().parent_of(readouts), corner);
    const std::span<const ecs::Entity> children = h.world().children_of(corner);
    // The count is asserted before the first child is read by index. The order matters, because
    // the round panel has to come above the readouts.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_TRUE(h.world().get<HideWhenEmpty>(children[0]) != nullptr) << "the round panel first";
    const ui::Rect corner_box = h.rect(corner);
    EXPECT_NEAR(corner_box.max.x, 1280.0f - 14.0f, 0.5f);
    EXPECT_NEAR(corner_box.min.y, 14.0f, 0.5f);
    // Measured from the corner, not the screen: with the corner's right edge at 1266, the readouts
    // end at 1260.
    EXPECT_NEAR(h.rect(readouts).max.x, corner_box.max.x - 6.0f, 0.5f);
}

TEST_F(HudScreenLayout, EveryEntryBuildsAFreshTreeAndLeavingTakesItAll) {
    h.go(AppState::Town);
    // The entities are remembered so that the test can tell a rebuilt tree from one that was
    // merely moved to the other layout.
    const ecs::Entity town_corner = h.the<MatchCorner>();
    const ecs::Entity town_readouts = h.the<Readouts>();
    ASSERT_NE(h.world().parent_of(town_readouts), town_corner);

    // Straight from the town into a match: the world is entered again, in the match layout.
    h.go(AppState::Match);
    EXPECT_FALSE(h.world().is_alive(town_corner));
    EXPECT_FALSE(h.world().is_alive(town_readouts));
    EXPECT_EQ(h.world().parent_of(h.the<Readouts>()), h.the<MatchCorner>());
    // Exact counts catch a second tree left beside the new one, which would double them.
    EXPECT_EQ(h.all<ErrorText>().size(), 3u);
    EXPECT_EQ(h.all<StatusText>().size(), 1u);

    // Through the lobby into the town: nothing of the match's tree is left.
    h.go(AppState::Lobby);
    for (const std::size_t count :
         {h.all<MatchCorner>().size(), h.all<Readouts>().size(), h.all<ErrorText>().size(),
          h.all<Countdown>().size(), h.all<CastBar>().size(), h.all<RestartButton>().size(),
          h.all<StatusText>().size()}) {
        EXPECT_EQ(count, 0u);
    }
    h.go(AppState::Town);
    EXPECT_NE(h.world().parent_of(h.the<Readouts>()), h.the<MatchCorner>());
    // The fixture sets the connection to idle, and no session is made in this test.
    EXPECT_EQ(h.text<StatusText>(), "") << "an idle connection has no status";
}

TEST_F(HudScreenLayout, TheRoundPanelStaysHiddenWhileItsTextsAreEmpty) {
    h.go(AppState::Match);
    // A session that is in no world writes no phase text, but knows the dampening.
    h.connect();
    h.snapshot(open_at(1000));
    // The clock is set ten ticks past the start of dampening, counted from the opening at tick
    // 1000, so the dampening row is switched on while the phase text is still empty.
    h.server_tick(1000.0 + h.pack->rules.dampening_start + 10.0);
    lay_out();
    const ecs::Entity panel = h.world().parent_of(h.the<DampeningRow>());
    ASSERT_EQ(h.get<ui::Node>(h.the<DampeningRow>()).display, ui::Display::Flex);
    // The row itself is set to be displayed, so it is the panel around it that does the hiding.
    EXPECT_EQ(h.get<transform::Visibility>(panel).mode, Mode::Hidden);

    // seat() keeps the existing session with its snapshot and clock and only adds the world and
    // roster, so the panel appears for that reason alone.
    h.seat(1, {hero(1, 0, "Ana")});
    lay_out();
    EXPECT_EQ(h.get<transform::Visibility>(panel).mode, Mode::Inherited);
    EXPECT_TRUE(h.get<ui::ComputedNode>(h.the<DampeningRow>()).is_visible);
}

TEST_F(HudScreenLayout, AStoredCastBarOffsetMovesTheBarAndTheIndicatorTogether) {
    h.go(AppState::Match);
    lay_out();
    const ecs::Entity bar = h.the<CastBar>();
    const ecs::Entity indicator = h.the<AttackIndicator>();
    const ecs::Entity corner = h.the<MatchCorner>();
    ASSERT_NE(h.world().get<CastOf>(bar), nullptr);
    // Positions are taken before the offset is stored, so the checks below compare movement and do
    // not depend on where the group starts.
    const glm::vec2 bar_at = h.get<ui::UiGlobalTransform>(bar).translation;
    const glm::vec2 indicator_at = h.get<ui::UiGlobalTransform>(indicator).translation;
    const glm::vec2 corner_at = h.get<ui::UiGlobalTransform>(corner).translation;
    EXPECT_NEAR(bar_at.x, 640.0f, 1.0f) << "centred";
    EXPECT_LT(bar_at.y, 720.0f - 100.0f) << "above the bottom 100 px";

    // The y axis points down, so this offset moves the group 40 px right and 24 px up.
    store_offset(h.res<Settings>().hud, HudPart::CastBar, {40.0f, -24.0f});
    lay_out();
    EXPECT_EQ(h.get<ui::UiGlobalTransform>(bar).translation - bar_at, glm::vec2(40.0f, -24.0f));
    EXPECT_EQ(h.get<ui::UiGlobalTransform>(indicator).translation - indicator_at,
              glm::vec2(40.0f, -24.0f));
    // The corner is the control: an offset stored for the cast bar must leave other parts where
    // they were.
    EXPECT_EQ(h.get<ui::UiGlobalTransform>(corner).translation, corner_at);
}

TEST_F(HudScreenLayout, TheRestartButtonsClickIsKeptUntilTheWorldIsLeft) {
    h.go(AppState::Match);
    const ecs::Entity button = h.the<RestartButton>();
    // There is no session here, hence no practice match, and update_restart_button keeps the
    // button hidden. The clicks are triggered on the entity directly, so this does not stop them.
    EXPECT_EQ(h.get<transform::Visibility>(button).mode, Mode::Hidden);
    ASSERT_NE(h.world().get<UiButton>(button), nullptr);
    EXPECT_EQ(h.get<ui::Text>(h.world().children_of(button).front()).value, "Restart match");
    h.world().trigger_target(Clicked{}, button);
    h.world().trigger_target(Clicked{}, button);
    // The flag is read before another frame runs, because update_restart_button lowers it whenever
    // it finds it raised. Two clicks still make one request.
    EXPECT_TRUE(h.res<RestartRequest>().is_requested);
    h.go(AppState::Lobby);
    EXPECT_FALSE(h.res<RestartRequest>().is_requested);
}

}  // namespace
}  // namespace vornhall::play::hud
