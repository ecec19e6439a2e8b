#pragma once
// Building an arena's scenery: `build_scenery` turns a checked scenery into the 3D world in a
// fixed order (the sun, the fog on the cameras, the ambient light and clear colour, then the
// pieces: ground tile layers, grass, outskirts ground, sky, obstacle and floor looks, spikes,
// the small pieces, shafts, walls, ceilings and models) and gives back the materials that
// carry baked light.
//
//   BakedSurfaces baked = build_scenery(cmds, map, checked, assets,
//                                       {.fog_cameras = cameras, .purpose = PiecePurpose::Match});
//
// Everything it spawns goes through the command queue; meshes and materials go into the
// render world at once. It cannot fail: a texture the manifest lacks costs only its piece.

#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/render/light.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/baked_surfaces.hpp"
#include "content/scenery/checked.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::play::scenery {

/// How a scenery is built.
struct SceneryOptions {
    /// The cameras that receive the scenery's fog (for a match: every 3D camera).
    std::vector<ecs::Entity> fog_cameras{};
    /// Every piece's purpose.
    PiecePurpose purpose = PiecePurpose::Match;
    /// Whether the sun casts shadows (default true).
    bool sun_shadows = true;
};

/// Marks the scenery's sun.
struct Sun {
    bool operator==(const Sun&) const = default;
};

/// The sun's shadows reach this far from the camera, metres.
inline constexpr float sun_shadow_distance = 60.0f;
/// The sun's shadow map side, texels.
inline constexpr int sun_shadow_map_size = 4096;

/// Builds `scenery` for the arena `map` into the world.
BakedSurfaces build_scenery(ecs::Commands& cmds, const content::ZizorGeometry& map,
                            const content::scenery::CheckedScenery& scenery, SceneryAssets& assets,
                            const SceneryOptions& options);

/// The direction the sunlight travels for an azimuth and elevation in degrees (x east, y up,
/// z south): the sun at azimuth 0 stands in the east and its light travels toward −x.
[[nodiscard]] glm::vec3 sun_direction(float azimuth_degrees, float elevation_degrees) noexcept;

/// The sun entity's transform: at the origin, looking along the light's direction, with the
/// up vector (0, 0, −1) when the sun stands almost overhead (sin e > 0.999), else (0, 1, 0).
[[nodiscard]] transform::Transform sun_transform(float azimuth_degrees,
                                                 float elevation_degrees) noexcept;

/// The exponential-squared density that leaves 5 % of the contrast at `visibility` metres.
[[nodiscard]] float fog_density(float visibility) noexcept;

}  // namespace vornhall::play::scenery
