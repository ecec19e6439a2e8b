#pragma once
// The scenery pictures' drawing: the world camera of a picture, and a hidden GL window with
// the game's renderer that draws a scenery app's render world, keeps the picture in the
// working folder and says where a world point shows on it.
//
//     const Entity viewer = spawn_picture_camera(app, eye, target);
//     Picture picture(screen_size, "my test");
//     ASSERT_TRUE(picture.is_open()) << picture.why();
//     const render::Image shot = picture.draw(app.render(), "my_screen.png");

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/gl_window.hpp"

#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::scenery::testing {

/// Spawns the picture's world camera at `eye` looking at `target`: 70° high, no tone curve (so
/// unlit surfaces show their colours exactly).
inline ecs::Entity spawn_picture_camera(SceneryApp& app, glm::vec3 eye, glm::vec3 target) {
    render::Camera camera;
    camera.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
    camera.tonemapping = render::Tonemapping::None;
    transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
    placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, target)));
    return app.world().spawn(WorldCamera{}, camera, placed);
}

/// A hidden GL window and the game's renderer, drawing pictures of `size` pixels.
class Picture {
public:
    Picture(glm::ivec2 size, const char* title) : size_(size) {
        window_ = vornhall::test::open_hidden_gl_window(&why_, title);
        if (!window_) {
            return;
        }
        std::expected<render::Renderer, std::string> made = client::test::lean_renderer();
        if (made) {
            renderer_.emplace(std::move(*made));
        } else {
            why_ = made.error();
        }
    }

    [[nodiscard]] bool is_open() const { return renderer_.has_value(); }
    [[nodiscard]] const std::string& why() const { return why_; }

    /// Draws `world` through its one camera and writes the picture to `file` (an empty image
    /// when the drawing failed).
    render::Image draw(render::RenderWorld& world, const std::string& file) {
        EXPECT_EQ(world.cameras.size(), 1u);
        render::Image shot = client::test::draw(*renderer_, world, size_);
        EXPECT_GT(shot.width, 0u);
        EXPECT_TRUE(render::write_png(file, shot).has_value()) << file;
        return shot;
    }

    /// The renderer, for pictures drawn beside the kept one.
    [[nodiscard]] render::Renderer& renderer() { return *renderer_; }
    [[nodiscard]] glm::ivec2 size() const { return size_; }

    /// The pixel at which world point `p` shows through the world's first camera.
    [[nodiscard]] glm::ivec2 project(const render::RenderWorld& world, glm::vec3 p) const {
        const std::optional<glm::vec2> at =
            render::world_to_viewport(world.cameras.at(0), size_, p);
        EXPECT_TRUE(at.has_value());
        return at ? glm::ivec2(*at) : glm::ivec2(0);
    }

private:
    glm::ivec2 size_;
    std::string why_;
    std::optional<platform::Window> window_;
    std::optional<render::Renderer> renderer_;
};

}  // namespace vornhall::play::scenery::testing
