#pragma once
// The failure of an account call: the server's own refusal with its code and words, or one
// of seven kinds of connection trouble. How transport failures and unreadable refusals are
// sorted into the kinds, and the text the player sees for a failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "net/net_error.hpp"

namespace vornhall::account {

/// The refusal codes of the account interface, in the server's order (the value is the byte).
enum class ErrorCode : std::uint8_t {
    InvalidEmail = 0,
    InvalidDisplayName = 1,
    InvalidPassword = 2,
    EmailTaken = 3,
    DisplayNameTaken = 4,
    WrongCredentials = 5,
    Unauthorized = 6,
    UnknownClass = 7,
    InvalidLoadout = 8,
    UnknownSpec = 9,
    InvalidTalents = 10,
    InvalidUtilities = 11,
    InvalidSettings = 12,
    UnknownBracket = 13,
    RateLimited = 14,
    Banned = 15,
    NotAGuest = 16,
    InvalidToken = 17,
    TooSoon = 18,
    GuestsCannot = 19,
    BadRequest = 20,
    Internal = 21,
};

/// Number of refusal codes.
inline constexpr std::size_t error_code_count = 22;

/// The code's name as the server writes it ("invalid_email", ...).
[[nodiscard]] std::string_view error_code_name(ErrorCode code) noexcept;

/// The code of a name, case-sensitive; nothing for an unknown name.
[[nodiscard]] std::optional<ErrorCode> error_code_of(std::string_view name) noexcept;

/// The kinds of connection trouble, in order; each has a fixed text for the player.
enum class Trouble : std::uint8_t {
    Unreachable = 0,
    Restarting = 1,
    ClockWrong = 2,
    Blocked = 3,
    Insecure = 4,
    ServerFault = 5,
    Lost = 6,
};

/// The server refused the call with a readable error answer.
struct Refused {
    ErrorCode code = ErrorCode::Internal;
    /// The server's own words, usually a lower-case phrase without a final stop.
    std::string message;

    bool operator==(const Refused&) const = default;
};

/// The error of every account call.
using CallError = std::variant<Refused, Trouble>;

/// The trouble a transport failure means (`net::failure_kind_of`, value for value): `Closed`
/// and `Transport` are lost connections, `TooLarge` a server fault, `ConnectFailed`
/// unreachable unless the server was reached and its answer was too large, never came or never
/// finished (a server fault), secure failures by their sub-kind, an HTTP status restarting for
/// 502 to 504 and a server fault otherwise.
[[nodiscard]] Trouble trouble_of(const net::NetError& error) noexcept;

/// The trouble an unreadable refusal means by its status: restarting for 502, 503 and 504,
/// else a server fault.
[[nodiscard]] Trouble trouble_of_status(std::uint16_t status) noexcept;

/// The fixed text of a kind of trouble.
[[nodiscard]] std::string_view trouble_text(Trouble kind) noexcept;

/// The text for the player: the kind's fixed text, or the refusal's message with its first
/// character upper-cased (full Unicode mapping, possibly more than one character) and "."
/// appended unless it already ends a sentence ("." "!" "?" "…"); an empty message gives an
/// empty text. The code plays no part. The message's length is kept: the place that shows
/// the text cuts it to its room.
[[nodiscard]] std::string connection_error_text(const CallError& error);

}  // namespace vornhall::account
