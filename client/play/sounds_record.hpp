#pragma once
// The checked sounds record as the features that cue sounds read it: which rows play for a
// result, a chime, a click. The sound plugin reads and checks the built-in sounds text once at
// start and inserts it; until then the resource is absent and those features stay silent.

#include <memory>

#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::play {

/// The sounds record (resource), shared and read-only.
struct Sounds {
    std::shared_ptr<const content::sounds::ResolvedSounds> record;
};

}  // namespace vornhall::play
