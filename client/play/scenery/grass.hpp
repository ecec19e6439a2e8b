#pragma once
// Grass: tufts of blades scattered over the cells whose corners carry grassy tiles, thinner
// away from the grassy corners and clear of pools, merged into one mesh per 8 m square (a
// patch). Every draw comes from a generator seeded by the cell, so the grass is the same on
// every build and every client.

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/hash.hpp"
#include "engine/ecs/commands.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// Side of a grass patch, metres.
inline constexpr float grass_patch_size = 8.0f;

/// A patch of grass (component): its square of the ground in world x and z.
struct GrassPatch {
    /// Lower corner (x, z).
    glm::vec2 min{0.0f};
    /// Upper corner (x, z).
    glm::vec2 max{0.0f};
    /// Built for the world (shown and hidden by the grass system), not the warm-up stage.
    bool managed = false;
    bool operator==(const GrassPatch&) const = default;
};

/// The generator of the cell in column `column`, row `row`.
[[nodiscard]] SplitMix64 grass_generator(std::uint32_t column, std::uint32_t row) noexcept;

/// The next draw of a cell's generator: a float in [0, 1).
[[nodiscard]] float splitmix_draw(SplitMix64& generator) noexcept;

/// How many tufts a cell of side `cell_size` tries for its greatest corner density `density`:
/// cell_size × density × cell_size plus the generator's next draw, truncated (0 when negative).
[[nodiscard]] std::uint32_t grass_attempts(float cell_size, float density,
                                           SplitMix64& generator) noexcept;

/// Scatters the grass and spawns its patches; nothing when no tile has grass.
void spawn_grass(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                 ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
