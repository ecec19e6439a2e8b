// The viewer's plugin headlessly: its resources before the first frame, the stage that its
// start-up builds, and the camera's hand-over to the steering system without a jump.

#include "client/viewer/viewer_plugin.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/camera.hpp"
#include "client/viewer/tests/viewer_fixture.hpp"

namespace vornhall::viewer {
namespace {

using test::ViewerApp;

TEST(ViewerPlugin, PutsItsResourcesInPlaceWithTheirFirstValues) {
    // The fixture normally puts in an empty list of looks. Asking for the real build leaves that
    // resource to the plugin, whose first value can then be checked.
    ViewerApp v(/*build_looks=*/true);
    ecs::World& world = v.world();
    EXPECT_EQ(world.resource<render::RenderWorld>().settings.clear_color,
              render::srgb_color(0.05f, 0.06f, 0.08f, 1.0f));
    EXPECT_EQ(world.resource<Selection>(), Selection{0});
    EXPECT_EQ(world.resource<Page>(), Page::heroes());
    EXPECT_EQ(world.resource<Stiff>(), (Stiff{false, false}));
    // The numbers are written out here, which pins the defaults that other tests refer to simply
    // as Framing{}.
    EXPECT_EQ(world.resource<Framing>(), (Framing{9.0f, 56.0f}));
    EXPECT_EQ(world.resource<CloseUp>(), CloseUp{false});
    EXPECT_EQ(world.resource<FormLook>(), FormLook{});
    // An unset list means the looks are still to be built, which differs from the fixture's list
    // that is set but empty.
    EXPECT_FALSE(world.resource<FormLook>().looks.has_value()) << "built on the first frame";
}

// The plugin fills in the page, the selection and the form look only where they are absent, but
// overwrites the framing. The app is put together by hand because the fixture adds the plugin in
// its constructor, too late to insert anything before it.
TEST(ViewerPlugin, KeepsAPageChosenBeforeIt) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.init_resource<input::InputState>();
    app.init_resource<render::RenderWorld>();
    app.init_resource<asset::Assets<wc3::ModelAsset>>();
    app.insert_resource(Page::spell(3));
    app.insert_resource(Selection{7});
    app.insert_resource(FormLook{.shown = 1, .looks = std::vector<Look>{}});
    app.insert_resource(Framing{4.0f, 10.0f});
    app.add_plugins(ViewerPlugin{});
    EXPECT_EQ(app.world().resource<Page>(), Page::spell(3));
    EXPECT_EQ(app.world().resource<Selection>(), Selection{7});
    EXPECT_EQ(app.world().resource<FormLook>().shown, 1u);
    EXPECT_EQ(app.world().resource<Framing>(), Framing{}) << "the framing always starts anew";
    app.update();
    // Start-up must go straight to the chosen page; spawning the roster first and then switching
    // would also have to clear it within this one update.
    EXPECT_TRUE(app.world().query<const Displayed&>().is_empty())
        << "the first page is Thunder Clap";
}

TEST(ViewerPlugin, BuildsTheLitStageFromCode) {
    ViewerApp v;
    v.frame();
    ecs::World& world = v.world();

    std::vector<transform::Transform> cameras;
    for (auto [camera, at] : world.query<const render::Camera&, const transform::Transform&>()) {
        // std::get throws if the camera has another kind of projection, which fails the test. The
        // field of view below is in radians: 1.2217305 is 70 degrees.
        const auto& perspective = std::get<render::PerspectiveProjection>(camera.projection);
        EXPECT_FLOAT_EQ(perspective.fov_y, 1.2217305f);
        EXPECT_FLOAT_EQ(perspective.near, 0.1f);
        EXPECT_FLOAT_EQ(perspective.far, 1000.0f);
        cameras.push_back(at);
    }
    ASSERT_EQ(cameras.size(), 1u);
    const glm::vec3 eye = cameras[0].translation;
    EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
    // The default framing is a distance of 9 at 56 degrees above the target (0, 0.8, 0): y = 0.8 +
    // 9 * sin 56° = 8.261338 and z = 9 * cos 56° = 5.032736.
    EXPECT_NEAR(eye.y, 8.261338f, 1e-5f);
    EXPECT_NEAR(eye.z, 5.032736f, 1e-5f);
    const glm::vec3 forward = cameras[0].rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 toward = glm::normalize(glm::vec3(0.0f, 0.8f, 0.0f) - eye);
    // Both vectors have length one, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(forward, toward), 1.0f, 1e-6f) << "it looks at (0, 0.8, 0)";
    EXPECT_EQ(cameras[0].scale, glm::vec3(1.0f));

    int suns = 0;
    for (auto [sun, at] :
         world.query<const render::DirectionalLight&, const transform::Transform&>()) {
        ++suns;
        EXPECT_EQ(sun.color, glm::vec3(1.0f));
        EXPECT_EQ(sun.illuminance, 9000.0f);
        EXPECT_TRUE(sun.shadows_enabled);
        EXPECT_EQ(sun.shadow_depth_bias, 0.02f);
        EXPECT_EQ(sun.shadow_normal_bias, 1.8f);
        EXPECT_EQ(at.translation, glm::vec3(6.0f, 14.0f, 9.0f));
        // The light shines along its local -z axis, so from its position it must point back at the
        // origin.
        const glm::vec3 travels = at.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        EXPECT_NEAR(glm::dot(travels, glm::normalize(-at.translation)), 1.0f, 1e-6f);
    }
    EXPECT_EQ(suns, 1);
    ASSERT_TRUE(world.has_resource<render::AmbientLight>());
    EXPECT_EQ(world.resource<render::AmbientLight>().brightness, 600.0f);
    EXPECT_EQ(world.resource<render::AmbientLight>().color, glm::vec3(1.0f));

    // The ground's top face is the plane y = 0 and the pillars rise from it to 6 m on the
    // diagonals, 9 m out.
    const render::RenderWorld& rw = world.resource<render::RenderWorld>();
    std::vector<glm::vec3> pillars;
    int grounds = 0;
    for (auto [mesh, look, at] : world.query<const render::Mesh3d&, const render::MeshMaterial3d&,
                                             const transform::Transform&>()) {
        const render::Mesh* shape = rw.meshes.get(mesh.mesh);
        const render::StandardMaterial* material = rw.materials.get(look.material);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(material, nullptr);
        // The limits start far outside the stage so that the first vertex replaces them. A mesh
        // without vertices would keep them and fail the height checks.
        float low = 1e9f;
        float high = -1e9f;
        float reach = 0.0f;
        for (const glm::vec3& p : shape->positions) {
            // Only the translation is added to the vertex, so these heights are true for a part
            // that is neither tilted nor scaled.
            low = std::min(low, p.y + at.translation.y);
            high = std::max(high, p.y + at.translation.y);
            reach = std::max(reach, std::hypot(p.x, p.z));
        }
        // The reach is the largest horizontal distance of a vertex from the mesh's own axis. It
        // tells the parts apart without a marker: the ground reaches 20, and whatever stays within
        // 10 is taken for a pillar.
        if (reach > 10.0f) {
            ++grounds;
            EXPECT_NEAR(high, 0.0f, 1e-6f);
            EXPECT_NEAR(low, -0.2f, 1e-6f);
            EXPECT_NEAR(reach, 20.0f, 1e-4f);
            EXPECT_EQ(material->base_color, render::srgb_color(0.45f, 0.36f, 0.24f, 1.0f));
            EXPECT_EQ(material->perceptual_roughness, 0.95f);
        } else {
            pillars.push_back(at.translation);
            EXPECT_NEAR(low, 0.0f, 1e-6f);
            EXPECT_NEAR(high, 6.0f, 1e-6f);
            EXPECT_EQ(material->base_color, render::srgb_color(0.55f, 0.5f, 0.42f, 1.0f));
            EXPECT_EQ(material->perceptual_roughness, 0.9f);
            EXPECT_EQ(at.rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    EXPECT_EQ(grounds, 1);
    ASSERT_EQ(pillars.size(), 4u);
    for (const glm::vec3& p : pillars) {
        // Nine metres out on a diagonal is 9 / sqrt(2) = 6.3640 along each axis. The height of 3
        // is the middle of a 6 m pillar, whose mesh is centred on its position.
        EXPECT_NEAR(std::abs(p.x), 6.3640f, 1e-4f);
        EXPECT_NEAR(std::abs(p.z), 6.3640f, 1e-4f);
        EXPECT_EQ(p.y, 3.0f);
    }
    EXPECT_NE(pillars[0], pillars[1]);
    // The absolute values above hide which corner a pillar stands in. The product x * z is
    // positive on one diagonal and negative on the other, so differing signs put the first two
    // pillars on different diagonals.
    EXPECT_NE(pillars[0].x * pillars[0].z > 0.0f, pillars[1].x * pillars[1].z > 0.0f)
        << "one pillar on each diagonal's side, in turn";
}

TEST(ViewerPlugin, TheCameraSystemTakesOverWithoutAJump) {
    ViewerApp v;
    v.frame();
    // The expected transform comes from the same function and defaults that define the opening
    // view. It is compared exactly, so even a tiny shift when the steering system first runs would
    // show.
    const transform::Transform start = framed_camera(Framing{}, stage_target);
    ecs::Entity camera;
    for (auto [entity, at] :
         v.world().query<ecs::Entity, const transform::Transform&, ecs::With<render::Camera>>()) {
        camera = entity;
        EXPECT_EQ(at, start);
    }
    // A frame in which nothing happens writes nothing at all.
    const ecs::FrameWrites idle = ecs::count_idle_writes(v.app, 3);
    // The total covers writes of every component type, where the overlay's test looks at its text
    // alone. A steering system that wrote the camera while at rest would be caught here.
    EXPECT_EQ(idle.total, 0u) << idle.describe();
}

}  // namespace
}  // namespace vornhall::viewer
