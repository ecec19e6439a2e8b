#pragma once
// The sign-in screen's state and the components of its entities. The screen's plugin and
// systems live beside this header; every file of the screen shares these types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "client/account/calls.hpp"
#include "client/account/runner.hpp"
#include "client/account/session.hpp"
#include "client/play/shared/save_guest.hpp"
#include "engine/ecs/entity.hpp"

namespace vornhall::sign_in {

/// A form field's kind; also its tab index in the form.
enum class Field : std::uint8_t {
    Email = 0,
    DisplayName = 1,
    Password = 2,
    Confirm = 3,
};

/// The most characters a field of each kind accepts, indexed by the kind.
inline constexpr std::array<std::size_t, 4> max_chars{254, 16, 128, 128};

[[nodiscard]] constexpr std::size_t max_chars_of(Field field) {
    return max_chars[static_cast<std::size_t>(field)];
}

/// Which form is shown.
enum class FormMode : std::uint8_t {
    /// E-mail and password.
    SignIn = 0,
    /// All four fields; creates an account.
    CreateAccount = 1,
    /// All four fields; turns the signed-in guest account into a full account.
    SaveProgress = 2,
};

/// An action requested by a button or a key.
enum class FormAction : std::uint8_t {
    Submit = 0,
    /// Between SignIn and CreateAccount, or from SaveProgress back to the lobby.
    Switch = 1,
    PlayAsGuest = 2,
    /// Opens the offered download.
    Download = 3,
    /// Opens the account page's forgot-password view.
    ForgotPassword = 4,
};

/// The screen has just opened; the stored session has not been looked at yet.
struct Start {};
/// No account call in flight; the form accepts actions.
struct Idle {};
/// The server is asked whether the stored session's token is still valid.
struct Restoring {
    account::PendingCall<account::CallResult<account::AccountInfo>> reply;
    account::Session stored_session;
};
/// The same for the kept guest session, after Play as Guest.
struct RestoringGuest {
    account::PendingCall<account::CallResult<account::AccountInfo>> reply;
    account::Session stored_session;
};
/// A call started by the form, or a new guest, is in flight.
struct Calling {
    account::PendingCall<account::CallResult<account::SignedIn>> reply;
};
/// The stored session is being read, its token perhaps from the secret service (which may
/// take up to `account::secret_deadline`); shown as `Start` is.
struct Loading {
    account::PendingCall<std::optional<account::Session>> kept;
};
/// The same for the kept guest session, after Play as Guest; shown as `RestoringGuest` is.
struct LoadingGuest {
    account::PendingCall<std::optional<account::Session>> kept;
};

/// The account call (or session load) in flight, if any. Dropping a status that holds a reply
/// abandons it.
using SignInStatus =
    std::variant<Start, Idle, Restoring, RestoringGuest, Calling, Loading, LoadingGuest>;

/// The screen's state (resource). `open_sign_in_screen` replaces it on every visit.
struct SignInScreen {
    SignInStatus status = Start{};
    /// The error line under the form; empty shows no error.
    std::string error;
    /// The input focus must be placed again (after a mode switch or an error that blames a
    /// field).
    bool refocus = false;
    /// The secret fields show their text in plain instead of dots.
    bool reveal = false;
    FormMode mode = FormMode::SignIn;
    /// The field the last error is about; its box is drawn as erroneous.
    std::optional<Field> error_field;
    /// The action requested and not yet carried out.
    std::optional<FormAction> action;
    /// The action whose call is in flight (Submit or PlayAsGuest).
    std::optional<FormAction> busy;
};

/// Whether Caps Lock is believed to be on; none until a key press tells (resource).
struct CapsLock {
    std::optional<bool> on;
};

/// A clipboard read the clipboard service answers later: it fills `answer` under `lock`.
struct PasteSlot {
    std::mutex lock;
    std::optional<std::expected<std::string, std::string>> answer;
};

/// A clipboard read requested for a secret field: ready with text or an error, or pending.
using PendingPaste =
    std::variant<std::expected<std::string, std::string>, std::shared_ptr<PasteSlot>>;

/// The text state of a secret field (Password or Confirm), which the screen edits and draws
/// itself.
struct Secret {
    std::optional<PendingPaste> pending_paste;
    /// UTF-8.
    std::string text;
    /// In characters (Unicode scalar values) from the start of `text`.
    std::size_t caret = 0;
    /// Application-clock seconds of the last handled key or inserted paste; the caret blink
    /// restarts from it.
    double edited_at = 0.0;
    /// The whole text is selected.
    bool all_selected = false;
};

// Marker and link components of the screen's entities.

/// The form's container node.
struct Form {};
/// One form row (label, field box, hint).
struct FieldRow {
    Field field = Field::Email;
};
/// On a field entity: the box drawn around the field, whose border shows error and focus.
struct FieldBox {
    ecs::Entity box;
};
/// The text that shows a secret field's content (the part before the caret).
struct Dots {};
/// The caret span inside a secret field's text.
struct Caret {};
/// The hint line under a field.
struct Hint {
    Field field = Field::Email;
};
struct Heading {};
/// The error line text, showing `SignInScreen::error`.
struct ErrorLine {};

/// The most characters of a server's words the error line shows (as many as the longest
/// fixed text, which fits under the form); longer ones are cut with "…".
inline constexpr std::size_t max_error_characters = 172;
/// The busy text shown instead of the form.
struct Busy {};
/// A button whose availability follows the status (submit, guest, download).
struct FormButton {};
struct SubmitLabel {};
struct SwitchLabel {};
struct RevealLabel {};
/// The play-as-guest part of the form.
struct GuestPart {};
struct GuestLabel {};
/// The note shown while saving a guest's progress.
struct SaveNote {};
struct ForgotLink {};
struct DownloadButton {};
struct DownloadLabel {};

}  // namespace vornhall::sign_in
