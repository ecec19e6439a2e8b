// Nameplates and an off-screen arrow drawn for real under a display, as a player sees the
// fight of the scene's test stage with the camera turned away from the dummy: a plate over
// every unit in view (the target's full size with its gold border, the other enemies' smaller
// and red, the friends' green, health bars at different levels, portraits), and a red arrow
// at the right edge pointing at the dummy out of view. Compared with a reference picture and
// kept as "plates_screen.png" in the working folder for a look (the reference is
// plates_over_fight.png: pictures named *_screen.png are outputs and are not kept in git).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace plates_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};

TEST(PlatesScreenshot, PlatesOverTheFightAndAnArrowToAnEnemyOutOfViewMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "plates test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    ecs::App& app = s.app();
    app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
    add_interface_decoration(app);
    app.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
    icons->answers["portraits/warrior.blp"] = ImageAnswer{
        ArtState::Ready, stores.images.add(toolkit::test::make_tile(
                             16, glm::u8vec4(150, 70, 40, 255), glm::u8vec4(90, 40, 20, 255)))};
    icons->answers["portraits/mage.blp"] = ImageAnswer{
        ArtState::Ready, stores.images.add(toolkit::test::make_tile(
                             16, glm::u8vec4(90, 110, 200, 255), glm::u8vec4(40, 50, 120, 255)))};
    app.world().insert_resource(IconSource{icons});
    auto& visuals = app.world().resource<content::visuals::Visuals>();
    visuals.classes[scene_classes::warrior].portrait = "portraits/warrior.blp";
    visuals.classes[scene_classes::mage].portrait = "portraits/mage.blp";
    app.init_resource<Focus>();
    app.add_message<online::ServerEvent>();
    app.add_plugins(AppearPlugin{}, CastBarPlugin{}, PlatesPlugin{}, OffscreenPlugin{});

    stage_fight(s);
    // NOTE: the stage's units have no names or health of their own; give them some.
    const char* names[] = {"Ana", "Bo", "Wolf", "Cy", "Di", "Bat", "Dummy"};
    for (protocol::RosterEntry& entry : s.live().match.roster->units) {
        entry.name = names[entry.unit - 1];
    }
    // NOTE: the stage predicts the own hero without recording it; the server always sends it.
    std::vector<protocol::UnitState>& units = s.live().match.snapshots.back().units;
    protocol::UnitState own;
    own.id = SceneApp::local;
    units.insert(units.begin(), own);
    const std::uint16_t healths[] = {100, 64, 90, 35, 80, 100, 100};
    for (protocol::UnitState& unit : units) {
        unit.max_health = 100;
        unit.health = healths[unit.id - 1];
    }
    // NOTE: without a maximum the stage's health read as 10000 %; the bars jump to the new
    // widths instead of draining their trails from there.
    s.frame();
    for (ecs::Mut<Smooth> bar : s.world().query<Smooth&>()) {
        bar->snap = true;
    }
    // The camera turns left, so the dummy (unit 7) leaves the view to the right.
    for (auto [marker, at] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *at = transform::Transform::from_xyz(-4.0f, 7.0f, 9.0f);
        at->rotation = glm::quat_cast(
            glm::mat3(render::look_at(at->translation, glm::vec3(-6.0f, 0.0f, -0.5f))));
    }
    for (int i = 0; i < 20; ++i) {
        s.frame();
    }

    std::size_t shown_arrows = 0;
    for (auto [arrow, visibility] :
         s.world().query<const OffscreenArrow&, const transform::Visibility&>()) {
        if (visibility.mode != transform::Visibility::Mode::Hidden) {
            ++shown_arrows;
            EXPECT_EQ(arrow.unit, 7);
        }
    }
    EXPECT_EQ(shown_arrows, 1u);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("plates_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/plates/tests/data/plates_over_fight.png", 8));
}

}  // namespace plates_screenshot_test
}  // namespace
}  // namespace vornhall::play
