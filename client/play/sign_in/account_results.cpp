// Account call results: on opening, the stored session is read (off the frame loop, as its
// token may come from the secret service) and restored without asking once the self-update
// has settled; afterwards the answer of the call in flight either keeps the new session (and
// moves to the lobby) or puts the failure on the error line.

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

#include "client/account/calls.hpp"
#include "client/play/sign_in/systems.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

/// What a frame's look at the status leads to.
struct Outcome {
    /// Keep this session and move to the lobby.
    std::optional<account::Session> keep;
};

void start_restoring(Mut<SignInScreen>& screen, const base::UpdateStatus& update,
                     std::string_view server);
void take_loaded(Mut<SignInScreen>& screen, Loading& loading, std::string_view server);
void take_loaded_guest(Mut<SignInScreen>& screen, LoadingGuest& loading, std::string_view server);
void take_restored(Mut<SignInScreen>& screen, Restoring& restoring, Outcome& outcome);
void take_restored_guest(Mut<SignInScreen>& screen, RestoringGuest& restoring,
                         std::string_view server, Outcome& outcome);
void take_called(Mut<SignInScreen>& screen, Calling& calling, std::string_view server,
                 const account::Session* session, Outcome& outcome);
bool is_unauthorized(const account::CallError& error) noexcept;
std::string error_line_text(const account::CallError& error);
std::optional<Field> blamed_field(const account::CallError& error) noexcept;

}  // namespace

void poll_account_call(ResMut<SignInScreen> screen, ResMut<NextState<base::AppState>> next,
                       Res<base::LaunchOptions> options, Res<base::UpdateStatus> update,
                       OptRes<account::Session> session, Commands cmds) {
    // NOTE: polling is invisible to the other systems; the screen is marked changed only
    // when the status or the texts really change.
    SignInStatus& status = screen.bypass_change_detection().status;
    Outcome outcome;
    if (std::holds_alternative<Start>(status)) {
        start_restoring(screen, *update, options->server);
    } else if (auto* loading = std::get_if<Loading>(&status)) {
        take_loaded(screen, *loading, options->server);
    } else if (auto* loading_guest = std::get_if<LoadingGuest>(&status)) {
        take_loaded_guest(screen, *loading_guest, options->server);
    } else if (auto* restoring = std::get_if<Restoring>(&status)) {
        take_restored(screen, *restoring, outcome);
    } else if (auto* guest = std::get_if<RestoringGuest>(&status)) {
        take_restored_guest(screen, *guest, options->server, outcome);
    } else if (auto* calling = std::get_if<Calling>(&status)) {
        take_called(screen, *calling, options->server, toolkit::as_pointer(session), outcome);
    }
    if (outcome.keep) {
        account::keep_session(cmds, *next, std::move(*outcome.keep));
    }
}

namespace {

void start_restoring(Mut<SignInScreen>& screen, const base::UpdateStatus& update,
                     std::string_view server) {
    using Kind = base::UpdateStatus::Kind;
    if (update.kind == Kind::Downloading || update.kind == Kind::Restarting) {
        return;
    }
    if (update.kind == Kind::Failed) {
        screen->error =
            "Couldn't update the game. Download the new version below, or play on while the "
            "server still lets this one in.";
    }
    screen->status = Loading{account::start_loading_session("session", server)};
}

void take_loaded(Mut<SignInScreen>& screen, Loading& loading, std::string_view server) {
    account::Polled polled = loading.kept.poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    // NOTE: `loading` lives in the status; it is done with once the status changes.
    if (!polled.outcome || !*polled.outcome) {
        screen->status = Idle{};
        return;
    }
    account::Session stored = std::move(**polled.outcome);
    account::PendingCall reply = account::fetch_account(server, stored);
    screen->status = Restoring{std::move(reply), std::move(stored)};
}

void take_loaded_guest(Mut<SignInScreen>& screen, LoadingGuest& loading, std::string_view server) {
    account::Polled polled = loading.kept.poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    // NOTE: `loading` lives in the status; it is done with once the status changes.
    if (polled.outcome && *polled.outcome) {
        account::Session kept = std::move(**polled.outcome);
        account::PendingCall reply = account::fetch_account(server, kept);
        screen->status = RestoringGuest{std::move(reply), std::move(kept)};
    } else {
        screen->status = Calling{account::start_guest(server)};
    }
}

/// The answer to a stored session's check: none while the call is waiting; a call that ended
/// without an answer leaves the screen idle.
std::optional<account::CallResult<account::AccountInfo>> take_check(
    Mut<SignInScreen>& screen,
    account::PendingCall<account::CallResult<account::AccountInfo>>& reply) {
    account::Polled polled = reply.poll();
    if (polled.state == account::CallState::Gone) {
        screen->status = Idle{};
    }
    return std::move(polled.outcome);
}

/// The stored session with the account the server answered, to keep.
account::Session restored_session(account::Session& stored, account::AccountInfo& account) {
    account::Session restored = std::move(stored);
    restored.account = std::move(account);
    return restored;
}

/// Takes the answer to a stored session's check: keeps the session when the server knows it,
/// or puts a failure on the error line; true only when the server no longer knows the session.
/// The screen is left idle once an answer came.
template <class Stored>
bool take_stored_refused(Mut<SignInScreen>& screen, Stored& restoring, Outcome& outcome) {
    std::optional<account::CallResult<account::AccountInfo>> answer =
        take_check(screen, restoring.reply);
    if (!answer) {
        return false;
    }
    account::CallResult<account::AccountInfo>& result = *answer;
    bool refused = false;
    if (result) {
        outcome.keep = restored_session(restoring.stored_session, *result);
    } else if (is_unauthorized(result.error())) {
        refused = true;
    } else {
        screen->error = error_line_text(result.error());
    }
    // NOTE: `restoring` lives in the status; it is done with only here.
    screen->status = Idle{};
    return refused;
}

void take_restored(Mut<SignInScreen>& screen, Restoring& restoring, Outcome& outcome) {
    if (take_stored_refused(screen, restoring, outcome)) {
        account::forget_session();
    }
}

void take_restored_guest(Mut<SignInScreen>& screen, RestoringGuest& restoring,
                         std::string_view server, Outcome& outcome) {
    if (take_stored_refused(screen, restoring, outcome)) {
        // NOTE: the kept guest is gone for good; the player gets a new guest instead.
        account::forget_guest();
        screen->status = Calling{account::start_guest(server)};
    }
}

void take_called(Mut<SignInScreen>& screen, Calling& calling, std::string_view server,
                 const account::Session* session, Outcome& outcome) {
    account::Polled polled = calling.reply.poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    if (polled.state == account::CallState::Gone) {
        log::warn("client::sign_in", "an account call was dropped");
        screen->error = std::string(account::trouble_text(account::Trouble::Unreachable));
        screen->status = Idle{};
        return;
    }
    account::CallResult<account::SignedIn>& result = *polled.outcome;
    if (!result) {
        screen->error = error_line_text(result.error());
        const std::optional<Field> blamed = blamed_field(result.error());
        screen->refocus = blamed.has_value();
        screen->error_field = blamed;
        screen->status = Idle{};
        return;
    }
    account::Session signed_in = account::session_from(std::move(*result), server);
    if (screen.get().mode == FormMode::SaveProgress) {
        account::forget_guest();
        if (session != nullptr) {
            account::carry_kept_hero(session->account, signed_in.account);
        }
    }
    screen->status = Idle{};
    outcome.keep = std::move(signed_in);
}

bool is_unauthorized(const account::CallError& error) noexcept {
    const auto* refused = std::get_if<account::Refused>(&error);
    return refused != nullptr && refused->code == account::ErrorCode::Unauthorized;
}

/// The text of a failure for the error line, cut to the room it has there.
std::string error_line_text(const account::CallError& error) {
    return cut_with_ellipsis(account::connection_error_text(error), max_error_characters);
}

/// The field a server refusal is about, for the calls the form starts.
std::optional<Field> blamed_field(const account::CallError& error) noexcept {
    const auto* refused = std::get_if<account::Refused>(&error);
    if (refused == nullptr) {
        return std::nullopt;
    }
    switch (refused->code) {
        case account::ErrorCode::InvalidEmail:
        case account::ErrorCode::EmailTaken:
            return Field::Email;
        case account::ErrorCode::InvalidDisplayName:
        case account::ErrorCode::DisplayNameTaken:
            return Field::DisplayName;
        case account::ErrorCode::InvalidPassword:
        case account::ErrorCode::WrongCredentials:
            return Field::Password;
        default:
            return std::nullopt;
    }
}

}  // namespace
}  // namespace vornhall::sign_in
