/*
 * Assembles a whole scenery in one pass: sun and fog first, then each kind of piece through one
 * shared `PieceContext`, and finally an entity that holds what the context kept. The context
 * carries the assets, the purpose and the exposure to the spawners and brings the baked surfaces
 * back for the caller. The helpers turn lighting angles and the fog's visibility into the
 * directions, rotation and density that the renderer's components take.
 */
#include "client/play/scenery/scenery.hpp"

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/obstacles.hpp"
#include "client/play/scenery/outskirts.hpp"
#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/shafts.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/walls.hpp"
#include "content/scenery/check_lighting.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::Lighting;

namespace {

/// Degrees to radians in single precision.
constexpr float radians_per_degree = 0.017453292f;
/// −ln 0.05: 5 % of the contrast is left at the fog's visibility.
constexpr float fog_contrast_log = 2.9957323f;

void spawn_sun(const Lighting& lighting, const SceneryOptions& options, Commands& cmds);
void set_fog(const Lighting& lighting, const SceneryOptions& options, Commands& cmds);
void set_ambient_and_clear(const Lighting& lighting, SceneryAssets& assets, Commands& cmds);

}  // namespace

BakedSurfaces build_scenery(Commands& cmds, const content::ZizorGeometry& map,
                            const content::scenery::CheckedScenery& scenery, SceneryAssets& assets,
                            const SceneryOptions& options) {
    spawn_sun(scenery.lighting, options, cmds);
    set_fog(scenery.lighting, options, cmds);
    // Ambient light and clear colour are shared by the whole world instead of belonging to a
    // marked entity, so a build for another purpose leaves them alone. The fog above needs no such
    // test, as it reaches only the cameras listed in the options.
    if (options.purpose == PiecePurpose::Match) {
        set_ambient_and_clear(scenery.lighting, assets, cmds);
    }
    PieceContext context;
    // The context only borrows the assets, and it lives no longer than this call.
    context.assets = &assets;
    context.arena = map.name;
    context.lightmap_exposure = content::scenery::lighting_level(scenery.lighting);
    context.purpose = options.purpose;
    context.bakes = true;
    context.wet = scenery.wet;

    spawn_ground_layers(scenery, context, cmds);
    spawn_grass(scenery, context, cmds);
    spawn_outskirts_ground(scenery, context, cmds);
    spawn_sky(scenery.sky, context, cmds);
    spawn_obstacle_looks(map, scenery, context, cmds);
    spawn_floor_looks(map, scenery, context, cmds);
    spawn_spikes(scenery, context, cmds);
    spawn_scenery_pieces(scenery, context, cmds);
    spawn_shafts(scenery, context, cmds);
    spawn_edge_wall(scenery, context, cmds);
    spawn_wall_runs(scenery, context, cmds);
    spawn_ceilings(scenery, context, cmds);
    spawn_placed_models(scenery, context, cmds);

    // Comes after the last spawner because `keep` is moved out of the context here, and
    // `baked_surfaces` just below. A new spawner that uses either belongs above this line.
    const Entity keep = cmds.spawn(Name{"scenery assets"}, std::move(context.keep)).id();
    mark_piece(options.purpose, keep, cmds);
    return BakedSurfaces{.materials = std::move(context.baked_surfaces),
                         .exposure = context.lightmap_exposure,
                         .exposure_cut = 0.0f,
                         .flat = false};
}

// Gives the way the light travels, away from the sun, as a unit vector. Azimuth runs
// counter-clockwise from the arena's +x: azimuth 90° and elevation 45° put the sun towards arena
// +y, and the light travels along (0, −0.707, 0.707).
glm::vec3 sun_direction(float azimuth_degrees, float elevation_degrees) noexcept {
    const float e = elevation_degrees * radians_per_degree;
    const float a = azimuth_degrees * radians_per_degree;
    return {-std::cos(e) * std::cos(a), -std::sin(e), std::cos(e) * std::sin(a)};
}

transform::Transform sun_transform(float azimuth_degrees, float elevation_degrees) noexcept {
    const glm::vec3 d = glm::normalize(sun_direction(azimuth_degrees, elevation_degrees));
    const float e = elevation_degrees * radians_per_degree;
    // With the sun almost overhead (above about 87.4°) the usual up vector is nearly parallel to z
    // and their cross product shrinks towards zero, so world −Z stands in for it.
    const glm::vec3 up = std::sin(e) > 0.999f ? glm::vec3(0.0f, 0.0f, -1.0f)
                                               : glm::vec3(0.0f, 1.0f, 0.0f);
    // NOTE: the light travels along the entity's −Z, so its Z axis points back at the sun.
    const glm::vec3 z = -d;
    const glm::vec3 x = glm::normalize(glm::cross(up, z));
    // Already of unit length, since z and x are perpendicular unit vectors; x, y and z form a
    // right-handed basis, as `quat_cast` needs a pure rotation.
    const glm::vec3 y = glm::cross(z, x);
    transform::Transform placed;
    placed.rotation = glm::quat_cast(glm::mat3(x, y, z));
    return placed;
}

// Solves exp(−(density × visibility)²) = 0.05 for the density, which comes to about 1.731 ÷
// visibility: 100 m gives 0.0173. The visibility must not be 0, which would make the density
// infinite.
float fog_density(float visibility) noexcept {
    return std::sqrt(fog_contrast_log / (visibility * visibility));
}

namespace {

void spawn_sun(const Lighting& lighting, const SceneryOptions& options, Commands& cmds) {
    const content::scenery::Sun& sun = lighting.sun;
    render::DirectionalLight light;
    light.color = glm::vec3(render::srgb_color(sun.color.r, sun.color.g, sun.color.b));
    light.illuminance = sun.illuminance;
    // The light's direction and the entity's transform come from the same two angles and must stay
    // in agreement; change them together.
    light.direction = sun_direction(sun.azimuth_degrees, sun.elevation_degrees);
    light.shadows_enabled = options.sun_shadows;
    light.shadow_depth_bias = 0.02f;
    light.shadow_normal_bias = 1.8f;
    light.shadow_distance = sun_shadow_distance;
    light.shadow_map_size = sun_shadow_map_size;
    const Entity entity = cmds.spawn(Name{"sun"}, Sun{}, light,
                                     sun_transform(sun.azimuth_degrees, sun.elevation_degrees))
                              .id();
    mark_piece(options.purpose, entity, cmds);
}

void set_fog(const Lighting& lighting, const SceneryOptions& options, Commands& cmds) {
    // Without fog in the lighting the cameras are not touched: nothing is inserted and nothing is
    // removed.
    if (!lighting.fog) {
        return;
    }
    const content::scenery::Fog& fog = *lighting.fog;
    render::DistanceFog distance;
    distance.color = render::srgb_color(fog.color.r, fog.color.g, fog.color.b);
    distance.directional_light_color = glm::vec4(0.0f);
    distance.directional_light_exponent = 8.0f;
    // `fog_density` is derived for this squared falloff; another falloff would need its own
    // formula.
    distance.falloff = render::FogFalloffKind::ExponentialSquared;
    distance.density = fog_density(fog.visibility);
    for (const Entity camera : options.fog_cameras) {
        cmds.entity(camera).insert(distance);
    }
}

void set_ambient_and_clear(const Lighting& lighting, SceneryAssets& assets, Commands& cmds) {
    const content::scenery::Ambient& ambient = lighting.ambient;
    cmds.insert_resource(render::AmbientLight{
        .color = glm::vec3(render::srgb_color(ambient.color.r, ambient.color.g, ambient.color.b)),
        .brightness = ambient.brightness});
    // The background gets the fog's colour through the same conversion as in `set_fog`, so distant
    // geometry fades into it without a visible edge. Without fog the clear colour keeps its
    // earlier value.
    if (lighting.fog) {
        const content::Color& fog = lighting.fog->color;
        assets.world.settings.clear_color = render::srgb_color(fog.r, fog.g, fog.b);
    }
}

}  // namespace

}  // namespace vornhall::play::scenery
