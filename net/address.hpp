#pragma once
// Server address texts ("http://", "https://", "ws://", "wss://") and the authority text that
// the HTTP Host header and error texts use. Pure: nothing here touches the network.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "net/net_error.hpp"

namespace vornhall::net {

/// A parsed server address.
struct ServerAddress {
    /// Never empty; an IPv6 literal is kept without its brackets.
    std::string host;
    /// The written port, else 443 for a secure scheme and 80 otherwise.
    std::uint16_t port = 80;
    /// True for "https://" and "wss://".
    bool tls = false;
    /// From the first "/" after the scheme to the end (query and fragment included); "/" if none.
    std::string path = "/";
};

/// Parses an address text; a `NetConnect` error "{input} {reason}" otherwise, with any password
/// in the input's user-info replaced by "***".
[[nodiscard]] std::expected<ServerAddress, NetError> parse_server_address(std::string_view text);

/// The host (bracketed when it holds a ":"), with ":{port}" only when not the scheme's default.
[[nodiscard]] std::string format_authority(const ServerAddress& address);

/// Whether a host names this machine for certain: "localhost" (any letter case), an IPv4
/// literal in 127.0.0.0/8 or the IPv6 literal ::1 (in any of its written forms). Anything
/// else, other spellings that a resolver might still map to this machine included, is not.
[[nodiscard]] bool is_loopback_host(std::string_view host);

/// Whether a secret (a session token, a password) may be sent to an address: a TLS address,
/// or a plain one whose host is this machine (`is_loopback_host`). An address that does not
/// parse counts as safe, as nothing can be sent to it. The account calls and the game
/// connection both ask this before sending a secret.
[[nodiscard]] bool may_carry_secret(std::string_view address);

/// The address text with the password of its user-info part (if any) replaced by "***".
[[nodiscard]] std::string redact_address(std::string_view text);

/// The address text without its user-info part ("user:password@"), if it has one.
[[nodiscard]] std::string strip_user_info(std::string_view text);

}  // namespace vornhall::net
