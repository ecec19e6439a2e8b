#pragma once
// The player-facing failure vocabulary: seven fixed sentences, the rule that picks one for a
// network error, and the text shown for a failure (a fixed sentence or the server's words).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "net/net_error.hpp"

namespace vornhall::net {

/// Which fixed sentence tells the player why a call or connection failed.
enum class FailureKind : std::uint8_t {
    Unreachable = 0,
    ServerRestarting = 1,
    ClockWrong = 2,
    ConnectionBlocked = 3,
    SecureConnectionFailed = 4,
    ServerError = 5,
    ConnectionLost = 6,
};

/// What is shown for one failure: a fixed kind, or a message that came from the server.
using Failure = std::variant<FailureKind, std::string>;

/// The kind of failure a network error means to the player. A `Connect` error for an HTTP
/// answer too large to take (`is_oversized_answer`) or one that never came or never finished
/// (`is_unanswered_request`) is the server's fault, not the network's.
[[nodiscard]] FailureKind failure_kind_of(const NetError& error) noexcept;

/// Whether a `Connect` error is the HTTP client's refusal of an answer whose head or body is
/// too large: the server was reached and answered, too much.
[[nodiscard]] bool is_oversized_answer(const NetConnect& error) noexcept;

/// Whether a `Connect` error is the HTTP client's time-out on a connection that was made and
/// took the request: the server was reached and didn't answer (or stopped answering) in time.
[[nodiscard]] bool is_unanswered_request(const NetConnect& error) noexcept;

/// The kind's fixed sentence.
[[nodiscard]] std::string_view failure_text(FailureKind kind) noexcept;

/// The text for the screen: the kind's sentence, or the server's message with a capital first
/// letter and a final period (none added after existing sentence punctuation; empty stays empty)
/// and each control or bidirectional formatting character in it shown as U+FFFD.
[[nodiscard]] std::string connection_error_text(const Failure& failure);

}  // namespace vornhall::net
