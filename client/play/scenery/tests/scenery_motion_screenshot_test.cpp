// The grass and the surface grain drawn for real under a display, in an app whose render
// plugin gives the shaders the frame clock. Three tall blades stand on a dark ground: one
// 3 m in front of the camera, one 15 m away and one 30 m away. The near blade's tip is where
// the CPU copy of the vertex stage's sums puts it at each of two times half a second apart,
// and it moves between them; the far blade lies under the ground while the middle one shows.
// A grey ground carrying the grain image shows it close to the camera and not far away.
// Kept as "grass_motion_first.png", "grass_motion_later.png" and "surface_grain.png" in the
// working folder.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"

#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/surface_grain.hpp"
#include "client/play/scenery/tests/clock_steps.hpp"
#include "client/play/scenery/tests/scenery_picture.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_motion_screenshot_test {

using namespace vornhall::ecs;
using testing::Picture;

constexpr glm::ivec2 motion_screen_size{480, 360};

/// An app with the frame clock, transforms and the render plugin (no window: the pictures are
/// drawn by the test's own renderer from the extracted render world).
class MotionScene {
public:
    MotionScene() {
        app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{});
        clock = &use_manual_clock(app);
    }
    [[nodiscard]] render::RenderWorld& render() {
        return app.world().resource<render::RenderWorld>();
    }
    void camera(glm::vec3 eye, glm::vec3 target) {
        render::Camera camera;
        camera.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = glm::vec4(0.0f, 0.0f, 0.3f, 1.0f);
        transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, target)));
        app.world().spawn(camera, placed);
        eye_ = eye;
    }
    Entity mesh(render::Mesh mesh, const render::StandardMaterial& material) {
        mesh.aabb = render::compute_aabb(mesh.positions);
        return app.world().spawn(render::Mesh3d{render().meshes.add(std::move(mesh))},
                                 render::MeshMaterial3d{render().materials.add(material)},
                                 transform::Transform{}, render::NoFrustumCulling{});
    }
    /// One frame, then frames until `seconds` more have passed on the frame clock.
    void run_for(double seconds) {
        app.update();
        testing::run_clock_for(app, *clock, seconds);
    }
    [[nodiscard]] glm::vec3 eye() const { return eye_; }

    App app;
    ManualClock* clock = nullptr;

private:
    glm::vec3 eye_{0.0f};
};

/// A flat quad on the ground from `min` to `max` (x, z), facing up.
[[nodiscard]] render::Mesh ground(glm::vec2 min, glm::vec2 max) {
    render::Mesh mesh;
    mesh.positions = {{min.x, 0, min.y}, {max.x, 0, min.y}, {max.x, 0, max.y}, {min.x, 0, max.y}};
    mesh.normals.assign(4, glm::vec3(0, 1, 0));
    mesh.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.indices = std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2};
    return mesh;
}

constexpr float blade_height = 1.0f;

/// Adds a blade standing at `root`, facing the camera down −z: two foot corners marked 2.0 and
/// the tip marked 2 + its height, as the scenery's grass marks them.
void add_blade(render::Mesh& mesh, glm::vec3 root) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(),
                          {root - glm::vec3(0.12f, 0, 0), root + glm::vec3(0.12f, 0, 0),
                           root + glm::vec3(0, blade_height, 0)});
    mesh.normals.insert(mesh.normals.end(), 3, glm::vec3(0, 0, 1));
    mesh.uv0.insert(mesh.uv0.end(), 3, glm::vec2(0.0f));
    mesh.colors.insert(mesh.colors.end(), {glm::vec4(1, 1, 1, 2.0f), glm::vec4(1, 1, 1, 2.0f),
                                           glm::vec4(1, 1, 1, 2.0f + blade_height)});
    if (!std::holds_alternative<std::vector<std::uint32_t>>(mesh.indices)) {
        mesh.indices = std::vector<std::uint32_t>{};
    }
    auto& indices = std::get<std::vector<std::uint32_t>>(mesh.indices);
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

[[nodiscard]] bool is_green(glm::u8vec4 p) { return p.g > 150 && p.r < 90 && p.b < 90; }

/// The topmost green pixel within `half` columns of `column`, or none.
[[nodiscard]] std::optional<glm::ivec2> top_green(const render::Image& shot, int column, int half) {
    for (int y = 0; y < static_cast<int>(shot.height); ++y) {
        for (int x = std::max(0, column - half); x <= std::min<int>(shot.width - 1, column + half);
             ++x) {
            if (is_green(client::test::pixel_at(shot, x, y))) {
                return glm::ivec2(x, y);
            }
        }
    }
    return std::nullopt;
}

/// How many green pixels lie in the box from `from` to `to` (inclusive, clipped to the shot).
[[nodiscard]] int greens_in(const render::Image& shot, glm::ivec2 from, glm::ivec2 to) {
    int count = 0;
    for (int y = std::max(0, from.y); y <= std::min<int>(shot.height - 1, to.y); ++y) {
        for (int x = std::max(0, from.x); x <= std::min<int>(shot.width - 1, to.x); ++x) {
            count += is_green(client::test::pixel_at(shot, x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST(GrassMotionScreenshot, BladesBendAsTheVertexStageSaysAndSinkFarAway) {
    VORNHALL_REQUIRE_DISPLAY();
    Picture picture(motion_screen_size, "grass motion");
    ASSERT_TRUE(picture.is_open()) << picture.why();
    MotionScene scene;
    scene.camera({0.0f, 0.6f, 3.0f}, {0.0f, 0.6f, 0.0f});
    render::StandardMaterial dark;
    dark.unlit = true;
    dark.base_color = glm::vec4(0.05f, 0.05f, 0.05f, 1.0f);
    scene.mesh(ground({-60.0f, -60.0f}, {60.0f, 10.0f}), dark);
    const glm::vec3 near_root{0.0f, 0.0f, 0.0f};
    const glm::vec3 middle_root{-4.0f, 0.0f, -12.0f};
    const glm::vec3 far_root{6.0f, 0.0f, -27.0f};
    render::Mesh blades;
    for (const glm::vec3 root : {near_root, middle_root, far_root}) {
        add_blade(blades, root);
    }
    render::StandardMaterial green;
    green.unlit = true;
    green.base_color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    green.cull_mode = render::CullMode::None;
    scene.mesh(std::move(blades), green);

    const glm::vec3 tip = near_root + glm::vec3(0, blade_height, 0);
    const float mark = 2.0f + blade_height;
    scene.run_for(1.0);
    const float first_time = scene.render().time;
    EXPECT_NEAR(first_time, 1.0f, 1e-5f) << "the render plugin gives the shaders the clock";
    const render::Image first = picture.draw(scene.render(), "grass_motion_first.png");
    scene.run_for(0.5);
    const float later_time = scene.render().time;
    EXPECT_NEAR(later_time - first_time, 0.5f, 1e-5f);
    const render::Image later = picture.draw(scene.render(), "grass_motion_later.png");

    const glm::vec3 first_tip = lean_grass(tip, mark, first_time, scene.eye());
    const glm::vec3 later_tip = lean_grass(tip, mark, later_time, scene.eye());
    ASSERT_GT(std::abs(first_tip.x - later_tip.x), 0.05f) << "the two times bend the blade apart";
    const int column = picture.project(scene.render(), tip).x;
    for (const auto& [shot, want] : {std::pair{&first, first_tip}, std::pair{&later, later_tip}}) {
        const std::optional<glm::ivec2> found = top_green(*shot, column, 40);
        ASSERT_TRUE(found.has_value());
        const glm::ivec2 expected = picture.project(scene.render(), want);
        EXPECT_NEAR(found->x, expected.x, 3) << "the tip stands where the sums put it";
        EXPECT_NEAR(found->y, expected.y, 3);
    }
    EXPECT_NE(top_green(first, column, 40)->x, top_green(later, column, 40)->x) << "the tip moved";

    // The middle blade shows; the far one lies under the ground.
    const glm::ivec2 middle_foot = picture.project(scene.render(), middle_root);
    const glm::ivec2 middle_top =
        picture.project(scene.render(), middle_root + glm::vec3(0, blade_height, 0));
    EXPECT_GT(greens_in(first, {middle_top.x - 12, middle_top.y - 4},
                        {middle_foot.x + 12, middle_foot.y}),
              10);
    const glm::ivec2 far_foot = picture.project(scene.render(), far_root);
    const glm::ivec2 far_top =
        picture.project(scene.render(), far_root + glm::vec3(0, blade_height, 0));
    EXPECT_EQ(greens_in(first, {far_top.x - 10, far_top.y - 4}, {far_foot.x + 10, far_foot.y + 2}),
              0);
}

/// The spread of brightness (standard deviation of the channel mean) over a square.
[[nodiscard]] double spread_around(const render::Image& shot, glm::ivec2 centre, int half) {
    double sum = 0.0;
    double squares = 0.0;
    int count = 0;
    for (int y = centre.y - half; y <= centre.y + half; ++y) {
        for (int x = centre.x - half; x <= centre.x + half; ++x) {
            const glm::u8vec4 p = client::test::pixel_at(shot, x, y);
            const double v = (p.r + p.g + p.b) / 3.0;
            sum += v;
            squares += v * v;
            ++count;
        }
    }
    const double mean = sum / count;
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

TEST(SurfaceGrainScreenshot, TheGrainShowsNearTheCameraAndFadesAway) {
    VORNHALL_REQUIRE_DISPLAY();
    Picture picture(motion_screen_size, "surface grain");
    ASSERT_TRUE(picture.is_open()) << picture.why();
    MotionScene scene;
    scene.camera({0.0f, 1.6f, 0.0f}, {0.0f, 0.0f, -9.0f});
    render::DirectionalLight sun;
    sun.illuminance = 2500.0f;
    transform::Transform aimed;
    aimed.rotation = glm::angleAxis(-1.0f, glm::vec3(1, 0, 0));
    scene.app.world().spawn(sun, aimed);
    render::StandardMaterial grey;
    grey.base_color = glm::vec4(0.4f, 0.4f, 0.4f, 1.0f);
    grey.perceptual_roughness = 1.0f;
    grey.occlusion_texture = scene.render().images.add(make_grain_image());
    scene.mesh(ground({-40.0f, -60.0f}, {40.0f, 5.0f}), grey);
    scene.run_for(0.0);
    const render::Image shot = picture.draw(scene.render(), "surface_grain.png");

    const glm::ivec2 near = picture.project(scene.render(), {0.0f, 0.0f, -3.0f});
    const glm::ivec2 far = picture.project(scene.render(), {0.0f, 0.0f, -30.0f});
    const double near_spread = spread_around(shot, near, 6);
    const double far_spread = spread_around(shot, far, 6);
    EXPECT_GT(near_spread, 4.0) << "grain within 8 m";
    EXPECT_LT(far_spread, 1.5) << "none beyond 18 m";
    EXPECT_GT(client::test::mean_rgb_around(shot, far, 6).r, 20.0) << "the far ground is lit";
}

}  // namespace scenery_motion_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
