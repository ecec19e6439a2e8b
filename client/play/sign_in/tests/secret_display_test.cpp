// How `show_secret_fields` draws a secret field: dots or plain text split at the caret, the
// blinking caret span and the select-all highlight.

#include <chrono>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/focus.hpp"

#include "client/play/sign_in/secret_field.hpp"

namespace vornhall::sign_in {
namespace {
namespace secret_display_test {

using namespace vornhall::ecs;

// Draws two secret fields in a small app and compares the text and colours that come out. A test
// sets the text, caret, selection, focus or reveal flag in the world, calls `frame()` to move the
// clock and run one update, and then reads the drawn parts; a change shows up only after such a
// frame. Each field is a line of three entities: the text before the caret, the caret span and the
// text after it. The blink phase is also checked directly, without an app.
class SecretDisplay : public ::testing::Test {
protected:
    SecretDisplay() {
        app.add_plugins(MinimalPlugins{});
        // With the manual clock, time moves only by what `frame()` adds, so blink phases do not
        // depend on how fast the test runs.
        clock = &use_manual_clock(app);
        world().insert_resource(SignInScreen{});
        world().insert_resource(ui::InputFocus{});
        app.add_systems(Update, show_secret_fields);
        password = spawn_field(Field::Password);
        confirm = spawn_field(Field::Confirm);
    }

    // The three entities that make up one drawn line, kept so that a test can read them without
    // walking the hierarchy.
    struct Parts {
        Entity dots;
        Entity caret;
        Entity after;
    };

    Entity spawn_field(Field kind) {
        const Entity field = world().spawn(kind, Secret{});
        Parts parts;
        parts.dots = world().spawn(ui::Text{}, Dots{});
        parts.caret = world().spawn(ui::TextSpan{}, ui::TextColor{}, Caret{});
        parts.after = world().spawn(ui::TextSpan{}, ui::TextColor{});
        // The field owns the `Dots` text, and that text owns both spans. The caret is attached
        // before the trailing text because the order of the children is the order in which the
        // line reads.
        EXPECT_TRUE(world().set_parent(parts.dots, field));
        EXPECT_TRUE(world().set_parent(parts.caret, parts.dots));
        EXPECT_TRUE(world().set_parent(parts.after, parts.dots));
        parts_of[field] = parts;
        return field;
    }

    World& world() { return app.world(); }
    /// Advances the clock by `seconds` (in steps the clock accepts) and runs a frame.
    void frame(double seconds = 0.01) {
        // The cast cuts the value down to whole ticks of `Duration`, so an advance can be a
        // fraction of a tick shorter than asked. Tests therefore stay clear of the exact moments
        // at which the caret changes.
        const auto step =
            std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
        clock->advance(step);
        app.update();
    }
    double now() { return world().resource<Time>().elapsed_secs(); }
    void focus(Entity entity) { world().resource<ui::InputFocus>().entity = entity; }
    Secret& secret(Entity field) { return *world().get_mut<Secret>(field); }

    /// The drawn line as "before|after" (the caret span's text in the middle).
    std::string line(Entity field) {
        // Expects a field made by `spawn_field`. For another entity, `operator[]` would add an
        // empty `Parts` to the map, and the lookups below would run on entities that belong to no
        // line.
        const Parts& parts = parts_of[field];
        return world().get<ui::Text>(parts.dots)->value +
               world().get<ui::TextSpan>(parts.caret)->value +
               world().get<ui::TextSpan>(parts.after)->value;
    }
    std::string before(Entity field) { return world().get<ui::Text>(parts_of[field].dots)->value; }
    std::string after(Entity field) {
        return world().get<ui::TextSpan>(parts_of[field].after)->value;
    }
    ui::Color text_color(Entity field) {
        return world().get<ui::TextColor>(parts_of[field].dots)->color;
    }
    ui::Color caret_color(Entity field) {
        return world().get<ui::TextColor>(parts_of[field].caret)->color;
    }

    App app;
    ManualClock* clock = nullptr;
    Entity password;
    Entity confirm;
    std::map<Entity, Parts> parts_of;
};

TEST_F(SecretDisplay, DotsSplitAtTheCaretAroundTheCaretSpan) {
    secret(password).text = "h\u00e9llo";
    secret(password).caret = 2;
    focus(password);
    frame();
    EXPECT_EQ(before(password), "\u2022\u2022");
    EXPECT_EQ(world().get<ui::TextSpan>(parts_of[password].caret)->value, "|");
    EXPECT_EQ(after(password), "\u2022\u2022\u2022");
    EXPECT_EQ(text_color(password), secret_colors::text);
    EXPECT_EQ(caret_color(password), secret_colors::caret);
}

TEST_F(SecretDisplay, AnUnfocusedFieldShowsNoCaretEvenWhenSelected) {
    secret(password).text = "abc";
    secret(password).caret = 1;
    secret(password).all_selected = true;
    focus(confirm);
    frame();
    // With no "|" between the dots, the caret span must be empty as well as transparent. The
    // selection has no effect on the colour while the focus is elsewhere.
    EXPECT_EQ(line(password), "\u2022\u2022\u2022");
    EXPECT_EQ(text_color(password), secret_colors::text);
    EXPECT_EQ(caret_color(password), ui::transparent);
    // The focused empty confirmation shows only its caret.
    EXPECT_EQ(line(confirm), "|");
}

TEST_F(SecretDisplay, RevealShowsThePlainTextOfEveryFieldWithTheCaretInPlace) {
    secret(password).text = "a\u00e9b";
    secret(password).caret = 2;
    secret(confirm).text = "xyz";
    secret(confirm).caret = 1;
    focus(password);
    world().resource<SignInScreen>().reveal = true;
    frame();
    EXPECT_EQ(line(password), "a\u00e9|b");
    EXPECT_EQ(line(confirm), "xyz");
    // An unfocused field is still split at its own caret, with nothing drawn in the gap. The
    // joined line alone would not show this.
    EXPECT_EQ(before(confirm), "x");
    world().resource<SignInScreen>().reveal = false;
    frame();
    EXPECT_EQ(line(password), "\u2022\u2022|\u2022");
}

TEST_F(SecretDisplay, ASelectionIsDrawnWholeInTheHighlightWithNoCaret) {
    secret(password).text = "abcd";
    secret(password).caret = 1;
    secret(password).all_selected = true;
    focus(password);
    frame();
    // The caret at 1 does not split a selected text: the four dots go into the first part, and the
    // other two are emptied.
    EXPECT_EQ(before(password), "\u2022\u2022\u2022\u2022");
    EXPECT_EQ(after(password), "");
    EXPECT_EQ(world().get<ui::TextSpan>(parts_of[password].caret)->value, "");
    EXPECT_EQ(text_color(password), secret_colors::selected);
    // The trailing span is empty here but must take the highlight too, so the line has one colour
    // throughout.
    EXPECT_EQ(world().get<ui::TextColor>(parts_of[password].after)->color,
              secret_colors::selected);
    EXPECT_EQ(caret_color(password), ui::transparent);
}

TEST_F(SecretDisplay, TheCaretBlinksFromTheLastEdit) {
    focus(password);
    // Moves the clock off zero before the edit, so a blink counted from the start of the app
    // instead of from `edited_at` would be out of phase and fail below.
    frame(0.2);
    secret(password).edited_at = now();
    // Visible for 0.53 s, hidden for 0.53 s, and so on.
    struct Step {
        double advance;
        bool visible;
    };
    // The advances add up to 0, 0.25, 0.50, 0.54, 0.78, 1.02, 1.07 and 1.31 s after the edit. The
    // caret goes out between 0.50 and 0.54 and comes back between 1.02 and 1.07, on either side of
    // 0.53 and 1.06.
    const Step steps[] = {{0.0, true},  {0.25, true},  {0.25, true}, {0.04, false},
                          {0.24, false}, {0.24, false}, {0.05, true}, {0.24, true}};
    double elapsed = 0.0;
    for (const Step& step : steps) {
        frame(step.advance);
        elapsed += step.advance;
        EXPECT_EQ(caret_color(password) == secret_colors::caret, step.visible)
            << "at " << elapsed << " s";
        // Blinking changes the colour alone. If the "|" were taken out while hidden, the text
        // after it would shift with each blink.
        EXPECT_EQ(world().get<ui::TextSpan>(parts_of[password].caret)->value, "|");
    }
}

TEST(CaretBlink, PhaseTable) {
    // The time since the edit is divided into stretches of 0.53 s, and the even ones are visible:
    // 0.52 s is in stretch 0, 0.54 s and 1.05 s are in stretch 1, and 1.07 s is in stretch 2.
    EXPECT_TRUE(is_caret_visible(10.0, 10.0));
    EXPECT_TRUE(is_caret_visible(10.52, 10.0));
    EXPECT_FALSE(is_caret_visible(10.54, 10.0));
    EXPECT_FALSE(is_caret_visible(11.05, 10.0));
    EXPECT_TRUE(is_caret_visible(11.07, 10.0));
    // A clock behind the edit time still blinks in the same rhythm.
    EXPECT_FALSE(is_caret_visible(9.5, 10.0));
    // The stretches continue below zero: -0.5 s lies in stretch -1, which is hidden, and -1.0 s in
    // stretch -2, which is visible. Rounding toward zero instead of down would put -0.5 s in
    // stretch 0 and show the caret.
    EXPECT_TRUE(is_caret_visible(9.0, 10.0));
}

TEST_F(SecretDisplay, ASteadyFieldIsNotRewritten) {
    secret(password).text = "abc";
    secret(password).caret = 3;
    // A selected field keeps its caret transparent, so no blink can cause a rightful colour write
    // during the counted frames.
    secret(password).all_selected = true;
    focus(password);
    frame();
    // The frame above does the first drawing, so the three counted here start from a settled line.
    // Searching for "Text" also matches `TextSpan` and `TextColor`, which covers the three parts.
    const FrameWrites writes = count_frame_writes(app, 3);
    EXPECT_EQ(writes.describe().find("Text"), std::string::npos) << writes.describe();
}

TEST_F(SecretDisplay, NothingIsDrawnWithoutTheUiFocus) {
    world().remove_resource<ui::InputFocus>();
    secret(password).text = "abc";
    frame();
    // The parts still hold the empty strings they were spawned with: without the focus resource,
    // the text set above never reaches them.
    EXPECT_EQ(line(password), "");
}

}  // namespace secret_display_test
}  // namespace
}  // namespace vornhall::sign_in
