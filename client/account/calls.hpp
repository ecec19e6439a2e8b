#pragma once
// The account calls: one starter per call of the account interface, each returning a
// `PendingCall` at once while the call runs on a thread of its own, and the one procedure
// every call but sign-out follows to send its request and judge the answer.
//
// Calls log only warnings, under "client::account", each beginning with the call's path:
// "{path}: {network error}", "{path}: HTTP {status}" and "{path}: a bad answer: {reason}".
// A refusal by the server is not logged. The bearer token is never logged.
//
// Every call, sign-out included, ends within `call_deadline` from its start (a server that
// drips its answer fails the call as a time-out) and accepts answers of at most
// `max_call_answer` bytes.
//
// Starters that carry a token take the `Session` it belongs to and send it only to the
// server that issued it, and only over TLS unless that server is on this machine; otherwise
// the call is not sent and ends at once refused as `Unauthorized`. Names from server or user
// data put into a path are percent-encoded.
//
// Sections: inputs and outcomes; the call procedure; starters.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "client/account/errors.hpp"
#include "client/account/records.hpp"
#include "client/account/runner.hpp"
#include "client/account/session.hpp"
#include "net/address.hpp"
#include "net/http.hpp"

namespace vornhall::account {

// --- Inputs and outcomes ---

/// The outcome of an account call.
template <class T>
using CallResult = std::expected<T, CallError>;

/// The longest an account call may take, from connecting to the answer's last byte.
inline constexpr std::chrono::seconds call_deadline{30};

/// The largest answer body of an account call; a larger answer fails the call unread.
inline constexpr std::uint64_t max_call_answer = net::limits::small_answer_body;

/// The outcome of the sign-out call: done, whatever happened.
struct SignedOut {
    bool operator==(const SignedOut&) const = default;
};

/// One call's inputs, owned by the call.
struct CallInputs {
    /// The game server's base address (the launch options' server).
    std::string server;
    net::HttpMethod method = net::HttpMethod::Get;
    /// Below the server's base path, beginning with "/".
    std::string path;
    /// Sent as "Authorization: Bearer {}" when present; a secret.
    std::optional<std::string> token;
    /// Compact JSON; sent as "application/json" when present.
    std::optional<std::string> body;
    /// The request's time-outs (default the HTTP client's, with `call_deadline` for the whole
    /// call when they set none; tests shorten them).
    net::HttpTimeouts timeouts{};
};

// --- The call procedure ---

namespace detail {

/// The error of a transport failure or a status outside 2xx (logging as the header says).
[[nodiscard]] CallError failed_call(std::string_view path,
                                    const std::expected<net::JsonAnswer, net::NetError>& answer);

/// `ServerFault` for an unreadable success answer, logging "{}: a bad answer: {}".
[[nodiscard]] CallError bad_answer(std::string_view path, std::string_view reason);

/// Logs "{}: the session belongs to another server".
void log_foreign_session(std::string_view path);

/// Logs "{path}: {message}" for a call refused for a plain connection, once per path for the
/// life of the program.
void log_plain_connection(std::string_view path, std::string_view message);

/// `timeouts` with the whole exchange limited to `call_deadline` when they set no limit.
[[nodiscard]] net::HttpTimeouts call_timeouts(net::HttpTimeouts timeouts) noexcept;

/// The text a success answer is read from: "null" for a blank body.
[[nodiscard]] std::string_view answer_text(std::string_view body) noexcept;

}  // namespace detail

/// Judges one exchange's result: the record of a 2xx answer, `Refused` for a readable
/// `ApiError` of any other status, else the trouble of the failure.
template <class T>
[[nodiscard]] CallResult<T> judge_answer(
    std::string_view path, const std::expected<net::JsonAnswer, net::NetError>& answer) {
    if (!answer || answer->status < 200 || answer->status > 299) {
        return std::unexpected(detail::failed_call(path, answer));
    }
    std::expected<T, std::string> record = read_answer<T>(detail::answer_text(answer->body));
    if (!record) {
        return std::unexpected(detail::bad_answer(path, record.error()));
    }
    return std::move(*record);
}

/// Sends one call and judges its answer; never retries or follows a redirect.
template <class T>
[[nodiscard]] boost::asio::awaitable<CallResult<T>> run_account_call(CallInputs inputs) {
    std::string path = inputs.path;
    // NOTE: the request is a named local: g++ 12 destroys temporaries built inside a
    // co_await expression twice.
    net::HttpRequest request{inputs.method, std::move(inputs.path), std::move(inputs.token),
                             std::move(inputs.body), max_call_answer};
    std::string server = std::move(inputs.server);
    const net::HttpTimeouts timeouts = detail::call_timeouts(inputs.timeouts);
    std::expected<net::JsonAnswer, net::NetError> answer =
        co_await net::post_json(std::move(server), std::move(request), timeouts);
    co_return judge_answer<T>(path, answer);
}

/// Starts one call on its own thread and returns at once.
template <class T>
[[nodiscard]] PendingCall<CallResult<T>> start_account_call(CallInputs inputs) {
    return start_call<CallResult<T>>(
        [inputs = std::move(inputs)]() { return run_account_call<T>(inputs); },
        [](const std::string&) -> CallResult<T> {
            return std::unexpected(CallError{Trouble::Unreachable});
        });
}

/// The message of a call refused on the client because its session is another server's.
inline constexpr std::string_view foreign_session_message =
    "this session belongs to another server";

/// The message of a call refused on the client because it would send the token in the clear.
inline constexpr std::string_view plain_connection_message =
    "this session won't be sent over an unencrypted connection";

/// The message of a sign-in, registration or guest call refused on the client because the
/// password, or the token it would bring back, would cross the network in the clear.
inline constexpr std::string_view plain_sign_in_message =
    "signing in over an unencrypted connection isn't allowed: use an https:// server address";

/// Starts a call that carries the session's token, only towards the server that issued it
/// and only where `net::may_carry_secret` allows; otherwise nothing is sent and the call ends
/// at once refused as `Unauthorized`.
template <class T>
[[nodiscard]] PendingCall<CallResult<T>> start_session_call(CallInputs inputs,
                                                            const Session& session) {
    if (!is_session_for(session, inputs.server)) {
        detail::log_foreign_session(inputs.path);
        return resolved_call<CallResult<T>>(std::unexpected(
            CallError{Refused{ErrorCode::Unauthorized, std::string(foreign_session_message)}}));
    }
    if (!net::may_carry_secret(inputs.server)) {
        detail::log_plain_connection(inputs.path, plain_connection_message);
        return resolved_call<CallResult<T>>(std::unexpected(
            CallError{Refused{ErrorCode::Unauthorized, std::string(plain_connection_message)}}));
    }
    inputs.token = session.token;
    return start_account_call<T>(std::move(inputs));
}

/// Sends the sign-out call; drops whatever comes back, logs nothing, and always ends.
[[nodiscard]] boost::asio::awaitable<SignedOut> send_sign_out(std::string server, std::string token,
                                                              net::HttpTimeouts timeouts = {});

// --- Starters ---

/// A path part percent-encoded: everything but A-Z, a-z, 0-9, "-", ".", "_" and "~".
[[nodiscard]] std::string encode_path_part(std::string_view text);

/// POST "/api/sign-in" with the credentials; no token. This call, `start_register` and
/// `start_guest` send nothing where `net::may_carry_secret` refuses the server: they end at
/// once refused as `BadRequest` with `plain_sign_in_message`.
[[nodiscard]] PendingCall<CallResult<SignedIn>> start_sign_in(std::string_view server,
                                                              const Credentials& credentials);

/// POST "/api/register" with the new account; no token.
[[nodiscard]] PendingCall<CallResult<SignedIn>> start_register(std::string_view server,
                                                               const NewAccount& account);

/// POST "/api/guest" without a body or token.
[[nodiscard]] PendingCall<CallResult<SignedIn>> start_guest(std::string_view server);

/// POST "/api/guest/save" with the guest's token and the new account.
[[nodiscard]] PendingCall<CallResult<SignedIn>> start_guest_save(std::string_view server,
                                                                 const Session& guest,
                                                                 const NewAccount& account);

/// GET "/api/account" with the session's token.
[[nodiscard]] PendingCall<CallResult<AccountInfo>> fetch_account(std::string_view server,
                                                                 const Session& session);

/// GET "/api/characters" with the session's token.
[[nodiscard]] PendingCall<CallResult<std::vector<Character>>> fetch_characters(
    std::string_view server, const Session& session);

/// PUT "/api/characters/{class}" with the build (every key written, absent ones null).
[[nodiscard]] PendingCall<CallResult<Character>> save_character(std::string_view server,
                                                                const Session& session,
                                                                std::string_view class_name,
                                                                const CharacterBuild& build);

/// GET "/api/settings" when `save` is none, else PUT "/api/settings" with it.
[[nodiscard]] PendingCall<CallResult<SavedSettings>> start_settings_call(
    std::string_view server, const Session& session, const std::optional<SavedSettings>& save,
    net::HttpTimeouts timeouts = {});

/// GET "/api/fishing" with the session's token.
[[nodiscard]] PendingCall<CallResult<Catches>> fetch_catches(std::string_view server,
                                                             const Session& session);

/// POST "/api/sign-out" with the session's token; completes in every case, and at once
/// without sending anything where `start_session_call` would refuse.
[[nodiscard]] PendingCall<SignedOut> start_sign_out(std::string_view server,
                                                    const Session& session);

}  // namespace vornhall::account
