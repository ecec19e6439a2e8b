#pragma once
// The Warcraft III model stack in the app: the converted asset types and their loaders, the
// resources and messages of the model, model-effect and model-sound modules, and the fixed
// order of every model system. A feature asks for a model by putting `Wc3Model` on an
// entity; the Update chain resolves, loads and spawns it, the PostUpdate groups pose it
// before transform propagation and play its effects and sounds after it.
//
// Each step of the schedule is a set of its own (`Wc3Step`), so the module that owns a step
// adds its system there and the order is kept in one place; other features order against
// the groups (`Wc3Systems`). Resources are inserted only when missing. Needs `AssetPlugin`
// added first; the systems that build render data need `render::RenderWorld`. Sounds are
// heard when `audio::AudioPlugin` is added before it; without it they play unheard.

#include <cstdint>

#include "engine/app/app.hpp"

namespace vornhall::wc3 {

/// Adds the model stack: asset types, loaders, resources, messages and systems.
struct Wc3Plugin {
    void build(ecs::App& app) const;
    /// Makes the sound channels' output groups when the audio output was added.
    void finish(ecs::App& app) const;
};

/// The groups of the model systems.
enum class Wc3Systems : std::uint8_t {
    /// Update: caches trimmed, requests resolved and spawned, glows added, team colours and
    /// attachments applied, sequence requests applied before the clocks advance, feet
    /// planted. Not in a `PlaySet` phase.
    Models,
    /// PostUpdate, before transform propagation: every instance knows the camera, its nodes
    /// are posed and coloured, glows and attachment visibility follow.
    Pose,
    /// PostUpdate, before the interface measures its content: sharpened images are made.
    Sharpen,
    /// PostUpdate, after transform propagation: particles, model events, decals and one-shot
    /// removal, and the sound chain (`Sound`) inside it.
    Effects,
    /// PostUpdate, in `Effects` after the model events and before the audio output's
    /// `audio::AudioSystems::Play`: the loading fade, the ears, held sounds stopped, the
    /// frame's cues played, sounds following their holders and the listener, fades, volumes
    /// applied.
    Sound,
};

/// One set per step of the model systems; each holds the system of that name. Steps of
/// `Models`, `Pose` and `Sound` run one after another in this order; the steps from
/// `UpdateModelParticles` to `EndOneShots` have no order among themselves.
enum class Wc3Step : std::uint8_t {
    // Wc3Systems::Models
    TrimModelCache,
    RequestModels,
    SpawnModels,
    AddWeaponGlows,
    AddBodyGlows,
    UpdateTeamColors,
    AttachModels,
    PlayRequestedSequence,
    AdvanceAnimations,
    PlantFeet,
    // Wc3Systems::Pose
    UpdateModelView,
    AnimateModels,
    UpdateWeaponGlows,
    UpdateBodyGlows,
    TrackAttachmentVisibility,
    // Wc3Systems::Sharpen
    MakeSharpImages,
    // Wc3Systems::Effects
    UpdateModelParticles,
    PlayModelEvents,
    PlaceDecals,
    FadeDecals,
    EndOneShots,
    // Wc3Systems::Sound
    FadeLoadingVolume,
    PlaceEars,
    StopHeldSounds,
    PlaySoundCues,
    FollowPlayingSounds,
    FadeOutStoppingSounds,
    ApplySoundVolumes,
};

}  // namespace vornhall::wc3
