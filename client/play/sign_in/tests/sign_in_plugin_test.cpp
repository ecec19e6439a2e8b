// The sign-in plugin and the screen's set-up: the strict order of the screen's systems and
// their gate, the resources it keeps, fresh records on every visit, the two openings and
// the form's tree.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/text_input.hpp"

#include "client/play/sign_in/tests/fixture.hpp"

namespace vornhall::sign_in {
namespace {
namespace sign_in_plugin_test {

using namespace ecs;
using testing::ScreenApp;

// These tests drive the sign-in screen through a small app: a test sets resources, clicks or
// queues input events, steps frames, then reads the outcome from the screen record, the entity
// tree and the shown texts. A test builds its own app, so nothing carries over between them. Many
// first step past loading, because a normal visit begins in Start and reaches Idle with a visible
// form only later. Others count single frames, where the frame in which something happens is the
// thing under test.
TEST(SignInPlugin, RunsTheScreenSystemsStrictlyInOrder) {
    ScreenApp screen;
    const std::vector<std::string> expected = {
        "submit_on_enter",      "run_form_action",      "poll_account_call", "watch_caps_lock",
        "finish_paste",         "focus_field",          "show_form_state",   "update_tab_order",
        "show_waiting_buttons", "show_download_button", "show_forgot_link",  "show_secret_fields",
        "update_hints",         "color_field_borders",
    };
    std::vector<std::string> order = screen.app.schedule_order(Update);
    // Systems from other plugins are dropped, so they may run in between without failing the test.
    // Whole lists are compared afterwards, so a missing name, a repeated one or a swapped pair
    // still shows.
    std::erase_if(order, [&](const std::string& name) {
        return std::find(expected.begin(), expected.end(), name) == expected.end();
    });
    EXPECT_EQ(order, expected);
}

// The gate is proved by leaving work lying about: if a system of the screen ran in the lobby, it
// would pick up the action or move the status on.
TEST(SignInPlugin, NoScreenSystemRunsOutsideSignIn) {
    ScreenApp screen;
    screen.step_past_loading();
    screen.request(base::AppState::Lobby);
    screen.step();
    ASSERT_EQ(screen.state(), base::AppState::Lobby);
    // Planted only after the lobby is reached, so the state change itself cannot disturb these
    // values. Three frames then give a wrongly running system time to act.
    screen.screen().action = FormAction::ForgotPassword;
    screen.screen().status = Start{};
    screen.step(3);
    EXPECT_EQ(screen.screen().action, FormAction::ForgotPassword);
    EXPECT_TRUE((std::holds_alternative<Start>(screen.screen().status)));
    EXPECT_TRUE(screen.opener->opened.empty());
}

TEST(SignInPlugin, KeepsTheResourcesAlreadyPresent) {
    // Locals are destroyed in reverse order, so the folder declared first outlives both apps.
    account::testing::ConfigFolder config;
    App app;
    app.add_plugins(MinimalPlugins{});
    // The values put in before the plugin differ from what the plugin supplies by itself: an empty
    // error, an unknown caps lock and an idle update. An overwrite by the plugin would therefore
    // show.
    SignInScreen kept;
    kept.error = "kept";
    app.insert_resource(std::move(kept));
    app.insert_resource(CapsLock{true});
    app.insert_resource(base::UpdateStatus::failed("disk full"));
    app.insert_resource(base::DownloadOffer{"https://example.test/download/Vornhall.exe"});
    base::add_app_states(app);
    app.add_plugins(SignInPlugin{});
    EXPECT_EQ(app.world().resource<SignInScreen>().error, "kept");
    EXPECT_EQ(app.world().resource<CapsLock>().on, std::optional(true));
    EXPECT_EQ(app.world().resource<base::UpdateStatus>().failure, "disk full");
    EXPECT_EQ(app.world().resource<base::DownloadOffer>().address,
              "https://example.test/download/Vornhall.exe");

    // The other half of the rule: with nothing inserted beforehand, the plugin must supply the
    // resources itself. Caps lock starts as nullopt, which is distinct from a known "off".
    App bare;
    bare.add_plugins(MinimalPlugins{});
    base::add_app_states(bare);
    bare.add_plugins(SignInPlugin{});
    EXPECT_TRUE(bare.world().has_resource<SignInScreen>());
    EXPECT_EQ(bare.world().resource<CapsLock>().on, std::nullopt);
    EXPECT_EQ(bare.world().resource<base::UpdateStatus>(), base::UpdateStatus::idle());
}

TEST(SignInPlugin, EveryVisitStartsFromAFreshScreen) {
    ScreenApp screen;
    screen.step_past_loading();
    // Checked first because the test needs a visit that had settled. The error, mode and status
    // changed below are the three values the second visit must show reset.
    ASSERT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    screen.screen().error = "Wrong e-mail or password.";
    screen.screen().mode = FormMode::CreateAccount;
    // A call still held when the screen is left is abandoned with its record.
    screen.screen().status =
        Calling{testing::endless_call<account::CallResult<account::SignedIn>>()};
    // The entity is remembered before leaving, since afterwards there is no form to look up. The
    // old entity must be dead, and the query shows that no other form took its place in the lobby.
    const Entity first_form = screen.single<Form>();
    screen.request(base::AppState::Lobby);
    screen.step();
    EXPECT_FALSE(screen.world().is_alive(first_form));
    EXPECT_TRUE((screen.world().query<Entity, With<Form>>().is_empty()));
    screen.request(base::AppState::SignIn);
    // A new visit goes through loading again, so the status is Idle only after this. The single
    // form counted at the end shows that the second visit did not add to leftovers from the first.
    screen.step_past_loading();
    EXPECT_TRUE(screen.screen().error.empty());
    EXPECT_EQ(screen.screen().mode, FormMode::SignIn);
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_EQ(screen.count<Form>(), 1u);
}

TEST(SignInSetUp, NormalOpeningShowsTheBusyTextWhileTheUpdateRuns) {
    ScreenApp screen;
    // The text rounds nothing away here: 2,500,000 of 10,000,000 bytes is 25%, and a megabyte
    // counts as 1,000,000 bytes, giving 2.5 and 10.0. With 1,048,576 bytes it would read 2.4 of
    // 9.5.
    screen.world().insert_resource(base::UpdateStatus::downloading(2'500'000, 10'000'000));
    screen.step(2);
    EXPECT_TRUE(std::holds_alternative<Start>(screen.screen().status));
    EXPECT_EQ(screen.screen().mode, FormMode::SignIn);
    EXPECT_TRUE(screen.is_hidden(screen.single<Form>()));
    EXPECT_FALSE(screen.is_hidden(screen.single<Busy>()));
    EXPECT_EQ(screen.text_of<Busy>(), "Updating the game\u2026 25% (2.5 of 10.0 MB)");

    // The busy text follows the update even though the screen does not change.
    screen.world().insert_resource(base::UpdateStatus::restarting());
    screen.step();
    EXPECT_EQ(screen.text_of<Busy>(), "Restarting the game\u2026");

    // An idle update is what lets the opening go on: until then the status stays at Start and the
    // form stays hidden behind the busy text.
    screen.world().insert_resource(base::UpdateStatus::idle());
    screen.step_past_loading();
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_FALSE(screen.is_hidden(screen.single<Form>()));
    EXPECT_TRUE(screen.is_hidden(screen.single<Busy>()));
}

TEST(SignInSetUp, AFailedUpdateIsNotedBeforeTheFormShows) {
    ScreenApp screen;
    // One frame is enough for the note to appear. The stored reason, "disk full", is not part of
    // the text the player sees.
    screen.world().insert_resource(base::UpdateStatus::failed("disk full"));
    screen.step();
    EXPECT_EQ(screen.text_of<ErrorLine>(),
              "Couldn't update the game. Download the new version below, or play on while the "
              "server still lets this one in.");
}

// Builds a signed-in session in which only the e-mail varies: nullopt makes the account a guest,
// an address makes it a full account. The set-up tests use this difference to choose between the
// two openings.
account::Session session_of(std::optional<std::string> email) {
    account::Session session;
    session.token = "secret-token";
    session.expires_at = 4'102'444'800;
    session.account.display_name = "Wanderer";
    session.account.email = std::move(email);
    session.server = account::server_origin("http://127.0.0.1:9");
    return session;
}

TEST(SignInSetUp, AGuestSavingProgressGetsTheSaveFormAtOnce) {
    ScreenApp screen;
    screen.world().insert_resource(session_of(std::nullopt));
    screen.world().insert_resource(SaveGuest{});
    // A single step must do it all: this opening goes straight to Idle with the form visible,
    // without the wait in Start that a normal opening has.
    screen.step();
    EXPECT_EQ(screen.screen().mode, FormMode::SaveProgress);
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    // The request is used up by the opening. If it stayed, it would still be there on the next
    // visit.
    EXPECT_FALSE(screen.world().has_resource<SaveGuest>());
    EXPECT_FALSE(screen.is_hidden(screen.single<Form>()));
    EXPECT_EQ(screen.text_of<Heading>(), "Save Your Progress");
}

// SaveGuest alone is not enough: it needs a session whose account has no e-mail. With a full
// account, or with no session at all, the screen opens in SignIn mode, and the request is still
// removed.
TEST(SignInSetUp, SaveGuestWithAFullAccountOpensNormally) {
    ScreenApp screen;
    screen.world().insert_resource(session_of("ann@example.test"));
    screen.world().insert_resource(SaveGuest{});
    screen.step();
    EXPECT_EQ(screen.screen().mode, FormMode::SignIn);
    EXPECT_FALSE(screen.world().has_resource<SaveGuest>());

    ScreenApp without_session;
    without_session.world().insert_resource(SaveGuest{});
    without_session.step();
    EXPECT_EQ(without_session.screen().mode, FormMode::SignIn);
    EXPECT_FALSE(without_session.world().has_resource<SaveGuest>());
}

TEST(SignInForm, RowsInOrderWithTabIndicesTheEmailFocusedAndOneRevealButton) {
    ScreenApp screen;
    // NOTE: the auto-focus is taken in the frame after the screen is spawned.
    screen.step(2);
    World& world = screen.world();
    std::vector<Field> rows;
    // Walks the form's children in tree order, which is the order of the rows. Children without a
    // FieldRow, such as other parts of the form, are skipped.
    for (Entity child : world.children_of(screen.single<Form>())) {
        if (const FieldRow* row = world.get<FieldRow>(child)) {
            rows.push_back(row->field);
        }
    }
    EXPECT_EQ(rows, (std::vector<Field>{Field::Email, Field::DisplayName, Field::Password,
                                        Field::Confirm}));
    for (Field kind : rows) {
        const Entity field = screen.field(kind);
        // A missing field ends the test here, because the checks below look up its components and
        // follow its box.
        ASSERT_FALSE(field.is_null());
        const FieldBox* box = world.get<FieldBox>(field);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(world.parent_of(field), box->box);
        // The two password fields keep their text in Secret and must not carry a TextInput as
        // well; the other two are the reverse.
        const bool is_secret = kind == Field::Password || kind == Field::Confirm;
        EXPECT_EQ(world.has<Secret>(field), is_secret);
        EXPECT_EQ(world.has<ui::TextInput>(field), !is_secret);
    }
    // Tab visits the fields the mode shows, in the order of their kinds.
    const auto tab_index = [&](Field kind) -> std::optional<int> {
        const ui::TabIndex* index = world.get<ui::TabIndex>(screen.field(kind));
        return index != nullptr ? std::optional(index->value) : std::nullopt;
    };
    EXPECT_EQ(tab_index(Field::Email), 0);
    EXPECT_EQ(tab_index(Field::DisplayName), std::nullopt);
    // The index is the field's kind, not its place among the visible fields: Password is the
    // second one shown but keeps 2, leaving a gap where DisplayName would be.
    EXPECT_EQ(tab_index(Field::Password), 2);
    EXPECT_EQ(tab_index(Field::Confirm), std::nullopt);
    EXPECT_EQ(world.get<ui::TextInput>(screen.field(Field::Email))->max_chars, 254u);
    EXPECT_EQ(world.get<ui::TextInput>(screen.field(Field::DisplayName))->max_chars, 16u);
    EXPECT_EQ(world.resource<ui::InputFocus>().entity, screen.field(Field::Email));

    // Only the Password box holds the reveal button.
    const Entity reveal_label = screen.single<RevealLabel>();
    const Entity reveal_button = world.parent_of(reveal_label);
    EXPECT_TRUE(world.has<toolkit::UiButton>(reveal_button));
    EXPECT_EQ(world.parent_of(reveal_button),
              world.get<FieldBox>(screen.field(Field::Password))->box);

    // A secret field shows its text through one text with the caret span and the rest.
    const Entity password = screen.field(Field::Password);
    // The sizes are asserted before the children are indexed, so a wrong tree fails here and is
    // not read out of bounds.
    ASSERT_EQ(world.children_of(password).size(), 1u);
    const Entity dots = world.children_of(password)[0];
    EXPECT_TRUE(world.has<Dots>(dots));
    ASSERT_EQ(world.children_of(dots).size(), 2u);
    EXPECT_TRUE(world.has<Caret>(world.children_of(dots)[0]));
    EXPECT_TRUE(world.has<ui::TextSpan>(world.children_of(dots)[1]));

    // Every label inside a button lets the click through to the button.
    for (auto [label, parent] : world.query<Entity, const Parent&, With<ui::Text>>()) {
        if (world.has<toolkit::UiButton>(parent.entity)) {
            EXPECT_EQ(*world.get<ui::Pickable>(label), ui::Pickable::ignore());
        }
    }
    EXPECT_EQ(screen.count<Hint>(), 4u);
    EXPECT_EQ(screen.count<FormButton>(), 4u);

    // This mode shows all four fields, so the gaps fill in while Email and Password keep their
    // numbers. Focus must also stay on Email through the change.
    screen.change_screen().mode = FormMode::CreateAccount;
    screen.step();
    for (Field kind : rows) {
        EXPECT_EQ(tab_index(kind), static_cast<int>(kind));
    }
    EXPECT_EQ(world.resource<ui::InputFocus>().entity, screen.field(Field::Email));
}

TEST(SignInForm, RevealFlipsAndFocusesThePassword) {
    ScreenApp screen;
    screen.step(2);
    // The click goes to the label's parent, since the label is only text inside the button.
    const Entity reveal = screen.world().parent_of(screen.single<RevealLabel>());
    screen.click(reveal);
    screen.step();
    EXPECT_TRUE(screen.screen().reveal);
    EXPECT_EQ(screen.text_of<RevealLabel>(), "Hide");
    EXPECT_EQ(screen.world().resource<ui::InputFocus>().entity, screen.field(Field::Password));
    screen.click(reveal);
    screen.step();
    EXPECT_FALSE(screen.screen().reveal);
    EXPECT_EQ(screen.text_of<RevealLabel>(), "Show");
    // Hiding the password again must leave the focus where showing it put it, so typing can go on.
    EXPECT_EQ(screen.world().resource<ui::InputFocus>().entity, screen.field(Field::Password));
}

TEST(SignInForm, TwoClicksBeforeTheActionRunsLeaveTheSecond) {
    ScreenApp screen;
    screen.step_past_loading();
    // No frame is stepped between the clicks, so nothing consumes the action. It holds one value
    // and not a queue: the switch click replaces the pending submit, and so on down the buttons.
    screen.click(screen.named("sign-in submit"));
    screen.click(screen.named("sign-in switch"));
    EXPECT_EQ(screen.screen().action, FormAction::Switch);
    screen.click(screen.named("sign-in forgot password"));
    EXPECT_EQ(screen.screen().action, FormAction::ForgotPassword);
    screen.click(screen.named("sign-in guest"));
    EXPECT_EQ(screen.screen().action, FormAction::PlayAsGuest);
    screen.click(screen.named("sign-in download"));
    EXPECT_EQ(screen.screen().action, FormAction::Download);
}

TEST(SignInForm, AClickOnAButtonsLabelPressesTheButton) {
    ScreenApp screen;
    // NOTE: the form shows only once the stored session has been read, off the frame loop,
    // which on a loaded machine can take longer than a few frames.
    screen.step_past_loading();
    screen.step(2);
    ASSERT_EQ(screen.screen().mode, FormMode::SignIn);
    const glm::vec2 at =
        screen.world().get<ui::ComputedNode>(screen.single<SwitchLabel>())->position;
    // The reference is held across the steps below, so it relies on the resource staying in place
    // between frames. Move, press and release go in separate frames, like a real click, with the
    // cursor already over the label when the button goes down.
    auto& pending = screen.world().resource<input::PendingInput>().events;
    pending.push_back(input::CursorMoved{at});
    screen.step();
    pending.push_back(input::MouseButtonInput{input::mouse_buttons::left, true});
    screen.step();
    pending.push_back(input::MouseButtonInput{input::mouse_buttons::left, false});
    screen.step();
    EXPECT_EQ(screen.screen().mode, FormMode::CreateAccount);
    EXPECT_EQ(screen.text_of<SubmitLabel>(), "Create Account");
}

TEST(SignInForm, SetTextsLeavesEqualTextsUnchanged) {
    ScreenApp screen;
    // NOTE: the stored session is read off the frame loop; once it lands the form changes its
    // texts, which must not fall within the frames counted as idle.
    screen.step_past_loading();
    screen.step(2);
    // Counts component and resource writes over five frames without input. A system that sets a
    // text again to the same value would appear here, although nothing on the screen looks
    // different.
    const FrameWrites idle = count_frame_writes(screen.app, 5);
    // Names are matched by part, so "Text" covers every type with that word in its name. On
    // failure the full list of writes is printed.
    for (const auto& [name, count] : idle.by_type) {
        EXPECT_TRUE(name.find("Text") == std::string_view::npos &&
                    name.find("SignInScreen") == std::string_view::npos &&
                    name.find("UiButton") == std::string_view::npos)
            << idle.describe();
    }
}

TEST(SignInForm, KeysTypeIntoTheFocusedSecretField) {
    ScreenApp screen;
    screen.step(2);
    // Set after the first two frames, because the auto-focus puts the focus on Email and would
    // otherwise undo this.
    screen.world().resource<ui::InputFocus>().entity = screen.field(Field::Password);
    auto& pending = screen.world().resource<input::PendingInput>().events;
    // One keystroke arrives as two events, the key press and the text it produces. The field must
    // end with "h" and not "hh", so only one of them may add the character.
    pending.push_back(input::KeyboardInput{input::KeyCode::KeyH, input::character_key("h"),
                                           input::ButtonState::Pressed, false, 0});
    pending.push_back(input::TextInput{"h", 0});
    screen.step();
    EXPECT_EQ(screen.world().get<Secret>(screen.field(Field::Password))->text, "h");
}

}  // namespace sign_in_plugin_test
}  // namespace
}  // namespace vornhall::sign_in
