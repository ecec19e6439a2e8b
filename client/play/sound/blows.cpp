// The blows and voices of a match: hits land as blows at the struck unit when the attacker's
// swing lands, crits ring over them, aura pulses and pets swing with rows of their own,
// gateways whoosh, and the player's hero cries out at the gates and acknowledges attacks.

#include "client/play/scene/blows.hpp"

#include <cmath>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "client/play/scene/spawning.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/due_entries.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/sound/sound_internal.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::sound {

using namespace vornhall::ecs;

namespace {

/// What the event handlers of one run read.
struct BlowScene {
    // The references and pointers hold for a single run: the scene is a local of
    // play_blows_and_voices, and the handlers keep none of it.
    const session::GameSession& session;
    const content::Pack& pack;
    const content::sounds::ResolvedSounds& sounds;
    const UnitEntities& units;
    const UnitPlaces& places;
    // Null when there is no such resource; land_blow then plays its sounds without a swing delay.
    const Blows* blows;
    const wc3::ManifestAsset* manifest;
    // Two clocks are kept side by side: this one is compared with the swings in the blows
    // resource, while the elapsed seconds in now date the pending entries and the wait between
    // voice lines.
    Instant instant;
    float now;
    // Empty when the session has no local unit, in which case neither the gate cry nor the attack
    // line is spoken.
    std::optional<std::uint16_t> local;
};

/// The wait between two "YesAttack" draws, seconds, and the share of draws that speak.
constexpr float acknowledge_wait = 12.0f;
constexpr float acknowledge_chance = 0.4f;

void cry_at_gates(const BlowScene& s, MessageWriter<wc3::SoundCue>& cues);
void acknowledge_attack(const BlowScene& s, const protocol::event::CastStart& cast, Voice& voice,
                        MessageWriter<wc3::SoundCue>& cues, UnknownIds& unknown);
void land_pulse(const BlowScene& s, const protocol::event::Damage& hit, PendingBlows& pending);
void land_blow(const BlowScene& s, const protocol::event::Damage& hit, PendingBlows& pending);
void pass_gateway(const BlowScene& s, const protocol::event::PairEvent<24>& passage,
                  MessageWriter<wc3::SoundCue>& cues);
[[nodiscard]] wc3::SoundCue voice_cue(std::string name);
[[nodiscard]] bool is_attack(const content::SpellEntry& spell) noexcept;

}  // namespace

// Plays what has come due, then turns new events into sounds. Voices and gateways are written at
// once, whereas blows and pulses go through the pending list, which outlives the run. As the list
// is emptied of due entries before events are read, even a blow with no delay is heard in the next
// run at the earliest.
void play_blows_and_voices(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                           Res<Time> time, OptRes<Content> content, BlowSounds voices,
                           BlowUnits bodies, MessageWriter<wc3::SoundCue> cues,
                           Local<PendingBlows> pending) {
    const float now = static_cast<float>(time->elapsed_secs());
    const session::GameSession* session = session_of(*net);
    // Without a session the waiting blows are dropped along with the unread events, so that
    // nothing left over from one match sounds in the next.
    if (session == nullptr) {
        pending->entries.clear();
        events.clear();
        return;
    }
    for (wc3::SoundCue& due : take_due_entries(pending->entries, now)) {
        cues.write(std::move(due));
    }
    // Checked after the due sounds are written, so blows already waiting still play when there is
    // no pack. The unread events are discarded, not kept for a later run.
    if (!content || !content->pack) {
        events.clear();
        return;
    }
    const BlowScene s{
        *session,
        *content->pack,
        voices.sounds.get(),
        bodies.units.get(),
        bodies.places,
        bodies.blows ? &bodies.blows.get() : nullptr,
        loaded_manifest(voices.manifest_handle ? &voices.manifest_handle.get() : nullptr,
                        voices.manifests ? &voices.manifests.get() : nullptr),
        clock_now(*net),
        now,
        session::local_unit_id(*session)};
    // NOTE: the warned ids are this module's memory; nobody watches them change.
    UnknownIds& missing = voices.unknown.bypass_change_detection();
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            if (const auto* phase = std::get_if<protocol::event::Phase>(&event)) {
                if (std::holds_alternative<protocol::phase::Open>(phase->phase)) {
                    cry_at_gates(s, cues);
                }
            } else if (const auto* cast = std::get_if<protocol::event::CastStart>(&event)) {
                acknowledge_attack(s, *cast, *voices.voice, cues, missing);
            } else if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
                // An aura takes precedence over a spell. A hit with neither is a plain swing and
                // goes to land_blow; one that names an aura or spell the pack does not know makes
                // no sound.
                if (hit->aura) {
                    if (known_aura(s.pack, *hit->aura, missing) != nullptr) {
                        land_pulse(s, *hit, *pending);
                    }
                } else if (!hit->spell || known_spell(s.pack, *hit->spell, missing) != nullptr) {
                    land_blow(s, *hit, *pending);
                }
            } else if (const auto* passage = std::get_if<protocol::event::PairEvent<24>>(&event)) {
                pass_gateway(s, *passage, cues);
            }
        }
    }
}

namespace {

// Speaks only for a local unit that has a roster entry with a class and sounds for that class. The
// cue name is the class's voice with the suffix joined on, so a voice "Jaina" would give
// "JainaWarcry".
void cry_at_gates(const BlowScene& s, MessageWriter<wc3::SoundCue>& cues) {
    if (!s.local) {
        return;
    }
    const protocol::RosterEntry* me = detail::roster_entry(s.session, *s.local);
    if (me == nullptr || !me->class_id) {
        return;
    }
    if (const content::sounds::ClassSounds* voice =
            content::sounds::class_sounds(s.sounds, *me->class_id)) {
        cues.write(voice_cue(fmt::format("{}{}", voice->voice, "Warcry")));
    }
}

// Speaks at the start of a cast, not when it hits, and only for the local unit's own attacks. The
// checks that need no luck come first, so the random state moves on only for an attack that could
// be answered.
void acknowledge_attack(const BlowScene& s, const protocol::event::CastStart& cast, Voice& voice,
                        MessageWriter<wc3::SoundCue>& cues, UnknownIds& unknown) {
    if (!s.local || cast.caster != *s.local) {
        return;
    }
    const content::SpellEntry* spell = known_spell(s.pack, cast.spell, unknown);
    if (spell == nullptr || !is_attack(*spell)) {
        return;
    }
    // NOTE: a NaN difference (a clock gone wrong) counts as too soon.
    if (voice.last && !(s.now - *voice.last >= acknowledge_wait)) {
        return;
    }
    // The upper 16 bits become a fraction from 0 up to but not including 1. An upper half of 16384
    // gives 0.25 and speaks; 32768 gives 0.5 and stays silent. A failed draw leaves voice.last
    // alone, so the very next attack may draw again.
    const std::uint32_t x = step_xorshift(voice.random);
    const float draw = static_cast<float>(x >> 16) / 65536.0f;
    if (!(acknowledge_chance > draw)) {
        return;
    }
    // NOTE: the wait starts with the successful draw, even when no line can be formed.
    voice.last = s.now;
    const protocol::RosterEntry* me = detail::roster_entry(s.session, *s.local);
    if (me == nullptr || !me->class_id) {
        return;
    }
    if (const content::sounds::ClassSounds* sounds =
            content::sounds::class_sounds(s.sounds, *me->class_id)) {
        cues.write(voice_cue(fmt::format("{}{}", sounds->voice, "YesAttack")));
    }
}

// Queues the blow of an aura's damage. The caller has already checked that hit.aura holds a known
// id, which is why it is dereferenced here without a test. Hits for nothing and hits on oneself
// are silent.
void land_pulse(const BlowScene& s, const protocol::event::Damage& hit, PendingBlows& pending) {
    if (hit.amount == 0 || hit.source == hit.target) {
        return;
    }
    const std::optional<std::string_view> row =
        content::sounds::pulse_blow_row(s.sounds, *hit.aura);
    if (!row) {
        return;
    }
    const std::optional<glm::vec3> at = unit_sound_position(s.places, s.units, hit.target);
    if (!at) {
        return;
    }
    // Due at the present time, because a pulse has no swing to wait for. The sound is placed at
    // the target, but its volume follows the unit that caused the hit.
    pending.entries.emplace_back(
        s.now, effect_cue(std::string(*row), at, town_volume_scale(&s.session, hit.source)));
}

/// The swing sounds of the attacker's first form aura, or of its pet kind, from the manifest.
const wc3::SwingSounds* manifest_swing(const BlowScene& s, std::uint16_t attacker,
                                       const content::PetEntry* pet) {
    if (s.manifest == nullptr) {
        return nullptr;
    }
    // The auras are read from the newest snapshot, so the form is the one the attacker has now.
    // With no snapshot, or without the attacker in it, only the pet's sounds are left to try.
    if (const protocol::Snapshot* latest = session::newest_snapshot(s.session)) {
        if (const protocol::UnitState* unit = protocol::find_snapshot_unit(*latest, attacker)) {
            for (const protocol::UnitAura& on : unit->auras) {
                const content::AuraEntry* aura = content::find_aura(s.pack, on.aura);
                // Unknown auras and those that are not forms are passed over without ending the
                // search.
                if (aura == nullptr || !aura->form) {
                    continue;
                }
                if (const wc3::SwingSounds* swing = wc3::find_swing_sounds(*s.manifest, aura->id)) {
                    return swing;
                }
                // Only the first form counts. If the manifest has no swing for it, later forms are
                // not tried and the pet's entry is used.
                break;
            }
        }
    }
    return pet != nullptr ? wc3::find_swing_sounds(*s.manifest, pet->id) : nullptr;
}

// Picks one blow sound and queues it for when the swing lands. The manifest's swing for a form or
// pet comes first, then the class's sound, and a pet's own row fills in if neither gave one. With
// no sound or no position for the target, nothing is queued, not even a crit.
void land_blow(const BlowScene& s, const protocol::event::Damage& hit, PendingBlows& pending) {
    // NOTE: a hit past the target's remaining health killed it: its death is heard, no blow.
    if (hit.overkill != 0 || hit.amount == 0 || hit.source == hit.target) {
        return;
    }
    const content::SpellEntry* spell =
        hit.spell ? content::find_spell(s.pack, *hit.spell) : nullptr;
    // True only for a spell in the pack that has a strike row. Such a spell keeps its blow even
    // when the manifest gives it an impact sound.
    const bool own_strike =
        spell != nullptr && content::sounds::spell_has_strike_sound(s.sounds, *hit.spell);
    if (spell != nullptr && !own_strike) {
        // NOTE: a spell without a strike row of its own whose impact sounds needs no blow.
        const wc3::SpellSounds* wow = wow_spell_sounds(s.manifest, *spell);
        if (wow != nullptr && wow->lands) {
            return;
        }
    }
    std::optional<content::ClassId> class_id;
    const content::PetEntry* pet = nullptr;
    std::optional<std::string> fallback;
    bool found = false;
    // With no roster the attacker's class and pet kind are unknown. Spells end here, while a plain
    // swing goes on and can still find its sound through a form aura.
    if (!s.session.match.roster) {
        if (spell != nullptr) {
            return;
        }
    } else if (const protocol::RosterEntry* attacker =
                   detail::roster_entry(s.session, hit.source)) {
        found = true;
        class_id = attacker->class_id;
        const std::optional<std::uint8_t> kind = roster_pet(*attacker);
        // Only plain swings use the pet's sounds. A spell cast by a pet leaves both the pet and
        // the fallback empty.
        if (kind && spell == nullptr) {
            pet = content::find_pet(s.pack, *kind);
            if (const std::optional<std::string_view> row =
                    content::sounds::pet_blow_row(s.sounds, *kind)) {
                fallback = std::string(*row);
            }
        }
    }
    std::optional<std::string> sound;
    std::optional<std::string> crit;
    // NOTE: a spell blow by a unit the roster lacks skips the swings and, classless, ends.
    const bool swings = spell == nullptr || found;
    // Once a manifest swing is found, the class's row and its custom model sound are not
    // consulted.
    if (const wc3::SwingSounds* swing = swings ? manifest_swing(s, hit.source, pet) : nullptr) {
        sound = swing->hit;
        crit = swing->crit;
    } else if (class_id) {
        if (const std::optional<std::string_view> row =
                content::sounds::blow_sound_row(s.sounds, *class_id, hit.spell)) {
            sound = std::string(*row);
        }
        // The key for the custom sound depends on the hit: a spell "mage.bolt" with its own strike
        // row asks for "strike:mage.bolt", and every other hit asks for "blow".
        const std::string kind = own_strike ? fmt::format("strike:{}", spell->id) : "blow";
        if (const content::ClassEntry* hero = content::find_class(s.pack, *class_id)) {
            if (std::optional<std::string> custom =
                    custom_sound_for_model(s.manifest, hero->model, kind)) {
                // A custom sound for the class's model replaces the row found above, and also
                // serves when there was no row.
                sound = std::move(custom);
            }
        }
    }
    if (!sound) {
        sound = std::move(fallback);
    }
    if (!sound) {
        return;
    }
    // The crit sound that came with the manifest swing wins; the one shared by all attackers is
    // used only in its absence.
    if (!crit) {
        crit = s.sounds.crit;
    }
    // The place is taken when the hit is read, not when the sound comes due, so a delayed blow is
    // heard where the target stood at that moment.
    const std::optional<glm::vec3> at = unit_sound_position(s.places, s.units, hit.target);
    if (!at) {
        return;
    }
    // The time left until the attacker's swing lands, or zero when no swing is known. With now at
    // 10.0 and 0.25 left, the blow is due at 10.25.
    const float delay =
        s.blows != nullptr ? blow_delay_left(*s.blows, hit.source, s.instant).value_or(0.0f) : 0.0f;
    const float volume = town_volume_scale(&s.session, hit.source);
    pending.entries.emplace_back(s.now + delay, effect_cue(std::move(*sound), at, volume));
    // The crit is added to the blow and does not replace it. Both entries share the due time,
    // place and volume, so they are heard together.
    if (hit.crit && crit) {
        pending.entries.emplace_back(s.now + delay, effect_cue(std::move(*crit), at, volume));
    }
}

void pass_gateway(const BlowScene& s, const protocol::event::PairEvent<24>& passage,
                  MessageWriter<wc3::SoundCue>& cues) {
    const content::sounds::FileSound* sound =
        content::sounds::passage_sound(s.sounds, passage.first);
    if (sound == nullptr) {
        return;
    }
    const std::optional<glm::vec3> at = unit_sound_position(s.places, s.units, passage.other_unit);
    if (!at) {
        return;
    }
    cues.write(effect_cue(wc3::to_asset_path(sound->file), at,
                          sound->volume * town_volume_scale(&s.session, passage.unit)));
}

// Sets no position and no holder, unlike the cues made for blows, so the line is not tied to a
// place in the world.
wc3::SoundCue voice_cue(std::string name) {
    wc3::SoundCue cue;
    cue.name = std::move(name);
    cue.channel = wc3::SoundChannel::Voice;
    return cue;
}

// A spell counts if it is aimed at an enemy or if any one of its effects reaches enemies. The
// second test catches spells with another targeting, such as one that strikes the enemies around
// its caster.
bool is_attack(const content::SpellEntry& spell) noexcept {
    if (spell.target == content::Targeting::Enemy) {
        return true;
    }
    for (const content::Effect& effect : spell.effects) {
        const content::EffectTargetKind kind = effect.to.kind;
        if (kind == content::EffectTargetKind::EnemiesNearCaster ||
            kind == content::EffectTargetKind::PickedEnemy ||
            kind == content::EffectTargetKind::EnemiesInCone) {
            return true;
        }
    }
    return false;
}

}  // namespace

}  // namespace vornhall::play::sound
