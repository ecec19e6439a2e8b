// The fight of the scene's stage seen through the orbit camera under a display, as the player
// sees it: from behind and above the own hero (the blue figure in the middle front), 10 m out
// at the default tilt, looking the way the hero faces. Kept as "orbit_behind_hero.png" in the
// working folder for a look.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/death/death.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/settings/settings_plugin.hpp"

namespace vornhall::play {
namespace {
namespace orbit_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};

TEST(OrbitScreenshot, TheFightFromBehindTheHero) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("orbit test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    s.app().init_resource<Wheel>().add_plugins(DeathPlugin{}, OrbitPlugin{});
    stage_fight(s);
    for (int i = 0; i < 30; ++i) {
        s.frame();
    }
    const Orbit& orbit = s.world().resource<Orbit>();
    ASSERT_EQ(orbit.subject.kind, SubjectKind::LocalUnit);
    ASSERT_TRUE(orbit.focus);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    ASSERT_EQ(pixels.cameras.size(), 1u);
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("orbit_behind_hero.png", *actual).has_value());
}

}  // namespace orbit_screenshot_test
}  // namespace
}  // namespace vornhall::play
