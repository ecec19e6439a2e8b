/*
 * Animates the brightness of spell lights and caps how many are shown. The three systems run as a
 * chain: rising lights are brightened, dying ones dimmed or despawned, and only then are the
 * lights ranked, so the ranking uses this frame's intensities. `Rising` and `Dying` hold each
 * light's own elapsed time. The limiter changes visibility alone, so a hidden light goes on rising
 * or fading and can reappear at the right brightness.
 */
#include "client/play/shared/spell_light.hpp"

#include <algorithm>
#include <compare>

#include "client/base/play_set.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {

using namespace ecs;

void SpellLightPlugin::build(App& app) const {
    app.add_systems(
        Update,
        chain(raise_spell_lights, fade_spell_lights, limit_spell_lights).in_set(PlaySet::Present));
}

// Smoothstep from 0 to the peak: a quarter of the way through the rise the light has about 0.16 of
// its peak, halfway exactly half. The clamp holds it at the peak if a frame overshoots.
float rising_intensity(const Rising& rising) noexcept {
    const float c = std::clamp(rising.elapsed / spell_light_rise_seconds, 0.0f, 1.0f);
    return rising.peak * c * c * (3.0f - 2.0f * c);
}

float dying_factor(const Dying& dying) noexcept {
    // Written as a negation so that NaN is caught along with zero and negative fades. The factor 0
    // makes such a light vanish at its first fade update, with no division by zero.
    if (!(dying.fade > 0.0f)) {
        return 0.0f;
    }
    // Squaring makes the light drop fast at first: halfway through the fade a quarter of the
    // intensity is left.
    const float left = std::max(1.0f - dying.elapsed / dying.fade, 0.0f);
    return left * left;
}

void raise_spell_lights(Query<Entity, Rising&, render::PointLight&> lights, Res<Time> time,
                        Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, rising, light] : lights) {
        rising->elapsed += dt;
        light->intensity = rising_intensity(rising.get());
        // The intensity was set just above, so the light keeps its full peak once the component is
        // gone.
        if (rising->elapsed >= spell_light_rise_seconds) {
            cmds.entity(entity).remove<Rising>();
        }
    }
}

void fade_spell_lights(Query<Entity, Dying&, render::PointLight&> lights, Res<Time> time,
                       OptRes<MomentLeft> moment, Commands cmds) {
    const float dt = time->delta_secs();
    const bool is_left = is_moment_left(moment ? &moment.get() : nullptr);
    for (auto [entity, dying, light] : lights) {
        // NOTE: a light of the moment a replay's jump left fades by the game's clock, which
        // stands while the replay is paused: it goes at once.
        if (is_left && dying->start) {
            cmds.despawn(entity);
            continue;
        }
        // The start is taken at the first fade update, so a light that dies partway through its
        // rise fades from the brightness it had reached, not from its peak.
        if (!dying->start) {
            dying->start = light->intensity;
        }
        dying->elapsed += dt;
        const float k = dying_factor(dying.get());
        if (k > 0.0f) {
            // Scales the stored start, not the current intensity, which would compound the factor
            // from frame to frame.
            light->intensity = *dying->start * k;
        } else {
            cmds.despawn(entity);
        }
    }
}

void limit_spell_lights(
    OptRes<Settings> settings,
    Query<Entity, const render::PointLight&, transform::Visibility&, With<SpellLight>> lights,
    Local<std::vector<std::pair<float, Entity>>> dimmed) {
    const bool is_lit = !settings || settings->graphics.spell_lighting;
    std::vector<std::pair<float, Entity>>& hidden = *dimmed;
    // The `Local` buffer survives between runs, so last frame's entries must go first.
    hidden.clear();
    if (is_lit) {
        for (auto [entity, light, visibility] : lights) {
            (void)visibility;
            hidden.emplace_back(light.intensity, entity);
        }
    }
    if (hidden.size() > MAX_SPELL_LIGHTS) {
        // NOTE: brightest first by a total order on the intensities; the first 16 stay shown
        // and the rest, kept sorted by entity, are looked up below.
        std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) {
            // A plain `>` would not be a valid ordering for `std::sort` if an intensity were NaN;
            // `strong_order` ranks such values too.
            return std::strong_order(a.first, b.first) > 0;
        });
        // From here the list holds only the surplus: of 20 lights, the 4 dimmest remain.
        hidden.erase(hidden.begin(), hidden.begin() + MAX_SPELL_LIGHTS);
        // The binary search below compares entities, so the list must be sorted the same way.
        std::sort(hidden.begin(), hidden.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
    } else {
        // Within the limit the list still holds all the lights and would hide them if it were not
        // emptied.
        hidden.clear();
    }
    for (auto [entity, light, visibility] : lights) {
        (void)light;
        // The 0.0 only fills the pair; the comparison looks at the entity alone.
        const bool is_dimmed =
            std::binary_search(hidden.begin(), hidden.end(), std::pair{0.0f, entity},
                               [](const auto& a, const auto& b) { return a.second < b.second; });
        const transform::Visibility::Mode mode = !is_lit || is_dimmed
                                                     ? transform::Visibility::Mode::Hidden
                                                     : transform::Visibility::Mode::Inherited;
        // Lights within the limit are set as well, which brings back those hidden in an earlier
        // frame.
        visibility.set_if_neq(transform::Visibility{mode});
    }
}

}  // namespace vornhall::play
