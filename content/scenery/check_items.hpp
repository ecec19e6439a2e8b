#pragma once
// Checks of the single items of a scenery: spikes, tubes, decals, ledges, railings and
// light shafts, the surface of every built block and wall, a carried light, and
// `offset_outline`, which moves a closed outline outward for enclosure walls and ceilings.
//
// Each check takes one record and gives its checked form or the first failure, the invalid
// content error "invalid {what}: {needs}". The item checks name their own what text ("spike
// at (2.0, 0.5)", "tube from (0.0, 0.0)", "decal", "ledge", "railing", "shaft"); the surface
// and light checks take their caller's. Numbers are tested before texts, so an item with bad
// numbers and no texture reports the numbers.
//
// Over 0 means positive and finite; 0 or more admits either zero; a channel or strength
// "from 0 to 1" includes both ends. A NaN fails every test.

#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/pieces.hpp"
#include "content/scenery/surface.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Shared checks ---

/// Both side repeats over 0 ("side repeat must be positive"), then every tint channel from
/// 0 to 1 ("a tint's channels run from 0 to 1"), under `what`.
[[nodiscard]] std::expected<Surface, ContentError> check_surface(Surface surface,
                                                                 std::string_view what);

/// None passes as none. A light needs every colour channel from 0 to 1, intensity and range
/// over 0, a finite height and, when it has one, a flame over 0; else under `what`: "a light
/// needs a color in 0..1, positive intensity and range, and a positive flame size".
[[nodiscard]] std::expected<std::optional<Light>, ContentError> check_light(
    std::optional<Light> light, std::string_view what);

// --- Items ---

/// Finite position, elevation and facing, length, radius and point over 0 with the point
/// shorter than the length, a lean from 0 to 75 degrees; then a texture.
[[nodiscard]] std::expected<Spike, ContentError> check_spike(Spike spike);

/// Finite, different ends, a finite elevation and a radius over 0; then a texture; then,
/// with a rim, a width over 0, a depth over 0 and at most the tube's length, and a texture.
[[nodiscard]] std::expected<Tube, ContentError> check_tube(Tube tube);

/// The shape through the map's shape check (its error passes unchanged), a finite elevation
/// and a band of 0 or more, a texture, tint channels from 0 to 1.
[[nodiscard]] std::expected<CheckedDecal, ContentError> check_decal(Decal decal);

/// Finite points, at least two, no two neighbours equal, a width over 0, a finite bottom
/// and a finite top above it; then the surface, under "ledge".
[[nodiscard]] std::expected<Ledge, ContentError> check_ledge(Ledge ledge);

/// Finite points and elevation, colour channels from 0 to 1, at least two points with no
/// two neighbours equal, height and spacing over 0.
[[nodiscard]] std::expected<Railing, ContentError> check_railing(Railing railing);

/// A finite foot, elevation and azimuth with an elevation angle from 1 to 90 degrees;
/// length, radius and spread over 0; colour and strength from 0 to 1; at most 200 motes;
/// then the light, under "shaft". The angles become the unit direction toward the light.
[[nodiscard]] std::expected<CheckedShaft, ContentError> check_shaft(Shaft shaft);

// --- Outlines ---

/// The closed outline moved by `distance` along each corner's bisector: outward for a
/// counter-clockwise outline and a positive distance. A corner moves by at most 4 ×
/// `distance`; a point with two zero-length edges stays. As many points as given.
[[nodiscard]] std::vector<Vec2> offset_outline(std::span<const Vec2> outline, float distance);

}  // namespace vornhall::content::scenery
