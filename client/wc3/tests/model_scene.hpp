#pragma once
// Model instances drawn for real under a display: the model app with the renderer's
// extraction, one camera, a sun and the ambient light (`ModelScene`), and the test fixture
// that opens a hidden window with the program's lean renderer (`ModelRender`).

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"

#include "client/art/pack.hpp"
#include "client/tests/support/render_support.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3::testing {

/// The model app with the renderer's extraction, a camera, a sun and the ambient light.
class ModelScene {
public:
    ModelScene(const art::AssetPack& pack, glm::vec3 eye, glm::vec3 target,
               glm::ivec2 size = {640, 400})
        : screen_size(size) {
        app.app.add_plugins(render::RenderPlugin{});
        app.add_plugin();
        app.serve(pack);
        EXPECT_TRUE(app.settle_manifest());

        render::Camera camera;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = render::srgb_color(0.16f, 0.18f, 0.22f, 1.0f);
        camera.msaa_samples = 4;
        const glm::mat4 placed = render::look_at(eye, target);
        transform::Transform at = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        at.rotation = glm::quat_cast(glm::mat3(placed));
        world().spawn(camera, at);
        render::DirectionalLight sun;
        sun.direction = glm::normalize(glm::vec3(-0.4f, -1.0f, -0.6f));
        world().spawn(sun, transform::Transform{});
        world().insert_resource(render::AmbientLight{glm::vec3(1.0f), 300.0f});
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// Asks for a model held at the start of its stand, the rest pose of every placeholder
    /// model.
    ecs::Entity request(std::string path, glm::vec3 at, float scale = 1.0f,
                   std::optional<TeamColor> team = std::nullopt) {
        Wc3Animation held;
        held.paused = true;
        const ecs::Entity e = request_playing(std::move(path), at, held, scale, team);
        world().insert(e, PlaySequence{"Stand"});
        return e;
    }

    /// Asks for a model that plays as `animation` says.
    ecs::Entity request_playing(std::string path, glm::vec3 at, const Wc3Animation& animation,
                           float scale = 1.0f, std::optional<TeamColor> team = std::nullopt) {
        const ecs::Entity e = world().spawn(Wc3Model{std::move(path), scale},
                                       transform::Transform::from_xyz(at.x, at.y, at.z), animation);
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
            return std::ranges::all_of(requests, [&](ecs::Entity e) {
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
                                   [&](ecs::Entity e) { return world().has<ModelInstance>(e); });
    }

    /// Draws the extracted frame and reads the window back.
    std::optional<render::Image> draw(render::Renderer& renderer) {
        render::RenderWorld& pixels = world().resource<render::RenderWorld>();
        EXPECT_EQ(pixels.cameras.size(), 1u);
        // NOTE: shader time stands still, so shimmering surfaces draw the same every run.
        pixels.time = 0.0f;
        renderer.render(pixels, screen_size);
        std::expected<render::Image, std::string> image =
            renderer.read_target(pixels, render::WindowTarget{});
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::optional<render::Image>(std::move(*image)) : std::nullopt;
    }

    ModelApp app;
    std::vector<ecs::Entity> requests;
    glm::ivec2 screen_size;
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

}  // namespace vornhall::wc3::testing
