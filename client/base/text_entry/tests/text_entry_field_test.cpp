// The text entry observer on the UI layer's focused text field.

#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/text_entry/text_entry.hpp"

namespace vornhall::base {
namespace {
namespace text_entry_field_test {

using namespace vornhall::ecs;
using input::NamedKey;

// Drives the whole path from queued input events through the UI layer to the text entry observer,
// with a focused field inside a panel. Modifiers are held first, then one key event and its text
// are sent in a single frame. The tests then read the field's value and how many key events
// bubbled up to the panel, which together tell whether the observer, the field itself or neither
// took the text.
class TextEntryField : public ::testing::Test {
protected:
    // The panel must be the field's parent, because bubbling climbs from the focused field to its
    // ancestors. The closing frame runs the app once before a test sends keys, so that the
    // automatic focus can settle.
    TextEntryField() {
        app.add_plugins(input::InputPlugin{}, ui::UiPlugin{}, TextEntryPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        panel = world().spawn(ui::Node{});
        field = world().spawn(ui::TextInput{}, ui::AutoFocus{});
        EXPECT_TRUE(world().set_parent(field, panel));
        world().observe(panel,
                        [this](Trigger<ui::FocusedInput<input::KeyboardInput>>) { ++bubbled; });
        frame();
    }

    World& world() { return app.world(); }
    void frame() {
        world().increment_change_tick();
        app.update();
        world().increment_change_tick();
    }
    // Only queues the event; the app sees it at the next frame(), so several sends can share one
    // frame.
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// Holds the modifiers (physical Control and Alt, and the logical keys they give).
    void hold(bool control, bool alt, bool alt_graph) {
        input::Modifiers held;
        held.control_left = control;
        held.alt_right = alt;
        held.alt_graph = alt_graph;
        send(input::ModifiersChanged{held});
        if (control) {
            send(input::KeyboardInput{input::KeyCode::ControlLeft,
                                      input::named_key(NamedKey::Control),
                                      input::ButtonState::Pressed});
        }
        if (alt) {
            send(input::KeyboardInput{input::KeyCode::AltRight, input::named_key(NamedKey::Alt),
                                      input::ButtonState::Pressed});
        }
        if (alt_graph) {
            send(input::KeyboardInput{input::KeyCode::AltRight,
                                      input::named_key(NamedKey::AltGraph),
                                      input::ButtonState::Pressed});
        }
        frame();
        // The modifier presses are key events that can reach the panel too, so the count restarts
        // and covers only what follows.
        bubbled = 0;
    }
    /// Presses the Q key, which the layout turns into `text`.
    void press_q(std::string text, input::ButtonState state = input::ButtonState::Pressed) {
        // The key and its text must arrive in the same frame, since the observer pairs a frame's
        // text with that frame's last press. The logical key stays "q" even when the text is "@".
        send(input::KeyboardInput{input::KeyCode::KeyQ, input::character_key("q"), state});
        send(input::TextInput{std::move(text)});
        frame();
    }
    const std::string& value() { return world().get<ui::TextInput>(field)->value; }

    App app;
    Entity panel;
    Entity field;
    int bubbled = 0;
};

TEST_F(TextEntryField, ControlAltTypesTheComposedCharacterOnceAndStopsBubbling) {
    hold(true, true, false);
    press_q("@");
    // A value of "@@" would mean that the field and the observer had both typed the text.
    EXPECT_EQ(value(), "@");
    EXPECT_EQ(bubbled, 0);
}

TEST_F(TextEntryField, ControlAloneTypesNothingAndTheKeyBubbles) {
    // The observer passes its Control check here, but Control without Alt or AltGr allows no
    // insertion, so the event goes on to the panel.
    hold(true, false, false);
    press_q("q");
    EXPECT_EQ(value(), "");
    EXPECT_EQ(bubbled, 1);
}

TEST_F(TextEntryField, WithoutControlTheFieldTypesByItselfOnce) {
    // Alt with AltGr would satisfy the modifier rules, yet the observer leaves early without
    // Control. The single "@" is the field's own work.
    hold(false, true, true);
    press_q("@");
    EXPECT_EQ(value(), "@");
    hold(false, false, false);
    press_q("q");
    EXPECT_EQ(value(), "@q");
}

TEST_F(TextEntryField, AReleaseOrAControlCharacterTypesNothing) {
    hold(true, true, false);
    press_q("\t");
    // This frame carries text but no press, so the text is attached to no key, and a release would
    // be refused anyway.
    press_q("@", input::ButtonState::Released);
    EXPECT_EQ(value(), "");
}

}  // namespace text_entry_field_test
}  // namespace
}  // namespace vornhall::base
