#pragma once
// Geoset meshes and skinning: the nodes a geoset's vertices follow (its joint list, checked
// against the renderer's limit of 256 joints), the render mesh of a geoset for one
// texture-coordinate set (positions, normals, texture coordinates, the baked occlusion
// channel, triangles and, when skinned, joint indices, weights and skinned bounds), and the
// shared inverse bind poses of N identity matrices. Vertices stay in model space and each
// joint is its node's entity, so no bind-pose correction is needed.
//
// All of it depends on the model alone: the `cached_` forms share one result per model through
// its `ModelCache` entry (bind poses per joint count across models), and build afresh without
// storing when the model has no entry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinning.hpp"

#include "client/wc3/format/model.hpp"
#include "client/wc3/model/cache.hpp"

namespace vornhall::wc3 {

/// Most joints one skinned geoset may follow: the renderer's limit.
inline constexpr std::size_t skinning_limit = render::max_joints;

/// A geoset's joints: node indices, ascending, without duplicates; shared, never changed.
using JointList = std::shared_ptr<const std::vector<std::uint16_t>>;

/// How one geoset of an instance is skinned (kept while the instance is built).
struct GeosetSkin {
    /// The node entity of every joint, in joint-list order; none when drawn unanimated.
    std::optional<std::vector<ecs::Entity>> joints;
    /// Present with `joints`.
    std::optional<render::Handle<render::SkinnedMeshInverseBindposes>> bindposes;
    /// The geoset's joint list, present either way.
    JointList joint_list;

    [[nodiscard]] bool is_skinned() const noexcept { return joints.has_value(); }
};

/// The nodes below `node_count` that the geoset's vertices give a weight above 0. More than
/// 256 is warned (naming `model` and `geoset_index`) and returned all the same: the caller
/// then draws the geoset unanimated.
[[nodiscard]] JointList geoset_joints(const Geoset& geoset, std::size_t node_count,
                                      const ModelAsset& model, std::size_t geoset_index);

/// Whether a geoset of `joint_count` joints is skinned: 1 to 256 joints in a model that moves.
[[nodiscard]] bool is_skinned_geoset(std::size_t joint_count, bool model_animates) noexcept;

/// The render mesh of geoset `geoset_index` with texture-coordinate set `coord_set` (set 0
/// when past the sets, (0, 0) without any). Skinned as `skins[geoset_index]` says (none past
/// the span); a skinned mesh carries skinned bounds when the renderer can derive them (said
/// at debug level when not). The mesh keeps its CPU copy.
[[nodiscard]] render::Mesh build_geoset_mesh(const Geoset& geoset, std::uint16_t coord_set,
                                             std::span<const GeosetSkin> skins,
                                             std::size_t geoset_index);

/// The shared inverse bind poses of `joint_count` identity matrices, made on first use and
/// kept in the cache for good.
[[nodiscard]] render::Handle<render::SkinnedMeshInverseBindposes> identity_bindposes(
    ModelCache& cache, render::AssetStore<render::SkinnedMeshInverseBindposes>& store,
    std::size_t joint_count);

/// `geoset_joints` of geoset `geoset_index` through the model's cache entry.
[[nodiscard]] JointList cached_geoset_joints(ModelCache& cache, asset::AssetId<ModelAsset> id,
                                             const ModelAsset& model, std::size_t geoset_index);

/// `build_geoset_mesh` through the model's cache entry, one mesh per geoset and set; the mesh
/// goes into `meshes` (once per entry, or for this caller alone without an entry).
[[nodiscard]] render::Handle<render::Mesh> cached_geoset_mesh(
    ModelCache& cache, asset::AssetId<ModelAsset> id, const ModelAsset& model,
    std::size_t geoset_index, std::uint16_t coord_set, std::span<const GeosetSkin> skins,
    render::AssetStore<render::Mesh>& meshes);

/// The occlusion factor of a baked occlusion byte: 1 − 0.9 × (1 − b / 255).
[[nodiscard]] float occlusion_factor(std::uint8_t shade) noexcept;

}  // namespace vornhall::wc3
