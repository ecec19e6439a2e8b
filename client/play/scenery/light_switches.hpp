#pragma once
// The player's lighting settings applied to the scenery while the world exists: the Shadows
// setting turns every directional light's shadows on or off and sizes each sun's shadow map
// and reach; the Baked lighting setting shows or hides the scenery's lightmaps, letting the
// ambient light light those surfaces instead. Both write only real changes, so a steady
// frame marks nothing.

#include <cstdint>

#include "engine/app/app.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/scenery/scenery.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play::scenery {

/// A shadow quality's shadow map side and reach.
struct ShadowReach {
    /// Shadow map width and height, texels.
    int map_size = sun_shadow_map_size;
    /// How far from the camera shadows are drawn, metres.
    float distance = sun_shadow_distance;
    bool operator==(const ShadowReach&) const = default;
};

/// Off and Low 1024 texels and 30 m, Medium 2048 and 45 m, High 4096 and 60 m.
[[nodiscard]] ShadowReach shadow_reach(ShadowQuality quality) noexcept;

/// A sun's distance within this of the wanted one counts as equal, metres.
inline constexpr float shadow_distance_tolerance = 0.01f;

/// Writes the shadow quality's map size and distance on every `Sun` whose size differs or
/// whose distance is more than 0.01 m off. It never turns shadows off (see
/// `apply_baked_light`).
void apply_shadow_quality(ecs::Res<Settings> settings,
                          ecs::Query<render::DirectionalLight&, ecs::With<Sun>> suns);

/// Turns every directional light's shadows on unless Shadows is Off; then, when Baked
/// lighting changed since it was last applied or `BakedSurfaces` changed, logs a change as
/// "baked light on" or "baked light off (flat ambient)", gives every listed material that
/// still exists the lightmap exposure (1 − exposure_cut) × exposure (0 while off), and lets
/// the ambient light light lightmapped surfaces exactly while off.
void apply_baked_light(ecs::Res<Settings> settings, ecs::ResMut<BakedSurfaces> baked,
                       ecs::ResMut<render::RenderWorld> world,
                       ecs::OptResMut<render::AmbientLight> ambient,
                       ecs::Query<render::DirectionalLight&> lights, ecs::Commands cmds);

}  // namespace vornhall::play::scenery
