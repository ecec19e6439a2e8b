#pragma once
// Model events: the event objects of a model's animation come alive. Each frame
// `play_model_events` works out which event keys an instance's animation passed since its
// `EventCursor` last looked, and for each event object with such a key (one a frame) asks
// for its sound, leaves its ground decal or spawns its one-shot model at the event's node.
// Footprint events of models whose feet are planted are left to the footsteps, which leave
// their prints through `place_footprints`.
//
// Runs in the model effects group after transform propagation; the sounds it asks for play
// in the same frame. Times are milliseconds on the model's timeline.

#include <cstdint>
#include <optional>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/animation/feet.hpp"
#include "client/wc3/effects/decals.hpp"
#include "client/wc3/effects/events.hpp"
#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::wc3 {

/// The least time between two plays of the same event sound on an instance (component beside
/// its `Wc3Animation`; absent: no gap).
struct EventSoundGap {
    /// Seconds (default 0).
    float seconds = 0.0f;
    bool operator==(const EventSoundGap&) const = default;
};

/// Where an animation stands on its model's timeline: its sequence's first and last time
/// and the current time within them.
struct TimelinePlace {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t now = 0;
    bool operator==(const TimelinePlace&) const = default;
};

/// The animation's place: start + its time in whole ms (a negative time counts as 0, the sum
/// saturates), at most the end; all 0 for a sequence index outside the model's list.
[[nodiscard]] TimelinePlace timeline_place(const ModelAsset& model,
                                           const Wc3Animation& animation) noexcept;

/// Whether a key at `key` fires on the move to `place` from `previous` (the time reached
/// last frame in the same sequence; none for a new cursor or another sequence): only inside
/// the sequence; without a previous time from its start up to now; otherwise after the
/// previous time up to now, round the sequence's end when the time fell back.
[[nodiscard]] bool is_key_passed(std::uint32_t key, const TimelinePlace& place,
                                 std::optional<std::uint32_t> previous) noexcept;

/// Plays the event keys each instance's animation passed since last frame: at most one key
/// per event object and frame. Skips rehearsals, instances whose model is not loaded (they
/// catch up once it is, unless the sequence changed), events on a global sequence, events
/// on a node outside the model or the instance, and, on models with `PlantedFeet`, the
/// footprint events the feet plant. Sounds are not played on `Silent` models, nor again
/// within the instance's `EventSoundGap`; decals need the manifest.
void play_model_events(
    ecs::Query<const ModelInstance&, const Wc3Animation&, EventCursor&, ecs::Has<PlantedFeet>,
               ecs::Has<Silent>, const Hush*, const EventSoundGap*,
               const transform::GlobalTransform*, ecs::Without<Rehearsal>>
        instances,
    ecs::Query<const transform::GlobalTransform&> places, DecalFiles files,
    ecs::Res<ecs::Time> time, ecs::MessageWriter<SoundCue> cues, ecs::Commands cmds);

}  // namespace vornhall::wc3
