#include "client/base/launch_options.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::base {
namespace {

std::optional<LaunchOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vornhall");
    return parse_launch_options(args);
}

LaunchOptions with(auto change) {
    LaunchOptions options;
    change(options);
    return options;
}

struct Case {
    std::vector<std::string> args;
    LaunchOptions expected;
};

TEST(LaunchOptions, ReadsTheCommandLine) {
    const std::string official(OFFICIAL_SERVER);
    const Case cases[] = {
        {{}, LaunchOptions{}},
        {{"--name", "--server", "http://x"}, with([](LaunchOptions& o) { o.server = "http://x"; })},
        {{"--name", "-x"}, with([](LaunchOptions& o) { o.name = "-x"; })},
        {{"--name", "   "}, LaunchOptions{}},
        {{"--name", "\u3000\t"}, LaunchOptions{}},
        {{"--name", " Ann "}, with([](LaunchOptions& o) { o.name = " Ann "; })},
        {{"--server", "http://a", "--server", "http://b"},
         with([](LaunchOptions& o) { o.server = "http://a"; })},
        {{"--server", "https://a.example:8443/base/"},
         with([](LaunchOptions& o) { o.server = "https://a.example:8443/base/"; })},
        {{"--server", "gopher://a", "--server", "http://b"}, LaunchOptions{}},
        {{"--server", "--server", "b"}, LaunchOptions{}},
        {{"--server", ""}, LaunchOptions{}},
        {{"--rain", "5"}, with([](LaunchOptions& o) { o.rain = 1.0f; })},
        {{"--rain", "-2"}, with([](LaunchOptions& o) { o.rain = 0.0f; })},
        {{"--rain", "nan"}, LaunchOptions{}},
        {{"--rain", "inf"}, LaunchOptions{}},
        {{"--rain", "0.25"}, with([](LaunchOptions& o) { o.rain = 0.25f; })},
        {{"--hour", "1.25"}, with([](LaunchOptions& o) { o.hour = 0.25f; })},
        {{"--hour", "2.25"}, with([](LaunchOptions& o) { o.hour = 0.25f; })},
        {{"--hour", "-0.25"}, with([](LaunchOptions& o) { o.hour = 0.75f; })},
        {{"--hour", "1"}, with([](LaunchOptions& o) { o.hour = 0.0f; })},
        {{"--hour", "-1e-9"}, with([](LaunchOptions& o) { o.hour = std::nextafter(1.0f, 0.0f); })},
        {{"--hour", "+INF"}, LaunchOptions{}},
        {{"--transport", "WS"}, LaunchOptions{}},
        {{"--transport", "ws"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "webtransport"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--transport", "nope", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "wt", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--webtransport"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--webtransport", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--autoplay", "soon"}, LaunchOptions{}},
        {{"--autoplay", "12.5"}, with([](LaunchOptions& o) { o.autoplay = 12.5f; })},
        {{"--autoplay", "-inf"}, LaunchOptions{}},
        {{"--profile", "5"}, with([](LaunchOptions& o) { o.profile = 5.0f; })},
        {{"--profile", "0"}, LaunchOptions{}},
        {{"--profile"}, LaunchOptions{}},
        {{"--conditions", "false"}, with([](LaunchOptions& o) { o.conditions = true; })},
        {{"--", "plain", "--name", "Bo"}, with([](LaunchOptions& o) { o.name = "Bo"; })},
        {{"/some/file.txt", "--Name", "x"}, LaunchOptions{}},
        {{"--name", "--name", "late"}, LaunchOptions{}},
    };
    for (const Case& c : cases) {
        std::optional<LaunchOptions> got = parse(c.args);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(LaunchOptions, MalformedValuesAreIgnoredWithOneWarningEach) {
    struct Warned {
        std::vector<std::string> args;
        const char* warning;
    };
    const char* const not_http = "a server address must be http:// or https:// with a host";
    const Warned cases[] = {
        {{"--server", "file:///etc/passwd"},
         "ignoring --server \"file:///etc/passwd\": a server address must be http:// or "
         "https:// with a host"},
        {{"--server", "gopher://example.com"}, not_http},
        {{"--server", ""}, not_http},
        {{"--server", "http://"}, not_http},
        {{"--server", "https://:443/"}, not_http},
        {{"--server", "example.com"}, not_http},
        {{"--server", "ws://example.com"}, not_http},
        {{"--server", "http://user:secret@example.com"},
         "ignoring --server \"http://user:***@example.com\": a server address can't hold a "
         "user name or password"},
        {{"--server", "http://example.com\r\nX-Forged: 1"},
         "a server address can't hold blanks or control characters"},
        {{"--server", "http://exa mple.com"},
         "a server address can't hold blanks or control characters"},
        {{"--autoplay", "-1"},
         "ignoring --autoplay \"-1\": autoplay takes a finite, positive number of seconds"},
        {{"--profile", "nan"},
         "ignoring --profile \"nan\": the profile takes a finite, positive number of seconds"},
        {{"--autoplay", "0"}, "autoplay takes a finite, positive number of seconds"},
        {{"--autoplay", "NaN"}, "autoplay takes a finite, positive number of seconds"},
        {{"--autoplay", "1e309"}, "autoplay takes a finite, positive number of seconds"},
        {{"--autoplay", "soon"}, "autoplay takes a finite, positive number of seconds"},
        {{"--rain", "inf"}, "ignoring --rain \"inf\": the rain is a finite number"},
        {{"--hour", "noon"}, "ignoring --hour \"noon\": the hour is a finite number"},
        {{"--transport", "quic", "--websocket"},
         "ignoring --transport \"quic\": the transport is ws, websocket, wt or webtransport"},
    };
    for (const Warned& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "vornhall");
        std::optional<ParsedOptions> parsed = parse_options_with_warnings(args);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->warnings.size(), 1u) << ::testing::PrintToString(c.args);
        EXPECT_NE(parsed->warnings[0].find(c.warning), std::string::npos)
            << parsed->warnings[0];
        EXPECT_EQ(parsed->options.server, std::string(OFFICIAL_SERVER));
        EXPECT_EQ(parsed->options.autoplay, std::nullopt);
        EXPECT_EQ(parsed->warnings[0].find("secret"), std::string::npos);
        // A server that can't be used stops the start; the official one is never taken for it.
        const bool is_server = c.args[0] == "--server";
        EXPECT_EQ(parsed->refused_server.has_value(), is_server);
        if (is_server) {
            EXPECT_EQ("ignoring " + *parsed->refused_server, parsed->warnings[0]);
        }
    }
    const std::vector<std::string> fine = {"vornhall", "--server", "http://127.0.0.1:8080",
                                           "--autoplay", "2.5", "--rain", "0.5", "--name", ""};
    EXPECT_TRUE(parse_options_with_warnings(fine)->warnings.empty());
}

TEST(LaunchOptions, ViewerAnywhereMeansNoOptions) {
    EXPECT_FALSE(parse({"--viewer"}).has_value());
    EXPECT_FALSE(parse({"--name", "a", "--viewer", "x", "--server", "s"}).has_value());
    EXPECT_FALSE(parse({"--server", "s", "--viewer"}).has_value());
}

TEST(LaunchOptions, ProcessArgumentsStartWithTheProgram) {
    std::vector<std::string> args = process_arguments();
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args.front().find("client_tests"), std::string::npos);
}

}  // namespace
}  // namespace vornhall::base
