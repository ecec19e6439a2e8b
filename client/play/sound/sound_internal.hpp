#pragma once
// The match-sound module's systems and the look-ups they share: the checked content ids of
// tick events (one warning per unknown id), the loaded manifest and the roster.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log_once.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/sound/sound.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/effects/effects.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "protocol/records.hpp"

namespace vornhall::play::sound {

// --- Shared look-ups ---

/// The ids of tick events that the content or the scene did not know, each warned of once
/// by whichever sound system met it first (resource).
struct UnknownIds {
    log::Once<content::SpellId> spells;
    log::Once<content::AuraId> auras;
    log::Once<std::uint16_t> units;
};

/// The pack's spell, or null with one warning per unknown id.
[[nodiscard]] const content::SpellEntry* known_spell(const content::Pack& pack, content::SpellId id,
                                                     UnknownIds& unknown);
/// The pack's aura, or null with one warning per unknown id.
[[nodiscard]] const content::AuraEntry* known_aura(const content::Pack& pack, content::AuraId id,
                                                   UnknownIds& unknown);
/// The entity showing `unit`, or none with one warning per unit id the scene does not show.
[[nodiscard]] std::optional<ecs::Entity> known_unit_entity(const UnitEntities& units,
                                                           std::uint16_t unit, UnknownIds& unknown);
/// The manifest once loaded, else null.
[[nodiscard]] const wc3::ManifestAsset* loaded_manifest(
    const wc3::ManifestHandle* handle, const asset::Assets<wc3::ManifestAsset>* manifests);
/// The manifest's World of Warcraft sounds of a spell, by its global name; null without.
[[nodiscard]] const wc3::SpellSounds* wow_spell_sounds(const wc3::ManifestAsset* manifest,
                                                       const content::SpellEntry& spell);
/// The session in the network module, or null.
[[nodiscard]] const session::GameSession* session_of(const online::NetState& net) noexcept;
/// A one-shot cue of `name` on the effects channel.
[[nodiscard]] wc3::SoundCue effect_cue(std::string name, std::optional<glm::vec3> position,
                                       float volume);

// --- Systems (Update, `PlaySet::Present`) ---

/// Blows that wait for their attacker's impact, with their due frame-clock seconds.
struct PendingBlows {
    std::vector<std::pair<float, wc3::SoundCue>> entries;
};

/// The sounds of blows and voices and where they are found.
struct BlowSounds : ecs::ParamGroup {
    ecs::Res<content::sounds::ResolvedSounds> sounds;
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::ResMut<Voice> voice;
    ecs::ResMut<UnknownIds> unknown;
};

/// The units, where they stand and the blows they took.
struct BlowUnits : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    UnitPlaces places;
    ecs::OptRes<Blows> blows;
};

void play_blows_and_voices(ecs::MessageReader<online::ServerEvent> events,
                           ecs::NonSend<online::NetState> net, ecs::Res<ecs::Time> time,
                           ecs::OptRes<Content> content, BlowSounds voices, BlowUnits bodies,
                           ecs::MessageWriter<wc3::SoundCue> cues,
                           ecs::Local<PendingBlows> pending);

void place_listener(ecs::NonSend<online::NetState> net, ecs::OptRes<Spectating> spectating,
                    ecs::ResMut<wc3::Listener> listener);

/// The missiles in flight: missile id to (spell, caster). Emptied when the world is left.
struct Missiles {
    std::unordered_map<std::uint32_t, std::pair<content::SpellId, std::uint16_t>> flying;
    bool operator==(const Missiles&) const = default;
};

/// The sounds and where they are found.
struct CastSoundFiles : ecs::ParamGroup {
    ecs::Res<content::sounds::ResolvedSounds> sounds;
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::ResMut<UnknownIds> unknown;
};

/// What is played: cues, stops and the missiles' sounds.
struct CastSoundOut : ecs::ParamGroup {
    ecs::MessageWriter<wc3::SoundCue> cues;
    ecs::MessageWriter<wc3::StopHeld> stops;
    ecs::ResMut<Missiles> missiles;
};

void play_casting_sounds(ecs::MessageReader<online::ServerEvent> events,
                         ecs::NonSend<online::NetState> net, ecs::OptRes<Content> content,
                         CastSoundFiles files, ecs::Res<UnitEntities> units, UnitPlaces places,
                         CastSoundOut out);

/// A unit's walk since its last step (component, on every `ZizorUnit` entity).
struct Stride {
    /// The ground-plane position last frame (world x and z).
    glm::vec2 position{0.0f};
    /// Metres walked on the ground since the last step; 0.85 at first.
    float walked = 0.85f;
    bool operator==(const Stride&) const = default;
};

/// The local unit is off the ground (component).
struct InAir {
    bool operator==(const InAir&) const = default;
};

void play_footsteps(ecs::NonSend<online::NetState> net,
                    ecs::Res<content::sounds::ResolvedSounds> sounds,
                    ecs::Query<ecs::Entity, const ZizorUnit&, const transform::GlobalTransform&,
                               Stride*, const wc3::FootClock*>
                        walkers,
                    ecs::MessageReader<wc3::FootPlant> plants,
                    ecs::MessageWriter<wc3::SoundCue> cues,
                    ecs::MessageWriter<wc3::Footprint> prints, ecs::Commands cmds);

void play_jumps_and_landings(
    ecs::NonSend<online::NetState> net, ecs::Res<content::sounds::ResolvedSounds> sounds,
    ecs::Query<ecs::Entity, const ZizorUnit&, const transform::GlobalTransform&, ecs::Has<InAir>>
        walkers,
    ecs::MessageWriter<wc3::SoundCue> cues, ecs::Commands cmds);

/// The manifest the sounds are found in.
struct AmbienceFiles : ecs::ParamGroup {
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
};

/// The cues and preloads played.
struct AmbienceOut : ecs::ParamGroup {
    ecs::MessageWriter<wc3::SoundCue> cues;
    ecs::MessageWriter<wc3::PreloadSound> preloads;
};

void play_ambience_and_music(ecs::Res<content::sounds::ResolvedSounds> sounds,
                             ecs::Res<MatchMap> map,
                             ecs::OptRes<scoreboard::FinalScore> final_score, AmbienceFiles files,
                             ecs::Query<const wc3::PlayingSound&> playing,
                             ecs::ResMut<Backdrop> backdrop, ecs::ResMut<Playlist> playlist,
                             AmbienceOut out);

}  // namespace vornhall::play::sound
