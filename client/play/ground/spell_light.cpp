/*
 * Fades lights that carry `Dying`, working each frame from the stored starting intensity so that
 * the factors do not compound.
 */
#include "client/play/ground/spell_light.hpp"

#include <algorithm>

#include "client/play/play_plugin.hpp"

namespace vornhall::play {

using namespace ecs;

void SpellLightPlugin::build(App& app) const {
    app.add_systems(Update, system(fade_dying_lights).in_set(PlaySet::Present));
}

float dying_factor(const Dying& dying) noexcept {
    // The negated test also catches a NaN duration.
    if (!(dying.duration > 0.0f)) {
        return 0.0f;
    }
    // With a duration of 2 and 1 elapsed, 0.5 is left and the factor is 0.25. Without the clamp, a
    // frame overshooting the end would square a negative share into a positive factor.
    const float left = std::max(0.0f, 1.0f - dying.elapsed / dying.duration);
    return left * left;
}

void fade_dying_lights(Query<Entity, Dying&, render::PointLight&> lights, Res<Time> time,
                       Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, dying, light] : lights) {
        if (!dying->started) {
            dying->start = light->intensity;
            dying->started = true;
        } else {
            dying->elapsed += dt;
        }
        const float factor = dying_factor(dying.get());
        light->intensity = dying->start * factor;
        if (factor <= 0.0f) {
            cmds.despawn(entity);
        }
    }
}

}  // namespace vornhall::play
