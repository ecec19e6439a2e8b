#pragma once
// Where watching a replay meets saving it as a video: the player's export choices, clip
// marks included, which live for the whole run so that they carry over from one replay and
// one export to the next, and the marker of a capture in progress.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornhall::play::replay {

/// The values of `ExportChoice::span`.
namespace export_span {
/// "Whole match".
inline constexpr std::uint8_t whole_match = 0;
/// "The clip": from the clip start to the clip end.
inline constexpr std::uint8_t clip = 1;
}  // namespace export_span

/// The player's export choices (resource, created once with these defaults, never reset).
struct ExportChoice {
    /// Clip start, replay seconds (default none).
    std::optional<double> clip_start;
    /// Clip end, replay seconds (default none).
    std::optional<double> clip_end;
    /// Frames a second, 30 or 60 (default 60).
    std::uint32_t fps = 60;
    /// The export window is open (default false).
    bool open = false;
    /// File choice: false "MP4", true "Under 10 MB" (default false).
    bool under_10_mb = false;
    /// Length choice, one of `export_span` (default "Whole match").
    std::uint8_t span = export_span::whole_match;
    /// Interface choice: true "Shown", false "Hidden" (default true).
    bool hud = true;
    /// Size choice, an index into `export_sizes` (default 0, "1080p").
    std::uint8_t size = 0;

    bool operator==(const ExportChoice&) const = default;
};

/// Present while a video export takes frames (resource without fields).
struct SavingVideo {};

/// One size choice: its label and its frame as the table holds it.
struct ExportSize {
    std::string_view label;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The size choices by `ExportChoice::size`. "Vertical" holds the 1080p frame; it is turned
/// on its side wherever it is used (`export_frame_size`).
inline constexpr std::array<ExportSize, 4> export_sizes = {{
    {"1080p", 1920, 1080},
    {"1440p", 2560, 1440},
    {"4K", 3840, 2160},
    {"Vertical", 1920, 1080},
}};

/// The size value of "Vertical".
inline constexpr std::uint8_t vertical_size = 3;

/// A video frame's width and height in pixels.
struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const FrameSize&) const = default;
};

/// The frame of size choice `size`: width and height swapped for "Vertical"; a value past the
/// table gives the 1080p frame.
[[nodiscard]] constexpr FrameSize export_frame_size(std::uint8_t size) noexcept {
    const ExportSize& entry = size < export_sizes.size() ? export_sizes[size] : export_sizes[0];
    if (size == vertical_size) {
        return FrameSize{entry.height, entry.width};
    }
    return FrameSize{entry.width, entry.height};
}

}  // namespace vornhall::play::replay
