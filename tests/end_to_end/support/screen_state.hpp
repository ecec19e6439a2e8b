#pragma once
// Test support: a screen the player can tell apart, as pixel probes at known places of the
// 1280 × 720 window, and waiting for one.

#include <string>
#include <vector>

#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {

/// At least `least` pixels of `ink` inside `area`.
struct Probe {
    std::string what;
    Rect area;
    Ink ink = Ink::Gold;
    int least = 1;
};

/// A screen: every probe holds.
struct ScreenState {
    std::string name;
    std::vector<Probe> probes;

    /// Whether `picture` shows this screen.
    [[nodiscard]] bool holds(const Picture& picture) const;
    /// Each probe with the count it found ("name: what 12/40, ...").
    [[nodiscard]] std::string report(const Picture& picture) const;
};

}  // namespace vornhall::end_to_end
