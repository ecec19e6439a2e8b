#include "client/account/errors.hpp"

#include <array>

#include "net/failure.hpp"

namespace vornhall::account {

namespace {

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

constexpr std::array<std::string_view, 7> trouble_texts{
    "Can't reach the game server. Check your internet connection and try again.",
    "The server is restarting for an update. Try again in a minute.",
    "Couldn't make a secure connection to the server: your computer's date or time is wrong. "
    "Set it to update automatically, then try again.",
    "Couldn't make a secure connection to the server: something on your computer or network "
    "blocked it. Antivirus web protection, a VPN, or a school or work network can do this.",
    "Couldn't make a secure connection to the server. Try again in a minute.",
    "The server ran into a problem. Try again in a minute.",
    "Lost the connection to the server.",
};

}  // namespace

std::string_view error_code_name(ErrorCode code) noexcept {
    return code_names[static_cast<std::size_t>(code)];
}

std::optional<ErrorCode> error_code_of(std::string_view name) noexcept {
    for (std::size_t i = 0; i < code_names.size(); ++i) {
        if (code_names[i] == name) {
            return static_cast<ErrorCode>(i);
        }
    }
    return std::nullopt;
}

Trouble trouble_of(const net::NetError& error) noexcept {
    struct Classify {
        Trouble operator()(const net::NetClosed&) const { return Trouble::Lost; }
        Trouble operator()(const net::NetTooLarge&) const { return Trouble::ServerFault; }
        Trouble operator()(const net::NetConnect& e) const {
            return net::is_oversized_answer(e) ? Trouble::ServerFault : Trouble::Unreachable;
        }
        Trouble operator()(const net::NetTls& e) const {
            return static_cast<Trouble>(2 + static_cast<std::uint8_t>(e.problem));
        }
        Trouble operator()(const net::NetHttp& e) const { return trouble_of_status(e.status); }
        Trouble operator()(const net::NetTransport&) const { return Trouble::Lost; }
    };
    return std::visit(Classify{}, error);
}

Trouble trouble_of_status(std::uint16_t status) noexcept {
    return status >= 502 && status <= 504 ? Trouble::Restarting : Trouble::ServerFault;
}

std::string_view trouble_text(Trouble kind) noexcept {
    return trouble_texts[static_cast<std::size_t>(kind)];
}

std::string connection_error_text(const CallError& error) {
    if (const Trouble* kind = std::get_if<Trouble>(&error)) {
        return std::string(trouble_text(*kind));
    }
    // NOTE: the server's words become a sentence the way the game connection's do.
    return net::connection_error_text(
        net::Failure{std::in_place_type<std::string>, std::get<Refused>(error).message});
}

}  // namespace vornhall::account
