#pragma once
// Posing a Warcraft III model at a moment: one node from its keyframe tracks, blended with the
// sequences fading out or laid over it, pulled toward the rest pose, turned to the viewer
// when it is a billboard and bent about the model's Y axis (`pose_node`); every node of a
// sequence at a time offset without an instance (`pose_nodes`); and whether a model moves at
// all (`model_has_animation`). All of it is pure: model space in, matrices out.
//
// Model space keeps the model's own axes (X forward, Y left, Z up); times are milliseconds on
// the model's timeline.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// The node flag bits.
namespace node_flag {
/// Don't inherit the parent's translation.
inline constexpr std::uint32_t keep_translation = 0x1;
/// Don't inherit the parent's rotation.
inline constexpr std::uint32_t keep_rotation = 0x2;
/// Don't inherit the parent's scaling.
inline constexpr std::uint32_t keep_scaling = 0x4;
/// Turns to face the viewer fully.
inline constexpr std::uint32_t billboard = 0x8;
/// Turns to the viewer about its own X axis only.
inline constexpr std::uint32_t billboard_lock_x = 0x10;
/// Turns to the viewer about its own Y axis only.
inline constexpr std::uint32_t billboard_lock_y = 0x20;
/// Turns to the viewer about its own Z axis only.
inline constexpr std::uint32_t billboard_lock_z = 0x40;
/// Any billboard bit.
inline constexpr std::uint32_t any_billboard = 0x78;
/// Any bit that takes a node off the plain parent × local path.
inline constexpr std::uint32_t any_special = 0x7F;
/// An emitter on this node works in model space.
inline constexpr std::uint32_t model_space_emitter = 0x80000;
}  // namespace node_flag

/// A sequence mixed into a pose, and how much of it.
struct BlendSource {
    SampleTime time;
    /// 0 keeps the pose, 1 replaces it.
    float weight = 0.0f;
};

/// What is mixed into one node's pose besides its current sequence.
struct PoseExtras {
    /// The sequence fading out.
    std::optional<BlendSource> fade;
    /// The sequence that was still fading out when `fade` began; ignored without `fade`.
    std::optional<BlendSource> older_fade;
    /// An overlay sequence on this node.
    std::optional<BlendSource> overlay;
    /// Pull toward the rest pose; 0 or less (or not a number) leaves the pose alone.
    float rest_weight = 0.0f;
    /// Radians about the model's +Y axis, about the node's posed pivot.
    float bend = 0.0f;
};

/// A posed node: its model-space matrix and its transform relative to its parent node.
struct NodePose {
    /// Model space from node space.
    glm::mat4 matrix{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
};

/// An affine matrix taken apart.
struct AffineParts {
    glm::vec3 scale{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
};

/// Poses `node` at `time` with `extras`, under the parent's matrix (null for a root), seen
/// from `view`. Allocates nothing.
[[nodiscard]] NodePose pose_node(const Node& node, const glm::mat4* parent, const SampleTime& time,
                                 const PoseExtras& extras, const ViewPoint& view) noexcept;

/// Turns a posed node matrix toward the viewer as its billboard bits ask, keeping the posed
/// pivot where it is and the scale as it is; `matrix` unchanged without a billboard bit or
/// when it cannot be taken apart.
[[nodiscard]] glm::mat4 billboard_node(const glm::mat4& matrix, std::uint32_t flags,
                                       const glm::vec3& pivot, const ViewPoint& view) noexcept;

/// Scale (x signed by the determinant), rotation and translation of an affine matrix; none
/// when a scale is 1e-6 or less in size or anything is not finite.
[[nodiscard]] std::optional<AffineParts> decompose_affine(const glm::mat4& matrix) noexcept;

/// The model-space matrix of every node, in node order, for sequence `sequence` at `offset`
/// milliseconds from its start (clamped into the sequence), with nothing blended and the
/// viewer at the model's origin. A sequence index past the list poses at time 0 in [0, 0]; a
/// parent listed at or after its child is ignored.
[[nodiscard]] std::vector<glm::mat4> pose_nodes(const ModelAsset& model, std::uint64_t sequence,
                                                float offset);

/// Whether anything of the model moves: a node track or billboard, a layer's texture-index or
/// alpha track or texture animation, or a geoset animation's alpha or colour track.
[[nodiscard]] bool model_has_animation(const ModelAsset& model) noexcept;

/// The colour track a geoset animation is drawn with; null when it has none or draws white.
[[nodiscard]] const Track<Vec3>* geoset_color_track(const GeosetAnimation& animation) noexcept;

}  // namespace vornhall::wc3
