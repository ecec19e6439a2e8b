/*
 * Gathers the nodes that move a geoset into a sorted joint list and turns the geoset into a render
 * mesh whose joint indices are positions in that list. The list therefore has to exist first: a
 * caller takes it from `cached_geoset_joints`, tests its length with `is_skinned_geoset`, gets as
 * many matrices from `identity_bindposes` and hands the resulting skins to `cached_geoset_mesh`. A
 * list reordered after a mesh was built from it would tie vertices to the wrong nodes.
 */
#include "client/wc3/model/geoset_mesh.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"

namespace vornhall::wc3 {

namespace {

constexpr std::string_view log_module = "wc3::mesh";

}  // namespace

JointList geoset_joints(const Geoset& geoset, std::size_t node_count, const ModelAsset& model,
                        std::size_t geoset_index) {
    // The shorter array sets the count, so neither index runs past its end when the two differ in
    // length.
    const std::size_t vertices = std::min(geoset.joints.size(), geoset.weights.size());
    std::vector<std::uint16_t> joints;
    for (std::size_t v = 0; v < vertices; ++v) {
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const std::uint16_t node = geoset.joints[v][slot];
            // A slot of weight 0 moves nothing, so its node must not count towards the limit.
            // Nodes {5, 2, 5, 0} with weights {100, 100, 55, 0} add 5, 2 and 5, which end up as
            // the list {2, 5}.
            if (geoset.weights[v][slot] != 0 && node < node_count) {
                joints.push_back(node);
            }
        }
    }
    // `unique` drops only neighbouring duplicates, so the sort comes first; the binary search in
    // `build_geoset_mesh` relies on the same order.
    std::ranges::sort(joints);
    const auto [first, last] = std::ranges::unique(joints);
    joints.erase(first, last);
    if (joints.size() > skinning_limit) {
        log::warn(log_module,
                  "{} geoset {} follows {} nodes, more than the {} the renderer can skin; "
                  "drawing it unanimated",
                  model.name, geoset_index, joints.size(), skinning_limit);
    }
    return std::make_shared<const std::vector<std::uint16_t>>(std::move(joints));
}

bool is_skinned_geoset(std::size_t joint_count, bool model_animates) noexcept {
    return model_animates && joint_count >= 1 && joint_count <= skinning_limit;
}

render::Mesh build_geoset_mesh(const Geoset& geoset, std::uint16_t coord_set,
                               std::span<const GeosetSkin> skins, std::size_t geoset_index) {
    const std::size_t vertices = geoset.positions.size();
    render::Mesh mesh;
    mesh.positions.reserve(vertices);
    for (const Vec3& p : geoset.positions) {
        mesh.positions.emplace_back(p[0], p[1], p[2]);
    }
    mesh.normals.reserve(geoset.normals.size());
    for (const Vec3& n : geoset.normals) {
        mesh.normals.emplace_back(n[0], n[1], n[2]);
    }
    if (!geoset.uv_sets.empty()) {
        const std::vector<Vec2>& set =
            coord_set < geoset.uv_sets.size() ? geoset.uv_sets[coord_set] : geoset.uv_sets[0];
        mesh.uv0.reserve(set.size());
        for (const Vec2& uv : set) {
            mesh.uv0.emplace_back(uv[0], uv[1]);
        }
    } else {
        mesh.uv0.assign(vertices, glm::vec2(0.0f));
    }
    mesh.indices = geoset.indices;
    // Shades are used only when there is exactly one per vertex; otherwise `uv1` stays empty and
    // the mesh has no occlusion channel.
    if (!geoset.vertex_shade.empty() && geoset.vertex_shade.size() == vertices) {
        mesh.uv1.reserve(vertices);
        for (const std::uint8_t shade : geoset.vertex_shade) {
            // NOTE: a second coordinate below -0.5 marks the set as the occlusion channel.
            mesh.uv1.emplace_back(occlusion_factor(shade), -1.0f);
        }
    }

    const GeosetSkin* skin = geoset_index < skins.size() ? &skins[geoset_index] : nullptr;
    // An unskinned geoset leaves here without joint indices or weights.
    if (skin == nullptr || !skin->is_skinned() || !skin->joint_list) {
        return mesh;
    }
    const std::vector<std::uint16_t>& joint_list = *skin->joint_list;
    mesh.joint_indices.reserve(geoset.joints.size());
    for (const auto& nodes : geoset.joints) {
        glm::u16vec4 indices(0);
        // With a single joint, index 0 is already right for every slot. Otherwise a node becomes
        // its position in the list: in {2, 5, 9} node 5 gives 1. A node not found keeps 0, which
        // has no effect in a slot of weight 0.
        if (joint_list.size() >= 2) {
            for (int slot = 0; slot < 4; ++slot) {
                const auto at = std::ranges::lower_bound(joint_list, nodes[slot]);
                if (at != joint_list.end() && *at == nodes[slot]) {
                    indices[slot] = static_cast<std::uint16_t>(at - joint_list.begin());
                }
            }
        }
        mesh.joint_indices.push_back(indices);
    }
    mesh.joint_weights.reserve(geoset.weights.size());
    for (const auto& bytes : geoset.weights) {
        // NOTE: not renormalised: bytes that do not add up to 255 keep their sum.
        mesh.joint_weights.emplace_back(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f,
                                        bytes[3] / 255.0f);
    }
    // Runs last because bounds that follow the joints need the positions, indices and weights
    // filled in above.
    if (std::expected<void, std::string> bounds = render::add_skinned_bounds(mesh); !bounds) {
        log::debug(log_module, "a geoset has no skinned bounds ({}); it won't be culled",
                   bounds.error());
    }
    return mesh;
}

render::Handle<render::SkinnedMeshInverseBindposes> identity_bindposes(
    ModelCache& cache, render::AssetStore<render::SkinnedMeshInverseBindposes>& store,
    std::size_t joint_count) {
    auto at = cache.identity_bind_poses.find(joint_count);
    // A remembered handle counts only while the store still holds its matrices; otherwise a new
    // set is made and `insert_or_assign` replaces the stale handle.
    if (at != cache.identity_bind_poses.end() && store.get(at->second) != nullptr) {
        return at->second;
    }
    render::Handle<render::SkinnedMeshInverseBindposes> handle =
        store.add({std::vector<glm::mat4>(joint_count, glm::mat4(1.0f))});
    cache.identity_bind_poses.insert_or_assign(joint_count, handle);
    return handle;
}

JointList cached_geoset_joints(ModelCache& cache, asset::AssetId<ModelAsset> id,
                               const ModelAsset& model, std::size_t geoset_index) {
    const Geoset& geoset = model.geosets[geoset_index];
    auto entry = cache.cached_models.find(id);
    if (entry == cache.cached_models.end()) {
        return geoset_joints(geoset, model.nodes.size(), model, geoset_index);
    }
    // `try_emplace` puts in a null list that is filled at once, so the scan and its warning are
    // not repeated while the list stays in the entry. A geoset without joints stores an empty
    // list, not a null one.
    auto [at, is_new] = entry->second.joint_lists.try_emplace(geoset_index);
    if (is_new) {
        at->second = geoset_joints(geoset, model.nodes.size(), model, geoset_index);
    }
    return at->second;
}

render::Handle<render::Mesh> cached_geoset_mesh(ModelCache& cache, asset::AssetId<ModelAsset> id,
                                                const ModelAsset& model, std::size_t geoset_index,
                                                std::uint16_t coord_set,
                                                std::span<const GeosetSkin> skins,
                                                render::AssetStore<render::Mesh>& meshes) {
    const Geoset& geoset = model.geosets[geoset_index];
    auto entry = cache.cached_models.find(id);
    if (entry == cache.cached_models.end()) {
        return meshes.add(build_geoset_mesh(geoset, coord_set, skins, geoset_index));
    }
    // The skins are not part of the key: the first caller's joint data is reused, so skins for one
    // model must not differ between instances.
    const std::pair<std::uint64_t, std::uint64_t> key{geoset_index, coord_set};
    auto at = entry->second.geoset_meshes.find(key);
    if (at != entry->second.geoset_meshes.end() && meshes.get(at->second) != nullptr) {
        return at->second;
    }
    render::Handle<render::Mesh> mesh =
        meshes.add(build_geoset_mesh(geoset, coord_set, skins, geoset_index));
    entry->second.geoset_meshes.insert_or_assign(key, mesh);
    return mesh;
}

// Linear from 0.1 at shade 0 to 1 at shade 255, so full occlusion still leaves a tenth; shade 128
// gives about 0.55.
float occlusion_factor(std::uint8_t shade) noexcept {
    return 1.0f - 0.9f * (1.0f - static_cast<float>(shade) / 255.0f);
}

}  // namespace vornhall::wc3
