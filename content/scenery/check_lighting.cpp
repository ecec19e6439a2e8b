/*
 * Tests a lighting or a grade against fixed ranges and gives back an unchanged copy, and
 * separately reduces a lighting to one brightness number. `lighting_level` runs no check of its
 * own, so the ranges hold there only for a lighting that has passed `check_lighting`.
 */
#include "content/scenery/check_lighting.hpp"

#include <algorithm>
#include <cmath>

#include "content/scenery/check_support.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_non_negative;
using detail::is_positive;
using detail::is_within;

std::expected<Lighting, ContentError> check_lighting(const Lighting& lighting) {
    const Sun& sun = lighting.sun;
    // The elevation uses negated comparisons because 0 itself must fail, which an inclusive range
    // can't express, and because a NaN then fails too.
    if (!is_within(sun.color, 0.0f, 1.0f) || !(sun.elevation_degrees > 0.0f) ||
        !(sun.elevation_degrees <= 90.0f) || !is_positive(sun.illuminance) ||
        !std::isfinite(sun.azimuth_degrees)) {
        return invalid("scenery sun",
                       "a color in 0..1, positive illuminance, and an elevation in (0, 90]");
    }
    const Ambient& ambient = lighting.ambient;
    if (!is_within(ambient.color, 0.0f, 1.0f) || !is_non_negative(ambient.brightness)) {
        return invalid("scenery ambient light", "a color in 0..1 and a non-negative brightness");
    }
    // A lighting without fog skips this test and passes.
    if (lighting.fog &&
        (!is_within(lighting.fog->color, 0.0f, 1.0f) || !is_positive(lighting.fog->visibility))) {
        return invalid("scenery fog", "a color in 0..1 and a positive visibility");
    }
    return lighting;
}

std::expected<Grade, ContentError> check_grade(const Grade& grade) {
    const bool fits =
        is_within(grade.exposure, -4.0f, 4.0f) && is_within(grade.temperature, -1.0f, 1.0f) &&
        is_within(grade.tint, -1.0f, 1.0f) && is_within(grade.saturation, 0.0f, 3.0f) &&
        is_within(grade.contrast, 0.0f, 3.0f) && is_within(grade.shadows, -0.5f, 0.5f) &&
        is_within(grade.highlights, 0.0f, 3.0f);
    if (!fits) {
        return invalid("scenery grade",
                       "exposure in -4..4, temperature and tint in -1..1, saturation, contrast "
                       "and highlights in 0..3, shadows in -0.5..0.5");
    }
    return grade;
}

namespace {

// The sRGB decoding curve (IEC 61966-2-1).
float linear_channel(float c) noexcept {
    // The short straight part covers the darkest values, the power curve the rest: 0.5 decodes to
    // about 0.214, and 1 stays 1.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Takes the largest channel, not a weighted sum, so (1, 0.5, 0) counts as fully bright.
float brightest_linear(Color color) noexcept {
    return std::max({linear_channel(color.r), linear_channel(color.g), linear_channel(color.b)});
}

}  // namespace

float lighting_level(const Lighting& lighting) noexcept {
    // The division by π below turns the sun's illuminance into the luminance of a white matte
    // surface facing it; the ambient brightness is added undivided. A white sun of 314.16 and a
    // white ambient of 10 give about 110.
    const float sun = brightest_linear(lighting.sun.color) * lighting.sun.illuminance;
    const float ambient = brightest_linear(lighting.ambient.color) * lighting.ambient.brightness;
    return sun / 3.1415927f + ambient;
}

}  // namespace vornhall::content::scenery
