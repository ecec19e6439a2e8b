#pragma once
// The sky: a textured dome 450 m round the viewer and, inside it, a horizon haze 405 m round
// that hides the dome's lower part and fades into the sky over the first 12° above the
// horizon. Both are spawned at the origin; `follow_camera_outskirts` keeps them on the world
// camera and `tint_outskirts` retints them (the dome tint × daylight, the haze the clear
// colour), each writing only what changed.

#include <optional>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/surroundings.hpp"

namespace vornhall::play::scenery {

/// The sky dome (component).
struct SkyDome {
    /// The dome's material, whose base colour the sky systems set.
    render::Handle<render::StandardMaterial> material;
    /// The scenery's sky tint.
    glm::vec3 tint{1.0f};
    /// The day's factor on the tint, (1, 1, 1) when spawned; the dome shows sRGB tint × this.
    glm::vec3 daylight_tint{1.0f};
};

/// The horizon haze (component).
struct HorizonHaze {
    /// The haze's material, which takes the clear colour.
    render::Handle<render::StandardMaterial> material;
};

/// Radius of the dome, metres.
inline constexpr float sky_dome_radius = 450.0f;
/// Radius of the haze, metres.
inline constexpr float horizon_haze_radius = 405.0f;

/// The dome: 25 rings of 65 vertices from −60° to 90°, positions and the sky image's UVs
/// (the image on the four sides of a box round the viewer), 9216 indices.
[[nodiscard]] render::Mesh sky_dome_mesh();

/// The haze: 7 rings of 65 vertices from −60° to 12°, white vertex colours whose alpha is 1 up
/// to the horizon and 0 from 12°, 2304 indices.
[[nodiscard]] render::Mesh horizon_haze_mesh();

/// Spawns the dome ("sky") and the haze ("horizon haze") when there is a sky whose texture the
/// manifest lists; warns and spawns neither when it does not.
void spawn_sky(const std::optional<content::scenery::Sky>& sky, PieceContext& context,
               ecs::Commands& cmds);

// --- Systems ---

/// Puts the dome and the haze on the world camera's position (height included); with no world
/// camera, or more than one, they stay where they are.
void follow_camera_outskirts(
    ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
    ecs::Query<transform::Transform&, ecs::Or<ecs::With<SkyDome>, ecs::With<HorizonHaze>>>
        outskirts);

/// Gives the dome's material the sRGB colour tint × daylight_tint (alpha 1) and the haze's the
/// clear colour, each only when it differs.
void tint_outskirts(ecs::Query<const SkyDome&> domes, ecs::Query<const HorizonHaze&> hazes,
                    ecs::ResMut<render::RenderWorld> world);

}  // namespace vornhall::play::scenery
