#pragma once
// The simulation's rate: the server steps every match 30 times a second, and every tick on
// the wire, in the pack and in the client counts those steps. The one place the rate is
// written; everything else derives from it (a tick's length, ticks in a minute).

#include <cstdint>

namespace vornhall::content {

/// A duration in simulation ticks, 30 a second.
using Ticks = std::uint32_t;

/// Simulation ticks in one second, for arithmetic on whole ticks (`ticks / tick_rate`).
inline constexpr Ticks tick_rate = 30;

/// Simulation ticks in one second, for times in seconds (`seconds * ticks_per_second`).
inline constexpr float ticks_per_second = static_cast<float>(tick_rate);

}  // namespace vornhall::content
