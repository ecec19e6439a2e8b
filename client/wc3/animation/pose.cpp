/*
 * Works out where each node of a model stands at a moment, as a matrix in model space together
 * with the same pose split into parts relative to its parent. `pose_node` samples the node's
 * tracks, mixes in fading and overlaid sequences, turns about the pivot, then applies the special
 * flags, `billboard_node` and the bend; `decompose_affine` recovers the parts after such a step. A
 * node takes its parent's finished matrix, so parents must be posed before their children;
 * `pose_nodes` does this for a whole model in index order.
 */
#include "client/wc3/animation/pose.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace vornhall::wc3 {

namespace {

/// A translation, a rotation and a scale before they become a matrix.
struct Trs {
    // These defaults are the rest pose: a channel without a track keeps them, and `pose_node`
    // blends toward a plain `Trs{}` to bring a node to rest.
    Vec3 translation{0.0f, 0.0f, 0.0f};
    Quat rotation = identity_quat;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

constexpr float singular_determinant = 1e-12f;
// NOTE: 1 - 2^-22: closer than this, two directions count as the same (or opposite) one.
constexpr float same_direction = 1.0f - 0x1.0p-22f;

Trs sample(const Node& node, const SampleTime& time) noexcept;
Trs blend(const Trs& a, const Trs& b, float weight) noexcept;
Vec3 lerp(const Vec3& a, const Vec3& b, float weight) noexcept;
glm::vec3 to_glm(const Vec3& v) noexcept;
glm::quat to_glm(const Quat& q) noexcept;
glm::mat4 compose(const glm::vec3& translation, const glm::quat& rotation,
                  const glm::vec3& scale) noexcept;
glm::vec3 transform_point(const glm::mat4& matrix, const glm::vec3& point) noexcept;
float determinant3(const glm::mat4& matrix) noexcept;
glm::quat arc(const glm::vec3& from, const glm::vec3& to) noexcept;
bool is_usable_length(float length) noexcept;
NodePose from_parts(const glm::mat4& matrix, const AffineParts& parts) noexcept;

}  // namespace

NodePose pose_node(const Node& node, const glm::mat4* parent, const SampleTime& time,
                   const PoseExtras& extras, const ViewPoint& view) noexcept {
    // Sampling and blending.
    Trs pose = sample(node, time);
    // The older fade is mixed into the fading pose first, then that into the present one; each
    // weight is the share of the second pose. With 10 now, 0 fading at 0.25 and 4 older at 0.5,
    // `from` is 2 and the pose 10 + (2 - 10) * 0.25 = 8.
    if (extras.fade) {
        Trs from = sample(node, extras.fade->time);
        if (extras.older_fade) {
            from = blend(from, sample(node, extras.older_fade->time), extras.older_fade->weight);
        }
        pose = blend(pose, from, extras.fade->weight);
    }
    if (extras.overlay) {
        pose = blend(pose, sample(node, extras.overlay->time), extras.overlay->weight);
    }
    // Rest comes last, so a weight of 1 cancels the fade and the overlay too.
    if (extras.rest_weight > 0.0f) {
        pose = blend(pose, Trs{}, extras.rest_weight);
    }

    // The local matrix turns and scales about the pivot.
    const glm::vec3 pivot = to_glm(node.pivot);
    const glm::vec3 t = to_glm(pose.translation);
    const glm::quat r = to_glm(pose.rotation);
    const glm::vec3 s = to_glm(pose.scale);
    // NOTE: translate(pivot + T) · R · S · translate(−pivot), written out.
    const glm::mat3 turned_scaled =
        glm::mat3_cast(r) * glm::mat3(glm::vec3(s.x, 0.0f, 0.0f), glm::vec3(0.0f, s.y, 0.0f),
                                      glm::vec3(0.0f, 0.0f, s.z));
    // Adding the pivot and taking off its turned place keeps the pivot still: for a pivot (10, 0,
    // 0) turned 90 degrees about Z the translation is (10, -10, 0), and the pivot lands on (0, 10,
    // 0) + (10, -10, 0), where it began.
    const AffineParts own{s, r, t + pivot - turned_scaled * pivot};
    glm::mat4 local(turned_scaled);
    local[3] = glm::vec4(own.translation, 1.0f);
    const glm::mat4 p = parent != nullptr ? *parent : glm::mat4(1.0f);

    // The matrix is in model space but the parts stay relative to the parent; at the root the two
    // agree.
    NodePose result = from_parts(parent != nullptr ? p * local : local, own);
    if ((node.flags & node_flag::any_special) != 0) {
        glm::mat4 effective = p;
        if (const std::optional<AffineParts> parts = decompose_affine(p)) {
            const bool keep_t = (node.flags & node_flag::keep_translation) != 0;
            const bool keep_r = (node.flags & node_flag::keep_rotation) != 0;
            const bool keep_s = (node.flags & node_flag::keep_scaling) != 0;
            // A flag set here leaves that part of the parent out, with a neutral value in its
            // place. A parent that does not split into parts is inherited whole, whatever these
            // flags say.
            effective = compose(keep_t ? glm::vec3(0.0f) : parts->translation,
                                keep_r ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : parts->rotation,
                                keep_s ? glm::vec3(1.0f) : parts->scale);
        }
        const glm::mat4 turned = billboard_node(effective * local, node.flags, pivot, view);
        if (parent != nullptr) {
            // The parts must reproduce `turned` under the real parent, not the reduced one, hence
            // the inverse of `p`. If that cannot be had, `result` stays the plainly inherited
            // pose, so matrix and parts still belong together.
            if (std::abs(determinant3(p)) > singular_determinant) {
                if (const std::optional<AffineParts> parts =
                        decompose_affine(glm::inverse(p) * turned)) {
                    result = from_parts(turned, *parts);
                }
            }
        } else if (const std::optional<AffineParts> parts = decompose_affine(turned)) {
            result = from_parts(turned, *parts);
        }
    }

    // Bend: the node and everything posed from it turn about the posed pivot.
    if (extras.bend != 0.0f) {
        if (parent != nullptr && std::abs(determinant3(p)) <= singular_determinant) {
            return result;
        }
        const glm::mat4& m = result.matrix;
        const glm::vec3 posed_pivot = transform_point(m, pivot);
        const glm::mat3 b = glm::mat3_cast(glm::angleAxis(extras.bend, glm::vec3(0, 1, 0)));
        glm::mat4 bent(b * glm::mat3(m));
        // Turning the offset from the posed pivot and adding the pivot back leaves the pivot in
        // place. With it at (0, 0, 60), a bend of 90 degrees takes a point at (0, 0, 100) to (40,
        // 0, 60).
        bent[3] = glm::vec4(b * (glm::vec3(m[3]) - posed_pivot) + posed_pivot, 1.0f);
        const glm::mat4 bent_local = parent != nullptr ? glm::inverse(p) * bent : bent;
        if (const std::optional<AffineParts> parts = decompose_affine(bent_local)) {
            result = from_parts(bent, *parts);
        }
    }
    return result;
}

// Keeps the scale and the posed pivot and replaces only the rotation. A matrix that cannot be
// split comes back unchanged, as does one without a billboard flag.
glm::mat4 billboard_node(const glm::mat4& matrix, std::uint32_t flags, const glm::vec3& pivot,
                         const ViewPoint& view) noexcept {
    if ((flags & node_flag::any_billboard) == 0) {
        return matrix;
    }
    const std::optional<AffineParts> parts = decompose_affine(matrix);
    if (!parts) {
        return matrix;
    }
    const glm::vec3 posed_pivot = transform_point(matrix, pivot);
    glm::quat turned = parts->rotation;
    if ((flags & node_flag::billboard) != 0) {
        // NOTE: takes the node's +X to the viewer's +Z (back at the viewer), +Y to the
        // viewer's +X and +Z to the viewer's +Y.
        const glm::quat facing(-0.5f, 0.5f, 0.5f, 0.5f);
        turned = view.rotation * facing;
    } else {
        glm::vec3 axis(0.0f, 0.0f, 1.0f);
        if ((flags & node_flag::billboard_lock_x) != 0) {
            axis = glm::vec3(1.0f, 0.0f, 0.0f);
        } else if ((flags & node_flag::billboard_lock_y) != 0) {
            axis = glm::vec3(0.0f, 1.0f, 0.0f);
        }
        const glm::vec3 a = parts->rotation * axis;
        const glm::vec3 f = parts->rotation * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 d = view.position - posed_pivot;
        // Both directions are flattened onto the plane across the axis, so the turn between them
        // leaves the axis alone. An unrotated node at the origin locked to Z, seen from (0, 5, 3),
        // has (0, 5, 0) left and turns +X to +Y, 90 degrees.
        const glm::vec3 f_across = f - a * glm::dot(f, a);
        const glm::vec3 d_across = d - a * glm::dot(d, a);
        const float f_length = glm::length(f_across);
        const float d_length = glm::length(d_across);
        // A viewer right on the axis leaves no direction to face, and dividing by that zero length
        // would give a rotation that is not a number; the node keeps its own.
        if (is_usable_length(f_length) && is_usable_length(d_length)) {
            turned = arc(f_across / f_length, d_across / d_length) * parts->rotation;
        }
    }
    return compose(posed_pivot - turned * (parts->scale * pivot), turned, parts->scale);
}

// Scales are the column lengths, and a mirrored matrix puts its sign on x, since a quaternion
// cannot mirror. A diagonal of 1, -2, 3 gives scale (-1, 2, 3) and a half turn about Z. Shear,
// where columns are not perpendicular, cannot be rebuilt from the parts.
std::optional<AffineParts> decompose_affine(const glm::mat4& matrix) noexcept {
    const glm::vec3 c0(matrix[0]);
    const glm::vec3 c1(matrix[1]);
    const glm::vec3 c2(matrix[2]);
    const float determinant = glm::dot(c0, glm::cross(c1, c2));
    const glm::vec3 scale(determinant < 0.0f ? -glm::length(c0) : glm::length(c0), glm::length(c1),
                          glm::length(c2));
    const glm::vec3 translation(matrix[3]);
    const float smallest = std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // NOTE: `!(x > y)` also refuses a smallest scale that is not a number.
    if (!(smallest > 1e-6f) || !std::isfinite(scale.x) || !std::isfinite(scale.y) ||
        !std::isfinite(scale.z)) {
        return std::nullopt;
    }
    const glm::quat rotation = glm::quat_cast(glm::mat3(c0 / scale.x, c1 / scale.y, c2 / scale.z));
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(rotation[i])) {
            return std::nullopt;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(translation[i])) {
            return std::nullopt;
        }
    }
    return AffineParts{scale, rotation, translation};
}

// A sequence index past the end poses the model at time 0. Otherwise the offset loses its fraction
// and stops at the sequence's end: 1000 to 2000 with 250.9 gives 1250, with 5000 gives 2000.
std::vector<glm::mat4> pose_nodes(const ModelAsset& model, std::uint64_t sequence, float offset) {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (sequence < model.sequences.size()) {
        start = model.sequences[sequence].start;
        end = model.sequences[sequence].end;
    }
    // NOTE: `!(offset > 0)` also takes an offset that is not a number to 0.
    std::uint64_t whole = 0;
    if (offset > 0.0f) {
        // The cap comes before the cast because converting a float too large for the integer type
        // is undefined; the sum below is 64 bits wide, so it cannot wrap before `min`.
        constexpr float most = 4294967295.0f;
        whole = offset >= most ? std::numeric_limits<std::uint32_t>::max()
                               : static_cast<std::uint64_t>(offset);
    }
    const auto time = static_cast<std::uint32_t>(std::min<std::uint64_t>(start + whole, end));
    const SampleTime at{model.global_sequences, 0, time, start, end};
    const PoseExtras extras;
    const ViewPoint view;

    std::vector<glm::mat4> poses;
    poses.reserve(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const Node& node = model.nodes[i];
        std::optional<glm::mat4> parent;
        // Only nodes already in `poses` can be read, so a parent index not below the node's own is
        // ignored and the node is posed as a root.
        if (node.parent && *node.parent < i) {
            parent = poses[*node.parent];
        }
        poses.push_back(pose_node(node, parent ? &*parent : nullptr, at, extras, view).matrix);
    }
    return poses;
}

// Constant values do not count. Billboard nodes do, even without tracks, because their pose
// follows the viewer.
bool model_has_animation(const ModelAsset& model) noexcept {
    for (const Node& node : model.nodes) {
        if (node.translation || node.rotation || node.scaling ||
            (node.flags & node_flag::any_billboard) != 0) {
            return true;
        }
    }
    for (const Material& material : model.materials) {
        for (const Layer& layer : material.layers) {
            if (layer.texture_track || layer.alpha.track || layer.texture_animation) {
                return true;
            }
        }
    }
    for (const Geoset& geoset : model.geosets) {
        if (geoset.animation &&
            (geoset.animation->alpha_track || geoset_color_track(*geoset.animation) != nullptr)) {
            return true;
        }
    }
    return false;
}

// Null also when a track is present but `uses_color` is off, the same rule `sample_geoset`
// follows. The pointer leads into `animation`, so it must not outlive it.
const Track<Vec3>* geoset_color_track(const GeosetAnimation& animation) noexcept {
    return animation.uses_color && animation.color_track ? &*animation.color_track : nullptr;
}

namespace {

Trs sample(const Node& node, const SampleTime& time) noexcept {
    Trs pose;
    if (node.translation) {
        pose.translation = sample_vec3_track(*node.translation, time, {0.0f, 0.0f, 0.0f});
    }
    if (node.rotation) {
        pose.rotation = sample_quat_track(*node.rotation, time);
    }
    if (node.scaling) {
        pose.scale = sample_vec3_track(*node.scaling, time, {1.0f, 1.0f, 1.0f});
    }
    return pose;
}

// Weight 0 gives `a` and 1 gives `b`. Rotations go through `slerp`, as mixing their components one
// by one would not keep them at unit length.
Trs blend(const Trs& a, const Trs& b, float weight) noexcept {
    return Trs{lerp(a.translation, b.translation, weight), slerp(a.rotation, b.rotation, weight),
               lerp(a.scale, b.scale, weight)};
}

Vec3 lerp(const Vec3& a, const Vec3& b, float weight) noexcept {
    return {a[0] + (b[0] - a[0]) * weight, a[1] + (b[1] - a[1]) * weight,
            a[2] + (b[2] - a[2]) * weight};
}

glm::vec3 to_glm(const Vec3& v) noexcept { return {v[0], v[1], v[2]}; }

// `Quat` holds x, y, z, w, while the `glm::quat` constructor takes w first.
glm::quat to_glm(const Quat& q) noexcept { return {q[3], q[0], q[1], q[2]}; }

glm::mat4 compose(const glm::vec3& translation, const glm::quat& rotation,
                  const glm::vec3& scale) noexcept {
    glm::mat4 m = glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
    m[3] = glm::vec4(translation, 1.0f);
    return m;
}

glm::vec3 transform_point(const glm::mat4& matrix, const glm::vec3& point) noexcept {
    return glm::vec3(matrix * glm::vec4(point, 1.0f));
}

float determinant3(const glm::mat4& matrix) noexcept { return glm::determinant(glm::mat3(matrix)); }

// Both directions must be of unit length. (1 + dot, cross), normalised, is the half-angle
// quaternion: X to Y gives dot 0 and cross (0, 0, 1), so (0.707, 0, 0, 0.707), 90 degrees about Z.
glm::quat arc(const glm::vec3& from, const glm::vec3& to) noexcept {
    const float d = glm::dot(from, to);
    if (d > same_direction) {
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
    // Opposite directions make both 1 + dot and the cross product vanish, so the half turn is
    // built directly.
    if (d < -same_direction) {
        // NOTE: any axis across `from` serves; take the one of the axis `from` leans on least.
        const glm::vec3 helper =
            std::abs(from.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 axis = glm::normalize(glm::cross(from, helper));
        return {0.0f, axis.x, axis.y, axis.z};
    }
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

bool is_usable_length(float length) noexcept { return length > 0.0f && std::isfinite(length); }

// Stores both as given; callers must pass parts that belong to this matrix, relative to the
// parent.
NodePose from_parts(const glm::mat4& matrix, const AffineParts& parts) noexcept {
    return NodePose{matrix, parts.rotation, parts.translation, parts.scale};
}

}  // namespace

}  // namespace vornhall::wc3
