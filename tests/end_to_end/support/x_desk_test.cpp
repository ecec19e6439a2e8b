// The screen the end-to-end test judges after moving the pointer: one drawn from input read
// after the move, never the frame that was already on its way.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {
namespace {

using namespace std::chrono_literals;

/// A one-pixel screen of grey `shade`.
Picture shade(std::uint8_t level) { return Picture{1, 1, {level, level, level}}; }

struct FreshCase {
    std::string name;
    /// The screens the grabs see in turn; the last stays.
    std::vector<std::uint8_t> screens;
    /// The screen taken.
    std::uint8_t taken = 0;
};

void PrintTo(const FreshCase& c, std::ostream* out) { *out << c.name; }

class FreshPicture : public testing::TestWithParam<FreshCase> {};

TEST_P(FreshPicture, TakesTheScreenOnceItHasChangedTwice) {
    const FreshCase& c = GetParam();
    std::size_t grabs = 0;
    const Picture taken = fresh_picture(
        [&] {
            const std::size_t at = std::min(grabs, c.screens.size() - 1);
            ++grabs;
            return shade(c.screens[at]);
        },
        500ms);
    EXPECT_EQ(taken.rgb, shade(c.taken).rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FreshPicture,
    testing::Values(
        // The frame on its way when the pointer moved (2) still lights what was under it
        // before; only the one after it (3) was drawn from the pointer's new place.
        FreshCase{"TheFrameAfterTheOneOnItsWay", {1, 1, 2, 2, 2, 3, 4}, 3},
        FreshCase{"NotALaterOne", {1, 2, 3, 4, 5}, 3},
        // NOTE: a screen where nothing moves is taken as it is once the wait is over.
        FreshCase{"AStillScreenAfterTheWait", {7}, 7},
        FreshCase{"AScreenThatChangedOnceAfterTheWait", {1, 2}, 2}),
    [](const testing::TestParamInfo<FreshCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vornhall::end_to_end
