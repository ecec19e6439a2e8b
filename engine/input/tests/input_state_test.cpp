// Reading a chord within one frame's events: whether a key went down with a modifier held at
// its own event, as a quick tap or a slow frame brings every event of the chord at once; and
// where a slow frame's events are cut so that what the frame reads at its end is still true.

#include "engine/input/input_state.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::input {
namespace {

// One frame's key events and what the two chord questions must answer about Enter and Alt.
struct ChordCase {
    std::string name;
    /// The frame's events in order: the key and whether it went down.
    std::vector<std::pair<KeyCode, bool>> events;
    // Whether some press of Enter came while Alt was down. Both answers are true when Enter went
    // down twice, once each way, and both are false when it never went down.
    bool with = false;
    bool without = false;
};

TEST(InputState, AChordIsReadWithTheModifiersAtEachPress) {
    constexpr KeyCode alt = KeyCode::AltLeft;
    constexpr KeyCode enter = KeyCode::Enter;
    // The second and third cases tell reading at each press from reading at the frame's end. In
    // "Alt after the Enter", Alt is held when the frame ends, yet it was up when Enter went down,
    // so the answer must be "without".
    const std::vector<ChordCase> cases = {
        {"down and up within the frame", {{alt, true}, {enter, true}, {enter, false}, {alt, false}},
         true, false},
        {"Alt let go before the Enter", {{alt, true}, {alt, false}, {enter, true}}, false, true},
        {"Alt after the Enter", {{enter, true}, {enter, false}, {alt, true}}, false, true},
        {"Enter twice, once with Alt",
         {{enter, true}, {enter, false}, {alt, true}, {enter, true}},
         true,
         true},
        {"Alt alone", {{alt, true}}, false, false},
    };
    for (const ChordCase& c : cases) {
        // A fresh state for each case, so that no held key or press carries over from the one
        // before.
        InputState state;
        for (const auto& [code, down] : c.events) {
            apply_input_event(state, KeyboardInput{code, {},
                                                   down ? ButtonState::Pressed
                                                        : ButtonState::Released});
        }
        // The listed modifiers are alternatives: left Alt alone is enough for "with", and
        // "without" needs both of them up.
        EXPECT_EQ(just_pressed_with(state, enter, {alt, KeyCode::AltRight}), c.with) << c.name;
        EXPECT_EQ(just_pressed_without(state, enter, {alt, KeyCode::AltRight}), c.without)
            << c.name;
    }
}

TEST(InputState, APressWithoutItsEventOrAlreadyTakenReadsAsHeldNow) {
    InputState state;
    // Pressing through `keys` directly sets the held state but records no event, so there is no
    // moment to read the modifiers at. The question then falls back to what is held now, and right
    // Shift alone satisfies the pair.
    state.keys.press(KeyCode::ShiftRight);
    state.keys.press(KeyCode::KeyA);
    EXPECT_TRUE(just_pressed_with(state, KeyCode::KeyA, {KeyCode::ShiftLeft, KeyCode::ShiftRight}))
        << "no events: the modifiers as held now";
    (void)state.keys.clear_just_pressed(KeyCode::KeyA);
    // Right Shift is still held here, so only the withdrawn press can make this false.
    EXPECT_FALSE(just_pressed_with(state, KeyCode::KeyA, {KeyCode::ShiftRight}))
        << "a consumed press is no press";

    // A new frame begins with A still held from above, as it was never released; the repeat that
    // follows therefore brings no press edge.
    begin_input_frame(state);
    KeyboardInput repeat{KeyCode::KeyA, {}, ButtonState::Pressed};
    repeat.repeat = true;
    apply_input_event(state, repeat);
    EXPECT_FALSE(just_pressed_without(state, KeyCode::KeyA, {KeyCode::ShiftLeft}))
        << "a repeat of a held key is no new press";
}

KeyboardInput key_event(KeyCode code, bool down, bool repeat = false) {
    return KeyboardInput{code, {}, down ? ButtonState::Pressed : ButtonState::Released, repeat};
}

// A queue of events and the point where the first frame must stop reading it.
struct CutCase {
    std::string name;
    std::vector<InputEvent> events;
    /// How many of them the first frame takes.
    std::size_t taken = 0;
};

// The returned number counts the events the frame takes; the rest wait. A real cursor move and a
// button event don't share a frame, whichever comes first. A fresh Enter or Escape is the last
// event of its frame, and a Tab with text before it begins the next one.
TEST(InputState, ASlowFrameEndsWhereReadingOnWouldMisplaceAClickOrSendTypingAstray) {
    const InputEvent press = MouseButtonInput{mouse_buttons::left, true};
    const InputEvent release = MouseButtonInput{mouse_buttons::left, false};
    const InputEvent motion = MouseMotion{{5.0f, 0.0f}};
    // Away from the starting position (5, 5) given to `frame_events_end`, so it counts as a real
    // move; the cases that put the cursor at (5, 5) again change nothing and cause no cut.
    const InputEvent moved = CursorMoved{{25.0f, 10.0f}};
    const InputEvent text = TextInput{"m"};
    // The near pairs mark the limits of each rule. Text before Enter stays with it (2 taken), but
    // text before Tab leaves the Tab for later (1 taken), while a Tab with no text before it cuts
    // nothing. Enter events marked as repeats don't cut either, so all 3 are taken.
    const std::vector<CutCase> cases = {
        {"nothing", {}, 0},
        {"a move, then a click", {motion, moved, press, release}, 2},
        {"the cursor put where it is, then a click",
         {CursorMoved{{5.0f, 5.0f}}, press, release},
         3},
        {"a click, then a move", {press, release, motion, moved, press}, 2},
        {"a drag", {press, motion, moved, release}, 1},
        {"a click, then the cursor put where it is",
         {press, release, CursorMoved{{5.0f, 5.0f}}},
         3},
        {"a click, then the cursor out of the window", {press, CursorLeft{}}, 1},
        {"two clicks in one place", {press, release, press, release}, 4},
        {"Enter, then typing",
         {key_event(KeyCode::Enter, true), key_event(KeyCode::Enter, false), text},
         1},
        {"typing, then Enter", {text, key_event(KeyCode::NumpadEnter, true), text}, 2},
        {"Escape, then a key",
         {key_event(KeyCode::Escape, true), key_event(KeyCode::KeyW, true)},
         1},
        {"a held Enter repeating",
         {key_event(KeyCode::Enter, true, true), key_event(KeyCode::Enter, true, true), text},
         3},
        {"typing, then Tab", {text, key_event(KeyCode::Tab, true), text}, 1},
        {"Shift, then Tab",
         {key_event(KeyCode::ShiftLeft, true), key_event(KeyCode::Tab, true), text},
         3},
        {"a lone Tab, then typing", {key_event(KeyCode::Tab, true), text}, 2},
        {"a key twice",
         {key_event(KeyCode::ArrowLeft, true), key_event(KeyCode::ArrowLeft, false),
          key_event(KeyCode::ArrowLeft, true)},
         3},
        {"Escape first of all", {key_event(KeyCode::Escape, true)}, 1},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(frame_events_end(c.events, glm::vec2(5.0f, 5.0f)), c.taken) << c.name;
    }
}

TEST(InputState, TheFrameKeepsItsButtonAndTypingEventsInOrder) {
    InputState state;
    Modifiers shift;
    shift.shift_left = true;
    // Shift is held before the frame begins and let go within it, so the value kept from the start
    // differs from the one at the end.
    state.modifiers = shift;
    begin_input_frame(state);
    apply_input_event(state, ModifiersChanged{Modifiers{}});
    apply_input_event(state, TextInput{"a"});
    apply_input_event(state, key_event(KeyCode::Backspace, true));
    apply_input_event(state, MouseButtonInput{mouse_buttons::left, true});
    apply_input_event(state, MouseButtonInput{mouse_buttons::left, false});
    apply_input_event(state, MouseButtonInput{mouse_buttons::left, true});
    EXPECT_EQ(state.modifiers_before, shift);
    // Modifier changes, text and keys share one list, which keeps their order: the "a" was typed
    // after Shift went up and before Backspace. The button events go to a list of their own.
    ASSERT_EQ(state.typing.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ModifiersChanged>(state.typing[0]));
    EXPECT_EQ(std::get<TextInput>(state.typing[1]).text, "a");
    EXPECT_EQ(std::get<KeyboardInput>(state.typing[2]).key_code, KeyCode::Backspace);
    // The second press matters: a held flag and press and release edges alone could not tell
    // press, release, press from a shorter sequence.
    ASSERT_EQ(state.button_events.size(), 3u);
    EXPECT_TRUE(state.button_events[0].pressed);
    EXPECT_FALSE(state.button_events[1].pressed);
    EXPECT_TRUE(state.button_events[2].pressed);
    begin_input_frame(state);
    EXPECT_TRUE(state.typing.empty());
    EXPECT_TRUE(state.button_events.empty());
    // The new frame starts from the modifiers the last one ended with, which were none.
    EXPECT_EQ(state.modifiers_before, Modifiers{});
}

}  // namespace
}  // namespace vornhall::input
