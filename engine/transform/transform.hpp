#pragma once
// Positions and visibility in the entity tree. `Transform` is an entity's placement
// relative to its parent; `GlobalTransform` (kept by `TransformPlugin`) is its placement
// in the world. `Visibility` is an entity's own choice; `InheritedVisibility` (also kept
// by the plugin) says whether it is visible once its ancestors are taken into account.
// Both are brought up to date in PostUpdate, in the sets below; a steady frame writes
// neither.

#include <cstdint>
#include <tuple>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"

namespace vornhall::transform {

/// Sets of the propagation systems; order against them, never against the functions.
enum class TransformSystems : std::uint8_t {
    /// After it, every `GlobalTransform` matches its `Transform` and its ancestors'.
    Propagate,
};
enum class VisibilitySystems : std::uint8_t {
    /// After it, every `InheritedVisibility` matches its `Visibility` and its ancestors'.
    Propagate,
};

/// Keeps `GlobalTransform` and `InheritedVisibility` up to date.
struct TransformPlugin {
    void build(ecs::App& app) const;
};

/// World placement of an entity (computed; never write it by hand).
struct GlobalTransform {
    glm::mat4 matrix{1.0f};

    /// The world position.
    [[nodiscard]] glm::vec3 translation() const noexcept { return glm::vec3(matrix[3]); }
    bool operator==(const GlobalTransform&) const = default;
};

/// Placement relative to the parent (or the world for a root): translate, rotate, scale.
struct Transform {
    using Requires = std::tuple<GlobalTransform>;

    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    /// A transform that only moves to (x, y, z).
    [[nodiscard]] static Transform from_xyz(float x, float y, float z) noexcept {
        Transform t;
        t.translation = {x, y, z};
        return t;
    }
    /// The matrix applying scale, then rotation, then translation.
    [[nodiscard]] glm::mat4 to_matrix() const noexcept;
    bool operator==(const Transform&) const = default;
};

/// Whether an entity is visible once its ancestors are considered (computed).
struct InheritedVisibility {
    bool visible = true;
    bool operator==(const InheritedVisibility&) const = default;
};

/// An entity's own visibility choice.
struct Visibility {
    using Requires = std::tuple<InheritedVisibility>;
    enum class Mode : std::uint8_t {
        /// Visible exactly when the parent is (a root: visible).
        Inherited,
        /// Never visible, nor are the descendants that inherit.
        Hidden,
        /// Visible even under a hidden parent.
        Visible,
    };
    Mode mode = Mode::Inherited;
    bool operator==(const Visibility&) const = default;
};

}  // namespace vornhall::transform
