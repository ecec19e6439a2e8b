// Casting loops and goes-off sounds: a loop plays at a casting unit while its cast or channel
// lasts, a spell that goes off sounds at its caster, its impact at the target (at once, or as
// its missile arrives), and auras with a sound of their own play it on the unit that gains
// them.

#include <map>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "client/play/shared/cast_ended.hpp"
#include "client/play/sound/sound_internal.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/lookups.hpp"

namespace vornhall::play::sound {

using namespace vornhall::ecs;

namespace {

/// What the event handlers of one run read and write.
struct CastScene {
    // May be null: a missing session does not end the run, and the pointer is passed on as it is
    // to the volume scaling.
    const session::GameSession* session;
    const content::Pack& pack;
    const content::sounds::ResolvedSounds& sounds;
    const UnitEntities& units;
    const UnitPlaces& places;
    const wc3::ManifestAsset* manifest;
    MessageWriter<wc3::SoundCue>& cues;
    MessageWriter<wc3::StopHeld>& stops;
    UnknownIds& unknown;
    /// Casting loops to start at the end of the run, by caster entity.
    std::map<Entity, wc3::SoundCue> loops;
};

/// A sound name with the volume it plays at.
struct NamedSound {
    // Empty means silence: play_at_unit returns without writing a cue.
    std::optional<std::string> name;
    float volume = 1.0f;
};

void begin_cast(CastScene& s, const protocol::event::CastStart& cast);
void go_off(CastScene& s, const protocol::event::CasterEvent<2>& went_off);
void land(CastScene& s, const protocol::event::CasterEvent<3>& landed);
void end_loop(CastScene& s, std::uint16_t unit);
void arrive(CastScene& s, Missiles& missiles, const protocol::event::Event9& arrived);
void gain_aura(CastScene& s, const protocol::event::Gain& gained);
void play_at_unit(CastScene& s, const std::optional<std::string>& name, float volume,
                  std::uint16_t at, std::uint16_t scaled_by);
[[nodiscard]] NamedSound goes_off_sound(const CastScene& s, const content::SpellEntry& spell,
                                        content::SpellId id);

}  // namespace

// Handles the events in order, writing stops and single sounds as they come but holding new loops
// back until the end. A cast that starts and ends within one run therefore never starts its loop.
// Missiles are kept in a resource, because a launch and its arrival can fall in different runs.
void play_casting_sounds(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                         OptRes<Content> content, CastSoundFiles files, Res<UnitEntities> units,
                         UnitPlaces places, CastSoundOut out) {
    // Without a pack no spell can be looked up, so the waiting events are dropped and will not
    // sound late once there is one.
    if (!content || !content->pack) {
        events.clear();
        return;
    }
    CastScene s{session_of(*net),
                *content->pack,
                files.sounds.get(),
                units.get(),
                places,
                loaded_manifest(files.manifest_handle ? &files.manifest_handle.get() : nullptr,
                                files.manifests ? &files.manifests.get() : nullptr),
                out.cues,
                out.stops,
                files.unknown.bypass_change_detection(),
                {}};
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            if (const auto* cast = std::get_if<protocol::event::CastStart>(&event)) {
                begin_cast(s, *cast);
            } else if (const auto* went_off =
                           std::get_if<protocol::event::CasterEvent<2>>(&event)) {
                go_off(s, *went_off);
            } else if (const auto* landed = std::get_if<protocol::event::CasterEvent<3>>(&event)) {
                land(s, *landed);
            } else if (const std::optional<EndedCast> ended = cast_ended_by(event)) {
                end_loop(s, ended->unit);
            } else if (const auto* launched = std::get_if<protocol::event::Event8>(&event)) {
                // A launch without a spell, or with one the pack lacks, is not remembered, so its
                // arrival makes no sound.
                if (launched->fourth &&
                    known_spell(s.pack, *launched->fourth, s.unknown) != nullptr) {
                    // Keyed by the missile's id, and the launching unit is stored too, because the
                    // arrival handler takes the caster from here for the volume.
                    out.missiles->flying[launched->first] = {*launched->fourth, launched->unit};
                }
            } else if (const auto* arrived = std::get_if<protocol::event::Event9>(&event)) {
                arrive(s, *out.missiles, *arrived);
            } else if (const auto* gained = std::get_if<protocol::event::Gain>(&event)) {
                gain_aura(s, *gained);
            }
        }
    }
    for (auto& [caster, loop] : s.loops) {
        out.cues.write(std::move(loop));
    }
}

namespace {

// Queues the casting loop and, for a channel, plays its goes-off sound as well. A cast whose
// fourth value is zero gets neither. An early return on a missing spell, sound or position leaves
// a loop already playing as it is.
void begin_cast(CastScene& s, const protocol::event::CastStart& cast) {
    if (cast.fourth == 0) {
        return;
    }
    const content::SpellEntry* spell = known_spell(s.pack, cast.spell, s.unknown);
    if (spell == nullptr) {
        return;
    }
    const bool channelled = spell->cast.kind == content::SpellCast::Kind::Channel;
    const wc3::SpellSounds* wow = wow_spell_sounds(s.manifest, *spell);
    // A channel makes its goes-off sound here, at its start, because go_off leaves channels out;
    // without this it would not be heard at all.
    if (channelled) {
        if (wow != nullptr) {
            play_at_unit(s, wow->goes_off, 1.0f, cast.caster, cast.caster);
        } else {
            const NamedSound sound = goes_off_sound(s, *spell, cast.spell);
            play_at_unit(s, sound.name, sound.volume, cast.caster, cast.caster);
        }
    }
    NamedSound loop;
    if (wow != nullptr) {
        loop.name = channelled ? wow->channel : wow->cast;
    }
    // The school's loop serves both a spell without manifest sounds and one whose manifest entry
    // lacks the sound for this kind of cast. A school without a loop leaves the cast silent.
    if (!loop.name) {
        const auto school = s.sounds.casting.find(spell->school);
        if (school == s.sounds.casting.end()) {
            return;
        }
        loop = {wc3::to_asset_path(school->second.file), school->second.volume};
    }
    // The entity is needed besides the position, because the loop is held by it and later stopped
    // through it.
    const std::optional<Entity> caster = known_unit_entity(s.units, cast.caster, s.unknown);
    const std::optional<glm::vec3> at =
        caster ? unit_sound_position(s.places, s.units, cast.caster) : std::nullopt;
    if (!at) {
        return;
    }
    // Ends a loop this caster may still have from an earlier run, so that two do not play over
    // each other.
    s.stops.write(wc3::StopHeld{*caster});
    wc3::SoundCue cue = effect_cue(std::move(*loop.name), at,
                                   loop.volume * town_volume_scale(s.session, cast.caster));
    cue.held_by = *caster;
    cue.looping = true;
    // One loop for each caster: a second cast by the same unit within the run replaces the queued
    // cue.
    s.loops[*caster] = std::move(cue);
}

// The loop is ended before the spell is looked up, so it stops even for a spell the pack does not
// know.
void go_off(CastScene& s, const protocol::event::CasterEvent<2>& went_off) {
    end_loop(s, went_off.caster);
    const content::SpellEntry* spell = known_spell(s.pack, went_off.second, s.unknown);
    if (spell == nullptr || spell->cast.kind == content::SpellCast::Kind::Channel) {
        return;
    }
    const wc3::SpellSounds* wow = wow_spell_sounds(s.manifest, *spell);
    // Without manifest sounds the spell has only its goes-off sound, and no impact is played.
    if (wow == nullptr) {
        const NamedSound sound = goes_off_sound(s, *spell, went_off.second);
        play_at_unit(s, sound.name, sound.volume, went_off.caster, went_off.caster);
        return;
    }
    play_at_unit(s, wow->goes_off, 1.0f, went_off.caster, went_off.caster);
    // A spell without a missile lands at once, on its caster if it has no target. One with a
    // projectile speed, say 20, plays only its launch here and leaves the impact to arrive().
    if (!spell->projectile_speed) {
        play_at_unit(s, wow->lands, 1.0f, went_off.target.value_or(went_off.caster),
                     went_off.caster);
    }
}

// Plays an impact from the manifest only; there is no fallback to the pack's rows. As above, a
// missing target means the caster.
void land(CastScene& s, const protocol::event::CasterEvent<3>& landed) {
    const content::SpellEntry* spell = known_spell(s.pack, landed.second, s.unknown);
    const wc3::SpellSounds* wow = spell != nullptr ? wow_spell_sounds(s.manifest, *spell) : nullptr;
    if (wow != nullptr) {
        play_at_unit(s, wow->lands, 1.0f, landed.target.value_or(landed.caster), landed.caster);
    }
}

void end_loop(CastScene& s, std::uint16_t unit) {
    // Looked up directly and not through known_unit_entity, so a unit without an entity is passed
    // over without being noted as unknown.
    const auto caster = s.units.units.find(unit);
    if (caster == s.units.units.end()) {
        return;
    }
    // NOTE: a loop queued in this run is never started; a playing one is stopped.
    if (s.loops.erase(caster->second) == 0) {
        s.stops.write(wc3::StopHeld{caster->second});
    }
}

// Plays the impact of a missile whose launch was remembered. The entry is removed on arrival, so a
// second arrival with the same id finds nothing and is silent.
void arrive(CastScene& s, Missiles& missiles, const protocol::event::Event9& arrived) {
    const auto flying = missiles.flying.find(arrived.first);
    if (flying == missiles.flying.end()) {
        return;
    }
    // Copies the spell and caster out of the entry, since the erase below would leave references
    // into it dangling.
    const auto [spell_id, caster] = flying->second;
    missiles.flying.erase(flying);
    const content::SpellEntry* spell = content::find_spell(s.pack, spell_id);
    const wc3::SpellSounds* wow = spell != nullptr ? wow_spell_sounds(s.manifest, *spell) : nullptr;
    if (wow != nullptr) {
        play_at_unit(s, wow->lands, 1.0f, arrived.unit, caster);
    }
}

// The sound plays at the unit that gains the aura, with the volume scaled by the other unit.
// Without a manifest the aura is not even looked up, so an unknown id is not noted then.
void gain_aura(CastScene& s, const protocol::event::Gain& gained) {
    if (s.manifest == nullptr) {
        return;
    }
    const content::AuraEntry* aura = known_aura(s.pack, gained.aura, s.unknown);
    if (aura == nullptr) {
        return;
    }
    if (const std::string* sound = wc3::find_aura_sound(*s.manifest, aura->id)) {
        play_at_unit(s, *sound, 1.0f, gained.unit, gained.other_unit);
    }
}

// The two units are separate because an impact is heard at its target while its volume follows the
// caster. A missing name or position drops the sound quietly, so callers need not check either.
void play_at_unit(CastScene& s, const std::optional<std::string>& name, float volume,
                  std::uint16_t at, std::uint16_t scaled_by) {
    if (!name) {
        return;
    }
    const std::optional<glm::vec3> place = unit_sound_position(s.places, s.units, at);
    if (!place) {
        return;
    }
    s.cues.write(effect_cue(*name, place, volume * town_volume_scale(s.session, scaled_by)));
}

// Tries three sources in order: a custom sound for the model of the owning class, a sound row,
// then a file. For a spell "mage.bolt" the owner is "mage" and the custom key is
// "goes_off:mage.bolt"; an id without a dot goes straight to the row.
NamedSound goes_off_sound(const CastScene& s, const content::SpellEntry& spell,
                          content::SpellId id) {
    // NOTE: the class the spell belongs to by name, not the caster's; a shared spell has none.
    if (const std::size_t dot = spell.id.find('.'); dot != std::string::npos) {
        if (const std::optional<content::ClassId> owner =
                content::find_class_by_name(s.pack, std::string_view(spell.id).substr(0, dot))) {
            if (const content::ClassEntry* hero = content::find_class(s.pack, *owner)) {
                if (std::optional<std::string> custom = custom_sound_for_model(
                        s.manifest, hero->model, fmt::format("goes_off:{}", spell.id))) {
                    return {std::move(custom), 1.0f};
                }
            }
        }
    }
    if (const std::optional<std::string_view> row = content::sounds::goes_off_row(s.sounds, id)) {
        return {std::string(*row), 1.0f};
    }
    // A file brings its own volume and needs its path converted, whereas a row's name is used as
    // it is, at full volume.
    if (const content::sounds::FileSound* file = content::sounds::goes_off_file(s.sounds, id)) {
        return {wc3::to_asset_path(file->file), file->volume};
    }
    return {};
}

}  // namespace

}  // namespace vornhall::play::sound
