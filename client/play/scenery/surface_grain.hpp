#pragma once
// The surface grain: one small grey noise image made at start-up, which the ground's
// materials carry in their occlusion slot. The fragment shader's grain patch reads it in world
// space and modulates the base colour with it close to the camera (fully within 8 m, not at
// all beyond 18 m). It is made only when that patch is in place (`GrainPatched`); without it
// the scenery is built without grain.

#include <cstdint>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_world.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"

namespace vornhall::play::scenery {

/// Side of the grain image, texels.
inline constexpr std::uint32_t grain_size = 256;

/// One octave of tileable value noise at texel (`x`, `y`): cells of `cell` texels, a lattice
/// of `period` cells a side that wraps, hashed with `seed`; a value in [0, 1).
[[nodiscard]] float grain_octave(std::uint32_t x, std::uint32_t y, std::uint32_t cell,
                                 std::uint32_t period, std::uint32_t seed) noexcept;

/// The grain's noise value of every texel before it is scaled, rows of y first.
[[nodiscard]] std::vector<float> grain_noise();

/// The grain image: 256 × 256 linear RGBA8, grey = the noise scaled to a standard deviation of
/// 0.2 around 0.5 (clamped), alpha 255, with its full mip chain, for the renderer only.
[[nodiscard]] render::Image make_grain_image();

// --- Systems ---

/// At start-up, when `GrainPatched` is there: adds the grain image to the render world and
/// queues the insertion of `SurfaceGrain`; nothing otherwise.
void make_surface_grain(ecs::OptRes<base::GrainPatched> patched,
                        ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

}  // namespace vornhall::play::scenery
