#pragma once
// Where the camera stands as seen from each model instance: `update_model_view` stores the
// 3D camera's rotation and position in the instance's model space (`ModelInstance::view`,
// which billboards turn to) and the camera's distance in metres (`view_distance`, the
// animation's level of detail). It runs first in the posing chain, before transform
// propagation, so world placements are worked out here from the local transforms up each
// parent chain and this frame's movements already count.
//
// The camera is the active 3D camera of lowest order (the first in query order on a tie).
// Hidden instances that have been posed keep their old view; one whose own visibility was
// just set to something other than hidden is updated at once.

#include <optional>

#include <glm/mat4x4.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Whether the posing systems leave an instance alone as hidden: it has been posed, its
/// inherited visibility says it is not shown, and its own visibility was not just changed
/// (since the asking system last ran) to something other than hidden.
[[nodiscard]] bool is_hidden_instance(const ModelInstance& instance,
                                      const transform::InheritedVisibility* inherited,
                                      const ecs::Ref<transform::Visibility>* own) noexcept;

/// The world matrix of `entity` from the local transforms up its parent chain; none when an
/// entity of the chain has no local transform.
[[nodiscard]] std::optional<glm::mat4> chain_matrix(
    ecs::Entity entity, ecs::Query<const transform::Transform&>& transforms,
    const ecs::Hierarchy& hierarchy);

/// Stores the camera's view in every instance that is not hidden.
void update_model_view(
    ecs::Query<ecs::Entity, ModelInstance&, const transform::InheritedVisibility*> instances,
    ecs::Query<ecs::Ref<transform::Visibility>, ecs::With<ModelInstance>> settings,
    ecs::Query<ecs::Entity, const render::Camera&> cameras,
    ecs::Query<const transform::Transform&> transforms, ecs::Hierarchy hierarchy);

}  // namespace vornhall::wc3
