/*
 * Converts between refusal codes, their names and kinds of trouble by numeric value alone. A code
 * indexes the name table, and Trouble is cast to and from net::FailureKind, which the assertions
 * below pin at compile time. The player's text comes from the network layer for both kinds of
 * failure.
 */
#include "client/account/errors.hpp"

#include <array>

#include "net/failure.hpp"

namespace vornhall::account {

namespace {

// The position is the code's value: WrongCredentials is 5, and entry 5 is "wrong_credentials". A
// new code needs its name at the matching position and a higher error_code_count; a name left out
// would leave an empty entry at the end.
constexpr std::array<std::string_view, error_code_count> code_names{
    "invalid_email",    "invalid_display_name", "invalid_password",
    "email_taken",      "display_name_taken",   "wrong_credentials",
    "unauthorized",     "unknown_class",        "invalid_loadout",
    "unknown_spec",     "invalid_talents",      "invalid_utilities",
    "invalid_settings", "unknown_bracket",      "rate_limited",
    "banned",           "not_a_guest",          "invalid_token",
    "too_soon",         "guests_cannot",        "bad_request",
    "internal",
};

// NOTE: a kind of trouble is the network's failure kind of the same value, so the two share
// their rule and their texts.
static_assert(static_cast<int>(Trouble::Unreachable) ==
              static_cast<int>(net::FailureKind::Unreachable));
static_assert(static_cast<int>(Trouble::Restarting) ==
              static_cast<int>(net::FailureKind::ServerRestarting));
static_assert(static_cast<int>(Trouble::ClockWrong) ==
              static_cast<int>(net::FailureKind::ClockWrong));
static_assert(static_cast<int>(Trouble::Blocked) ==
              static_cast<int>(net::FailureKind::ConnectionBlocked));
static_assert(static_cast<int>(Trouble::Insecure) ==
              static_cast<int>(net::FailureKind::SecureConnectionFailed));
static_assert(static_cast<int>(Trouble::ServerFault) ==
              static_cast<int>(net::FailureKind::ServerError));
static_assert(static_cast<int>(Trouble::Lost) ==
              static_cast<int>(net::FailureKind::ConnectionLost));

}  // namespace

// Does no range check, so the value must be below error_code_count.
std::string_view error_code_name(ErrorCode code) noexcept {
    return code_names[static_cast<std::size_t>(code)];
}

// The index of the exact match is the code, so "rate_limited", found at 14, gives RateLimited.
std::optional<ErrorCode> error_code_of(std::string_view name) noexcept {
    for (std::size_t i = 0; i < code_names.size(); ++i) {
        if (code_names[i] == name) {
            return static_cast<ErrorCode>(i);
        }
    }
    return std::nullopt;
}

Trouble trouble_of(const net::NetError& error) noexcept {
    return static_cast<Trouble>(net::failure_kind_of(error));
}

// Both ends count as restarting: 502 and 504 do, while 501 and 505 are server faults.
Trouble trouble_of_status(std::uint16_t status) noexcept {
    return status >= 502 && status <= 504 ? Trouble::Restarting : Trouble::ServerFault;
}

std::string_view trouble_text(Trouble kind) noexcept {
    return net::failure_text(static_cast<net::FailureKind>(kind));
}

std::string connection_error_text(const CallError& error) {
    // A null pointer here means the error holds a Refused, which is what lets std::get below
    // succeed.
    if (const Trouble* kind = std::get_if<Trouble>(&error)) {
        return std::string(trouble_text(*kind));
    }
    // NOTE: the server's words become a sentence the way the game connection's do.
    return net::connection_error_text(
        net::Failure{std::in_place_type<std::string>, std::get<Refused>(error).message});
}

}  // namespace vornhall::account
