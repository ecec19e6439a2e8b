/*
 * Builds, animates and frees the glow overlays laid over a model instance's own weapon.
 * `build_weapon_glow` finds the weapon triangles through `weapon_pieces`, spawns two overlays per
 * piece through `spawn_layers` and records them in a `GlowLayers` component on the instance.
 * `tint_weapon_glow` walks that record to set visibility, strength and scroll, and takes it off
 * once the glow is gone or at 0. That removal triggers `free_weapon_glow_layers`, which despawns
 * the overlays and frees their meshes and materials. Overlays are spawned hidden, so a new one
 * appears only after tinting has run on it.
 */
#include "client/wc3/effects/weapon_glow.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/wc3/effects/glow_tint.hpp"
#include "client/wc3/model/weapon_nodes.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

constexpr std::string_view log_module = "wc3";
/// Brightness of each layer kind, by kind.
constexpr std::array<float, 2> layer_factor{0.9f, 1.0f};
constexpr float pulse_hertz = 0.9f;
constexpr float pulse_depth = 0.1f;
/// Repeats a second the `Flow` texture runs along the weapon.
constexpr float flow_speed = 0.55f;

/// The weapon triangles of every candidate geoset layer of an instance, in instance order.
struct WeaponPiece {
    // Borrowed from `ModelInstance::parts`, so a piece must not outlive the pass that made it or a
    // change to that list.
    const LayerPart* part = nullptr;
    std::vector<std::uint16_t> triangles;
};

std::vector<WeaponPiece> weapon_pieces(const ModelAsset& model, const ModelInstance& instance);
/// What an overlay is copied from.
struct LayerSource {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    // A reference into the loaded model asset; it has to stay put until `spawn_layers` returns.
    const Geoset& geoset;
    render::Handle<render::Image> noise;
};

void spawn_layers(Commands& cmds, render::RenderWorld& world, const WeaponPiece& piece,
                  const LayerSource& source, Entity root, std::vector<GlowLayer>& out);
bool is_weapon_vertex(const Geoset& geoset, std::size_t vertex,
                      std::span<const std::uint8_t> marked) noexcept;
void remove_layers(Commands& cmds, GeosetLayers& overlays, render::RenderWorld& world,
                   const GlowLayers& layers);

}  // namespace

// --- Mesh copies ---

render::Mesh copy_geoset_mesh(const render::Mesh& source, std::span<const std::uint16_t> triangles,
                              float push, const Geoset* geoset) {
    // Vertices are kept even when no triangle uses them: the indices, skin data and geoset
    // positions all count vertices in the same order, and dropping some would shift them against
    // each other.
    render::Mesh mesh = source;
    mesh.indices = std::vector<std::uint16_t>(triangles.begin(), triangles.end());
    if (push != 0.0f) {
        // Stops at the shorter list, so a mesh without normals keeps its positions.
        const std::size_t count = std::min(mesh.positions.size(), mesh.normals.size());
        for (std::size_t i = 0; i < count; ++i) {
            mesh.positions[i] += mesh.normals[i] * push;
        }
    }
    if (geoset == nullptr) {
        return mesh;
    }
    const std::size_t vertices = geoset->positions.size();
    // The box starts from the first used vertex, not from these zeros, or it would stretch to the
    // origin for a weapon modelled away from it. With no usable index it stays empty at the origin
    // and the x axis is taken.
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
    bool any = false;
    for (const std::uint16_t index : triangles) {
        if (index >= vertices) {
            continue;
        }
        const Vec3& p = geoset->positions[index];
        const glm::vec3 at{p[0], p[1], p[2]};
        low = any ? glm::min(low, at) : at;
        high = any ? glm::max(high, at) : at;
        any = true;
    }
    // Picks the longest side of the box, the earlier axis winning a tie. An extent of (10, 60, 5)
    // gives axis 1: 60 beats 10, then 5 does not beat 60.
    const glm::vec3 extent = high - low;
    int axis = 0;
    if (extent.y > extent.x) {
        axis = 1;
    }
    if (extent.z > extent[axis]) {
        axis = 2;
    }
    const std::size_t count = std::min(vertices, mesh.positions.size());
    // Sized by the mesh, so a source without texture coordinates gets a full set and vertices past
    // the geoset's positions stay at zero.
    mesh.uv0.assign(mesh.positions.size(), glm::vec2(0.0f));
    for (std::size_t i = 0; i < count; ++i) {
        // Measured on the geoset's own positions, not the pushed ones, so the push does not alter
        // the texture scale.
        const Vec3& p = geoset->positions[i];
        const glm::vec3 c = glm::vec3(p[0], p[1], p[2]) - low;
        // Mixes both short axes, the second at half weight, so a face lying flat in one of them
        // still varies in u through the other. With y as the long axis this is z + 0.5x, and a
        // vertex 24 units up from the low corner gets v = 24 / 48 = 0.5.
        const float across = c[(axis + 1) % 3] + 0.5f * c[(axis + 2) % 3];
        mesh.uv0[i] = glm::vec2(across / shell_texture_length, c[axis] / shell_texture_length);
    }
    return mesh;
}

std::vector<std::uint16_t> subtree_triangles(const Geoset& geoset,
                                             std::span<const std::uint8_t> marked) {
    // `is_weapon_vertex` indexes joints and weights without a check, so a corner must lie inside
    // both lists.
    const std::size_t count = std::min(geoset.joints.size(), geoset.weights.size());
    std::vector<std::uint16_t> triangles;
    // NOTE: streamed geometry is untrusted: a corner past the vertices drops its triangle.
    const auto fits = [&](std::uint16_t corner) {
        return corner < count && is_weapon_vertex(geoset, corner, marked);
    };
    // Adding to `i` rather than subtracting from the size keeps an empty list from wrapping
    // around, and one or two leftover indices at the end are ignored.
    for (std::size_t i = 0; i + 2 < geoset.indices.size(); i += 3) {
        const std::uint16_t a = geoset.indices[i];
        const std::uint16_t b = geoset.indices[i + 1];
        const std::uint16_t c = geoset.indices[i + 2];
        if (fits(a) && fits(b) && fits(c)) {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
    return triangles;
}

bool is_glow_candidate(const ModelAsset& model, const LayerPart& part) noexcept {
    // The index test must come before the material lookup below; a part naming an absent material
    // is simply no candidate.
    if (part.layer != 0 || part.material_index >= model.materials.size()) {
        return false;
    }
    const Material& material = model.materials[part.material_index];
    return !material.layers.empty() && material.layers.front().filter_mode <= FilterMode::Blend;
}

// Looks at the geoset's own mode only; a hidden ancestor does not count here.
bool is_geoset_shown(Query<Visibility&>& visibility, Entity geoset) {
    auto found = visibility.get(geoset);
    return found && (*found).get().mode != Visibility::Mode::Hidden;
}

void show_overlay(Query<Visibility&>& visibility, Entity overlay, bool shown) {
    if (auto found = visibility.get(overlay)) {
        (*found).set_if_neq(
            Visibility{shown ? Visibility::Mode::Inherited : Visibility::Mode::Hidden});
    }
}

void remove_overlay(Commands& cmds, GeosetLayers& overlays, render::RenderWorld& world,
                    Entity overlay) {
    // The handles are read from the overlay's components, so this has to happen before the
    // despawn.
    if (auto found = overlays.get(overlay)) {
        const auto [mesh, material] = *found;
        world.meshes.remove(mesh.mesh);
        world.materials.remove(material.material);
    }
    cmds.despawn(overlay);
}

// --- Systems ---

void build_weapon_glow(
    Query<Entity, const WeaponGlow&, const ModelInstance&, const GlowLayers*> glows,
    GeosetLayers geosets, Res<asset::Assets<ModelAsset>> assets, Res<GlowNoise> noise,
    ResMut<render::RenderWorld> world_param, Commands cmds) {
    for (auto [entity, glow, instance, built] : glows) {
        // NOTE: a glow at 0 would be taken down again in the same frame.
        if ((built != nullptr && built->root == instance.model_space) || glow.fade <= 0.0f) {
            continue;
        }
        // Checked before the old overlays are removed, so those stay recorded until the new model
        // can be read.
        const ModelAsset* model = assets->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        render::RenderWorld& world = world_param.bypass_change_detection();
        if (built != nullptr) {
            // NOTE: the layers of the old instance may have gone with it; their materials
            // are freed all the same.
            remove_layers(cmds, geosets, world, *built);
        }
        GlowLayers layers{.layers = {}, .root = instance.model_space};
        for (const WeaponPiece& piece : weapon_pieces(*model, instance)) {
            auto source = geosets.get(piece.part->entity);
            // `spawn_layers` dereferences the mesh and material lookups unchecked, so a piece
            // lacking its entity, mesh or material is passed over here.
            if (!source) {
                continue;
            }
            const auto [mesh, material] = *source;
            if (world.meshes.get(mesh.mesh) == nullptr ||
                world.materials.get(material.material) == nullptr) {
                continue;
            }
            // The geoset index was already checked against the model in `weapon_pieces`.
            const LayerSource from{mesh.mesh, material.material, model->geosets[piece.part->geoset],
                                   noise->image};
            spawn_layers(cmds, world, piece, from, instance.model_space, layers.layers);
        }
        if (layers.layers.empty()) {
            log::debug(log_module, "{} has no weapon of its own to light", model->name);
        }
        cmds.entity(entity).insert(std::move(layers));
    }
}

void tint_weapon_glow(Query<Entity, const GlowLayers&, const WeaponGlow*, const Opacity*> glows,
                      Query<Visibility&> visibility, Res<Time> time,
                      ResMut<render::RenderWorld> world_param, Commands cmds) {
    // Worked out once per run, so all weapon glows pulse and scroll in step.
    const float t = glow_seconds(*time);
    const float pulse = glow_pulse(t, pulse_hertz, pulse_depth);
    const float scroll = glow_scroll(t, flow_speed);
    for (auto [entity, built, glow, opacity] : glows) {
        if (glow == nullptr || glow->fade <= 0.0f) {
            // NOTE: `free_weapon_glow_layers` frees them as they go.
            cmds.entity(entity).remove<GlowLayers>();
            continue;
        }
        // An instance without `Opacity` counts as fully opaque, and values outside 0 to 1 are
        // clamped before they scale the glow.
        const float o = opacity != nullptr ? std::clamp(opacity->value, 0.0f, 1.0f) : 1.0f;
        for (const GlowLayer& layer : built.layers) {
            // A hidden overlay's material is left as it was. When the geoset shows again, the look
            // is written in the same pass that reveals the overlay, so the old one is not left in
            // place.
            const bool shown = is_geoset_shown(visibility, layer.geoset);
            show_overlay(visibility, layer.entity, shown);
            if (!shown) {
                continue;
            }
            // Indexed by the enum's value: a new `GlowLayerKind` needs an entry in `layer_factor`
            // at the same position.
            const float factor = layer_factor[static_cast<std::size_t>(layer.kind)];
            // With fade 0.5, opacity 0.8 and a pulse of 1, `Sheen` gets 0.9 * 0.5 * 0.8 = 0.36 and
            // `Flow` 0.40.
            GlowLook look{.color = glow->color,
                          .alpha = std::clamp(factor * glow->fade * o * pulse, 0.0f, 1.0f),
                          .offset = std::nullopt};
            // Only v moves, which `copy_geoset_mesh` laid along the weapon's long axis. `Sheen`
            // gets no offset, since its texture must stay lined up with the surface it copies.
            if (layer.kind == GlowLayerKind::Flow) {
                look.offset = glm::vec2(0.0f, scroll);
            }
            // NOTE: only a visible change is written, so a steady glow re-uploads nothing but
            // its pulse and scroll.
            write_glow_look(world_param.bypass_change_detection().materials, layer.material, look);
        }
    }
}

void free_weapon_glow_layers(Trigger<OnRemove<GlowLayers>> trigger, Query<const GlowLayers&> layers,
                             GeosetLayers overlays, OptResMut<render::RenderWorld> world,
                             Commands cmds) {
    // The record must still be readable when the trigger runs, as it holds the list of entities
    // and handles to free.
    const auto found = layers.get(trigger.target());
    if (!found || !world) {
        return;
    }
    remove_layers(cmds, overlays, world.bypass_change_detection(), *found);
}

namespace {

std::vector<WeaponPiece> weapon_pieces(const ModelAsset& model, const ModelInstance& instance) {
    std::vector<WeaponPiece> pieces;
    const std::optional<std::size_t> weapon = own_weapon_node(model);
    if (!weapon) {
        return pieces;
    }
    // One flag per node, worked out once and shared by the instance's parts.
    const std::vector<std::uint8_t> marked = weapon_subtree(model, *weapon);
    for (const LayerPart& part : instance.parts) {
        // The range check guards the geoset lookup below and the one in `build_weapon_glow`.
        if (part.geoset >= model.geosets.size() || !is_glow_candidate(model, part)) {
            continue;
        }
        std::vector<std::uint16_t> triangles =
            subtree_triangles(model.geosets[part.geoset], marked);
        // Parts without weapon triangles are dropped, so no empty overlay mesh is ever made.
        if (!triangles.empty()) {
            pieces.push_back(WeaponPiece{&part, std::move(triangles)});
        }
    }
    return pieces;
}

void spawn_layers(Commands& cmds, render::RenderWorld& world, const WeaponPiece& piece,
                  const LayerSource& source, Entity root, std::vector<GlowLayer>& out) {
    // NOTE: copied, as adding to the store may move what it holds.
    const render::Mesh mesh = *world.meshes.get(source.mesh);
    // The handle is copied out before the loop adds materials to the same store.
    const render::Handle<render::Image> own_texture =
        world.materials.get(source.material)->base_color_texture;
    const std::size_t geoset_index = piece.part->geoset;
    const Entity geoset_entity = piece.part->entity;
    for (const GlowLayerKind kind : {GlowLayerKind::Sheen, GlowLayerKind::Flow}) {
        const bool is_flow = kind == GlowLayerKind::Flow;
        // `Sheen` passes no push and no geoset, which keeps the source's positions and texture
        // coordinates so the weapon's own texture fits. `Flow` is pushed out and gets new
        // coordinates for the noise.
        render::Handle<render::Mesh> layer_mesh = world.meshes.add(
            copy_geoset_mesh(mesh, piece.triangles, is_flow ? weapon_shell_push : 0.0f,
                             is_flow ? &source.geoset : nullptr));
        // Each overlay needs its own material because `tint_weapon_glow` writes strength and
        // offset per layer.
        const render::Handle<render::StandardMaterial> material =
            world.materials.add(glow_overlay_material(is_flow ? source.noise : own_texture));
        // Spawned hidden so that it is not drawn before `tint_weapon_glow` has written its look.
        // Parented to the root, it goes by the visibility inherited from there once shown.
        const Entity layer =
            cmds.spawn(Name{fmt::format("weapon glow {} geoset {}", is_flow ? "Flow" : "Sheen",
                                        geoset_index)},
                       render::Mesh3d{layer_mesh}, render::MeshMaterial3d{material},
                       transform::Transform{}, Visibility{Visibility::Mode::Hidden},
                       render::NoFrustumCulling{}, render::NotShadowCaster{},
                       render::NotShadowReceiver{})
                .set_parent(root)
                .id();
        // Queued after the spawn, so the overlay exists when the skin is copied. The entities are
        // captured by value because the callback runs after this function has returned.
        cmds.queue(
            [geoset_entity, layer](World& w) { render::copy_skin(w, geoset_entity, layer); });
        out.push_back(GlowLayer{material, layer_mesh, layer, geoset_entity, kind});
    }
}

void remove_layers(Commands& cmds, GeosetLayers& overlays, render::RenderWorld& world,
                   const GlowLayers& layers) {
    for (const GlowLayer& layer : layers.layers) {
        // NOTE: the overlay may have gone with the old instance's model space; its mesh and
        // material are freed by their own handles all the same.
        remove_overlay(cmds, overlays, world, layer.entity);
        // While the overlay still has its components, these calls repeat the removals made in
        // `remove_overlay`, so removing a handle must tolerate one that is already gone.
        world.meshes.remove(layer.mesh);
        world.materials.remove(layer.material);
    }
}

// The caller must pass a vertex inside both lists. Weights {200, 55, 0, 0} on joints {7, 8, 0, 0}
// pass when 7 and 8 are flagged, whatever node 0 is, because slots without weight are skipped. A
// vertex with no weight at all passes too.
bool is_weapon_vertex(const Geoset& geoset, std::size_t vertex,
                      std::span<const std::uint8_t> marked) noexcept {
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if (geoset.weights[vertex][slot] == 0) {
            continue;
        }
        const std::uint16_t bone = geoset.joints[vertex][slot];
        if (bone >= marked.size() || marked[bone] == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

}  // namespace vornhall::wc3
