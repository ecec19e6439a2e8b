/*
 * Builds spikes and light shafts from a checked scenery, then animates the shafts each frame.
 * `shaft_frame` turns a shaft's map direction into a foot, an axis and two side vectors, and both
 * the beam mesh and the motes are laid out on it, so they fill the same volume. Spawning leaves
 * the full strengths and material handles on the entities; `glow_shafts` scales from those, and
 * `drift_motes` recomputes each mote from its constants and the clock, so no error builds up over
 * time. Map points (x, y) with a height become world points (x, height, −y) throughout.
 */
#include "client/play/scenery/shafts.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/hash.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/light.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/ring_meshes.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using content::scenery::CheckedShaft;

namespace {

constexpr float tau = 2.0f * std::numbers::pi_v<float>;
constexpr int spike_sides = 10;
// These three are tied to literals in `beam_mesh`: four planes to the quarter-pi step, 17 rows to
// the division by 16, and five columns to the index steps 5 and 6 and to the two tables. Change
// them together.
constexpr int beam_planes = 4;
constexpr int beam_rows = 17;
constexpr int beam_columns = 5;

[[nodiscard]] transform::Transform at_point(glm::vec3 p) noexcept {
    return transform::Transform::from_xyz(p.x, p.y, p.z);
}

// Additive and unlit, so a shaft brightens what lies behind it whatever the scene's lights do.
// Culling is off because the flat beam planes are seen from both sides. `alpha` is only the
// starting strength; `glow_shafts` rewrites it while the world runs.
[[nodiscard]] render::StandardMaterial shaft_material(const content::Color& color, float alpha) {
    render::StandardMaterial material;
    material.base_color = render::srgb_color(color.r, color.g, color.b, alpha);
    material.alpha_mode.kind = render::AlphaModeKind::Add;
    material.unlit = true;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    return material;
}

}  // namespace

// Builds the spike upright with its foot at the origin: an open cylinder up to `rim`, then a cone
// of height `point`. That makes 22 side vertices and 30 cone vertices, with no cap under the foot.
// `length` must not be zero, since the texture coordinates divide by it, and `radius` and `point`
// must not both be zero, or the cone normals have no length.
render::Mesh spike_mesh(const content::scenery::Spike& spike) {
    const float r = spike.radius;
    const float length = spike.length;
    const float rim = length - spike.point;
    render::Mesh mesh;
    std::vector<std::uint32_t> indices;
    // Runs one step past the last side: the eleventh column lies on the first but has texture
    // coordinate 1 instead of 0, so the texture closes around the spike without running backwards
    // over the last side.
    for (int i = 0; i <= spike_sides; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(spike_sides);
        const float alpha = tau * t;
        const glm::vec3 around(std::cos(alpha), 0.0f, std::sin(alpha));
        for (const float height : {0.0f, rim}) {
            mesh.positions.emplace_back(r * around.x, height, r * around.z);
            mesh.normals.push_back(around);
            mesh.uv0.emplace_back(height / length, t);
        }
    }
    // Even vertices are at the foot and odd ones at the rim, so side 0 is (0, 1, 2) and (2, 1, 3).
    // This order makes the front faces point outwards.
    for (std::uint32_t i = 0; i < spike_sides; ++i) {
        indices.insert(indices.end(),
                       {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 2, 2 * i + 1, 2 * i + 3});
    }
    // The cone has vertices of its own because its normals tilt upwards while the cylinder's are
    // level. Each side also gets its own tip vertex, at the half step, so that the tip's normal
    // points along the middle of that side.
    for (int i = 0; i < spike_sides; ++i) {
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        for (const float parameter : {static_cast<float>(i), static_cast<float>(i) + 0.5f,
                                      static_cast<float>(i) + 1.0f}) {
            const float alpha = parameter / static_cast<float>(spike_sides) * tau;
            // Whole numbers are rim corners and the half step is the tip; halves this small are
            // exact in a float, so the comparison is reliable.
            const bool is_tip = parameter != std::floor(parameter);
            mesh.positions.push_back(
                is_tip ? glm::vec3(0.0f, length, 0.0f)
                       : glm::vec3(r * std::cos(alpha), rim, r * std::sin(alpha)));
            // Perpendicular to the cone's slope: with radius 1 and point 2 the slope runs 1
            // inwards for 2 up, and the normal (2 outwards, 1 up) gives −2 + 2 = 0.
            mesh.normals.push_back(glm::normalize(
                glm::vec3(std::cos(alpha) * spike.point, r, std::sin(alpha) * spike.point)));
            mesh.uv0.emplace_back(is_tip ? 1.0f : rim / length,
                                  parameter / static_cast<float>(spike_sides));
        }
        indices.insert(indices.end(), {first, first + 1, first + 2});
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

// Turns about a level axis at right angles to the facing, so the tip leans towards (cos f, −sin f)
// in world x and z. Facing 0 leans towards +x and facing 90 towards −z, which is +y on the map.
glm::quat spike_lean(float lean_degrees, float facing_degrees) noexcept {
    const float f = glm::radians(facing_degrees);
    glm::vec3 axis(-std::sin(f), 0.0f, -std::cos(f));
    const float length = glm::length(axis);
    // A facing that is not finite makes the length NaN, which fails the comparison, so the x axis
    // is used instead of passing NaN into the rotation.
    axis = length > 0.0f && std::isfinite(length) ? axis / length : glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(lean_degrees), axis);
}

// The sides come out perpendicular and of length one only when the direction has length one. For a
// vertical shaft the axis is (0, 1, 0), s is 1 and k is −1, which gives the sides (1, 0, 0) and
// (0, 0, −1).
ShaftFrame shaft_frame(const CheckedShaft& shaft) noexcept {
    ShaftFrame frame;
    const content::scenery::Direction& d = shaft.direction;
    frame.start = glm::vec3(shaft.at.x, shaft.elevation, -shaft.at.y);
    const glm::vec3 n(d.x, d.z, -d.y);
    frame.axis = n;
    // Duff et al., "Building an orthonormal basis, revisited" (2017), branchless form.
    const float s = std::isnan(n.z) ? n.z : (n.z >= 0.0f ? 1.0f : -1.0f);
    // `s` has the sign of `n.z`, so the sum is at least 1 in size and the division cannot meet
    // zero, even for an axis pointing along −z.
    const float k = -1.0f / (s + n.z);
    const float b = n.x * n.y * k;
    frame.side_a = glm::vec3(1.0f + s * n.x * n.x * k, s * b, -s * n.x);
    frame.side_b = glm::vec3(b, s + n.y * n.y * k, -n.y);
    return frame;
}

// Crosses four flat strips through the axis, at 0, 45, 90 and 135 degrees, so the beam has width
// from any side. The positions are already world coordinates, which is why the beam entity is
// spawned without a placement.
render::Mesh beam_mesh(const CheckedShaft& shaft, const ShaftFrame& frame) {
    static constexpr float offsets[beam_columns] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    // Opacity across a strip: full on the axis and zero at both edges, so the strips show no hard
    // outline.
    static constexpr float weights[beam_columns] = {0.0f, 0.55f, 1.0f, 0.55f, 0.0f};
    render::Mesh mesh;
    std::vector<std::uint32_t> indices;
    for (int j = 0; j < beam_planes; ++j) {
        const float phi = static_cast<float>(j) * std::numbers::pi_v<float> / 4.0f;
        const glm::vec3 across = std::cos(phi) * frame.side_a + std::sin(phi) * frame.side_b;
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int i = 0; i < beam_rows; ++i) {
            const float t = static_cast<float>(i) / 16.0f;
            const glm::vec3 centre = frame.start + frame.axis * (shaft.length * t);
            // The half width goes linearly from `radius` at the foot to `radius * spread` at the
            // far end: radius 2 with spread 1.5 ends at 3.
            const float half = shaft.radius * (1.0f + (shaft.spread - 1.0f) * t);
            const float a = std::min(t / 0.06f, 1.0f);
            // Fades to zero at both ends. The smooth rise covers the first 6 % of the length, and
            // row 1 is already at 6.25 %, so only row 0 is held down: its fade is 0, row 1 has
            // about 0.91, and the power curve then falls to 0 at row 16.
            const float fade = std::pow(1.0f - t, 1.4f) * (a * a * (3.0f - 2.0f * a));
            for (int c = 0; c < beam_columns; ++c) {
                mesh.positions.push_back(centre + across * (offsets[c] * half));
                // The material is unlit, so one constant normal serves all vertices.
                mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
                mesh.colors.emplace_back(1.0f, 1.0f, 1.0f, fade * weights[c]);
            }
        }
        for (std::uint32_t i = 0; i + 1 < beam_rows; ++i) {
            for (std::uint32_t cell = 0; cell + 1 < beam_columns; ++cell) {
                const std::uint32_t c = base + i * beam_columns + cell;
                // `c + 5` is the same column one row further and `c + 6` its neighbour; `base`
                // skips the 85 vertices of each earlier plane.
                indices.insert(indices.end(), {c, c + 1, c + 6, c, c + 6, c + 5});
            }
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

// The glow is an ellipse lengthened along the shaft's slant, as a round beam cut by level ground
// would be. With radius 1 and `d.z` 0.8, b is 1.7 and a is 2.125; from `d.z` 0.5 downwards the
// stretch stays at twice the width.
GlowShape glow_shape(const CheckedShaft& shaft) noexcept {
    const content::scenery::Direction& d = shaft.direction;
    GlowShape glow;
    glow.b = shaft.radius * 1.7f;
    glow.a = glow.b * std::min(1.0f / std::max(d.z, 0.5f), 2.0f);
    const float flat = std::hypot(d.x, d.y);
    // A vertical shaft has no direction on the ground, so the default `u` and `v` stay and the
    // division by zero is avoided.
    if (flat > 0.0f && std::isfinite(flat)) {
        glow.u = d.x / flat;
        glow.v = d.y / flat;
    }
    return glow;
}

// The seed comes only from the two numbers, so a given mote is the same in every build. The draws
// are taken in sequence: reordering them or inserting one changes every value after it.
Mote make_mote(const CheckedShaft& shaft, const ShaftFrame& frame, std::uint64_t shaft_number,
               std::uint64_t mote) {
    SplitMix64 random{(shaft_number * SplitMix64::step) ^ mote};
    const float p0 = splitmix_draw(random);
    const float theta = tau * splitmix_draw(random);
    // The square root spreads motes evenly over the beam's cross-section instead of crowding the
    // axis; a draw of 0.25 gives 0.5 × 0.85 = 0.425 of the half width. The factor keeps them
    // inside the faint edge.
    const float q = std::sqrt(splitmix_draw(random)) * 0.85f;
    const float c = 0.7f + 0.6f * splitmix_draw(random);
    return Mote{.axis_a = frame.side_a,
                .axis_b = frame.side_b,
                .foot = frame.start,
                .along = frame.axis,
                .length = shaft.length,
                .radius = shaft.radius,
                .spread = shaft.spread,
                .phase = p0,
                .angle = theta,
                .reach = q,
                .pace = c};
}

// A pure function of the time: in each cycle of `pace * 16` seconds the mote moves from 70 % of
// the shaft's length to the foot, swinging up to 0.4 radians either way around its angle. Halfway
// through, it is at 35 % and at full size.
MotePlace mote_at(const Mote& mote, float seconds) noexcept {
    const float x = seconds / (mote.pace * 16.0f) + mote.phase;
    const float f = x - std::trunc(x);
    const float rise = (1.0f - f) * 0.7f;
    const float a = std::sin(mote.phase * tau + 0.4f * seconds) * 0.4f + mote.angle;
    // The distance from the axis follows the beam's own widening, so a mote keeps its relative
    // place in the cross-section as it moves.
    const float r = mote.reach * (1.0f + (mote.spread - 1.0f) * rise) * mote.radius;
    return MotePlace{.translation = mote.foot + mote.along * (mote.length * rise) +
                                    (mote.axis_a * std::cos(a) + mote.axis_b * std::sin(a)) * r,
                     .scale = std::sin(f * std::numbers::pi_v<float>)};
}

// Swings between 1 and 0.85 once every 7 seconds; it never exceeds 1, so a part's full strength is
// its upper limit.
float beam_breath(float phase, float seconds) noexcept {
    return 1.0f - 0.075f * (1.0f - std::cos(phase + tau * seconds / 7.0f));
}

void spawn_spikes(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    for (std::size_t m = 0; m < scenery.spikes.size(); ++m) {
        const content::scenery::Spike& spike = scenery.spikes[m];
        content::scenery::Surface surface;
        surface.side_texture = spike.texture;
        transform::Transform placed =
            transform::Transform::from_xyz(spike.position.x, spike.elevation, -spike.position.y);
        // The mesh has its foot at the origin, so the lean turns the spike about its foot and
        // leaves the foot where it was placed.
        placed.rotation = spike_lean(spike.lean_degrees, spike.facing_degrees);
        const Entity entity =
            cmds.spawn(
                    Name{fmt::format("spike {}", m)},
                    render::Mesh3d{add_mesh(context, spike_mesh(spike))},
                    render::MeshMaterial3d{surface_material(context, surface, SurfaceFace::Side)},
                    placed)
                .id();
        mark_piece(context.purpose, entity, cmds);
    }
}

void spawn_shafts(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    // One disc serves the motes of all shafts, with equal half axes so that it is round.
    const render::Handle<render::Mesh> mote_mesh =
        add_mesh(context, soft_disc_mesh(0.06f, 0.06f, 1.0f, 0.0f));
    for (std::size_t k = 0; k < scenery.shafts.size(); ++k) {
        const CheckedShaft& shaft = scenery.shafts[k];
        const ShaftFrame frame = shaft_frame(shaft);
        const float glow_alpha = 0.7f * shaft.strength;
        // Each shaft has three materials of its own, in the order beam, ground glow, motes, which
        // the indices below rely on. The look is attached to the beam alone, so `glow_shafts`
        // handles each shaft once. The phase differs by 2.4 radians from one shaft to the next, so
        // they do not breathe in step.
        const ShaftLook look{
            .parts = {ShaftPart{add_material(context, shaft_material(shaft.color, shaft.strength)),
                                  shaft.strength},
                       ShaftPart{add_material(context, shaft_material(shaft.color, glow_alpha)),
                                  glow_alpha},
                       ShaftPart{add_material(context, shaft_material(shaft.color, 1.0f)), 1.0f}},
            .phase = 2.4f * static_cast<float>(k)};
        const Entity beam = cmds.spawn(Name{fmt::format("shaft {}", k)},
                                       render::Mesh3d{add_mesh(context, beam_mesh(shaft, frame))},
                                       render::MeshMaterial3d{look.parts[0].material},
                                       render::NotShadowCaster{}, render::NotShadowReceiver{}, look)
                                .id();
        mark_piece(context.purpose, beam, cmds);

        const GlowShape glow = glow_shape(shaft);
        const Entity ground_glow =
            cmds.spawn(Name{fmt::format("shaft {} glow", k)},
                       render::Mesh3d{
                           add_mesh(context, soft_disc_mesh(glow.a, glow.b, glow.u, glow.v))},
                       render::MeshMaterial3d{look.parts[1].material},
                       at_point(frame.start + glm::vec3(0.0f, 0.04f, 0.0f)),
                       render::NotShadowCaster{}, render::NotShadowReceiver{})
                .id();
        mark_piece(context.purpose, ground_glow, cmds);

        for (std::uint32_t j = 0; j < shaft.motes; ++j) {
            const Mote mote = make_mote(shaft, frame, k, j);
            const MotePlace start = mote_at(mote, 0.0f);
            transform::Transform placed = at_point(start.translation);
            placed.scale = glm::vec3(start.scale);
            const Entity speck = cmds.spawn(Name{fmt::format("shaft {} mote", k)},
                                            render::Mesh3d{mote_mesh},
                                            render::MeshMaterial3d{look.parts[2].material}, placed,
                                            render::NotShadowCaster{}, render::NotShadowReceiver{},
                                            mote)
                                     .id();
            mark_piece(context.purpose, speck, cmds);
        }

        if (shaft.light) {
            const content::scenery::Light& light = *shaft.light;
            render::PointLight point;
            point.color =
                glm::vec3(render::srgb_color(light.color.r, light.color.g, light.color.b));
            point.intensity = light.intensity;
            point.range = light.range;
            // The lamp keeps its full intensity beside the light, because `glow_shafts` overwrites
            // the light's own value and needs the original to scale from.
            const Entity lamp =
                cmds.spawn(Name{fmt::format("shaft {} light", k)}, point,
                           at_point(frame.start + glm::vec3(0.0f, light.height, 0.0f)),
                           ShaftLamp{light.intensity})
                    .id();
            mark_piece(context.purpose, lamp, cmds);
        }
    }
}

void glow_shafts(Res<Time> time, Res<ShaftGlow> glow,
                 Query<const ShaftLamp&, render::PointLight&> lamps, Query<const ShaftLook&> looks,
                 ResMut<render::RenderWorld> world) {
    const float g = glow->glow;
    for (auto [lamp, light] : lamps) {
        const float intensity = lamp.intensity * g;
        if (light.get().intensity != intensity) {
            light->intensity = intensity;
        }
    }
    const float seconds = static_cast<float>(time->elapsed_secs());
    for (const ShaftLook& look : looks) {
        const float breath = beam_breath(look.phase, seconds);
        for (const ShaftPart& part : look.parts) {
            const render::StandardMaterial* material = world.get().materials.get(part.material);
            if (material == nullptr) {
                continue;
            }
            const float target = g * part.full_alpha * breath;
            const float alpha = material->base_color.a;
            // Changes under one 8-bit step are skipped to spare material writes. The second
            // condition lets a shaft go fully dark: at alpha 0.003 with target 0 the difference is
            // below 1/255, yet the zero is still written.
            if (std::abs(alpha - target) >= 1.0f / 255.0f || (target <= 0.0f && alpha > 0.0f)) {
                world->materials.get_mut(part.material)->base_color.a = std::max(target, 0.0f);
            }
        }
    }
}

void drift_motes(Res<Time> time,
                 Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
                 Query<const Mote&, transform::Transform&> motes) {
    const transform::GlobalTransform* camera = nullptr;
    for (const transform::GlobalTransform& placed : cameras) {
        camera = &placed;
        break;
    }
    // Without a world camera there is nothing to face, so the motes keep their last placement.
    if (camera == nullptr) {
        return;
    }
    // NOTE: a quarter turn about x stands the horizontal disc up to face the camera.
    const glm::mat3 axes(camera->matrix);
    // Normalising the columns removes any scale, since the conversion to a quaternion expects a
    // pure rotation. All motes share this one facing, parallel to the camera's view plane.
    const glm::quat turned = glm::quat_cast(
        glm::mat3(glm::normalize(axes[0]), glm::normalize(axes[1]), glm::normalize(axes[2])));
    const glm::quat facing = turned *
                             glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
    const float seconds = static_cast<float>(time->elapsed_secs());
    for (auto [mote, placed] : motes) {
        const MotePlace now = mote_at(mote, seconds);
        placed->translation = now.translation;
        placed->scale = glm::vec3(now.scale);
        placed->rotation = facing;
    }
}

}  // namespace vornhall::play::scenery
