// The fight of the scene's stage seen through the orbit camera under a display, as the player
// sees it: from behind and above the own hero (the blue figure in the middle front), 10 m out
// at the default tilt, looking the way the hero faces. Kept as "orbit_behind_hero.png" in the
// working folder for a look.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"

#include "client/play/death.hpp"
#include "client/play/orbit.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/settings/settings_plugin.hpp"
#include "client/src/net/net_plugin.hpp"

namespace vornhall::play {
namespace {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};

TEST(OrbitScreenshot, TheFightFromBehindTheHero) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "orbit test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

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
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("orbit_behind_hero.png", *actual).has_value());
}

}  // namespace
}  // namespace vornhall::play
