/*
 * Drives a text field through the whole app, headless, by queueing input events and running
 * frames. The fixture builds one focused field, and its helpers turn typing, keys and modifiers
 * into events that wait in PendingInput until frame() runs an update. Tests then read the field's
 * value, its editing state, the clipboard or the quads meant for drawing. Caret, anchor and
 * preedit positions are byte offsets into UTF-8 text, while the length limit counts characters.
 */
#include "engine/ui/text_input.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_internal.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace text_input_test {

using namespace vornhall::ecs;

// GoogleTest builds a new fixture for each test, so typed text, held modifiers and focus do not
// carry over.
class UiTextInput : public ::testing::Test {
protected:
    UiTextInput() {
        app.add_plugins(input::InputPlugin{}, UiPlugin{});
        world().insert_resource(UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        Node style;
        style.width = px(120);
        style.padding = UiRect::all(px(4));
        Node column;
        // Stops the field from stretching to the height of the root, so that its own one-line
        // height can be checked.
        column.align_items = AlignItems::Start;
        Entity root = world().spawn(column);
        TextInput input;
        // Tests that need longer text set this to 0, which lifts the limit.
        input.max_chars = 8;
        field = world().spawn(input, style, AutoFocus{});
        EXPECT_TRUE(world().set_parent(field, root));
        world().observe(field,
                        [this](Trigger<TextInputSubmitted> t) { submitted.push_back(t->value); });
        // Runs once before the test body, so focus and layout are already in place there.
        frame();
    }

    World& world() { return app.world(); }
    void frame() {
        world().increment_change_tick();
        app.update();
        // NOTE: writes made between frames then count as newer than every system's last run.
        world().increment_change_tick();
    }
    // Nothing reacts until the next frame(), so several events sent in a row arrive in one update.
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void type(std::string text) { send(input::TextInput{std::move(text)}); }
    // Sends a press without a release. The logical key is left unidentified, so the field has to
    // recognise editing keys by their physical code.
    void key(input::KeyCode code) {
        send(input::KeyboardInput{code, input::named_key(input::NamedKey::Unidentified),
                                  input::ButtonState::Pressed});
    }
    // Reports the full set of held modifiers, so modifiers(true, false) also lets go of Shift. The
    // state lasts until the next call.
    void modifiers(bool control, bool shift) {
        input::Modifiers held;
        held.control_left = control;
        held.shift_left = shift;
        send(input::ModifiersChanged{held});
    }
    const std::string& value() { return world().get<TextInput>(field)->value; }
    const TextInputState& state() { return *world().get<TextInputState>(field); }

    App app;
    Entity field;
    std::vector<std::string> submitted;
};

TEST_F(UiTextInput, TypesEditsAndKeepsTheLimit) {
    EXPECT_EQ(world().resource<InputFocus>().entity, field);
    // A field is one line high in its font.
    EXPECT_EQ(world().get<ComputedNode>(field)->size, glm::vec2(120.0f, 27.0f));
    type("héllo");
    frame();
    EXPECT_EQ(value(), "héllo");
    // Five characters but six bytes, as "é" takes two. Backspace and two steps left bring the
    // caret to 5, 4 and then 3, just after "é".
    EXPECT_EQ(state().caret, 6u);
    key(input::KeyCode::Backspace);
    key(input::KeyCode::ArrowLeft);
    key(input::KeyCode::ArrowLeft);
    frame();
    EXPECT_EQ(value(), "héll");
    EXPECT_EQ(state().caret, 3u);
    key(input::KeyCode::Delete);
    frame();
    EXPECT_EQ(value(), "hél");
    // Three of the eight characters are used, so five digits fit. They go in at the caret, before
    // the "l".
    type("0123456789");
    frame();
    EXPECT_EQ(value(), "hé01234l");
    type("\n\t");
    frame();
    EXPECT_EQ(value(), "hé01234l");
    key(input::KeyCode::Enter);
    frame();
    EXPECT_EQ(submitted, (std::vector<std::string>{"hé01234l"}));
}

TEST_F(UiTextInput, SelectsCopiesAndPastes) {
    type("abc");
    frame();
    modifiers(false, true);
    key(input::KeyCode::Home);
    frame();
    EXPECT_EQ(state().anchor, std::optional<std::size_t>(3));
    EXPECT_EQ(state().caret, 0u);
    // Swaps Shift for Control and leaves the selection as it is, so C copies "abc". End then drops
    // the selection, and V appends where it would otherwise replace.
    modifiers(true, false);
    key(input::KeyCode::KeyC);
    key(input::KeyCode::End);
    key(input::KeyCode::KeyV);
    frame();
    EXPECT_EQ(value(), "abcabc");
    // Pasted text loses its line breaks and is cut at the limit.
    ASSERT_TRUE(world().resource<UiClipboard>().source->write_text("x\ny\nzzzz"));
    // Without its line breaks the text is "xyzzzz", and two characters are left below the limit.
    key(input::KeyCode::KeyV);
    frame();
    EXPECT_EQ(value(), "abcabcxy");
    key(input::KeyCode::KeyA);
    key(input::KeyCode::KeyX);
    frame();
    EXPECT_EQ(value(), "");
    EXPECT_EQ(*world().resource<UiClipboard>().source->read_text(), "abcabcxy");
}

TEST_F(UiTextInput, ShowsThePreeditUntilItIsCommitted) {
    type("a");
    // A preedit is text still being composed: it is held in the state and enters the value when it
    // is committed.
    send(input::ImeEvent{input::ImeKind::Preedit, "ni", 2, 2});
    frame();
    EXPECT_EQ(value(), "a");
    EXPECT_EQ(state().preedit, "ni");
    send(input::ImeEvent{input::ImeKind::Commit, "你"});
    frame();
    EXPECT_EQ(value(), "a你");
    EXPECT_EQ(state().preedit, "");
}

TEST_F(UiTextInput, TheCaretTakesItsComposingColourWhileAPreeditIsShown) {
    // The drawing resource is added by the test, as the fixture's plugins are used without a
    // renderer.
    world().init_resource<render::RenderWorld>();
    const Color caret{0.1f, 0.9f, 0.2f, 1.0f};
    const Color composing{0.8f, 0.1f, 0.7f, 1.0f};
    world().get_mut<TextInput>(field)->caret_color = caret;
    world().get_mut<TextInput>(field)->composing_caret_color = composing;
    // Counts box quads of exactly the wanted colour. The two test colours are unusual, so that
    // other boxes don't match by chance; quads hold linear colours, hence the conversion.
    const auto carets = [&](const Color& wanted) {
        int count = 0;
        for (const render::UiQuad& quad : world().resource<render::RenderWorld>().ui.quads) {
            count += quad.params.x == static_cast<float>(render::UiQuadKind::Box) &&
                     quad.color == to_linear(wanted);
        }
        return count;
    };
    type("a");
    frame();
    EXPECT_EQ(carets(caret), 1);
    EXPECT_EQ(carets(composing), 0);
    send(input::ImeEvent{input::ImeKind::Preedit, "ni", 2, 2});
    frame();
    EXPECT_EQ(carets(caret), 0);
    EXPECT_EQ(carets(composing), 1);
    send(input::ImeEvent{input::ImeKind::Commit, "\u4f60"});
    frame();
    EXPECT_EQ(carets(caret), 1);
}

TEST_F(UiTextInput, ScrollsToKeepTheCaretInView) {
    world().get_mut<TextInput>(field)->max_chars = 0;
    // Twenty wide letters go well past the 112 px inside the padding, so the text has to scroll
    // for the caret at its end.
    type("WWWWWWWWWWWWWWWWWWWW");
    frame();
    const float scroll = state().scroll;
    EXPECT_GT(scroll, 0.0f);
    key(input::KeyCode::Home);
    frame();
    EXPECT_EQ(state().scroll, 0.0f);
}

TEST_F(UiTextInput, MaskedFieldsShowBulletsAndKeepTheirValueOffTheClipboard) {
    world().get_mut<TextInput>(field)->is_masked = true;
    type("pässword");
    send(input::ImeEvent{input::ImeKind::Preedit, "ni", 2, 2});
    frame();
    EXPECT_EQ(value(), "pässword");
    const detail::ShownText shown = detail::shown_text(*world().get<TextInput>(field), state());
    // One bullet per character: eight for the value and two for the preedit. A bullet takes three
    // bytes, so the preedit covers bytes 24 to 30.
    EXPECT_EQ(shown.text, "••••••••••");
    EXPECT_EQ(shown.preedit_start, 24u);
    EXPECT_EQ(shown.preedit_end, 30u);
    modifiers(true, false);
    key(input::KeyCode::KeyA);
    key(input::KeyCode::KeyC);
    key(input::KeyCode::KeyX);
    frame();
    EXPECT_EQ(value(), "pässword");
    // Neither copy nor cut wrote to the clipboard, and the cut also left the value in place.
    EXPECT_FALSE(world().resource<UiClipboard>().source->read_text().has_value());
}

TEST_F(UiTextInput, ShowsThePlaceholderWhileEmpty) {
    world().init_resource<render::RenderWorld>();
    world().get_mut<TextInput>(field)->placeholder = "E-mail";
    frame();
    auto glyphs = [&] {
        int count = 0;
        for (const render::UiQuad& quad : world().resource<render::RenderWorld>().ui.quads) {
            count += quad.params.x == static_cast<float>(render::UiQuadKind::Glyph);
        }
        return count;
    };
    // One glyph for each character of "E-mail". Once "ab" is typed its two glyphs replace the
    // placeholder's.
    EXPECT_EQ(glyphs(), 6);
    type("ab");
    frame();
    EXPECT_EQ(glyphs(), 2);
}

TEST_F(UiTextInput, APressPutsTheCaretAtTheNearestCharacter) {
    type("Hello");
    frame();
    // The field's text starts 4 px in; "He" ends about 22 px further.
    send(input::CursorMoved{glm::vec2(4.0f + 22.0f, 10.0f)});
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    // The press after the move waits for the next frame.
    frame();
    frame();
    EXPECT_EQ(state().caret, 2u);
    EXPECT_EQ(world().resource<InputFocus>().entity, field);
    send(input::MouseButtonInput{input::mouse_buttons::left, false});
    // Far to the right of the text, where the nearest position is the end, 5.
    send(input::CursorMoved{glm::vec2(110.0f, 10.0f)});
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    // The move after the release waits for the next frame, the press after it for the one
    // after.
    frame();
    frame();
    EXPECT_EQ(state().caret, 2u);
    frame();
    EXPECT_EQ(state().caret, 5u);
}

TEST_F(UiTextInput, ASlowFramesTypingEditsInTheOrderItCame) {
    // All the events below are handled in one update, so the result depends on their order. Typing
    // and Backspace give "ac", Shift and the arrow select the "c", and End without Shift drops
    // that selection before the input method writes.
    world().get_mut<TextInput>(field)->max_chars = 0;
    type("ab");
    key(input::KeyCode::Backspace);
    type("c");
    modifiers(false, true);
    key(input::KeyCode::ArrowLeft);
    modifiers(false, false);
    key(input::KeyCode::End);
    send(input::ImeEvent{input::ImeKind::Preedit, "ni", 2, 2});
    // The window layer reports an input method's commit also as the text it commits.
    send(input::ImeEvent{input::ImeKind::Commit, "你"});
    // Repeats the commit, so it must not be inserted a second time; the "!" after it is new text
    // and must be.
    type("你");
    type("!");
    frame();
    EXPECT_EQ(value(), "ac你!");
    EXPECT_EQ(state().preedit, "");
    EXPECT_EQ(state().anchor, std::nullopt);
}

TEST_F(UiTextInput, AKeyTheFieldTakesIsNoPressForTheRestOfTheFrame) {
    std::vector<std::string> pressed;
    // Runs in the same update as the field's editing and records which presses are still visible
    // to other systems.
    app.add_systems(Update, [&pressed](Res<input::InputState> input) {
        for (const input::KeyCode key : input->keys.pressed_this_frame) {
            pressed.push_back(std::to_string(static_cast<int>(key)));
        }
    });
    // One keystroke arrives as a key press and as text, so both are sent here.
    send(input::KeyboardInput{input::KeyCode::KeyN, input::character_key("n"),
                              input::ButtonState::Pressed});
    type("n");
    key(input::KeyCode::Backspace);
    key(input::KeyCode::F1);
    key(input::KeyCode::Enter);
    frame();
    EXPECT_EQ(pressed,
              (std::vector<std::string>{std::to_string(static_cast<int>(input::KeyCode::F1)),
                                        std::to_string(static_cast<int>(input::KeyCode::Enter))}))
        << "the letter it typed and the Backspace it took are the field's; F1 and Enter are not";
    // Backspace removed the "n" before Enter came, so the submitted text is empty.
    EXPECT_EQ(submitted, (std::vector<std::string>{""}));
}

TEST_F(UiTextInput, UnfocusedFieldsIgnoreTyping) {
    // Takes away the focus that AutoFocus gave the field in the fixture's first frame.
    world().resource<InputFocus>() = InputFocus{};
    type("abc");
    frame();
    EXPECT_EQ(value(), "");
}

}  // namespace text_input_test
}  // namespace
}  // namespace vornhall::ui
