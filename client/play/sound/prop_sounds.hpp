#pragma once
// Placed models that loop a sound where they stand (torches, braziers, waterfalls): whenever
// a new arena's scenery is ready, one holder entity and one held looping cue per prop whose
// model the sounds content gives a loop, one metre above the prop's base.

#include <cstdint>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `Looping` (255), `play_prop_loops` in Update after `SceneryParsed` (every state) and
/// its reset on leaving `InWorld`. Needs the scenery plugin, `MatchMap` and `ResolvedSounds`.
struct PropSoundsPlugin {
    void build(ecs::App& app) const;
};

/// The arena map whose prop loops are spawned now (resource); 255 for none.
struct Looping {
    std::uint8_t map = 255;
    bool operator==(const Looping&) const = default;
};

/// Marks the holder entity of one prop's loop (component).
struct PropLoop {
    bool operator==(const PropLoop&) const = default;
};

}  // namespace vornhall::play
