#pragma once
// Short notices: any feature shows one by writing a `Toast` message. The toast column, made at
// start-up and kept for the whole run, stacks the notices near the top of the window, each in
// the colour of its kind; a notice slides in, stays for its seconds of real time and fades
// out. At most four stay live: a fifth dismisses the oldest of the mildest kind.
// Senders register the message themselves too (registering twice is harmless).

#include <cstdint>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

namespace vornhall::play {

/// Registers `Toast`, spawns the column at start-up and runs `show_toasts` then
/// `expire_toasts` every frame, in every state (in no `PlaySet` phase).
struct ToastPlugin {
    void build(ecs::App& app) const;
};

/// The tone of a notice: it chooses the text's colour and the order of dismissal (one byte;
/// a value above `Bad` is drawn as `Bad` and dismissed after it).
enum class ToastKind : std::uint8_t {
    /// Neutral news.
    Info = 0,
    /// Something went well.
    Good = 1,
    /// A refusal, an error, a loss.
    Bad = 2,
};

/// A notice to show (message).
struct Toast {
    /// The line shown, unchanged (it wraps at word boundaries inside 420 units).
    std::string text;
    /// Seconds of real time it stays before it fades (most senders give 5; a notice that
    /// names a file gives 10).
    float seconds = 5.0f;
    /// Its tone (default `Info`).
    ToastKind kind = ToastKind::Info;

    bool operator==(const Toast&) const = default;
};

namespace toast {

/// Marks the root node of the toast column (component; exactly one exists).
struct Column {
    bool operator==(const Column&) const = default;
};

/// A toast's root node and how long it has left (component).
struct Showing {
    /// Seconds of real time left; at or below 0 the toast is being dismissed.
    float seconds_left = 0.0f;
    /// Copied from the message.
    ToastKind kind = ToastKind::Info;
    bool operator==(const Showing&) const = default;
};

/// The text colour of a kind (values above `Bad` take `Bad`'s).
[[nodiscard]] ui::Color kind_color(ToastKind kind) noexcept;

}  // namespace toast

}  // namespace vornhall::play
