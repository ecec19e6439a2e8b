#pragma once
// The callout wheel as other features see it: whether it is idle and its two flags. The
// callout wheel keeps it up to date; until it does, the resource is absent and counts as an
// idle wheel.

#include <cstdint>

namespace vornhall::play {

/// The callout wheel's state (resource).
struct CalloutWheel {
    enum class State : std::uint8_t { Idle, Open };
    State state = State::Idle;
    /// The wheel's press is still in use.
    bool pressing = false;
    /// The wheel's release is still in use.
    bool releasing = false;

    /// Idle with both flags clear: presses elsewhere are free to act.
    [[nodiscard]] bool is_free() const noexcept {
        return state == State::Idle && !pressing && !releasing;
    }
    bool operator==(const CalloutWheel&) const = default;
};

}  // namespace vornhall::play
