// Bones drawn for real under a display, as a player sees them: the scene's fight from the world
// camera with five bones circling the targeted enemy warrior at shoulder height, in the plain
// bone colour (no texture is served). Kept as "bones_screen.png" in the working folder for a
// look, and compared with the reference picture.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/unit_looks/bones.hpp"

namespace vornhall::play {
namespace {
namespace bones_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};
constexpr std::uint16_t warrior = 4;

TEST(BonesScreenshot, FiveBonesCircleTheEnemyWarrior) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("bones test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    s.app().add_plugins(BonesPlugin{});
    s.world().resource<content::visuals::Visuals>().auras[auras::plain].orbit =
        content::visuals::Orbit{"war3.w3mod/textures/skeleton.dds",
                                {0.281f, 0.012f, 0.371f, 0.0625f},
                                0.9f,
                                1.3f,
                                2.5f};
    stage_fight(s);
    protocol::UnitAura shield;
    shield.aura = auras::plain;
    shield.source = warrior;
    shield.stacks = 5;
    for (protocol::UnitState& unit : s.live().match.snapshots.back().units) {
        if (unit.id == warrior) {
            unit.auras.push_back(shield);
        }
    }
    for (int i = 0; i < 10; ++i) {
        s.frame();
    }
    ASSERT_EQ(s.world().resource<Bones>().units.at(warrior).size(), 5u);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("bones_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/unit_looks/tests/data/bones_screen.png", 8));
}

}  // namespace bones_screenshot_test
}  // namespace
}  // namespace vornhall::play
