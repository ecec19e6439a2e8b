// `watch_caps_lock`: the Caps Lock state inferred from typed letters, and the error mark
// cleared by editing the blamed field.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/focus.hpp"

#include "client/play/sign_in/caps_lock.hpp"

namespace vornhall::sign_in {
namespace {
namespace caps_lock_test {

using namespace vornhall::ecs;
using input::ButtonState;
using input::KeyCode;
using input::NamedKey;

// Runs `watch_caps_lock` alone on real input events. The two fields are bare entities with only a
// `Field`, which is enough to compare the focused entity with the blamed field.
class CapsLockWatch : public ::testing::Test {
public:
    CapsLockWatch() {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{});
        world().insert_resource(SignInScreen{});
        world().insert_resource(CapsLock{});
        world().insert_resource(ui::InputFocus{});
        app.add_systems(Update, watch_caps_lock);
        email = world().spawn(Field::Email);
        password = world().spawn(Field::Password);
        // One frame passes before a test begins, so the fresh resources and entities are no longer
        // new to the system.
        app.update();
    }

    World& world() { return app.world(); }
    // Events only queue up here and are taken by the next `update`. Several sends before one
    // update therefore make up a single frame, in the order they were sent.
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void press(KeyCode code, input::Key logical, ButtonState state = ButtonState::Pressed,
               bool repeat = false) {
        send(input::KeyboardInput{code, std::move(logical), state, repeat});
    }
    /// One frame in which a key typed `text`.
    void type(std::string text, KeyCode code = KeyCode::KeyA) {
        // The key press goes before its text, and the string is copied for the key first because
        // the next line moves it away.
        press(code, input::character_key(text));
        send(input::TextInput{std::move(text)});
        app.update();
    }
    // The key stays held over the following frames until it is released by a second call with
    // false.
    void shift(bool held) {
        press(KeyCode::ShiftLeft, input::named_key(NamedKey::Shift),
              held ? ButtonState::Pressed : ButtonState::Released);
        app.update();
    }
    // Sends the press alone. No release follows, so what a test sees comes from the press.
    void caps_key(bool repeat = false) {
        press(KeyCode::CapsLock, input::named_key(NamedKey::CapsLock), ButtonState::Pressed,
              repeat);
        app.update();
    }
    /// Writes so far to the component or resource whose type name ends in `name`.
    std::uint64_t writes_of(std::string_view name) {
        std::uint64_t total = 0;
        for (const auto& [type, count] : world().write_counts()) {
            // Matching the end of the name allows for any namespace in front. Asking for
            // "::CapsLock" with its colons leaves out types whose longer name merely ends in
            // CapsLock.
            if (type.ends_with(name)) {
                total += count;
            }
        }
        return total;
    }
    std::optional<bool> caps() { return world().resource<CapsLock>().on; }
    SignInScreen& screen() { return world().resource<SignInScreen>(); }

    App app;
    Entity email;
    Entity password;
};

// Caps Lock is on when the case of the letter disagrees with Shift. An "A" without Shift means on,
// an "a" with Shift means on as well, and an "A" with Shift means off.
TEST_F(CapsLockWatch, TheCaseOfATypedLetterAgainstShiftTellsTheState) {
    struct Case {
        const char* text;
        bool shift;
        std::optional<bool> expected;
    };
    // The later rows repeat the rule with accented, Greek and Cyrillic letters, so a test for A to
    // Z alone would not do.
    const std::vector<Case> cases{
        {"A", false, true},       {"a", true, true},   {"a", false, false},
        {"A", true, false},       {"\u00e9", false, false}, {"\u00c9", false, true},
        {"\u03c9", true, true},   {"\u0416", true, false},
    };
    for (const Case& c : cases) {
        // The state goes back to unknown, so a row cannot pass on the value left by the one
        // before.
        world().resource<CapsLock>().on.reset();
        shift(c.shift);
        type(c.text);
        EXPECT_EQ(caps(), c.expected) << c.text << (c.shift ? " with Shift" : "");
        // Shift is let go again, otherwise it would still count as held in the next row.
        shift(false);
    }
}

// The events of a frame have to be followed in order. Shift is up again when this frame ends, and
// judging the "A" by that end state would wrongly give on.
TEST_F(CapsLockWatch, ShiftCountsAsItWasAtTheLetterWithinOneFrame) {
    press(KeyCode::ShiftLeft, input::named_key(NamedKey::Shift));
    // The logical key says "a" while the text says "A". The expected result, off, follows from the
    // text.
    press(KeyCode::KeyA, input::character_key("a"));
    send(input::TextInput{"A"});
    press(KeyCode::KeyA, input::character_key("a"), ButtonState::Released);
    press(KeyCode::ShiftLeft, input::named_key(NamedKey::Shift), ButtonState::Released);
    app.update();
    EXPECT_EQ(caps(), false);
    // Here Shift goes down in an earlier frame and is still held, so the lower-case "b" means that
    // Caps Lock is on.
    press(KeyCode::ShiftRight, input::named_key(NamedKey::Shift));
    app.update();
    type("b");
    EXPECT_EQ(caps(), true);
}

// Only a single letter that has a case tells anything. Digits, signs, several letters at once, a
// title-case letter and empty text all leave the state unknown.
TEST_F(CapsLockWatch, TextWithoutCaseLeavesTheStateAlone) {
    for (const char* text : {"1", "%", " ", "ab", "\u4e2d", "\u01c5", ""}) {
        type(text);
        EXPECT_EQ(caps(), std::nullopt) << text;
    }
    // Now the state is known to be off, and the same kinds of text must not change it either, not
    // even the upper-case pair "AB".
    type("a");
    for (const char* text : {"1", "%", "AB"}) {
        type(text);
        EXPECT_EQ(caps(), false) << text;
    }
}

// The key only says that the state changed, not what it was, so from unknown it stays unknown
// until a letter has settled it.
TEST_F(CapsLockWatch, TheCapsLockKeyFlipsOnlyAKnownState) {
    caps_key();
    EXPECT_EQ(caps(), std::nullopt);
    type("a");
    EXPECT_EQ(caps(), false);
    caps_key();
    EXPECT_EQ(caps(), true);
    // A press marked as a repeat flips the state like any other, here from on back to off.
    caps_key(true);
    EXPECT_EQ(caps(), false);
    // Letting the key go is no second flip.
    press(KeyCode::CapsLock, input::named_key(NamedKey::CapsLock), ButtonState::Released);
    app.update();
    EXPECT_EQ(caps(), false);
}

TEST_F(CapsLockWatch, AnUnchangedStateIsNotWrittenAndReleasesChangeNothing) {
    type("a");
    app.update();
    // Counts the writes made while the step runs, as the difference between two totals, so earlier
    // writes do not matter.
    const auto writes = [&](auto&& step) {
        const std::uint64_t before = writes_of("::CapsLock");
        step();
        return writes_of("::CapsLock") - before;
    };
    // The "b" leads to off once more. The state must be compared before it is stored, as a write
    // would mark the resource changed for nothing.
    EXPECT_EQ(writes([&] { type("b"); }), 0u);
    EXPECT_EQ(writes([&] {
                  // Text that comes with only a key release is not taken as typed. Had it counted,
                  // the "A" without Shift would have turned the state on.
                  press(KeyCode::KeyA, input::character_key("a"), ButtonState::Released);
                  send(input::TextInput{"A"});
                  app.update();
              }),
              0u);
    EXPECT_EQ(caps(), false);
}

// The mark goes when a key press can change the blamed field's text. Moving the caret, typing
// elsewhere or letting a key go leaves it.
TEST_F(CapsLockWatch, EditingTheBlamedFieldClearsTheErrorMark) {
    struct Case {
        const char* name;
        Entity* focused;
        // Sends the events of the row and runs the frame that takes them.
        std::function<void(CapsLockWatch&)> key;
        bool cleared;
    };
    const std::vector<Case> cases{
        {"a character", &password, [](CapsLockWatch& t) { t.type("x"); }, true},
        {"a digit", &password, [](CapsLockWatch& t) { t.type("7", KeyCode::Digit7); }, true},
        {"Backspace",
         &password,
         [](CapsLockWatch& t) {
             t.press(KeyCode::Backspace, input::named_key(NamedKey::Backspace));
             t.app.update();
         },
         true},
        {"Delete",
         &password,
         [](CapsLockWatch& t) {
             t.press(KeyCode::Delete, input::named_key(NamedKey::Delete));
             t.app.update();
         },
         true},
        {"an arrow key",
         &password,
         [](CapsLockWatch& t) {
             t.press(KeyCode::ArrowLeft, input::named_key(NamedKey::ArrowLeft));
             t.app.update();
         },
         false},
        {"typing in another field", &email, [](CapsLockWatch& t) { t.type("x"); }, false},
        {"a release",
         &password,
         [](CapsLockWatch& t) {
             t.press(KeyCode::Backspace, input::named_key(NamedKey::Backspace),
                     ButtonState::Released);
             t.app.update();
         },
         false},
    };
    for (const Case& c : cases) {
        // The mark is set anew for each row, since the row before may have removed it.
        screen().error_field = Field::Password;
        screen().error = "Wrong e-mail or password.";
        world().resource<ui::InputFocus>().entity = *c.focused;
        c.key(*this);
        EXPECT_EQ(!screen().error_field.has_value(), c.cleared) << c.name;
        // Only the mark goes. The message stays for the player to read while correcting the field.
        EXPECT_EQ(screen().error, "Wrong e-mail or password.") << c.name;
    }
}

TEST_F(CapsLockWatch, NoFocusOrNoErrorLeavesTheScreenUnwritten) {
    world().resource<ui::InputFocus>().entity = password;
    app.update();
    // The total is taken after the frame that saw the new focus, so only the typing below can add
    // to it.
    const std::uint64_t before = writes_of("::SignInScreen");
    type("x");
    EXPECT_EQ(writes_of("::SignInScreen"), before);
    screen().error_field = Field::Password;
    // With nothing focused the typed text belongs to no field, so the blame stays where it was.
    world().resource<ui::InputFocus>().entity = Entity::null();
    type("x");
    EXPECT_EQ(screen().error_field, Field::Password);
}

// The answer has three values: upper case, lower case, or no value for text that cannot tell the
// Caps Lock state.
TEST(CapsLockLetters, UpperCaseLetterTable) {
    EXPECT_EQ(is_upper_case_letter("Q"), true);
    EXPECT_EQ(is_upper_case_letter("q"), false);
    // Sharp s counts as lower case, unlike the letter in the last check, which gives no answer.
    EXPECT_EQ(is_upper_case_letter("\u00df"), false);
    EXPECT_EQ(is_upper_case_letter("\u0130"), true);
    EXPECT_EQ(is_upper_case_letter("5"), std::nullopt);
    EXPECT_EQ(is_upper_case_letter("qq"), std::nullopt);
    // This is the first byte of a two-byte UTF-8 character without its second, so there is no
    // letter to judge. The next two checks use whole characters that begin with the same byte.
    EXPECT_EQ(is_upper_case_letter("\xc3"), std::nullopt);
    EXPECT_EQ(is_upper_case_letter("\u00e9"), false);
    EXPECT_EQ(is_upper_case_letter("\u00c9"), true);
    // A title-case letter is neither; a lower-case letter without an upper case (kra) comes
    // out the same with Caps Lock on or off, so it tells nothing.
    EXPECT_EQ(is_upper_case_letter("\u01c5"), std::nullopt);
    EXPECT_EQ(is_upper_case_letter("\u0138"), std::nullopt);
}

}  // namespace caps_lock_test
}  // namespace
}  // namespace vornhall::sign_in
