/*
 * Works out a day phase in [0, 1), blends the two rows of a day table around it, and writes the
 * result to the sun, ambient light, fog, sky, baked surfaces and grade. The table is rebuilt on
 * each run from the light held in TownDay; while that is empty, apply_daylight only returns the
 * lamp level and shaft glow to 1. flicker_lamps runs after it and multiplies in the level just
 * set. Several values are compared before they are written, so that an unchanged one is left
 * untouched.
 */
#include "client/play/scenery/daylight.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>

#include "engine/core/number.hpp"
#include "engine/core/unicode.hpp"

#include "client/play/shared/world_camera.hpp"
#include "content/scenery/queries.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;

namespace {

// Declared ahead because build names both systems before their definitions at the end.
void clear_town_day(Commands cmds);
void reset_lamp_level(Commands cmds);

/// The smallest step between two key rows.
constexpr float least_span = 1.1920929e-7f;
/// Differences within these count as none.
constexpr float exposure_cut_tolerance = 0.005f;
constexpr float daylight_tint_tolerance = 0.0001f;

}  // namespace

// The variable is read once, here, so changing it later has no effect on a running program. A text
// that does not parse leaves the override empty, just as an unset variable does.
void DaylightPlugin::build(App& app) const {
    const char* pinned = std::getenv(time_of_day_variable);
    app.insert_resource(TimeOfDayOverride{
        pinned != nullptr ? parse_time_of_day(pinned) : std::nullopt});
    app.insert_resource(ShaftGlow{})
        .insert_resource(TownDay{})
        .add_systems(OnExit{InWorld{}}, clear_town_day)
        .insert_resource(LampLevel{})
        .add_systems(OnExit{InWorld{}}, reset_lamp_level)
        .add_systems(Update,
                     chain(apply_daylight, flicker_lamps).run_if(state_exists<InWorld>()));
}

std::optional<float> parse_time_of_day(std::string_view text) noexcept {
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    // Infinities and NaN are refused before the wrap, since fmod would turn them into NaN.
    const std::optional<float> value = parse_f32(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    // fmod keeps the sign of its input, so a negative remainder is moved up by one day: 2.5 gives
    // 0.5, and -0.25 gives 0.75.
    float f = std::fmod(*value, 1.0f);
    if (f < 0.0f) {
        f += 1.0f;
    }
    // NOTE: a tiny negative value wraps to exactly 1, which is the next day's midnight.
    return f >= 1.0f ? 0.0f : f;
}

// Phase 0 is midnight and 0.5 midday, where the scenery's own sun, ambient light and haze apply
// unchanged. Rows must stay in rising phase order for day_at. The first and last rows match except
// for an azimuth 360° apart, so the day closes without a jump; azimuths keep rising past 360
// because wrapped ones would make the blend turn the sun backwards.
std::array<DayRow, 11> day_table(const TownLight& town) noexcept {
    const content::scenery::Lighting& light = town.lighting;
    const glm::vec3 sun{light.sun.color.r, light.sun.color.g, light.sun.color.b};
    const glm::vec3 ambient{light.ambient.color.r, light.ambient.color.g, light.ambient.color.b};
    const glm::vec3 haze = light.fog ? glm::vec3(light.fog->color.r, light.fog->color.g,
                                                 light.fog->color.b)
                                     : night_haze;
    const float el = light.sun.elevation_degrees;
    // Beside midday the sun stands no higher than 45°: a scenery elevation of 60 gives 45, 60, 45
    // over the three midday rows, while 30 gives 30 throughout.
    const float low_el = std::min(el, 45.0f);
    const glm::vec3 moon{0.8f, 0.87f, 1.0f};
    const glm::vec3 night_sky{0.34f, 0.4f, 0.78f};
    // clang-format off
    return {{
        {0.0f, moon, 0.35f, 180.0f, 40.0f, night_sky, 0.3f, {0.09f, 0.12f, 0.2f},
         1.8f, -0.05f, 0.88f},
        {0.2f, moon, 0.245f, 250.0f, 20.0f, night_sky, 0.32f, {0.12f, 0.12f, 0.2f},
         1.8f, -0.05f, 0.88f},
        {0.25f, {1.0f, 0.55f, 0.3f}, 0.08f, 285.0f, 2.0f, {0.78f, 0.66f, 0.6f}, 0.3f,
         {0.78f, 0.62f, 0.5f}, 1.5f, 0.0f, 1.0f},
        {0.3f, {1.0f, 0.75f, 0.5f}, 0.55f, 305.0f, 18.0f, {0.8f, 0.68f, 0.6f}, 0.6f,
         {0.85f, 0.65f, 0.5f}, 1.0f, 0.0f, 1.0f},
        {0.4f, sun, 0.9f, 335.0f, low_el, ambient, 0.9f, haze, 1.0f, 0.0f, 1.0f},
        {0.5f, sun, 1.0f, 360.0f, el, ambient, 1.0f, haze, 1.0f, 0.0f, 1.0f},
        {0.6f, sun, 0.9f, 385.0f, low_el, ambient, 0.9f, haze, 1.0f, 0.0f, 1.0f},
        {0.7f, {1.0f, 0.72f, 0.45f}, 0.55f, 415.0f, 18.0f, {0.82f, 0.66f, 0.55f}, 0.6f,
         {0.88f, 0.62f, 0.45f}, 1.0f, 0.0f, 1.0f},
        {0.75f, {1.0f, 0.55f, 0.3f}, 0.1f, 435.0f, 2.0f, {0.75f, 0.6f, 0.55f}, 0.28f,
         {0.76f, 0.56f, 0.44f}, 1.5f, 0.0f, 1.0f},
        {0.8f, moon, 0.245f, 470.0f, 25.0f, {0.35f, 0.4f, 0.62f}, 0.31f, {0.1f, 0.1f, 0.18f}, 1.8f,
         -0.05f, 0.88f},
        {1.0f, moon, 0.35f, 540.0f, 40.0f, night_sky, 0.3f, {0.09f, 0.12f, 0.2f},
         1.8f, -0.05f, 0.88f},
    }};
    // clang-format on
}

DayRow day_at(const std::array<DayRow, 11>& table, float phase) noexcept {
    std::size_t upper = table.size() - 1;
    // Finds the first inner row past the phase. The last row is the default, so a phase of 0.9
    // blends rows 0.8 and 1.0, and the search starts at 1 so that a lower row always exists.
    for (std::size_t i = 1; i + 1 < table.size(); ++i) {
        if (table[i].phase > phase) {
            upper = i;
            break;
        }
    }
    const DayRow& a = table[upper - 1];
    const DayRow& b = table[upper];
    const float c =
        std::clamp((phase - a.phase) / std::max(b.phase - a.phase, least_span), 0.0f, 1.0f);
    // Smoothstep eases in and out of each key row. For phase 0.22, between 0.2 and 0.25, c is 0.4
    // and t is 0.16 × 2.2 = 0.352, so the sun strength goes from 0.245 toward 0.08 and reaches
    // about 0.187.
    const float t = c * c * (3.0f - 2.0f * c);
    const auto mix = [t](auto from, auto to) { return from + (to - from) * t; };
    return DayRow{.phase = phase,
                  .sun_color = mix(a.sun_color, b.sun_color),
                  .sun_strength = mix(a.sun_strength, b.sun_strength),
                  .azimuth_offset = mix(a.azimuth_offset, b.azimuth_offset),
                  .elevation = mix(a.elevation, b.elevation),
                  .ambient_color = mix(a.ambient_color, b.ambient_color),
                  .ambient_strength = mix(a.ambient_strength, b.ambient_strength),
                  .haze = mix(a.haze, b.haze),
                  .lamp = mix(a.lamp, b.lamp),
                  .temperature_shift = mix(a.temperature_shift, b.temperature_shift),
                  .saturation_factor = mix(a.saturation_factor, b.saturation_factor)};
}

float current_day_phase(const TimeOfDayOverride& pinned, const base::LaunchOptions* options,
                        ClockSource& clock) {
    float value = 0.0f;
    if (pinned.phase) {
        value = *pinned.phase;
    } else if (options != nullptr && options->hour) {
        // The option is used as a fraction of a day, not as a clock hour: 0.5 is midday, while 6
        // wraps to 0, midnight.
        value = *options->hour;
    } else {
        value = content::scenery::day_phase(rain::unix_seconds(clock.wall()));
    }
    // The wrap covers all three sources, so day_at gets a phase in [0, 1) for any finite value.
    float p = std::fmod(value, 1.0f);
    if (p < 0.0f) {
        p += 1.0f;
    }
    return p >= 1.0f ? 0.0f : p;
}

void apply_daylight(DaylightClock sky_clock, DaylightScene scene, ResMut<render::RenderWorld> world,
                    DaylightLooks looks) {
    // Without a town the sun, fog and grade are not touched; only the two shared levels return to
    // their neutral 1.
    if (!sky_clock.town->town) {
        if (looks.glow.get().glow != 1.0f) {
            looks.glow->glow = 1.0f;
        }
        if (looks.lamps.get().level != 1.0f) {
            looks.lamps->level = 1.0f;
        }
        return;
    }
    const TownLight& light = *sky_clock.town->town;
    const float p =
        current_day_phase(*sky_clock.pinned, sky_clock.options ? &*sky_clock.options : nullptr,
                          *sky_clock.clock->clock);
    const DayRow day = day_at(day_table(light), p);
    // Rain is optional and clamped to [0, 1], so the factors below stay within their ranges. Full
    // rain leaves 45% of the sun's illuminance.
    const float r = sky_clock.raining ? std::clamp(sky_clock.raining->level, 0.0f, 1.0f) : 0.0f;

    // The table's azimuth is an offset from the scenery's own, so the sum can pass a full turn: at
    // midday 360 + 30 comes back to 30.
    float azimuth = std::fmod(day.azimuth_offset + light.lighting.sun.azimuth_degrees, 360.0f);
    if (azimuth < 0.0f) {
        azimuth += 360.0f;
    }
    const glm::vec3 sun_colour =
        glm::vec3(render::srgb_color(day.sun_color.r, day.sun_color.g, day.sun_color.b));
    const float illuminance =
        day.sun_strength * light.lighting.sun.illuminance * (1.0f - 0.55f * r);
    const transform::Transform placed = sun_transform(azimuth, day.elevation);
    const glm::vec3 direction = sun_direction(azimuth, day.elevation);
    for (auto [sun, at] : scene.suns) {
        sun->color = sun_colour;
        sun->illuminance = illuminance;
        // NOTE: the sun turns in steps, so the shadow map drawn along it is the same frame
        // after frame in between and the renderer keeps the still casters' depth; a direction
        // that is not a number is never within the step, so it is rewritten.
        if (!(glm::length(glm::normalize(sun.get().direction) - direction) < sun_step)) {
            sun->direction = direction;
            *at = placed;
        }
    }

    if (looks.lamps.get().level != day.lamp) {
        looks.lamps->level = day.lamp;
    }

    const float brightness = light.lighting.ambient.brightness;
    const float b = day.ambient_strength * brightness;
    if (scene.ambient) {
        scene.ambient->color = glm::vec3(
            render::srgb_color(day.ambient_color.r, day.ambient_color.g, day.ambient_color.b));
        scene.ambient->brightness = b;
    }

    // A scenery without fog keeps its fog, clear colour and sky tint as they are, even though its
    // table still carries a haze.
    if (light.lighting.fog) {
        const glm::vec4 haze = render::srgb_color(day.haze.r, day.haze.g, day.haze.b);
        for (Mut<render::DistanceFog> fog : scene.fogs) {
            fog->color = haze;
        }
        world->settings.clear_color = haze;
        const content::Color& f = light.lighting.fog->color;
        const glm::vec3 fog_colour{f.r, f.g, f.b};
        glm::vec3 q;
        for (int k = 0; k < 3; ++k) {
            // The tint is the haze relative to the scenery's fog, so at midday a channel of at
            // least 0.01 comes out as 1. At midnight, haze red 0.09 over fog red 0.6 gives 0.15.
            // The floor of 0.01 prevents division by zero, and the cap of 1.5 limits how far a
            // dark fog channel can brighten the sky.
            q[k] = std::clamp(day.haze[k] / std::max(fog_colour[k], 0.01f), 0.0f, 1.5f);
        }
        for (Mut<SkyDome> dome : scene.domes) {
            const glm::vec3 now = dome.get().daylight_tint;
            // Written as a negated "within tolerance", so a NaN tint counts as different and gets
            // replaced.
            const bool differs = !(std::abs(now.r - q.r) <= daylight_tint_tolerance &&
                                   std::abs(now.g - q.g) <= daylight_tint_tolerance &&
                                   std::abs(now.b - q.b) <= daylight_tint_tolerance);
            if (differs) {
                dome->daylight_tint = q;
            }
        }
    }

    // The brightness cancels out, leaving 1 minus the row's ambient strength: 0 at midday, 0.7 at
    // midnight. A brightness of zero gives full darkness rather than a division by zero.
    const float darkness = std::clamp(1.0f - b / std::max(brightness, least_span), 0.0f, 1.0f);
    // NOTE: a cut that is not a number is never within the tolerance, so it is rewritten.
    if (!(std::abs(looks.baked.get().exposure_cut - darkness) <= exposure_cut_tolerance)) {
        // The comparison is with the value last written, so slow drift adds up until it passes the
        // tolerance: from 0.300, a cut of 0.304 is held back and 0.306 is written.
        looks.baked->exposure_cut = darkness;
    }
    // Reaches full glow at the midnight darkness of 0.7: midday gives 0.3, a darkness of 0.1 gives
    // 0.4, and anything from 0.7 up gives 1.
    const float shaft = 0.3f + 0.7f * std::min(1.0f, darkness / 0.7f);
    if (looks.glow.get().glow != shaft) {
        looks.glow->glow = shaft;
    }

    const content::scenery::Grade& g = light.grade;
    // Built from the scenery's grade each time, not from the current one, so the shifts never pile
    // up. At midnight in full rain the saturation is 0.88 × 0.8 = 0.704 of the scenery's.
    const WorldGrade wanted{
        .exposure = g.exposure - 0.2f * r,
        .temperature = std::clamp(g.temperature + day.temperature_shift, -1.0f, 1.0f),
        .tint = g.tint,
        .saturation = g.saturation * day.saturation_factor * (1.0f - 0.2f * r),
        .contrast = g.contrast,
        .shadows = g.shadows,
        .highlights = g.highlights};
    if (!(looks.grade.get() == wanted)) {
        *looks.grade = wanted;
    }
}

LampFlicker lamp_flicker(const Lamp& lamp, float seconds) noexcept {
    // The lamp's phase shifts its time, so lamps with different phases do not pulse together.
    const float s = lamp.phase + seconds;
    if (!lamp.flame) {
        return LampFlicker{.factor = 1.0f + 0.05f * std::sin(0.9f * s),
                           .translation = lamp.position};
    }
    // The weights 0.5, 0.3 and 0.2 add up to 1, which keeps the sum in [-1, 1] and the flame's
    // factor in [0.75, 1.25].
    const float flicker = 0.5f * std::sin(2.1f * s) + 0.3f * std::sin(3.7f * s + 1.3f) +
                          0.2f * std::sin(5.9f * s + 2.1f);
    const glm::vec3 sway{std::sin(2.3f * s), std::sin(2.9f * s + 0.7f), std::sin(2.1f * s + 1.9f)};
    return LampFlicker{.factor = 1.0f + 0.25f * flicker,
                       .translation = lamp.position + 0.1f * sway};
}

void flicker_lamps(Res<Time> time, Res<LampLevel> level,
                   Query<const Lamp&, render::PointLight&, transform::Transform&> lamps) {
    const float seconds = static_cast<float>(time->elapsed_secs());
    for (auto [lamp, light, placed] : lamps) {
        const LampFlicker now = lamp_flicker(lamp, seconds);
        // Starts from the lamp's stored intensity and position on every run, so neither flicker
        // nor sway accumulates. At level 1.8 a flame peaks at 2.25 times its intensity.
        light->intensity = lamp.intensity * level->level * now.factor;
        placed->translation = now.translation;
    }
}

namespace {

// Replaces the resource with an empty one, so apply_daylight takes its early return until a town
// light is set again.
void clear_town_day(Commands cmds) { cmds.insert_resource(TownDay{}); }

void reset_lamp_level(Commands cmds) { cmds.insert_resource(LampLevel{}); }

}  // namespace

}  // namespace vornhall::play::scenery
