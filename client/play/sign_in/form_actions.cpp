// The form's actions: Enter requests Submit, and `run_form_action` carries out the one
// pending action (a call, a guest, a mode switch, the password check, or a web page). Also
// the field values the calls send and the download button.

#include "engine/input/keyboard.hpp"

#include "client/account/calls.hpp"
#include "client/base/remote_assets.hpp"
#include "client/play/sign_in/form.hpp"
#include "client/play/sign_in/secret_field.hpp"
#include "client/play/sign_in/systems.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

void play_as_guest(SignInScreen& screen, std::string_view server);
void submit_form(SignInScreen& screen, std::string_view server, const account::Session* session,
                 const TextFields& inputs, const SecretFields& secrets);

}  // namespace

// Merges the plain inputs and the secret fields into one list keyed by `Field`, so `value_of` can
// look up a value without knowing which kind of entity holds it.
std::vector<FieldValue> collect_field_values(const TextFields& inputs,
                                             const SecretFields& secrets) {
    std::vector<FieldValue> values;
    for (auto [field, input] : inputs) {
        values.emplace_back(field, input.value);
    }
    for (auto [field, secret] : secrets) {
        values.emplace_back(field, secret.text);
    }
    return values;
}

// Returns the first entry of this kind. A kind with no entry gives an empty view, so callers can't
// tell a missing field from an empty one. Use the view only while `values` and the field texts
// stay unchanged.
std::string_view value_of(const std::vector<FieldValue>& values, Field kind) {
    for (const auto& [field, text] : values) {
        if (field == kind) {
            return text;
        }
    }
    return {};
}

// Copies the texts into strings of their own, so the result doesn't depend on `values` afterwards.
// Confirm is left out: `submit_form` has already compared it with Password.
account::NewAccount pick_account_fields(const std::vector<FieldValue>& values) {
    return account::NewAccount{std::string(value_of(values, Field::Email)),
                               std::string(value_of(values, Field::DisplayName)),
                               std::string(value_of(values, Field::Password))};
}

std::string forgot_password_link(std::string_view server) {
    return base::trim_server_address(server) + "/account?forgot";
}

// Walks the frame's key events in order and stops at the first Enter that counts. It only records
// the request; `run_form_action` decides whether the status allows it.
void submit_on_enter(Res<input::InputState> input, ResMut<SignInScreen> screen) {
    using input::KeyCode;
    const input::InputState& in = input.get();
    for (std::size_t i = 0; i < in.key_events.size(); ++i) {
        const input::KeyboardInput& key = in.key_events[i];
        const bool is_enter =
            key.key_code == KeyCode::Enter || key.key_code == KeyCode::NumpadEnter;
        // Releases are skipped, and so is a press of a key already held at that event, so keeping
        // Enter down doesn't request a submit again and again.
        if (!is_enter || key.state != input::ButtonState::Pressed ||
            is_held_at(in, i, key.key_code)) {
            continue;
        }
        // NOTE: Alt as it was at this Enter, so an Alt+Enter pressed and let go within one
        // frame still doesn't submit, and an Alt pressed after the Enter doesn't stop it.
        if (is_held_at(in, i, KeyCode::AltLeft) || is_held_at(in, i, KeyCode::AltRight)) {
            continue;
        }
        // Replaces any action still waiting, just as a later click does.
        screen->action = FormAction::Submit;
        return;
    }
}

void run_form_action(ResMut<SignInScreen> screen, ResMut<NextState<base::AppState>> next,
                     Res<base::LaunchOptions> options, OptRes<base::DownloadOffer> offer,
                     OptRes<account::Session> session, TextFields inputs, SecretFields secrets,
                     OptRes<base::Browser> browser) {
    // Reads through `get()` so that a frame without an action doesn't mark the screen as changed;
    // `show_form_state` uses that mark to skip its work. The mutable access below is taken only
    // once there is something to do.
    if (!screen.get().action) {
        return;
    }
    SignInScreen& state = *screen;
    const FormAction action = *state.action;
    // Cleared before anything is decided, so each return below uses the action up. A Submit
    // requested during a call is dropped, not kept until the call ends.
    state.action.reset();
    // Opening a web page touches neither the form nor its status, so these two actions are carried
    // out even while a call is in flight.
    switch (action) {
        case FormAction::ForgotPassword:
            base::open_link(toolkit::as_pointer(browser), forgot_password_link(options->server));
            return;
        case FormAction::Download:
            if (offer && !offer->address.empty()) {
                base::open_link(toolkit::as_pointer(browser), offer->address);
            }
            return;
        default:
            break;
    }
    // The remaining actions change the mode or start a call. Starting one from another status
    // would replace that status and abandon the reply it holds.
    if (!std::holds_alternative<Idle>(state.status)) {
        return;
    }
    switch (action) {
        case FormAction::Switch:
            // Saving progress has no sibling form to switch to, so here the link leaves for the
            // lobby and the mode stays as it is.
            if (state.mode == FormMode::SaveProgress) {
                next->set(base::AppState::Lobby);
                return;
            }
            state.mode =
                state.mode == FormMode::SignIn ? FormMode::CreateAccount : FormMode::SignIn;
            // The old error may blame a row the new mode hides, such as Confirm after going back
            // to SignIn, and the focus may sit in such a row too. The typed texts are not touched.
            state.error.clear();
            state.error_field.reset();
            state.refocus = true;
            return;
        case FormAction::PlayAsGuest:
            // In SaveProgress the player already has a guest session, so the request is ignored.
            if (state.mode != FormMode::SaveProgress) {
                play_as_guest(state, options->server);
            }
            return;
        case FormAction::Submit:
            submit_form(state, options->server, toolkit::as_pointer(session), inputs, secrets);
            return;
        default:
            return;
    }
}

void show_download_button(OptRes<base::DownloadOffer> offer, Local<bool> was_offered,
                          Query<Entity, Added<DownloadButton>> added,
                          Query<ui::Node&, With<DownloadButton>> buttons,
                          Query<ui::Text&, With<DownloadLabel>> labels) {
    // An offer with an empty address counts as no offer, matching the check in `run_form_action`.
    const bool is_offered = offer && !offer->address.empty();
    // NOTE: a removed offer is a change too; the resource's own ticks can't tell.
    const bool is_changed = (offer && offer.is_changed()) || is_offered != *was_offered;
    *was_offered = is_offered;
    // Newly spawned buttons need a pass even when the offer is unchanged: one that arrived before
    // the form was opened would otherwise not be applied to them.
    if (!is_changed && added.is_empty()) {
        return;
    }
    const ui::Display wanted = is_offered ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> node : buttons) {
        if (node.get().display != wanted) {
            node->display = wanted;
        }
    }
    set_texts(labels, "Download the new version");
}

namespace {

// Only starts the load and returns. The pending session lives in `status`, which is then no longer
// `Idle`, so `run_form_action` turns down further form actions until that changes.
void play_as_guest(SignInScreen& screen, std::string_view server) {
    screen.error.clear();
    screen.error_field.reset();
    screen.busy = FormAction::PlayAsGuest;
    // NOTE: the old status goes first, abandoning any call it held. The kept guest's token
    // may come from the secret service, so it is read off the frame loop.
    screen.status = Idle{};
    screen.status = LoadingGuest{account::start_loading_guest(server)};
}

// Builds the call first and updates the screen only once there is one. The early returns therefore
// leave the status `Idle`, and the player can correct the form and submit again.
void submit_form(SignInScreen& screen, std::string_view server, const account::Session* session,
                 const TextFields& inputs, const SecretFields& secrets) {
    const std::vector<FieldValue> values = collect_field_values(inputs, secrets);
    // The three ways to submit share one reply type, so whichever is started can be stored in the
    // same `Calling` status.
    std::optional<account::PendingCall<account::CallResult<account::SignedIn>>> call;
    if (screen.mode == FormMode::SignIn) {
        call.emplace(account::start_sign_in(
            server, account::Credentials{std::string(value_of(values, Field::Email)),
                                         std::string(value_of(values, Field::Password))}));
    } else {
        // Both modes that set a password pass through this check, and a mismatch returns before
        // any request is made. The error names Confirm, so that box is marked and `refocus` asks
        // for the focus to be placed again.
        if (value_of(values, Field::Password) != value_of(values, Field::Confirm)) {
            screen.error = "The two passwords don't match.";
            screen.error_field = Field::Confirm;
            screen.refocus = true;
            return;
        }
        if (screen.mode == FormMode::CreateAccount) {
            call.emplace(account::start_register(server, pick_account_fields(values)));
        } else if (session != nullptr) {
            // Saving needs the guest's session to say which account is to be upgraded; without one
            // no call is started and the screen stays as it was.
            call.emplace(account::start_guest_save(server, *session, pick_account_fields(values)));
        } else {
            return;
        }
    }
    screen.error.clear();
    screen.error_field.reset();
    screen.busy = FormAction::Submit;
    screen.status = Idle{};
    // `call` holds a value here, since each path that leaves it empty has returned above.
    screen.status = Calling{std::move(*call)};
}

}  // namespace
}  // namespace vornhall::sign_in
