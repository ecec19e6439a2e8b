#pragma once
// Short notices: any feature shows one by writing a `Toast` message, which the toast column
// shows for its seconds in the look of its kind. Senders register the message themselves
// (registering twice is harmless); until the toast column is added, nobody shows them.

#include <cstdint>
#include <string>

namespace vornhall::play {

/// The tone of a notice: it chooses the text's colour (one byte).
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
    /// The line shown, unchanged.
    std::string text;
    /// Seconds of real time it stays before it fades (every sender gives 5).
    float seconds = 5.0f;
    /// Its tone (default `Info`).
    ToastKind kind = ToastKind::Info;

    bool operator==(const Toast&) const = default;
};

}  // namespace vornhall::play
