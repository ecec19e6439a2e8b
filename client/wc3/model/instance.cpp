/*
 * Builds the entities of one model instance and later frees the materials that belong to it alone.
 * Below the requested entity goes a scaled and rotated "model space" entity, which holds the node
 * entities and one mesh entity per drawn layer. Nodes come first, because the skins name their
 * entities, and the skins come before the layers, because meshes and skin markers are made from
 * them. What was spawned is recorded in the returned `ModelInstance`, whose parts tell
 * `free_instance_materials` which materials to remove from the render world when the component
 * goes.
 */
#include "client/wc3/model/instance.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/animation/pose.hpp"
#include "client/wc3/effects/events.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/model/geoset_mesh.hpp"
#include "client/wc3/model/materials.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::Transform;
using transform::Visibility;

namespace {

Entity spawn_model_space(Commands& cmds, const InstanceRequest& request);
std::vector<Entity> spawn_nodes(Commands& cmds, const ModelAsset& model, Entity model_space);
std::vector<GeosetSkin> geoset_skins(const ModelAsset& model, asset::AssetId<ModelAsset> id,
                                     std::span<const Entity> nodes, ModelStores& stores);
std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> texture_flips(
    const TextureContext& textures, const ModelAsset& model, const Layer& layer);
/// Queues the culling, skin and shadow markers of a layer entity.
void mark_layer(EntityCommands& layer, const InstanceRequest& request, const GeosetSkin& skin,
                bool has_skinned_bounds, FilterMode filter);
std::string ascii_lower(std::string_view text);

}  // namespace

ModelInstance build_model_instance(Commands& cmds, const InstanceRequest& request,
                                   const ModelAsset& model, asset::Handle<ModelAsset> handle,
                                   const ManifestAsset& manifest, const asset::AssetServer& server,
                                   ModelStores stores) {
    // Read before anything else because `handle` is moved into the instance at the end.
    const asset::AssetId<ModelAsset> id = handle.id();
    render::RenderWorld& world = stores.world;

    ModelInstance instance;
    instance.model_space = spawn_model_space(cmds, request);
    const TextureContext textures = make_texture_context(
        request.team_color, stores.generated, stores.made, model, id, manifest, server,
        ImageStores{stores.images, stores.loaded, world});
    instance.nodes = spawn_nodes(cmds, model, instance.model_space);
    const std::vector<GeosetSkin> skins = geoset_skins(model, id, instance.nodes, stores);

    for (std::size_t g = 0; g < model.geosets.size(); ++g) {
        const Geoset& geoset = model.geosets[g];
        // A geoset whose material index is past the list gets no layer entities. Its skin entry
        // exists all the same, so `skins[g]` stays in step with `model.geosets[g]`.
        if (geoset.material >= model.materials.size()) {
            continue;
        }
        const std::vector<Layer>& layers = model.materials[geoset.material].layers;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const Layer& layer = layers[l];
            const LookedUpTexture texture =
                lookup_texture(textures, texture_at(model, layer.texture));
            // A glow texture is drawn only on geosets near the ground. Skipping before the mesh
            // and material are made leaves nothing to free, but it also means that positions in
            // `parts` do not match layer numbers; each part carries its own geoset and layer index
            // for that.
            if (texture.kind == TextureKind::GlowTexture && !is_near_ground(geoset)) {
                continue;
            }
            LayerPart part;
            part.flips = texture_flips(textures, model, layer);
            // Layers of one geoset that use the same coordinate set get the same mesh when the
            // model has a cache entry.
            const render::Handle<render::Mesh> mesh = cached_geoset_mesh(
                stores.cache, id, model, g, layer.coord_set, skins, world.meshes);
            const LayerMaterial material =
                make_layer_material(textures, layer, geoset, g, l, texture, request.texture_scale,
                                    world.materials, stores.cache);
            // Bounds are read from the stored mesh because a cached one was not built here; a
            // missing mesh counts as having none.
            const render::Mesh* built = world.meshes.get(mesh);
            const bool has_skinned_bounds = built != nullptr && built->skinned_bounds.has_value();

            EntityCommands entity = cmds.spawn(
                Name{fmt::format("geoset {} layer {}", g, l)}, render::Mesh3d{mesh},
                render::MeshMaterial3d{material.material}, Transform{}, Visibility{});
            entity.set_parent(instance.model_space);
            mark_layer(entity, request, skins[g], has_skinned_bounds, layer.filter_mode);

            part.alpha_mode = material.alpha_mode;
            part.material = material.material;
            part.shared = material.shared;
            part.entity = entity.id();
            part.geoset = g;
            part.material_index = geoset.material;
            part.layer = l;
            part.texture = layer.texture;
            part.texture_scale = request.texture_scale;
            part.texture_kind = texture.kind;
            instance.parts.push_back(std::move(part));
        }
    }

    EmitterContext emitters{textures,
                            world.materials,
                            stores.cache,
                            cmds,
                            shared_effect_mesh(stores.cache, world.meshes),
                            instance.model_space,
                            request.instance};
    ModelEffects effects = spawn_model_emitters(emitters, model, request.particles_follow);
    // Effects and the event cursor sit on the requested entity itself, not on "model space".
    cmds.entity(request.instance).insert(std::move(effects), EventCursor{});

    instance.upper_body = upper_body_flags(model.nodes);
    // Sets aside room for one pose per node; the list is still empty on return.
    instance.poses.reserve(instance.nodes.size());
    instance.model = std::move(handle);
    return instance;
}

// Walks the parts of the instance that is going away and removes the materials that are not the
// cache's shared ones. Removing a shared material would take it from the other instances of the
// model that draw with it.
void free_instance_materials(Trigger<OnRemove<ModelInstance>> trigger,
                             Query<const ModelInstance&> instances,
                             ResMut<render::RenderWorld> world) {
    const auto instance = instances.get(trigger.target());
    if (!instance) {
        return;
    }
    for (const LayerPart& part : instance->parts) {
        if (part.material != part.shared) {
            world->materials.remove(part.material);
        }
        // An override may be the same handle as the part's own material, which was just dealt with
        // above, or as the shared one, which must stay; only a third, separate material is removed
        // here.
        if (part.override && part.override != part.shared && part.override != part.material) {
            world->materials.remove(*part.override);
        }
    }
}

// Returns one flag per node, set for the nodes at or below a "chest" node. Only when no node is
// marked that way does "head" get a try, and when that fails too the result is empty rather than
// all zeros, so callers must check the size before indexing.
std::vector<std::uint8_t> upper_body_flags(std::span<const Node> nodes) {
    const auto any_marked = [](const std::vector<std::uint8_t>& marks) {
        return std::ranges::any_of(marks, [](std::uint8_t m) { return m != 0; });
    };
    std::vector<std::uint8_t> marks = mark_nodes(nodes, "chest");
    if (!any_marked(marks)) {
        marks = mark_nodes(nodes, "head");
    }
    if (!any_marked(marks)) {
        marks.clear();
    }
    return marks;
}

// Marks each bone or helper whose name contains `word`, and passes the mark down to its
// descendants in a single pass. For the bones "Root", "Bone_Chest" (parent 0) and "Arm" (parent
// 1), the word "chest" gives {0, 1, 1}. `word` must be lower case, since only the names are
// lowered.
std::vector<std::uint8_t> mark_nodes(std::span<const Node> nodes, std::string_view word) {
    std::vector<std::uint8_t> marks(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        const bool skeleton = node.kind == NodeKind::Bone || node.kind == NodeKind::Helper;
        if (skeleton && ascii_lower(node.name).find(word) != std::string::npos) {
            // A node of another kind never starts a mark but can inherit one. The parent must come
            // earlier, as its mark is final only then; a node with a later parent stays 0.
            marks[i] = 1;
        } else if (node.parent && *node.parent < i) {
            marks[i] = marks[*node.parent];
        }
    }
    return marks;
}

namespace {

Entity spawn_model_space(Commands& cmds, const InstanceRequest& request) {
    Transform placed;
    placed.rotation = model_space_rotation;
    // Converts model units to metres for everything below this entity: at a request scale of 2, a
    // length of `model_units_per_metre` units becomes 2 metres.
    placed.scale = glm::vec3(request.scale * (1.0f / model_units_per_metre));
    EntityCommands space = cmds.spawn(Name{"model space"}, placed, Visibility{});
    space.set_parent(request.instance);
    return space.id();
}

// The result has one entity per model node, in the same order, so a node index from the model also
// indexes this list. `geoset_skins` depends on that.
std::vector<Entity> spawn_nodes(Commands& cmds, const ModelAsset& model, Entity model_space) {
    std::vector<Entity> nodes;
    nodes.reserve(model.nodes.size());
    for (const Node& node : model.nodes) {
        // NOTE: a parent that is not an earlier node hangs the node under "model space" (the
        // model checks make such a node a root before it gets here).
        const Entity parent =
            node.parent && *node.parent < nodes.size() ? nodes[*node.parent] : model_space;
        EntityCommands entity = cmds.spawn(Name{node.name}, Transform{}, Visibility{});
        entity.set_parent(parent);
        nodes.push_back(entity.id());
    }
    return nodes;
}

// Gives one skin per geoset, in geoset order. A geoset that is not skinned keeps its joint list
// but gets neither entities nor bind poses, which is how `is_skinned` tells the two apart.
std::vector<GeosetSkin> geoset_skins(const ModelAsset& model, asset::AssetId<ModelAsset> id,
                                     std::span<const Entity> nodes, ModelStores& stores) {
    const bool animates = model_has_animation(model);
    std::vector<GeosetSkin> skins(model.geosets.size());
    for (std::size_t g = 0; g < model.geosets.size(); ++g) {
        GeosetSkin& skin = skins[g];
        skin.joint_list = cached_geoset_joints(stores.cache, id, model, g);
        const std::vector<std::uint16_t>& joints = *skin.joint_list;
        if (!is_skinned_geoset(joints.size(), animates)) {
            continue;
        }
        // The number of matrices must equal the number of joint entities, so both are taken from
        // the same list.
        skin.bindposes =
            identity_bindposes(stores.cache, stores.world.inverse_bindposes, joints.size());
        std::vector<Entity> entities;
        entities.reserve(joints.size());
        for (const std::uint16_t node : joints) {
            // Entities follow joint-list order because the mesh's joint indices are positions in
            // that list: for {2, 5}, joint index 1 moves with node 5. Each index is in range, as
            // `geoset_joints` keeps only those below the model's node count.
            entities.push_back(nodes[node]);
        }
        skin.joints = std::move(entities);
    }
    return skins;
}

// Collects the images a layer's texture track can switch to, each once and ascending by texture
// index. With four textures, the key values {3, 1, 3, 9} give the images of 1 and 3; a layer
// without a track gives none.
std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> texture_flips(
    const TextureContext& textures, const ModelAsset& model, const Layer& layer) {
    std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> flips;
    if (!layer.texture_track) {
        return flips;
    }
    std::vector<std::uint32_t> indices;
    // NOTE: an index past the texture list is no flip: the layer keeps its own texture then.
    for (const Key<std::uint32_t>& key : layer.texture_track->keys) {
        if (key.value < model.textures.size()) {
            indices.push_back(key.value);
        }
    }
    std::ranges::sort(indices);
    const auto [first, last] = std::ranges::unique(indices);
    indices.erase(first, last);
    flips.reserve(indices.size());
    for (const std::uint32_t index : indices) {
        flips.emplace_back(index, lookup_texture(textures, texture_at(model, index)).image);
    }
    return flips;
}

void mark_layer(EntityCommands& layer, const InstanceRequest& request, const GeosetSkin& skin,
                bool has_skinned_bounds, FilterMode filter) {
    // NOTE: a skinned layer is culled by bounds that follow its joints; without them it must
    // never be culled, as its bind-pose bounds say nothing about where it is drawn.
    if (!request.may_cull || (skin.is_skinned() && !has_skinned_bounds)) {
        layer.insert(render::NoFrustumCulling{});
    }
    // Both optionals can be read without a check of their own, since `geoset_skins` fills them
    // together.
    if (skin.is_skinned()) {
        layer.insert(render::SkinnedMesh{*skin.bindposes, *skin.joints});
    }
    // Relies on the declared order of `FilterMode`: modes after `Blend` neither cast nor receive
    // shadows, whatever the request says. For the others the request decides about casting alone,
    // and they still receive.
    if (filter > FilterMode::Blend) {
        layer.insert(render::NotShadowCaster{}, render::NotShadowReceiver{});
    } else if (!request.casts_shadows) {
        layer.insert(render::NotShadowCaster{});
    }
}

// Changes only the bytes A to Z, independent of the locale, so the bytes of multi-byte UTF-8
// characters pass through as they are.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace

}  // namespace vornhall::wc3
