// The scene drawn for real under a display, as a player sees an arena through the world
// camera held over the fight: six units of two teams (a pet, the dummy and a bat flying 3.5 m up among them)
// standing on their contact shadows, the enemy target in its glowing ring. Each unit shows a
// plain body in its team colour in place of its model, so the picture shows what the scene
// itself places. Compared with a reference picture, and kept as "scene_units_screen.png" in
// the working folder for a look.

#include <chrono>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/scene/target_circle.hpp"
#include "client/play/scene/world_camera.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/wc3/records.hpp"

namespace vornhall::play {
namespace {

using namespace test;
using ecs::Entity;

constexpr glm::ivec2 screen_size{960, 540};

/// A sandy arena floor of 2 m tiles, 60 m across.
void spawn_floor(SceneApp& s) {
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    render::Image tiles = render::make_solid_image(2, 2, {176, 158, 122, 255});
    for (const int texel : {0, 3}) {
        (*tiles.data)[texel * 4 + 0] = 160;
        (*tiles.data)[texel * 4 + 1] = 142;
        (*tiles.data)[texel * 4 + 2] = 108;
    }
    tiles.sampler = render::Sampler{.mag_filter = render::FilterMode::Nearest,
                                    .min_filter = render::FilterMode::Nearest};
    render::StandardMaterial sand;
    sand.unlit = true;
    sand.fog_enabled = false;
    sand.base_color_texture = stores.images.add(std::move(tiles));
    sand.uv_transform[0][0] = 15.0f;
    sand.uv_transform[1][1] = 15.0f;
    s.world().spawn(ecs::Name{"floor"}, render::Mesh3d{stores.meshes.add(render::make_plane(60.0f))},
                    render::MeshMaterial3d{stores.materials.add(std::move(sand))},
                    transform::Transform{});
}

/// A slim figure in the unit's team colour under each unit entity, standing on its origin, in
/// place of its model.
void give_bodies(SceneApp& s) {
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    const render::Handle<render::Mesh> body = stores.meshes.add(render::make_cylinder(0.13f, 1.6f));
    const render::Handle<render::Mesh> head = stores.meshes.add(render::make_uv_sphere(0.2f));
    for (const auto& [unit, entity] : s.units().units) {
        render::StandardMaterial paint;
        paint.unlit = true;
        paint.base_color = s.world().get<wc3::TeamColor>(entity)->color;
        const render::Handle<render::StandardMaterial> material =
            stores.materials.add(std::move(paint));
        const float height = s.get<ZizorUnit>(unit).is_hero ? 1.6f : 0.8f;
        transform::Transform torso = transform::Transform::from_xyz(0.0f, height / 2.0f, 0.0f);
        torso.scale = glm::vec3(1.0f, height / 1.6f, 1.0f);
        const Entity a = s.world().spawn(render::Mesh3d{body}, render::MeshMaterial3d{material},
                                         torso);
        const Entity b = s.world().spawn(render::Mesh3d{head}, render::MeshMaterial3d{material},
                                         transform::Transform::from_xyz(0.0f, height + 0.2f, 0.0f));
        ASSERT_TRUE(s.world().set_parent(a, entity).has_value());
        ASSERT_TRUE(s.world().set_parent(b, entity).has_value());
    }
}

TEST(SceneScreenshot, UnitsOnTheirShadowsAndTheTargetInItsRingMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "scene test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    s.hero(1, 0, classes::warrior).hero(2, 0, classes::mage).pet(3, 2, pets::wolf);
    s.hero(4, 1, classes::warrior).hero(5, 1, classes::mage).pet(6, 5, pets::bat).dummy(7, 1);
    s.predict({-3.0f, -2.0f}, 0.0f, {1.0f, 0.5f});
    s.stand(2, {-5.0f, 1.0f}, 0.0f, {1.0f, 0.0f}).stand(3, {-3.5f, 2.5f}, 0.0f, {1.0f, 0.0f});
    s.stand(4, {3.0f, -1.0f}, 0.0f, {-1.0f, 0.0f}).stand(5, {4.5f, 2.5f}, 0.0f, {-1.0f, 0.0f});
    s.stand(6, {1.5f, 4.5f}, 0.0f, {-1.0f, 0.0f}).stand(7, {7.0f, -4.0f}, 0.0f, {0.0f, 1.0f});
    s.record_moves(990, 1100, {});
    s.sync();
    s.world().resource<Settings>().graphics.antialiasing = Antialiasing::Msaa;
    s.world().resource<Settings>().graphics.bloom = true;
    s.world().resource<Settings>().graphics.vignette = false;
    s.go(AppState::Match);
    spawn_floor(s);
    give_bodies(s);
    s.world().resource<Target>().unit = 4;
    // NOTE: the camera stands where a follow camera would hold it over the fight, 12 m off.
    for (auto [marker, at] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *at = transform::Transform::from_xyz(0.5f, 8.0f, 8.5f);
        at->rotation = glm::quat_cast(
            glm::mat3(render::look_at(at->translation, glm::vec3(0.5f, 0.0f, -0.5f))));
    }
    for (int i = 0; i < 30; ++i) {
        s.frame();
    }
    ASSERT_EQ(s.world().query<const TargetCircle&>().count(), 1u);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    ASSERT_EQ(pixels.cameras.size(), 1u);
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("scene_units_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scene/tests/data/scene_units.png", 8));
}

}  // namespace
}  // namespace vornhall::play
