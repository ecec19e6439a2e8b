#pragma once
// The in-match scene: every unit of the match is one entity with a model, placed on the
// floors from the interpolated session, standing on a contact shadow, and the player's target
// stands in a glowing ring; the world is seen through the world camera. The plugin registers
// the scene's message and resources, its start-up and world-entry systems, the scene's eight
// steps chained in `PlaySet::Present`, the camera options and the observers that retire a
// unit's outgoing model. It keeps no state of its own.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"

#include "client/play/scene/zizor_unit.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::play {

/// Adds the scene: `Act`, `Blows`, `ImpactFrames`, the contact-shadow look at start-up, the
/// world camera on every entry into `InWorld`, the steps of `SceneSet` chained in
/// `PlaySet::Present`, `apply_camera_options` there too, and the observers that retire an
/// outgoing model once its successor is shown or has failed. Needs the play plugin's
/// resources, the settings, the network module and the render world.
struct ScenePlugin {
    void build(ecs::App& app) const;
};

/// The scene's steps, chained in this order inside `PlaySet::Present` (with `BlowTiming`
/// between `TargetCircle` and `Acts`); the commands of each step are applied before the next.
/// The module that owns a step adds its system there.
enum class SceneSet : std::uint8_t {
    /// `UnitEntities` holds one entity per roster unit, with its model request and shadow.
    Spawn,
    /// Units whose form changed show (or preload) the form's model.
    Forms,
    /// Every unit entity stands where the session says, with its motion fields.
    Place,
    /// Contact shadows lie on the floor under their units.
    Shadows,
    /// The target's ring is spawned, placed, faded or gone.
    TargetCircle,
    /// Act messages have started their clips.
    Acts,
    /// Each unit has chosen and plays its sequences.
    Animate,
};

/// The blow timing (set): after it `Blows` holds this frame's blows. Features that show a
/// blow (its sound, combat text, flash, flinch) order after it; nothing orders before it.
struct BlowTiming {
    bool operator==(const BlowTiming&) const = default;
};

/// Asks the scene to play a short action on one unit (message): 0 plays the Attack sequence
/// (a fishing line is cast), 1 the Spell sequence (a catch is landed), for 0.8 s.
struct Act {
    /// The server's id of the unit.
    std::uint16_t unit = 0;
    /// The act code.
    std::uint8_t act = 0;
};

/// When each unit's current blow is to be seen, for the blows of this frame only (resource):
/// emptied at the start of every blow timing. Readers hold a blow by that unit back until its
/// instant, never longer than 0.6 s; no entry, or an instant already past, means no delay.
struct Blows {
    std::unordered_map<std::uint16_t, Instant> at;
    bool operator==(const Blows&) const = default;
};

/// A model sequence, by the model's asset id and the sequence's index.
struct ImpactKey {
    asset::AssetId<wc3::ModelAsset> model;
    std::size_t sequence = 0;
    bool operator==(const ImpactKey&) const = default;
};

/// Hashes an `ImpactKey`.
struct ImpactKeyHash {
    [[nodiscard]] std::size_t operator()(const ImpactKey& key) const noexcept;
};

/// The blow offsets of attack sequences, milliseconds from their start (resource); filled on
/// demand by the unit animation and never emptied.
struct ImpactFrames {
    std::unordered_map<ImpactKey, float, ImpactKeyHash> offsets;
};

/// On a unit entity: the root of its previous model, kept on show until the new model's
/// instance exists or has failed (component). Only the form change inserts it.
struct Outgoing {
    ecs::Entity model;
    bool operator==(const Outgoing&) const = default;
};

}  // namespace vornhall::play
