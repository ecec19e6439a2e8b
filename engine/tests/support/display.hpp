#pragma once
// Test support: a display for tests that open windows or GL contexts.

#include <string>

namespace vornhall::test {

/// Makes sure an X display is available: keeps $DISPLAY when set, otherwise starts a
/// private Xvfb server (stopped when the test process exits) and sets $DISPLAY.
/// Returns false, with the reason in `why`, when no display can be had.
[[nodiscard]] bool ensure_display(std::string* why = nullptr);

}  // namespace vornhall::test

/// Skips the current test when no display can be had (never in CI, which provides one).
#define VORNHALL_REQUIRE_DISPLAY()                                         \
    do {                                                                   \
        std::string vornhall_display_why;                                  \
        if (!::vornhall::test::ensure_display(&vornhall_display_why)) {    \
            GTEST_FAIL() << "no display: " << vornhall_display_why;        \
        }                                                                  \
    } while (false)
