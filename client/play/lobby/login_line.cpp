/*
 * Words the server's login line for the player and gives the place up on request. The text follows
 * entirely from the report, its arrival and the current time, so calling again with a later `now`
 * counts the wait up and the estimate down without stored state. Leaving changes the network state
 * and `InLine` together.
 */
#include "client/play/lobby/login_line.hpp"

#include <chrono>
#include <cstdint>

#include <fmt/format.h>

namespace vornhall::play {

namespace {

using namespace std::chrono;

/// The estimate's part of the second line, without its separator.
std::string describe_estimate(std::uint64_t left, bool full) {
    if (left < 60 && !full) {
        if (left == 0) {
            return "Coming in now";
        }
        if (left == 1) {
            return "About 1 second left";
        }
        return fmt::format("About {} seconds left", left);
    }
    // Rounds up, so 61 seconds reads "About 2 minutes left" and 121 minutes reads 3 hours. With a
    // full server even 0 seconds lands here and reads "About a minute left".
    const std::uint64_t minutes = (left + 59) / 60;
    if (minutes <= 1) {
        return "About a minute left";
    }
    if (minutes < 120) {
        return fmt::format("About {} minutes left", minutes);
    }
    return fmt::format("About {} hours left", (minutes + 59) / 60);
}

}  // namespace

std::string describe_login_line(const protocol::LoginLine& line, net::Clock::time_point arrived,
                                net::Clock::time_point now) {
    const nanoseconds elapsed =
        now > arrived ? duration_cast<nanoseconds>(now - arrived) : nanoseconds::zero();
    // The report's leftover milliseconds join the elapsed time before the cut to seconds: 1900 ms
    // reported plus 200 ms elapsed gives 1 + 1 = 2, where two separate cuts would give 1.
    const std::uint64_t waited =
        line.waited_ms / 1000 +
        static_cast<std::uint64_t>(
            duration_cast<seconds>(elapsed + milliseconds(line.waited_ms % 1000)).count());
    const std::string place = line.position >= 2 ? fmt::format("You're number {} of {} in line.",
                                                               line.position, line.length)
                                                 : std::string("You're next in line.");
    const std::string_view headline =
        line.full ? "The server is full." : "Lots of players are signing in.";
    std::string estimate;
    if (line.estimate) {
        const nanoseconds total = seconds(*line.estimate);
        // The comparison comes first because a negative remainder would turn into a huge number in
        // the unsigned cast.
        const std::uint64_t left =
            total > elapsed
                ? static_cast<std::uint64_t>(duration_cast<seconds>(total - elapsed).count())
                : 0;
        estimate = fmt::format("{} \u00b7 ", describe_estimate(left, line.full));
    }
    return fmt::format("{} {}\n{}Waited {}:{:02}", headline, place, estimate, waited / 60,
                       waited % 60);
}

namespace login_line {

void leave_line(ecs::NonSendMut<online::NetState> net, ecs::ResMut<InLine> in_line) {
    online::close_locally(*net);
    in_line->place.reset();
}

}  // namespace login_line

}  // namespace vornhall::play
