#include "engine/input/input_plugin.hpp"

#include <gtest/gtest.h>

namespace vornhall::input {
namespace {

KeyboardInput key(KeyCode code, ButtonState state) {
    KeyboardInput event;
    event.key_code = code;
    event.logical_key = named_key(NamedKey::Enter);
    event.state = state;
    return event;
}

TEST(InputPlugin, QueuedEventsShowForOneFrame) {
    ecs::App app;
    app.add_plugins(InputPlugin{});
    PendingInput& pending = *app.world().resource_mut<PendingInput>();
    pending.events.push_back(key(KeyCode::Enter, ButtonState::Pressed));
    pending.events.push_back(TextInput{"a", 1});
    pending.events.push_back(MouseWheel{ScrollUnit::Pixel, {0.0f, 12.0f}, 1});
    pending.events.push_back(CursorMoved{{40.0f, 20.0f}, 1});
    pending.scale_factor = 2.0f;
    app.update();
    const InputState* state = &app.world().resource<InputState>();
    EXPECT_TRUE(state->keys.just_pressed(KeyCode::Enter));
    EXPECT_EQ(state->text, "a");
    EXPECT_EQ(state->scroll.pixels, glm::vec2(0.0f, 12.0f));
    EXPECT_EQ(*state->cursor_logical(), glm::vec2(20.0f, 10.0f));
    EXPECT_TRUE(app.world().resource<PendingInput>().events.empty());

    app.update();
    state = &app.world().resource<InputState>();
    EXPECT_FALSE(state->keys.just_pressed(KeyCode::Enter));
    EXPECT_TRUE(state->keys.pressed(KeyCode::Enter));
    EXPECT_EQ(state->text, "");
    EXPECT_EQ(state->scroll.pixels, glm::vec2(0.0f));
}

TEST(InputPlugin, FocusLossReleasesHeldKeys) {
    ecs::App app;
    app.add_plugins(InputPlugin{});
    app.world().resource_mut<PendingInput>()->events.push_back(
        key(KeyCode::KeyW, ButtonState::Pressed));
    app.update();
    app.world().write_message(InputFocusLost{});
    app.update();
    const InputState* state = &app.world().resource<InputState>();
    EXPECT_FALSE(state->keys.pressed(KeyCode::KeyW));
    EXPECT_TRUE(state->keys.just_released(KeyCode::KeyW));
}

}  // namespace
}  // namespace vornhall::input
