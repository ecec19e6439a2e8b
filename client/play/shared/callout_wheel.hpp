#pragma once
// The callout wheel's state as every feature sees it: whether it is open, what it offers and
// where it points, its rate limiter, and whether a key press or click of this frame belongs to
// it. Other input features (the game menu's Escape, clicks on unit frames, picking and
// targeting in the world) act only while `is_idle()`, so a press the wheel used does nothing
// else. The callouts plugin keeps the resource.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/clock.hpp"

namespace vornhall::play {

/// The kind of a wheel choice (one byte; values above 4 are never offered).
enum class CalloutKind : std::uint8_t {
    Danger = 0,
    Attack = 1,
    Assist = 2,
    OutOfMana = 3,
    Controlled = 4,
};

/// An arena point in centimetres: x east, y north, height.
struct PingPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t height = 0;
    bool operator==(const PingPoint&) const = default;
};

/// The opponent a ping lands on, with its position from the newest snapshot.
struct PingTarget {
    std::uint16_t unit = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t height = 0;
    /// The roster's name for it; empty when the roster has none.
    std::string name;
    bool operator==(const PingTarget&) const = default;
};

/// Three pings at once, then one more only after five quiet seconds since the last.
struct PingLimiter {
    /// When the limiter was made (monotonic).
    MonotonicClock::time_point started{};
    /// The last allowed ping, milliseconds since `started`; none before the first.
    std::optional<std::uint64_t> last_ms;
    /// The quiet time after the last ping that refills the burst.
    std::uint64_t window_ms = 5000;
    /// Pings left in the current burst.
    std::uint32_t tokens = 3;
    bool operator==(const PingLimiter&) const = default;
};

/// The callout wheel (resource; put back to its default when the world is left).
struct CalloutWheel {
    /// Whether the wheel is open; the fields up to `centre` mean something only then.
    bool is_open = false;
    /// The choice under the pointer, an index into `choices`.
    std::optional<std::size_t> hovered{};
    /// The offered callouts, clockwise from the top.
    std::vector<CalloutKind> choices{};
    /// The opponent near the ping point, found when the wheel opened.
    std::optional<PingTarget> target{};
    /// Where the ping lands, found when the wheel opened.
    std::optional<PingPoint> point{};
    /// The wheel's centre in interface units, y downwards.
    glm::vec2 centre{0.0f};
    /// Absent until the first ping is about to be sent.
    std::optional<PingLimiter> limiter{};
    /// The wheel was closed in this frame (let go, a click or a cancel).
    bool closed_now = false;
    /// A mouse button that went down while the wheel was open is not released yet.
    bool holding_mouse = false;

    /// Closed and no press of this frame belongs to the wheel: others may act.
    [[nodiscard]] bool is_idle() const noexcept {
        return !is_open && !closed_now && !holding_mouse;
    }
    /// Clears the open group, keeping the limiter and the flags.
    void close() noexcept {
        is_open = false;
        hovered.reset();
        choices.clear();
        target.reset();
        point.reset();
        centre = glm::vec2(0.0f);
    }
    bool operator==(const CalloutWheel&) const = default;
};

}  // namespace vornhall::play
