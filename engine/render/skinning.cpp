/*
 * Computes the bounds and poses of skinned meshes on the CPU. Ahead of posing, each joint gets a
 * box around the vertices it influences. For a pose, joint matrices are built from the joints'
 * world transforms, and the same matrices then move either those boxes, whose union bounds the
 * whole mesh, or a single vertex. Both uses take a joint beyond the matrix span as identity, so
 * the bounds and the vertices stay in agreement.
 */
#include "engine/render/skinning.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace vornhall::render {

std::expected<SkinnedBounds, std::string> compute_skinned_bounds(const Mesh& mesh) {
    const std::size_t count = mesh.positions.size();
    if (count == 0) {
        return std::unexpected(std::string("the mesh has no positions"));
    }
    if (mesh.joint_indices.size() != count || mesh.joint_weights.size() != count) {
        return std::unexpected(
            fmt::format("the mesh has {} positions but {} joint indices and {} joint weights",
                        count, mesh.joint_indices.size(), mesh.joint_weights.size()));
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Boxes start inside out, so a joint's first vertex sets both corners. A joint that no vertex
    // uses keeps low above high, which the collecting loop below takes as empty.
    std::vector<glm::vec3> low(max_joints, glm::vec3(inf));
    std::vector<glm::vec3> high(max_joints, glm::vec3(-inf));
    for (std::size_t v = 0; v < count; ++v) {
        for (int k = 0; k < 4; ++k) {
            // Written as a negated test so that a NaN weight is skipped too. The joint index is
            // checked after this, so an unweighted slot may hold any index.
            if (!(mesh.joint_weights[v][k] > 0.0f)) {
                continue;
            }
            const std::size_t joint = mesh.joint_indices[v][k];
            if (joint >= max_joints) {
                return std::unexpected(fmt::format(
                    "vertex {} names joint {}, beyond the limit of {}", v, joint, max_joints));
            }
            low[joint] = glm::min(low[joint], mesh.positions[v]);
            high[joint] = glm::max(high[joint], mesh.positions[v]);
        }
    }
    SkinnedBounds bounds;
    for (std::size_t joint = 0; joint < max_joints; ++joint) {
        if (low[joint].x > high[joint].x) {
            continue;
        }
        // `joints` and `boxes` grow together and stay parallel, with joints ascending. Corners
        // (0,0,0) and (2,4,6) give centre (1,2,3) and half extents (1,2,3).
        bounds.joints.push_back(static_cast<std::uint16_t>(joint));
        bounds.boxes.push_back(
            Aabb{(low[joint] + high[joint]) * 0.5f, (high[joint] - low[joint]) * 0.5f});
    }
    if (bounds.joints.empty()) {
        return std::unexpected(std::string("no vertex has a joint weight above 0"));
    }
    return bounds;
}

std::expected<void, std::string> add_skinned_bounds(Mesh& mesh) {
    std::expected<SkinnedBounds, std::string> bounds = compute_skinned_bounds(mesh);
    if (!bounds) {
        // Drops bounds from an earlier success, which may no longer fit the mesh.
        mesh.skinned_bounds.reset();
        return std::unexpected(std::move(bounds.error()));
    }
    mesh.skinned_bounds = std::move(*bounds);
    return {};
}

// A vertex with non-negative weights summing to 1 is an average of points that each lie in one of
// the moved boxes, so the box around them all contains it.
Aabb skinned_world_bounds(const SkinnedBounds& bounds, std::span<const glm::mat4> joint_matrices) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    glm::vec3 low(inf);
    glm::vec3 high(-inf);
    const glm::mat4 identity(1.0f);
    for (std::size_t i = 0; i < bounds.joints.size(); ++i) {
        const std::size_t joint = bounds.joints[i];
        const glm::mat4& matrix = joint < joint_matrices.size() ? joint_matrices[joint] : identity;
        const Aabb box = transform_aabb(bounds.boxes[i], matrix);
        low = glm::min(low, box.center - box.half_extents);
        high = glm::max(high, box.center + box.half_extents);
    }
    // Without any boxes the corners are still infinite, and their sum below would be NaN.
    if (low.x > high.x) {
        return Aabb{};
    }
    return Aabb{(low + high) * 0.5f, (high - low) * 0.5f};
}

void compute_joint_matrices(std::span<const glm::mat4> joint_world,
                            std::span<const glm::mat4> inverse_bindposes,
                            std::vector<glm::mat4>& out) {
    out.resize(joint_world.size());
    for (std::size_t i = 0; i < joint_world.size(); ++i) {
        // The inverse bind pose applies first, taking the vertex into joint space; the joint's
        // world transform then places it.
        out[i] = i < inverse_bindposes.size() ? joint_world[i] * inverse_bindposes[i]
                                              : joint_world[i];
    }
}

glm::vec3 skin_position(const Mesh& mesh, std::size_t index,
                        std::span<const glm::mat4> joint_matrices) {
    // `index` must be below the position count, which isn't checked. A vertex without joint
    // attributes is returned unposed.
    const glm::vec4 position(mesh.positions[index], 1.0f);
    if (index >= mesh.joint_indices.size() || index >= mesh.joint_weights.size()) {
        return mesh.positions[index];
    }
    glm::vec4 sum(0.0f);
    const glm::mat4 identity(1.0f);
    for (int k = 0; k < 4; ++k) {
        const float weight = mesh.joint_weights[index][k];
        if (weight == 0.0f) {
            continue;
        }
        const std::size_t joint = mesh.joint_indices[index][k];
        const glm::mat4& matrix = joint < joint_matrices.size() ? joint_matrices[joint] : identity;
        sum += weight * (matrix * position);
    }
    // Weights are used as given. With affine matrices and weights summing to 1, w stays 1 and
    // needs no divide.
    return glm::vec3(sum);
}

}  // namespace vornhall::render
