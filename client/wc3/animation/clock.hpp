#pragma once
// The animation clock of model instances: a `PlaySequence` request becomes a change of
// sequence that cross-fades from the pose being shown (`play_requested_sequence`); every
// frame the current sequence, the one fading out and the overlay move on by the game's
// virtual time, and each sequence wraps, restarts with a short fade or rests on its last
// frame (`advance_animations`); one-shot models go two seconds after their sequence has
// played out (`end_one_shots`). The posing step only reads what these keep.
//
// A request is applied before the same frame's clock advance. Times are milliseconds; a
// model that has not loaded yet postpones the work (its request stays for a later frame).

#include <cstdint>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"

#include "client/wc3/effects/events.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Seconds a one-shot model stays after its sequence has played out.
inline constexpr float one_shot_linger = 2.0f;
/// A running fade whose source still weighs more than this is kept as the older fade when
/// another sequence is asked for.
inline constexpr float older_fade_threshold = 0.01f;

/// x·x·(3 − 2x).
[[nodiscard]] constexpr float smoothstep(float x) noexcept { return x * x * (3.0f - 2.0f * x); }

/// The weight of `fade_from` over the current sequence: 1 when the fade begins, 0 at its end.
[[nodiscard]] float fade_weight(const Wc3Animation& animation) noexcept;

/// A sequence's length in ms: end − start, 0 when the end lies before the start.
[[nodiscard]] std::uint32_t sequence_length(const Sequence& sequence) noexcept;

/// `time` wrapped into [0, length) for a looping sequence (0 for a length of 0), or kept
/// within [0, length] for one that does not loop.
[[nodiscard]] float wrap_or_clamp(float time, const Sequence& sequence) noexcept;

/// Switches the animation to `sequence` at `time` ms, cross-fading over `blend` from the pose
/// shown when the animation has been playing (a fade still above `older_fade_threshold` is
/// kept underneath with its weight frozen); without a blend it switches at once.
void switch_sequence(Wc3Animation& animation, std::uint64_t sequence, float time) noexcept;

/// Applies each `PlaySequence` request to its instance's animation and removes it; a name
/// the model lacks warns "{} has no sequence {}" and leaves the animation alone.
void play_requested_sequence(
    ecs::Query<ecs::Entity, const ModelInstance&, const PlaySequence&, Wc3Animation&> requests,
    ecs::Res<asset::Assets<ModelAsset>> models, ecs::Commands cmds);

/// Moves every instance's clock, fade and overlay on by the frame's time step.
void advance_animations(ecs::Query<const ModelInstance&, Wc3Animation&> animations,
                        ecs::Res<ecs::Time> time, ecs::Res<asset::Assets<ModelAsset>> models);

/// Counts the time since a one-shot's sequence played out and despawns it (with its
/// descendants) at `one_shot_linger` seconds; a looping sequence never ends.
void end_one_shots(ecs::Query<ecs::Entity, const ModelInstance&, const Wc3Animation&, OneShot&>
                       one_shots,
                   ecs::Res<ecs::Time> time, ecs::Res<asset::Assets<ModelAsset>> models,
                   ecs::Commands cmds);

}  // namespace vornhall::wc3
