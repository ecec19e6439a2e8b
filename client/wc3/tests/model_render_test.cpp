// Model instances drawn for real under a display, requested through `Wc3Model` and resolved
// through the served manifest: the skinned fixture in its bind pose (its team-coloured column
// under the blended skin, and the glowing ground square), and the placeholder figure among
// one of each placeholder prop. Compared with reference pictures, and kept as
// "model_skinned_screen.png" and "model_props_screen.png" in the working folder for a look.

#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/development.hpp"
#include "client/art/fixtures.hpp"
#include "client/src/tests/support/render_support.hpp"
#include "client/art/props.hpp"
#include "client/wc3/spawn.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using namespace vornhall::ecs;
using transform::Transform;

constexpr glm::ivec2 screen_size{640, 400};

/// The model app with the renderer's extraction, a camera, a sun and the ambient light.
class ModelScene {
public:
    ModelScene(const art::AssetPack& pack, glm::vec3 eye, glm::vec3 target) {
        app.app.add_plugins(render::RenderPlugin{});
        app.add_plugin();
        app.serve(pack);
        EXPECT_TRUE(app.settle_manifest());

        render::Camera camera;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = render::srgb_color(0.16f, 0.18f, 0.22f, 1.0f);
        camera.msaa_samples = 4;
        const glm::mat4 placed = render::look_at(eye, target);
        Transform at = Transform::from_xyz(eye.x, eye.y, eye.z);
        at.rotation = glm::quat_cast(glm::mat3(placed));
        world().spawn(camera, at);
        render::DirectionalLight sun;
        sun.direction = glm::normalize(glm::vec3(-0.4f, -1.0f, -0.6f));
        world().spawn(sun, Transform{});
        world().insert_resource(render::AmbientLight{glm::vec3(1.0f), 300.0f});
    }

    [[nodiscard]] World& world() { return app.world(); }

    Entity request(std::string path, glm::vec3 at, float scale = 1.0f,
                   std::optional<TeamColor> team = std::nullopt) {
        // NOTE: held at the start of its stand, the rest pose of every placeholder model.
        Wc3Animation held;
        held.paused = true;
        const Entity e = world().spawn(Wc3Model{std::move(path), scale},
                                       Transform::from_xyz(at.x, at.y, at.z), held,
                                       PlaySequence{"Stand"});
        if (team) {
            world().insert(e, *team);
        }
        requests.push_back(e);
        return e;
    }

    /// Runs frames until every request has its instance and every model texture its pixels.
    bool settle() {
        asset::AssetServer& server = world().resource<asset::AssetServer>();
        const bool spawned = asset::testing::update_until(app.app, [&] {
            return std::ranges::all_of(requests, [&](Entity e) {
                return world().has<ModelInstance>(e) || world().has<FailedModel>(e);
            });
        });
        const bool loaded = asset::testing::update_until(app.app, [&] {
            for (const auto& [id, texture] : world().resource<ModelCache>().cached_textures) {
                if (!server.is_loaded(texture.image_handle)) {
                    return false;
                }
            }
            return true;
        });
        for (int i = 0; i < 3; ++i) {
            app.frame();
        }
        return spawned && loaded &&
               std::ranges::all_of(requests,
                                   [&](Entity e) { return world().has<ModelInstance>(e); });
    }

    /// Draws the extracted frame and reads the window back.
    std::optional<render::Image> draw(render::Renderer& renderer) {
        render::RenderWorld& pixels = world().resource<render::RenderWorld>();
        EXPECT_EQ(pixels.cameras.size(), 1u);
        renderer.render(pixels, screen_size);
        std::expected<render::Image, std::string> image =
            renderer.read_target(pixels, render::WindowTarget{});
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::optional<render::Image>(std::move(*image)) : std::nullopt;
    }

    testing::ModelApp app;
    std::vector<Entity> requests;
};

class ModelRender : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "model test");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> created = client::test::lean_renderer();
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
};

TEST_F(ModelRender, TheSkinnedFixtureInItsBindPoseMatchesTheReference) {
    ModelScene scene(art::skinned_pack(), {1.1f, 1.3f, 2.4f}, {0.0f, 0.6f, 0.0f});
    scene.request(std::string(art::skinned_model_path), {-0.45f, 0.0f, 0.0f});
    scene.request(std::string(art::skinned_model_path), {0.55f, 0.0f, -0.3f}, 0.8f,
                  TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_skinned_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_skinned.png", 8));
}

TEST_F(ModelRender, TheFigureAmongOneOfEachPropMatchesTheReference) {
    art::PackRequest wanted;
    wanted.paths.emplace_back(art::figure_model_path);
    for (const art::PropKind kind : art::all_props()) {
        wanted.paths.push_back(kind == art::PropKind::Wall
                                   ? std::string("placeholder/buildings/wall.mdx")
                                   : "placeholder/models/" + std::string(art::prop_word(kind)) +
                                         ".mdx");
    }
    std::expected<art::AssetPack, std::vector<std::string>> pack = art::build_pack(wanted);
    ASSERT_TRUE(pack.has_value()) << pack.error().front();

    ModelScene scene(*pack, {0.0f, 4.2f, 9.5f}, {0.0f, 1.2f, -4.0f});
    scene.request(wanted.paths[0], {-1.4f, 0.0f, 2.2f}, 1.0f,
                  TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    // The props in rows of five, 3.6 m apart, behind the figure; the first row farthest,
    // so the tall tower stands at the back.
    for (std::size_t i = 1; i < wanted.paths.size(); ++i) {
        const float column = float((i - 1) % 5) - 2.0f;
        const float rows_ahead = float(3 - (i - 1) / 5);
        scene.request(wanted.paths[i], {column * 3.6f, 0.0f, -rows_ahead * 3.6f});
    }
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_props_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_props.png", 8));
}

}  // namespace
}  // namespace vornhall::wc3
