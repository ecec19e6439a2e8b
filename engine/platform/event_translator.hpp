#pragma once
// The state the platform layer carries from one window-system event to the next.

#include <cstdint>
#include <functional>

#include "engine/input/keyboard.hpp"

namespace vornhall::platform {

/// State carried between events: modifiers last reported and whether IME is composing.
struct SdlEventTranslator {
    input::Modifiers modifiers;
    bool composing = false;
    /// Physical pixels per SDL window coordinate of a window (1 when unknown).
    std::function<float(std::uint32_t window)> pixels_per_point;
};

}  // namespace vornhall::platform
