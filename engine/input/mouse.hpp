#pragma once
// Mouse vocabulary: buttons, relative motion, wheel and the cursor's position.

#include <compare>
#include <cstdint>

#include <glm/vec2.hpp>

namespace vornhall::input {

/// A mouse button; `Other` buttons carry their number in `MouseButton::other`.
enum class MouseButtonKind : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

/// One mouse button.
struct MouseButton {
    MouseButtonKind kind = MouseButtonKind::Left;
    std::uint16_t other = 0;

    friend bool operator==(const MouseButton&, const MouseButton&) = default;
};

namespace mouse_buttons {
inline constexpr MouseButton left{MouseButtonKind::Left};
inline constexpr MouseButton right{MouseButtonKind::Right};
inline constexpr MouseButton middle{MouseButtonKind::Middle};
inline constexpr MouseButton back{MouseButtonKind::Back};
inline constexpr MouseButton forward{MouseButtonKind::Forward};
}  // namespace mouse_buttons

/// A mouse button went down or up.
struct MouseButtonInput {
    MouseButton button;
    bool pressed = true;
    std::uint32_t window = 0;
};

/// Raw relative motion of the mouse in physical pixels (also while the cursor is locked).
struct MouseMotion {
    glm::vec2 delta{0.0f};
};

/// Whether a wheel step is in lines (notched wheels) or pixels (touchpads).
enum class ScrollUnit : std::uint8_t { Line, Pixel };

/// The wheel moved; +y scrolls up (away from the user), +x to the right.
struct MouseWheel {
    ScrollUnit unit = ScrollUnit::Line;
    glm::vec2 delta{0.0f};
    std::uint32_t window = 0;
};

/// The cursor moved inside a window; position in physical pixels from the top left.
struct CursorMoved {
    glm::vec2 physical_position{0.0f};
    std::uint32_t window = 0;
};

/// The cursor entered a window.
struct CursorEntered {
    std::uint32_t window = 0;
};

/// The cursor left a window.
struct CursorLeft {
    std::uint32_t window = 0;
};

}  // namespace vornhall::input
