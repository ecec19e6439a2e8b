/*
 * Runs the basic window once from opening to closing and expects it to end by itself with status 0
 * and no error.
 */
#include "engine/platform/basic_window.hpp"

#include <gtest/gtest.h>

#include "engine/tests/support/display.hpp"

namespace vornhall::platform {
namespace {

TEST(BasicWindow, OpensClearsAndClosesUnderADisplay) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<int, std::string> status = run_basic_window("Vornhall test", 3);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace vornhall::platform
