#pragma once
// Grass: tufts of blades scattered over the cells whose corners carry grassy tiles, thinner
// away from the grassy corners and clear of pools, merged into one mesh per 8 m square (a
// patch). Every draw comes from a generator seeded by the cell, so the grass is the same on
// every build and every client. Grass is drawn only near the world camera: patches farther
// than 24 m are hidden, and the renderer's vertex stage (the shader patch `grass_sway`) sinks
// the blades into the ground between 18 and 24 m and bends them in rolling gusts of wind.
// The "Grass" setting turns it all off.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/hash.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// Side of a grass patch, metres.
inline constexpr float grass_patch_size = 8.0f;
/// Patches at this distance from the world camera or farther are hidden, metres.
inline constexpr float grass_reach = 24.0f;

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

/// The distance on the ground from (`x`, `z`) to the patch's square (0 inside it).
[[nodiscard]] float grass_distance(const GrassPatch& patch, float x, float z) noexcept;

/// Where the vertex stage moves a vertex at world position `world` with vertex colour alpha
/// `mark` at shader time `time` seen from `camera` (the same sums as the shader patch, on the
/// CPU): unchanged below 1.5, else a blade vertex `mark` − 2 metres up, bent by the wind and
/// sunk by 1.2 times its height beyond 24 m.
[[nodiscard]] glm::vec3 lean_grass(glm::vec3 world, float mark, float time,
                                   glm::vec3 camera) noexcept;

// --- Systems ---

/// Shows every managed patch nearer than 24 m to the one world camera while the "Grass"
/// setting is on and hides the rest (all of them with no world camera or more than one);
/// visibility is written only when it changes. Unmanaged patches are left alone.
void show_near_grass(ecs::Res<Settings> settings,
                     ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
                     ecs::Query<const GrassPatch&, transform::Visibility&> patches);

}  // namespace vornhall::play::scenery
