// Occlusion drawn for real under a display with the game's patched shaders. The fixture
// arena's pillar is a grey column on a sand floor; a blue box unit stands half behind it,
// seen from the south. Its covered half shows as a flat green silhouette over the pillar when
// it is the player's teammate and red when it is an enemy, and nothing extra is drawn over its
// visible half or when it steps into the open. The enemy is targeted, so the pillar is to fade
// and its ring's x-ray shows where the pillar covers the ring. Pictures
// "occlusion_friend.png", "occlusion_foe.png" and "occlusion_target.png" are kept in the
// working folder for a look and compared with references.

#include <algorithm>
#include <cmath>
#include <expected>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/shared/ring_look.hpp"
#include "client/play/occlusion/occlusion.hpp"
#include "client/play/occlusion/tests/occlusion_fixture.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/scene/target_circle.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::occlusion {
namespace {
namespace occlusion_screenshot_test {

using namespace ecs;
using test::units::ally;
using test::units::enemy;

constexpr glm::ivec2 frame{480, 270};
const glm::vec3 eye{0.0f, -10.0f, 3.0f};
const glm::vec3 look_at_point{0.7f, 5.0f, 1.0f};
const glm::vec3 grey{0.35f, 0.35f, 0.38f};
const glm::vec3 blue{0.1f, 0.2f, 0.8f};
const glm::vec3 sand{0.55f, 0.48f, 0.33f};
/// Where the box unit stands: its left half is behind the pillar as the camera sees it.
const glm::vec2 half_hidden{1.4f, 6.0f};

render::StandardMaterial flat(glm::vec3 color) {
    render::StandardMaterial material;
    material.base_color = glm::vec4(color, 1.0f);
    material.unlit = true;
    material.fog_enabled = false;
    return material;
}

class OcclusionScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = client::test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made = client::test::lean_renderer();
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        s.emplace(true);
        s->match.add_unit(ally, {half_hidden.x, half_hidden.y}, 0);
        s->match.add_unit(enemy, {half_hidden.x, half_hidden.y}, 1);
        s->sync();
        build_scene();
    }

    render::RenderWorld& stores() { return s->world().resource<render::RenderWorld>(); }

    void build_scene() {
        render::Camera camera;
        camera.projection = render::PerspectiveProjection{0.9f, 0.1f, 200.0f};
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = glm::vec4(0.05f, 0.07f, 0.1f, 1.0f);
        s->world().insert(s->camera, camera);
        s->place_camera(eye.x, eye.y, eye.z, look_at_point);
        s->world().spawn(
            Name{"floor"}, render::Mesh3d{stores().meshes.add(render::make_plane(60.0f))},
            render::MeshMaterial3d{stores().materials.add(flat(sand))}, transform::Transform{});
        // NOTE: the pillar's model stands on the obstacle's footprint, a 1 m disc.
        pillar = s->world().spawn(
            Name{"pillar"}, render::Mesh3d{stores().meshes.add(render::make_cylinder(1.0f, 4.0f))},
            render::MeshMaterial3d{stores().materials.add(flat(grey))},
            transform::Transform::from_xyz(0.0f, 2.0f, 0.0f));
    }

    /// A box unit of `id` at `at`: 1.6 m wide, 2 m high, 1 m deep.
    Entity spawn_box_unit(std::uint16_t id, glm::vec2 at) {
        const Entity unit = s->spawn_unit(id, at.x, at.y);
        const Entity body = s->world().spawn(
            Name{"box"},
            render::Mesh3d{stores().meshes.add(render::make_cuboid({1.6f, 2.0f, 1.0f}))},
            render::MeshMaterial3d{stores().materials.add(flat(blue))},
            transform::Transform::from_xyz(0.0f, 1.0f, 0.0f));
        (void)s->world().set_parent(body, unit);
        return unit;
    }

    /// The pixel where arena point `p` shows.
    glm::ivec2 pixel_of(glm::vec3 p) {
        const glm::mat4 view = glm::inverse(render::look_at(
            test::world_point(eye.x, eye.y, eye.z),
            test::world_point(look_at_point.x, look_at_point.y, look_at_point.z)));
        const glm::mat4 projection = render::projection_matrix(
            render::PerspectiveProjection{0.9f, 0.1f, 200.0f},
            static_cast<float>(frame.x) / static_cast<float>(frame.y));
        const glm::vec4 clip =
            projection * view * glm::vec4(test::world_point(p.x, p.y, p.z), 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {static_cast<int>(std::lround((ndc.x + 1.0f) * 0.5f * frame.x)),
                static_cast<int>(std::lround((1.0f - ndc.y) * 0.5f * frame.y))};
    }
    glm::vec3 colour_at(const render::Image& picture, glm::vec3 p) {
        return client::test::mean_rgb_around(picture, pixel_of(p), 1);
    }
    render::Image draw() {
        for (int i = 0; i < 4; ++i) {
            s->frame();
        }
        return client::test::draw(*renderer, stores(), frame);
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    std::optional<test::OcclusionApp> s;
    Entity pillar;
};

/// The expected byte colour of `over` at `alpha` on `under` (both linear).
glm::vec3 bytes_of(glm::vec3 linear) {
    return {client::test::srgb_byte(linear.r), client::test::srgb_byte(linear.g),
            client::test::srgb_byte(linear.b)};
}

void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
    }
}

TEST_F(OcclusionScreenshot, AHalfHiddenUnitsSilhouetteShowsOnlyOverItsCoveredHalf) {
    struct Case {
        std::string name;
        std::uint16_t unit;
        glm::vec3 colour;
    };
    const Case cases[] = {
        {"occlusion_friend", ally, render::srgb_color(0.25f, 1.0f, 0.35f)},
        {"occlusion_foe", enemy, render::srgb_color(1.0f, 0.18f, 0.12f)},
    };
    const glm::vec3 covered{0.9f, 5.5f, 1.2f};
    const glm::vec3 shown{2.0f, 5.5f, 1.2f};
    const glm::vec3 pillar_only{-0.6f, -0.8f, 2.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity unit = spawn_box_unit(c.unit, half_hidden);
        const render::Image picture = draw();
        ASSERT_FALSE(picture.level_bytes(0).empty());
        ASSERT_TRUE(render::write_png(c.name + ".png", picture).has_value());
        expect_near(colour_at(picture, covered), bytes_of(glm::mix(grey, c.colour, 0.55f)), 6.0f,
                    "the covered half: the silhouette over the pillar");
        expect_near(colour_at(picture, shown), bytes_of(blue), 4.0f,
                    "the visible half as it is");
        expect_near(colour_at(picture, pillar_only), bytes_of(grey), 4.0f,
                    "the pillar where it hides nothing");
        EXPECT_TRUE(vornhall::test::matches_reference(
            picture, "client/play/occlusion/tests/data/" + c.name + ".png", 8));

        s->move_unit(unit, 5.0f, 4.0f);
        const render::Image open = draw();
        expect_near(colour_at(open, covered), bytes_of(grey), 4.0f,
                    "in the open the pillar shows no silhouette");
        expect_near(colour_at(open, {5.0f, 3.5f, 1.2f}), bytes_of(blue), 4.0f,
                    "and the unit is drawn once");
        s->world().despawn(unit);
    }
}

TEST_F(OcclusionScreenshot, TheTargetsRingShowsThroughThePillarWhereItCoversIt) {
    const Entity unit = spawn_box_unit(enemy, half_hidden);
    (void)unit;
    const RingLook look = make_ring_look(stores());
    TargetCircle marker;
    marker.material = look.hostile;
    const Entity ring = s->world().spawn(
        Name{"target circle"}, marker, render::Mesh3d{look.mesh},
        render::MeshMaterial3d{look.hostile},
        transform::Transform::from_xyz(half_hidden.x, 0.05f, -half_hidden.y));
    s->world().get_mut<transform::Transform>(ring)->scale = glm::vec3(2.9f);
    s->target(enemy);
    const render::Image picture = draw();
    ASSERT_FALSE(picture.level_bytes(0).empty());
    ASSERT_TRUE(render::write_png("occlusion_target.png", picture).has_value());
    EXPECT_TRUE(s->hidden().target_circle_hidden);
    EXPECT_EQ(s->hidden().obstacles, std::vector<std::size_t>{test::obstacles::pillar});
    // NOTE: the ring straddles the pillar's right edge on screen; its redness is sought in the
    // rows round its centre, left of that edge (behind the pillar) and right of it (open).
    const glm::ivec2 centre = pixel_of({half_hidden.x, half_hidden.y, 0.05f});
    const int edge = pixel_of({1.0f, 0.0f, 0.05f}).x;
    const auto reddest = [&](int from, int to) {
        float most = -255.0f;
        for (int y = centre.y - 4; y <= centre.y + 4; ++y) {
            for (int x = from; x <= to; ++x) {
                const glm::u8vec4 p = client::test::pixel_at(picture, x, y);
                most = std::max(most, static_cast<float>(p.r) - static_cast<float>(p.g));
            }
        }
        return most;
    };
    EXPECT_GT(reddest(edge + 3, edge + 30), 60.0f) << "the ring in the open is red";
    EXPECT_GT(reddest(edge - 30, edge - 3), 30.0f) << "the ring shows through the pillar";
    EXPECT_TRUE(vornhall::test::matches_reference(
        picture, "client/play/occlusion/tests/data/occlusion_target.png", 8));
}

}  // namespace occlusion_screenshot_test
}  // namespace
}  // namespace vornhall::play::occlusion
