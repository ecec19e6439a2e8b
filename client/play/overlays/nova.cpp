/*
 * Shows the reach of a spell as a flat ring that grows over the floor and fades. At start-up one
 * square and one ring texture are built and kept in `NovaArt`; every nova shares them. Each frame
 * `spawn_novas` turns went-off events into entities, each with a material of its own so that it
 * can fade alone, and `grow_novas`, chained after it, drives scale and alpha from the entity's
 * age. The despawn at the end of life frees the material through `overlay::OwnedAssets`.
 */
#include "client/play/overlays/nova.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/overlays/overlay_art.hpp"
#include "client/play/scene/zizor_unit.hpp"

namespace vornhall::play::nova {

using namespace ecs;

namespace {

/// The ring texture's side in texels.
constexpr std::uint32_t ring_side = 256;

}  // namespace

void NovaPlugin::build(App& app) const {
    overlay::add_owned_assets(app);
    app.add_systems(Startup, make_nova_art)
        .add_systems(Update, chain(spawn_novas, grow_novas).in_set(PlaySet::Present));
}

float nova_ring_alpha(float texels) noexcept {
    const float d = texels / 128.0f;
    if (d > 1.0f) {
        return 0.0f;
    }
    const float ring = std::max(1.0f - std::abs(d - 0.95f) / 0.04f, 0.0f);
    const float fill = std::clamp((d - 0.7f) * 4.0f, 0.0f, 1.0f);
    const float glow = fill * fill * 0.2f;
    return std::isnan(glow) ? ring : std::max(ring, glow);
}

// The mesh is 1 m wide, so a scale of 2 × radius puts its edge at the radius. With radius 8 at
// 0.15 s, t is 0.5, the growth 0.875 and the scale 14.
float nova_scale(float radius, float age) noexcept {
    const float t = std::min(age / 0.3f, 1.0f);
    const float rest = 1.0f - t;
    return radius * 2.0f * std::max(1.0f - rest * rest * rest, 0.01f);
}

// Falls below 0 after 0.55 s, so `grow_novas` must test the age before it asks for an alpha.
float nova_alpha(float age) noexcept {
    return age <= 0.3f ? 0.35f : 0.35f * (1.0f - (age - 0.3f) * 4.0f);
}

void make_nova_art(OptResMut<render::RenderWorld> stores, Commands cmds) {
    const overlay::FlatArt art = overlay::add_flat_art(
        stores ? &stores.bypass_change_detection() : nullptr,
        overlay::radial_alpha_image(ring_side, nova_ring_alpha));
    cmds.insert_resource(NovaArt{.mesh = art.mesh, .texture = art.texture});
}

void spawn_novas(MessageReader<online::ServerEvent> events, Res<Content> content,
                 Res<content::visuals::Visuals> visuals, OptRes<NovaArt> art,
                 Res<UnitEntities> units, overlay::Casters casters,
                 OptResMut<render::RenderWorld> stores, Commands cmds) {
    if (!art) {
        return;
    }
    overlay::each_went_off(
        events, *content->pack, *visuals, *units, casters, [&](const overlay::WentOff& went_off) {
            if (!went_off.look.nova) {
                return;
            }
            const glm::vec4 color(fx::school_color(went_off.spell.school), 1.0f);
            render::Handle<render::StandardMaterial> material;
            if (stores) {
                material =
                    stores.bypass_change_detection().materials.add(overlay::additive_material(
                        art->texture, glm::vec4(glm::vec3(overlay::linear_of(color)), 0.0f)));
            }
            transform::Transform at;
            // The caster's translation sits `lift` above its floor, so taking off `lift -
            // nova_lift` lands just over the floor: at y = 5 with lift 1, the ring lies at 4.04.
            // The nova has no parent, so it stays where the spell went off.
            at.translation =
                went_off.placed.translation() - glm::vec3(0.0f, went_off.lift - nova_lift, 0.0f);
            at.scale = glm::vec3(0.0f);
            // The mesh is left out of `OwnedAssets` because all novas share it; releasing it with
            // one would take it from the others.
            cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"nova"}, render::Mesh3d{art->mesh},
                       render::MeshMaterial3d{material}, at, render::NotShadowCaster{},
                       Nova{.material = material,
                            .age = 0.0f,
                            .radius = *went_off.look.nova,
                            .color = color},
                       overlay::OwnedAssets{.material = material, .mesh = std::nullopt});
        });
}

void grow_novas(Res<Time> time, Query<Entity, Nova&, transform::Transform&> novas,
                OptResMut<render::RenderWorld> stores, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, nova, placed] : novas) {
        nova->age += dt;
        if (nova->age >= nova_seconds) {
            cmds.despawn(entity);
            continue;
        }
        placed->scale = glm::vec3(nova_scale(nova->radius, nova->age));
        // Without render stores the novas still age, scale and despawn; just the fade is skipped.
        if (!stores) {
            continue;
        }
        if (render::StandardMaterial* material = stores->materials.get_mut(nova->material)) {
            material->base_color =
                glm::vec4(glm::vec3(overlay::linear_of(nova->color)), nova_alpha(nova->age));
        }
    }
}

}  // namespace vornhall::play::nova
