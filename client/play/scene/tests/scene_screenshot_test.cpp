// The scene drawn for real under a display, as a player sees an arena through the world
// camera held over a fight: seven units of two teams (a wolf, the dummy and a bat flying
// 3.5 m up among them) standing on their contact shadows, the enemy target in its glowing
// ring. Each unit shows its placeholder model from the art generator, resting at the start
// of its first sequence. Compared with a reference picture, and kept as
// "scene_units_screen.png" in the working folder for a look.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/scene/target_circle.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace scene_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};

TEST(SceneScreenshot, UnitsOnTheirShadowsAndTheTargetInItsRingMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("scene test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    stage_fight(s);
    ASSERT_EQ(s.world().query<const TargetCircle&>().count(), 1u);
    for (const auto& [unit, entity] : s.units().units) {
        ASSERT_TRUE(s.world().has<wc3::ModelInstance>(entity)) << "unit " << unit;
    }

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    ASSERT_EQ(pixels.cameras.size(), 1u);
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("scene_units_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scene/tests/data/scene_units.png", 8));
}

}  // namespace scene_screenshot_test
}  // namespace
}  // namespace vornhall::play
