#pragma once
// The unit a player asked to inspect from a unit frame: a secondary press stores the frame's
// subject here, and the inspect window and the unit menu open from it. The frames plugin
// initialises it empty.

#include <optional>

#include "client/play/frames/frame_subject.hpp"

namespace vornhall::play {

/// The frame whose unit is to be inspected (resource; none by default).
struct Inspecting {
    std::optional<FrameSubject> subject;
    bool operator==(const Inspecting&) const = default;
};

}  // namespace vornhall::play
