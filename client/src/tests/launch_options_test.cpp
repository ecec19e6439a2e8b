/*
 * Runs argument lists through the parser and compares the complete options with the expected ones,
 * so a change to an unrelated field fails a case too.
 */
#include "client/src/launch_options.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::client {
namespace {

// The parser expects the program's name first, so it is added here and the cases leave it out.
std::optional<LaunchOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vornhall");
    return parse_launch_options(args);
}

// Starts from the defaults, so a case states only what its arguments change.
LaunchOptions with(auto change) {
    LaunchOptions options;
    change(options);
    return options;
}

struct Case {
    std::vector<std::string> args;
    LaunchOptions expected;
};

// The first use of an option decides, and a next argument starting with two dashes is no value:
// `--server --server b` keeps the default and never gets to "b". A single dash is accepted, so
// "-x" can be a name.
TEST(LaunchOptions, ReadsTheCommandLine) {
    const std::string official(OFFICIAL_SERVER);
    // Rain is clamped to 0 to 1, while the hour wraps round: 1.25 gives 0.25 and -0.25 gives 0.75.
    // For -1e-9 the wrapped value would round to 1.0f, so the largest float below 1 is expected. A
    // valid `--transport` beats the flags, an unknown one falls back to them, and `--websocket`
    // beats `--webtransport`.
    const Case cases[] = {
        {{}, LaunchOptions{}},
        {{"--name", "--server", "x"}, with([](LaunchOptions& o) { o.server = "x"; })},
        {{"--name", "-x"}, with([](LaunchOptions& o) { o.name = "-x"; })},
        {{"--name", "   "}, LaunchOptions{}},
        {{"--name", "\u3000\t"}, LaunchOptions{}},
        {{"--name", " Ann "}, with([](LaunchOptions& o) { o.name = " Ann "; })},
        {{"--server", "a", "--server", "b"}, with([](LaunchOptions& o) { o.server = "a"; })},
        {{"--server", "--server", "b"}, LaunchOptions{}},
        {{"--server", ""}, with([](LaunchOptions& o) { o.server = ""; })},
        {{"--rain", "5"}, with([](LaunchOptions& o) { o.rain = 1.0f; })},
        {{"--rain", "-2"}, with([](LaunchOptions& o) { o.rain = 0.0f; })},
        {{"--rain", "nan"}, LaunchOptions{}},
        {{"--rain", "inf"}, LaunchOptions{}},
        {{"--rain", "0.25"}, with([](LaunchOptions& o) { o.rain = 0.25f; })},
        {{"--hour", "1.25"}, with([](LaunchOptions& o) { o.hour = 0.25f; })},
        {{"--hour", "2.25"}, with([](LaunchOptions& o) { o.hour = 0.25f; })},
        {{"--hour", "-0.25"}, with([](LaunchOptions& o) { o.hour = 0.75f; })},
        {{"--hour", "1"}, with([](LaunchOptions& o) { o.hour = 0.0f; })},
        {{"--hour", "-1e-9"},
         with([](LaunchOptions& o) { o.hour = std::nextafter(1.0f, 0.0f); })},
        {{"--hour", "+INF"}, LaunchOptions{}},
        {{"--transport", "WS"}, LaunchOptions{}},
        {{"--transport", "ws"}, with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "webtransport"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--transport", "nope", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--transport", "wt", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--webtransport"}, with([](LaunchOptions& o) { o.transport = TransportChoice::WebTransport; })},
        {{"--webtransport", "--websocket"},
         with([](LaunchOptions& o) { o.transport = TransportChoice::WebSocket; })},
        {{"--autoplay", "soon"}, LaunchOptions{}},
        {{"--autoplay", "12.5"}, with([](LaunchOptions& o) { o.autoplay = 12.5f; })},
        {{"--autoplay", "-inf"},
         with([](LaunchOptions& o) { o.autoplay = -std::numeric_limits<float>::infinity(); })},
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

// NaN is not equal to itself, so this case can't be compared like those in the table.
TEST(LaunchOptions, KeepsANotANumberAutoplay) {
    std::optional<LaunchOptions> got = parse({"--autoplay", "NaN"});
    ASSERT_TRUE(got && got->autoplay);
    EXPECT_TRUE(std::isnan(*got->autoplay));
}

// The flag wins wherever it stands, even among options that are valid.
TEST(LaunchOptions, ViewerAnywhereMeansNoOptions) {
    EXPECT_FALSE(parse({"--viewer"}).has_value());
    EXPECT_FALSE(parse({"--name", "a", "--viewer", "x", "--server", "s"}).has_value());
    EXPECT_FALSE(parse({"--server", "s", "--viewer"}).has_value());
}

TEST(LaunchOptions, ProcessArgumentsStartWithTheProgram) {
    std::vector<std::string> args = process_arguments();
    ASSERT_FALSE(args.empty());
    // The running program is the test binary, so its name is expected here and not the one `parse`
    // adds.
    EXPECT_NE(args.front().find("client_tests"), std::string::npos);
}

}  // namespace
}  // namespace vornhall::client
