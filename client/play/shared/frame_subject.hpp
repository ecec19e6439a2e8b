#pragma once
// Which unit a unit frame shows: a frame's subject (the player, the target, the target's
// target, the focus, teammate n, enemy n, the pet) and the one rule that turns a subject into
// a unit of the match. Every frame system, and the features that show a frame's unit
// elsewhere, resolve subjects through `resolve_frame_unit`, so its cases and tie-breaks are
// a contract: roster order decides every tie.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/play/shared/prelude.hpp"
#include "client/settings/hud_layout.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

/// The kinds of frame subjects, numbered as the frames store them.
enum class FrameKind : std::uint8_t {
    /// The local player's own unit.
    Player = 0,
    /// The unit in `Target`.
    Target = 1,
    /// The target's own target, as the newest snapshot tells.
    TargetOfTarget = 2,
    /// The unit in `Focus`.
    Focus = 3,
    /// Teammate n, in roster order.
    Party = 4,
    /// Enemy n, in roster order.
    Zizor = 5,
    /// The local player's pet.
    Pet = 6,
};

/// Which unit a frame shows: a kind, and for `Party` and `Zizor` the index n (0 otherwise).
struct FrameSubject {
    FrameKind kind = FrameKind::Player;
    std::size_t index = 0;
    bool operator==(const FrameSubject&) const = default;
};

/// The frame pressed with the primary button and not handled yet (resource; none at start and
/// again each time the world is left).
struct PressedFrame {
    std::optional<FrameSubject> subject;
    bool operator==(const PressedFrame&) const = default;
};

/// The HUD group a kind's frames belong to: 0 player (also the pet), 1 target (also the
/// target's target), 2 focus, 3 party, 4 arena.
[[nodiscard]] int frame_group(FrameKind kind) noexcept;

/// Whether a kind's frames use the small sizes: the target's target, the focus and the pet.
[[nodiscard]] bool is_compact(FrameKind kind) noexcept;

/// Whether a kind's frame body puts the portrait on the right: the target, the target's
/// target and the enemies.
[[nodiscard]] bool is_reversed(FrameKind kind) noexcept;

/// The movable HUD part of each group (index by `frame_group`).
[[nodiscard]] HudPart group_part(int group) noexcept;

/// The unit a subject shows in the match, or none. Not found whenever an input is missing: no
/// session, not in a world yet (also for `Target` and `Focus`), no roster, no snapshot, no
/// such teammate, enemy or pet, a target that has left the newest snapshot. A hero is a
/// roster entry with a class (a bot's hero counts); pets and totems never fill `Party` or
/// `Zizor`. Allocates nothing and changes nothing.
[[nodiscard]] std::optional<std::uint16_t> resolve_frame_unit(
    FrameSubject subject, const session::GameSession* session,
    std::optional<std::uint16_t> target, std::optional<std::uint16_t> focus) noexcept;

}  // namespace vornhall::play
