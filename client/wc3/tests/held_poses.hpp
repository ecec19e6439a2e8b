#pragma once
// Test support for pictures of models: every model held in the first pose of its sequence, so
// a picture does not depend on how many frames the loading took or on the renderer's pace.

#include "engine/ecs/world.hpp"

#include "client/wc3/model/records.hpp"

namespace vornhall::wc3::testing {

/// Holds every animated model at the start of its sequence, paused, with no fade running.
inline void hold_poses_still(ecs::World& world) {
    for (ecs::Mut<Wc3Animation> animation : world.query<Wc3Animation&>()) {
        animation->time = 0.0f;
        animation->paused = true;
        animation->fade = Fade::None;
    }
}

}  // namespace vornhall::wc3::testing
