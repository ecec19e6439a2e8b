#pragma once
// The Download NPC's chatter: while a download offer exists, the town's Download NPC says a
// line every so often that points the player to the app, with a line of its own when the
// round-trip time to the game server is high. The counter and timer start again whenever the
// world is left. Also the fixed-width table cell of the town NPC pages and the leaderboard.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

namespace vornhall::play {

/// Inserts `Chatter`, says the lines in the town through the first town NPC in the Download
/// role (as its `NpcSays`) and resets the chatter on leaving the world.
struct DownloadPlugin {
    void build(ecs::App& app) const;
};

/// The chatter's progress (resource): lines said so far and when the next one is due (on the
/// `RealTime` clock); unset until the chatter first runs.
struct Chatter {
    std::uint64_t lines = 0;
    std::optional<std::chrono::nanoseconds> next_line;
    bool operator==(const Chatter&) const = default;
};

/// The first line comes this long after the chatter first runs.
inline constexpr std::chrono::seconds first_line_wait{20};
/// The wait after a general line.
inline constexpr std::chrono::seconds general_line_wait{120};
/// The wait after the ping line.
inline constexpr std::chrono::seconds ping_line_wait{45};
/// Round-trip times from this many seconds on get the ping line.
inline constexpr double high_round_trip = 0.15;

/// The line for a round-trip time and the number of lines said, and the wait after it.
struct ChatterLine {
    std::string text;
    std::chrono::seconds wait{0};
};
[[nodiscard]] ChatterLine choose_chatter_line(std::optional<double> round_trip,
                                              std::uint64_t lines_said);

/// Spawns a fixed-width table cell under `parent`: a node `width` logical pixels wide holding
/// `text` at `font_size` in `color` with a black shadow, at the start edge or, with
/// `is_end_aligned` (number columns), at the end edge. Neither node takes pointer hits.
void spawn_table_cell(ecs::Commands& cmds, ecs::Entity parent, std::string_view text,
                      float font_size, ui::Color color, float width, bool is_end_aligned);

}  // namespace vornhall::play
