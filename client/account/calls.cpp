/*
 * Builds the inputs of each account request and passes them to a gate that decides whether they
 * may be sent. Sign-in, registration and guest calls go through start_sign_in_call, which checks
 * the connection; calls with a session go through start_session_call, which checks the session's
 * server, then the connection, and only then adds the token. A refusing gate returns an already
 * resolved call, so callers handle one type either way. Calls that are sent come back to the
 * detail functions here for time-outs, blank bodies and errors. Sign-out has its own route because
 * its outcome holds no error.
 */
#include "client/account/calls.hpp"

#include <functional>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/core/unicode.hpp"

#include "net/address.hpp"

namespace vornhall::account {

namespace {

constexpr std::string_view log_module = "client::account";

// Copies the server so that the inputs own all their text. None of the callers here passes a
// token: start_session_call sets it once its checks have passed.
CallInputs inputs_of(std::string_view server, net::HttpMethod method, std::string path,
                     std::optional<std::string> token = std::nullopt,
                     std::optional<std::string> body = std::nullopt) {
    return CallInputs{std::string(server), method, std::move(path), std::move(token),
                      std::move(body)};
}

/// Starts a call of the sign-in family, which sends a password or brings back a token, only
/// where `net::may_carry_secret` allows.
PendingCall<CallResult<SignedIn>> start_sign_in_call(CallInputs inputs) {
    // This check must come before start_account_call, since the inputs may already hold a written
    // password. The refusal is BadRequest, while a session call on the same connection is refused
    // as Unauthorized.
    if (!net::may_carry_secret(inputs.server)) {
        detail::log_plain_connection(inputs.path, plain_sign_in_message);
        return resolved_call<CallResult<SignedIn>>(std::unexpected(
            CallError{Refused{ErrorCode::BadRequest, std::string(plain_sign_in_message)}}));
    }
    return start_account_call<SignedIn>(std::move(inputs));
}

}  // namespace

namespace detail {

// Expects a missing answer or a status outside 2xx, as judge_answer ensures. The causes are tried
// in order: network error, readable refusal, bare status.
CallError failed_call(std::string_view path,
                      const std::expected<net::JsonAnswer, net::NetError>& answer) {
    if (!answer) {
        log::warn(log_module, "{}: {}", path, net::describe_net_error(answer.error()));
        return trouble_of(answer.error());
    }
    // The body is tried before the status, so a 503 with a readable ApiError becomes Refused with
    // the server's own code, and a 503 without one becomes Restarting.
    if (std::expected<ApiError, std::string> refusal = read_answer<ApiError>(answer->body)) {
        return Refused{refusal->error, std::move(refusal->message)};
    }
    log::warn(log_module, "{}: HTTP {}", path, answer->status);
    return trouble_of_status(answer->status);
}

// The reason goes to the log only; the caller learns no more than ServerFault.
CallError bad_answer(std::string_view path, std::string_view reason) {
    log::warn(log_module, "{}: a bad answer: {}", path, reason);
    return Trouble::ServerFault;
}

void log_foreign_session(std::string_view path) {
    log::warn(log_module, "{}: the session belongs to another server", path);
}

void log_plain_connection(std::string_view path, std::string_view message) {
    // NOTE: a refused call may be retried for as long as the program runs; one line per
    // path says it all.
    static std::mutex lock;
    // Only the path is the key, so a second message for the same path is dropped too. Paths with
    // an encoded class name count separately, giving one line for each class saved.
    static log::Once<std::string> logged;
    {
        // The lock guards the shared set, as calls may be refused on several threads, and the
        // inner block releases it before the log is written.
        std::lock_guard guard(lock);
        if (!logged.first(std::string(path))) {
            return;
        }
    }
    log::warn(log_module, "{}: {}", path, message);
}

net::HttpTimeouts call_timeouts(net::HttpTimeouts timeouts) noexcept {
    // Fills in only a missing whole limit, with 30 seconds; a limit the caller set is kept, and
    // the other time-outs pass through unchanged.
    if (!timeouts.whole) {
        timeouts.whole = call_deadline;
    }
    return timeouts;
}

// Lets a record whose reader accepts null succeed on an empty answer; for other records the read
// fails and becomes a bad answer. The result may be a view into the body, so the body must outlive
// it.
std::string_view answer_text(std::string_view body) noexcept {
    return is_blank(body) ? std::string_view("null") : body;
}

}  // namespace detail

// Takes its strings by value so that they live in the coroutine's frame: a reference could dangle
// once the coroutine is suspended.
boost::asio::awaitable<SignedOut> send_sign_out(std::string server, std::string token,
                                                net::HttpTimeouts timeouts) {
    // NOTE: a named request, as g++ 12 destroys temporaries inside co_await twice.
    net::HttpRequest request{net::HttpMethod::Post, "/api/sign-out", std::move(token), std::nullopt,
                             max_call_answer};
    const net::HttpTimeouts limited = detail::call_timeouts(timeouts);
    // NOTE: whatever comes back (any status, any body, any network error) is dropped unlogged.
    [[maybe_unused]] std::expected<net::JsonAnswer, net::NetError> ignored =
        co_await net::post_json(std::move(server), std::move(request), limited);
    co_return SignedOut{};
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "é" is the bytes C3 A9 and
// gives "%C3%A9". A "/" gives "%2F" and so cannot split one path part into two.
std::string encode_path_part(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the byte C3 would be negative; as unsigned it is 195 and formats
        // as exactly two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        const bool is_unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                   (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                   byte == '_' || byte == '~';
        if (is_unreserved) {
            out.push_back(c);
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

PendingCall<CallResult<SignedIn>> start_sign_in(std::string_view server,
                                                const Credentials& credentials) {
    return start_sign_in_call(inputs_of(server, net::HttpMethod::Post, "/api/sign-in",
                                        std::nullopt, write_credentials(credentials)));
}

PendingCall<CallResult<SignedIn>> start_register(std::string_view server,
                                                 const NewAccount& account) {
    return start_sign_in_call(inputs_of(server, net::HttpMethod::Post, "/api/register",
                                        std::nullopt, write_new_account(account)));
}

PendingCall<CallResult<SignedIn>> start_guest(std::string_view server) {
    return start_sign_in_call(inputs_of(server, net::HttpMethod::Post, "/api/guest"));
}

// Answers with SignedIn like the sign-in calls, but passes the session gate because it needs the
// guest's token, so its refusals are Unauthorized rather than BadRequest.
PendingCall<CallResult<SignedIn>> start_guest_save(std::string_view server, const Session& guest,
                                                   const NewAccount& account) {
    return start_session_call<SignedIn>(inputs_of(server, net::HttpMethod::Post, "/api/guest/save",
                                                  std::nullopt, write_new_account(account)),
                                        guest);
}

PendingCall<CallResult<AccountInfo>> fetch_account(std::string_view server,
                                                   const Session& session) {
    return start_session_call<AccountInfo>(inputs_of(server, net::HttpMethod::Get, "/api/account"),
                                           session);
}

PendingCall<CallResult<std::vector<Character>>> fetch_characters(std::string_view server,
                                                                 const Session& session) {
    return start_session_call<std::vector<Character>>(
        inputs_of(server, net::HttpMethod::Get, "/api/characters"), session);
}

// The class name is encoded before it joins the path: "a/b" is sent as "/api/characters/a%2Fb",
// still a single part.
PendingCall<CallResult<Character>> save_character(std::string_view server, const Session& session,
                                                  std::string_view class_name,
                                                  const CharacterBuild& build) {
    return start_session_call<Character>(
        inputs_of(server, net::HttpMethod::Put,
                  fmt::format("/api/characters/{}", encode_path_part(class_name)), std::nullopt,
                  write_character_build(build)),
        session);
}

PendingCall<CallResult<SavedSettings>> start_settings_call(
    std::string_view server, const Session& session, const std::optional<SavedSettings>& save,
    net::HttpTimeouts timeouts) {
    // Both methods answer with SavedSettings, so loading and saving share one result type and one
    // judging path.
    CallInputs inputs = save ? inputs_of(server, net::HttpMethod::Put, "/api/settings",
                                         std::nullopt, write_saved_settings(*save))
                             : inputs_of(server, net::HttpMethod::Get, "/api/settings");
    // Must be set before the inputs are moved into the call. Time-outs without a whole limit still
    // get the default one when the call runs.
    inputs.timeouts = timeouts;
    return start_session_call<SavedSettings>(std::move(inputs), session);
}

PendingCall<CallResult<Catches>> fetch_catches(std::string_view server, const Session& session) {
    return start_session_call<Catches>(inputs_of(server, net::HttpMethod::Get, "/api/fishing"),
                                       session);
}

PendingCall<SignedOut> start_sign_out(std::string_view server, const Session& session) {
    // Makes the same two checks in the same order as start_session_call, but a foreign session is
    // not logged here and the caller sees an ordinary SignedOut.
    if (!is_session_for(session, server)) {
        // NOTE: the token never goes to a server that did not issue it; nothing to sign out.
        return resolved_call(SignedOut{});
    }
    if (!net::may_carry_secret(server)) {
        detail::log_plain_connection("/api/sign-out", plain_connection_message);
        return resolved_call(SignedOut{});
    }
    // The lambda owns copies of the server and token, so the session may be discarded as soon as
    // this returns. The second function answers SignedOut for whatever text it is given, so the
    // caller needs no error case.
    return start_call<SignedOut>([server = std::string(server),
                                  token = session.token]() { return send_sign_out(server, token); },
                                 [](const std::string&) { return SignedOut{}; });
}

}  // namespace vornhall::account
