#include "net/address.hpp"

#include <gtest/gtest.h>

namespace vornhall::net {
namespace {

TEST(ServerAddress, ParsesAndFormats) {
    struct Case {
        std::string text;
        std::string host;
        std::uint16_t port;
        bool tls;
        std::string path;
        std::string authority;
    };
    const Case cases[] = {
        {"http://example.org", "example.org", 80, false, "/", "example.org"},
        {"https://example.org/", "example.org", 443, true, "/", "example.org"},
        {"wss://example.org:8443/game?x=1#f", "example.org", 8443, true, "/game?x=1#f",
         "example.org:8443"},
        {"ws://10.0.0.1:80", "10.0.0.1", 80, false, "/", "10.0.0.1"},
        {"https://example.org:80", "example.org", 80, true, "/", "example.org:80"},
        {"https://[::1]", "::1", 443, true, "/", "[::1]"},
        {"https://[::1]:443/a", "::1", 443, true, "/a", "[::1]"},
        {"https://[::1]:8443", "::1", 8443, true, "/", "[::1]:8443"},
        {"http://[fe80::1%25eth0]:81", "fe80::1%25eth0", 81, false, "/", "[fe80::1%25eth0]:81"},
        {"http://::1:8080", "::1", 8080, false, "/", "[::1]:8080"},
        {"http://host:+80", "host", 80, false, "/", "host"},
        {"http://host:65535", "host", 65535, false, "/", "host:65535"},
        {"http://host:0", "host", 0, false, "/", "host:0"},
        {"http://host/user@place", "host", 80, false, "/user@place", "host"},
        {"https://example.org/api/", "example.org", 443, true, "/api/", "example.org"},
    };
    for (const Case& c : cases) {
        std::expected<ServerAddress, NetError> parsed = parse_server_address(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << describe_net_error(parsed.error());
        EXPECT_EQ(parsed->host, c.host) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        EXPECT_EQ(parsed->tls, c.tls) << c.text;
        EXPECT_EQ(parsed->path, c.path) << c.text;
        EXPECT_EQ(format_authority(*parsed), c.authority) << c.text;
    }
}

TEST(ServerAddress, Refusals) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"https://", "https:// has no host"},
        {"https://:443", "https://:443 has no host"},
        {"https://:x", "https://:x has a bad port"},
        {"HTTPS://example.org", "HTTPS://example.org isn't an http(s):// or ws(s):// address"},
        {"ftp://example.org", "ftp://example.org isn't an http(s):// or ws(s):// address"},
        {"example.org", "example.org isn't an http(s):// or ws(s):// address"},
        {"https://[]", "https://[] has no host"},
        {"https://[::1", "https://[::1 has an unclosed IPv6 address"},
        {"https://[::1]x", "https://[::1]x has junk after its IPv6 address"},
        {"https://[::1]:", "https://[::1]: has a bad port"},
        {"http://host:65536", "http://host:65536 has a bad port"},
        {"http://host:", "http://host: has a bad port"},
        {"http://host:+", "http://host:+ has a bad port"},
        {"http://host:-", "http://host:- has a bad port"},
        {"http://host:-1", "http://host:-1 has a bad port"},
        {"http://host: 80", "http://host: 80 has a bad port"},
        {"http://user@host/", "http://user@host/ has a user name in it"},
        // The password of a user-info part never shows in the error.
        {"https://user:secret@host/x", "https://user:***@host/x has a user name in it"},
        {"HTTPS://user:secret@host",
         "HTTPS://user:***@host isn't an http(s):// or ws(s):// address"},
    };
    for (const Case& c : cases) {
        std::expected<ServerAddress, NetError> parsed = parse_server_address(c.text);
        ASSERT_FALSE(parsed) << c.text;
        ASSERT_TRUE(std::holds_alternative<NetConnect>(parsed.error()));
        EXPECT_EQ(std::get<NetConnect>(parsed.error()).text, c.error);
    }
}

TEST(ServerAddress, UserInfoIsStripped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://user:secret@host/x", "https://host/x"},
        {"http://user@host:81", "http://host:81"},
        {"http://a@b@host/c@d", "http://host/c@d"},
        {"https://host/path@x", "https://host/path@x"},
        {"https://host", "https://host"},
        {"user:pw@host", "host"},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(strip_user_info(text), stripped) << text;
    }
}

TEST(ServerAddress, LoopbackHosts) {
    struct Case {
        std::string_view host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.255.10.3", true},
        {"::1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"localhost.", false},
        {"localhost.example", false},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"0.0.0.0", false},
        {"192.168.1.5", false},
        {"0177.0.0.1", false},
        {"127.1", false},
        {"::ffff:127.0.0.1", false},
        {"::2", false},
        {"example.test", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
    }
}

}  // namespace
}  // namespace vornhall::net
