#pragma once
// Posing model instances once a frame: each instance's animation state (`Wc3Animation`, moved
// by the clock in Update) becomes the local transforms of its node entities and its posed
// node matrices (`ModelInstance::poses`), then its layers are coloured (layer_colors.hpp).
//
// Most instances cost nothing on most frames. Instances 80 m or more from the camera are
// stepped every second frame (every third from 120 m), staggered by entity index, and not
// at all while no camera sees them; hidden ones are not stepped unless just shown. Instances
// of models without animation are posed once and again only when their look changes
// (`PosedWith`). Node transforms and materials are written only when a value changes.
//
// Runs in the posing chain after `update_model_view` and before transform propagation;
// "seen" is the renderer's `ViewVisibility` of the previous drawn frame.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Nearer than this (metres) an instance is stepped every frame.
inline constexpr float near_distance = 80.0f;
/// From `near_distance` to this an instance is stepped every second frame, beyond it every
/// third.
inline constexpr float far_distance = 120.0f;

/// The look an instance of a model without animation was last posed with (component; each
/// field absent when that look component was).
struct PosedWith {
    std::optional<SkinBlend> skin_blend;
    std::optional<float> opacity;
    std::optional<float> cloak;
    std::optional<glm::vec3> tint;
    std::optional<glm::vec3> flash;
    std::optional<float> twist;
    /// Angle, then rest weight.
    std::optional<glm::vec2> bend;
    bool operator==(const PosedWith&) const = default;
};

/// What `animate_models` keeps between frames.
struct AnimateState {
    /// Counts runs, wrapping.
    std::uint32_t frame = 0;
    /// Whether each model met so far animates.
    std::unordered_map<asset::AssetId<ModelAsset>, bool> animates;
};

/// Whether an instance's frame slot is open this frame: always nearer than `near_distance`;
/// else only in view, every second frame up to `far_distance` and every third beyond,
/// staggered by the entity's index.
[[nodiscard]] bool is_slot_open(float distance, bool in_view, std::uint32_t frame,
                                std::uint32_t entity_index) noexcept;

/// The moment an instance's current sequence is posed at: the model's global sequences, the
/// clock in whole milliseconds, and start + time (whole milliseconds) kept within the
/// sequence; a sequence index past the list gives time 0 in [0, 0].
[[nodiscard]] SampleTime main_sample_time(const Wc3Animation& animation,
                                          const ModelAsset& model) noexcept;

/// The instances' look and upper-body pose, read together.
using LookTerms = ecs::Query<ecs::Entity, ModelInstance&, const Wc3Animation&, const Opacity*,
                             const Cloak*, const Tint*, const Flash*, const SkinBlend*,
                             const Bend*, const Twist*, const transform::InheritedVisibility*,
                             PosedWith*>;

/// The models' nodes, layers, what is seen and the meshes shown.
struct AnimatedParts : ecs::ParamGroup {
    ecs::Query<transform::Transform&, ecs::Without<ModelInstance>> nodes;
    ecs::Query<transform::Visibility&, ecs::Without<ModelInstance>> layers;
    ecs::Query<const render::ViewVisibility&> seen;
    ecs::Query<render::MeshMaterial3d&, ecs::Without<ModelInstance>> shown;
};

/// Poses the node entities of every instance due this frame and colours its layers.
void animate_models(LookTerms instances,
                    ecs::Query<ecs::Ref<transform::Visibility>, ecs::With<ModelInstance>> settings,
                    AnimatedParts parts, ecs::ResMut<render::RenderWorld> world,
                    ecs::Res<asset::Assets<ModelAsset>> models, ecs::Local<AnimateState> state,
                    ecs::Commands cmds);

}  // namespace vornhall::wc3
