#pragma once
// Checks of a scenery's lighting and colour grade, and `lighting_level`, the brightness
// figure of a lighting that the scenery build gives its lightmapped surfaces.
//
// Failures are the invalid content error, "invalid {what}: {needs}":
//   scenery sun             a color in 0..1, positive illuminance, and an elevation in (0, 90]
//                           (an infinite azimuth fails here too)
//   scenery ambient light   a color in 0..1 and a non-negative brightness
//   scenery fog             a color in 0..1 and a positive visibility
//   scenery grade           exposure in -4..4, temperature and tint in -1..1, saturation,
//                           contrast and highlights in 0..3, shadows in -0.5..0.5
// Bounds are inclusive; a NaN fails wherever it stands.

#include <expected>

#include "content/error.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/surroundings.hpp"

namespace vornhall::content::scenery {

/// The lighting back, or the first failure of the sun, then the ambient light, then the fog.
[[nodiscard]] std::expected<Lighting, ContentError> check_lighting(const Lighting& lighting);

/// The grade back, or one error for any field out of its range.
[[nodiscard]] std::expected<Grade, ContentError> check_grade(const Grade& grade);

/// The brightest decoded sun channel × illuminance ÷ π plus the brightest decoded ambient
/// channel × brightness; channels are decoded from sRGB to linear light. The fog plays no
/// part. The default lighting gives 3464.79.
[[nodiscard]] float lighting_level(const Lighting& lighting) noexcept;

}  // namespace vornhall::content::scenery
