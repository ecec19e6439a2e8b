#pragma once
// Pictures of the replay's interface under a display: a window and a renderer to draw into it,
// the stand-in art of the framed panels and carved buttons, a dark ground under the interface,
// and the frame drawn, kept in the build folder and compared with its reference.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::replay::test {

/// The art of panels and carved buttons, made here in place of streamed art, with the skins.
inline void add_replay_art(ecs::App& app) {
    ecs::World& world = app.world();
    world.init_resource<render::RenderWorld>();
    auto icons = std::make_shared<::vornhall::toolkit::test::TableIcons>();
    std::vector<::vornhall::toolkit::test::StandInArt> art =
        ::vornhall::toolkit::test::panel_stand_in_art();
    art.push_back({carved_art::background,
                   ::vornhall::toolkit::test::make_tile(16, glm::u8vec4(120, 96, 80, 255),
                                                        glm::u8vec4(96, 76, 64, 255))});
    art.push_back({carved_art::border,
                   ::vornhall::toolkit::test::make_frame(12, glm::u8vec4(230, 200, 120, 255),
                                                         glm::u8vec4(140, 60, 30, 255))});
    (void)::vornhall::toolkit::test::add_stand_in_art(world, *icons, std::move(art));
    world.insert_resource(IconSource{icons});
    app.add_plugins(SkinPlugin{});
}

/// A full-window dark ground under the interface.
inline void spawn_dark_ground(ecs::World& world) {
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    world.spawn(ground, ui::BackgroundColor{ui::hex(0x1c2228)});
}

/// A hidden window and a renderer; `why` says what failed when there is none.
class ReplayPainter {
public:
    [[nodiscard]] bool open(std::string* why) {
        window_ = vornhall::test::open_hidden_gl_window(why, "replay pictures");
        if (!window_) {
            return false;
        }
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        if (!made) {
            *why = made.error();
            return false;
        }
        renderer_.emplace(std::move(*made));
        return true;
    }
    /// Draws the world's frame at `size`, keeps it in the build folder as `kept` and compares
    /// it with the reference at `relative`.
    void expect_picture(ecs::World& world, glm::ivec2 size, const std::string& kept,
                        const std::string& relative) {
        render::RenderWorld& pixels = world.resource<render::RenderWorld>();
        ASSERT_FALSE(pixels.ui.quads.empty());
        renderer_->render(pixels, size);
        std::expected<render::Image, std::string> actual =
            renderer_->read_target(pixels, render::WindowTarget{});
        ASSERT_TRUE(actual.has_value()) << actual.error();
        ASSERT_TRUE(render::write_png(kept, *actual).has_value());
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
    }

private:
    std::optional<platform::Window> window_;
    std::optional<render::Renderer> renderer_;
};

}  // namespace vornhall::play::replay::test
