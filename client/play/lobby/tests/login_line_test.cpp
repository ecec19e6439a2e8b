// The login line's words: the place, the estimate counting down, the time waited counting up.

#include "client/play/lobby/login_line.hpp"

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {
namespace login_line_test {

using namespace std::chrono_literals;

// Checks the exact text describe_login_line makes from a report, its arrival time and the current
// time. line_of fills a report field by field, with nullopt for a line that has no estimate, and
// the table pairs each report with its age and wording. The loop then compares them all against
// one fixed now, so nothing waits for real time to pass.
protocol::LoginLine line_of(std::uint32_t place, std::uint32_t count,
                            std::optional<std::uint32_t> estimate, std::uint64_t waited_ms,
                            bool full) {
    protocol::LoginLine line;
    line.position = place;
    line.length = count;
    line.estimate = estimate;
    line.waited_ms = waited_ms;
    line.full = full;
    return line;
}

TEST(LoginLine, ThePlaceTheEstimateAndTheWaitAreWorded) {
    const net::Clock::time_point now = net::Clock::now();
    struct Case {
        protocol::LoginLine line;
        // How long before now the report arrived; a negative value puts the arrival after now.
        std::chrono::nanoseconds ago;
        std::string text;
    };
    // The opening sentence depends only on the report's full flag.
    const std::string busy = "Lots of players are signing in. ";
    const std::string full = "The server is full. ";
    // Places 0 and 1 both read as next in line. Minutes and hours round up: 150 s is 2.5 minutes
    // and reads 3, 7140 s is exactly 119 minutes, and one second more makes 120, worded as 2
    // hours. Seconds round down after the age is taken off: 10 s less 8.5 s leaves 1.5, worded as
    // 1 second. The wait is summed in milliseconds before it is cut to seconds, so 59,500 + 600
    // gives 1:00 and not 0:59. Its minutes never turn into hours, hence 62:05.
    const Case cases[] = {
        {line_of(0, 4, std::nullopt, 0, false), 0ns, busy + "You're next in line.\nWaited 0:00"},
        {line_of(1, 4, std::nullopt, 0, false), 0ns, busy + "You're next in line.\nWaited 0:00"},
        {line_of(2, 4, std::nullopt, 75'000, false), 0ns,
         busy + "You're number 2 of 4 in line.\nWaited 1:15"},
        {line_of(12, 40, 150, 65'000, true), 0ns,
         full + "You're number 12 of 40 in line.\nAbout 3 minutes left \u00b7 Waited 1:05"},
        {line_of(3, 9, 59, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout 59 seconds left \u00b7 Waited 0:00"},
        {line_of(3, 9, 60, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout a minute left \u00b7 Waited 0:00"},
        {line_of(3, 9, 61, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout 2 minutes left \u00b7 Waited 0:00"},
        {line_of(3, 9, 7'140, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout 119 minutes left \u00b7 Waited 0:00"},
        {line_of(3, 9, 7'141, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout 2 hours left \u00b7 Waited 0:00"},
        {line_of(3, 9, 7'201, 0, false), 0ns,
         busy + "You're number 3 of 9 in line.\nAbout 3 hours left \u00b7 Waited 0:00"},
        // Full: never "Coming in now".
        {line_of(1, 9, 0, 0, true), 0ns,
         full + "You're next in line.\nAbout a minute left \u00b7 Waited 0:00"},
        {line_of(1, 9, 30, 0, true), 0ns,
         full + "You're next in line.\nAbout a minute left \u00b7 Waited 0:00"},
        // The estimate counts down from the report's arrival, rounded down.
        {line_of(1, 2, 10, 0, false), 10'500ms,
         busy + "You're next in line.\nComing in now \u00b7 Waited 0:10"},
        {line_of(1, 2, 10, 0, false), 9'500ms,
         busy + "You're next in line.\nComing in now \u00b7 Waited 0:09"},
        {line_of(1, 2, 10, 0, false), 8'500ms,
         busy + "You're next in line.\nAbout 1 second left \u00b7 Waited 0:08"},
        // The wait counts up, carrying the report's milliseconds over.
        {line_of(5, 9, std::nullopt, 59'500, false), 600ms,
         busy + "You're number 5 of 9 in line.\nWaited 1:00"},
        {line_of(5, 9, std::nullopt, 3'725'000, false), 0ns,
         busy + "You're number 5 of 9 in line.\nWaited 62:05"},
        // A report that arrives after now counts as no time passed.
        {line_of(5, 9, 10, 1'000, false), -5s,
         busy + "You're number 5 of 9 in line.\nAbout 10 seconds left \u00b7 Waited 0:01"},
    };
    for (const Case& c : cases) {
        // Subtracting the age gives the arrival time, so -5s lands five seconds after now. The
        // place and age are printed on failure because the cases have no names.
        EXPECT_EQ(describe_login_line(c.line, now - c.ago, now), c.text)
            << "place " << c.line.position << ", " << c.ago.count() << " ns ago";
    }
}

}  // namespace login_line_test
}  // namespace
}  // namespace vornhall::play
