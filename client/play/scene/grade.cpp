/*
 * Folds the place's grade, the mourning and the brightness setting into one camera grading,
 * compares it value by value with what each world camera holds, and writes it where they differ.
 * The calculation depends on its arguments alone, so it is done once per run and shared by the
 * cameras. Comparison flattens a grading into a plain array, which therefore has to list each
 * field that should trigger a write. Leaving the world queues fresh default resources, and the
 * next run that sees them brings the cameras back to neutral.
 */
#include "client/play/scene/grade.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "client/base/states.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void reset_world_grade(Commands cmds);
void reset_mourning(Commands cmds);

/// The contrast below which the curve would blow up.
constexpr float least_contrast = 0.05f;
/// The grey level the contrast curve keeps fixed.
constexpr float middle_grey = 0.18f;

std::array<float, 22> grading_values(const render::ColorGrading& grading) noexcept;

}  // namespace

void GradePlugin::build(App& app) const {
    app.init_resource<WorldGrade>()
        .add_systems(OnExit{InWorld{}}, reset_world_grade)
        .init_resource<Mourning>()
        .add_systems(OnExit{InWorld{}}, reset_mourning)
        .add_systems(PostUpdate, apply_world_grade);
}

render::ColorGrading world_grading(const WorldGrade& grade, const Mourning& mourning,
                                   float brightness) noexcept {
    // `std::max(NaN, x)` gives back the NaN, hence the separate test. The floor also keeps the
    // divisions by contrast below finite.
    const float contrast =
        std::isnan(grade.contrast) ? least_contrast : std::max(grade.contrast, least_contrast);
    // With this gain, (gain · x)^(1/gamma) leaves x = 0.18 in place. A contrast of 2 gives gamma
    // 0.5 and gain 2.357, and (2.357 · 0.18)² is 0.18 again; a contrast of 1 gives 1 and 1.
    const float gain = std::pow(middle_grey, (1.0f - contrast) / contrast);
    const float gamma = 1.0f / contrast;
    // Brightness becomes stops, so 1 adds 0, 0.6 about −0.74 and 1.6 about +0.68.
    const float brightness_stops =
        std::isfinite(brightness)
            ? std::log2(std::clamp(brightness, least_brightness, most_brightness))
            : 0.0f;
    render::ColorGrading made;
    made.global.exposure = (mourning.exposure_shift + grade.exposure) + brightness_stops;
    made.global.temperature = grade.temperature;
    made.global.tint = grade.tint;
    made.global.hue = 0.0f;
    made.global.post_saturation = mourning.saturation_scale * grade.saturation;
    made.global.midtones_range = {0.2f, 0.7f};
    // The loop overwrites whole sections, so the shadow lift and highlight gain must be set after
    // it.
    for (render::ColorGradingSection* section : {&made.shadows, &made.midtones, &made.highlights}) {
        *section = render::ColorGradingSection{1.0f, 1.0f, gamma, gain, 0.0f};
    }
    made.shadows.lift = grade.shadows;
    made.highlights.gain = gain * grade.highlights;
    return made;
}

bool same_grading(const render::ColorGrading& a, const render::ColorGrading& b) noexcept {
    const std::array<float, 22> left = grading_values(a);
    const std::array<float, 22> right = grading_values(b);
    // NOTE: a value that is not a number never equals anything, so it counts as changed.
    return std::ranges::equal(left, right);
}

void apply_world_grade(Res<WorldGrade> grade, Res<Mourning> mourning, Res<Settings> settings,
                       Query<Entity, render::ColorGrading*, With<WorldCamera>> cameras,
                       Commands cmds) {
    const render::ColorGrading wanted =
        world_grading(*grade, *mourning, settings->graphics.brightness);
    for (auto [camera, grading] : cameras) {
        // The query takes the grading as a pointer, so a camera without one still comes through
        // and gets it by command.
        if (!grading) {
            cmds.entity(camera).insert(wanted);
        } else if (!same_grading(grading.get(), wanted)) {
            *grading = wanted;
        }
    }
}

namespace {

void reset_world_grade(Commands cmds) { cmds.insert_resource(WorldGrade{}); }

void reset_mourning(Commands cmds) { cmds.insert_resource(Mourning{}); }

std::array<float, 22> grading_values(const render::ColorGrading& grading) noexcept {
    const render::ColorGradingGlobal& global = grading.global;
    std::array<float, 22> values{global.exposure,         global.temperature,
                                 global.tint,             global.hue,
                                 global.post_saturation,  global.midtones_range.x,
                                 global.midtones_range.y};
    // The seven global values fill 0 to 6, and three sections of five fill 7 to 21. A new field
    // needs a larger array here and in `same_grading`.
    std::size_t at = 7;
    for (const render::ColorGradingSection* section :
         {&grading.shadows, &grading.midtones, &grading.highlights}) {
        for (const float value : {section->saturation, section->contrast, section->gamma,
                                  section->gain, section->lift}) {
            values[at++] = value;
        }
    }
    return values;
}

}  // namespace

}  // namespace vornhall::play
