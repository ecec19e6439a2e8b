#pragma once
// The viewer's camera and its circling models. The camera stands on a vertical half-circle
// around its target, `Framing` its distance and elevation: the arrows tilt it, the wheel
// zooms and F frames the selected hero up close. Models with `Orbit` circle the stage's
// centre facing the way they go.

#include <glm/vec3.hpp>

#include "engine/app/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/viewer_plugin.hpp"

namespace vornhall::viewer {

/// The stage's centre, as the camera aims at it: 0.8 m above the ground.
inline constexpr glm::vec3 stage_target{0.0f, 0.8f, 0.0f};

/// A transform at `eye` turned to look at `target` with +Y up, scale 1.
[[nodiscard]] transform::Transform looking_at(glm::vec3 eye, glm::vec3 target);

/// The camera's transform for `framing` around `target`: on the +Z side, looking at it.
[[nodiscard]] transform::Transform framed_camera(const Framing& framing, glm::vec3 target);

/// Update, after `model_keys`: F, the arrows and the wheel change `CloseUp` and `Framing`;
/// every camera is placed around the selected hero (close-up on the Heroes page) or the
/// stage's centre, its transform written only when it changes.
void steer_camera(ecs::Res<input::InputState> input, ecs::Res<Page> page,
                  ecs::Res<Selection> selection, ecs::ResMut<CloseUp> close_up,
                  ecs::ResMut<Framing> framing,
                  ecs::Query<const Displayed&, const transform::Transform&> heroes,
                  ecs::Query<transform::Transform&, ecs::With<render::Camera>,
                             ecs::Without<Displayed>>
                      cameras);

/// Update, viewer chain after `replay_effects`: moves every `Orbit` model on along its
/// circle and turns its +X the way it goes.
void orbit_models(ecs::Res<ecs::Time> time, ecs::Query<Orbit&, transform::Transform&> orbiting);

/// The turn that brings +X onto the horizontal `direction` (unit length) by the shortest arc.
[[nodiscard]] glm::quat facing_rotation(glm::vec3 direction) noexcept;

}  // namespace vornhall::viewer
