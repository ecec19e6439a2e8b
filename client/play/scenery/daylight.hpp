#pragma once
// The town's day and night. A 40-minute day of the wall clock (or a phase pinned by the
// "KYR_TIME_OF_DAY" variable or the "hour" option) bends the town scenery's midday lighting
// along an eleven-row day table toward dawn, dusk and moonlight: the sun's direction (turned
// in steps under a shadow-map texel), colour and strength, the ambient light, the haze (fog,
// clear colour and the sky's daylight tint), the colour grade, the lightmaps' night dimming
// and two levels other features read, the lamps' and the light shafts'. Rain dims the sun and
// greys the grade. The arenas keep their scenery's fixed light. Right after it, the prop lamps
// burn at their intensity times the lamp level with a flicker of the frame clock: flames
// flicker and sway, other lamps only breathe.
//
//     app.add_plugins(DaylightPlugin{});   // added by the scenery plugin

#include <array>
#include <optional>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/shared/prelude.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/surroundings.hpp"

namespace vornhall::play::scenery {

/// Reads "KYR_TIME_OF_DAY" once and adds `TimeOfDayOverride`, `ShaftGlow`, `TownDay` and
/// `LampLevel` with their resets on leaving `InWorld`, and `apply_daylight` then
/// `flicker_lamps` in Update while `InWorld` exists.
struct DaylightPlugin {
    void build(ecs::App& app) const;
};

/// The environment variable that pins the town's day phase.
inline constexpr const char* time_of_day_variable = "KYR_TIME_OF_DAY";

/// The day phase pinned for the whole run by the environment (resource).
struct TimeOfDayOverride {
    std::optional<float> phase;
    bool operator==(const TimeOfDayOverride&) const = default;
};

/// The town's light copied from its scenery (Town and Hollow only).
struct TownLight {
    content::scenery::Lighting lighting;
    content::scenery::Grade grade;
    bool operator==(const TownLight&) const = default;
};

/// What the town's day and night start from (resource): the town's light while the world
/// shows Town or Hollow, else none; none again when the world is left.
struct TownDay {
    std::optional<TownLight> town;
    bool operator==(const TownDay&) const = default;
};

/// How bright the prop lamps burn (resource; 1 by day and in the arenas, 1.8 at night).
struct LampLevel {
    float level = 1.0f;
    bool operator==(const LampLevel&) const = default;
};

/// How strongly the light shafts glow (resource; 0.3 by day, 1 at night and in the arenas).
struct ShaftGlow {
    float glow = 1.0f;
    bool operator==(const ShaftGlow&) const = default;
};

/// A day phase from a text: a strict decimal 32-bit number, finite, wrapped into [0, 1);
/// none otherwise.
[[nodiscard]] std::optional<float> parse_time_of_day(std::string_view text) noexcept;

/// One row of the day table.
struct DayRow {
    float phase = 0.0f;
    glm::vec3 sun_color{1.0f};
    float sun_strength = 1.0f;
    float azimuth_offset = 0.0f;
    float elevation = 0.0f;
    glm::vec3 ambient_color{1.0f};
    float ambient_strength = 1.0f;
    glm::vec3 haze{1.0f};
    float lamp = 1.0f;
    float temperature_shift = 0.0f;
    float saturation_factor = 1.0f;
};

/// The haze colour that stands for a scenery without fog.
inline constexpr glm::vec3 night_haze{0.09f, 0.12f, 0.2f};

/// The day table of a town light: eleven rows, the midday ones from the scenery.
[[nodiscard]] std::array<DayRow, 11> day_table(const TownLight& town) noexcept;

/// The table's values at phase `phase` (in [0, 1)): a smoothstep between its two key rows.
[[nodiscard]] DayRow day_at(const std::array<DayRow, 11>& table, float phase) noexcept;

/// The phase shown now: the override, else the "hour" option, else the day of the clock.
[[nodiscard]] float current_day_phase(const TimeOfDayOverride& pinned,
                                      const base::LaunchOptions* options, ecs::ClockSource& clock);

/// How far the day's sun direction moves from the one shown before the sun takes it, radians
/// (0.1°).
///
/// A shadow moves across its receiver by the light's turn times the caster's distance from
/// it along the light. At the High shadow quality the map's 4096 texels span the bounding
/// sphere of the 60 m of view the shadows reach, some 150 m across, so a texel is 3.7 cm
/// (Medium 5.6 cm, Low 7.4 cm). The town's casters stand a few metres over their shadows:
/// with the sun above 25°, at most about 20 m along the light. A step of 0.1° moves such a
/// shadow by 3.5 cm, under a texel. By day the sun turns about 0.1° a second (at most 0.19°),
/// so it steps every second or so and the shadow map stands still in between; the moon turns
/// about 0.17° a second, and up to 0.7° in the twilights where it takes over from the sun.
inline constexpr float sun_step = 0.1f * 0.017453292f;

/// A lamp's light at one instant: its intensity factor and where it stands.
struct LampFlicker {
    /// Times `intensity` × `LampLevel`: 0.75 to 1.25 for a flame, 0.95 to 1.05 otherwise.
    float factor = 1.0f;
    /// The light's translation: within 0.1 m per axis of `position` for a flame, else it.
    glm::vec3 translation{0.0f};
    bool operator==(const LampFlicker&) const = default;
};

/// `lamp`'s flicker `seconds` after the application started (its phase is added here).
[[nodiscard]] LampFlicker lamp_flicker(const Lamp& lamp, float seconds) noexcept;

// --- Systems ---

/// What sets the hour and sky: the town's day, a pinned hour, the launch options and rain.
struct DaylightClock : ecs::ParamGroup {
    ecs::Res<TownDay> town;
    ecs::Res<TimeOfDayOverride> pinned;
    ecs::OptRes<base::LaunchOptions> options;
    ecs::OptRes<rain::Raining> raining;
    ecs::Res<ecs::TimeSource> clock;
};

/// The sun, the fogs, the sky domes and the ambient light.
struct DaylightScene : ecs::ParamGroup {
    ecs::Query<render::DirectionalLight&, transform::Transform&, ecs::With<Sun>,
               ecs::With<ecs::DespawnOnExit<InWorld>>>
        suns;
    ecs::Query<render::DistanceFog&, ecs::With<WorldCamera>> fogs;
    ecs::Query<SkyDome&> domes;
    ecs::OptResMut<render::AmbientLight> ambient;
};

/// What the light colours: baked surfaces, shafts, the grade and the lamps.
struct DaylightLooks : ecs::ParamGroup {
    ecs::ResMut<BakedSurfaces> baked;
    ecs::ResMut<ShaftGlow> glow;
    ecs::ResMut<WorldGrade> grade;
    ecs::ResMut<LampLevel> lamps;
};

/// Turns the day phase into the town's light and grade (see the file comment); in an arena it
/// only holds `LampLevel` and `ShaftGlow` at 1. Watched values are written only on change.
/// The sun's direction and rotation keep their value while the day's direction is less than
/// `sun_step` from the direction shown, and take the day's own when it is further.
void apply_daylight(DaylightClock sky_clock, DaylightScene scene,
                    ecs::ResMut<render::RenderWorld> world, DaylightLooks looks);

/// Sets every lamp's point light to `intensity` × `LampLevel` × its flicker and its translation
/// to its sway, every frame (rotation and scale stay). Runs right after `apply_daylight`.
void flicker_lamps(ecs::Res<ecs::Time> time, ecs::Res<LampLevel> level,
                   ecs::Query<const Lamp&, render::PointLight&, transform::Transform&> lamps);

}  // namespace vornhall::play::scenery
