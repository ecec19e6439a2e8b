// The hover ring drawn for real under a display, as a player sees it: the scene's fight from
// the world camera with the mouse over the enemy mage (right, behind), whose feet lie in a
// faint red ring, while the targeted warrior keeps its own glowing circle. Kept as
// "hover_ring_screen.png" in the working folder for a look.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/hover/hover.hpp"
#include "client/play/scene/tests/fight_stage.hpp"

namespace vornhall::play {
namespace {
namespace hover_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};

TEST(HoverScreenshot, AFaintRedRingUnderTheHoveredEnemy) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("hover test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    s.app().add_plugins(HoverPlugin{});
    stage_fight(s);
    s.world().resource<HoverRing>() = HoverRing{HoverRing::Unit{true, 5}};
    for (int i = 0; i < 10; ++i) {
        s.frame();
    }
    std::size_t rings = 0;
    for (const HoverRingMark& mark : s.world().query<const HoverRingMark&>()) {
        EXPECT_EQ(mark.fade, 1.0f);
        ++rings;
    }
    ASSERT_EQ(rings, 1u);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("hover_ring_screen.png", *actual).has_value());
}

}  // namespace hover_screenshot_test
}  // namespace
}  // namespace vornhall::play
