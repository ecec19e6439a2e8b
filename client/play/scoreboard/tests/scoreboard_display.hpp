#pragma once
// Test support for the scoreboard's pictures: a hidden GL window and a renderer, the
// scoreboard app with the interface, buttons, skin and appear plugins on an 800 × 620 surface
// (class colours as the tests' stand-in gives them), and a draw of its interface read back.

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::scoreboard::test {

inline constexpr glm::ivec2 display_size{800, 620};

class ScoreboardDisplay : public ::testing::Test {
protected:
    /// Opens the window (named `name`) and the renderer, then makes the app; `extra` adds
    /// plugins before the interface's own. Check `HasFatalFailure()` after it.
    void open(const char* name, const std::function<void(ecs::App&)>& extra = {}) {
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, name);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        s.emplace([extra](ecs::App& app) {
            if (extra) {
                extra(app);
            }
            app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            add_interface_decoration(app);
            app.add_plugins(ButtonPlugin{}, SkinPlugin{}, AppearPlugin{});
            app.world().init_resource<render::RenderWorld>();
            app.world().insert_resource(ui::UiSurface{glm::vec2(display_size), 1.0f});
            app.world().insert_resource(ClassColors{stand_in_class_color});
        });
    }

    /// Draws the interface of the last frame and reads the window back.
    std::expected<render::Image, std::string> draw_now() {
        render::RenderWorld& pixels = s->world().resource<render::RenderWorld>();
        if (pixels.ui.quads.empty()) {
            return std::unexpected("nothing of the interface was drawn");
        }
        renderer->render(pixels, display_size);
        return renderer->read_target(pixels, render::WindowTarget{});
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    std::optional<ScoreboardApp> s;
};

}  // namespace vornhall::play::scoreboard::test
