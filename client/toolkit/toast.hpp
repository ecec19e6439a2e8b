#pragma once
// Short notices: any feature shows one by writing a `Toast` message (base/toast_message.hpp).
// The toast column, made at start-up and kept for the whole run, stacks the notices near the top
// of the window, each in the colour of its kind; a notice slides in, stays for its seconds of
// real time and fades out. At most four stay live: a fifth dismisses the oldest of the mildest
// kind. Senders register the message themselves too (registering twice is harmless).

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "client/base/toast_message.hpp"

namespace vornhall::toolkit {

/// Registers `Toast` and `ToastPlace`, spawns the column at start-up and runs `show_toasts`,
/// `expire_toasts` and `place_toasts` every frame, in every state (in no `PlaySet` phase).
struct ToastPlugin {
    void build(ecs::App& app) const;
};

/// Where the toast column hangs (resource): `top` below the window's top edge, each toast at
/// most `max_width` wide. A screen that needs the band under the top free (the sign-in panel
/// stands there) puts its own while it is shown; changes move the toasts already shown too.
struct ToastPlace {
    /// Default 96: below the world's top row of frames.
    float top = 96.0f;
    /// Default 420.
    float max_width = 420.0f;
    bool operator==(const ToastPlace&) const = default;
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
    base::ToastKind kind = base::ToastKind::Info;
    bool operator==(const Showing&) const = default;
};

/// The text colour of a kind (values above `Bad` take `Bad`'s).
[[nodiscard]] ui::Color kind_color(base::ToastKind kind) noexcept;

}  // namespace toast

}  // namespace vornhall::toolkit
