/*
 * Builds connect and TLS errors and turns a network error of either kind, or of the other
 * variants, into one line of log text.
 */
#include "net/net_error.hpp"

#include <fmt/format.h>

namespace vornhall::net {

NetError connect_error(std::string text) { return NetConnect{std::move(text)}; }

NetError tls_error(TlsProblem problem, std::string text) {
    return NetTls{problem, std::move(text)};
}

// The visitor has one overload per variant alternative and no catch-all, so a new alternative
// without its own text fails to compile instead of being logged wrongly.
std::string describe_net_error(const NetError& error) {
    struct Describe {
        std::string operator()(const NetClosed& e) const {
            return fmt::format("the connection is closed: {}", e.reason);
        }
        std::string operator()(const NetTooLarge& e) const {
            // NOTE: names the channel the message was meant for, so a reliable message is
            // never reported as an unreliable one.
            return fmt::format("a {}-byte {} message exceeds the {}-byte limit", e.size,
                               e.unreliable ? "unreliable" : "reliable", e.limit);
        }
        std::string operator()(const NetConnect& e) const {
            return fmt::format("could not connect: {}", e.text);
        }
        // Leaves `problem` out of the text; code that gives advice by kind has to read it from the
        // variant, not from this string.
        std::string operator()(const NetTls& e) const {
            return fmt::format("the secure connection failed: {}", e.text);
        }
        std::string operator()(const NetHttp& e) const {
            return fmt::format("{}: HTTP {}", e.path, e.status);
        }
        std::string operator()(const NetTransport& e) const {
            return fmt::format("transport error: {}", e.text);
        }
    };
    return std::visit(Describe{}, error);
}

}  // namespace vornhall::net
