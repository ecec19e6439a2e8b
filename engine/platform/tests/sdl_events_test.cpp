/*
 * Builds SDL events by hand and feeds them through the translator into an input state, so no
 * window or event queue is needed. A harness keeps the translator, the state and the window
 * messages for a whole test, because modifiers, an IME composition and held keys carry from one
 * event to the next. Tests mark the frame borders themselves: press and release edges, text,
 * motion and scroll last until the next frame begins, while held keys and the cursor position
 * stay.
 */
#include "engine/platform/sdl_events.hpp"

#include <cstring>

#include <gtest/gtest.h>

namespace vornhall::platform {
namespace {

using input::ButtonState;
using input::InputEvent;
using input::InputState;
using input::KeyCode;
using input::NamedKey;

// The modifier bits are given by the caller, not worked out from the key, so a test can send them
// as they stood before or after the key took effect.
SDL_Event key_event(bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = 0,
                    bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.windowID = 1;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text_event(Uint32 type, const char* text) {
    SDL_Event event{};
    event.type = type;
    // SDL keeps typed text and composition text in different union members, so the type decides
    // which one to fill; any type but SDL_TEXTINPUT is filled as an edit.
    if (type == SDL_TEXTINPUT) {
        // strncpy fills the rest of its range with zeros after a short text, and the size less one
        // keeps a long text off the last byte.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        event.text.windowID = 1;
    } else {
        std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
        event.edit.windowID = 1;
        // A cursor start other than 0 lets a test see that the value is carried through to the IME
        // event.
        event.edit.start = 1;
        event.edit.length = 0;
    }
    return event;
}

SDL_Event button_event(bool down, Uint8 button) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.button = button;
    event.button.windowID = 1;
    return event;
}

// Feeds SDL events through the translator into an input state, as a frame would.
struct Harness {
    SdlEventTranslator translator;
    InputState state;
    // Grows over the whole test; next_frame does not clear it.
    std::vector<WindowEvent> window_events;

    void feed(const SDL_Event& event) {
        // A fresh list for each event, so that no input event is applied twice.
        std::vector<InputEvent> input;
        translate_sdl_event(translator, event, input, window_events);
        for (const InputEvent& e : input) {
            input::apply_input_event(state, e);
        }
    }
    void next_frame() { input::begin_input_frame(state); }
};

TEST(SdlInput, KeysArePressedJustPressedAndReleasedAcrossFrames) {
    Harness h;
    h.feed(key_event(true, SDL_SCANCODE_W, SDLK_w));
    EXPECT_TRUE(h.state.keys.pressed(KeyCode::KeyW));
    EXPECT_TRUE(h.state.keys.just_pressed(KeyCode::KeyW));
    EXPECT_TRUE(h.state.logical_keys.just_pressed(input::character_key("w")));

    // The new frame empties the event list and the edges, so the single event found below is the
    // repeat.
    h.next_frame();
    h.feed(key_event(true, SDL_SCANCODE_W, SDLK_w, 0, true));
    EXPECT_TRUE(h.state.keys.pressed(KeyCode::KeyW));
    EXPECT_FALSE(h.state.keys.just_pressed(KeyCode::KeyW)) << "a repeat is not a new press";
    ASSERT_EQ(h.state.key_events.size(), 1u);
    EXPECT_TRUE(h.state.key_events[0].repeat);

    h.next_frame();
    h.feed(key_event(false, SDL_SCANCODE_W, SDLK_w));
    EXPECT_FALSE(h.state.keys.pressed(KeyCode::KeyW));
    EXPECT_TRUE(h.state.keys.just_released(KeyCode::KeyW));
    h.next_frame();
    EXPECT_FALSE(h.state.keys.just_released(KeyCode::KeyW));
}

// Both edges are kept apart from the held state, so a tap shorter than a frame is not lost
// although the key ends up not held.
TEST(SdlInput, PressAndReleaseInOneFrameAreBothSeen) {
    Harness h;
    h.feed(key_event(true, SDL_SCANCODE_SPACE, SDLK_SPACE));
    h.feed(key_event(false, SDL_SCANCODE_SPACE, SDLK_SPACE));
    EXPECT_TRUE(h.state.keys.just_pressed(KeyCode::Space));
    EXPECT_TRUE(h.state.keys.just_released(KeyCode::Space));
    EXPECT_FALSE(h.state.keys.pressed(KeyCode::Space));
    EXPECT_TRUE(h.state.logical_keys.just_pressed(input::named_key(NamedKey::Space)));
}

TEST(SdlInput, ConsumedPressIsHiddenFromLaterReaders) {
    Harness h;
    h.feed(key_event(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    // Returns true only while there is a press to take, so a second reader gets false.
    EXPECT_TRUE(h.state.keys.clear_just_pressed(KeyCode::Escape));
    EXPECT_FALSE(h.state.keys.just_pressed(KeyCode::Escape));
    EXPECT_TRUE(h.state.keys.pressed(KeyCode::Escape)) << "consuming keeps the key held";
    EXPECT_FALSE(h.state.keys.clear_just_pressed(KeyCode::Escape));
}

TEST(SdlInput, PhysicalAndLogicalKeysDifferOnOtherLayouts) {
    // An AZERTY layout: the key in the Q place types "a".
    Harness h;
    h.feed(key_event(true, SDL_SCANCODE_Q, SDLK_a));
    EXPECT_TRUE(h.state.keys.pressed(KeyCode::KeyQ));
    EXPECT_TRUE(h.state.logical_keys.pressed(input::character_key("a")));
    EXPECT_FALSE(h.state.keys.pressed(KeyCode::KeyA));
}

TEST(SdlInput, KeyTablesMapEdgesOfEachRange) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode code;
    };
    // SDL numbers 0 after 9, on the top row and on the keypad, and F13 to F24 apart from F1 to
    // F12. Plain arithmetic from the first key of a row would go wrong at these places.
    const Case cases[] = {
        {SDL_SCANCODE_A, KeyCode::KeyA},        {SDL_SCANCODE_Z, KeyCode::KeyZ},
        {SDL_SCANCODE_1, KeyCode::Digit1},      {SDL_SCANCODE_9, KeyCode::Digit9},
        {SDL_SCANCODE_0, KeyCode::Digit0},      {SDL_SCANCODE_F1, KeyCode::F1},
        {SDL_SCANCODE_F12, KeyCode::F12},       {SDL_SCANCODE_F24, KeyCode::F24},
        {SDL_SCANCODE_KP_0, KeyCode::Numpad0},  {SDL_SCANCODE_KP_9, KeyCode::Numpad9},
        {SDL_SCANCODE_RALT, KeyCode::AltRight}, {SDL_SCANCODE_UNKNOWN, KeyCode::Unidentified},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_code_from_sdl(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    }
    EXPECT_EQ(logical_key_from_sdl(SDLK_F13), input::named_key(NamedKey::F13));
    EXPECT_EQ(logical_key_from_sdl(SDLK_PASTE), input::named_key(NamedKey::Paste));
    // The keycode of a printable key is its Unicode code point, and the logical key holds it as
    // UTF-8: 0xE9 splits into 0x03 and 0x29, which gives the bytes C3 A9.
    EXPECT_EQ(logical_key_from_sdl(0xE9), input::character_key("\xC3\xA9"));  // é
    EXPECT_EQ(logical_key_from_sdl(SDLK_VOLUMEUP), input::named_key(NamedKey::Unidentified));
}

TEST(SdlInput, ModifiersKeepLeftRightAndAltGraph) {
    Harness h;
    // The modifier bits are 0 here, so the translator has to add the pressed modifier key itself.
    h.feed(key_event(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT));
    EXPECT_TRUE(h.state.modifiers.shift_right);
    EXPECT_FALSE(h.state.modifiers.shift_left);
    h.feed(key_event(true, SDL_SCANCODE_E, SDLK_e, KMOD_RSHIFT | KMOD_MODE | KMOD_LCTRL));
    EXPECT_TRUE(h.state.modifiers.alt_graph);
    EXPECT_TRUE(h.state.modifiers.control_left);
    EXPECT_TRUE(h.state.modifiers.shift());
    // The bits still name the right shift as held while its own release arrives, so the translator
    // has to take it out.
    h.feed(key_event(false, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT));
    EXPECT_FALSE(h.state.modifiers.shift_right) << "the released modifier is not held after it";
}

TEST(SdlInput, TextAndImeCompositionEndInACommit) {
    Harness h;
    h.feed(text_event(SDL_TEXTINPUT, "h"));
    h.feed(text_event(SDL_TEXTINPUT, "\xC3\xA9"));
    EXPECT_EQ(h.state.text, "h\xC3\xA9");
    h.next_frame();
    EXPECT_EQ(h.state.text, "");

    h.feed(text_event(SDL_TEXTEDITING, "\xE3\x81\x8B"));
    EXPECT_EQ(h.state.ime_preedit, "\xE3\x81\x8B");
    ASSERT_EQ(h.state.ime_events.size(), 1u);
    EXPECT_EQ(h.state.ime_events[0].kind, input::ImeKind::Preedit);
    EXPECT_EQ(h.state.ime_events[0].cursor_start, 1);
    // The same kind of event that was plain typing above is now a commit, because a composition is
    // open. It clears the pre-edit and also adds to the frame's text, so code that reads only the
    // text gets it as well.
    h.feed(text_event(SDL_TEXTINPUT, "\xE6\x9B\xB8"));
    ASSERT_EQ(h.state.ime_events.size(), 2u);
    EXPECT_EQ(h.state.ime_events[1].kind, input::ImeKind::Commit);
    EXPECT_EQ(h.state.ime_events[1].text, "\xE6\x9B\xB8");
    EXPECT_EQ(h.state.ime_preedit, "");
    EXPECT_EQ(h.state.text, "\xE6\x9B\xB8");

    // An empty edit without a composition says nothing.
    h.next_frame();
    h.feed(text_event(SDL_TEXTEDITING, ""));
    EXPECT_TRUE(h.state.ime_events.empty());
}

TEST(SdlInput, MouseButtonsMapAllFiveAndOthers) {
    Harness h;
    const std::pair<Uint8, input::MouseButton> cases[] = {
        {SDL_BUTTON_LEFT, input::mouse_buttons::left},
        {SDL_BUTTON_RIGHT, input::mouse_buttons::right},
        {SDL_BUTTON_MIDDLE, input::mouse_buttons::middle},
        {SDL_BUTTON_X1, input::mouse_buttons::back},
        {SDL_BUTTON_X2, input::mouse_buttons::forward},
        {7, input::MouseButton{input::MouseButtonKind::Other, 7}},
    };
    // The buttons all go down in one frame and stay down, which lets the check after the loop show
    // that releasing the left leaves the right held. Button 7 has no name and keeps its number
    // under Other.
    for (const auto& [sdl, button] : cases) {
        h.feed(button_event(true, sdl));
        EXPECT_TRUE(h.state.mouse_buttons.just_pressed(button)) << int{sdl};
    }
    h.next_frame();
    h.feed(button_event(false, SDL_BUTTON_LEFT));
    EXPECT_TRUE(h.state.mouse_buttons.just_released(input::mouse_buttons::left));
    EXPECT_TRUE(h.state.mouse_buttons.pressed(input::mouse_buttons::right));
}

TEST(SdlInput, MotionAndWheelAccumulatePerFrameAndCursorUsesPhysicalPixels) {
    Harness h;
    // The translator uses this value to turn window coordinates into physical pixels, and the
    // state uses its scale factor to turn them back into logical ones. With both at 2, an x of 12
    // becomes 24 and then 12 again.
    h.translator.pixels_per_point = [](std::uint32_t) { return 2.0f; };
    h.state.scale_factor = 2.0f;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 1;
    motion.motion.x = 10;
    motion.motion.y = 20;
    motion.motion.xrel = 3;
    motion.motion.yrel = -1;
    h.feed(motion);
    motion.motion.x = 12;
    motion.motion.xrel = 2;
    motion.motion.yrel = 0;
    h.feed(motion);
    // Relative motion is scaled too: x is (3 + 2) × 2 = 10 and y is (-1 + 0) × 2 = -2.
    EXPECT_EQ(h.state.mouse_motion, glm::vec2(10.0f, -2.0f));
    ASSERT_TRUE(h.state.cursor_physical.has_value());
    EXPECT_EQ(*h.state.cursor_physical, glm::vec2(24.0f, 40.0f));
    EXPECT_EQ(*h.state.cursor_logical(), glm::vec2(12.0f, 20.0f));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    h.feed(wheel);
    wheel.wheel.preciseY = 0.5f;
    // A flipped wheel counts with the opposite sign, so the sum is 1.0 - 0.5 = 0.5 lines.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    h.feed(wheel);
    EXPECT_EQ(h.state.scroll.lines, glm::vec2(0.0f, 0.5f));

    h.next_frame();
    EXPECT_EQ(h.state.mouse_motion, glm::vec2(0.0f));
    EXPECT_EQ(h.state.scroll.lines, glm::vec2(0.0f));
    EXPECT_TRUE(h.state.cursor_physical.has_value()) << "the cursor stays where it was";

    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = 1;
    // SDL reports this as a window event, yet it has to reach the input state, where it ends the
    // cursor position.
    h.feed(leave);
    EXPECT_FALSE(h.state.cursor_physical.has_value());
    EXPECT_FALSE(h.state.cursor_logical().has_value());
}

TEST(SdlInput, WindowMessagesAreTranslated) {
    Harness h;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = 3;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    h.feed(event);
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    h.feed(event);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    h.feed(quit);
    // Stops the test before the list is indexed if a message is missing; std::get then throws if a
    // message is of another kind.
    ASSERT_EQ(h.window_events.size(), 3u);
    EXPECT_EQ(std::get<WindowCloseRequested>(h.window_events[0]).window, 3u);
    EXPECT_FALSE(std::get<WindowFocused>(h.window_events[1]).focused);
    EXPECT_TRUE(std::holds_alternative<AppQuitRequested>(h.window_events[2]));
}

TEST(SdlInput, LosingFocusReleasesEverythingHeld) {
    Harness h;
    h.feed(key_event(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
    h.feed(button_event(true, SDL_BUTTON_LEFT));
    // The new frame drops the press edges, so the key and the button are merely held when they are
    // released.
    h.next_frame();
    // Called directly, not through a focus event. What was held gets a release edge instead of
    // being silently forgotten, so code that waits for a release still sees one.
    input::release_all_input(h.state);
    EXPECT_FALSE(h.state.keys.pressed(KeyCode::KeyA));
    EXPECT_TRUE(h.state.keys.just_released(KeyCode::KeyA));
    EXPECT_TRUE(h.state.mouse_buttons.just_released(input::mouse_buttons::left));
    EXPECT_EQ(h.state.modifiers, input::Modifiers{});
}

}  // namespace
}  // namespace vornhall::platform
