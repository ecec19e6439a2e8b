#pragma once
// Occlusion: what the world camera cannot see, and how it is shown anyway. Each frame the
// sight lines from the camera to every unit of the match are traced against the arena's
// obstacles and walls (`Hidden`); a unit that something hides is drawn a second time as a
// flat, translucent silhouette over what hides it (green for the player's side, red for the
// other), the obstacles between the camera and the unit the player looks at fade to 30 %, and
// the target's ground circle shows through what covers its feet. A silhouette is the unit's
// own mesh drawn with a material whose depth test passes only where something nearer was
// drawn first, so it shows exactly over the covered part and writes no depth.
//
// Sections: Plugin -- Hidden record -- Silhouettes -- Fading -- Sight lines -- Systems

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/shared.hpp"
#include "content/scenery/checked.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

struct Spectating;
struct TargetCircle;
struct WorldCamera;
struct ZizorUnit;

namespace scenery {
struct ObstacleVisual;
struct WorldScenery;
}  // namespace scenery

namespace warm_up {
struct RehearsedUnit;
}  // namespace warm_up

}  // namespace vornhall::play

namespace vornhall::play::occlusion {

// --- Plugin ---

/// Adds `Hidden` with its reset on leaving `InWorld`, the silhouette materials at start-up,
/// the warm-up's silhouette copies while in the town, and the chain in `PlaySet::Present`:
/// new silhouette copies, `find_hidden`, the silhouettes' visibility and colour, the target
/// circle's x-ray, the obstacles' fade. Needs `MatchMap`, `Target`, `Content`, the network
/// module and the render world; reads `WorldScenery` and `Spectating` when they exist.
struct OcclusionPlugin {
    void build(ecs::App& app) const;
};

// --- Hidden record ---

/// What the world camera cannot see this frame (resource; rebuilt by every run of
/// `find_hidden`, empty when it has no camera, arena or scenery).
struct Hidden {
    /// Unit ids of the units something hides, in the order their entities were visited.
    std::vector<std::uint16_t> units;
    /// Indices into the arena map's obstacles to fade, without repeats, first hit first.
    std::vector<std::size_t> obstacles;
    /// The target's ground circle is (partly) covered.
    bool target_circle_hidden = false;
    bool operator==(const Hidden&) const = default;
};

// --- Silhouettes ---

/// The two shared silhouette materials (resource, made at start-up when a render world
/// exists). `friendly` is green (sRGB 0.25, 1.0, 0.35), `foe` red (1.0, 0.18, 0.12); both at
/// alpha 0.55, unlit, blended, unfogged, with the silhouette depth state.
struct SilhouetteMaterials {
    render::Handle<render::StandardMaterial> friendly;
    render::Handle<render::StandardMaterial> foe;
};

/// On a silhouette copy of a unit's mesh (component).
struct Silhouette {
    /// The mesh entity the copy was made from.
    ecs::Entity source;
    /// The unit id of the `ZizorUnit` the source belongs to.
    std::uint16_t unit = 0;
    bool operator==(const Silhouette&) const = default;
};

/// On a mesh (or a target circle) once its copy exists, so it is never copied twice.
struct HasSilhouette {
    bool operator==(const HasSilhouette&) const = default;
};

/// On the x-ray copy of a target circle (component).
struct CircleXray {
    bool operator==(const CircleXray&) const = default;
};

/// Opacity of a silhouette.
inline constexpr float silhouette_alpha = 0.55f;
/// The x-ray copy of a target circle keeps this share of the circle's alpha.
inline constexpr float xray_alpha_share = 0.8f;

/// `material` with the silhouette depth state: it passes only where it lies farther than
/// what is drawn (something nearer hides it) and writes no depth; nothing else changes.
[[nodiscard]] render::StandardMaterial silhouette_depth(render::StandardMaterial material);

/// A silhouette material of linear colour `color` (alpha `silhouette_alpha`): unlit,
/// blended, unfogged, the standard defaults otherwise, with the silhouette depth state.
[[nodiscard]] render::StandardMaterial silhouette_material(glm::vec4 color);

/// The x-ray material of a circle's material: a copy with its base colour's alpha times
/// `xray_alpha_share`, with the silhouette depth state.
[[nodiscard]] render::StandardMaterial xray_material(const render::StandardMaterial& circle);

/// Whether a mesh's material takes a silhouette: in the store, and opaque, masked or alpha
/// to coverage (blended, premultiplied, additive and multiplying layers do not).
[[nodiscard]] bool is_opaque_material(const render::AssetStore<render::StandardMaterial>& store,
                                      render::Handle<render::StandardMaterial> material);

// --- Fading ---

/// A faded obstacle piece's current opacity, 1 fully drawn (component).
struct Fade {
    float value = 1.0f;
    bool operator==(const Fade&) const = default;
};

/// The opacity of an obstacle that hides the viewed unit.
inline constexpr float faded_opacity = 0.3f;
/// Opacity change a second while fading in or out.
inline constexpr float fade_rate = 4.0f;
/// A piece within this of its target opacity is settled and skipped.
inline constexpr float fade_settled = 0.001f;

// --- Sight lines ---

/// Heights above a unit's position at which its sight lines end, metres.
inline constexpr float sample_heights[] = {0.3f, 1.2f, 2.0f};
/// Sight top of an obstacle whose look places models, or that has no look, metres.
inline constexpr float tall_sight_top = 7.5f;

/// One obstacle as the sight lines see it.
struct SightObstacle {
    content::ConvexShape footprint;
    /// A sample strictly below this height inside the footprint is blocked, metres.
    float top = 0.0f;
};

/// What the sight lines are traced against (arena coordinates: x east, y north, z up). The
/// walls are views into the scenery they were gathered from, which must outlive them.
struct SightBlockers {
    /// One per map obstacle, in the map's order.
    std::vector<SightObstacle> obstacles;
    /// The edge's ring wall, when it has one.
    const content::scenery::Wall* edge_wall = nullptr;
    std::span<const content::scenery::Opening> openings;
    std::span<const content::scenery::WallRun> walls;
};

/// The sight blockers of an arena: every map obstacle topped by its first look's height
/// (raised to `tall_sight_top` when that look has models; `tall_sight_top` without a look),
/// whatever the map's own bottom, top and sight flag say; the edge wall and the wall runs.
[[nodiscard]] SightBlockers gather_sight_blockers(const content::ZizorGeometry& map,
                                                  const content::scenery::CheckedScenery& scenery);

/// What hides one sight line.
struct SightTrace {
    /// Indices of the obstacles it passes through, in the order first met, without repeats.
    std::vector<std::size_t> obstacles;
    /// An edge wall or a wall run stands in the way.
    bool walled = false;
    [[nodiscard]] bool is_blocked() const noexcept { return walled || !obstacles.empty(); }
};

/// Traces the segment `from` → `to` (arena coordinates) at 93 samples, k / 96 of the way for
/// k = 1 to 93, so neither the camera's end nor the last 3/96 at the far end counts.
[[nodiscard]] SightTrace sight_blockers(const SightBlockers& blockers, glm::vec3 from,
                                        glm::vec3 to);

/// A world position (x, y up, z south) in arena coordinates (x, −z, y).
[[nodiscard]] constexpr glm::vec3 arena_point(glm::vec3 world) noexcept {
    return {world.x, -world.z, world.y};
}

// --- Systems ---

/// Start-up: adds the `friendly` then the `foe` silhouette material to the render world and
/// inserts `SilhouetteMaterials` (nothing without a render world).
void make_silhouette_materials(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Chain step 1: gives every newly added mesh below a `ZizorUnit` whose material takes a
/// silhouette its copy: hidden, `foe` at first, despawned on leaving `InWorld`.
void add_unit_silhouettes(
    ecs::Query<ecs::Entity, ecs::Added<render::Mesh3d>, ecs::Without<HasSilhouette>,
               ecs::Without<Silhouette>>
        added,
    ecs::Query<const render::Mesh3d&, const render::MeshMaterial3d&, const ecs::Parent&,
               const render::SkinnedMesh*, const transform::Transform*>
        meshes,
    ecs::Query<const ecs::Parent&> parents, ecs::Query<const ZizorUnit&> units,
    ecs::OptRes<render::RenderWorld> stores, ecs::OptRes<SilhouetteMaterials> materials,
    ecs::Commands cmds);

/// While in the town: gives every newly added mesh below a warm-up `RehearsedUnit` whose
/// material takes a silhouette a plain copy, which lives and goes with the rehearsal.
void add_rehearsal_silhouettes(
    ecs::Query<ecs::Entity, ecs::Added<render::Mesh3d>, ecs::Without<HasSilhouette>,
               ecs::Without<Silhouette>>
        added,
    ecs::Query<const render::Mesh3d&, const render::MeshMaterial3d&, const ecs::Parent&,
               const render::SkinnedMesh*, const transform::Transform*>
        meshes,
    ecs::Query<const ecs::Parent&> parents, ecs::Query<const warm_up::RehearsedUnit&> rehearsals,
    ecs::OptRes<render::RenderWorld> stores, ecs::OptRes<SilhouetteMaterials> materials,
    ecs::Commands cmds);

/// The map, the content and the scenery that may hide units.
struct HiddenScene : ecs::ParamGroup {
    ecs::Res<MatchMap> map;
    ecs::Res<Content> content;
    ecs::OptRes<scenery::WorldScenery> parsed;
};

/// Chain step 2: rebuilds `Hidden` from the world camera's place, the current arena's sight
/// blockers, the units' places, the viewed unit, the dead player's ghost and the target.
void find_hidden(ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
                 HiddenScene scene, ecs::Res<Target> target, ecs::NonSend<online::NetState> net,
                 ecs::OptRes<Spectating> spectating,
                 ecs::Query<const ZizorUnit&, const transform::GlobalTransform&> units,
                 ecs::ResMut<Hidden> hidden);

/// On leaving `InWorld`: `Hidden` becomes empty.
void reset_hidden(ecs::ResMut<Hidden> hidden);

/// Chain step 3: shows each unit silhouette (inheriting) while its unit is hidden and its
/// source mesh lives and is not set hidden, and gives it the colour of its unit's side.
/// Visibility and material are written only when they change.
void update_silhouettes(
    ecs::NonSend<online::NetState> net, ecs::Res<Hidden> hidden,
    ecs::OptRes<SilhouetteMaterials> materials,
    ecs::Query<const Silhouette&, transform::Visibility&, render::MeshMaterial3d&> silhouettes,
    ecs::Query<const transform::Visibility&, ecs::Without<Silhouette>> sources);

/// Chain step 4: gives every target circle its x-ray copy (one x-ray material per circle
/// material, cached for the run), keeps each x-ray material's colour in step with its
/// circle's, and shows the copies while `Hidden` says the target's feet are covered.
void show_target_circle_xray(
    ecs::Query<ecs::Entity, const render::Mesh3d&, const render::MeshMaterial3d&,
               ecs::With<TargetCircle>, ecs::Without<HasSilhouette>>
        circles,
    ecs::OptResMut<render::RenderWorld> stores, ecs::Res<Hidden> hidden,
    ecs::Query<transform::Visibility&, ecs::With<CircleXray>> copies, ecs::Commands cmds,
    ecs::Local<std::map<render::Handle<render::StandardMaterial>,
                        render::Handle<render::StandardMaterial>>>
        cache);

/// Chain step 5: eases each obstacle piece toward 0.3 opacity while its obstacle is in
/// `Hidden`'s list and back to 1 otherwise, at `fade_rate` a second, through `Fade` and the
/// model's `wc3::Opacity`; a settled piece is skipped.
void fade_obstacles(
    ecs::Res<Hidden> hidden, ecs::Res<ecs::Time> time,
    ecs::Query<ecs::Entity, const scenery::ObstacleVisual&, const Fade*> pieces,
    ecs::Commands cmds);

}  // namespace vornhall::play::occlusion
