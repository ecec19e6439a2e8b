// `focus_field`, `update_tab_order` and `color_field_borders` on a form of the four fields.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/play/sign_in/field_focus.hpp"

namespace vornhall::sign_in {
namespace {
namespace field_focus_test {

using namespace vornhall::ecs;

// Holds the four fields and runs the three systems as a chain, so a focus moved by the first
// already shows in the border colours of the same frame.
class FieldFocus : public ::testing::Test {
protected:
    FieldFocus() {
        app.add_plugins(MinimalPlugins{});
        world().insert_resource(SignInScreen{});
        world().insert_resource(ui::InputFocus{});
        app.add_systems(Update, chain(focus_field, update_tab_order, color_field_borders));
        // Both arrays are indexed by the number of the `Field`, so its four values have to stay
        // within 0 to 3.
        for (Field kind : {Field::Email, Field::DisplayName, Field::Password, Field::Confirm}) {
            // The border belongs to a separate box entity, which the field names through its
            // `FieldBox`. The colouring has to follow that link.
            const Entity box = world().spawn(ui::BorderColor{});
            const auto at = static_cast<std::size_t>(kind);
            boxes[at] = box;
            // The e-mail and the name are ordinary text inputs, while both passwords are `Secret`
            // fields. Helpers and systems have to handle the two kinds apart.
            if (kind == Field::Email || kind == Field::DisplayName) {
                fields[at] = world().spawn(kind, ui::TextInput{}, FieldBox{box});
            } else {
                fields[at] = world().spawn(kind, Secret{}, FieldBox{box});
            }
        }
        app.update();
    }

    World& world() { return app.world(); }
    Entity field(Field kind) { return fields[static_cast<std::size_t>(kind)]; }
    /// The screen, marked changed as a system's write would.
    SignInScreen& screen() { return *world().resource_mut<SignInScreen>(); }
    Entity focused() { return world().resource<ui::InputFocus>().entity; }
    void focus(Field kind) { world().resource<ui::InputFocus>().entity = field(kind); }
    void fill(Field kind, std::string text) {
        // A field without a `TextInput` is taken to be a secret one. Only the text is set here, so
        // a secret field's caret and selection stay as they were.
        if (Mut<ui::TextInput> input = world().get_mut<ui::TextInput>(field(kind))) {
            input->value = std::move(text);
        } else {
            world().get_mut<Secret>(field(kind))->text = std::move(text);
        }
    }
    const Secret& secret(Field kind) { return *world().get<Secret>(field(kind)); }
    std::optional<int> tab_index(Field kind) {
        // A field that is left out of the tab order has no `TabIndex` at all, which is given back
        // as no value.
        const ui::TabIndex* index = world().get<ui::TabIndex>(field(kind));
        return index ? std::optional<int>(index->value) : std::nullopt;
    }
    ui::Color border(Field kind) {
        const ui::BorderColor* color =
            world().get<ui::BorderColor>(boxes[static_cast<std::size_t>(kind)]);
        // The four sides are checked to be alike, so the left one can stand for the whole border.
        EXPECT_EQ(color->left, color->right);
        EXPECT_EQ(color->left, color->top);
        EXPECT_EQ(color->left, color->bottom);
        return color->left;
    }
    void switch_mode(FormMode mode) {
        screen().mode = mode;
        // The mode alone moves no focus. This flag asks for it, and the next frame uses it up.
        screen().refocus = true;
        app.update();
    }

    App app;
    std::array<Entity, 4> fields;
    std::array<Entity, 4> boxes;
};

TEST_F(FieldFocus, TabIndexesFollowTheModesFields) {
    struct Case {
        FormMode mode;
        std::array<std::optional<int>, 4> indexes;
    };
    // The indexes are the fields' own numbers and are not closed up: in SignIn the password keeps
    // 2 although 1 is gone. Going through SignIn between the two full modes tests both taking
    // indexes away and giving them back.
    const std::vector<Case> cases{
        {FormMode::CreateAccount, {0, 1, 2, 3}},
        {FormMode::SignIn, {0, std::nullopt, 2, std::nullopt}},
        {FormMode::SaveProgress, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        screen().mode = c.mode;
        app.update();
        for (Field kind : {Field::Email, Field::DisplayName, Field::Password, Field::Confirm}) {
            EXPECT_EQ(tab_index(kind), c.indexes[static_cast<std::size_t>(kind)])
                << "mode " << static_cast<int>(c.mode) << ", field " << static_cast<int>(kind);
        }
    }
}

// A missing index is not noticed while the screen is unchanged. Any marked change of the screen,
// here just an error text, makes the system put it back.
TEST_F(FieldFocus, TabIndexesAreOnlyLookedAtWhenTheScreenChanges) {
    world().remove<ui::TabIndex>(field(Field::Email));
    app.update();
    EXPECT_EQ(tab_index(Field::Email), std::nullopt);
    screen().error = "Something.";
    app.update();
    EXPECT_EQ(tab_index(Field::Email), 0);
}

// Fields are tried in the order e-mail, name, password, confirmation, and those the mode hides are
// passed over.
TEST_F(FieldFocus, AModeSwitchFocusesTheFirstEmptyShownField) {
    switch_mode(FormMode::SignIn);
    EXPECT_EQ(focused(), field(Field::Email));
    // The request is used up, so later frames leave the player's own choice of focus alone.
    EXPECT_FALSE(screen().refocus);

    fill(Field::Email, "me@example.com");
    switch_mode(FormMode::CreateAccount);
    EXPECT_EQ(focused(), field(Field::DisplayName));

    fill(Field::DisplayName, "Me");
    switch_mode(FormMode::SaveProgress);
    EXPECT_EQ(focused(), field(Field::Password));

    fill(Field::Password, "secret");
    switch_mode(FormMode::CreateAccount);
    EXPECT_EQ(focused(), field(Field::Confirm));

    // Back to SignIn: DisplayName is hidden and skipped though it is empty.
    fill(Field::DisplayName, "");
    // The password is now the first empty field that is shown. The confirmation is empty too, but
    // SignIn hides it.
    fill(Field::Password, "");
    switch_mode(FormMode::SignIn);
    EXPECT_EQ(focused(), field(Field::Password));
}

TEST_F(FieldFocus, LeavingCreateAccountWithTheFilledFormFocusedOnConfirmFocusesNothing) {
    switch_mode(FormMode::CreateAccount);
    for (Field kind : {Field::Email, Field::DisplayName, Field::Password, Field::Confirm}) {
        fill(kind, "x");
    }
    // The focused field is about to be hidden, and no shown field is empty. The focus must not
    // stay on a field the player can't see, so it goes to none.
    focus(Field::Confirm);
    switch_mode(FormMode::SignIn);
    EXPECT_EQ(focused(), Entity::null());
    EXPECT_EQ(tab_index(Field::Confirm), std::nullopt);
}

// With nothing left to fill in, the focus stays where it is as long as its field is still shown.
TEST_F(FieldFocus, EveryShownFieldFilledKeepsTheFocus) {
    fill(Field::Email, "me@example.com");
    fill(Field::Password, "secret");
    focus(Field::Email);
    switch_mode(FormMode::SignIn);
    EXPECT_EQ(focused(), field(Field::Email));
}

TEST_F(FieldFocus, TextStillBeingComposedCountsAsEmpty) {
    // Only the text being composed is set, while the value itself stays empty. If it counted as
    // filled, no shown field would be empty and the focus would stay on the password.
    world().get_mut<ui::TextInputState>(field(Field::Email))->preedit = "\u3042";
    fill(Field::Password, "secret");
    focus(Field::Password);
    switch_mode(FormMode::SignIn);
    EXPECT_EQ(focused(), field(Field::Email));
}

// A blamed password empties the confirmation too, while a blamed confirmation leaves the password
// standing. Ordinary text inputs keep their text even when they are blamed.
TEST_F(FieldFocus, AnErrorClearsTheBlamedSecretFieldsAndFocusesTheBlamedField) {
    struct Case {
        Field blamed;
        bool password_cleared;
        bool confirm_cleared;
    };
    const std::vector<Case> cases{
        {Field::Password, true, true},
        {Field::Confirm, false, true},
        {Field::Email, false, false},
        {Field::DisplayName, false, false},
    };
    for (const Case& c : cases) {
        screen().mode = FormMode::CreateAccount;
        for (Field kind : {Field::Email, Field::DisplayName, Field::Password, Field::Confirm}) {
            fill(kind, "text");
        }
        for (Field kind : {Field::Password, Field::Confirm}) {
            // The caret and the selection get values other than their defaults, so that the reset
            // can be seen.
            world().get_mut<Secret>(field(kind))->caret = 2;
            world().get_mut<Secret>(field(kind))->all_selected = true;
        }
        // The focus starts on the e-mail, so in the other three rows it has to move to the blamed
        // field.
        focus(Field::Email);
        screen().error_field = c.blamed;
        screen().refocus = true;
        app.update();
        const int blamed = static_cast<int>(c.blamed);
        EXPECT_EQ(focused(), field(c.blamed)) << blamed;
        // The blame outlasts the focus change, which keeps the error border in place.
        EXPECT_EQ(screen().error_field, c.blamed) << blamed;
        EXPECT_FALSE(screen().refocus) << blamed;
        EXPECT_EQ(secret(Field::Password).text.empty(), c.password_cleared) << blamed;
        EXPECT_EQ(secret(Field::Confirm).text.empty(), c.confirm_cleared) << blamed;
        if (c.confirm_cleared) {
            // The caret has to go back with the text: left at 2, it would lie beyond the end of an
            // empty string.
            EXPECT_EQ(secret(Field::Confirm).caret, 0u) << blamed;
            EXPECT_FALSE(secret(Field::Confirm).all_selected) << blamed;
        }
        EXPECT_EQ(world().get<ui::TextInput>(field(Field::Email))->value, "text") << blamed;
    }
}

// An error mark by itself neither moves the focus nor empties a field. Both wait for `refocus`, so
// the text typed here survives.
TEST_F(FieldFocus, WithoutRefocusNothingMoves) {
    focus(Field::Password);
    screen().error_field = Field::Email;
    fill(Field::Password, "kept");
    app.update();
    EXPECT_EQ(focused(), field(Field::Password));
    EXPECT_EQ(secret(Field::Password).text, "kept");
}

// The error colour wins over the focus colour, and a field with neither gets the plain one.
TEST_F(FieldFocus, BordersShowErrorThenFocusThenPlain) {
    focus(Field::Password);
    app.update();
    EXPECT_EQ(border(Field::Password), border_colors::focused);
    EXPECT_EQ(border(Field::Email), border_colors::plain);

    screen().error_field = Field::Password;
    app.update();
    EXPECT_EQ(border(Field::Password), border_colors::error);

    // Moving the focus away does not take the error colour off the password.
    focus(Field::Email);
    app.update();
    EXPECT_EQ(border(Field::Password), border_colors::error);
    EXPECT_EQ(border(Field::Email), border_colors::focused);
    EXPECT_EQ(border(Field::Confirm), border_colors::plain);
    // The plain numbers pin the constants themselves, which comparing with `border_colors` alone
    // could not do.
    EXPECT_EQ(border(Field::Confirm), ui::srgba(0.35f, 0.32f, 0.25f));
    EXPECT_EQ(border(Field::Email), ui::srgba(0.62f, 0.5f, 0.25f));
    EXPECT_EQ(border(Field::Password), ui::srgba(1.0f, 0.35f, 0.3f));

    // Once the colours are right, further frames must not write them again, or the boxes would
    // count as changed in every frame.
    const FrameWrites writes = count_frame_writes(app, 2);
    EXPECT_EQ(writes.describe().find("BorderColor"), std::string::npos) << writes.describe();
}

TEST_F(FieldFocus, ABoxWithoutABorderColourGetsOne) {
    // Box 0 is the one of the e-mail field. The screen has not changed, so the colouring can't
    // wait for a change of the screen to notice the missing component.
    world().remove<ui::BorderColor>(boxes[0]);
    app.update();
    EXPECT_EQ(border(Field::Email), border_colors::plain);
}

}  // namespace field_focus_test
}  // namespace
}  // namespace vornhall::sign_in
