// Binding by pressing: the input a frame offers as a binding, a key row's capture (refusals,
// modifiers dropped for movement, wheel steps refused for held actions, swaps), and quick
// keybind mode over stand-in action bar slot buttons with its notes.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/menu/menu_keys.hpp"
#include "client/play/menu/tests/menu_fixture.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::menu {
namespace {
namespace quick_bind_test {

using namespace ecs;
using input::KeyCode;
using test::MenuApp;

// The flags follow the order control, alt, shift, so `key(code, false, false, true)` is the key
// with Shift.
Binding key(KeyCode code, bool ctrl = false, bool alt = false, bool shift = false) {
    return Binding{bind_input::Keyboard{code}, ctrl, alt, shift};
}
Binding wheel(WheelStep step) { return Binding{bind_input::MouseWheel{step}}; }
Binding button(input::MouseButton pressed) { return Binding{bind_input::Mouse{pressed}}; }

constexpr BoundAction jump{BoundKind::Jump};
constexpr BoundAction next_target{BoundKind::NextTarget};
constexpr BoundAction forward{BoundKind::MoveForward};
constexpr BoundAction callouts{BoundKind::Callouts};
constexpr BoundAction zoom_in{BoundKind::ZoomIn};
constexpr BoundAction zoom_out{BoundKind::ZoomOut};
constexpr BoundAction focus_mouseover{BoundKind::FocusMouseover};
// Counts from zero, while the notes count from one: `slot(0)` is called "Action 1" and sits on the
// 1 key by default.
BoundAction slot(std::uint8_t index) { return BoundAction{BoundKind::HotbarSlot, index}; }

// --- The pressed binding ---

struct BindingCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    // Keys that went down in an earlier frame and are still down. They can add modifiers but are
    // not offered as the binding.
    std::vector<KeyCode> held;
    // Keys that go down in the tested frame, in the order in which they are pressed.
    std::vector<KeyCode> down;
    std::vector<input::MouseButton> buttons;
    std::optional<WheelStep> step;
    // Empty when the frame offers nothing that can be bound.
    std::optional<Binding> expected;
};

class PressedBinding : public ::testing::TestWithParam<BindingCase> {};

TEST_P(PressedBinding, TakesTheFirstBindableInputWithTheHeldModifiers) {
    const BindingCase& p = GetParam();
    input::InputState input;
    for (KeyCode held : p.held) {
        input.keys.press(held);
    }
    // Drops the just-pressed marks but leaves the keys down. Without this the held modifiers would
    // look newly pressed, like those in `down`.
    input.keys.clear();
    for (KeyCode down : p.down) {
        input.keys.press(down);
    }
    for (const input::MouseButton& pressed : p.buttons) {
        input.mouse_buttons.press(pressed);
    }
    Wheel turned;
    turned.step = p.step;
    EXPECT_EQ(pressed_binding(input, turned), p.expected);
}

// The rows fix the order of choice: keys, then mouse buttons, then the wheel. Escape, Enter, lone
// modifiers and the left and right buttons are passed over without ending the search, so Escape
// with Z gives Z. A modifier counts from either side of the keyboard, and it applies to wheel
// steps too.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PressedBinding,
    ::testing::Values(
        BindingCase{"nothing", {}, {}, {}, std::nullopt, std::nullopt},
        BindingCase{"plain_key", {}, {KeyCode::KeyQ}, {}, std::nullopt, key(KeyCode::KeyQ)},
        BindingCase{"modifiers_held_before",
                 {KeyCode::ControlRight, KeyCode::AltLeft, KeyCode::ShiftRight},
                 {KeyCode::Digit1},
                 {},
                 std::nullopt,
                 key(KeyCode::Digit1, true, true, true)},
        BindingCase{"modifier_alone", {}, {KeyCode::ShiftLeft}, {}, std::nullopt, std::nullopt},
        BindingCase{"escape_and_enter", {}, {KeyCode::Escape, KeyCode::Enter}, {}, std::nullopt,
                 std::nullopt},
        BindingCase{"unnamed_then_named", {}, {KeyCode::Escape, KeyCode::KeyZ}, {}, std::nullopt,
                 key(KeyCode::KeyZ)},
        BindingCase{"key_before_button_and_wheel", {}, {KeyCode::KeyX},
                 {input::mouse_buttons::middle}, WheelStep::Up, key(KeyCode::KeyX)},
        BindingCase{"left_and_right_buttons", {}, {},
                 {input::mouse_buttons::left, input::mouse_buttons::right}, std::nullopt,
                 std::nullopt},
        BindingCase{"back_button_after_left", {}, {},
                 {input::mouse_buttons::left, input::mouse_buttons::back}, std::nullopt,
                 button(input::mouse_buttons::back)},
        BindingCase{"button_before_wheel", {}, {}, {input::mouse_buttons::forward}, WheelStep::Up,
                 button(input::mouse_buttons::forward)},
        BindingCase{"wheel_with_shift", {KeyCode::ShiftLeft}, {}, {}, WheelStep::Down,
                 Binding{bind_input::MouseWheel{WheelStep::Down}, false, false, true}}),
    [](const auto& info) { return info.param.name; });

// --- Storing ---

TEST(AssignBinding, WithTwoActionsOnOneBindingOnlyTheFirstInListOrderMoves) {
    KeyBindings keys = default_key_bindings();
    // As an edited settings file can have it: Jump and the focus both on Q.
    keys.jump = key(KeyCode::KeyQ);
    keys.focus = key(KeyCode::KeyQ);
    // The slot hands its old 1 to Jump, the first holder of Q. Focus is not looked at after that,
    // so Q ends up on two actions: storing a binding does not clear up clashes that were there
    // before.
    assign_binding(keys, slot(0), key(KeyCode::KeyQ));
    EXPECT_EQ(keys.hotbar[0], key(KeyCode::KeyQ));
    EXPECT_EQ(keys.jump, key(KeyCode::Digit1)) << "the first holder takes the old binding";
    EXPECT_EQ(keys.focus, key(KeyCode::KeyQ)) << "the older clash stays";
}

TEST(AssignBinding, HoldActionsRefuseWheelStepsAndMovementDropsModifiers) {
    KeyBindings keys = default_key_bindings();
    // Up and Down are the default zoom steps. A refusal must leave the whole set as it was, so the
    // zoom actions may not be swapped either.
    assign_binding(keys, forward, wheel(WheelStep::Up));
    assign_binding(keys, callouts, wheel(WheelStep::Down));
    EXPECT_EQ(keys, default_key_bindings());
    // Ctrl-Alt-Shift-Q is stored as plain Q, since movement keeps no modifiers.
    assign_binding(keys, forward, key(KeyCode::KeyQ, true, true, true));
    EXPECT_EQ(keys.forward, key(KeyCode::KeyQ));
    // Callouts is a held action too, but not movement. It refuses the wheel and still keeps its
    // Shift.
    assign_binding(keys, callouts, key(KeyCode::KeyB, false, false, true));
    EXPECT_EQ(keys.callouts, key(KeyCode::KeyB, false, false, true));
}

// --- The key capture ---

class Capture : public ::testing::Test {
protected:
    Capture() { m.go(AppState::Town); }
    // Sets the capture directly, without going through the menu command, and runs a frame so that
    // the input under test arrives later than the arming.
    void arm(BoundAction action) {
        m.state().capturing = action;
        m.frame();
    }
    const KeyBindings& keys() { return m.res<Settings>().keys; }
    std::optional<BoundAction> capturing() { return m.res<toolkit::menu::MenuState>().capturing; }

    MenuApp m;
};

TEST_F(Capture, RefusesAReservedCombinationThenBindsAndSwaps) {
    arm(jump);
    // The refused combination changes no key and leaves the capture armed, so the player can try
    // another without pressing the row again.
    m.hold_key(KeyCode::ControlLeft);
    m.press_key(KeyCode::Tab);
    m.frame();
    // Control has to be up before the second Tab, or that press would be the reserved combination
    // again.
    m.release_key(KeyCode::ControlLeft);
    EXPECT_EQ(keys(), default_key_bindings()) << "Ctrl-Tab is the browser's";
    EXPECT_EQ(capturing(), jump);
    // Plain Tab belongs to Next Target by default. Jump takes it and gives its own Space in
    // return, and the capture ends.
    m.press_key(KeyCode::Tab);
    m.frame();
    EXPECT_EQ(keys().jump, key(KeyCode::Tab));
    EXPECT_EQ(keys().next_target, key(KeyCode::Space)) << "Jump's old Space";
    EXPECT_EQ(capturing(), std::nullopt);
}

TEST_F(Capture, HoldActionsIgnoreTheWheelAndOnlyMovementDropsModifiers) {
    struct Case {
        BoundAction action;
        Binding stored;
    };
    for (const Case& c : {Case{forward, key(KeyCode::KeyQ)},
                          Case{callouts, key(KeyCode::KeyQ, false, false, true)}}) {
        // Both cases run in the same app, so the keys stored by the first must be put back before
        // the second compares against the defaults.
        m.settings().keys = default_key_bindings();
        arm(c.action);
        // The wheel step is ignored without ending the capture, so the key press further down
        // needs no new arming.
        m.turn_wheel(WheelStep::Up);
        m.frame();
        EXPECT_EQ(keys(), default_key_bindings()) << action_name(c.action);
        EXPECT_EQ(capturing(), c.action) << "still armed";
        m.hold_key(KeyCode::ShiftLeft);
        m.press_key(KeyCode::KeyQ);
        m.frame();
        // Released after the frame that reads it, so that Shift does not carry over into the next
        // case.
        m.release_key(KeyCode::ShiftLeft);
        EXPECT_EQ(action_binding(keys(), c.action), c.stored) << action_name(c.action);
        EXPECT_EQ(capturing(), std::nullopt);
    }
}

// Zooming is not a held action, so wheel steps are allowed. Zoom In starts on Up and Zoom Out on
// Down, and taking Down hands Up to the other.
TEST_F(Capture, AWheelStepSwapsZoomInAndOut) {
    arm(zoom_in);
    m.turn_wheel(WheelStep::Down);
    m.frame();
    EXPECT_EQ(keys().zoom_in, wheel(WheelStep::Down));
    EXPECT_EQ(keys().zoom_out, wheel(WheelStep::Up));
}

TEST_F(Capture, ALeftClickBindsNothingAndAMiddleClickBindsMiddleMouse) {
    arm(jump);
    m.press_button(input::mouse_buttons::left);
    m.frame();
    EXPECT_EQ(keys(), default_key_bindings());
    EXPECT_EQ(capturing(), jump);
    // The capture is still armed from before the left click. Middle Mouse was on Focus Mouseover,
    // which receives Jump's Space in the swap.
    m.press_button(input::mouse_buttons::middle);
    m.frame();
    EXPECT_EQ(describe_binding(keys().jump), "Middle Mouse");
    EXPECT_EQ(keys().focus_mouseover, key(KeyCode::Space));
}

// Builds its own app because the fixture above starts in the town. A capture has to work outside
// the world as well.
TEST(CaptureInTheLobby, TheNextKeyBindsTheActionThere) {
    MenuApp m;
    m.go(AppState::Lobby);
    m.state().capturing = slot(4);
    m.frame();
    m.press_key(KeyCode::KeyQ);
    m.frame();
    EXPECT_EQ(m.res<Settings>().keys.hotbar[4], key(KeyCode::KeyQ));
    EXPECT_EQ(m.res<toolkit::menu::MenuState>().capturing, std::nullopt);
}

// --- Quick keybind mode ---

/// Counts the frames in which `Settings` was seen changed (resource).
struct SettingsChanges {
    int frames = 0;
};

/// The world with the 14 stand-in slot buttons of the action bar, in quick keybind mode.
class QuickBind : public ::testing::Test {
protected:
    QuickBind() {
        m.world().init_resource<SettingsChanges>();
        // Ordered after `PlaySet::Present` so that a binding stored during a frame is counted in
        // that same frame, which the tests rely on when they read the count right after `bind`.
        m.app.add_systems(Update,
                          system([](Res<Settings> settings, ResMut<SettingsChanges> changes) {
                              if (settings.is_changed()) {
                                  ++changes->frames;
                              }
                          }).after(PlaySet::Present));
        m.go(AppState::Town);
        // The order gives the indices used by `point_at` and `bind`: 0 to 7 are the action slots,
        // 8 to 10 the class abilities, 11 and 12 the utilities and 13 the opener.
        const std::vector<BoundAction> actions = {
            slot(0), slot(1), slot(2), slot(3), slot(4), slot(5), slot(6), slot(7),
            {BoundKind::ClassAbility, 0}, {BoundKind::ClassAbility, 1},
            {BoundKind::ClassAbility, 2}, {BoundKind::Utility, 0}, {BoundKind::Utility, 1},
            {BoundKind::Opener, 0}};
        for (const BoundAction& action : actions) {
            slots.push_back(m.world().spawn(KeyTarget{action}, ui::RelativeCursorPosition{}));
        }
        m.press({menu_action::StartQuickBind{}});
        m.frame();
        m.frame();
        // Set back last, so that the counts in the tests leave out changes made while the world
        // was entered and the mode started.
        m.res<SettingsChanges>().frames = 0;
    }
    // Writes the flag on every slot, so at most one is pointed at and the one from the last call
    // is cleared. An empty `index` equals no number and leaves none pointed at.
    void point_at(std::optional<std::size_t> index) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            m.world().get_mut<ui::RelativeCursorPosition>(slots[i])->is_over_subtree =
                index == i;
        }
    }
    /// Points at `index`, presses `code` with `held` down and runs the frame; the note after it.
    std::string bind(std::optional<std::size_t> index, KeyCode code,
                     std::vector<KeyCode> held = {}) {
        point_at(index);
        for (KeyCode modifier : held) {
            m.hold_key(modifier);
        }
        m.press_key(code);
        m.frame();
        // Modifiers go up again after the frame, so each call starts with none held.
        for (KeyCode modifier : held) {
            m.release_key(modifier);
        }
        // The text stays until something replaces it. A test that expects no note must clear it
        // beforehand, or it would read the old one.
        return m.res<QuickBindNote>().text;
    }
    const KeyBindings& keys() { return m.res<Settings>().keys; }
    int settings_changes() { return m.res<SettingsChanges>().frames; }

    MenuApp m;
    std::vector<Entity> slots;
};

TEST_F(QuickBind, TheNotesWithTheDefaultBindings) {
    // Pressing the key a slot already has is reported but not stored, so `Settings` stays unmarked
    // and the count stays at 0.
    EXPECT_EQ(bind(0, KeyCode::Digit1), "Action 1 is already on 1.");
    EXPECT_EQ(bind(2, KeyCode::Digit3), "Action 3 is already on 3.");
    EXPECT_EQ(keys(), default_key_bindings());
    EXPECT_EQ(settings_changes(), 0) << "nothing bound, nothing to save";

    EXPECT_EQ(bind(std::nullopt, KeyCode::KeyQ), "Point at an action button, then press a key.");
    // The slot is pointed at, so the refusal comes from the combination alone. W without Control
    // is not what is being refused.
    EXPECT_EQ(bind(0, KeyCode::KeyW, {KeyCode::ControlLeft}),
              "The browser keeps Ctrl-W for itself.");
    EXPECT_EQ(keys(), default_key_bindings());
    EXPECT_EQ(settings_changes(), 0);

    // Space was Jump's and Action 1 was on 1, so the two swap. Both changes are made in one frame
    // and count once.
    EXPECT_EQ(bind(0, KeyCode::Space), "Action 1 bound to Space. Jump moved to 1.");
    EXPECT_EQ(keys().hotbar[0], key(KeyCode::Space));
    EXPECT_EQ(keys().jump, key(KeyCode::Digit1));
    EXPECT_EQ(settings_changes(), 1);

    // Q has no holder among the defaults, so the note has no second sentence. Action 1 leaves
    // Space to nobody, and Jump does not return to it.
    EXPECT_EQ(bind(0, KeyCode::KeyQ), "Action 1 bound to Q.");
    EXPECT_EQ(keys().jump, key(KeyCode::Digit1)) << "Space went free, nothing moved";
}

TEST_F(QuickBind, ShiftWithOneOnTheSecondSlotLeavesTheFirstOnThePlainOne) {
    // Modifiers are part of a binding, so Shift-1 and 1 are different and no swap takes place.
    EXPECT_EQ(bind(1, KeyCode::Digit1, {KeyCode::ShiftLeft}), "Action 2 bound to Shift-1.");
    EXPECT_EQ(keys().hotbar[1], key(KeyCode::Digit1, false, false, true));
    EXPECT_EQ(keys().hotbar[0], key(KeyCode::Digit1));
}

TEST_F(QuickBind, ASlotShowingASpellIsNamedBySpell) {
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // Read without a check, so the built-in pack must contain this spell.
    const content::SpellId frostbolt = *content::find_spell_id(*pack, "mage.frostbolt");
    m.world().insert_resource(Content{pack});
    // With this tip the note takes the button's name from the pack, in place of "Action 1".
    m.world().insert(slots[0], Tip{tip::OwnSpell{frostbolt}});
    // A tip of another kind names no spell.
    m.world().insert(slots[1], Tip{tip::Plain{"empty slot"}});
    const std::string name = pack->spells[frostbolt].name;
    EXPECT_EQ(bind(0, KeyCode::Digit1), name + " is already on 1.");
    // Slot 1 holds a plain tip, so the note falls back to its action name. The spell's slot gives
    // up 1, which goes to Action 2 in exchange for 2.
    EXPECT_EQ(bind(0, KeyCode::Digit2), name + " bound to 2. Action 2 moved to 1.");
}

TEST_F(QuickBind, NothingHappensOnceTheModeEnds) {
    m.press({menu_action::QuickBindOkay{}});
    m.frame();
    // Ending the mode may leave a note behind, so it is cleared. The empty text below then shows
    // that the key press wrote nothing.
    m.res<QuickBindNote>().text.clear();
    EXPECT_EQ(bind(0, KeyCode::KeyQ), "");
    EXPECT_EQ(keys(), default_key_bindings());
}

TEST_F(QuickBind, CancelAfterResetToDefaultBringsBackTheBindingsFromBefore) {
    // Ends the mode the fixture started, so that the second start copies the bindings with Jump on
    // Q and not the defaults.
    m.press({menu_action::QuickBindOkay{}});
    m.frame();
    m.settings().keys.jump = key(KeyCode::KeyQ);
    // A copy, although `keys()` returns a reference. Bound as a reference it would follow every
    // change and the last check could not fail.
    const KeyBindings before = keys();
    m.press({menu_action::StartQuickBind{}});
    m.frame();
    EXPECT_EQ(bind(3, KeyCode::KeyZ), "Action 4 bound to Z.");
    m.press({menu_action::QuickBindDefaults{}});
    m.frame();
    EXPECT_EQ(keys(), default_key_bindings());
    // Cancel goes back past both the new binding on Action 4 and the reset to the defaults,
    // because neither replaced the copy taken at the start.
    m.press({menu_action::QuickBindCancel{}});
    m.frame();
    EXPECT_EQ(keys(), before);
}

}  // namespace quick_bind_test
}  // namespace
}  // namespace vornhall::play::menu
