// The keyboard observer of a focused secret field and `finish_paste`, driven through the UI
// layer's focus and keyboard delivery.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/sign_in/secret_field.hpp"

namespace vornhall::sign_in {
namespace {
namespace secret_keys_test {

using namespace vornhall::ecs;
using input::ButtonState;
using input::KeyCode;
using input::NamedKey;

/// Spawns the focused Password field under a panel, the way the form builder attaches the
/// observer.
struct FieldSlots {
    Entity panel;
    Entity field;
};

// Runs as a startup system, which can't return anything, so it hands the two ids back through the
// FieldSlots resource. The panel has to be the field's parent: a key the field doesn't stop
// bubbles up to it, and the fixture listens there.
void spawn_field(Commands cmds, ResMut<FieldSlots> slots) {
    slots->panel = cmds.spawn(ui::Node{}).id();
    EntityCommands field = cmds.spawn(ui::Node{}, Field::Password, Secret{}, ui::TabIndex{2},
                                      ui::AutoFocus{});
    observe_secret_keys(field);
    field.set_parent(slots->panel);
    slots->field = field.id();
}

// Drives the field by hand. `key` and `send` queue input, `frame` delivers it, and the tests then
// read the Secret component and the count of keys that got past the field.
class SecretKeys : public ::testing::Test {
protected:
    SecretKeys() {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        clock = &use_manual_clock(app);
        world().insert_resource(ui::UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        world().insert_resource(FieldSlots{});
        app.add_systems(Startup, spawn_field);
        app.add_systems(Update, finish_paste);
        // The startup system runs within this frame, so FieldSlots holds the real ids only after
        // it. Read any earlier, it would still hold the default entities inserted above.
        frame();
        const FieldSlots& slots = world().resource<FieldSlots>();
        field = slots.field;
        // Counts the keyboard events that reach the panel. Zero after a key means that the field's
        // observer stopped it; one means that the field let it through to whatever lies above.
        world().observe(slots.panel, [this](Trigger<ui::FocusedInput<input::KeyboardInput>>) {
            ++bubbled;
        });
        frame();
    }

    World& world() { return app.world(); }
    void frame() {
        // The clock moves before the update, so keys delivered in this frame are stamped with the
        // same time that `now` gives afterwards. The fixed step of 0.1 s is what lets tests
        // compare edit times exactly.
        clock->advance(std::chrono::milliseconds(100));
        app.update();
    }
    void send(input::InputEvent event) {
        // Queues the event and delivers nothing. Calls made before one `frame` therefore arrive
        // together, in the order sent, which the tests of several keys within a frame rely on.
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void key(KeyCode code, input::Key logical, ButtonState state = ButtonState::Pressed,
             bool repeat = false) {
        send(input::KeyboardInput{code, std::move(logical), state, repeat});
    }
    void named(KeyCode code, NamedKey name) { key(code, input::named_key(name)); }
    /// Presses a character key that types `text` (one frame).
    void type(KeyCode code, std::string character, std::string text) {
        // The key and the text it produces are two events, as the press alone doesn't say what was
        // typed. With AltGr the key may be "q" while the text is "@".
        key(code, input::character_key(std::move(character)));
        send(input::TextInput{std::move(text)});
        frame();
    }
    /// Holds or releases Control (and Alt for AltGr) as the logical keys the layout reports.
    void hold(bool control, bool alt) {
        const ButtonState c = control ? ButtonState::Pressed : ButtonState::Released;
        const ButtonState a = alt ? ButtonState::Pressed : ButtonState::Released;
        // Both modifiers are sent on each call, also when their state doesn't change. `hold(false,
        // false)` thus ends whatever an earlier call began.
        key(KeyCode::ControlLeft, input::named_key(NamedKey::Control), c);
        key(KeyCode::AltRight, input::named_key(NamedKey::Alt), a);
        // NOTE: the modifier keys themselves bubble; they are not what the tests count.
        const int before = bubbled;
        frame();
        bubbled = before;
    }
    /// Presses a key with Control held, then lets Control go.
    void shortcut(KeyCode code, std::string character) {
        // Takes three frames: Control down, the key, Control up. The edit time of a handled
        // shortcut is therefore one frame older than `now` on return, and a paste asked for in the
        // second frame has had time to finish.
        hold(true, false);
        key(code, input::character_key(std::move(character)));
        frame();
        hold(false, false);
    }
    // Needs the field to carry a Secret, so it can't be used once a test has removed that
    // component.
    Secret& secret() { return *world().get_mut<Secret>(field); }
    void set_text(std::string text, std::size_t caret) {
        secret().text = std::move(text);
        secret().caret = caret;
    }
    double now() { return world().resource<Time>().elapsed_secs(); }

    App app;
    ManualClock* clock = nullptr;
    Entity field;
    int bubbled = 0;
};

TEST_F(SecretKeys, TypingInsertsTheTextMarksTheEditTimeAndStopsTheKey) {
    type(KeyCode::KeyA, "a", "a");
    type(KeyCode::Space, " ", " ");
    EXPECT_EQ(secret().text, "a ");
    EXPECT_EQ(secret().caret, 2u);
    EXPECT_DOUBLE_EQ(secret().edited_at, now());
    EXPECT_EQ(bubbled, 0);
}

TEST_F(SecretKeys, SpaceIsANamedKeyThatTypes) {
    named(KeyCode::Space, NamedKey::Space);
    send(input::TextInput{" "});
    frame();
    EXPECT_EQ(secret().text, " ");
    EXPECT_EQ(bubbled, 0);
}

TEST_F(SecretKeys, AFramesTextIsTypedOnceWhateverTheNumberOfPresses) {
    key(KeyCode::KeyA, input::character_key("a"));
    key(KeyCode::KeyB, input::character_key("b"));
    send(input::TextInput{"ab"});
    frame();
    // Two presses share one text event here. If each press inserted the text of the frame, the
    // field would hold "abab".
    EXPECT_EQ(secret().text, "ab");
    // Auto-repeat: three identical presses and their text in one slow frame.
    for (int i = 0; i < 3; ++i) {
        key(KeyCode::KeyC, input::character_key("c"), ButtonState::Pressed, true);
    }
    send(input::TextInput{"ccc"});
    frame();
    EXPECT_EQ(secret().text, "abccc");
    // A key typed before a Backspace in the same frame is typed first.
    key(KeyCode::KeyD, input::character_key("d"));
    send(input::TextInput{"d"});
    named(KeyCode::Backspace, NamedKey::Backspace);
    frame();
    // The "d" goes in first, giving "abcccd", and Backspace takes it out again. In the other order
    // Backspace would remove a "c" and the result would be "abccd".
    EXPECT_EQ(secret().text, "abccc");
}

TEST_F(SecretKeys, ShortcutTable) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t caret;
        bool all_selected;
        KeyCode code;
        const char* character;
        std::string after;
        std::size_t caret_after;
        bool selected_after;
    };
    // A shortcut is known by its physical key or by its character, so one row pairs KeyQ with "a"
    // and another has no known key at all. Copy and cut leave the text, the caret and the
    // selection as they were.
    const std::vector<Case> cases{
        {"Ctrl+A selects a text", "abc", 1, false, KeyCode::KeyA, "a", "abc", 1, true},
        {"Ctrl+A by the character on another layout", "abc", 1, false, KeyCode::KeyQ, "a", "abc",
         1, true},
        {"Ctrl+A on an empty field selects nothing", "", 0, false, KeyCode::KeyA, "a", "", 0,
         false},
        {"Ctrl+C copies nothing", "abc", 1, true, KeyCode::KeyC, "c", "abc", 1, true},
        {"Ctrl+X cuts nothing", "abc", 1, true, KeyCode::KeyX, "x", "abc", 1, true},
        {"Ctrl+X by an upper-case character", "abc", 1, false, KeyCode::Unidentified, "X",
         "abc", 1, false},
    };
    for (const Case& c : cases) {
        bubbled = 0;
        ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("kept"));
        set_text(c.text, c.caret);
        secret().all_selected = c.all_selected;
        // The cases share one field and its edit time isn't reset between them, so the earlier
        // value is read here. Each shortcut moves the clock on, which makes the strict comparison
        // below meaningful.
        const double before = secret().edited_at;
        shortcut(c.code, c.character);
        EXPECT_EQ(secret().text, c.after) << c.name;
        EXPECT_EQ(secret().caret, c.caret_after) << c.name;
        EXPECT_EQ(secret().all_selected, c.selected_after) << c.name;
        // A copy or cut that changes nothing still counts as handled: it renews the edit time and
        // is stopped at the field.
        EXPECT_GT(secret().edited_at, before) << c.name;
        EXPECT_EQ(bubbled, 0) << c.name;
        // The text written before the shortcut must still be there, which shows that no part of
        // the secret reached the clipboard.
        EXPECT_EQ(world().resource<ui::UiClipboard>().source->read_text(), "kept") << c.name;
    }
}

TEST_F(SecretKeys, AfterSelectAllTheNextCharacterReplacesTheText) {
    set_text("hunter2", 7);
    shortcut(KeyCode::KeyA, "a");
    type(KeyCode::KeyZ, "z", "z");
    EXPECT_EQ(secret().text, "z");
    EXPECT_EQ(secret().caret, 1u);
}

TEST_F(SecretKeys, ControlAloneTypesNothingButAltGrTypes) {
    hold(true, false);
    type(KeyCode::KeyQ, "q", "q");
    EXPECT_EQ(secret().text, "");
    // Control without Alt makes this a shortcut the field doesn't know. The text that came with it
    // is dropped and the key goes on to the panel.
    EXPECT_EQ(bubbled, 1);
    bubbled = 0;
    hold(true, true);
    // With Control and Alt both down the press counts as AltGr, and what goes in is the text "@"
    // and not the key's own "q".
    type(KeyCode::KeyQ, "q", "@");
    EXPECT_EQ(secret().text, "@");
    EXPECT_EQ(bubbled, 0);
}

TEST_F(SecretKeys, NavigationAndDeletionKeys) {
    struct Case {
        const char* name;
        KeyCode code;
        NamedKey key;
        bool control;
        std::string after;
        std::size_t caret_after;
    };
    const std::vector<Case> cases{
        {"Left", KeyCode::ArrowLeft, NamedKey::ArrowLeft, false, "ab\u00e9cd", 2},
        {"Right", KeyCode::ArrowRight, NamedKey::ArrowRight, false, "ab\u00e9cd", 4},
        {"Home", KeyCode::Home, NamedKey::Home, false, "ab\u00e9cd", 0},
        {"End", KeyCode::End, NamedKey::End, false, "ab\u00e9cd", 5},
        {"Backspace", KeyCode::Backspace, NamedKey::Backspace, false, "abcd", 2},
        {"Ctrl+Backspace", KeyCode::Backspace, NamedKey::Backspace, true, "cd", 0},
        {"Delete", KeyCode::Delete, NamedKey::Delete, false, "ab\u00e9d", 3},
    };
    for (const Case& c : cases) {
        bubbled = 0;
        set_text("ab\u00e9cd", 3);
        if (c.control) {
            hold(true, false);
        }
        named(c.code, c.key);
        frame();
        if (c.control) {
            hold(false, false);
        }
        EXPECT_EQ(secret().text, c.after) << c.name;
        EXPECT_EQ(secret().caret, c.caret_after) << c.name;
        // In the Control case, letting go of Control takes one more frame after the key, so the
        // edit time lies 0.1 s behind `now`.
        EXPECT_NEAR(secret().edited_at, now() - (c.control ? 0.1 : 0.0), 1e-9) << c.name;
        EXPECT_EQ(bubbled, 0) << c.name;
    }
}

TEST_F(SecretKeys, HomeEndsASelection) {
    set_text("abc", 2);
    secret().all_selected = true;
    named(KeyCode::Home, NamedKey::Home);
    frame();
    EXPECT_EQ(secret().caret, 0u);
    // Moving the caret drops the selection but keeps the text, so the next character is inserted
    // and doesn't replace everything.
    EXPECT_FALSE(secret().all_selected);
    EXPECT_EQ(secret().text, "abc");
}

TEST_F(SecretKeys, KeysTheFieldDoesNotHandleGoOnToTheForm) {
    set_text("abc", 1);
    const double before = secret().edited_at;
    named(KeyCode::Tab, NamedKey::Tab);
    named(KeyCode::Enter, NamedKey::Enter);
    named(KeyCode::Escape, NamedKey::Escape);
    // NOTE: the Enter ends its frame; the Escape comes in the next.
    frame();
    frame();
    EXPECT_EQ(bubbled, 3);
    shortcut(KeyCode::KeyZ, "z");
    // The shortcut adds one and not three, because `hold` restores the count after the Control
    // events it sends. The release of KeyA below adds one more, as the field acts on presses.
    EXPECT_EQ(bubbled, 4);
    key(KeyCode::KeyA, input::character_key("a"), ButtonState::Released);
    frame();
    EXPECT_EQ(bubbled, 5);
    EXPECT_EQ(secret().text, "abc");
    EXPECT_EQ(secret().caret, 1u);
    EXPECT_DOUBLE_EQ(secret().edited_at, before);
}

TEST_F(SecretKeys, PasteInsertsTheFirstLineOfTheClipboardWithinTheLimit) {
    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("pass\r\nword"));
    set_text("ab", 1);
    shortcut(KeyCode::KeyV, "v");
    // The first line is "pass", without the carriage return. Put in at caret 1 it splits "ab" into
    // "a" + "pass" + "b", and the caret moves on by four to 5.
    EXPECT_EQ(secret().text, "apassb");
    EXPECT_EQ(secret().caret, 5u);
    EXPECT_FALSE(secret().pending_paste);
    EXPECT_EQ(bubbled, 0);

    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text(std::string(200, 'p')));
    set_text("", 0);
    shortcut(KeyCode::KeyV, "v");
    // The field takes at most 128 characters here, so a longer paste is cut and not refused: 128
    // of the 200 go in.
    EXPECT_EQ(secret().text, std::string(128, 'p'));
    EXPECT_EQ(secret().caret, 128u);
}

TEST_F(SecretKeys, ThePasteKeyPastesAsControlVDoes) {
    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("word"));
    set_text("ab", 1);
    // The physical key is unknown, so the field must know this one by its logical name. The second
    // frame below gives `finish_paste` a further turn.
    named(KeyCode::Unidentified, NamedKey::Paste);
    frame();
    frame();
    EXPECT_EQ(secret().text, "awordb");
    EXPECT_EQ(secret().caret, 5u);
    EXPECT_EQ(bubbled, 0) << "the field takes the key";

    // With a modifier held it pastes all the same.
    hold(true, false);
    named(KeyCode::Unidentified, NamedKey::Paste);
    frame();
    hold(false, false);
    frame();
    // The caret stayed at 5 after the first paste, so the second word lands behind the first:
    // "aword" + "word" + "b".
    EXPECT_EQ(secret().text, "awordwordb");
}

TEST_F(SecretKeys, APasteStartingWithALineFeedStillReplacesASelection) {
    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("\nsecond line"));
    set_text("old", 3);
    secret().all_selected = true;
    shortcut(KeyCode::KeyV, "v");
    // The first line of this clipboard is empty, yet the paste still counts: the selected "old" is
    // replaced by nothing.
    EXPECT_EQ(secret().text, "");
    EXPECT_EQ(secret().caret, 0u);
    EXPECT_FALSE(secret().all_selected);
}

TEST_F(SecretKeys, AFailedPasteIsLoggedAndLeavesTheField) {
    // A new clipboard that nothing was written to, so the read fails. The request must be cleared
    // all the same, or it would stay pending on an answer that has already come.
    world().resource<ui::UiClipboard>().source = std::make_shared<ui::MemoryClipboard>();
    LogCapture log;
    set_text("abc", 1);
    shortcut(KeyCode::KeyV, "v");
    EXPECT_EQ(secret().text, "abc");
    EXPECT_EQ(secret().caret, 1u);
    EXPECT_FALSE(secret().pending_paste);
    EXPECT_EQ(log.count("couldn't paste: the clipboard holds no text"), 1);
}

TEST_F(SecretKeys, AShortcutWithinOneFrameCountsControlAsItWasAtTheKey) {
    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("fast"));
    key(KeyCode::ControlLeft, input::named_key(NamedKey::Control));
    key(KeyCode::KeyV, input::character_key("v"));
    key(KeyCode::KeyV, input::character_key("v"), ButtonState::Released);
    key(KeyCode::ControlLeft, input::named_key(NamedKey::Control), ButtonState::Released);
    // Control is up again when the frame's keys are delivered; the next letter types.
    key(KeyCode::KeyA, input::character_key("a"));
    send(input::TextInput{"a"});
    frame();
    // The "a" comes before the pasted word although Ctrl+V was pressed first. The shortcut just
    // asks for the paste; the "a" is typed while the keys are delivered, and `finish_paste` then
    // inserts "fast" at caret 1.
    EXPECT_EQ(secret().text, "afast");
}

TEST_F(SecretKeys, APendingReadWaitsForItsAnswer) {
    auto slot = std::make_shared<PasteSlot>();
    set_text("ab", 2);
    // The slot is shared between the test and the field, so the test can play the clipboard and
    // answer when it likes. While it is empty, `finish_paste` must leave both the request and the
    // text alone.
    secret().pending_paste = PendingPaste{slot};
    frame();
    frame();
    ASSERT_TRUE(secret().pending_paste);
    EXPECT_EQ(secret().text, "ab");
    {
        // The answer is written under the slot's lock, the rule for whoever fills a slot that
        // another part may be reading.
        std::lock_guard<std::mutex> hold_slot(slot->lock);
        slot->answer = std::expected<std::string, std::string>("cd\nef");
    }
    frame();
    EXPECT_FALSE(secret().pending_paste);
    EXPECT_EQ(secret().text, "abcd");
    EXPECT_DOUBLE_EQ(secret().edited_at, now());
    // The answer is taken out of the slot, which the test can see through its own share. The
    // pasted text doesn't linger there.
    EXPECT_FALSE(slot->answer);
}

TEST_F(SecretKeys, ASecondPasteReplacesAnUnansweredOne) {
    auto first = std::make_shared<PasteSlot>();
    secret().pending_paste = PendingPaste{first};
    ASSERT_TRUE(world().resource<ui::UiClipboard>().source->write_text("second"));
    shortcut(KeyCode::KeyV, "v");
    EXPECT_EQ(secret().text, "second");
    {
        std::lock_guard<std::mutex> hold_slot(first->lock);
        // The second paste put a new slot in the field, so this late answer goes to one the field
        // no longer looks at and "first" isn't inserted.
        first->answer = std::expected<std::string, std::string>("first");
    }
    frame();
    EXPECT_EQ(secret().text, "second");
}

TEST_F(SecretKeys, AKeyForAFieldWithoutSecretIsLeftAlone) {
    // The observer stays on the entity and still gets the key, so it has to cope with a missing
    // Secret and let the event through.
    world().remove<Secret>(field);
    type(KeyCode::KeyA, "a", "a");
    EXPECT_EQ(bubbled, 1);
}

TEST(SecretKeyRules, ApplySecretKeyWithoutAnApp) {
    Secret secret;
    const input::KeyboardInput v{KeyCode::KeyV, input::character_key("v")};
    // Control alone turns V into a paste request, and the rule itself inserts nothing: the field
    // is still empty when the next call types "v" with Alt held too.
    EXPECT_EQ(apply_secret_key(secret, Field::Confirm, v, std::nullopt, {true, false}),
              KeyOutcome::PasteRequested);
    EXPECT_EQ(apply_secret_key(secret, Field::Confirm, v, "v", {true, true}), KeyOutcome::Handled);
    EXPECT_EQ(secret.text, "v");
    const input::KeyboardInput other{KeyCode::Unidentified,
                                     input::named_key(NamedKey::Unidentified)};
    EXPECT_EQ(apply_secret_key(secret, Field::Confirm, other, std::nullopt, {}),
              KeyOutcome::Ignored);
    // An unknown key is judged by its text: without one it is ignored, with one it types. Tab
    // below is ignored even though it brings a "\t", so form navigation keeps working.
    EXPECT_EQ(apply_secret_key(secret, Field::Confirm, other, "\u00df", {}), KeyOutcome::Handled);
    EXPECT_EQ(secret.text, "v\u00df");
    const input::KeyboardInput tab{KeyCode::Tab, input::named_key(NamedKey::Tab)};
    EXPECT_EQ(apply_secret_key(secret, Field::Confirm, tab, "\t", {}), KeyOutcome::Ignored);
    EXPECT_EQ(secret.text, "v\u00df");
}

TEST(SecretKeyRules, KeysHeldAtAnEarlierEventOfTheFrame) {
    input::InputState state;
    const auto apply = [&](KeyCode code, NamedKey name, ButtonState pressed, bool repeat) {
        input::apply_input_event(
            state, input::KeyboardInput{code, input::named_key(name), pressed, repeat});
    };
    apply(KeyCode::ShiftLeft, NamedKey::Shift, ButtonState::Pressed, false);
    // Starts a new frame, so Shift counts as held from before and the events below are numbered
    // from 0, beginning with Control.
    input::begin_input_frame(state);
    // Shift was held before this frame; released at 1, pressed again at 2 and repeated at 3.
    apply(KeyCode::ControlLeft, NamedKey::Control, ButtonState::Pressed, false);
    apply(KeyCode::ShiftLeft, NamedKey::Shift, ButtonState::Released, false);
    apply(KeyCode::ShiftLeft, NamedKey::Shift, ButtonState::Pressed, false);
    apply(KeyCode::ShiftLeft, NamedKey::Shift, ButtonState::Pressed, true);
    // Entry i is the state just before event i, and the last entry is the state after all four.
    // Shift is still down at 1, where its release comes, up at 2, and down again at 3. The repeat
    // at 3 mustn't be taken for a new press, or Shift would seem to be up before it.
    const std::vector<bool> shift{true, true, false, true, true};
    const std::vector<bool> control{false, true, true, true, true};
    for (std::size_t i = 0; i < shift.size(); ++i) {
        EXPECT_EQ(is_held_at(state, i, KeyCode::ShiftLeft), shift[i]) << i;
        // Asking by logical key must give the same answer as asking by physical key, as modifiers
        // may be known by either.
        EXPECT_EQ(is_held_at(state, i, input::named_key(NamedKey::Shift)), shift[i]) << i;
        EXPECT_EQ(key_modifiers(state, i).command, control[i]) << i;
    }
}

}  // namespace secret_keys_test
}  // namespace
}  // namespace vornhall::sign_in
