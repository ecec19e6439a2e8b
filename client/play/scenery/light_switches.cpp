/*
 * Carries the player's graphics settings onto lights and lightmapped materials by comparing the
 * wanted state with the present one. Reads go through `get()` and mutable access waits until a
 * difference is found, which keeps change detection quiet. The two systems write different fields
 * of the directional lights, so neither relies on the other having run.
 */
#include "client/play/scenery/light_switches.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "scenery";

}  // namespace

ShadowReach shadow_reach(ShadowQuality quality) noexcept {
    switch (quality) {
    case ShadowQuality::Off:
    case ShadowQuality::Low:
        return {.map_size = 1024, .distance = 30.0f};
    case ShadowQuality::Medium:
        return {.map_size = 2048, .distance = 45.0f};
    case ShadowQuality::High:
        // High shares the return below, which also catches a value outside the enumerators.
        break;
    }
    return {.map_size = 4096, .distance = 60.0f};
}

void apply_shadow_quality(Res<Settings> settings,
                          Query<render::DirectionalLight&, With<Sun>> suns) {
    const ShadowReach wanted = shadow_reach(settings->graphics.shadows);
    for (Mut<render::DirectionalLight> light : suns) {
        const render::DirectionalLight& now = light.get();
        // NOTE: a distance that is not a number is never within the tolerance, so it is
        // rewritten.
        const bool is_near =
            std::abs(now.shadow_distance - wanted.distance) <= shadow_distance_tolerance;
        // Under Medium, a sun at 2048 texels and 45.005 m is left alone; at 45.02 m both fields
        // are rewritten.
        if (now.shadow_map_size == wanted.map_size && is_near) {
            continue;
        }
        light->shadow_map_size = wanted.map_size;
        light->shadow_distance = wanted.distance;
    }
}

void apply_baked_light(Res<Settings> settings, ResMut<BakedSurfaces> baked,
                       ResMut<render::RenderWorld> world, OptResMut<render::AmbientLight> ambient,
                       Query<render::DirectionalLight&> lights, Commands cmds) {
    // Done before the early return below, so a light spawned later still gets its shadow state
    // while the baked surfaces stay unchanged.
    const bool shadows = settings->graphics.shadows != ShadowQuality::Off;
    for (Mut<render::DirectionalLight> light : lights) {
        if (light.get().shadows_enabled != shadows) {
            light->shadows_enabled = shadows;
        }
    }

    const bool is_on = settings->graphics.baked_light;
    const bool flat = !is_on;
    const BakedSurfaces& surfaces = baked.get();
    const bool is_switched = surfaces.flat != flat;
    // The second test catches a changed surface list under an unchanged setting, whose materials
    // still need their exposure.
    if (!is_switched && !baked.is_changed()) {
        return;
    }
    if (is_switched) {
        log::info(log_module, "baked light {}", is_on ? "on" : "off (flat ambient)");
    }
    // NOTE: storing the state applied is no change of the surfaces: it must not make the
    // next frame apply them again.
    baked.bypass_change_detection().flat = flat;
    // With a cut of 0.25 and an exposure of 2, materials get 1.5.
    const float exposure = is_on ? (1.0f - surfaces.exposure_cut) * surfaces.exposure : 0.0f;
    for (const render::Handle<render::StandardMaterial> handle : surfaces.materials) {
        // A listed handle can outlive its material, and the `get_mut` result below is dereferenced
        // unchecked.
        if (world.get().materials.get(handle) == nullptr) {
            continue;
        }
        world->materials.get_mut(handle)->lightmap_exposure = exposure;
    }
    if (ambient) {
        ambient->lights_lightmapped = flat;
    } else {
        cmds.insert_resource(render::AmbientLight{.lights_lightmapped = flat});
    }
}

}  // namespace vornhall::play::scenery
