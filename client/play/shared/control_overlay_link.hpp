#pragma once
// The loss-of-control overlay that unit frame portraits and nameplates carry, as their
// builders ask for it. The loss-of-control displays put their builder into
// `ControlOverlayLink`; until they do, portraits and plates are built without an overlay.

#include <cstdint>
#include <optional>

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {

/// Builds the loss-of-control overlay (resource, set by the loss-of-control displays).
struct ControlOverlayLink {
    /// Queues the overlay as a child of `parent`, showing `unit` (none: the owner of the
    /// portrait links one later), with a countdown text when `with_countdown` is set.
    using Spawn = void (*)(ChildSpawner parent, std::optional<std::uint16_t> unit,
                           bool with_countdown);
    Spawn spawn = nullptr;
};

}  // namespace vornhall::play
