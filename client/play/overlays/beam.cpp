/*
 * Draws textured ribbons between two units, for channelled spells and for short strikes. Tick
 * events spawn the beam entities, and a channel's beam is also recorded under its caster in Beams,
 * so that a later event can find and end it. Ending only removes that record and marks the entity;
 * the frame update turns the mark into a fade and despawns the beam afterwards. The same update
 * ages every beam, moves its ends with the units and rebuilds its mesh towards the camera. Strikes
 * are never recorded, since their lifetime ends them.
 */
#include "client/play/overlays/beam.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/overlays/beam_ribbon.hpp"
#include "client/play/overlays/overlay_art.hpp"
#include "client/play/shared/cast_ended.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::play::beam {

using namespace ecs;

namespace {

/// What one tick event works on.
struct StartContext {
    // References into the running start_beams call; a context must not be kept beyond it.
    BeamMaking& making;
    Commands& cmds;
    const content::Pack& pack;
    const content::visuals::Visuals& visuals;
    Beams& beams;
};

void start_channel(StartContext& c, const protocol::event::CastStart& cast);
void go_off(StartContext& c, const protocol::event::CasterEvent<2>& went_off);
void strike_launch(StartContext& c, const protocol::event::Event8& launched);
void end_beam(StartContext& c, std::uint16_t unit);
/// The beam texture of `path` in the loaded manifest, or none.
const wc3::ManifestFile* beam_texture(const BeamMaking& making, const std::string& path);
void forget(Beams& beams, Entity beam);

}  // namespace

// The beam entities leave with the world through DespawnOnExit, and reset_beams empties the map
// beside them; without it, entity ids from the old world would still be listed under unit numbers
// in the next.
void BeamPlugin::build(App& app) const {
    overlay::add_owned_assets(app);
    app.init_resource<Beams>()
        .add_systems(OnExit{InWorld{}}, reset_beams)
        .add_systems(Update, chain(start_beams, update_beams).in_set(PlaySet::Present));
}

float beam_alpha(const Beam& beam) noexcept {
    float fade = 0.0f;
    // A beam with a lifetime rises over its first 0.05 seconds and falls over its last, whichever
    // is nearer to zero. One living under 0.1 seconds never reaches full strength: with 0.06 it
    // peaks at 0.6.
    if (beam.lifetime) {
        const float rising = beam.age / 0.05f;
        const float falling = (*beam.lifetime - beam.age) / 0.05f;
        const float nearest = std::min(rising, falling);
        fade = std::clamp(std::isnan(nearest) ? rising : nearest, 0.0f, 1.0f);
    } else {
        fade = std::min(beam.age / 0.15f, 1.0f);
    }
    const float end =
        beam.ending ? std::clamp(1.0f - *beam.ending / beam_fade_out_seconds, 0.0f, 1.0f) : 1.0f;
    // Moves between 0.88 and 1 with the beam's own age, starting at 0.94, so beams begun at
    // different times do not flicker in step.
    const float flicker = 1.0f - 0.12f * (0.5f + 0.5f * std::sin(11.0f * beam.age));
    return flicker * fade * end * 0.9f;
}

// Returns none when the texture cannot be found, warning once for each texture name. A beam
// without a lifetime stays until it is ended. Without render stores the entity is still spawned,
// with empty mesh and material handles, so its timing works in a headless world too.
std::optional<Entity> spawn_beam(BeamMaking& making, Commands& cmds, std::optional<float> lifetime,
                                 const content::visuals::Beam& look, std::uint16_t from,
                                 std::uint16_t to) {
    const wc3::ManifestFile* file = beam_texture(making, look.texture);
    if (file == nullptr) {
        if (making.warned.first(look.texture)) {
            log::warn("overlays", "beam texture {} is not in the manifest", look.texture);
        }
        return std::nullopt;
    }
    // This get cannot throw, because beam_texture returns only files of the texture kind.
    const auto& texel_size = std::get<wc3::file_kind::Texture>(file->kind);
    // Width over height, so a 128 by 32 texture gives 4. A height of 0 counts as 1 to avoid
    // dividing by zero.
    const float aspect = static_cast<float>(texel_size.width) /
                         static_cast<float>(std::max<std::uint32_t>(texel_size.height, 1));
    asset::Handle<render::Image> image = making.asset_server.load<render::Image>(file->path);
    const glm::vec4 tint = look.tint
                               ? glm::vec4((*look.tint)[0], (*look.tint)[1], (*look.tint)[2], 1.0f)
                               : glm::vec4(1.0f);

    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    if (making.stores != nullptr) {
        render::RenderWorld& store = *making.stores;
        render::Handle<render::Image> texture;
        if (making.loaded != nullptr && making.images != nullptr) {
            texture = making.loaded->render_image(image, *making.images, store);
        }
        // Alpha starts at 0, so nothing shows until update_beams has set both the ribbon and its
        // strength.
        material = store.materials.add(
            overlay::additive_material(texture, glm::vec4(glm::vec3(tint), 0.0f)));
        // Empty and dynamic, because update_beams fills it anew each frame.
        render::Mesh ribbon;
        ribbon.is_dynamic = true;
        fill_beam_mesh(ribbon, {});
        mesh = store.meshes.add(std::move(ribbon));
    }
    Beam beam;
    beam.lifetime = lifetime;
    beam.mesh = mesh;
    beam.material = material;
    beam.color = tint;
    beam.width = look.width;
    beam.aspect = aspect;
    beam.scroll = look.inward ? -1.0f : 1.0f;
    beam.from = from;
    beam.to = to;
    // The transform stays at identity since the ribbon's points are already in world space. The
    // entity carries its material, mesh and image handles with it, so their ownership follows the
    // beam's.
    return cmds
        .spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"beam"}, render::Mesh3d{mesh},
               render::MeshMaterial3d{material}, transform::Transform{}, render::NotShadowCaster{},
               render::NoFrustumCulling{}, std::move(beam),
               overlay::OwnedAssets{.material = material, .mesh = mesh},
               ground::KeptTexture{std::move(image)})
        .id();
}

// None when the unit has no entity or the entity has no transform. The touch height is added along
// y, the render world's up axis.
std::optional<glm::vec3> beam_end_point(const UnitEntities& units, const BeamPlaces& places,
                                        std::uint16_t unit) {
    const auto found = units.units.find(unit);
    if (found == units.units.end()) {
        return std::nullopt;
    }
    const auto placed = places.get(found->second);
    if (!placed) {
        return std::nullopt;
    }
    return placed->translation() + glm::vec3(0.0f, beam_touch_height, 0.0f);
}

void start_beams(MessageReader<online::ServerEvent> events, Res<Content> content,
                 Res<content::visuals::Visuals> visuals, BeamLoading loading, ResMut<Beams> beams,
                 Local<log::Once<std::string>> warned, Commands cmds) {
    // NOTE: the stores and `Beams` are taken for writing only in a frame with tick events.
    std::optional<BeamMaking> making;
    // Filled at the first tick event and reused for the rest of the call. It refers to the making
    // object above, which therefore has to be declared first and so outlives it.
    std::optional<StartContext> context;
    overlay::each_tick_event(events, [&](const protocol::SimEvent& event) {
        if (!context) {
            // Missing optional resources become null pointers, which spawn_beam and beam_texture
            // check. Bypassing change detection keeps the stores from counting as changed merely
            // because they were handed over.
            making.emplace(BeamMaking{
                .manifest = loading.manifest ? &loading.manifest.get() : nullptr,
                .manifests = *loading.manifests,
                .asset_server = *loading.asset_server,
                .loaded = loading.loaded ? &loading.loaded.bypass_change_detection() : nullptr,
                .images = loading.images ? &loading.images.get() : nullptr,
                .stores = loading.stores ? &loading.stores.bypass_change_detection() : nullptr,
                .warned = *warned,
            });
            context.emplace(StartContext{*making, cmds, *content->pack, *visuals, *beams});
        }
        StartContext& c = *context;
        // Tested before the visit, and it returns: an event that ends a cast only ends the beam
        // and is not also handled by its type.
        if (const std::optional<EndedCast> ended = cast_ended_by(event)) {
            end_beam(c, ended->unit);
            return;
        }
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, protocol::event::CastStart>) {
                    start_channel(c, e);
                } else if constexpr (std::is_same_v<E, protocol::event::CasterEvent<2>>) {
                    go_off(c, e);
                } else if constexpr (std::is_same_v<E, protocol::event::Died>) {
                    end_beam(c, e.unit);
                } else if constexpr (std::is_same_v<E, protocol::event::Event8>) {
                    strike_launch(c, e);
                }
            },
            event);
    });
}

void update_beams(Res<Time> time, Res<UnitEntities> units,
                  Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
                  BeamPlaces places, Query<Entity, Beam&, Has<EndBeam>> shown, ResMut<Beams> beams,
                  OptResMut<render::RenderWorld> stores, Commands cmds) {
    // With no single camera the whole update is skipped, so beams neither age nor expire in that
    // frame.
    const auto camera = cameras.get_single();
    if (!camera) {
        return;
    }
    const glm::vec3 eye = camera->translation();
    const float dt = time->delta_secs();
    for (auto [entity, beam, ended] : shown) {
        beam->age += dt;
        // A fade already running takes precedence over the mark, so the EndBeam that stays on the
        // entity cannot set the fade back to 0 each frame.
        if (beam->ending) {
            *beam->ending += dt;
        } else if (ended) {
            beam->ending = 0.0f;
        }
        const bool faded = beam->ending && *beam->ending >= beam_fade_out_seconds;
        // Nothing has to be forgotten here: a strike was never recorded, and a channel's record
        // was removed when its fade began.
        if ((beam->lifetime && beam->age >= *beam->lifetime) || faded) {
            cmds.despawn(entity);
            continue;
        }
        const std::optional<glm::vec3> a = beam_end_point(*units, places, beam->from);
        const std::optional<glm::vec3> b = beam_end_point(*units, places, beam->to);
        // Both ends are needed. If either unit is gone, the last pair is used whole, so the beam
        // does not stretch from a live unit to an old point.
        if (a && b) {
            beam->last_ends = std::pair{*a, *b};
        } else if (!beam->last_ends) {
            // The beam never had two known ends, so there is nothing to fade. Its record goes
            // first, or a later end_beam would mark an entity that no longer exists.
            forget(*beams, entity);
            cmds.despawn(entity);
            continue;
        } else if (!beam->ending) {
            // NOTE: a unit went: the beam stays where it was and fades out.
            forget(*beams, entity);
            beam->ending = 0.0f;
        }
        const auto [start, end] = *beam->last_ends;
        if (!stores) {
            continue;
        }
        // Rebuilt each frame because the ribbon depends on the eye, on both ends and on the age
        // that scrolls its texture.
        if (render::Mesh* mesh = stores->meshes.get_mut(beam->mesh)) {
            fill_beam_mesh(*mesh, beam_ribbon_points(start, end, eye, beam->width, beam->aspect,
                                                     beam->scroll, beam->age));
        }
        if (render::StandardMaterial* material = stores->materials.get_mut(beam->material)) {
            material->base_color = glm::vec4(glm::vec3(beam->color), beam_alpha(*beam));
        }
    }
}

void reset_beams(Commands cmds) { cmds.insert_resource(Beams{}); }

namespace {

// Needs a target, a look with a channel beam and a spell that the pack itself calls channelled; if
// one is missing, the caster's present beam is left as it is.
void start_channel(StartContext& c, const protocol::event::CastStart& cast) {
    if (!cast.target) {
        return;
    }
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(c.visuals, cast.spell);
    if (look == nullptr || !look->channel) {
        return;
    }
    const auto* channel = std::get_if<content::visuals::channel_look::Beam>(&*look->channel);
    const content::SpellEntry* spell = content::find_spell(c.pack, cast.spell);
    // NOTE: a spell the pack lacks counts as not channelled.
    if (channel == nullptr || spell == nullptr ||
        spell->cast.kind != content::SpellCast::Kind::Channel) {
        return;
    }
    // The caster's earlier beam is ended before the new one is recorded. Done afterwards, this
    // would end the new beam, since the map holds one for each caster.
    end_beam(c, cast.caster);
    if (const std::optional<Entity> made =
            spawn_beam(c.making, c.cmds, std::nullopt, channel->beam, cast.caster, *cast.target)) {
        c.beams.by_unit[cast.caster] = *made;
    }
}

// The channel's beam ends even when the spell has no target or no strike look. The strike's entity
// is not kept, because strike_seconds ends it without another event.
void go_off(StartContext& c, const protocol::event::CasterEvent<2>& went_off) {
    end_beam(c, went_off.caster);
    if (!went_off.target) {
        return;
    }
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(c.visuals, went_off.second);
    if (look == nullptr || !look->strike) {
        return;
    }
    (void)spawn_beam(c.making, c.cmds, strike_seconds, *look->strike, went_off.caster,
                     *went_off.target);
}

// A launch draws a strike as go_off does, but leaves a channel beam of the same unit alone.
// Without a fourth value there is no spell to look up and nothing is drawn.
void strike_launch(StartContext& c, const protocol::event::Event8& launched) {
    if (!launched.fourth) {
        return;
    }
    const content::visuals::SpellLook* look =
        content::visuals::spell_visuals(c.visuals, *launched.fourth);
    if (look == nullptr || !look->strike) {
        return;
    }
    (void)spawn_beam(c.making, c.cmds, strike_seconds, *look->strike,
                     launched.another_unit.value_or(launched.unit), launched.other_unit);
}

// Does nothing for a unit without a recorded beam, so several end events for one cast do no harm.
// The record goes at once while the entity lives on to fade, which frees the unit for a new beam
// meanwhile.
void end_beam(StartContext& c, std::uint16_t unit) {
    const auto found = c.beams.by_unit.find(unit);
    if (found == c.beams.by_unit.end()) {
        return;
    }
    const Entity beam = found->second;
    c.beams.by_unit.erase(found);
    c.cmds.entity(beam).insert(EndBeam{});
}

// None while the manifest resource is missing or its asset is not loaded, and also when the name
// is unknown or belongs to a file of another kind.
const wc3::ManifestFile* beam_texture(const BeamMaking& making, const std::string& path) {
    if (making.manifest == nullptr) {
        return nullptr;
    }
    const wc3::ManifestAsset* manifest = making.manifests.get(making.manifest->handle);
    if (manifest == nullptr) {
        return nullptr;
    }
    const wc3::ManifestFile* file = wc3::find_by_name_key(manifest->files, path);
    if (file == nullptr || !std::holds_alternative<wc3::file_kind::Texture>(file->kind)) {
        return nullptr;
    }
    return file;
}

// The map is keyed by unit while update_beams knows only the entity, hence the search by value.
// For a strike it finds nothing.
void forget(Beams& beams, Entity beam) {
    std::erase_if(beams.by_unit, [beam](const auto& entry) { return entry.second == beam; });
}

}  // namespace

}  // namespace vornhall::play::beam
