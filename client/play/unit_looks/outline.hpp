#pragma once
// Unit outlines: a soft rim of colour around the target and the unit under the cursor, green
// for friends and red-orange for foes, the target's stronger. Every mesh of the unit's model
// gets an outline copy, a sibling entity that draws the same mesh with the same skin through
// one of four shared additive materials whose negative attenuation distance the patched
// standard shader turns into a rim (only the silhouette edge shows). Outlines exist only
// while the `target_outline` setting is on and the shader patch applied. In the town the
// warm-up's rehearsal models get copies too, so the outline shaders are prepared early.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::play {

/// Adds `Outlined` with its clearing on leaving `InWorld`, `make_outline_materials` at
/// start-up, `outline_rehearsed_meshes` while in the town and `update_outlines` in
/// `PlaySet::Present`. Needs the settings, `HoverRing`, `Target`, `UnitEntities`, the
/// network module and the render world.
struct OutlinePlugin {
    void build(ecs::App& app) const;
};

/// The look of a unit's outline copies.
struct OutlineLook {
    /// The target's stronger rim.
    bool target = false;
    /// The hostile colour.
    bool hostile = false;
    bool operator==(const OutlineLook&) const = default;
};

/// One outlined unit: its copies and their look.
struct OutlineEntry {
    /// (mesh entity, copy entity), in the order the copies were made.
    std::vector<std::pair<ecs::Entity, ecs::Entity>> copies;
    bool target = false;
    bool hostile = false;
    bool operator==(const OutlineEntry&) const = default;
};

/// Every unit that has outline copies now, by its entity (resource; empty by default and
/// after the world is left).
struct Outlined {
    std::unordered_map<ecs::Entity, OutlineEntry> units;
    bool operator==(const Outlined&) const = default;
};

/// Marks an outline copy entity (component).
struct OutlineCopy {
    bool operator==(const OutlineCopy&) const = default;
};

/// The four shared outline materials by look (resource, made at start-up).
struct OutlineMaterials {
    /// Indexed by `target` * 2 + `hostile`.
    render::Handle<render::StandardMaterial> by_look[4];
};

/// The handle stored for a look.
[[nodiscard]] render::Handle<render::StandardMaterial> outline_material(
    const OutlineMaterials& materials, OutlineLook look) noexcept;

/// The outline material of a look: additive, unlit, double-sided, no culling, no fog,
/// attenuation distance −1; green (0.3, 1, 0.4) or red-orange (1, 0.22, 0.14) in sRGB, alpha
/// 0.75 for the target and 0.4 otherwise.
[[nodiscard]] render::StandardMaterial outline_material_of(OutlineLook look);

/// What an outline copy takes from a mesh entity.
struct OutlineSource {
    ecs::Entity mesh_entity;
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    ecs::Entity parent;
    bool is_skinned = false;
    transform::Transform transform;
    transform::Visibility visibility;
};

/// Whether a mesh's material takes an outline: loaded, attenuation distance 0 or more (so
/// never an outline material), and opaque, masked or alpha-to-coverage.
[[nodiscard]] bool material_takes_outline(const render::AssetStore<render::StandardMaterial>& store,
                                          render::Handle<render::StandardMaterial> material);

/// Queues the spawn of the outline copy of `source` drawn with `material` (the mesh's sibling,
/// with its transform, visibility and skin); gives the copy's entity.
ecs::Entity spawn_outline_copy(ecs::Commands& cmds, const OutlineSource& source,
                               render::Handle<render::StandardMaterial> material);

}  // namespace vornhall::play
