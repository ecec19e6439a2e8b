#pragma once
// A glowing weapon on a model instance. While the entity carries `WeaponGlow`, the triangles
// that hang wholly from the model's own weapon (see `weapon_nodes.hpp`) get two additive
// overlays per geoset: `Sheen`, a copy in the weapon's own texture, and `Flow`, a shell pushed
// out along the normals on which the glow noise runs along the blade. Both bend with the
// skeleton, pulse gently, follow their geoset's visibility and go when the glow ends.
// `copy_geoset_mesh` is the overlay mesh copy the body glow uses too.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Asks for the instance's weapon to glow (component beside `ModelInstance`).
struct WeaponGlow {
    /// sRGB, 0 to 1.
    glm::vec3 color{1.0f};
    /// 0 invisible, 1 full; at 0 or below the glow is taken away.
    float fade = 0.0f;
    bool operator==(const WeaponGlow&) const = default;
};

/// The two overlays of a weapon geoset.
enum class GlowLayerKind : std::uint8_t { Sheen = 0, Flow = 1 };

/// One overlay of the weapon glow.
struct GlowLayer {
    /// The layer's own material, never shared.
    render::Handle<render::StandardMaterial> material;
    /// The layer's own mesh, never shared; freed with the layer even when its entity went first.
    render::Handle<render::Mesh> mesh;
    ecs::Entity entity;
    /// The geoset layer entity it copies; the overlay follows its visibility.
    ecs::Entity geoset;
    GlowLayerKind kind = GlowLayerKind::Sheen;
    bool operator==(const GlowLayer&) const = default;
};

/// The overlays built for the instance (component beside `WeaponGlow`; empty when the model
/// has no weapon of its own). Built again when the instance's "model space" entity changes.
struct GlowLayers {
    std::vector<GlowLayer> layers;
    /// The "model space" entity of the instance they were built for, their parent.
    ecs::Entity root;
    bool operator==(const GlowLayers&) const = default;
};

/// Model units the `Flow` shell stands off its surface.
inline constexpr float weapon_shell_push = 1.6f;
/// Model units of one texture repeat along a shell.
inline constexpr float shell_texture_length = 48.0f;

/// A copy of `source` (every attribute and setting) drawing `triangles`, its positions moved
/// `push` along their normals (when it has one normal a vertex), and, when `geoset` is
/// given, its first texture coordinates laid along the long axis of the box of the used
/// bind-pose vertices: v along the axis, u across it, one repeat per 48 model units.
[[nodiscard]] render::Mesh copy_geoset_mesh(const render::Mesh& source,
                                            std::span<const std::uint16_t> triangles, float push,
                                            const Geoset* geoset);

/// The triangles of `geoset` whose three corners hang only from flagged nodes: every bone
/// with a weight on the corner is flagged (an index past the flags disqualifies it).
[[nodiscard]] std::vector<std::uint16_t> subtree_triangles(const Geoset& geoset,
                                                          std::span<const std::uint8_t> marked);

/// The geoset layers a glow may lie on: the first layer of a material whose first layer is
/// drawn solid or blended (filter mode at most blend).
[[nodiscard]] bool is_glow_candidate(const ModelAsset& model, const LayerPart& part) noexcept;

/// Geoset layer entities' mesh and material, as the glows read them.
using GeosetLayers = ecs::Query<const render::Mesh3d&, const render::MeshMaterial3d&>;

/// Whether the overlay of a geoset layer shows: the geoset entity exists and is not hidden.
/// Reads through the same query the overlays' visibility is written with.
[[nodiscard]] bool is_geoset_shown(ecs::Query<transform::Visibility&>& visibility,
                                   ecs::Entity geoset);

/// Sets an overlay's visibility to inherited or hidden, writing only a change.
void show_overlay(ecs::Query<transform::Visibility&>& visibility, ecs::Entity overlay, bool shown);

/// Despawns an overlay entity and frees the mesh and material it owns (an entity already gone
/// frees nothing).
void remove_overlay(ecs::Commands& cmds, GeosetLayers& overlays, render::RenderWorld& world,
                    ecs::Entity overlay);

/// Update, model chain after spawning: builds the overlays of every glowing instance that has
/// none for its current "model space" entity, and inserts `GlowLayers` (also empty; a model
/// without a weapon of its own is said at debug level). A model still loading is tried again
/// next frame; a glow faded to 0 waits until it rises.
void build_weapon_glow(
    ecs::Query<ecs::Entity, const WeaponGlow&, const ModelInstance&, const GlowLayers*> glows,
    GeosetLayers geosets, ecs::Res<asset::Assets<ModelAsset>> assets, ecs::Res<GlowNoise> noise,
    ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// PostUpdate, after posing: pulses, scrolls and shows or hides the overlays; a glow whose
/// `WeaponGlow` is gone or faded to 0 loses its `GlowLayers`.
void tint_weapon_glow(ecs::Query<ecs::Entity, const GlowLayers&, const WeaponGlow*,
                                 const Opacity*> glows,
                      ecs::Query<transform::Visibility&> visibility, ecs::Res<ecs::Time> time,
                      ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// Observer: when an instance's `GlowLayers` go (taken away, or with their entity), the
/// overlays are despawned and their meshes and materials freed by their own handles.
void free_weapon_glow_layers(ecs::Trigger<ecs::OnRemove<GlowLayers>> trigger,
                             ecs::Query<const GlowLayers&> layers, GeosetLayers overlays,
                             ecs::OptResMut<render::RenderWorld> world, ecs::Commands cmds);

}  // namespace vornhall::wc3
