/*
 * Registers the Warcraft III model stack on an app and fixes the order in which its systems run.
 * `build` adds asset types, loaders, resources, messages and systems, putting the Update and
 * PostUpdate systems into `Wc3Step` sets; `configure_model_steps` then says how those sets follow
 * one another and how they stand to transform propagation, interface layout and audio output. The
 * two halves meet only through the set names, so a system's place in the frame is read from the
 * set configuration and not from the line that adds it. `finish` makes the sound channels
 * afterwards, working on the world.
 */
#include "client/wc3/wc3_plugin.hpp"

#include "engine/audio/audio_asset.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/wc3/animation/animate.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/animation/view.hpp"
#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/effects/decals.hpp"
#include "client/wc3/effects/effects.hpp"
#include "client/wc3/effects/model_events.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/effects/weapon_glow.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/image/sharp.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/instance.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/model/team_colors.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

// Declared ahead because `build` calls it and its body stands at the end of the file; both unnamed
// namespace blocks are the same namespace within this source file, so the two declarations name
// one function.
void configure_model_steps(App& app);

}  // namespace

void Wc3Plugin::build(App& app) const {
    add_wc3_asset_types(app);
    // A value that the app put in before adding the plugin stays as it is, so volumes chosen
    // earlier are not reset here.
    app.init_resource<SoundVolumes>()
        .init_resource<LoadingFade>()
        .init_resource<PreloadSounds>()
        .init_resource<Listener>()
        .init_resource<ModelCache>()
        .init_resource<MadeTextures>()
        .init_resource<ParticleBudget>()
        .init_resource<SoundState>()
        .init_resource<SoundChannels>()
        .init_resource<SharpImages>()
        .add_message<SoundCue>()
        .add_message<StopHeld>()
        .add_message<PreloadSound>()
        .add_message<Footprint>()
        .add_message<FootPlant>()
        .init_resource<Plants>();
    add_wc3_loaders(app);
    // Runs with no condition, so the audio assets are registered whether or not the app has an
    // audio output.
    audio::add_audio_assets(app);
    // NOTE: the layers draw loaded textures through their render images.
    render::init_loaded_images(app);
    // Ordering lives apart from membership: a system put in a new step below still needs that step
    // named in `configure_model_steps`, or it has no place among the others.
    configure_model_steps(app);
    // The listing order below is not the run order. `update_model_effects` is listed before
    // `animate_models` yet runs after it, since its step is in `Effects`, after propagation, while
    // `AnimateModels` is in `Pose`, before it. Some systems sit in a step of another name, such as
    // `place_footprints` in `PlaceDecals`. The Startup and First systems belong to no step.
    app.add_systems(Startup, systems(load_asset_manifest, make_decal_mesh, make_glow_noise_texture))
        .add_systems(First, count_down_loading_hold)
        .add_systems(Update, system(trim_model_cache).in_set(Wc3Step::TrimModelCache),
                     system(request_models).in_set(Wc3Step::RequestModels),
                     system(spawn_models).in_set(Wc3Step::SpawnModels),
                     system(build_weapon_glow).in_set(Wc3Step::AddWeaponGlows),
                     system(build_body_glows).in_set(Wc3Step::AddBodyGlows),
                     system(update_team_colors).in_set(Wc3Step::UpdateTeamColors),
                     system(attach_models).in_set(Wc3Step::AttachModels),
                     system(play_requested_sequence).in_set(Wc3Step::PlayRequestedSequence),
                     system(advance_animations).in_set(Wc3Step::AdvanceAnimations),
                     system(plant_feet).in_set(Wc3Step::PlantFeet))
        .add_systems(PostUpdate, system(update_model_view).in_set(Wc3Step::UpdateModelView),
                     system(update_model_effects).in_set(Wc3Step::UpdateModelParticles),
                     system(animate_models).in_set(Wc3Step::AnimateModels),
                     system(tint_weapon_glow).in_set(Wc3Step::UpdateWeaponGlows),
                     system(update_body_glows).in_set(Wc3Step::UpdateBodyGlows),
                     system(track_attachment_visibility)
                         .in_set(Wc3Step::TrackAttachmentVisibility),
                     system(make_sharp_images).in_set(Wc3Step::MakeSharpImages),
                     system(play_model_events).in_set(Wc3Step::PlayModelEvents),
                     system(place_footprints).in_set(Wc3Step::PlaceDecals),
                     system(fade_decals).in_set(Wc3Step::FadeDecals),
                     system(end_one_shots).in_set(Wc3Step::EndOneShots),
                     system(fade_loading_volume).in_set(Wc3Step::FadeLoadingVolume),
                     system(place_ears).in_set(Wc3Step::PlaceEars),
                     system(stop_held_sounds).in_set(Wc3Step::StopHeldSounds),
                     system(play_sound_cues).in_set(Wc3Step::PlaySoundCues),
                     system(follow_playing_sounds).in_set(Wc3Step::FollowPlayingSounds),
                     system(fade_out_stopping_sounds).in_set(Wc3Step::FadeOutStoppingSounds),
                     system(apply_sound_volumes).in_set(Wc3Step::ApplySoundVolumes));
    // NOTE: world-space emitters are not descendants of their instance, and render assets
    // are not counted: both go with the instance by hand.
    app.add_observer(despawn_world_effects)
        .add_observer(free_weapon_glow_layers)
        .add_observer(free_body_glow_parts)
        .add_observer(free_instance_materials)
        .add_observer(free_decal_material);
}

// Takes the world and not the app: it acts on what is there by now, and adds nothing to a
// schedule.
void Wc3Plugin::finish(App& app) const { make_sound_channels(app.world()); }

namespace {

// Gives a frame its path: the Update chain prepares the instances, then in PostUpdate `Pose`
// writes node transforms, propagation carries them down the hierarchy, `Effects` reads the result,
// and `Sound` closes inside `Effects` before the audio output plays.
void configure_model_steps(App& app) {
    using transform::TransformSystems;
    // One strict chain, so work done by a step can be used by the next ones in the same frame:
    // models are spawned before glows and attachments are added to them, and a requested sequence
    // starts before the clocks advance. The order of the `Wc3Step` enumerators orders nothing by
    // itself; a new step has to be put into this chain too.
    app.configure_sets(Update, chain_sets(Wc3Step::TrimModelCache, Wc3Step::RequestModels,
                                          Wc3Step::SpawnModels, Wc3Step::AddWeaponGlows,
                                          Wc3Step::AddBodyGlows, Wc3Step::UpdateTeamColors,
                                          Wc3Step::AttachModels, Wc3Step::PlayRequestedSequence,
                                          Wc3Step::AdvanceAnimations, Wc3Step::PlantFeet)
                                   .in_set(Wc3Systems::Models));
    // Poses written after propagation would reach the world transforms a frame late, and effects
    // placed before it would use last frame's positions. `Sharpen` is tied only to the interface
    // layout, with no order against `Pose` or `Effects`. The steps of `Effects` are unordered
    // among themselves, which is why `Sound`, a member of that group, needs its own
    // `after(PlayModelEvents)`.
    app.configure_sets(
        PostUpdate,
        chain_sets(Wc3Step::UpdateModelView, Wc3Step::AnimateModels, Wc3Step::UpdateWeaponGlows,
                   Wc3Step::UpdateBodyGlows, Wc3Step::TrackAttachmentVisibility)
            .in_set(Wc3Systems::Pose),
        sets(Wc3Systems::Pose).before(TransformSystems::Propagate),
        sets(Wc3Step::MakeSharpImages).in_set(Wc3Systems::Sharpen),
        sets(Wc3Systems::Sharpen).before(ui::UiSystems::Layout),
        sets(Wc3Step::UpdateModelParticles, Wc3Step::PlayModelEvents, Wc3Step::PlaceDecals,
             Wc3Step::FadeDecals, Wc3Step::EndOneShots)
            .in_set(Wc3Systems::Effects),
        sets(Wc3Systems::Effects).after(TransformSystems::Propagate),
        // NOTE: the sounds that model events ask for play in the same frame.
        chain_sets(Wc3Step::FadeLoadingVolume, Wc3Step::PlaceEars, Wc3Step::StopHeldSounds,
                   Wc3Step::PlaySoundCues, Wc3Step::FollowPlayingSounds,
                   Wc3Step::FadeOutStoppingSounds, Wc3Step::ApplySoundVolumes)
            .in_set(Wc3Systems::Sound),
        sets(Wc3Systems::Sound).in_set(Wc3Systems::Effects).after(Wc3Step::PlayModelEvents),
        // NOTE: the frame's new sounds and volumes reach the output in the same frame.
        sets(Wc3Systems::Sound).before(audio::AudioSystems::Play));
}

}  // namespace

}  // namespace vornhall::wc3
