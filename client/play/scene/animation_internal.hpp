#pragma once
// What the unit animation's choice hands to its playback, shared by animation.cpp and
// playback.cpp.

#include <cstddef>
#include <optional>

#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::detail {

/// One unit's chosen pose and what its playback needs.
struct Choice {
    AnimKind kind = AnimKind::Stand;
    PoseKey key;
    std::optional<std::size_t> sequence;
    bool loop = true;
    /// The Spell sequence stands in for a missing channel sequence.
    bool channel_fallback = false;
    /// Milliseconds; known for a cast with a cast time.
    std::optional<float> cast_duration;
    std::optional<float> remaining;
    bool alive_health = true;
    bool frozen = false;
    bool moving = false;
};

/// What playback reads besides the unit and its choice.
struct PlayContext {
    const wc3::ModelAsset& model;
    asset::AssetId<wc3::ModelAsset> model_id;
    const wc3::Wc3Model& request;
    const wc3::ModelInstance& instance;
    const content::visuals::Visuals& visuals;
    ImpactFrames& frames;
    Instant now{};
};

/// Milliseconds of a sequence: end − start, 0 when the end lies before the start.
[[nodiscard]] float sequence_ms(const wc3::Sequence& sequence) noexcept;

/// Applies `choice` to the unit's animation and its bookkeeping (layers, restarts,
/// cross-fades, speeds and holds); cancels a gesture the pose interrupts.
void play_choice(ZizorUnit& unit, Choice choice, wc3::Wc3Animation& animation,
                 wc3::Gesture* gesture, const PlayContext& context);

}  // namespace vornhall::play::detail
