// The effects' reader of the server's tick events: casting glows on, casting glows off,
// went-off looks, launches, hits, aura hits and sprung traps.

#include <optional>
#include <variant>

#include "engine/core/log.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/shared/cast_ended.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// What one tick event works on.
struct EventContext {
    // These are references to locals and parameters of `play_match_events`, so a context must not
    // outlive one run of that system.
    EffectScene& scene;
    Effects& effects;
    Lives& lives;
    UnknownIds& unknown;
};

void start_cast(EventContext& c, const protocol::event::CastStart& cast);
void end_cast(EventContext& c, std::uint16_t unit);
void go_off(EventContext& c, const protocol::event::CasterEvent<2>& went_off);
void tick_channel(EventContext& c, const protocol::event::CasterEvent<3>& ticked);
void launch(EventContext& c, const protocol::event::Event8& launched);
void hit(EventContext& c, const protocol::event::Event9& struck);
void show_aura_hit(EventContext& c, const protocol::event::Damage& damage);
void spring_trap(EventContext& c, const protocol::event::PairEvent<23>& sprung);

/// A shot's look, speed and school, and the share of loudness its sounds play at.
struct Shot {
    // Points into the loaded visuals, not owned. `launch` and `auto_attack_shot` both treat null
    // as no missile to fly.
    const content::visuals::Missile* look = nullptr;
    float speed = 0.0f;
    content::School school = content::School::Physical;
    // Only a pet's visuals change this. Spells and class attacks keep 1, which leaves
    // `foreign_volume` alone to decide on quietening.
    float volume = 1.0f;
};
std::optional<Shot> auto_attack_shot(EventContext& c, std::uint16_t shooter);

}  // namespace

// Spawning goes through the command queue, while `Effects` remembers across frames what a later
// event must find again: casting glows by caster, missiles and pending impacts by the number that
// a launch and its hit share.
void play_match_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       EventLooks looks, MatchEventScene bodies, EffectModels loading,
                       ResMut<Effects> effects, Commands cmds, Local<UnknownIds> unknown) {
    // `scene` keeps a pointer to this local, so it has to be declared first and live as long as
    // the scene does.
    const ModelPoints points{bodies.models, bodies.world, *loading.assets};
    EffectScene scene{
        .cmds = cmds,
        .session = session_of(*net),
        .pack = *looks.content->pack,
        .visuals = *looks.visuals,
        .units = *bodies.units,
        .places = bodies.places,
        .points = &points,
        .sounds = looks.sounds ? looks.sounds->record.get() : nullptr,
        .manifest =
            loaded_manifest(loading.manifest_handle ? &loading.manifest_handle.get() : nullptr,
                            loading.manifests ? &loading.manifests.get() : nullptr),
    };
    // NOTE: the book-keeping is taken for writing only in a frame with tick events, so a
    // quiet frame writes nothing.
    std::optional<EventContext> context;
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        if (!context) {
            context.emplace(scene, *effects, bodies.lives, *unknown);
        }
        EventContext& c = *context;
        // Events run in the order the tick lists them. A launch has to come before its hit,
        // because `hit` looks up what `launch` stored.
        for (const protocol::SimEvent& event : tick->events) {
            // Asked before the visit, and the `continue` keeps an event that ends a cast from
            // being handled a second time below.
            if (const std::optional<EndedCast> ended = cast_ended_by(event)) {
                end_cast(c, ended->unit);
                continue;
            }
            // Event kinds without a branch fall through and do nothing, so a new kind needs its
            // own branch here to be shown.
            std::visit(
                [&](const auto& e) {
                    using E = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<E, protocol::event::CastStart>) {
                        start_cast(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::CasterEvent<2>>) {
                        go_off(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::CasterEvent<3>>) {
                        tick_channel(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::Died>) {
                        // NOTE: a caster that dies mid-cast may get no stop of its own.
                        end_cast(c, e.unit);
                    } else if constexpr (std::is_same_v<E, protocol::event::Event8>) {
                        launch(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::Event9>) {
                        hit(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::Damage>) {
                        show_aura_hit(c, e);
                    } else if constexpr (std::is_same_v<E, protocol::event::PairEvent<23>>) {
                        spring_trap(c, e);
                    }
                },
                event);
        }
    }
}

namespace {

// Puts the spell's casting glows on the caster and files them under the unit for `end_cast`. An
// unknown spell, or one without a look, leaves nothing behind.
void start_cast(EventContext& c, const protocol::event::CastStart& cast) {
    if (checked_spell(c.scene.pack, cast.spell, c.unknown) == nullptr) {
        return;
    }
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(c.scene.visuals, cast.spell);
    if (look == nullptr) {
        return;
    }
    const std::vector<Entity> spawned = spawn_effects(c.scene, look->casting, cast.caster, true);
    silence(c.scene, spawned);
    // The glows are appended, not assigned: if a unit starts another cast before the first was
    // ended, both sets stay listed and `end_cast` ends them together.
    std::vector<Entity>& casting = c.effects.casting[cast.caster];
    casting.insert(casting.end(), spawned.begin(), spawned.end());
}

// Can be called for any unit at any time: without an entry it does nothing, so a stop followed by
// a death of the same caster does no harm.
void end_cast(EventContext& c, std::uint16_t unit) {
    const auto found = c.effects.casting.find(unit);
    if (found == c.effects.casting.end()) {
        return;
    }
    // The lives are only marked as ending here; `age_effects` removes the models. The list must be
    // read before the erase below destroys it.
    end_effects(c.lives, found->second);
    c.effects.casting.erase(found);
}

void go_off(EventContext& c, const protocol::event::CasterEvent<2>& went_off) {
    // Comes before the spell checks, so the glows end even for a spell the content does not hold
    // or a channel, which both return early.
    end_cast(c, went_off.caster);
    const content::SpellEntry* spell = checked_spell(c.scene.pack, went_off.second, c.unknown);
    // A channel shows nothing at this point, since each of its ticks plays the went-off look
    // through `tick_channel`.
    if (spell == nullptr || spell->cast.kind == content::SpellCast::Kind::Channel) {
        return;
    }
    spell_went_off(c.scene, went_off.caster, went_off.second, *spell, went_off.target);
}

void tick_channel(EventContext& c, const protocol::event::CasterEvent<3>& ticked) {
    const content::SpellEntry* spell = checked_spell(c.scene.pack, ticked.second, c.unknown);
    if (spell == nullptr) {
        return;
    }
    spell_went_off(c.scene, ticked.caster, ticked.second, *spell, ticked.target);
}

// With a spell id the look, speed and school come from the spell; without one they come from the
// shooter's auto attack. The missile is then spawned, its sound adjusted, and its entity stored
// for `hit`.
void launch(EventContext& c, const protocol::event::Event8& launched) {
    const std::optional<content::SpellId> spell_id = launched.fourth;
    Shot shot;
    const content::SpellEntry* spell = nullptr;
    const content::visuals::SpellLook* spell_look = nullptr;
    if (spell_id) {
        spell = checked_spell(c.scene.pack, *spell_id, c.unknown);
        if (spell == nullptr) {
            return;
        }
        spell_look = content::visuals::spell_visuals(c.scene.visuals, *spell_id);
        shot.look = spell_look != nullptr && spell_look->missile ? &*spell_look->missile : nullptr;
        // The 0 never reaches a missile: a spell without a projectile speed returns in the check
        // below.
        shot.speed = spell->projectile_speed.value_or(0.0f);
        shot.school = spell->school;
        if (shot.look == nullptr || !spell->projectile_speed) {
            if (spell_look != nullptr && spell_look->strike) {
                // Nothing flies, but the strike still has to land: `hit` finds this entry by the
                // same number and then shows the impact. The shooter is kept because the impact's
                // loudness depends on it.
                c.effects.pending_impacts[launched.first] = PendingImpact{*spell_id, launched.unit};
            }
            return;
        }
    } else {
        std::optional<Shot> found = auto_attack_shot(c, launched.unit);
        if (!found) {
            return;
        }
        shot = *found;
    }
    // A trail colour in the look wins over the colour of the school.
    const glm::vec3 color =
        shot.look->trail
            ? glm::vec3{(*shot.look->trail)[0], (*shot.look->trail)[1], (*shot.look->trail)[2]}
            : school_color(shot.school);
    // Copied because the scale may change below, and the original belongs to the visuals shared by
    // every shot. A scale of 1.2 becomes 0.9 for this missile alone.
    content::visuals::Missile look = *shot.look;
    if (launched.sixth) {
        look.scale *= 0.75f;
    }
    LaunchRequest request;
    request.from = launched.another_unit;
    request.spell = spell_id;
    // The nominal speed, not corrected for the wait. By the formula of `catch_up_speed`, 12 m at
    // 24 m/s with a wait of 0.12 s gives 12 / (0.5 − 0.12), about 31.6 m/s.
    request.speed = shot.speed;
    // NOTE: an auto attack's shot leaves a little after the swing the server reports.
    request.delay = spell_id ? 0.0f : 0.12f;
    request.source = launched.unit;
    request.target = launched.other_unit;
    request.impact = true;
    request.physical = shot.school == content::School::Physical;
    const std::optional<Entity> missile = launch_missile(c.scene, look, color, request);
    // None when the starting unit has no entity with a transform. No number is stored then, so the
    // later hit finds nothing and is ignored.
    if (!missile) {
        return;
    }
    // Mutes the missile when the spell goes off with a sound of its own. An auto attack has no
    // spell id and keeps its missile's sound.
    if (spell_id && has_own_sound(c.scene, *spell_id)) {
        silence(c.scene, std::span(&*missile, 1));
    }
    // The owner is the shooter, even when the missile leaves from another unit. A pet's shot at
    // volume 0.6 plays at 0.6 × 0.35 = 0.21 in the town if the pet is not the player's.
    hush_foreign_effects(c.scene, std::span(&*missile, 1), launched.unit, shot.volume);
    c.effects.missiles[launched.first] = *missile;
}

// Finds the shooter in the match roster and combines the look from the visuals with the speed and
// school from the content. None without a session, a roster, an entry for the unit, or any one of
// those parts.
std::optional<Shot> auto_attack_shot(EventContext& c, std::uint16_t shooter) {
    const session::GameSession* session = c.scene.session;
    if (session == nullptr || !session->match.roster) {
        return std::nullopt;
    }
    const protocol::RosterEntry* entry = nullptr;
    for (const protocol::RosterEntry& unit : session->match.roster->units) {
        if (unit.unit == shooter) {
            entry = &unit;
            break;
        }
    }
    if (entry == nullptr) {
        return std::nullopt;
    }
    const content::CheckedAutoAttack* attack = nullptr;
    Shot shot;
    // A class id takes precedence over a pet kind. An entry with neither leaves both pointers null
    // and is turned away by the check at the end.
    if (entry->class_id) {
        const content::ClassEntry* hero = content::find_class(c.scene.pack, *entry->class_id);
        if (hero == nullptr) {
            // `first` holds only the first time an id is seen, so repeated shots of one unknown
            // class log a single warning.
            if (c.unknown.classes.first(*entry->class_id)) {
                log::warn("effects", "the content has no class {}", *entry->class_id);
            }
            return std::nullopt;
        }
        const content::visuals::ClassVisuals* looks =
            content::visuals::class_visuals(c.scene.visuals, *entry->class_id);
        shot.look = looks != nullptr && looks->shot ? &*looks->shot : nullptr;
        attack = hero->auto_attack ? &*hero->auto_attack : nullptr;
    } else if (const std::optional<std::uint8_t> kind = roster_pet(*entry)) {
        const content::PetEntry* pet = content::find_pet(c.scene.pack, *kind);
        if (pet == nullptr) {
            if (c.unknown.pets.first(*kind)) {
                log::warn("effects", "the content has no pet {}", *kind);
            }
            return std::nullopt;
        }
        const content::visuals::PetVisuals* looks =
            content::visuals::pet_visuals(c.scene.visuals, *kind);
        shot.look = looks != nullptr && looks->shot ? &*looks->shot : nullptr;
        shot.volume = looks != nullptr ? looks->volume : 1.0f;
        attack = pet->auto_attack ? &*pet->auto_attack : nullptr;
    }
    // Visuals without a shot, or an attack without a projectile speed, are ordinary cases here and
    // give no missile without a warning.
    if (shot.look == nullptr || attack == nullptr || !attack->projectile_speed) {
        return std::nullopt;
    }
    shot.speed = *attack->projectile_speed;
    shot.school = attack->school;
    return shot;
}

// Looks for a strike waiting under the number first, then for a missile. Either entry is removed
// as it is used, so a second hit with the same number does nothing, as does a number never stored.
void hit(EventContext& c, const protocol::event::Event9& struck) {
    if (const auto pending = c.effects.pending_impacts.find(struck.first);
        pending != c.effects.pending_impacts.end()) {
        // Copied because the erase on the next line destroys the stored entry.
        const PendingImpact impact = pending->second;
        c.effects.pending_impacts.erase(pending);
        const content::SpellEntry* spell = content::find_spell(c.scene.pack, impact.spell);
        const content::visuals::SpellLook* look =
            content::visuals::spell_visuals(c.scene.visuals, impact.spell);
        if (spell == nullptr || look == nullptr) {
            return;
        }
        const std::vector<Entity> impacts =
            spawn_effects(c.scene, look->impact, struck.unit, false);
        // Narrower than the test in `launch`: only a WoW sound in the manifest mutes the impact,
        // while a goes-off row or file does not.
        if (has_wow_sound(c.scene, impact.spell)) {
            silence(c.scene, impacts);
        }
        // The shooter counts as the owner, not the unit struck, so the player's own strikes stay
        // at full volume on any target.
        hush_foreign_effects(c.scene, impacts, impact.shooter, 1.0f);
        // The flash accompanies impact models only. A look without impact effects, or a struck
        // unit without an entity, gives neither.
        if (!impacts.empty()) {
            flash_unit(c.scene, struck.unit, *spell);
        }
        return;
    }
    if (const auto missile = c.effects.missiles.find(struck.first);
        missile != c.effects.missiles.end()) {
        // Taken out before the erase makes the iterator invalid. The missile is not landed here:
        // `fly_missiles` reads the `Struck` inserted below.
        const Entity flying = missile->second;
        c.effects.missiles.erase(missile);
        // NOTE: a missile whose life has ended since gets nothing (the insert finds no entity);
        // one launched earlier in the same tick exists once the commands are applied.
        c.scene.cmds.entity(flying).insert(Struck{struck.unit});
    }
}

// Damage that names no aura is ignored here. The effects appear on the damaged unit and are always
// silent, so no owner's volume is worked out.
void show_aura_hit(EventContext& c, const protocol::event::Damage& damage) {
    if (!damage.aura || checked_aura(c.scene.pack, *damage.aura, c.unknown) == nullptr) {
        return;
    }
    const content::visuals::AuraVisuals* look =
        content::visuals::aura_visuals(c.scene.visuals, *damage.aura);
    if (look == nullptr) {
        return;
    }
    const std::vector<Entity> hits = spawn_effects(c.scene, look->hits, damage.target, false);
    silence(c.scene, hits);
}

void spring_trap(EventContext& c, const protocol::event::PairEvent<23>& sprung) {
    if (checked_trap(c.scene.pack, sprung.first, c.unknown) == nullptr) {
        return;
    }
    const content::visuals::TrapLook* look =
        content::visuals::trap_visuals(c.scene.visuals, sprung.first);
    if (look == nullptr) {
        return;
    }
    const std::vector<Entity> spawned =
        spawn_effects(c.scene, look->sprung, sprung.other_unit, false);
    // The effects stand on `other_unit`, but their loudness follows `unit`: in the town they are
    // quietened unless that one is the player's own unit or pet.
    hush_foreign_effects(c.scene, spawned, sprung.unit, 1.0f);
}

}  // namespace

}  // namespace vornhall::play::fx
