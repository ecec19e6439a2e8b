/*
 * Draws a spinning ring and a light at a caster's feet while it casts, then flares them when the
 * spell goes off or fades them when the cast ends early. `Telegraphs::by_unit` maps a unit to the
 * ring of its current cast; an entry leaves the map as soon as that cast ends, while the ring
 * entity lives on to play its ending. Each frame runs in a fixed order: replay jumps clear
 * everything, events start and end rings, then `animate_telegraphs` ages them and writes scale,
 * spin, colour and light. Phase changes go through queued commands.
 */
#include "client/play/overlays/telegraph.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/play/overlays/overlay_art.hpp"
#include "client/play/shared/cast_ended.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::telegraph {

using namespace ecs;

namespace {

/// The ring texture's side in texels.
constexpr std::uint32_t ring_side = 128;

/// Full within ±`half` of `centre`, falling linearly to 0 over a further `soft`.
float band(float d, float centre, float half, float soft) noexcept;
/// Queues the move of `telegraph` into `phase`, once the commands before it are applied.
void end_later(Commands& cmds, Entity telegraph, TelegraphPhase phase);
/// Removes the unit's `Casting` entry and ends its telegraph as `phase`.
void end_unit(Telegraphs& telegraphs, Commands& cmds, std::uint16_t unit, TelegraphPhase phase);

}  // namespace

// The chain matters: a jump must empty the map before the frame's events add new rings, or the
// clearing would drop entries just made. The map is also reset on leaving `InWorld`, because the
// rings are despawned then and their entity ids would go stale.
void TelegraphPlugin::build(App& app) const {
    overlay::add_owned_assets(app);
    app.init_resource<Telegraphs>()
        .add_systems(Startup, make_telegraph_art)
        .add_systems(OnExit{InWorld{}}, clear_telegraphs)
        .add_message<replay::Jumped>()
        .add_systems(Update, chain(cancel_telegraphs_at_jump, telegraph_casts, animate_telegraphs)
                                 .in_set(PlaySet::Present));
}

// Combines three circles and twelve spokes. In units of half the side, the wide circle is full
// from 0.815 to 0.905, and the thin ones are centred on 0.93 and 0.58. The spokes are full from
// 0.65 to 0.79 and fade out by 0.62 and 0.82.
std::vector<std::uint8_t> telegraph_ring_alpha() {
    constexpr float turn = 6.2831855f;
    std::vector<std::uint8_t> alpha;
    alpha.reserve(ring_side * ring_side);
    for (std::uint32_t r = 0; r < ring_side; ++r) {
        for (std::uint32_t c = 0; c < ring_side; ++c) {
            // The 64s are half of `ring_side` and must change with it; x and y then run from just
            // above -1 to just below 1.
            const float x = (static_cast<float>(c) + 0.5f - 64.0f) / 64.0f;
            const float y = (static_cast<float>(r) + 0.5f - 64.0f) / 64.0f;
            const float d = std::sqrt(x * x + y * y);
            const float theta = std::atan2(y, x);
            const float outer = band(d, 0.93f, 0.012f, 0.03f);
            const float wide = band(d, 0.86f, 0.045f, 0.03f);
            const float inner = band(d, 0.58f, 0.012f, 0.03f);
            // `f` is the position within one of twelve 30° sectors, with the spoke at the middle,
            // 0.5. `fmod` keeps the sign of the angle, so the negative half of the circle is
            // shifted up: -20° gives -0.667 and then 0.333.
            float f = std::fmod(theta / turn * 12.0f, 1.0f);
            if (f < 0.0f) {
                f += 1.0f;
            }
            // Full within 0.06 of the sector's middle and gone at 0.10, so a spoke is 3.6° wide at
            // full strength and 6° with its soft sides.
            const float spoke =
                std::clamp(1.0f - std::max(std::abs(f - 0.5f) - 0.06f, 0.0f) / 0.04f, 0.0f, 1.0f) *
                band(d, 0.72f, 0.07f, 0.03f);
            // Taking the largest value rather than the sum keeps overlapping parts, such as the
            // outer and wide circles, from adding up.
            alpha.push_back(
                overlay::alpha_byte(std::max({outer, wide, 0.8f * inner, 0.9f * spoke})));
        }
    }
    return alpha;
}

// A casting ring reaches full strength after 0.25 s and ignores the stored `strength`. In the two
// ending phases `age` counts from the phase's start and `strength` is the level to fade from.
float telegraph_strength(const Telegraph& telegraph) noexcept {
    switch (telegraph.phase) {
        case TelegraphPhase::Casting: return std::min(4.0f * telegraph.age, 1.0f);
        case TelegraphPhase::Completed:
            return std::max(1.0f - telegraph.age / completed_seconds, 0.0f) * telegraph.strength;
        case TelegraphPhase::Cancelled:
            return std::max(1.0f - telegraph.age / cancelled_seconds, 0.0f) * telegraph.strength;
    }
    return 0.0f;
}

void end_telegraph(Telegraph& telegraph, TelegraphPhase phase) noexcept {
    // Must come first, because the strength depends on the old phase and age. A cast cancelled 0.1
    // s in has strength 0.4, and the fade then starts at 0.4 instead of jumping to 1.
    telegraph.strength = telegraph_strength(telegraph);
    telegraph.phase = phase;
    telegraph.age = 0.0f;
}

// The ring becomes a child of the caster's entity and so follows it. The result is empty, and
// nothing is spawned, when the unit has no entity.
std::optional<Entity> spawn_telegraph(TelegraphMaking& making, Commands& cmds, std::uint16_t caster,
                                      glm::vec4 color, TelegraphPhase phase) {
    const auto unit = making.units.units.find(caster);
    if (unit == making.units.units.end()) {
        return std::nullopt;
    }
    render::Handle<render::StandardMaterial> material;
    if (making.stores != nullptr) {
        material = making.stores->materials.add(overlay::additive_material(
            making.art.texture, glm::vec4(glm::vec3(overlay::linear_of(color)), 0.0f)));
    }
    render::PointLight glow;
    glow.color = glm::vec3(overlay::linear_of(color));
    glow.intensity = 0.0f;
    glow.range = 3.5f;
    // The light is spawned before the ring because `Telegraph` stores its id; it is parented to
    // the ring further down. Its height is therefore multiplied by the ring's scale, and lying on
    // the spin axis it does not wander as the ring turns. It stays dark until `animate_telegraphs`
    // sets an intensity.
    const Entity light = cmds.spawn(Name{"telegraph light"}, SpellLight{}, glow,
                                    transform::Transform::from_xyz(0.0f, 1.07f, 0.0f),
                                    transform::Visibility{})
                             .id();
    transform::Transform at = transform::Transform::from_xyz(0.0f, 0.03f, 0.0f);
    at.scale = glm::vec3(telegraph_scale);
    // The initial strength of 1 matters for a ring spawned directly as `Completed`, which fades
    // from it. The material starts at alpha 0, and the shared mesh is kept out of `OwnedAssets`.
    const Entity made =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"cast telegraph"},
                   render::Mesh3d{making.art.mesh}, render::MeshMaterial3d{material}, at,
                   render::NotShadowCaster{},
                   Telegraph{.light = light, .material = material, .age = 0.0f, .strength = 1.0f,
                             .color = color, .phase = phase},
                   overlay::OwnedAssets{.material = material, .mesh = std::nullopt})
            .set_parent(unit->second)
            .id();
    cmds.entity(light).set_parent(made);
    return made;
}

void make_telegraph_art(OptResMut<render::RenderWorld> stores, Commands cmds) {
    const overlay::FlatArt art = overlay::add_flat_art(
        stores ? &stores.bypass_change_detection() : nullptr,
        overlay::alpha_image(ring_side, ring_side, telegraph_ring_alpha()));
    cmds.insert_resource(TelegraphArt{.mesh = art.mesh, .texture = art.texture});
}

void cancel_telegraphs_at_jump(MessageReader<replay::Jumped> jumps,
                               Query<Entity, With<Telegraph>> shown, ResMut<Telegraphs> telegraphs,
                               Commands cmds) {
    if (jumps.read().empty()) {
        return;
    }
    // NOTE: a jump back from a moment of a cast under way left its ring at the caster's feet
    // until the caster's next cast; cancelled instead, it faded by the game's clock, which
    // stands while the replay is paused, so the ring stood there for the whole pause.
    for (const Entity telegraph : shown) {
        cmds.despawn(telegraph);
    }
    // The map is accessed for writing only when there is something to clear.
    if (!telegraphs.get().by_unit.empty()) {
        telegraphs->by_unit.clear();
    }
}

void telegraph_casts(MessageReader<online::ServerEvent> events, Res<Content> content,
                     OptRes<TelegraphArt> art, Res<UnitEntities> units,
                     ResMut<Telegraphs> telegraphs, OptResMut<render::RenderWorld> stores,
                     Commands cmds) {
    if (!art) {
        return;
    }
    // Filled at the first spawn and reused for the frame's later ones, so a frame that spawns no
    // ring does not touch the render stores.
    std::optional<TelegraphMaking> making;
    const auto school_of = [&](content::SpellId id) -> std::optional<glm::vec4> {
        const content::SpellEntry* spell = content::find_spell(*content->pack, id);
        if (spell == nullptr) {
            return std::nullopt;
        }
        return glm::vec4(fx::school_color(spell->school), 1.0f);
    };
    const auto spawn = [&](std::uint16_t caster, glm::vec4 color, TelegraphPhase phase) {
        if (!making) {
            making.emplace(
                TelegraphMaking{.art = *art,
                                .units = *units,
                                .stores = stores ? &stores.bypass_change_detection() : nullptr});
        }
        return spawn_telegraph(*making, cmds, caster, color, phase);
    };
    overlay::each_tick_event(events, [&](const protocol::SimEvent& event) {
        if (const auto* cast = std::get_if<protocol::event::CastStart>(&event)) {
            const std::optional<glm::vec4> color = school_of(cast->spell);
            // NOTE: a spell the pack lacks shows nothing and leaves the unit's ring alone.
            if (cast->fourth == 0 || !color) {
                return;
            }
            // The old ring must end before the new one is recorded: `end_unit` erases the unit's
            // entry, and in the other order it would cancel the ring just spawned.
            end_unit(*telegraphs, cmds, cast->caster, TelegraphPhase::Cancelled);
            // An entry is made only if a ring was spawned, so a caster without an entity leaves
            // nothing in the map.
            if (const std::optional<Entity> made =
                    spawn(cast->caster, *color, TelegraphPhase::Casting)) {
                telegraphs->by_unit[cast->caster] = *made;
            }
        } else if (const auto* went_off = std::get_if<protocol::event::CasterEvent<2>>(&event)) {
            // With an entry, the spell finishes the shown cast. Erasing the entry here also means
            // that a later stop or death of the unit cannot turn the flare into a cancel.
            if (telegraphs->by_unit.contains(went_off->caster)) {
                end_unit(*telegraphs, cmds, went_off->caster, TelegraphPhase::Completed);
                return;
            }
            // No cast was shown, so a non-physical spell gets a ring that starts in its flare. It
            // is not put in the map, since it runs out by its age and no event has to end it.
            const content::SpellEntry* spell =
                content::find_spell(*content->pack, went_off->second);
            if (spell != nullptr && spell->school != content::School::Physical) {
                (void)spawn(went_off->caster, glm::vec4(fx::school_color(spell->school), 1.0f),
                            TelegraphPhase::Completed);
            }
        } else if (const std::optional<EndedCast> ended = cast_ended_by(event)) {
            end_unit(*telegraphs, cmds, ended->unit, TelegraphPhase::Cancelled);
        } else if (const auto* died = std::get_if<protocol::event::Died>(&event)) {
            // NOTE: a caster that dies mid-cast may get no stop of its own.
            end_unit(*telegraphs, cmds, died->unit, TelegraphPhase::Cancelled);
        }
    });
}

// Phases differ in growth, spin, light and lifetime. `Casting` has no time limit here, so such a
// ring stays until an event, a jump or leaving the world ends it.
void animate_telegraphs(Res<Time> time, Query<Entity, Telegraph&, transform::Transform&> shown,
                        Query<render::PointLight&> lights, OptResMut<render::RenderWorld> stores,
                        Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, telegraph, placed] : shown) {
        telegraph->age += dt;
        const float u = telegraph->age / completed_seconds;
        float scale = telegraph_scale;
        float spin = 1.0f;
        float light_factor = 10000.0f;
        bool over = false;
        switch (telegraph->phase) {
            case TelegraphPhase::Casting: break;
            case TelegraphPhase::Completed: {
                over = telegraph->age >= completed_seconds;
                const float rest = 1.0f - std::min(u, 1.0f);
                // Eases out: halfway through the flare u is 0.5, `rest * rest` 0.25, and the scale
                // has already gained 0.6 of its total 0.8.
                scale = telegraph_scale + 0.79999995f * (1.0f - rest * rest);
                spin = 3.0f;
                light_factor = 30000.0f;
                break;
            }
            case TelegraphPhase::Cancelled: over = telegraph->age >= cancelled_seconds; break;
        }
        // Tested before anything is drawn, so an expired ring goes without another update; its
        // removal releases the material through `OwnedAssets`.
        if (over) {
            cmds.despawn(entity);
            continue;
        }
        const float strength = telegraph_strength(*telegraph);
        placed->scale = glm::vec3(scale);
        // The turn is added per frame, 0.6 radians a second or 1.8 in the flare, so a change of
        // phase alters the speed without a jump in the angle.
        placed->rotation =
            glm::angleAxis(0.6f * spin * dt, glm::vec3(0.0f, 1.0f, 0.0f)) * placed->rotation;
        if (stores) {
            if (render::StandardMaterial* material =
                    stores->materials.get_mut(telegraph->material)) {
                material->base_color =
                    glm::vec4(glm::vec3(overlay::linear_of(telegraph->color)), 0.4f * strength);
            }
        }
        // The factor turns strength into intensity: a full-strength cast shines at 10000, and its
        // flare starts near 30000 before fading. A light that no longer exists is skipped.
        if (auto light = lights.get(telegraph->light)) {
            (*light)->intensity = strength * light_factor;
        }
    }
}

void clear_telegraphs(ResMut<Telegraphs> telegraphs) { *telegraphs = Telegraphs{}; }

namespace {

// For example, 0.95 against centre 0.93, half 0.012 and soft 0.03 is 0.008 outside the full part,
// which gives 1 - 0.267 = 0.733. `soft` must not be 0, as it divides.
float band(float d, float centre, float half, float soft) noexcept {
    return std::clamp(1.0f - std::max(std::abs(d - centre) - half, 0.0f) / soft, 0.0f, 1.0f);
}

void end_later(Commands& cmds, Entity telegraph, TelegraphPhase phase) {
    // NOTE: a telegraph spawned earlier in the same frame exists only once the commands are
    // applied; a telegraph that went with its caster gets nothing.
    cmds.queue([telegraph, phase](World& world) {
        if (auto shown = world.get_mut<Telegraph>(telegraph)) {
            end_telegraph(*shown, phase);
        }
    });
}

// Does nothing for a unit without an entry, so stops and deaths can be passed on unchecked. The
// entity is read before the erase, which invalidates `found`.
void end_unit(Telegraphs& telegraphs, Commands& cmds, std::uint16_t unit, TelegraphPhase phase) {
    const auto found = telegraphs.by_unit.find(unit);
    if (found == telegraphs.by_unit.end()) {
        return;
    }
    end_later(cmds, found->second, phase);
    telegraphs.by_unit.erase(found);
}

}  // namespace

}  // namespace vornhall::play::telegraph
