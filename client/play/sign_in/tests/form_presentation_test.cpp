// What the form shows by mode and status, the hint lines, the waiting buttons and the form's
// actions that need no server.

#include <gtest/gtest.h>

#include "client/play/sign_in/tests/fixture.hpp"

namespace vornhall::sign_in {
namespace {
namespace form_presentation_test {

using namespace ecs;
using testing::ScreenApp;

// Gives the status a test number stands for. The calls inside never end, so the status stays as
// set while frames run. One test compares these numbers with the index of the status variant, so
// their order has to match its alternatives. Numbers other than 0 to 3 give `Calling`.
SignInStatus status_of(int index) {
    switch (index) {
        case 0:
            return Start{};
        case 1:
            return Idle{};
        case 2:
            return Restoring{testing::endless_call<account::CallResult<account::AccountInfo>>(),
                             {}};
        case 3:
            return RestoringGuest{
                testing::endless_call<account::CallResult<account::AccountInfo>>(), {}};
        default:
            return Calling{testing::endless_call<account::CallResult<account::SignedIn>>()};
    }
}

// What one mode should show, whatever the status: which parts are displayed and which texts they
// carry.
struct Shown {
    // The name row and the confirmation row come and go together, so one flag covers both.
    bool name_and_confirm;
    bool heading;
    bool guest;
    bool save_note;
    bool forgot;
    // The heading's text is compared even when it is not displayed, so SignIn expects it to be
    // empty.
    const char* heading_text;
    const char* submit;
    const char* switch_link;
};

TEST(SignInPresentation, PartsAndTextsFollowTheModeAndTheStatus) {
    const std::pair<FormMode, Shown> modes[] = {
        {FormMode::SignIn,
         {false, false, true, false, true, "", "Sign In", "New here? Create an account"}},
        {FormMode::CreateAccount,
         {true, true, true, false, false, "Create an Account", "Create Account",
          "Have an account? Sign in"}},
        {FormMode::SaveProgress,
         {true, true, false, true, false, "Save Your Progress", "Save Progress",
          "Back to the game"}},
    };
    // Three modes with five statuses make 15 rounds. Each has an app of its own, so nothing
    // carries over from one to the next.
    for (const auto& [mode, shown] : modes) {
        for (int status = 0; status < 5; ++status) {
            SCOPED_TRACE(::testing::Message()
                         << "mode " << static_cast<int>(mode) << ", status " << status);
            ScreenApp screen;
            // NOTE: a running update keeps Start from looking at the stored session.
            screen.world().insert_resource(base::UpdateStatus::downloading(0, std::nullopt));
            screen.step();
            // Written through the change-detected access, as the parts are only brought up to date
            // when the screen counts as changed.
            SignInScreen& state = screen.change_screen();
            state.mode = mode;
            state.status = status_of(status);
            state.error = "Something went wrong.";
            screen.world().insert_resource(base::UpdateStatus::idle());
            // Only round 0 needs the running update again. Without it the screen would leave
            // `Start` in the next frame, before the checks.
            if (status == 0) {
                screen.world().insert_resource(base::UpdateStatus::downloading(0, std::nullopt));
            }
            screen.step();
            World& world = screen.world();
            for (auto [e, row] : world.query<Entity, const FieldRow&>()) {
                // The e-mail and password rows belong to every mode. The other two depend on the
                // flag of the mode.
                const bool is_always = row.field == Field::Email || row.field == Field::Password;
                EXPECT_EQ(screen.is_displayed(e), is_always || shown.name_and_confirm);
            }
            EXPECT_EQ(screen.is_displayed(screen.single<Heading>()), shown.heading);
            EXPECT_EQ(screen.is_displayed(screen.single<GuestPart>()), shown.guest);
            EXPECT_EQ(screen.is_displayed(screen.single<SaveNote>()), shown.save_note);
            EXPECT_EQ(screen.is_displayed(screen.single<ForgotLink>()), shown.forgot);
            EXPECT_EQ(screen.text_of<Heading>(), shown.heading_text);
            EXPECT_EQ(screen.text_of<SwitchLabel>(), shown.switch_link);
            EXPECT_EQ(screen.text_of<ErrorLine>(), "Something went wrong.");
            // The form gives way only at Start and while a stored session is restored. Restoring a
            // guest (3) and a call from the form (4) keep it in view.
            const bool is_form_shown = status != 0 && status != 2;
            EXPECT_EQ(screen.is_hidden(screen.single<Form>()), !is_form_shown);
            // The busy line is the form's exact opposite, so one of the two is in view at any
            // time.
            EXPECT_EQ(screen.is_hidden(screen.single<Busy>()), is_form_shown);
            if (status == 2) {
                EXPECT_EQ(screen.text_of<Busy>(),
                          mode == FormMode::SaveProgress ? "Saving\u2026" : "Signing in\u2026");
            }
            // In 3 and 4 the form is waiting and its button labels may be animated, so the plain
            // label is expected only in the other statuses.
            if (status != 3 && status != 4) {
                EXPECT_EQ(screen.text_of<SubmitLabel>(), shown.submit);
            }
        }
    }
}

TEST(SignInPresentation, AnEmptiedErrorEmptiesTheLine) {
    ScreenApp screen;
    screen.step_past_loading();
    screen.change_screen().error = "Lost the connection to the server.";
    screen.step();
    EXPECT_EQ(screen.text_of<ErrorLine>(), "Lost the connection to the server.");
    // The clearing has to be marked as a change too, or the old message would stay on the screen.
    screen.change_screen().error.clear();
    screen.step();
    EXPECT_EQ(screen.text_of<ErrorLine>(), "");
}

// The order is fixed: e-mail, name, password, confirmation. The trace text of the hint test picks
// entries 1 to 3 by position, and the e-mail is the same for every case.
std::vector<FieldValue> values(std::string name, std::string password, std::string confirm) {
    return {{Field::Email, "ann@example.test"},
            {Field::DisplayName, std::move(name)},
            {Field::Password, std::move(password)},
            {Field::Confirm, std::move(confirm)}};
}

TEST(SignInHints, EachFieldsHintByTheRules) {
    using hint_colors::green;
    using hint_colors::grey;
    using hint_colors::red;
    struct Case {
        Field kind;
        std::vector<FieldValue> values;
        // No value means that the field has no hint line at all, which is different from an empty
        // one.
        std::optional<HintLine> expected;
    };
    // The advice for names. It stays the same while the colour goes from grey to green, and from
    // 12 characters on a counter is added.
    const std::string guidance = "3 to 16 letters, digits, spaces, - or _";
    // Names are measured without the spaces around them: "  Al  " has 2 letters, too few, and
    // stays grey. A mistake that more typing can't mend is red, such as a digit in front. "Ann-"
    // stays green, since a letter may still follow the dash. "Abcdefghijk" has 11 characters and
    // no counter, and one more letter brings up 12/16.
    const Case cases[] = {
        {Field::Email, values("", "", ""), std::nullopt},
        {Field::DisplayName, values("", "", ""), HintLine{guidance, grey}},
        {Field::DisplayName, values("  Al  ", "", ""), HintLine{guidance, grey}},
        {Field::DisplayName, values("Ann", "", ""), HintLine{guidance, green}},
        {Field::DisplayName, values("9lives", "", ""), HintLine{"Starts with a letter", red}},
        {Field::DisplayName, values("\u00c9lodie", "", ""), HintLine{"Starts with a letter", red}},
        {Field::DisplayName, values("Ann!", "", ""),
         HintLine{"Letters, digits, spaces, - and _ only", red}},
        {Field::DisplayName, values("Ann--Marie", "", ""),
         HintLine{"Spaces, - and _ go between letters or digits", red}},
        {Field::DisplayName, values("Ann -Marie", "", ""),
         HintLine{"Spaces, - and _ go between letters or digits", red}},
        {Field::DisplayName, values("Ann-", "", ""), HintLine{guidance, green}},
        {Field::DisplayName, values("Abcdefghijk", "", ""), HintLine{guidance, green}},
        {Field::DisplayName, values("Abcdefghijkl", "", ""),
         HintLine{guidance + " \u00b7 12/16", green}},
        {Field::Password, values("", "", ""), HintLine{"At least 8 characters", grey}},
        {Field::Password, values("", "abcdefg", ""),
         HintLine{"At least 8 characters (1 more)", grey}},
        {Field::Password, values("", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ""),
         HintLine{"Long enough", green}},
        {Field::Confirm, values("", "", ""), std::nullopt},
        {Field::Confirm, values("", "hunter22", "hunter22"), HintLine{"Passwords match", green}},
        {Field::Confirm, values("", "hunter22", "hunt"), HintLine{"Keep typing\u2026", grey}},
        {Field::Confirm, values("", "hunter22", "hunter222"),
         HintLine{"Doesn't match the password", red}},
        {Field::Confirm, values("", "hunter22", "Hunter22"),
         HintLine{"Doesn't match the password", red}},
    };
    // Passwords are counted in characters, not bytes: eight accented letters are 16 bytes in UTF-8
    // and just long enough. Seven letters ask for 1 more. A confirmation that is the beginning of
    // the password, like "hunt" for "hunter22", only says to keep typing. One character too many
    // or a different case is a mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << static_cast<int>(c.kind) << " values " << c.values[1].second
                     << " / " << c.values[2].second << " / " << c.values[3].second);
        // No Caps Lock and no focus, so the result depends on the values alone.
        EXPECT_EQ(choose_hint(c.kind, FormMode::CreateAccount, false, std::nullopt, c.values),
                  c.expected);
        // In SignIn the same values give no hint, because the rules are for choosing a name and a
        // password, not for entering existing ones.
        EXPECT_EQ(choose_hint(c.kind, FormMode::SignIn, false, std::nullopt, c.values),
                  std::nullopt);
    }
}

// The warning needs three things at once: Caps Lock known to be on, a password field, and the
// focus in that same field. The checks after the first two each take one of them away.
TEST(SignInHints, CapsLockWarnsOnlyInTheFocusedPasswordField) {
    const HintLine warning{"Caps Lock is on", hint_colors::orange};
    const std::vector<FieldValue> none = values("", "", "");
    // Here the warning shows even in SignIn, where the password has no other hint.
    EXPECT_EQ(choose_hint(Field::Password, FormMode::SignIn, true, Field::Password, none), warning);
    EXPECT_EQ(choose_hint(Field::Confirm, FormMode::SaveProgress, true, Field::Confirm, none),
              warning);
    EXPECT_EQ(choose_hint(Field::Password, FormMode::SignIn, true, std::nullopt, none),
              std::nullopt);
    EXPECT_EQ(choose_hint(Field::Password, FormMode::SignIn, true, Field::Email, none),
              std::nullopt);
    // The e-mail field has the focus and Caps Lock is on, but its text can be seen, so there is no
    // warning.
    EXPECT_EQ(choose_hint(Field::Email, FormMode::SignIn, true, Field::Email, none), std::nullopt);
    // With Caps Lock off the focused field shows its usual hint.
    EXPECT_EQ(choose_hint(Field::Password, FormMode::CreateAccount, false, Field::Password, none),
              (HintLine{"At least 8 characters", hint_colors::grey}));
}

TEST(SignInHints, TheSystemShowsAndRemovesHintLines) {
    ScreenApp screen;
    // NOTE: past the stored session's read, which ends off the frame loop: ending in the still
    // frames below (a slow read under load), it showed the form there.
    screen.step_past_loading();
    // Set directly rather than by typing, so the test covers showing the state and not working it
    // out.
    screen.world().resource<CapsLock>().on = true;
    screen.world().resource<ui::InputFocus>().entity = screen.field(Field::Password);
    screen.step();
    // The mode is still SignIn, so the Caps Lock warning is the only hint there is and the other
    // hint entities must be hidden.
    for (auto [e, hint, text, color] :
         screen.world().query<Entity, const Hint&, const ui::Text&, const ui::TextColor&>()) {
        EXPECT_EQ(screen.is_displayed(e), hint.field == Field::Password);
        if (hint.field == Field::Password) {
            EXPECT_EQ(text.value, "Caps Lock is on");
            EXPECT_EQ(color.color, hint_colors::orange);
        }
    }
    // The reason for the warning goes away and the mode changes before the same frame, so the line
    // has to switch from one text to the other without a frame between.
    screen.world().resource<CapsLock>().on = false;
    screen.change_screen().mode = FormMode::CreateAccount;
    screen.fill(Field::Password, "abc");
    screen.step();
    for (auto [e, hint, text] : screen.world().query<Entity, const Hint&, const ui::Text&>()) {
        // The empty name shows its advice and the short password its count. The e-mail never has a
        // hint, and an empty confirmation has none yet.
        const bool is_shown = hint.field == Field::DisplayName || hint.field == Field::Password;
        EXPECT_EQ(screen.is_displayed(e), is_shown);
        if (hint.field == Field::Password) {
            // "abc" has 3 of 8 characters, which leaves 5.
            EXPECT_EQ(text.value, "At least 8 characters (5 more)");
        }
    }
    // With nothing changing, three more frames must write no text and no layout node. The hints
    // have to be compared with what is shown before they are stored.
    const FrameWrites steady = count_frame_writes(screen.app, 3);
    for (const auto& [name, count] : steady.by_type) {
        // Looking for part of the name covers related types at once, for example the text's colour
        // as well as the text.
        EXPECT_TRUE(name.find("Text") == std::string_view::npos &&
                    name.find("Node") == std::string_view::npos)
            << steady.describe();
    }
}

// One to three dots, one more with every 0.4 seconds, then from the start: 0.39 s is still in the
// first step, 0.8 s begins the third.
TEST(SignInWaiting, DotsGrowEveryFourTenthsOfASecond) {
    EXPECT_EQ(waiting_dots(0.0), ".");
    EXPECT_EQ(waiting_dots(0.39), ".");
    EXPECT_EQ(waiting_dots(0.4), "..");
    EXPECT_EQ(waiting_dots(0.8), "...");
    // The fourth step starts over with one dot. In doubles 1.2 / 0.4 comes out just under 3, and
    // cutting off that quotient would give three dots here.
    EXPECT_EQ(waiting_dots(1.2), ".");
    // Time before zero and a time that is not a number both fall back to one dot.
    EXPECT_EQ(waiting_dots(-3.0), ".");
    EXPECT_EQ(waiting_dots(std::numeric_limits<double>::quiet_NaN()), ".");
    // A step count beyond the 64-bit range is held at its largest value, since converting such a
    // double to an integer is undefined in C++. That value is divisible by 3, so the expected text
    // is a single dot.
    EXPECT_EQ(
        waiting_dots(1e300),
        std::string(static_cast<std::size_t>(std::numeric_limits<std::uint64_t>::max() % 3) + 1,
                    '.'));
}

TEST(SignInWaiting, ThePressedButtonAnimatesAndEveryFormButtonWaits) {
    ScreenApp screen;
    screen.step_past_loading();
    const double start = screen.world().resource<Time>().elapsed_secs();
    // The labels below are worked out from the app's running time, so they only fit if the clock
    // still stands at zero.
    ASSERT_EQ(start, 0.0);
    {
        SignInScreen& state = screen.change_screen();
        state.mode = FormMode::CreateAccount;
        // This names the pressed button, the one whose label is animated. The status alone only
        // says that something is under way.
        state.busy = FormAction::Submit;
        state.status = Calling{testing::endless_call<account::CallResult<account::SignedIn>>()};
    }
    const char* expected[] = {"Creating account.", "Creating account..", "Creating account..."};
    screen.step();
    // The label is read before the clock moves on, so the three rounds look at 0, 0.4 and 0.8
    // seconds.
    for (const char* label : expected) {
        EXPECT_EQ(screen.text_of<SubmitLabel>(), label)
            << "at " << screen.world().resource<Time>().elapsed_secs() << " s";
        // The button that was not pressed keeps its plain label, though it is waiting as well.
        EXPECT_EQ(screen.text_of<GuestLabel>(), "Play as Guest");
        // NOTE: one frame advances time by at most a quarter second.
        for (int half = 0; half < 2; ++half) {
            // Two steps of 200 ms make the 0.4 s of one dot. A single step of 400 ms would be cut
            // short.
            screen.clock->advance(std::chrono::milliseconds(200));
            screen.step();
        }
    }
    // Every button of the form is disabled with the same reason, whether it was pressed or not, so
    // no second action can be started during the call.
    for (const toolkit::UiButton& button :
         screen.world().query<const toolkit::UiButton&, With<FormButton>>()) {
        EXPECT_EQ(button.disabled, std::optional(waiting_reason));
    }

    {
        SignInScreen& state = screen.change_screen();
        state.busy = FormAction::PlayAsGuest;
        // A guest being restored counts as waiting too, and now the other button is the pressed
        // one.
        state.status =
            RestoringGuest{testing::endless_call<account::CallResult<account::AccountInfo>>(), {}};
    }
    screen.step();
    // Only the word is compared, because the number of dots depends on the time that has passed by
    // now.
    EXPECT_EQ(screen.text_of<GuestLabel>().substr(0, 7), "Joining");

    // Going back to Idle is enough to bring back the plain labels and to free the buttons. The
    // test does not reset `busy` itself.
    screen.change_screen().status = Idle{};
    screen.step();
    EXPECT_EQ(screen.text_of<SubmitLabel>(), "Create Account");
    EXPECT_EQ(screen.text_of<GuestLabel>(), "Play as Guest");
    for (const toolkit::UiButton& button :
         screen.world().query<const toolkit::UiButton&, With<FormButton>>()) {
        EXPECT_EQ(button.disabled, std::nullopt);
    }
}

// However many slashes the server address ends with, exactly one stands before the path.
TEST(SignInActions, ForgotPasswordOpensTheAccountPageWithOneSlash) {
    EXPECT_EQ(forgot_password_link("https://play.example.test"),
              "https://play.example.test/account?forgot");
    EXPECT_EQ(forgot_password_link("https://play.example.test///"),
              "https://play.example.test/account?forgot");
    // The server is given with a slash at its end, so the joining is tested through the whole
    // screen as well.
    ScreenApp screen("http://127.0.0.1:9/");
    screen.step_past_loading();
    // A call is under way on purpose: unlike the actions that change the form, opening this link
    // does not wait for Idle.
    screen.screen().status =
        Calling{testing::endless_call<account::CallResult<account::SignedIn>>()};
    screen.screen().action = FormAction::ForgotPassword;
    screen.step();
    EXPECT_EQ(screen.opener->opened,
              (std::vector<std::string>{"http://127.0.0.1:9/account?forgot"}));
    // The action is used up, so the page is not opened again in the next frame.
    EXPECT_EQ(screen.screen().action, std::nullopt);
}

TEST(SignInActions, TheDownloadButtonFollowsTheOffer) {
    ScreenApp screen;
    screen.step_past_loading();
    const Entity button = screen.single<DownloadButton>();
    EXPECT_FALSE(screen.is_displayed(button));
    // The action is set although the button is not displayed. Without an offer there is no link,
    // so nothing may be opened.
    screen.screen().action = FormAction::Download;
    screen.step();
    EXPECT_TRUE(screen.opener->opened.empty());

    // The offer arrives while the screen is open, and the button must appear in the very next
    // frame.
    screen.world().insert_resource(base::DownloadOffer{"https://example.test/Vornhall.exe"});
    screen.step();
    EXPECT_TRUE(screen.is_displayed(button));
    EXPECT_EQ(screen.text_of<DownloadLabel>(), "Download the new version");
    screen.screen().action = FormAction::Download;
    screen.step();
    EXPECT_EQ(screen.opener->opened,
              (std::vector<std::string>{"https://example.test/Vornhall.exe"}));

    // Taking the offer away hides the button again, so its display has to follow removal and not
    // just arrival.
    screen.world().remove_resource<base::DownloadOffer>();
    screen.step();
    EXPECT_FALSE(screen.is_displayed(button));
}

TEST(SignInActions, SwitchTogglesTheModeOrLeavesSavingForTheLobby) {
    ScreenApp screen;
    screen.step_past_loading();
    // An error and its mark are set first, so the test can see that switching removes both.
    screen.screen().error = "Wrong e-mail or password.";
    screen.screen().error_field = Field::Password;
    screen.screen().action = FormAction::Switch;
    screen.step();
    EXPECT_EQ(screen.screen().mode, FormMode::CreateAccount);
    EXPECT_TRUE(screen.screen().error.empty());
    EXPECT_EQ(screen.screen().error_field, std::nullopt);
    EXPECT_FALSE(screen.is_displayed(screen.single<ForgotLink>()));
    screen.screen().action = FormAction::Switch;
    screen.step();
    EXPECT_EQ(screen.screen().mode, FormMode::SignIn);

    screen.screen().mode = FormMode::SaveProgress;
    // A player who is saving progress is already a guest, so this action must do nothing in that
    // mode and leave the screen idle.
    screen.screen().action = FormAction::PlayAsGuest;
    screen.step();
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    // In this mode the same action means going back to the game. The second frame leaves room for
    // the state change to be applied.
    screen.screen().action = FormAction::Switch;
    screen.step(2);
    EXPECT_EQ(screen.state(), base::AppState::Lobby);
}

TEST(SignInActions, MismatchedPasswordsBlameTheConfirmationAndCallNothing) {
    ScreenApp screen;
    screen.step_past_loading();
    screen.screen().mode = FormMode::CreateAccount;
    screen.fill(Field::Password, "hunter22");
    // The two differ only in the case of the first letter, which has to count as a mismatch.
    screen.fill(Field::Confirm, "Hunter22");
    screen.screen().action = FormAction::Submit;
    screen.step();
    EXPECT_EQ(screen.screen().error, "The two passwords don't match.");
    EXPECT_EQ(screen.screen().error_field, Field::Confirm);
    // The screen is still idle, so the mistake was caught before a call was started.
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_EQ(screen.text_of<ErrorLine>(), "The two passwords don't match.");
}

TEST(SignInActions, FormActionsAreDroppedUnlessIdle) {
    // Idle, number 1, is left out because it is the one status in which these actions are carried
    // out.
    for (int status : {0, 2, 3, 4}) {
        for (FormAction action : {FormAction::Switch, FormAction::PlayAsGuest,
                                  FormAction::Submit}) {
            SCOPED_TRACE(::testing::Message() << "status " << status << ", action "
                                              << static_cast<int>(action));
            ScreenApp screen;
            // NOTE: a running update keeps Start from looking at the stored session.
            screen.world().insert_resource(base::UpdateStatus::downloading(0, std::nullopt));
            screen.step();
            SignInScreen& state = screen.change_screen();
            state.status = status_of(status);
            state.error = "kept";
            state.action = action;
            screen.step();
            // Compares the test's number with the position in the status variant, which is why
            // `status_of` has to keep the same order.
            EXPECT_EQ(screen.screen().status.index(), static_cast<std::size_t>(status));
            // The action is dropped, not kept for later. Otherwise it would be carried out by
            // surprise once the screen is idle again.
            EXPECT_EQ(screen.screen().action, std::nullopt);
            EXPECT_EQ(screen.screen().mode, FormMode::SignIn);
            // The old message stays too: a dropped action must not clear the error as a real one
            // would.
            EXPECT_EQ(screen.screen().error, "kept");
            EXPECT_EQ(screen.screen().busy, std::nullopt);
            EXPECT_EQ(screen.state(), base::AppState::SignIn);
        }
    }
}

// The mode is set by hand without a session resource. There is no guest whose progress could be
// saved, so submitting must leave everything but the action itself unchanged.
TEST(SignInActions, SavingProgressWithoutASessionDoesNothingAtAll) {
    ScreenApp screen;
    screen.step_past_loading();
    ASSERT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    SignInScreen& state = screen.change_screen();
    state.mode = FormMode::SaveProgress;
    state.error = "kept";
    state.action = FormAction::Submit;
    // The passwords agree and are long enough, so the missing session is the only thing left that
    // can stop the submission.
    screen.fill(Field::Password, "hunter22");
    screen.fill(Field::Confirm, "hunter22");
    screen.step();
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    // Even the old error is kept, which shows that the submission gave up before it touched the
    // screen.
    EXPECT_EQ(screen.screen().error, "kept");
    EXPECT_EQ(screen.screen().busy, std::nullopt);
    EXPECT_EQ(screen.screen().action, std::nullopt);
}

// What counts is whether Alt was down at the moment Enter was pressed, in the order of the events,
// and not how the keys stand when the frame ends.
TEST(SignInActions, EnterSubmitsUnlessAltWasHeldAtIt) {
    using input::ButtonState;
    using input::KeyCode;
    struct Press {
        KeyCode code;
        ButtonState state;
    };
    constexpr ButtonState down = ButtonState::Pressed;
    constexpr ButtonState up = ButtonState::Released;
    struct Case {
        const char* name;
        /// The key events of each frame; every key is up again after the last frame.
        std::vector<std::vector<Press>> frames;
        bool submits;
    };
    // Two rows put this to the test within one frame. With Alt pressed before Enter and both let
    // go, nothing is submitted although Alt ends up released. With Alt pressed after Enter, the
    // form is submitted although Alt ends up held. In the last row Enter goes down twice without a
    // release, which must submit only once.
    const Case cases[] = {
        {"enter", {{{KeyCode::Enter, down}}, {{KeyCode::Enter, up}}}, true},
        {"keypad enter", {{{KeyCode::NumpadEnter, down}}, {{KeyCode::NumpadEnter, up}}}, true},
        {"left alt held",
         {{{KeyCode::AltLeft, down}}, {{KeyCode::Enter, down}}, {{KeyCode::Enter, up},
                                                                 {KeyCode::AltLeft, up}}},
         false},
        {"right alt held",
         {{{KeyCode::AltRight, down}}, {{KeyCode::NumpadEnter, down}},
          {{KeyCode::NumpadEnter, up}, {KeyCode::AltRight, up}}},
         false},
        {"alt+enter pressed and let go within one frame",
         {{{KeyCode::AltLeft, down},
           {KeyCode::Enter, down},
           {KeyCode::Enter, up},
           {KeyCode::AltLeft, up}}},
         false},
        {"alt pressed after the enter in one frame",
         {{{KeyCode::Enter, down}, {KeyCode::Enter, up}, {KeyCode::AltLeft, down}},
          {{KeyCode::AltLeft, up}}},
         true},
        {"enter already held", {{{KeyCode::Enter, down}, {KeyCode::Enter, down}}}, true},
    };
    // The key events need a logical key besides the physical one, and the tables hold just Alt and
    // Enter, so this test is enough to choose it.
    const auto is_alt = [](KeyCode code) {
        return code == KeyCode::AltLeft || code == KeyCode::AltRight;
    };
    ScreenApp screen;
    screen.step_past_loading();
    ASSERT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    screen.change_screen().mode = FormMode::CreateAccount;
    screen.fill(Field::Password, "hunter22");
    // The confirmation is one character short on purpose, so every submission ends in the mismatch
    // error and the screen is idle again for the next row.
    screen.fill(Field::Confirm, "hunter2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.change_screen().error.clear();
        int submits = 0;
        for (const std::vector<Press>& frame : c.frames) {
            for (const Press& press : frame) {
                // All events of one frame are queued before the step, so the screen gets them
                // together and in this order.
                screen.world().resource<input::PendingInput>().events.push_back(
                    input::KeyboardInput{press.code, input::named_key(is_alt(press.code)
                                                                          ? input::NamedKey::Alt
                                                                          : input::NamedKey::Enter),
                                         press.state, false, 0});
            }
            screen.step();
            if (!screen.screen().error.empty()) {
                ++submits;
                // Emptying the error after each frame lets a second submission show up as a new
                // one.
                screen.change_screen().error.clear();
            }
        }
        // NOTE: the mismatch check stands for the submission: no call needs to start.
        EXPECT_EQ(submits, c.submits ? 1 : 0);
        // A row that ends with the key still down is followed by a release in a frame of its own.
        // Otherwise Enter would be held when the next row begins. Looking at the last event
        // requires that no row ends with an empty frame.
        if (c.frames.back().back().state == down) {
            screen.world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
                KeyCode::Enter, input::named_key(input::NamedKey::Enter), up, false, 0});
            screen.step();
        }
    }
}

// A link needs http or https, in upper or lower case, right at its start, and then a host.
TEST(OpenUrl, OnlyWebLinksReachTheBrowser) {
    EXPECT_TRUE(base::is_web_link("https://play.example.test/account?forgot"));
    EXPECT_TRUE(base::is_web_link("HTTP://127.0.0.1:8080/download/Vornhall.exe"));
    // Other schemes are turned down, whatever follows them.
    EXPECT_FALSE(base::is_web_link("file:///etc/passwd"));
    EXPECT_FALSE(base::is_web_link("javascript:alert(1)"));
    // The scheme alone is not enough, and in the next check a path without a host isn't either.
    EXPECT_FALSE(base::is_web_link("https://"));
    EXPECT_FALSE(base::is_web_link("https:///path"));
    // A space or a line break anywhere in the link rules it out, even behind a valid host.
    EXPECT_FALSE(base::is_web_link("https://a.test/x y"));
    EXPECT_FALSE(base::is_web_link("https://a.test/\nrm -rf /"));
    // A web link later in the text does not count, because the scheme has to come first.
    EXPECT_FALSE(base::is_web_link("--help https://a.test"));
}

}  // namespace form_presentation_test
}  // namespace
}  // namespace vornhall::sign_in
