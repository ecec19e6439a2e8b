#pragma once
// Foot planting: walking models report each moment a foot touches the ground, so footsteps
// and footprints land in time. The moments are found once per model and walking sequence
// (`find_plants`): the model's footprint events ("FPT" with "L" or "R") are matched to the
// lowest moving foot nodes, and each foot's height curve over 72 poses gives the moments it
// comes down. Every frame `plant_feet` sends a `FootPlant` for each moment that a
// `PlantedFeet` model's animation passed.
//
// `plant_feet` runs last in the Update model chain, after the clocks have advanced.
// Model-space positions keep the model's axes: X forward, Y left, Z up.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/asset/assets.hpp"
#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"

#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// One foot of a walking model touched the ground.
struct FootPlant {
    /// The entity whose model planted the foot.
    ecs::Entity entity;
    /// Index of the matched footprint event in the model's event objects.
    std::size_t event = 0;
    /// Index of the foot node.
    std::size_t node = 0;
};

/// A moment in a sequence at which a foot is down.
struct Plant {
    std::size_t event = 0;
    std::size_t node = 0;
    /// Milliseconds from the sequence's start.
    float time = 0.0f;
    bool operator==(const Plant&) const = default;
};

/// The foot plants of every (model, sequence) seen so far, sorted by time; an empty list
/// for sequences without any (resource; entries are never removed).
struct Plants {
    std::map<std::pair<asset::AssetId<ModelAsset>, std::size_t>,
             std::shared_ptr<const std::vector<Plant>>>
        by_sequence;
};

/// Where a planting model's animation was last frame (component, required by `PlantedFeet`).
struct FootClock {
    /// The sequence index and time (ms since its start) seen last frame; none until the
    /// first frame with a loaded model.
    std::optional<std::pair<std::size_t, float>> last;
    /// The current sequence has at least one foot plant (footsteps by stride stay quiet).
    bool planting = false;
    bool operator==(const FootClock&) const = default;
};

/// The model's feet are planted (component, no data); brings `FootClock`. Features that
/// show walking units put it on their model entities.
struct PlantedFeet {
    using Requires = std::tuple<FootClock>;
    bool operator==(const PlantedFeet&) const = default;
};

/// Update, last of the model chain: keeps each `PlantedFeet` model's `FootClock` and sends a
/// `FootPlant` for every plant its animation passed since last frame, in time order. Nothing
/// fires on the first frame, on the frame of a sequence change or while paused. Finds and
/// keeps the plants of each (model, sequence) the first time it is shown.
void plant_feet(ecs::Query<ecs::Entity, const ModelInstance&, const Wc3Animation&, FootClock&,
                           ecs::With<PlantedFeet>>
                    models,
                ecs::ResMut<Plants> plants, ecs::MessageWriter<FootPlant> sent,
                ecs::Res<asset::Assets<ModelAsset>> assets);

/// The foot plants of sequence `sequence` of `model`, sorted by time; empty for a sequence
/// past the list or not a walk, without footprint events inside it, or without feet.
[[nodiscard]] std::vector<Plant> find_plants(const ModelAsset& model, std::size_t sequence);

/// A walk: start < end, looping, and moving (speed above 0) or named with "walk".
[[nodiscard]] bool is_walk(const Sequence& sequence) noexcept;

/// A footprint event: no global sequence, a decal, on a node below `node_count`, named "FPT"
/// with "L" or "R" from the fifth byte on (the fifth byte starting a character).
[[nodiscard]] bool is_footprint_event(const EventObject& event, std::size_t node_count) noexcept;

/// Whether a plant at `time` is passed by a move from `from` to `to` at `rate`: forward
/// from < time ≤ to, backward to ≤ time < from, each wrapping round the sequence's ends when
/// the time went the other way.
[[nodiscard]] bool is_plant_passed(float from, float to, float rate, float time) noexcept;

}  // namespace vornhall::wc3
