/*
 * Runs a whole app frame by frame and checks how queued input reaches the state that other code
 * reads. Each test puts events into `PendingInput` or writes an `InputFocusLost` message, then
 * calls `app.update()`, which carries them into `InputState`. Edges such as a fresh press last for
 * one update while held keys persist, so the order of queueing, updating and reading matters in
 * each test.
 */
#include "engine/input/input_plugin.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace vornhall::input {
namespace {

// The logical key is "a" whatever `code` is, Enter included: these tests look keys up by their
// physical code alone.
KeyboardInput key(KeyCode code, ButtonState state) {
    KeyboardInput event;
    event.key_code = code;
    event.logical_key = character_key("a");
    event.state = state;
    return event;
}

TEST(InputPlugin, QueuedEventsShowForOneFrame) {
    ecs::App app;
    app.add_plugins(InputPlugin{});
    PendingInput& pending = *app.world().resource_mut<PendingInput>();
    pending.events.push_back(key(KeyCode::KeyA, ButtonState::Pressed));
    pending.events.push_back(TextInput{"a", 1});
    pending.events.push_back(MouseWheel{ScrollUnit::Pixel, {0.0f, 12.0f}, 1});
    pending.events.push_back(CursorMoved{{40.0f, 20.0f}, 1});
    // Two physical pixels to one logical: the cursor queued at (40, 20) must read as (20, 10)
    // below.
    pending.scale_factor = 2.0f;
    app.update();
    const InputState* state = &app.world().resource<InputState>();
    EXPECT_TRUE(state->keys.just_pressed(KeyCode::KeyA));
    EXPECT_EQ(state->text, "a");
    EXPECT_EQ(state->scroll.pixels, glm::vec2(0.0f, 12.0f));
    EXPECT_EQ(*state->cursor_logical(), glm::vec2(20.0f, 10.0f));
    EXPECT_TRUE(app.world().resource<PendingInput>().events.empty());

    // Nothing is queued for this frame, so the press edge, the text and the scroll go; the key
    // stays held because no release ever came.
    app.update();
    state = &app.world().resource<InputState>();
    EXPECT_FALSE(state->keys.just_pressed(KeyCode::KeyA));
    EXPECT_TRUE(state->keys.pressed(KeyCode::KeyA));
    EXPECT_EQ(state->text, "");
    EXPECT_EQ(state->scroll.pixels, glm::vec2(0.0f));
}

TEST(InputPlugin, FocusLossReleasesHeldKeys) {
    ecs::App app;
    app.add_plugins(InputPlugin{});
    app.world().resource_mut<PendingInput>()->events.push_back(
        key(KeyCode::KeyW, ButtonState::Pressed));
    app.update();
    // No release event is queued, so the release seen below can only come from the focus loss. It
    // must also show as an edge, for code that waits for `just_released`.
    app.world().write_message(InputFocusLost{});
    app.update();
    const InputState* state = &app.world().resource<InputState>();
    EXPECT_FALSE(state->keys.pressed(KeyCode::KeyW));
    EXPECT_TRUE(state->keys.just_released(KeyCode::KeyW));
}

TEST(InputPlugin, AFrameAfterAFocusLossBeginsWithNoModifierHeld) {
    // Typing replays a frame's keys from the modifiers held as it began: a Control held when
    // the window lost focus must not turn the next frame's typing into shortcuts.
    ecs::App app;
    app.add_plugins(InputPlugin{});
    Modifiers control;
    control.control_left = true;
    app.world().resource_mut<PendingInput>()->events.push_back(ModifiersChanged{control, 1});
    app.update();
    // Stops the test here if Control was never held, as the checks after the focus loss would then
    // pass without proving anything.
    ASSERT_TRUE(app.world().resource<InputState>().modifiers.control_left);
    app.world().write_message(InputFocusLost{});
    app.update();
    const InputState& state = app.world().resource<InputState>();
    EXPECT_FALSE(state.modifiers.control_left);
    EXPECT_FALSE(state.modifiers_before.control_left);
}

// The eight events need five frames: the first move; the first click; the second move; the second
// click with Enter; the text. A click is thus never read in the same frame as the cursor move next
// to it, and text typed after Enter doesn't arrive along with it.
TEST(InputPlugin, WhatASlowFrameLeavesComesInTheNextFramesInOrder) {
    ecs::App app;
    app.add_plugins(InputPlugin{});
    std::vector<InputEvent>& queued = app.world().resource_mut<PendingInput>()->events;
    queued.push_back(CursorMoved{{10.0f, 10.0f}, 1});
    queued.push_back(MouseButtonInput{mouse_buttons::left, true, 1});
    queued.push_back(MouseButtonInput{mouse_buttons::left, false, 1});
    queued.push_back(CursorMoved{{90.0f, 10.0f}, 1});
    queued.push_back(MouseButtonInput{mouse_buttons::left, true, 1});
    queued.push_back(MouseButtonInput{mouse_buttons::left, false, 1});
    queued.push_back(key(KeyCode::Enter, ButtonState::Pressed));
    queued.push_back(TextInput{"hi", 1});
    const auto frame = [&] {
        app.update();
        return &app.world().resource<InputState>();
    };
    const InputState* state = frame();
    EXPECT_EQ(*state->cursor_physical, glm::vec2(10.0f, 10.0f));
    EXPECT_TRUE(state->button_events.empty()) << "the move first, then the click";
    state = frame();
    // Press and release both fall into this frame, so the button is already up at its end;
    // `button_events` still holds the two steps.
    EXPECT_TRUE(state->mouse_buttons.just_released(mouse_buttons::left));
    EXPECT_EQ(state->button_events.size(), 2u);
    state = frame();
    EXPECT_EQ(*state->cursor_physical, glm::vec2(90.0f, 10.0f)) << "the second move";
    EXPECT_TRUE(state->button_events.empty());
    state = frame();
    EXPECT_EQ(state->button_events.size(), 2u) << "the second click, where it was";
    EXPECT_TRUE(state->keys.just_pressed(KeyCode::Enter));
    EXPECT_EQ(state->text, "") << "what was typed after the Enter waits";
    state = frame();
    EXPECT_EQ(state->text, "hi");
    EXPECT_TRUE(app.world().resource<PendingInput>().events.empty());
}

}  // namespace
}  // namespace vornhall::input
