/*
 * Shows a spell's cone as a flat fan that shoots out from the caster, fades and disappears, with
 * an optional model riding along its axis. The startup system stores the shared texture in
 * ConeArt, which spawn_cones needs before it does anything and where it also caches fan meshes.
 * Spawned cones and riders are separate entities with their own ages, advanced by grow_cones and
 * ride_cones. The mesh has radius 1 and opens along +X, so the entity's scale sets the reach and
 * its rotation the direction.
 */
#include "client/play/overlays/cone.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/ground/looks.hpp"
#include "client/play/overlays/overlay_art.hpp"
#include "client/play/scene/zizor_unit.hpp"

namespace vornhall::play::cone {

using namespace ecs;

namespace {

/// The cone texture's side in texels.
constexpr std::uint32_t fan_side = 128;
/// Slices of every fan.
constexpr std::uint32_t fan_slices = 24;

/// The rotation part of a world matrix, its scale removed.
glm::quat rotation_of(const glm::mat4& matrix) noexcept;

}  // namespace

void ConePlugin::build(App& app) const {
    overlay::add_owned_assets(app);
    app.add_systems(Startup, make_cone_art)
        .add_systems(Update, chain(spawn_cones, grow_cones, ride_cones).in_set(PlaySet::Present));
}

// Turns a cosine into a whole-number map key, so nearly equal angles share a mesh: 0.7071 and
// 0.7074 both give 707. NaN and out-of-range values are handled before the cast, which would be
// undefined for them.
std::int32_t cone_key(float cosine) noexcept {
    const float scaled = std::round(cosine * 1000.0f);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (scaled <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(scaled);
}

render::Mesh make_cone_mesh(float cosine) {
    // The clamp keeps a cosine slightly beyond ±1 from making acos return NaN. A cosine of 0.5
    // gives a half angle of 60°, so the rim runs from −60° to +60°.
    const float half = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    render::Mesh mesh;
    for (std::uint32_t i = 0; i <= fan_slices; ++i) {
        const float share = static_cast<float>(i) / static_cast<float>(fan_slices);
        const float theta = 2.0f * half * share - half;
        mesh.positions.emplace_back(std::cos(theta), 0.0f, std::sin(theta));
        mesh.uv0.emplace_back(1.0f, share);
    }
    // The tip is repeated once per slice, since each slice needs its own v, halfway between its
    // two rim vertices. Rim vertices take indices 0 to 24 and tips 25 to 48.
    for (std::uint32_t j = 0; j < fan_slices; ++j) {
        mesh.positions.emplace_back(0.0f, 0.0f, 0.0f);
        mesh.uv0.emplace_back(0.0f,
                              (static_cast<float>(j) + 0.5f) / static_cast<float>(fan_slices));
    }
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * fan_slices);
    for (std::uint32_t j = 0; j < fan_slices; ++j) {
        // Slice 0 is 25, 1, 0. This order winds the triangle so that it faces up, matching the +Y
        // normals; swapping two indices would turn the fan face down.
        indices.insert(indices.end(), {fan_slices + 1 + j, j + 1, j});
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

std::vector<std::uint8_t> cone_fan_alpha() {
    std::vector<std::uint8_t> alpha;
    alpha.reserve(fan_side * fan_side);
    for (std::uint32_t y = 0; y < fan_side; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(fan_side);
        const float side = std::max(1.0f - std::min(v, 1.0f - v) / 0.04f, 0.0f) * 0.7f;
        for (std::uint32_t x = 0; x < fan_side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(fan_side);
            const float rim = std::max(1.0f - std::abs(u - 0.96f) / 0.04f, 0.0f);
            alpha.push_back(overlay::alpha_byte(std::max({rim, side, 0.2f * u + 0.12f})));
        }
    }
    return alpha;
}

float cone_scale(float radius, float age) noexcept {
    // Cubic ease-out that is complete at 0.25 s. With radius 10 and age 0.125, rest is 0.5 and the
    // scale 8.75. The 0.01 floor keeps a cone of age 0 from collapsing to zero size.
    const float rest = 1.0f - std::min(4.0f * age, 1.0f);
    return std::max(1.0f - rest * rest * rest, 0.01f) * radius;
}

float cone_alpha(float age) noexcept {
    // Holds 0.6 while the fan grows, then falls in a straight line: 0.3 at 0.425 s and 0 at 0.6 s.
    return age <= 0.25f ? 0.6f : 0.6f * (1.0f - (age - 0.25f) / 0.35f);
}

void make_cone_art(OptResMut<render::RenderWorld> stores, Commands cmds) {
    // The resource is inserted even without render stores, so spawn_cones still makes its entities
    // then, with empty handles.
    ConeArt art;
    if (stores) {
        art.texture = stores.bypass_change_detection().images.add(
            overlay::alpha_image(fan_side, fan_side, cone_fan_alpha()));
    }
    cmds.insert_resource(std::move(art));
}

void spawn_cones(MessageReader<online::ServerEvent> events, Res<Content> content,
                 Res<content::visuals::Visuals> visuals, OptResMut<ConeArt> art,
                 Res<UnitEntities> units, overlay::Casters casters,
                 OptResMut<render::RenderWorld> stores, Commands cmds) {
    if (!art) {
        return;
    }
    overlay::each_went_off(
        events, *content->pack, *visuals, *units, casters, [&](const overlay::WentOff& went_off) {
            if (!went_off.look.cone) {
                return;
            }
            const content::visuals::SpellCone& shape = *went_off.look.cone;
            const glm::vec4 color(fx::school_color(went_off.spell.school), 1.0f);
            render::Handle<render::Mesh> mesh;
            render::Handle<render::StandardMaterial> material;
            if (stores) {
                render::RenderWorld& store = stores.bypass_change_detection();
                // The radius is not part of the key because the mesh has unit size. The first
                // cosine seen for a key fixes the shape that later cones with that key use.
                const std::int32_t key = cone_key(shape.cos_half_angle);
                const auto cached = art->meshes.find(key);
                mesh =
                    cached != art->meshes.end()
                        ? cached->second
                        : art->meshes
                              .emplace(key, store.meshes.add(make_cone_mesh(shape.cos_half_angle)))
                              .first->second;
                // Every cone gets its own material because grow_cones fades them independently.
                // Alpha starts at 0, so nothing shows before that system first writes it.
                material = store.materials.add(overlay::additive_material(
                    art->texture, glm::vec4(glm::vec3(overlay::linear_of(color)), 0.0f)));
            }
            // Takes the lift off the placed height and adds cone_lift back, leaving the tip
            // cone_lift above the lowered point.
            const glm::vec3 apex =
                went_off.placed.translation() - glm::vec3(0.0f, went_off.lift - cone_lift, 0.0f);
            const glm::quat turn = rotation_of(went_off.placed.matrix);
            if (went_off.look.rider) {
                const Entity rider =
                    spawn_effect_model(cmds, *went_off.look.rider, apex,
                                       render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f), 5.0f);
                // The rider travels along local +X, the axis the fan opens on, and as far as the
                // fan's radius. It keeps its own age and does not depend on the cone entity.
                cmds.entity(rider).insert(Rider{.age = 0.0f,
                                                .origin = apex,
                                                .direction = turn * glm::vec3(1.0f, 0.0f, 0.0f),
                                                .reach = shape.radius});
            }
            transform::Transform at;
            at.translation = apex;
            at.rotation = turn;
            at.scale = glm::vec3(0.0f);
            // OwnedAssets names the material alone: the mesh belongs to the cache in ConeArt and
            // may be in use by other cones.
            cmds.spawn(
                DespawnOnExit<InWorld>{InWorld{}}, Name{"cone"}, render::Mesh3d{mesh},
                render::MeshMaterial3d{material}, at, render::NotShadowCaster{},
                Cone{.material = material, .age = 0.0f, .radius = shape.radius, .color = color},
                overlay::OwnedAssets{.material = material, .mesh = std::nullopt});
        });
}

void grow_cones(Res<Time> time, Query<Entity, Cone&, transform::Transform&> cones,
                OptResMut<render::RenderWorld> stores, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, cone, placed] : cones) {
        cone->age += dt;
        // Tested before any drawing values are computed, so an expired cone is not scaled or
        // coloured again.
        if (cone->age >= cone_seconds) {
            cmds.despawn(entity);
            continue;
        }
        // Set before the check for stores, so cones grow and expire even when there is no
        // renderer.
        placed->scale = glm::vec3(cone_scale(cone->radius, cone->age));
        if (!stores) {
            continue;
        }
        if (render::StandardMaterial* material = stores->materials.get_mut(cone->material)) {
            material->base_color =
                glm::vec4(glm::vec3(overlay::linear_of(cone->color)), cone_alpha(cone->age));
        }
    }
}

void ride_cones(Res<Time> time, Query<Entity, Rider&, transform::Transform&> riders,
                Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, rider, placed] : riders) {
        rider->age += dt;
        if (rider->age < ride_seconds) {
            // The position is worked out afresh from the origin and age, so uneven frame times add
            // up to no drift.
            placed->translation =
                rider->origin + rider->direction * rider->reach * (rider->age / ride_seconds);
            continue;
        }
        // Places the rider exactly at full reach, as the last step rarely lands on ride_seconds.
        // Removing Rider takes the entity out of this query, so EndEffect is inserted just once.
        placed->translation = rider->origin + rider->direction * rider->reach;
        cmds.entity(entity).remove<Rider>().insert(fx::EndEffect{});
    }
}

namespace {

// Divides each axis by its length, because quat_cast expects a pure rotation and a scaled unit
// would otherwise give a wrong one. An axis of zero length is left as it is to avoid dividing by
// zero.
glm::quat rotation_of(const glm::mat4& matrix) noexcept {
    glm::mat3 turn(matrix);
    for (int axis = 0; axis < 3; ++axis) {
        const float length = glm::length(turn[axis]);
        if (length > 0.0f) {
            turn[axis] /= length;
        }
    }
    return glm::normalize(glm::quat_cast(turn));
}

}  // namespace

}  // namespace vornhall::play::cone
