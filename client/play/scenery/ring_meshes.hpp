#pragma once
// Two small mesh makers: a flat disc whose alpha fades from its centre to its rim (a light
// shaft's motes and the glow it throws on the ground), and the index list shared by the
// ring-by-ring meshes of the sky dome and the horizon haze.

#include <cstdint>
#include <vector>

#include "engine/render/mesh.hpp"

namespace vornhall::play::scenery {

/// Vertices of one ring of a ring grid: 64 segments, the last vertex repeating the first.
inline constexpr std::uint32_t ring_vertices = 65;

/// A disc in the plane y = 0 about the origin with radii `a` and `b`, its `a` axis turned about
/// the vertical by the angle whose cosine and sine are `c` and `s` (c = 1, s = 0: along +x;
/// c = 0, s = 1: along −z). A centre and three rings of 32 vertices at 0.35, 0.7 and 1 of the
/// radii with alphas 1, 0.75, 0.3 and 0; normals up, white vertex colours, 160 triangles
/// facing up.
[[nodiscard]] render::Mesh soft_disc_mesh(float a, float b, float c, float s);

/// The triangles between `rows` rings of 65 vertices numbered ring after ring: for each ring r
/// below the last and segment j, (i, i + 65, i + 1) and (i + 1, i + 65, i + 66) with
/// i = 65 r + j; 384 × (rows − 1) indices (none for fewer than 2 rows).
[[nodiscard]] std::vector<std::uint32_t> grid_indices(std::uint32_t rows);

}  // namespace vornhall::play::scenery
