#pragma once
// The game menu's plugins in an app that draws for real under a display: a hidden window, a
// renderer and the interface at 1024 × 768, frames of 16 ms, and the play sets run in the
// world. Screenshot tests derive from it, add what they need and draw the interface.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::menu::test {

inline constexpr glm::ivec2 screen_size{1024, 768};

class MenuDisplay : public ::testing::Test {
protected:
    /// Opens the window (skipped without a display) and builds the app with the menu.
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "game menu");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));

        using namespace ecs;
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        add_app_states(app);
        // NOTE: every frame is 16 ms, so appearing and hiding settle within the frames run.
        app.world().insert_resource(
            TimeStep{std::chrono::duration_cast<Duration>(std::chrono::milliseconds(16))});
        app.configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(Update, sets(PlaySet::Input).run_if(state_exists<InWorld>()))
            .configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()));
        add_interface_decoration(app);
        app.add_plugins(ButtonPlugin{}, SkinPlugin{}, AppearPlugin{}, ScrollbarPlugin{});
        World& world = app.world();
        world.init_resource<render::RenderWorld>();
        world.insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        world.insert_resource(Settings{});
        world.init_resource<HoldUiScale>();
        world.init_resource<Wheel>();
        app.add_message<wc3::SoundCue>();
        app.add_plugins(MenuPlugin{});
    }

    void send(input::InputEvent event) {
        app.world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    }
    /// Draws the interface after 20 frames, long enough for the menu to settle.
    std::expected<render::Image, std::string> draw() {
        frames(20);
        render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
        if (pixels.ui.quads.empty()) {
            return std::unexpected("nothing of the interface was drawn");
        }
        renderer->render(pixels, screen_size);
        return renderer->read_target(pixels, render::WindowTarget{});
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    ecs::App app;
};

}  // namespace vornhall::play::menu::test
