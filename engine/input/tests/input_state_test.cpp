// Reading a chord within one frame's events: whether a key went down with a modifier held at
// its own event, as a quick tap or a slow frame brings every event of the chord at once.

#include "engine/input/input_state.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::input {
namespace {

struct ChordCase {
    std::string name;
    /// The frame's events in order: the key and whether it went down.
    std::vector<std::pair<KeyCode, bool>> events;
    bool with = false;
    bool without = false;
};

TEST(InputState, AChordIsReadWithTheModifiersAtEachPress) {
    constexpr KeyCode alt = KeyCode::AltLeft;
    constexpr KeyCode enter = KeyCode::Enter;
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
        InputState state;
        for (const auto& [code, down] : c.events) {
            apply_input_event(state, KeyboardInput{code, {},
                                                   down ? ButtonState::Pressed
                                                        : ButtonState::Released});
        }
        EXPECT_EQ(just_pressed_with(state, enter, {alt, KeyCode::AltRight}), c.with) << c.name;
        EXPECT_EQ(just_pressed_without(state, enter, {alt, KeyCode::AltRight}), c.without)
            << c.name;
    }
}

TEST(InputState, APressWithoutItsEventOrAlreadyTakenReadsAsHeldNow) {
    InputState state;
    state.keys.press(KeyCode::ShiftRight);
    state.keys.press(KeyCode::KeyA);
    EXPECT_TRUE(just_pressed_with(state, KeyCode::KeyA, {KeyCode::ShiftLeft, KeyCode::ShiftRight}))
        << "no events: the modifiers as held now";
    (void)state.keys.clear_just_pressed(KeyCode::KeyA);
    EXPECT_FALSE(just_pressed_with(state, KeyCode::KeyA, {KeyCode::ShiftRight}))
        << "a consumed press is no press";

    begin_input_frame(state);
    KeyboardInput repeat{KeyCode::KeyA, {}, ButtonState::Pressed};
    repeat.repeat = true;
    apply_input_event(state, repeat);
    EXPECT_FALSE(just_pressed_without(state, KeyCode::KeyA, {KeyCode::ShiftLeft}))
        << "a repeat of a held key is no new press";
}

}  // namespace
}  // namespace vornhall::input
