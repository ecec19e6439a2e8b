/*
 * Tells each model instance where the camera is, in that model's own space. `update_model_view`
 * finds the camera's world matrix once, builds the world matrix of each instance's model space by
 * walking up the hierarchy, and stores the relative rotation, position and distance. Hidden
 * instances, and those whose chain of transforms is broken, are skipped and keep the view they
 * had.
 */
#include "client/wc3/animation/view.hpp"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::InheritedVisibility;
using transform::Transform;
using transform::Visibility;

namespace {

/// A placement's rotation: its axes normalised, the first negated for a mirrored one.
glm::quat rotation_of(const glm::mat4& matrix) noexcept;
// The world matrix of the active 3D camera with the lowest order; none when there is no such
// camera or an ancestor of it lacks a transform.
std::optional<glm::mat4> camera_matrix(Query<Entity, const render::Camera&>& cameras,
                                       Query<const Transform&>& transforms,
                                       const Hierarchy& hierarchy);

}  // namespace

bool is_hidden_instance(const ModelInstance& instance, const InheritedVisibility* inherited,
                        const Ref<Visibility>* own) noexcept {
    // An instance without poses is never treated as hidden, so it still gets a view; neither is
    // one without an inherited visibility.
    if (instance.poses.empty() || inherited == nullptr || inherited->visible) {
        return false;
    }
    // An instance whose own setting has just changed to something other than hidden counts as
    // visible even while the inherited flag still says hidden.
    const bool just_shown =
        own != nullptr && own->is_changed() && (*own)->mode != Visibility::Mode::Hidden;
    return !just_shown;
}

std::optional<glm::mat4> chain_matrix(Entity entity, Query<const Transform&>& transforms,
                                      const Hierarchy& hierarchy) {
    glm::mat4 matrix(1.0f);
    // Each parent multiplies from the left, giving root × … × entity. A null entity yields the
    // identity, and one link without a transform voids the whole chain. The walk ends only at an
    // entity with no parent.
    for (Entity at = entity; !at.is_null(); at = hierarchy.parent(at)) {
        const auto local = transforms.get(at);
        if (!local) {
            return std::nullopt;
        }
        matrix = local->to_matrix() * matrix;
    }
    return matrix;
}

void update_model_view(Query<Entity, ModelInstance&, const InheritedVisibility*> instances,
                       Query<Ref<Visibility>, With<ModelInstance>> settings,
                       Query<Entity, const render::Camera&> cameras,
                       Query<const Transform&> transforms, Hierarchy hierarchy) {
    const std::optional<glm::mat4> camera = camera_matrix(cameras, transforms, hierarchy);
    const glm::quat camera_rotation =
        camera ? rotation_of(*camera) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (auto [entity, instance, inherited] : instances) {
        auto own = settings.get(entity);
        if (is_hidden_instance(instance.get(), inherited, own ? &*own : nullptr)) {
            continue;
        }
        const std::optional<glm::mat4> space =
            chain_matrix(instance.get().model_space, transforms, hierarchy);
        if (!space) {
            continue;
        }
        ModelInstance& written = *instance;
        // Without a camera the view is reset to its default, so no stale direction from an earlier
        // camera remains.
        if (!camera) {
            written.view = ViewPoint{};
            written.view_distance = 0.0f;
            continue;
        }
        const glm::vec3 offset = glm::vec3((*camera)[3]) - glm::vec3((*space)[3]);
        // The conjugate of a unit quaternion is its inverse, so this undoes the model's rotation
        // and leaves the camera's as seen from the model.
        written.view.rotation = glm::conjugate(rotation_of(*space)) * camera_rotation;
        // The inverse also undoes scale, so the position is in model units while the distance
        // below stays in world units: at a uniform scale of 2, a camera 10 away has a position of
        // length 5 and a distance of 10.
        written.view.position = glm::inverse(glm::mat3(*space)) * offset;
        written.view_distance = glm::length(offset);
    }
}

namespace {

glm::quat rotation_of(const glm::mat4& matrix) noexcept {
    glm::mat3 axes(glm::normalize(glm::vec3(matrix[0])), glm::normalize(glm::vec3(matrix[1])),
                   glm::normalize(glm::vec3(matrix[2])));
    // A mirrored basis is no rotation and can't become a quaternion, so one axis is flipped. A
    // scale of (1, -1, 1) turns into a half turn about Z.
    if (glm::determinant(axes) < 0.0f) {
        axes[0] = -axes[0];
    }
    return glm::normalize(glm::quat_cast(axes));
}

std::optional<glm::mat4> camera_matrix(Query<Entity, const render::Camera&>& cameras,
                                       Query<const Transform&>& transforms,
                                       const Hierarchy& hierarchy) {
    std::optional<Entity> chosen;
    int order = 0;
    glm::mat4 own_matrix(1.0f);
    for (auto [entity, camera] : cameras) {
        if (camera.kind != render::CameraKind::Camera3d || !camera.is_active) {
            continue;
        }
        // The strict comparison keeps the camera met first when orders are equal.
        if (!chosen || camera.order < order) {
            chosen = entity;
            order = camera.order;
            own_matrix = camera.transform;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    // NOTE: a camera without a local transform is placed by its own matrix, as the renderer
    // places it.
    if (!transforms.contains(*chosen)) {
        return own_matrix;
    }
    return chain_matrix(*chosen, transforms, hierarchy);
}

}  // namespace

}  // namespace vornhall::wc3
