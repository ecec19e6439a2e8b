// Putting effects into the world: effect models on units, the went-off look of a spell,
// missiles with their lights, landings, flashes, and the muting and quietening of their
// sounds; with the look-ups they share.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/app/state.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"

#include "client/base/states.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// Metres above a unit's origin where a flash over it shines.
constexpr float chest_height = 1.1f;
/// The channel bolts' speed, metres a second.
constexpr float bolt_speed = 30.0f;
/// Lob per metre of a Physical missile whose look gives none.
constexpr float physical_lob = 0.04f;
/// A missile is drawn this much larger than its look's scale.
constexpr float missile_enlargement = 1.25f;

constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};

render::PointLight point_light(glm::vec3 srgb, float intensity, float range);
std::vector<std::string> launch_candidates(const EffectScene& scene,
                                           const content::visuals::Missile& look,
                                           const LaunchRequest& request);
std::string_view trimmed(std::string_view text) noexcept;
bool begins_with_hand(std::string_view name) noexcept;

}  // namespace

// --- Colours and numbers ---

glm::vec3 school_color(content::School school) noexcept {
    switch (school) {
        case content::School::Physical: return {0.95f, 0.38f, 0.2f};
        case content::School::Arcane: return {0.8f, 0.5f, 1.0f};
        case content::School::Fire: return {1.0f, 0.5f, 0.12f};
        case content::School::Frost: return {0.45f, 0.78f, 1.0f};
        case content::School::Nature: return {0.45f, 1.0f, 0.4f};
        case content::School::Shadow: return {0.62f, 0.28f, 0.9f};
        case content::School::Holy: return {1.0f, 0.88f, 0.45f};
    }
    // Reached only by a value outside the listed schools; white leaves the light uncoloured.
    return {1.0f, 1.0f, 1.0f};
}

// The same grey goes on the effect models and missiles spawned here, whichever unit they belong
// to.
glm::vec4 effect_team_color() { return render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f); }

float catch_up_speed(float distance, float speed, float delay) noexcept {
    if (!(delay > 0.0f)) {
        return speed;
    }
    return distance / std::max(distance / speed - delay, 0.05f);
}

// At 0.04 per metre, 20 m gives a lob of 0.8 m; from 37.5 m on the cap of 1.5 m holds.
float lob_height(float distance, float per_metre) noexcept {
    return std::min(distance * per_metre, 1.5f);
}

// Zero tells `fly` to land the missile at once. Otherwise the dash is kept short whatever the
// distance: at 30 m/s, 2 m take 0.067 s, while 10 m would take 0.33 s and are cut to 0.08 s.
float dash_duration(float distance, float speed) noexcept {
    if (distance < 0.1f) {
        return 0.0f;
    }
    return std::clamp(distance / std::max(speed, 0.001f), 0.05f, 0.08f);
}

// The volume for a sound that `owner` causes. It is lowered only in a world with a town, and there
// for owners other than the local unit and the units it owns. While the local unit is unknown,
// every owner counts as foreign there.
float foreign_volume(const session::GameSession* session, std::uint16_t owner, float base) {
    if (session == nullptr || !session->match.world || !session->match.world->town) {
        return base;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(*session);
    bool is_own = local && owner == *local;
    // The roster is searched only when the owner isn't the local unit itself, to find a unit that
    // belongs to the local one.
    if (!is_own && local && session->match.roster) {
        for (const protocol::RosterEntry& entry : session->match.roster->units) {
            if (entry.unit == owner && entry.owner && entry.owner->unit == *local) {
                is_own = true;
                break;
            }
        }
    }
    return is_own ? base : base * 0.35f;
}

bool has_wow_sound(const EffectScene& scene, content::SpellId spell) {
    if (scene.manifest == nullptr) {
        return false;
    }
    const content::SpellEntry* entry = content::find_spell(scene.pack, spell);
    return entry != nullptr && wc3::find_spell_sounds(*scene.manifest, entry->id) != nullptr;
}

// Wider than `has_wow_sound`: a row or file for the spell's going off counts too. A scene without
// a sound table is judged by the manifest alone.
bool has_own_sound(const EffectScene& scene, content::SpellId spell) {
    if (has_wow_sound(scene, spell)) {
        return true;
    }
    return scene.sounds != nullptr && (content::sounds::goes_off_row(*scene.sounds, spell) ||
                                       content::sounds::goes_off_file(*scene.sounds, spell));
}

// --- Look-ups ---

std::optional<UnitPlace> find_unit_transform(const EffectScene& scene, std::uint16_t unit) {
    const auto found = scene.units.units.find(unit);
    // Two things can be missing, the unit's entity or that entity's transform. Both give none,
    // which callers take as "not in the world now".
    if (found == scene.units.units.end()) {
        return std::nullopt;
    }
    Maybe<const transform::Transform&> placed = scene.places.get(found->second);
    if (!placed) {
        return std::nullopt;
    }
    return UnitPlace{found->second, *placed};
}

// Tries `names` in order and returns the first point that the unit's model has and that can be
// placed, together with the name that matched. None when the unit has no built model, its asset
// isn't loaded, or no name fits.
std::optional<PointFound> attachment_point_position(const ModelPoints& points,
                                                    const UnitPlace& place,
                                                    std::span<const std::string> names) {
    Maybe<UnitModels::Item> built = points.models.get(place.entity);
    if (!built) {
        return std::nullopt;
    }
    const auto& [instance, unit_world] = *built;
    const wc3::ModelAsset* model = points.assets.get(instance.model);
    if (model == nullptr) {
        return std::nullopt;
    }
    // The node matrices belong to the unit's world matrix, which may lag behind its transform in
    // this frame. The point is therefore taken into the unit's own space and out again by the
    // current transform: a hand at x = 10.5 on a unit drawn at 10 comes out at 11.5 once the unit
    // stands at 11.
    const glm::mat4 into_unit = glm::inverse(unit_world.matrix);
    const glm::mat4 out_of_unit = place.transform.to_matrix();
    for (const std::string& name : names) {
        const std::optional<std::size_t> point = wc3::find_attachment_point(*model, name);
        if (!point) {
            continue;
        }
        const std::uint16_t node = model->attachments[*point].node;
        // The index is used on the model's nodes and on the spawned node entities, so it has to
        // lie within both.
        if (node >= model->nodes.size() || node >= instance.nodes.size()) {
            continue;
        }
        Maybe<const transform::GlobalTransform&> node_world =
            points.places.get(instance.nodes[node]);
        if (!node_world) {
            continue;
        }
        const wc3::Vec3& pivot = model->nodes[node].pivot;
        // The pivot lies in the model's space; the w of 1 makes the matrix apply its translation
        // as well.
        const glm::vec4 world = node_world->matrix * glm::vec4(pivot[0], pivot[1], pivot[2], 1.0f);
        const glm::vec3 carried = glm::vec3(out_of_unit * (into_unit * world));
        // A unit scaled to zero has no inverse matrix, and the result is then infinite or NaN.
        // Such a point is passed over.
        if (std::isfinite(carried.x) && std::isfinite(carried.y) && std::isfinite(carried.z)) {
            return PointFound{name, carried};
        }
    }
    return std::nullopt;
}

// --- Spawning ---

std::vector<Entity> spawn_effects(EffectScene& scene,
                                  std::span<const content::visuals::Effect> effects,
                                  std::uint16_t unit, bool held) {
    // Spawns one model entity per effect and returns them in the same order, or nothing when the
    // unit has no place. With `held`, an effect has no age limit and repeats its stand, so the
    // caller must keep the entities and pass them to `end_effects` later.
    std::vector<Entity> spawned;
    if (effects.empty()) {
        return spawned;
    }
    const std::optional<UnitPlace> place = find_unit_transform(scene, unit);
    if (!place) {
        return spawned;
    }
    spawned.reserve(effects.size());
    for (const content::visuals::Effect& effect : effects) {
        EffectLife life;
        // A named sequence takes the place of the birth, stand and death cycle: `next_step` plays
        // it as the stand and then removes the effect.
        life.sequence = effect.animation;
        life.birth_speed = effect.birth_speed;
        life.held = held;
        EntityCommands made = scene.cmds.spawn(
            DespawnOnExit<InWorld>{InWorld{}}, Name{effect.model},
            wc3::Wc3Model{effect.model, 1.0f, 1.0f}, wc3::TeamColor{effect_team_color()},
            wc3::Wc3Animation{}, std::move(life));
        if (effect.follow) {
            made.insert(wc3::FollowingParticles{});
        }
        if (effect.tint) {
            made.insert(
                wc3::Tint{glm::vec3{(*effect.tint)[0], (*effect.tint)[1], (*effect.tint)[2]}});
        }
        if (effect.opacity < 1.0f) {
            made.insert(wc3::Opacity{effect.opacity});
        }
        if (effect.tow > 0.0f) {
            made.insert(wc3::TowedParticles{effect.tow});
        }
        // An attached effect is tied to the unit's entity. One without an attachment gets the
        // unit's position and rotation as they are now and stays there when the unit walks on.
        if (effect.attach) {
            made.insert(wc3::AttachedTo{*effect.attach, place->entity, effect.scale, effect.lift});
        } else {
            transform::Transform placed;
            placed.translation = place->transform.translation;
            placed.rotation = place->transform.rotation;
            placed.scale = glm::vec3(effect.scale);
            made.insert(placed);
        }
        spawned.push_back(made.id());
    }
    return spawned;
}

void hush_foreign_effects(EffectScene& scene, std::span<const Entity> effects,
                          std::uint16_t owner, float base) {
    if (effects.empty()) {
        return;
    }
    const float volume = foreign_volume(scene.session, owner, base);
    // Full volume needs no component, so a player's own effects are left untouched.
    if (volume >= 1.0f) {
        return;
    }
    for (const Entity effect : effects) {
        scene.cmds.entity(effect).insert(wc3::Hush{volume});
    }
}

void silence(EffectScene& scene, std::span<const Entity> effects) {
    for (const Entity effect : effects) {
        scene.cmds.entity(effect).insert(wc3::Silent{});
    }
}

// Only marks the effects. `age_effects` then switches them to their death sequence and despawns
// them, and an entity that is already gone is skipped.
void end_effects(Lives& lives, std::span<const Entity> effects) {
    for (const Entity effect : effects) {
        if (Maybe<Mut<EffectLife>> life = lives.get(effect)) {
            (*life)->ending = true;
        }
    }
}

// A light without a model, standing free at `position`; it has no parent and doesn't follow a
// unit.
Entity spawn_spell_flash(Commands& cmds, glm::vec3 position, glm::vec3 color) {
    return cmds
        .spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"spell flash"}, SpellLight{},
               Dying{.fade = 0.25f}, point_light(color, 60000.0f, 6.0f),
               transform::Transform::from_xyz(position.x, position.y, position.z),
               transform::Visibility{})
        .id();
}

void flash_unit(EffectScene& scene, std::uint16_t unit, const content::SpellEntry& spell) {
    if (spell.school == content::School::Physical) {
        return;
    }
    const std::optional<UnitPlace> place = find_unit_transform(scene, unit);
    if (!place) {
        return;
    }
    (void)spawn_spell_flash(scene.cmds, place->transform.translation + up * chest_height,
                            school_color(spell.school));
}

// Shows what a spell does at the moment it goes off: the launch effects on the caster, then, if
// there is a target, either the channel's bolts or the impact. Spells with a projectile speed show
// no impact here, as `finish_missile` spawns it on landing.
void spell_went_off(EffectScene& scene, std::uint16_t caster, content::SpellId spell_id,
                    const content::SpellEntry& spell, std::optional<std::uint16_t> target) {
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(scene.visuals, spell_id);
    if (look == nullptr) {
        return;
    }
    const bool own_sound = has_own_sound(scene, spell_id);
    const std::vector<Entity> launched = spawn_effects(scene, look->launch, caster, false);
    if (own_sound) {
        silence(scene, launched);
    }
    hush_foreign_effects(scene, launched, caster, 1.0f);
    if (look->nova) {
        flash_unit(scene, caster, spell);
    }
    if (!target) {
        return;
    }
    const bool physical = spell.school == content::School::Physical;
    if (look->channel) {
        // Another kind of channel look falls through to the impact handling below.
        if (const auto* bolts =
                std::get_if<content::visuals::channel_look::Bolts>(&*look->channel)) {
            const float arc = bolts->bolt.arc;
            // NOTE: two mirrored bolts when they bend, else one straight bolt.
            const std::array<float, 2> curves{arc > 0.0f ? arc : 0.0f, -arc};
            // An arc of 0.5 gives two bolts with curves 0.5 and -0.5; an arc of 0 gives one with
            // curve 0, as its mirror image would lie on top of it.
            const std::size_t count = arc > 0.0f ? 2 : 1;
            for (std::size_t i = 0; i < count; ++i) {
                LaunchRequest request;
                request.spell = spell_id;
                request.speed = bolt_speed;
                request.curve = curves[i];
                request.source = caster;
                request.target = *target;
                // No hit report is awaited for these bolts: `fly` lands them as soon as they reach
                // the aim.
                request.ends_at_aim = true;
                // Only the first bolt carries the impact, so a mirrored pair doesn't show the
                // effect and its flash twice.
                request.impact = i == 0;
                request.physical = physical;
                const std::optional<Entity> bolt =
                    launch_missile(scene, bolts->bolt, school_color(spell.school), request);
                if (!bolt) {
                    continue;
                }
                if (own_sound) {
                    silence(scene, std::span(&*bolt, 1));
                }
                hush_foreign_effects(scene, std::span(&*bolt, 1), caster, 1.0f);
            }
            return;
        }
    }
    if (spell.projectile_speed) {
        return;
    }
    const std::vector<Entity> impacts = spawn_effects(scene, look->impact, *target, false);
    if (own_sound) {
        silence(scene, impacts);
    }
    hush_foreign_effects(scene, impacts, caster, 1.0f);
    // The flash goes with an impact model; a look without one leaves the target unlit.
    if (!impacts.empty()) {
        flash_unit(scene, *target, spell);
    }
}

// --- Missiles ---

std::optional<Entity> launch_missile(EffectScene& scene, const content::visuals::Missile& look,
                                     glm::vec3 color, const LaunchRequest& request) {
    // A missile may start from a unit other than its source. Without a place for that unit nothing
    // is spawned.
    const std::optional<UnitPlace> start =
        find_unit_transform(scene, request.from.value_or(request.source));
    if (!start) {
        return std::nullopt;
    }
    const std::optional<UnitPlace> target = find_unit_transform(scene, request.target);
    const float distance =
        target ? glm::distance(target->transform.translation, start->transform.translation) : 0.0f;
    // The distance runs between the two units' origins, not from the launch point, and is 0 when
    // the target has no place.
    const float speed = catch_up_speed(distance, request.speed, request.delay);
    glm::vec3 start_point = start->transform.translation + up * look.height;
    std::optional<std::string> launch_point;
    // Launch points are looked up only when the missile starts at its own shooter. Any other start
    // uses the raised origin, since hand and weapon belong to the shooter.
    const bool leaves_shooter = !request.from || *request.from == request.source;
    if (leaves_shooter && scene.points != nullptr) {
        const std::vector<std::string> names = launch_candidates(scene, look, request);
        if (std::optional<PointFound> found =
                attachment_point_position(*scene.points, *start, names)) {
            start_point = found->position;
            launch_point = std::move(found->name);
        }
    }
    // A lob given by the look wins, even a lob of 0; the Physical default applies only where the
    // look has none.
    const float per_metre = look.lob.value_or(request.physical ? physical_lob : 0.0f);
    const glm::vec3 aim = target ? target->transform.translation + up * look.height : start_point;
    const float scale = missile_enlargement * look.scale;

    transform::Transform light_placed;
    // The light becomes a child of the missile and would take on its scale. With a look scale of 2
    // the missile has 2.5 and the light 0.4, which multiply to 1.
    light_placed.scale = glm::vec3(1.0f / scale);
    // The light is made before the missile because `flight.light` must hold its entity; the parent
    // is set once the missile exists.
    const Entity light = scene.cmds
                             .spawn(Name{"missile light"}, SpellLight{},
                                    point_light(color, 25000.0f, 4.0f), light_placed,
                                    transform::Visibility{})
                             .id();
    Missile flight;
    flight.source = request.source;
    flight.target = request.target;
    flight.spell = request.spell;
    flight.launch_point = std::move(launch_point);
    flight.speed = speed;
    flight.height = look.height;
    flight.delay = request.delay;
    flight.curve = request.curve;
    flight.lob = lob_height(distance, per_metre);
    flight.course = start_point;
    flight.aim = aim;
    flight.trail = color;
    flight.light = light;
    flight.ends_at_aim = request.ends_at_aim;
    flight.impact = request.impact;

    transform::Transform placed;
    placed.translation = start_point;
    placed.rotation = start->transform.rotation;
    placed.scale = glm::vec3(scale);
    EffectLife life;
    life.birth_speed = 1.0f;
    // Held, so the stand sequence repeats in flight and the limit for effects that are not held
    // doesn't end it. The missile's own age limit still does.
    life.held = true;
    EntityCommands missile =
        scene.cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{look.model},
                         wc3::Wc3Model{look.model, 1.0f, 1.0f}, wc3::TeamColor{effect_team_color()},
                         wc3::Wc3Animation{}, std::move(life), std::move(flight), placed);
    // A delayed missile exists at once but stays hidden and without a trail until `wait` or a hit
    // ends the delay.
    if (request.delay > 0.0f) {
        missile.insert(transform::Visibility{transform::Visibility::Mode::Hidden});
    } else {
        missile.insert(Trail{color, 0.0f});
    }
    scene.cmds.entity(light).set_parent(missile.id());
    return missile.id();
}

void finish_missile(EffectScene& scene, Entity missile, const Missile& flight, EffectLife& life,
                    glm::vec3 point) {
    // The model stays in the world to play its death. Without the missile component,
    // `fly_missiles` no longer moves it, so it lands just once.
    life.ending = true;
    scene.cmds.entity(missile).remove<Missile, Trail, Struck>();
    // Null for a missile that carries no impact or no spell. The light then simply fades, and
    // nothing more is spawned.
    const content::SpellEntry* spell =
        flight.impact && flight.spell ? content::find_spell(scene.pack, *flight.spell) : nullptr;
    // A magic impact swaps the missile's light for the stronger flash at the landing point;
    // keeping both would light the spot twice.
    if (spell != nullptr && spell->school != content::School::Physical) {
        scene.cmds.despawn(flight.light);
        (void)spawn_spell_flash(scene.cmds, point, flight.trail);
    } else {
        // Cut loose from the missile, the light needs what it had through its parent: a world
        // position, a scale of 1 instead of the inverse one, and its own removal on leaving the
        // world.
        scene.cmds.entity(flight.light)
            .remove_parent()
            .insert(DespawnOnExit<InWorld>{InWorld{}},
                    transform::Transform::from_xyz(point.x, point.y, point.z),
                    Dying{.fade = 0.2f});
    }
    if (spell == nullptr) {
        return;
    }
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(scene.visuals, *flight.spell);
    if (look == nullptr) {
        return;
    }
    // `flight.target` is the struck unit when a hit was reported, as `take_hit` has replaced the
    // original target by then.
    const std::vector<Entity> impacts = spawn_effects(scene, look->impact, flight.target, false);
    // Only the manifest's sounds silence an impact here. A row for the spell's going off, which
    // `spell_went_off` also counts, leaves the impact model its sound.
    if (has_wow_sound(scene, *flight.spell)) {
        silence(scene, impacts);
    }
    hush_foreign_effects(scene, impacts, flight.source, 1.0f);
}

namespace {

// Takes the colour as sRGB, like the values of `school_color`, and drops the alpha that the
// conversion adds.
render::PointLight point_light(glm::vec3 srgb, float intensity, float range) {
    render::PointLight light;
    light.color = glm::vec3(render::srgb_color(srgb.r, srgb.g, srgb.b));
    light.intensity = intensity;
    light.range = range;
    return light;
}

std::vector<std::string> launch_candidates(const EffectScene& scene,
                                           const content::visuals::Missile& look,
                                           const LaunchRequest& request) {
    // A point named by the look is the only candidate. If the model lacks it, the missile starts
    // at the raised origin, not at a hand.
    if (look.leaves) {
        return {*look.leaves};
    }
    std::vector<std::string> names;
    if (request.spell) {
        if (const content::visuals::SpellLook* spell =
                content::visuals::spell_visuals(scene.visuals, *request.spell)) {
            for (const content::visuals::Effect& effect : spell->casting) {
                // The hand that glows during the cast comes first, so the missile leaves from
                // where the casting effect was seen. The first such effect decides. Its name may
                // appear again among the defaults, which changes nothing, as the first match ends
                // the search.
                if (effect.attach && begins_with_hand(trimmed(*effect.attach))) {
                    names.emplace_back(trimmed(*effect.attach));
                    break;
                }
            }
        }
    }
    // The defaults differ only in order: Physical missiles prefer the weapon, others the left
    // hand.
    if (request.physical) {
        names.insert(names.end(), {"weapon", "hand right", "hand left"});
    } else {
        names.insert(names.end(), {"hand left", "hand right", "weapon"});
    }
    return names;
}

// Returns a view into `text` and copies nothing, so the text must outlive the result.
std::string_view trimmed(std::string_view text) noexcept {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool begins_with_hand(std::string_view name) noexcept {
    // Names shorter than four characters are turned away here, as the loop reads `name[0]` to
    // `name[3]` without a check.
    if (name.size() <= 3) {
        return false;
    }
    constexpr std::string_view hand = "hand";
    for (std::size_t i = 0; i < hand.size(); ++i) {
        const char c = name[i];
        // Folds ASCII capitals only, so "Hand Right" matches. Nothing after the fourth letter is
        // looked at.
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != hand[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

}  // namespace vornhall::play::fx
