/*
 * Builds two concentric shells as vertex grids, one textured and one with a fading alpha, and
 * spawns them as entities that stay round the viewer. Both mesh builders push one ring of vertices
 * per elevation, bottom to top, and grid_indices joins neighbouring rings, so the push order
 * matters. spawn_sky gives each shell its own material and keeps the handle in the shell's
 * component. tint_outskirts finds the material to recolour through that handle, while
 * follow_camera_outskirts moves the shells by their transforms.
 */
#include "client/play/scenery/sky.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/underlay/underlay.hpp"
#include "client/play/scenery/ring_meshes.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "scenery";
constexpr float radians_per_degree = 0.017453292f;
constexpr float quarter_pi = 0.7853982f;
constexpr float half_pi = 1.5707964f;
constexpr float two_pi = 6.2831855f;
/// tan 55°: at the middle of a side the image spans 55° above and below the horizon.
constexpr float sky_image_reach = 1.4281479f;

/// The dome's ring elevations, degrees, bottom to top.
constexpr std::array<float, 25> dome_rings{-60, -45, -30, -20, -10, -5, 0,  4,  8,  12, 16, 20, 24,
                                           28,  32,  36,  40,  45,  50, 56, 63, 70, 78, 85, 90};
/// The haze's ring elevations (degrees) and alphas.
constexpr std::array<std::array<float, 2>, 7> haze_rings{
    {{-60, 1.0f}, {0, 1.0f}, {1.5f, 0.8f}, {3, 0.55f}, {5, 0.3f}, {8, 0.1f}, {12, 0.0f}}};

/// The sky image's coordinates at ring elevation `elevation` (degrees) and angle `theta`; the
/// closing vertex of a ring takes the end of the last side, not the start of the first.
[[nodiscard]] glm::vec2 dome_uv(float elevation, float theta, bool is_closing) {
    // Corner vertices lie exactly where two sides meet, so rounding alone could put them on
    // either; the nudge settles it. The closing vertex, at theta = 2π + π/4, gets w just under π/2
    // and so ends side 0, while the first vertex starts side 1.
    const float nudge = is_closing ? -0.0001f : 0.0001f;
    float w = std::fmod(theta + nudge + quarter_pi, two_pi);
    if (w < 0.0f) {
        w += two_pi;
    }
    // A tiny negative w can round to a full 2π in the addition above, which would count as a fifth
    // side.
    const float side = std::min(std::floor(w / half_pi), 3.0f);
    // The angle from the middle of the side, −45° to 45°, so its tangent runs from −1 to 1 across
    // a flat wall.
    const float t = w - side * half_pi - quarter_pi;
    float u = static_cast<float>((std::tan(static_cast<double>(t)) + 1.0) * 0.5);
    // Odd sides are mirrored so that u agrees where two sides meet and one vertex can serve both:
    // the first vertex starts side 1 at about 0.9999, and the closing one ends side 0 at the same
    // value.
    if (static_cast<int>(side) % 2 == 1) {
        u = 1.0f - u;
    }
    // At the 90° ring the tangent is huge and its sign hangs on rounding; stopping at 89° keeps it
    // positive.
    const float e = std::clamp(elevation, -89.0f, 89.0f) * radians_per_degree;
    // Dividing by cos(t) allows for the wall being farther away toward its corners. v is 0.5 at
    // the horizon and reaches 0 at 55° in the middle of a side, but already at about 45° at a
    // corner; above that the clamp repeats the image's edge.
    const float v = std::tan(e) / std::cos(t) / -sky_image_reach * 0.5f + 0.5f;
    return {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)};
}

}  // namespace

render::Mesh sky_dome_mesh() {
    render::Mesh mesh;
    for (const float elevation : dome_rings) {
        const float phi = elevation * radians_per_degree;
        for (std::uint32_t k = 0; k < ring_vertices; ++k) {
            // 0.015625 is 1/64, so the last of the 65 vertices returns to the first one's place
            // with its own image coordinates. The quarter turn puts this seam on a box corner, and
            // the other corners follow every 16 steps.
            const float theta = static_cast<float>(k) * two_pi * 0.015625f + quarter_pi;
            mesh.positions.push_back({std::cos(theta) * std::cos(phi) * sky_dome_radius,
                                      std::sin(phi) * sky_dome_radius,
                                      std::sin(theta) * std::cos(phi) * sky_dome_radius});
            mesh.uv0.push_back(dome_uv(elevation, theta, k == ring_vertices - 1));
        }
    }
    mesh.indices = grid_indices(static_cast<std::uint32_t>(dome_rings.size()));
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

render::Mesh horizon_haze_mesh() {
    render::Mesh mesh;
    for (const auto& [elevation, alpha] : haze_rings) {
        const float phi = elevation * radians_per_degree;
        for (std::uint32_t k = 0; k < ring_vertices; ++k) {
            const float theta = static_cast<float>(k) * two_pi * 0.015625f;
            mesh.positions.push_back({std::cos(theta) * std::cos(phi) * horizon_haze_radius,
                                      std::sin(phi) * horizon_haze_radius,
                                      std::sin(theta) * std::cos(phi) * horizon_haze_radius});
            // Alpha is interpolated between rings: halfway from the horizon to the 1.5° ring it is
            // about 0.9.
            mesh.colors.push_back({1.0f, 1.0f, 1.0f, alpha});
        }
    }
    mesh.indices = grid_indices(static_cast<std::uint32_t>(haze_rings.size()));
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

void spawn_sky(const std::optional<content::scenery::Sky>& sky, PieceContext& context,
               Commands& cmds) {
    if (!sky) {
        return;
    }
    // NOTE: the entry's kind is not looked at: whatever file the sky names is loaded.
    const wc3::ManifestFile* file =
        wc3::find_by_name_key(context.assets->manifest.files, sky->texture);
    // Returning before any material or mesh is added leaves nothing half built.
    if (file == nullptr) {
        log::warn(log_module, "the sky's texture {} isn't in the assets", sky->texture);
        return;
    }
    render::StandardMaterial dome;
    dome.base_color = render::srgb_color(sky->tint.r, sky->tint.g, sky->tint.b);
    dome.base_color_texture = load_image(context, file->path);
    dome.unlit = true;
    dome.fog_enabled = false;
    // The camera stands inside the shell, so both faces are drawn and the triangles' winding
    // doesn't matter.
    dome.cull_mode = render::CullMode::None;
    const render::Handle<render::StandardMaterial> dome_material = add_material(context, dome);
    const Entity sky_entity =
        cmds.spawn(Name{"sky"},
                   SkyDome{dome_material, glm::vec3(sky->tint.r, sky->tint.g, sky->tint.b),
                           glm::vec3(1.0f)},
                   render::Mesh3d{add_mesh(context, sky_dome_mesh())},
                   render::MeshMaterial3d{dome_material}, transform::Transform{},
                   render::NotShadowCaster{}, render::NotShadowReceiver{})
            .id();
    mark_piece(context.purpose, sky_entity, cmds);

    render::StandardMaterial haze;
    // Black is only a start value until tint_outskirts sets the clear colour.
    haze.base_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    haze.unlit = true;
    haze.fog_enabled = false;
    haze.cull_mode = render::CullMode::None;
    haze.alpha_mode.kind = render::AlphaModeKind::Blend;
    const render::Handle<render::StandardMaterial> haze_material = add_material(context, haze);
    const Entity haze_entity =
        cmds.spawn(Name{"horizon haze"}, HorizonHaze{haze_material}, base::Underlay{0},
                   render::Mesh3d{add_mesh(context, horizon_haze_mesh())},
                   render::MeshMaterial3d{haze_material}, transform::Transform{},
                   render::NotShadowCaster{}, render::NotShadowReceiver{})
            .id();
    mark_piece(context.purpose, haze_entity, cmds);
}

// --- Systems ---

void follow_camera_outskirts(
    Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
    Query<transform::Transform&, Or<With<SkyDome>, With<HorizonHaze>>> outskirts) {
    std::optional<glm::vec3> eye;
    int count = 0;
    for (const transform::GlobalTransform& camera : cameras) {
        eye = camera.translation();
        ++count;
    }
    // `eye` holds the last camera visited, so it is used only when there was exactly one, which
    // also guarantees that it has a value.
    if (count != 1) {
        return;
    }
    for (Mut<transform::Transform> placed : outskirts) {
        // A world position goes into a local transform here, which is the same place only while
        // the shells have no displaced parent.
        if (placed.get().translation != *eye) {
            placed->translation = *eye;
        }
    }
}

void tint_outskirts(Query<const SkyDome&> domes, Query<const HorizonHaze&> hazes,
                    ResMut<render::RenderWorld> world) {
    const glm::vec4 clear = world.get().settings.clear_color;
    for (const SkyDome& dome : domes) {
        // The factors are multiplied as sRGB values and converted once afterwards: a tint of 0.8
        // under a daylight of 0.5 becomes sRGB 0.4.
        const glm::vec3 c = dome.tint * dome.daylight_tint;
        const glm::vec4 wanted = render::srgb_color(c.r, c.g, c.b);
        if (const render::StandardMaterial* m = world.get().materials.get(dome.material);
            m != nullptr && m->base_color != wanted) {
            tint_material(world->materials, dome.material, wanted);
        }
    }
    for (const HorizonHaze& haze : hazes) {
        // The clear colour is compared and passed on as it is, without the sRGB conversion the
        // dome's tint gets.
        if (const render::StandardMaterial* m = world.get().materials.get(haze.material);
            m != nullptr && m->base_color != clear) {
            tint_material(world->materials, haze.material, clear);
        }
    }
}

}  // namespace vornhall::play::scenery
