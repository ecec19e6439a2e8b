#pragma once
// The timeline: once the analysis has read the watched recording through, its marks stand as
// small coloured ticks on the scrub bar. Hovering ticks lists their times and texts in a label
// under the bar; a press on a tick jumps the replay to two seconds before its mark.

#include <string>

#include "engine/app/app.hpp"

namespace vornhall::play::replay {

/// In `PlaySet::Present` while a replay is watched: `put_ticks` then `show_tick_label`.
struct TimelinePlugin {
    void build(ecs::App& app) const;
};

/// A tick on the scrub bar (component).
struct Tick {
    /// "m:ss · text" of its mark.
    std::string label;
    /// The mark's time, replay seconds.
    double time = 0.0;
    bool operator==(const Tick&) const = default;
};

/// The box listing the hovered ticks; one for each scrub bar (component, marker).
struct TickLabel {
    bool operator==(const TickLabel&) const = default;
};

/// On a scrub bar once its ticks were spawned, so it gets them once (component, marker).
struct Ticked {
    bool operator==(const Ticked&) const = default;
};

/// A press on a tick jumps this long before its mark, seconds.
inline constexpr double tick_lead = 2.0;

}  // namespace vornhall::play::replay
