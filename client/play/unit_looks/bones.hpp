#pragma once
// Bones: an aura whose look has an `orbit` shows as small bones circling its bearer, one per
// stack, at the look's radius and height, once per period, bobbing and rocking as they go;
// stacks that drop take their bones with them and the rest spread evenly again. One bone mesh
// is made at start-up; materials are made once per (texture, region) and shared.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace vornhall::play {

/// Inserts `Bones` (emptied on leaving `InWorld`), adds `make_bone_mesh` to start-up and
/// `show_bones` to `PlaySet::Present`, neither with a run condition. Needs the network module, the
/// visuals, `UnitEntities` and, to draw, a render world. With the asset server, the manifest
/// and loaded images a look's texture is the manifest's texture of its path; without one the
/// bone shows its plain colour.
struct BonesPlugin {
    void build(ecs::App& app) const;
};

/// Marks a bone entity (component).
struct Bone {
    bool operator==(const Bone&) const = default;
};

/// Each unit's bones, in the order they were spawned (resource); a unit is here while it
/// shows bones.
struct Bones {
    std::unordered_map<std::uint16_t, std::vector<ecs::Entity>> units;
};

/// A look's picture: its texture path and its region's four numbers compared bit for bit.
using BoneLookKey = std::pair<std::string, std::array<std::uint32_t, 4>>;

/// The bone mesh and the materials made for looks so far, never removed (resource; the mesh
/// and materials are null handles without a render world).
struct BoneAssets {
    render::Handle<render::Mesh> mesh;
    std::map<BoneLookKey, render::Handle<render::StandardMaterial>> materials;
    /// Keeps the textures of the materials loaded.
    std::vector<asset::Handle<render::Image>> images;
};

/// The bone's shape: 0.4 m along its y axis, a thin, slightly bowed shaft thickening toward
/// two rounded, flattened knobs; 13 rings of 9 vertices and 192 triangles.
[[nodiscard]] render::Mesh bone_mesh();

}  // namespace vornhall::play
