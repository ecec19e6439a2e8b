#pragma once
// The kept session, the guest's session and the hero last chosen: their records, their
// compact RON files in the config folder ("session", "guest", "hero"), and the operations
// that keep, load and forget them. Failures are logged as warnings and the frame goes on.
//
// The session and guest files are kept, loaded and forgotten on a thread of their own, in the
// order they were asked for, as each may ask the desktop's secret service (for up to
// `secret_deadline`): `keep_session`, `start_loading_session`, `start_loading_guest`,
// `forget_session` and `forget_guest` return at once and are what the frame loop calls; the
// waiting forms (`write_session_files`, `load_session`, `load_guest`,
// `wait_for_session_files`) are for tests and tools. The hero file is read and written on the
// caller's thread.
//
// The session token is a secret: it is never logged or shown, and its files are owner-only.
// A session also records the origin of the server that issued its token; a kept session is
// only ever loaded for (and its token only sent to) that server. A file without that field
// belongs to the official server.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/commands.hpp"
#include "engine/ron/error.hpp"
#include "engine/ron/fwd.hpp"

#include "client/account/records.hpp"
#include "client/account/runner.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"

namespace vornhall::account {

/// The signed-in account (a resource, and the record of the "session" and "guest" files).
struct Session {
    /// The bearer token; a secret.
    std::string token;
    /// Unix seconds at which the token stops being valid.
    std::uint64_t expires_at = 0;
    /// The account the token belongs to.
    AccountInfo account;
    /// Origin of the server that issued the token (`server_origin`); default the official
    /// server's, which is also what a file without the field means.
    std::string server{base::OFFICIAL_SERVER};

    bool operator==(const Session&) const = default;
};

/// Reads an account record in RON (the `account` of a session file).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AccountInfo& out);

/// Writes an account record in RON.
void write_value(ron::Writer& writer, const AccountInfo& value);

/// The record of the "hero" file.
struct Kept {
    /// The account key (`account_key`) of the account that chose the hero.
    std::string email;
    /// The class name of the chosen hero.
    std::string class_name;

    bool operator==(const Kept&) const = default;
};

/// The origin of a server address: lower-case scheme, "://", lower-case host and a port
/// other than the scheme's default ("https://play.example", "http://127.0.0.1:8080").
/// An address that does not parse is its own origin.
[[nodiscard]] std::string server_origin(std::string_view server);

/// Whether the session's token was issued by `server` (same origin).
[[nodiscard]] bool is_session_for(const Session& session, std::string_view server);

/// The session of a sign-in answer from `server`.
[[nodiscard]] Session session_from(SignedIn answer, std::string_view server);

/// The account's key: its e-mail address when it has one, else its display name.
[[nodiscard]] std::string account_key(const AccountInfo& account);

/// The compact RON text of a session: `(token:"…",expires_at:…,account:(email:None,…),
/// server:"…")`.
[[nodiscard]] std::string write_session(const Session& session);

/// Reads a session text (any order, blanks, comments, unknown fields skipped, the record
/// names `Session` and `AccountInfo` allowed). A token that isn't a bearer token
/// (`net::is_bearer_token`) makes the text unreadable. The reason on failure.
[[nodiscard]] std::expected<Session, std::string> read_session(std::string_view text);

/// The compact RON text of a kept hero: `(email:"…",class:"…")`.
[[nodiscard]] std::string write_kept(const Kept& kept);

/// Reads a kept-hero text.
[[nodiscard]] std::expected<Kept, std::string> read_kept(std::string_view text);

/// Unix seconds now (0 when the clock is before the epoch).
[[nodiscard]] std::uint64_t unix_seconds_now();

/// Keeps the session in "session" (and "guest" when the account has no e-mail) on the session
/// files' thread, logs "signed in as {}", queues the insertion of the `Session` resource and
/// requests the Lobby; returns at once. A failed write logs "couldn't keep the session: {}".
void keep_session(ecs::Commands& commands, ecs::NextState<base::AppState>& next, Session session);

/// The file part of `keep_session`, waited for: at most `secret_deadline` and the writes. A
/// guest file that is there but unreadable is written over only once it is kept aside
/// (`base::may_replace_config_file`); otherwise it stays and a warning says so. Not for the
/// frame loop.
void write_session_files(const Session& session);

/// Starts loading the named file's session ("session" or "guest") on the session files'
/// thread: the call gives it when the file exists, reads, was issued by `server`, and
/// `expires_at` is later than `now` (Unix seconds), else none. A file that is there but
/// doesn't read is logged and kept aside (`base::keep_unreadable_config_file`); an expired
/// session or another server's is skipped without a word. A token kept in the secret service
/// is taken from there; when the service can't be asked (none, locked, too slow) the load
/// gives none and the file stays as it is. A plain token is given at once and then moved into
/// the secret service, where one answers.
[[nodiscard]] PendingCall<std::optional<Session>> start_loading_session(
    std::string_view name, std::string_view server, std::uint64_t now = unix_seconds_now());

/// `start_loading_session`, waited for. Not for the frame loop.
[[nodiscard]] std::optional<Session> load_session(std::string_view name, std::string_view server,
                                                  std::uint64_t now = unix_seconds_now());

/// Starts loading the kept guest session for `server`; none when its account has an e-mail
/// address.
[[nodiscard]] PendingCall<std::optional<Session>> start_loading_guest(
    std::string_view server, std::uint64_t now = unix_seconds_now());

/// `start_loading_guest`, waited for. Not for the frame loop.
[[nodiscard]] std::optional<Session> load_guest(std::string_view server,
                                                std::uint64_t now = unix_seconds_now());

/// Deletes "session" (and the token it kept in the secret service) on the session files'
/// thread; logs "couldn't forget the session: {}" on failure. Returns at once.
void forget_session();

/// Deletes "guest" the same way; logs "couldn't forget the guest: {}" on failure.
void forget_guest();

/// At start, before the window opens: connects to the session bus for the secret service,
/// within `secret_deadline`, and waits for it. A bus that took the connection and didn't
/// answer in time is hidden from the rest of the process ($DBUS_SESSION_BUS_ADDRESS becomes
/// "disabled:", with one warning), as other users of the bus (the window system's library
/// among them) would wait on it for good. True when it was hidden.
bool hide_silent_session_bus();

/// Waits until every keep, load and forget asked for so far is done. Not for the frame loop.
void wait_for_session_files();

/// At the program's end: the secret service is asked no more (an exchange under way ends at
/// once, and a session still to be kept keeps its token in its file), then waits up to
/// `limit` for what is still to be written; true when all of it was.
bool finish_session_files(std::chrono::milliseconds limit);

/// Records the hero chosen by an account (replacing any account's); logs
/// "couldn't keep the selected hero: {}" on failure.
void keep_selected_hero(std::string_view account_key, std::string_view class_name);

/// The class kept for exactly this account key (case-sensitive); none otherwise.
[[nodiscard]] std::optional<std::string> load_kept_hero(std::string_view account_key);

/// Files the kept hero of `from` under `to`; nothing when `from` has none.
void carry_kept_hero(const AccountInfo& from, const AccountInfo& to);

}  // namespace vornhall::account
