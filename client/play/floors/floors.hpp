#pragma once
// Plain floor blocks and the under-deck flag. Every floor of the current arena map that its
// scenery does not dress is drawn as a plain grey block (top and sides, one shared
// material), once per stay as soon as the arena's scenery parse is there; the blocks go with
// the world. `UnderDeck` tells whether the local unit stands under a slab floor, for the
// cursor picking and the pings.
//
//     app.add_plugins(FloorsPlugin{});   // after the scenery plugin

#include <cstdint>

#include "engine/app/app.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"

#include "client/online/net_state.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::play {

/// Adds `UnderDeck` (links.hpp) and `FloorsSpawned` (kept when present) with their resets on
/// leaving `InWorld`, makes the block material at start-up, and, while `InWorld` exists, spawns the
/// blocks after `SceneryParsed` and tracks the local unit under slabs. Needs `MatchMap`,
/// `Content`, `WorldScenery` and the render world.
struct FloorsPlugin {
    void build(ecs::App& app) const;
};

/// The map index whose blocks have been spawned in this stay (resource; `MatchMap::none`
/// at start, when the world is left and while there is no arena).
struct FloorsSpawned {
    std::uint8_t index = MatchMap::none;
    bool operator==(const FloorsSpawned&) const = default;
};

/// The block material every plain floor shares (resource, made at start-up).
struct FloorMaterial {
    render::Handle<render::StandardMaterial> material;
};

/// The plain block material: sRGB (0.52, 0.50, 0.47), roughness 0.95, reflectance 0.1.
[[nodiscard]] render::StandardMaterial floor_block_material();

/// Whether a unit at `p` with its feet at `h` is under a slab of `map`: inside (or on) the
/// slab's shape and below its underside (the surface height there less the thickness).
[[nodiscard]] bool is_under_deck(const content::ZizorGeometry& map, content::Vec2 p,
                                 float h) noexcept;

// --- Systems ---

/// Spawns a plain block for every undressed floor of `MatchMap`'s map once its scenery
/// parse is there (an invalid scenery dresses nothing); puts `FloorsSpawned` back to none
/// while there is no arena.
void spawn_floor_blocks(ecs::Res<MatchMap> map, ecs::Res<scenery::WorldScenery> parsed,
                        ecs::Res<Content> content, ecs::ResMut<FloorsSpawned> spawned,
                        ecs::Res<FloorMaterial> material, ecs::ResMut<render::RenderWorld> world,
                        ecs::Commands cmds);

/// Sets `UnderDeck` from the local unit's drawn position, writing only a change; keeps it
/// without a session, an arena or a local unit.
void track_under_deck(ecs::NonSend<online::NetState> net, ecs::Res<MatchMap> map,
                      ecs::Res<Content> content, ecs::ResMut<UnderDeck> under);

}  // namespace vornhall::play
