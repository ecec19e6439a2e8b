#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace ui_window_test {

using namespace vornhall::ecs;

/// A hidden primary window of 160 × 120 without vertical sync.
platform::WindowPlugin hidden_window() {
    platform::WindowConfig config;
    config.width = 160;
    config.height = 120;
    config.visible = false;
    config.vsync = false;
    platform::WindowPlugin windows;
    windows.primary_window = config;
    return windows;
}

TEST(UiWindow, LaysOutAtThePrimaryWindowsSizeAndDrawsOverIt) {
    VORNHALL_REQUIRE_DISPLAY();
    App app;
    app.add_plugins(input::InputPlugin{}, hidden_window(), transform::TransformPlugin{},
                    render::RenderPlugin{}, UiPlugin{});
    World& world = app.world();
    Node bar;
    bar.height = px(20);
    Node column;
    column.flex_direction = FlexDirection::Column;
    Entity root = world.spawn(column);
    Entity child = world.spawn(bar, BackgroundColor{hex(0xff0000)});
    ASSERT_TRUE(world.set_parent(child, root));
    app.update();
    app.update();
    const UiSurface& surface = world.resource<UiSurface>();
    const platform::PrimaryWindow& primary = world.resource<platform::PrimaryWindow>();
    ASSERT_TRUE(primary.window.has_value());
    EXPECT_EQ(surface.size, glm::vec2(primary.window->physical_size()));
    EXPECT_EQ(world.get<ComputedNode>(root)->size, surface.size);
    EXPECT_EQ(world.get<ComputedNode>(child)->size, glm::vec2(surface.size.x, 20.0f));
    EXPECT_FALSE(world.resource<render::RenderWorld>().ui.quads.empty());
    EXPECT_FALSE(world.resource<render::RenderDevice>().has_failed);
}

TEST(UiWindow, TheWindowTurnsKeysIntoTextWhateverHoldsTheKeyboard) {
    VORNHALL_REQUIRE_DISPLAY();
    App app;
    app.add_plugins(input::InputPlugin{}, hidden_window(), UiPlugin{});
    World& world = app.world();
    app.update();
    EXPECT_TRUE(SDL_IsTextInputActive()) << "before any field has the focus";
    const Entity field = world.spawn(TextInput{}, Node{}, AutoFocus{});
    app.update();
    ASSERT_EQ(world.resource<InputFocus>().entity, field);
    // NOTE: a key that opens a field comes in the same frame as the keys typed after it, so
    // the window must have made text of them before any field held the keyboard.
    world.resource<InputFocus>() = InputFocus{};
    app.update();
    EXPECT_TRUE(SDL_IsTextInputActive()) << "after the field let the keyboard go";
    world.despawn(field);
    app.update();
    EXPECT_TRUE(SDL_IsTextInputActive());
}

}  // namespace ui_window_test
}  // namespace
}  // namespace vornhall::ui
