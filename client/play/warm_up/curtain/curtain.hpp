#pragma once
// The curtain's parts: the components of its interface tree (the arena's name, the team row
// and its seats, the status line, the warm-up bar, the tip), the lift's marker, the status
// texts, the 13 tips and the small pure steps the curtain's systems take each frame.
//
// The tree: a full-screen dark root (`Curtain`, fading out over 0.4 s when lifted) holding an
// upper half (the arena's name over the team row), the status line at the middle of the
// screen, a lower half (the bar with its percent, hidden unless the town warms up) and the
// tip 56 px above the bottom edge.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/color.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/key_bindings.hpp"
#include "content/ids.hpp"

namespace vornhall::play::warm_up {

// --- Tree ---

/// Marks the arena-name text.
struct CurtainZizor {
    bool operator==(const CurtainZizor&) const = default;
};

/// One hero shown on the team row.
struct CurtainSeat {
    std::string name;
    /// The hero's specialisation within its class.
    std::optional<std::uint8_t> spec;
    std::uint16_t unit = 0;
    content::ClassId class_id = 0;
    bool operator==(const CurtainSeat&) const = default;
};

/// The team row (component): the sides it shows, own side first; none until first built.
struct CurtainTeams {
    std::optional<std::pair<std::vector<CurtainSeat>, std::vector<CurtainSeat>>> teams;
    bool operator==(const CurtainTeams&) const = default;
};

/// Marks the status line.
struct CurtainLine {
    bool operator==(const CurtainLine&) const = default;
};

/// The warm-up bar's block (component): the highest share of pieces shown so far, 0 to 1.
struct CurtainBar {
    float fraction = 0.0f;
    bool operator==(const CurtainBar&) const = default;
};

/// Marks the bar's fill.
struct CurtainFill {
    bool operator==(const CurtainFill&) const = default;
};

/// Marks the bar's percent text.
struct CurtainPercent {
    bool operator==(const CurtainPercent&) const = default;
};

/// The tip text (component): the tip the curtain starts with and the real-time seconds its
/// turns count from.
struct CurtainTip {
    std::size_t first = 0;
    float since = 0.0f;
    bool operator==(const CurtainTip&) const = default;
};

/// On the curtain's root once its lift has begun.
struct Lifting {
    bool operator==(const Lifting&) const = default;
};

/// Behind an opaque curtain the world is drawn in its first frame, in the frame its units and
/// scenery turn ready, and, while they are not, once in this many frames.
inline constexpr std::uint32_t world_frames_first = 1;
inline constexpr std::uint32_t world_frame_interval = 8;

/// The status line on entering the town and a match.
inline constexpr std::string_view town_status = "Entering the town\u2026";
inline constexpr std::string_view arena_status = "Preparing the arena\u2026";

/// Seconds the curtain takes to fade out.
inline constexpr float lift_seconds = 0.4f;

namespace curtain_look {
inline constexpr ui::Color background = ui::srgba(0.05f, 0.06f, 0.08f, 1.0f);
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color status = ui::srgba(0.92f, 0.92f, 0.92f, 1.0f);
inline constexpr ui::Color muted = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
inline constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color track = ui::srgba(0.05f, 0.05f, 0.05f, 0.85f);
inline constexpr ui::Color fill = ui::srgba(0.95f, 0.75f, 0.2f, 1.0f);
inline constexpr ui::Color portrait_frame = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
inline constexpr ui::Color shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
}  // namespace curtain_look

// --- Bar ---

/// The percent text of a bar filled to `fraction`: "{}%" of floor(clamp(f, 0, 1) × 100).
[[nodiscard]] std::string bar_percent_text(float fraction);

/// The bar's new fraction: the highest of `fraction` and the share `shown` of `pieces` (a
/// `fraction` that is not a number gives way to the share).
[[nodiscard]] float raised_fraction(float fraction, std::size_t shown, std::size_t pieces) noexcept;

// --- Readiness ---

/// Seconds before a curtain lifts although the view isn't ready: in the town, in a match.
inline constexpr float town_time_out = 60.0f;
inline constexpr float match_time_out = 30.0f;
/// Seconds a ready match keeps both teams on the curtain during its preparation phase.
inline constexpr float teams_hold_seconds = 1.5f;
/// Smooth frames after which compiling no longer holds the curtain.
inline constexpr std::uint32_t smooth_frames_needed = 3;

/// "units {} s, scenery {} s, compiling {} s, warm-up {} s": each condition's last pending
/// moment after the curtain's start, one decimal.
[[nodiscard]] std::string readiness_detail(float started, float units_at, float scenery_at,
                                           float compiling_at, float warm_up_at);

// --- Tips ---

/// Seconds each tip shows.
inline constexpr float tip_seconds = 6.0f;
/// How many tips there are.
inline constexpr std::size_t tip_count = 13;

/// One tip: its template, each "{}" filled with the display text of one action's binding.
struct TipRow {
    std::string_view text;
    std::array<std::optional<BoundAction>, 3> keys{};
};

/// The tips in their fixed order.
extern const std::array<TipRow, tip_count> TIPS;

/// The row a curtain started at `first` at `since` shows at `now` (6 s a turn).
[[nodiscard]] std::size_t tip_row_at(std::size_t first, float since, float now) noexcept;

/// The text of tip `row` with the player's `keys`.
[[nodiscard]] std::string tip_text(std::size_t row, const KeyBindings& keys);

// --- Teams ---

/// What the team row remembers between frames: the classes whose portraits were on their way
/// when it was last built.
struct TeamRowMemory {
    std::vector<content::ClassId> waiting;
};

}  // namespace vornhall::play::warm_up
