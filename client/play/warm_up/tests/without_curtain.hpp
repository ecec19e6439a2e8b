#pragma once
// Test support for pictures of the world behind the loading curtain: a headless client has no
// scenery to wait for, so its curtain would stay until the time-out; this takes it away as if
// it had lifted and faded.

#include <vector>

#include "engine/ecs/world.hpp"

#include "client/play/warm_up/curtain/curtain.hpp"
#include "client/play/warm_up/warm_up.hpp"

namespace vornhall::play::warm_up::test {

/// Despawns every curtain, up or lifting; the next frame draws the world without it.
inline void take_curtains_away(ecs::World& world) {
    std::vector<ecs::Entity> roots;
    for (auto [entity, curtain] : world.query<ecs::Entity, const Curtain&>()) {
        roots.push_back(entity);
    }
    for (auto [entity, lifting] : world.query<ecs::Entity, const Lifting&>()) {
        roots.push_back(entity);
    }
    for (const ecs::Entity root : roots) {
        world.despawn(root);
    }
}

}  // namespace vornhall::play::warm_up::test
