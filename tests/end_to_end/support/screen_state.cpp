/*
 * Compares a grabbed picture with a screen's pixel probes, once as a verdict and once as text with
 * the counts behind it.
 */
#include "tests/end_to_end/support/screen_state.hpp"

#include <algorithm>

namespace vornhall::end_to_end {

bool ScreenState::holds(const Picture& picture) const {
    // Stops at the first probe that fails; a state without probes holds for every picture.
    return std::ranges::all_of(probes, [&](const Probe& probe) {
        return picture.count(probe.area, probe.ink) >= probe.least;
    });
}

std::string ScreenState::report(const Picture& picture) const {
    std::string text = name + ":";
    for (const Probe& probe : probes) {
        text += " " + probe.what + " " + std::to_string(picture.count(probe.area, probe.ink)) +
                "/" + std::to_string(probe.least);
    }
    return text;
}

}  // namespace vornhall::end_to_end
