#pragma once
// The network error shared by the game connection, the secure streams, the HTTP client and
// the connect steps, and its log text.

#include <cstdint>
#include <string>
#include <variant>

namespace vornhall::net {

/// Why a secure connection failed, as far as the player's advice goes.
enum class TlsProblem : std::uint8_t {
    /// The server's certificate was refused as expired or not yet valid.
    Clock = 0,
    /// Any other certificate refusal, or an answer that was not TLS at all.
    Blocked = 1,
    /// Anything else.
    Other = 2,
};

/// The connection is closed; `reason` is its close reason.
struct NetClosed {
    std::string reason;
};

/// A message over its kind's size limit.
struct NetTooLarge {
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    /// Which channel the message was meant for (named in the text).
    bool unreliable = false;
};

/// Connecting failed (address, stream, HTTP exchange).
struct NetConnect {
    std::string text;
};

/// The secure connection failed.
struct NetTls {
    TlsProblem problem = TlsProblem::Other;
    std::string text;
};

/// An HTTP answer whose status the caller refused; `path` is the request's path.
struct NetHttp {
    std::uint16_t status = 0;
    std::string path;
};

/// A transport failure that fits no other variant.
struct NetTransport {
    std::string text;
};

/// The network error of every network operation; the variant index is its tag byte.
using NetError = std::variant<NetClosed, NetTooLarge, NetConnect, NetTls, NetHttp, NetTransport>;

/// A `Connect` error with `text`.
[[nodiscard]] NetError connect_error(std::string text);

/// A `Tls` error of `problem` with `text`.
[[nodiscard]] NetError tls_error(TlsProblem problem, std::string text);

/// The error's log text, for example "could not connect: {}" or "/api/transport: HTTP 503".
[[nodiscard]] std::string describe_net_error(const NetError& error);

}  // namespace vornhall::net
