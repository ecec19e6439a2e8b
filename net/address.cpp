/*
 * Splits server address texts into host, port, TLS flag and path, and builds the authority text
 * back from those fields. Parsing picks the scheme first, since it settles TLS and the default
 * port, then cuts the rest at the first "/" and reads host and port from the part before it. Each
 * parse failure goes through one error helper that masks a password before the text is quoted. The
 * loopback test works on the bare host that parsing yields, and the secret check combines the two.
 */
#include "net/address.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <boost/asio/ip/address.hpp>
#include <fmt/format.h>

namespace vornhall::net {

namespace {

struct Scheme {
    std::string_view prefix;
    bool tls;
};

constexpr std::array<Scheme, 4> schemes{{
    {"http://", false},
    {"ws://", false},
    {"https://", true},
    {"wss://", true},
}};

std::uint16_t default_port(bool tls) { return tls ? 443 : 80; }

std::unexpected<NetError> address_error(std::string_view text, std::string_view reason) {
    return std::unexpected(connect_error(fmt::format("{} {}", redact_address(text), reason)));
}

/// A decimal port from 0 to 65535 with an optional leading "+".
bool parse_port(std::string_view text, std::uint16_t& port) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so `value` never passes 655359 and can't wrap however long the
        // text is: "65536" fails on its last digit. `port` is written only on success.
        if (value > 65535) {
            return false;
        }
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::string strip_user_info(std::string_view text) {
    const std::size_t scheme_end = text.find("://");
    const std::size_t authority_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    // `npos` is the largest `size_t`, so without a "/" the minimum is the end of the text.
    const std::size_t authority_end = std::min(text.find('/', authority_start), text.size());
    const std::size_t at =
        text.substr(authority_start, authority_end - authority_start).rfind('@');
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, authority_start));
    out += text.substr(authority_start + at + 1);
    return out;
}

std::string redact_address(std::string_view text) {
    const std::size_t scheme_end = text.find("://");
    const std::size_t authority_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const std::size_t authority_end = std::min(text.find('/', authority_start), text.size());
    const std::string_view authority =
        text.substr(authority_start, authority_end - authority_start);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, authority_start + colon + 1));
    out += "***";
    out += text.substr(authority_start + at);
    return out;
}

std::expected<ServerAddress, NetError> parse_server_address(std::string_view text) {
    ServerAddress address;
    std::string_view rest;
    bool known = false;
    for (const Scheme& scheme : schemes) {
        if (text.starts_with(scheme.prefix)) {
            address.tls = scheme.tls;
            rest = text.substr(scheme.prefix.size());
            known = true;
            break;
        }
    }
    if (!known) {
        return address_error(text, "isn't an http(s):// or ws(s):// address");
    }
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    address.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // Only the authority is searched; an "@" in the path is allowed.
    if (authority.find('@') != std::string_view::npos) {
        return address_error(text, "has a user name in it");
    }
    // Set before the port is read, so it stands unless a written port replaces it.
    address.port = default_port(address.tls);
    std::string_view host;
    // Tells no port (empty optional) from a ":" with nothing after it, which is a bad port.
    std::optional<std::string_view> port_text;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return address_error(text, "has an unclosed IPv6 address");
        }
        // For "[::1]:80", `close` is 4, so the host is the 3 characters "::1" and `after` is
        // ":80".
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return address_error(text, "has junk after its IPv6 address");
            }
            port_text = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        if (colon == std::string_view::npos) {
            host = authority;
        } else {
            host = authority.substr(0, colon);
            port_text = authority.substr(colon + 1);
        }
    }
    if (port_text && !parse_port(*port_text, address.port)) {
        return address_error(text, "has a bad port");
    }
    if (host.empty()) {
        return address_error(text, "has no host");
    }
    address.host = std::string(host);
    return address;
}

bool is_loopback_host(std::string_view host) {
    constexpr std::string_view localhost = "localhost";
    // The sizes must match first, as `std::equal` reads as many characters from `localhost` as
    // `host` has.
    if (host.size() == localhost.size() &&
        std::equal(host.begin(), host.end(), localhost.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        })) {
        return true;
    }
    // NOTE: only literals the system's own parser reads exactly count; "0177.0.0.1" and
    // other forms that some resolvers widen are refused rather than guessed at.
    boost::system::error_code error;
    // The overload with an error code reports a host name as an error instead of throwing.
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, error);
    return !error && address.is_loopback();
}

bool may_carry_secret(std::string_view address) {
    const std::expected<ServerAddress, NetError> parsed = parse_server_address(address);
    // The order matters: `parsed` may be dereferenced only once it is known to hold a value.
    return !parsed || parsed->tls || is_loopback_host(parsed->host);
}

std::string format_authority(const ServerAddress& address) {
    // Brackets keep the host's own colons apart from the port's: "::1" with port 8080 gives
    // "[::1]:8080".
    std::string host = address.host.find(':') != std::string::npos
                           ? fmt::format("[{}]", address.host)
                           : address.host;
    if (address.port == default_port(address.tls)) {
        return host;
    }
    return fmt::format("{}:{}", host, address.port);
}

}  // namespace vornhall::net
