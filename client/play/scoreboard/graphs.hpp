#pragma once
// The scoreboard's graphs: the replay analysis' per-hero series, their damage and healing
// totals fitted to the final score (`Fitted`), plotted as damage done, healing done or health
// over the match's time (`Graph`) into one software-drawn 1040 × 400 picture shown at
// 520 × 200 px, with value and time labels, three pick buttons, a legend of every hero and a
// time cursor that follows the mouse over the plot.
//
// Index: Plugin · Resources · Components · Drawing

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/image.hpp"

#include "client/play/replay/analysis.hpp"
#include "client/play/scoreboard/scoreboard.hpp"

namespace vornhall::play::scoreboard {

// --- Plugin ---

/// Registers `Graph` and `Fitted`, and in `PlaySet::Present` after the scoreboard's table the
/// chain `fit_graphs`, `fill_graphs_panel`, `draw_graph`, `fill_legend`, `mark_graph_pick`,
/// `follow_plot_cursor`. Added by `ScoreboardPlugin`.
struct GraphsPlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// The series the graphs plot (resource; kept across matches).
struct Graph {
    /// 0 damage done, 1 healing done, 2 health (default 0).
    std::uint8_t choice = 0;
    bool operator==(const Graph&) const = default;
};

namespace graph_choice {
inline constexpr std::uint8_t damage = 0;
inline constexpr std::uint8_t healing = 1;
inline constexpr std::uint8_t health = 2;
}  // namespace graph_choice

/// The analysis with its damage and healing fitted to the final score (resource); empty until
/// the match has been read and after the analysis went.
struct Fitted {
    std::optional<replay::Analysis> analysis;
    bool operator==(const Fitted&) const = default;
};

/// The plot picture (resource, made by the first graphs panel and kept for the run).
struct PlotImage {
    asset::Handle<asset::Image> image;
    /// The graph choice the picture shows; 255 none (forces a redraw).
    std::uint8_t drawn = 255;
};

/// The plot picture's size in pixels.
inline constexpr std::uint32_t plot_width = 1040;
inline constexpr std::uint32_t plot_height = 400;

// --- Components ---

/// On a graphs panel or legend once filled (marker).
struct Filled {
    bool operator==(const Filled&) const = default;
};
/// A pick button: the graph choice it picks.
struct GraphPick {
    std::uint8_t choice = 0;
    bool operator==(const GraphPick&) const = default;
};
/// The plot frame (marker).
struct Plot {
    bool operator==(const Plot&) const = default;
};
/// A value-axis label: the fraction of the axis top it shows (1 or 0.5).
struct Scale {
    float fraction = 1.0f;
    bool operator==(const Scale&) const = default;
};
/// The time label at the axis' right end (marker).
struct AxisEnd {
    bool operator==(const AxisEnd&) const = default;
};
/// The overlay holding "Reading the match…" (marker).
struct ReadingNote {
    bool operator==(const ReadingNote&) const = default;
};
/// The time cursor line (marker).
struct TimeCursor {
    bool operator==(const TimeCursor&) const = default;
};
/// The legend box (marker).
struct Legend {
    bool operator==(const Legend&) const = default;
};
/// A legend value text: the index of its hero in `Fitted`.
struct LegendValue {
    std::size_t hero = 0;
    bool operator==(const LegendValue&) const = default;
};

// --- Drawing ---

/// An RGBA colour as bytes.
using Rgba = std::array<std::uint8_t, 4>;

/// Keeps `Fitted` a copy of `Analysis` whose damage and healing series end at the final
/// score's totals; rebuilt when either changes, empty without an analysis.
void fit_graphs(ecs::OptRes<replay::Analysis> analysis, ecs::Res<FinalScore> score,
                ecs::ResMut<Fitted> fitted);

/// Keeps of `analysis` the fight only: its series from the sample of the gates' opening (the
/// first such mark; the recording's start without one) to the sample at the fight's end, the
/// opening plus the length of `outcome` (the recording's end for a Solo Shuffle or without a
/// final score), and its `length` that span, so the time axis runs as the final score's
/// match length says.
void fit_to_fight(replay::Analysis& analysis, const MatchOutcome* outcome);

/// The hero's samples of `choice`: damage or healing (all present), or its health as stored.
[[nodiscard]] std::vector<std::optional<float>> series_of(const replay::HeroSeries& hero,
                                                          std::uint8_t choice);

/// Blends a round-capped segment of radius `r` from (x0, y0) to (x1, y1) over an RGBA8 canvas
/// of `width` × `height` (row-major bytes), antialiased by the distance to the segment.
void draw_segment(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height,
                  float x0, float y0, float x1, float y1, float r, Rgba colour);

/// The plot of `heroes` for `choice` over a match of `length` seconds: a fresh canvas of the
/// plot's size, its grid and every hero's line (the own hero last).
[[nodiscard]] std::vector<std::uint8_t> plot_canvas(std::span<const replay::HeroSeries> heroes,
                                                    double length, std::uint8_t choice);

/// The top of the value axis: 1 for health, else the largest sample and at least 1.
[[nodiscard]] float axis_top(std::span<const replay::HeroSeries> heroes, std::uint8_t choice);

/// The colour of hero `index` of `heroes`: cool for allies, warm for the others, by the
/// hero's rank on its side mod 5.
[[nodiscard]] Rgba hero_colour(std::span<const replay::HeroSeries> heroes, std::size_t index);

/// An amount on the graphs: "{:.2f}M" from a million, "{:.1f}K" from 10,000, else "{:.0f}".
[[nodiscard]] std::string graph_amount_text(float amount);

/// A value-axis label of `amount`: the amount text, but with one decimal for an amount between
/// 0 and 10 that is not whole (so no label above the zero line reads "0").
[[nodiscard]] std::string scale_label_text(float amount);

/// The end label of a match `length` seconds long: "m:ss" in whole seconds, the part of a
/// second cut as the final score's match length cuts it.
[[nodiscard]] std::string axis_end_text(double length);

}  // namespace vornhall::play::scoreboard
