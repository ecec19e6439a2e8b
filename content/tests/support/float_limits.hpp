#pragma once
// The two float values that the content checks refuse wherever a number must be finite.

#include <limits>

namespace vornhall::content::testing {

inline constexpr float inf = std::numeric_limits<float>::infinity();
inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();

}  // namespace vornhall::content::testing
