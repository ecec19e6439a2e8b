#pragma once
// The height of the ground around an arena: the rolling hills and far ridge, or the
// crater walls, of a scenery's outskirts, lowered into basins under its pools.
//
// `PreparedGround` here holds exactly what this height reads; the scenery checks build it
// from a scenery and keep it for the scenery builder and the match client.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content {

/// How a crater's walls rise.
enum class CraterWalls : std::uint8_t {
    /// Steep, rugged walls (the default).
    Cliffs,
    /// Soft, rounded walls.
    Hills,
};

/// The walls' names as the scenery texts write them, in declared order.
inline constexpr std::array<std::string_view, 2> crater_walls_names = {"Cliffs", "Hills"};

/// Reads the bare name `Cliffs` or `Hills`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, CraterWalls& out);

/// A crater around the arena, metres.
struct PreparedCrater {
    /// Radius of its flat floor.
    float floor = 0.0f;
    /// Radius of its rim.
    float rim = 0.0f;
    /// Height of its walls.
    float height = 0.0f;
    CraterWalls walls = CraterWalls::Cliffs;
};

/// The outskirts' shape, metres.
struct PreparedOutskirts {
    float extent = 0.0f;
    float hill_height = 0.0f;
    float hill_rise = 0.0f;
    float hill_size = 0.0f;
    /// Default 0.
    float ridge_height = 0.0f;
    /// Default 1.
    float ridge_width = 1.0f;
    std::optional<PreparedCrater> crater{};
};

/// A pool of the scenery: its checked shape, its water surface and its depth, metres.
struct PreparedPool {
    ConvexShape shape;
    float surface = 0.0f;
    float depth = 0.0f;
};

/// What the ground height reads of a checked scenery.
struct PreparedGround {
    /// Corners a side of the painted square.
    std::uint32_t corners_per_side = 0;
    /// Side of one painted cell, metres.
    float cell_size = 0.0f;
    /// Absent: the terrain is flat at 0.
    std::optional<PreparedOutskirts> outskirts{};
    /// In the scenery's order.
    std::vector<PreparedPool> pools{};
};

/// The ground's height at p, metres. Allocates nothing.
[[nodiscard]] float outskirts_height_at(const PreparedGround& ground, Vec2 p) noexcept;

}  // namespace vornhall::content
