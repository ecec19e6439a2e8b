/*
 * Pins how key bindings behave as text and as live input, mostly through tables of cases run in a
 * loop. Stored text goes through `parse_binding` into a `Binding`, which the tests turn back into
 * stored, displayed and short texts. The later tests start from `default_key_bindings()`, change
 * single fields and ask whether an action is held or where `pick_free_key` moves the `callouts`
 * key. The expected results therefore depend on the default keys as well as on the functions under
 * test.
 */
#include "client/settings/key_bindings.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vornhall::settings {
namespace {

using input::KeyCode;

// The failure is not fatal: a bad text is reported and an empty `Binding` returned, so the
// remaining rows still run.
Binding bind(std::string_view text) {
    std::optional<Binding> binding = parse_binding(text);
    EXPECT_TRUE(binding) << text;
    return binding.value_or(Binding{});
}

TEST(KeyBindings, StoredAndDisplayTexts) {
    struct Case {
        std::string_view stored_in;
        std::string_view stored_out;
        std::string_view display;
        std::string_view short_name;
    };
    // Modifiers are written back in one fixed order, and a repeated one counts once:
    // `Shift-Ctrl-KeyA` becomes `Ctrl-Shift-KeyA`, `Ctrl-Ctrl-KeyA` becomes `Ctrl-KeyA`. The short
    // name leaves modifiers out.
    const Case cases[] = {
        {"KeyW", "KeyW", "W", "W"},
        {"Shift-Ctrl-KeyA", "Ctrl-Shift-KeyA", "Ctrl-Shift-A", "A"},
        {"Ctrl-Ctrl-KeyA", "Ctrl-KeyA", "Ctrl-A", "A"},
        {"Ctrl-Alt-Digit5", "Ctrl-Alt-Digit5", "Ctrl-Alt-5", "5"},
        {"Alt-MouseWheelDown", "Alt-MouseWheelDown", "Alt-Mouse Wheel Down", "MwD"},
        {"Shift-F1", "Shift-F1", "Shift-F1", "F1"},
        {"Numpad7", "Numpad7", "Num 7", "Num 7"},
        {"MouseMiddle", "MouseMiddle", "Middle Mouse", "M3"},
        {"Mouse4", "Mouse4", "Mouse 4", "M4"},
        {"Quote", "Quote", "'", "'"},
        {"CapsLock", "CapsLock", "Caps Lock", "Caps Lock"},
    };
    for (const Case& c : cases) {
        Binding binding = bind(c.stored_in);
        EXPECT_EQ(binding_text(binding), c.stored_out);
        EXPECT_EQ(describe_binding(binding), c.display);
        // Fatal on purpose, because the next line dereferences the result.
        ASSERT_TRUE(name_key(binding));
        EXPECT_EQ(name_key(binding)->short_name, c.short_name);
    }
    EXPECT_EQ(KEY_NAMES.size(), 75u);
}

TEST(KeyBindings, RefusesTextsThatNameNoInput) {
    // Matching is exact: modifiers are case-sensitive and joined by `-`, a trailing space spoils
    // the name, and the display name `W` does not stand in for `KeyW`.
    for (std::string_view text : {"", "ctrl-KeyA", "Ctrl+KeyA", "W", "F4", "MouseLeft",
                                  "MouseRight", "Ctrl-", "KeyW ", "Escape", "F13", "NumpadAdd"}) {
        EXPECT_FALSE(parse_binding(text)) << text;
    }
}

TEST(KeyBindings, UnnamedInputsShowAQuestionMark) {
    // Built directly, since `parse_binding` refuses `Escape`. The three flags after the input are
    // Ctrl, Alt and Shift.
    Binding escape{bind_input::Keyboard{KeyCode::Escape}, true, false, false};
    EXPECT_EQ(binding_text(escape), "Ctrl-?");
    EXPECT_EQ(describe_binding(Binding{bind_input::Mouse{input::mouse_buttons::left}}), "?");
    EXPECT_FALSE(name_key(escape));
}

TEST(KeyBindings, DefaultsAndActionNames) {
    KeyBindings keys = default_key_bindings();
    EXPECT_EQ(describe_binding(keys.target_enemy_3), "Shift-F3");
    EXPECT_EQ(describe_binding(keys.focus_mouseover), "Middle Mouse");
    EXPECT_EQ(binding_text(keys.class_3), "Alt-KeyR");
    EXPECT_EQ(binding_text(keys.hotbar[7]), "Digit8");
    // Indices count from 0 and the shown names from 1, so hotbar index 0 reads "Action 1".
    EXPECT_EQ(action_name({BoundKind::HotbarSlot, 0}), "Action 1");
    EXPECT_EQ(action_name({BoundKind::ClassAbility, 2}), "Class ability 3");
    EXPECT_EQ(action_name({BoundKind::TargetEnemy, 1}), "Target enemy 2");
    EXPECT_EQ(action_name({BoundKind::Sheet, 0}), "Spells & Talents");
    EXPECT_EQ(action_name({BoundKind::Callouts, 0}), "Communication wheel");
    EXPECT_EQ(ACTION_LIST.size(), 35u);
    EXPECT_EQ(ACTION_LIST[33], (BoundAction{BoundKind::Opener, 0}));
}

TEST(KeyBindings, HeldActionsFollowTheirBindings) {
    KeyBindings keys = default_key_bindings();
    keys.hotbar[7] = bind("KeyP");
    keys.class_3 = bind("KeyK");
    input::ButtonInput<KeyCode> held_keys;
    input::ButtonInput<input::MouseButton> held_buttons;
    held_keys.press(KeyCode::KeyP);
    held_keys.press(KeyCode::KeyK);
    held_keys.press(KeyCode::KeyF);
    // Index 12 lies past the last slot and is answered by `hotbar[7]`, here `KeyP`; class index 5
    // falls back to `class_3` in the same way.
    EXPECT_TRUE(action_held(keys, {BoundKind::HotbarSlot, 12}, held_keys, held_buttons));
    EXPECT_TRUE(action_held(keys, {BoundKind::ClassAbility, 5}, held_keys, held_buttons));
    EXPECT_TRUE(action_held(keys, {BoundKind::TargetFocus, 0}, held_keys, held_buttons));
    EXPECT_FALSE(action_held(keys, {BoundKind::ZoomIn, 0}, held_keys, held_buttons));
    EXPECT_FALSE(action_held(keys, {BoundKind::FocusMouseover, 0}, held_keys, held_buttons));
    held_buttons.press(input::mouse_buttons::middle);
    EXPECT_TRUE(action_held(keys, {BoundKind::FocusMouseover, 0}, held_keys, held_buttons));
}

TEST(KeyBindings, TheWheelKeyMovesOffAClash) {
    KeyBindings defaults = default_key_bindings();
    EXPECT_FALSE(binding_taken(defaults, defaults.callouts));
    pick_free_key(defaults);
    EXPECT_EQ(defaults.callouts, bind("KeyG"));

    struct Case {
        std::vector<std::string_view> taken;  // bound to hotbar slots 0..
        std::string_view callouts;
        std::string_view expected;
    };
    // The replacements are tried in the order V, B, Z, X. With B and Z taken, `KeyW` moves to X;
    // with X taken too, it stays on `KeyW` despite the clash. Modifiers are part of the
    // comparison: `Shift-KeyW` is free although `KeyW` is bound, while `Shift-KeyR` is taken and
    // moves to B.
    const Case cases[] = {
        {{}, "KeyW", "KeyB"},  // V is utility 2 by default
        {{"KeyB"}, "KeyW", "KeyZ"},
        {{"KeyB", "KeyZ"}, "KeyW", "KeyX"},
        {{"KeyB", "KeyZ", "KeyX"}, "KeyW", "KeyW"},
        {{}, "Shift-KeyW", "Shift-KeyW"},
        {{}, "Ctrl-Alt-Shift-KeyS", "Ctrl-Alt-Shift-KeyS"},
        {{}, "Shift-KeyR", "KeyB"},
    };
    for (const Case& c : cases) {
        KeyBindings keys = default_key_bindings();
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            keys.hotbar[i] = bind(c.taken[i]);
        }
        keys.callouts = bind(c.callouts);
        pick_free_key(keys);
        EXPECT_EQ(binding_text(keys.callouts), c.expected) << c.callouts;
    }
}

TEST(KeyBindings, ReservedCombinations) {
    struct Case {
        Binding binding;
        std::optional<std::string> message;
    };
    // A reservation holds for the exact set of modifiers: `Ctrl-F2` is kept, `Ctrl-Shift-F2` is
    // not. F4 has no name to parse, so it is built by hand and its message shows `Alt-?`.
    const Case cases[] = {
        {bind("Ctrl-Shift-Tab"), "The browser keeps Ctrl-Shift-Tab for itself."},
        {bind("Ctrl-KeyW"), "The browser keeps Ctrl-W for itself."},
        {bind("Ctrl-Digit9"), "The browser keeps Ctrl-9 for itself."},
        {Binding{bind_input::Keyboard{KeyCode::F4}, false, true, false},
         "The browser keeps Alt-? for itself."},
        {bind("Ctrl-F2"), "Ctrl-F2 is kept for a debug overlay."},
        {bind("Ctrl-F3"), "Ctrl-F3 is kept for a debug overlay."},
        {bind("Ctrl-Shift-F2"), std::nullopt},
        {bind("Ctrl-Alt-Tab"), std::nullopt},
        {bind("Alt-Shift-Tab"), std::nullopt},
        {bind("Ctrl-Alt-KeyW"), std::nullopt},
        {bind("KeyW"), std::nullopt},
        {bind("Ctrl-MouseMiddle"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reserved_binding_message(c.binding), c.message) << binding_text(c.binding);
    }
}

}  // namespace
}  // namespace vornhall::settings
