#pragma once
// A short notice for the player, as a message: whatever needs to tell the player something
// (a feature, the settings' file check) writes a `Toast`, and the toolkit's toast column
// (toolkit/toast.hpp) shows it. Senders register the message themselves (registering twice is
// harmless), so a sender needs nothing of the column.

#include <cstdint>
#include <string>

namespace vornhall::base {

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

}  // namespace vornhall::base
