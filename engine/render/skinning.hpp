#pragma once
// Skinned meshes: a skin binds a mesh's joint indices to joint entities; each joint's matrix
// is its entity's world transform times its inverse bind pose, and a vertex is the weighted
// sum of its (up to four) joints' transforms of its model-space position. The entity's own
// transform does not move a skinned mesh: the joints place it. Up to `max_joints` joints.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/mesh.hpp"

namespace vornhall::render {

/// Most joints one skinned mesh may have.
inline constexpr std::size_t max_joints = 256;

/// The inverse bind poses of a skin: joint space from model space, one per joint.
struct SkinnedMeshInverseBindposes {
    std::vector<glm::mat4> matrices;
};

/// Per-joint model-space boxes of a skinned mesh from its positions, joint indices and
/// weights (a vertex counts for every joint it gives a weight above 0). The error says why
/// there are none: no positions, joint attributes missing or not one per position, or a
/// joint index of `max_joints` or more.
[[nodiscard]] std::expected<SkinnedBounds, std::string> compute_skinned_bounds(const Mesh& mesh);

/// Fills `mesh.skinned_bounds` (left empty on error, which is returned).
std::expected<void, std::string> add_skinned_bounds(Mesh& mesh);

/// World bounds of a skinned mesh posed by `joint_matrices` (indexed by joint); joints beyond
/// the span are taken as identity.
[[nodiscard]] Aabb skinned_world_bounds(const SkinnedBounds& bounds,
                                        std::span<const glm::mat4> joint_matrices);

/// `out[i] = joint_world[i] * inverse_bindposes[i]` (identity where no inverse bind pose is
/// given). `out` is resized to the joint count.
void compute_joint_matrices(std::span<const glm::mat4> joint_world,
                            std::span<const glm::mat4> inverse_bindposes,
                            std::vector<glm::mat4>& out);

/// The model-space position of vertex `index` posed by `joint_matrices` (CPU skinning, for
/// picking and tests).
[[nodiscard]] glm::vec3 skin_position(const Mesh& mesh, std::size_t index,
                                      std::span<const glm::mat4> joint_matrices);

}  // namespace vornhall::render
