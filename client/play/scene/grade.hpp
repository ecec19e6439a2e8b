#pragma once
// The world's colour grade: the place's grade (`WorldGrade`, written by the arena scenery and
// the town's daylight), the death fade (`Mourning`, eased by the death feature) and the
// brightness setting become the colour grading of every world camera, written only when a
// value changes. Both resources go back to neutral whenever the world is left.

#include "engine/app/app.hpp"
#include "engine/render/post_process.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {

struct WorldCamera;

/// Adds `WorldGrade` and `Mourning` (kept when present) with their resets on leaving
/// `InWorld`, and `apply_world_grade` in PostUpdate. Needs `Settings`.
struct GradePlugin {
    void build(ecs::App& app) const;
};

/// The grade of the place shown (resource; neutral at start and after the world is left).
struct WorldGrade {
    /// Stops added to the exposure (default 0).
    float exposure = 0.0f;
    /// White-balance temperature, passed through (default 0).
    float temperature = 0.0f;
    /// White-balance tint, passed through (default 0).
    float tint = 0.0f;
    /// Factor on the colour saturation (default 1).
    float saturation = 1.0f;
    /// Power about 18 % grey; below 0.05 or not a number counts as 0.05 (default 1).
    float contrast = 1.0f;
    /// Lift added to the shadows (default 0).
    float shadows = 0.0f;
    /// Factor on the highlights' gain (default 1).
    float highlights = 1.0f;
    bool operator==(const WorldGrade&) const = default;
};

/// How much the world mourns the local hero (resource; resting value (1, 0)): the death
/// feature eases it after the hero dies and puts it back at once when the hero lives again.
struct Mourning {
    /// Factor on the grade's saturation (default 1).
    float saturation_scale = 1.0f;
    /// Stops added to the exposure (default 0).
    float exposure_shift = 0.0f;
    bool operator==(const Mourning&) const = default;
};

/// The brightness setting's lowest and highest effective values.
inline constexpr float least_brightness = 0.6f;
inline constexpr float most_brightness = 1.6f;

/// The camera grading of a place's grade, a mourning and a brightness setting: exposure
/// shifted by the mourning and by log2 of the brightness clamped to 0.6..1.6 (nothing for a
/// brightness that is not finite), post-saturation scaled by the mourning, and every section
/// a power of the contrast about 18 % grey (gamma 1/c, gain 0.18^((1 − c)/c)); the shadows
/// lifted by `shadows`, the highlights' gain scaled by `highlights`.
[[nodiscard]] render::ColorGrading world_grading(const WorldGrade& grade, const Mourning& mourning,
                                                 float brightness) noexcept;

/// Whether two gradings hold the same 22 values; a value that is not a number on either side
/// differs.
[[nodiscard]] bool same_grading(const render::ColorGrading& a,
                                const render::ColorGrading& b) noexcept;

/// PostUpdate: writes the grading of the current inputs on every world camera whose grading
/// differs, and queues it on a world camera that has none.
void apply_world_grade(
    ecs::Res<WorldGrade> grade, ecs::Res<Mourning> mourning, ecs::Res<Settings> settings,
    ecs::Query<ecs::Entity, render::ColorGrading*, ecs::With<WorldCamera>> cameras,
    ecs::Commands cmds);

}  // namespace vornhall::play
