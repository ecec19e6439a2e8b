#pragma once
// How the checks read a spell's aim: whether there is a target unit to ask about.

#include "content/records/spells.hpp"

namespace vornhall::content {

/// Whether a spell aimed this way has a target unit (`Enemy`, `Ally` and `Any` do).
[[nodiscard]] constexpr bool has_target_unit(Targeting target) noexcept {
    return target == Targeting::Enemy || target == Targeting::Ally || target == Targeting::Any;
}

}  // namespace vornhall::content
