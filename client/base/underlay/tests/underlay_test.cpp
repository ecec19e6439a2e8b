#include "client/base/underlay/underlay.hpp"

#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/tests/support/render_support.hpp"

namespace vornhall::base {
namespace {

using transform::Transform;

constexpr glm::ivec2 frame_size{160, 90};
const glm::vec4 background{0.2f, 0.4f, 0.6f, 1.0f};

std::vector<std::uint64_t> ids(std::initializer_list<ecs::Entity> entities) {
    std::vector<std::uint64_t> out;
    for (ecs::Entity e : entities) {
        out.push_back(e.to_bits());
    }
    return out;
}

/// A headless app with the renderer's extraction and the underlay plugin, and a camera on
/// +Z looking at the origin.
struct UnderlayScene {
    ecs::App app;
    render::Handle<render::Mesh> quad;

    UnderlayScene() {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{},
                        UnderlayPlugin{});
        render::Camera camera;
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = background;
        app.world().spawn(camera, Transform::from_xyz(0.0f, 0.0f, 5.0f));
        quad = world().meshes.add(render::make_plane(2.0f));
    }

    render::RenderWorld& world() { return app.world().resource<render::RenderWorld>(); }

    /// A half-transparent unlit quad facing the camera at depth z.
    ecs::Entity spawn_quad(float z, glm::vec3 color) {
        render::StandardMaterial material;
        material.base_color = glm::vec4(color, 0.5f);
        material.unlit = true;
        material.fog_enabled = false;
        material.alpha_mode.kind = render::AlphaModeKind::Blend;
        Transform at = Transform::from_xyz(0.0f, 0.0f, z);
        at.rotation = glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
        return app.world().spawn(render::Mesh3d{quad},
                                 render::MeshMaterial3d{world().materials.add(material)}, at);
    }

    /// The main-world entities of the camera's transparent items, in drawing order.
    std::vector<std::uint64_t> drawing_order() {
        app.update();
        render::PreparedItems items;
        render::prepare_items(world(), items);
        render::PreparedView view;
        std::vector<std::uint8_t> visible(world().items.size());
        render::prepare_view(world(), items, 0, frame_size, view, visible);
        std::vector<std::uint64_t> order;
        for (const render::TransparentItem& item : view.transparent) {
            order.push_back(item.entity);
        }
        return order;
    }
};

TEST(Underlay, SortsBeforeEveryOrdinaryTransparentItemByOrder) {
    UnderlayScene scene;
    const ecs::Entity near = scene.spawn_quad(2.0f, {1, 0, 0});
    const ecs::Entity far = scene.spawn_quad(-900.0f, {0, 0, 1});
    const ecs::Entity middle = scene.spawn_quad(0.0f, {0, 1, 0});
    EXPECT_EQ(scene.drawing_order(), ids({far, middle, near}));

    // An underlay nearer than a mesh 900 m away is still drawn before it.
    scene.app.world().insert(near, Underlay{0});
    EXPECT_EQ(scene.drawing_order(), ids({near, far, middle}));

    // Among underlays the larger order is drawn later, whatever the distance.
    scene.app.world().insert(near, Underlay{1});
    scene.app.world().insert(middle, Underlay{0});
    EXPECT_EQ(scene.drawing_order(), ids({middle, near, far}));

    // Losing the component returns the items to depth sorting from the next frame.
    scene.app.world().remove<Underlay>(near);
    scene.app.world().despawn(middle);
    EXPECT_EQ(scene.drawing_order(), ids({far, near}));
    EXPECT_EQ(scene.app.world().resource<Underlays>().orders->size(), 0u);
}

TEST(Underlay, HookStateStaysWhileTheOrdersStayAndChangesWithThem) {
    UnderlayScene scene;
    const ecs::Entity first = scene.spawn_quad(0.0f, {1, 0, 0});
    const ecs::Entity second = scene.spawn_quad(1.0f, {0, 1, 0});
    ASSERT_EQ(scene.world().transparent_sort_hooks.size(), 1u);
    const render::TransparentSortHook& hook = scene.world().transparent_sort_hooks.front();
    ASSERT_TRUE(hook.state) << "without a state every frame with items would be drawn";
    auto state_now = [&] {
        scene.app.update();
        return hook.state();
    };
    const std::uint64_t none = state_now();
    EXPECT_EQ(state_now(), none) << "an unchanged frame keeps its state";

    scene.app.world().insert(first, Underlay{0});
    scene.app.world().insert(second, Underlay{1});
    const std::uint64_t both = state_now();
    EXPECT_NE(both, none);
    EXPECT_EQ(state_now(), both);

    // The same orders on the other entities sort differently, so they differ.
    scene.app.world().insert(first, Underlay{1});
    scene.app.world().insert(second, Underlay{0});
    EXPECT_NE(state_now(), both);

    scene.app.world().remove<Underlay>(first);
    scene.app.world().remove<Underlay>(second);
    EXPECT_EQ(state_now(), none) << "no underlays sort as none ever did";
}

TEST(Underlay, SortValueIsOrderTimesAThousandBelowAMillion) {
    EXPECT_EQ(underlay_sort_value(0), -1'000'000.0f);
    EXPECT_EQ(underlay_sort_value(1), -999'000.0f);
    EXPECT_EQ(underlay_sort_value(65535), 64'535'000.0f);
}

TEST(Underlay, WithoutARendererThePluginDoesNothing) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{}, UnderlayPlugin{});
    EXPECT_FALSE(app.world().has_resource<Underlays>());
    app.update();
}

TEST(Underlay, TwoOverlappingQuadsSwapOrderOnScreen) {
    std::string why;
    std::optional<platform::Window> window = client::test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    UnderlayScene scene;
    const ecs::Entity red = scene.spawn_quad(1.0f, {1, 0, 0});
    scene.spawn_quad(-1.0f, {0, 0, 1});
    auto centre = [&] {
        scene.app.update();
        const render::Image image = client::test::draw(*renderer, scene.world(), frame_size);
        return client::test::pixel_at(image, frame_size.x / 2, frame_size.y / 2);
    };
    // By depth the near red quad is drawn last, over the blue one: more red than blue.
    const glm::u8vec4 by_depth = centre();
    EXPECT_GT(by_depth.r, by_depth.b);
    // As an underlay the red quad goes first and the blue one covers it.
    scene.app.world().insert(red, Underlay{0});
    const glm::u8vec4 underlaid = centre();
    EXPECT_GT(underlaid.b, underlaid.r);
}

}  // namespace
}  // namespace vornhall::base
