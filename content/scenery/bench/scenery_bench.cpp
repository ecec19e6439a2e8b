// Reading a scenery text the size of the largest built-in one (once per arena entered), the
// test text that writes every record, laying ground paint on the largest painted square the
// checks allow, and checking such a ground whole.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/tests/support/reference_image.hpp"

#include "content/scenery/builtin_scenery.hpp"
#include "content/scenery/check.hpp"
#include "content/scenery/check_ground.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "content/scenery/scenery.hpp"

namespace vornhall::content::scenery {
namespace {

/// A synthetic text shaped like the hollow's: 28 tiles on a grid of 105 rows of 105 corners
/// written as short runs, 17 obstacle looks, an edge with two rings, twelve wall runs and
/// about 500 props, every tenth with a light and seven of them town NPCs.
std::string largest_scenery_text() {
    // The text goes only to `parse_scenery`, so its names, such as obstacle "rock 3", need no map
    // that holds them.
    std::string text = "Scenery(\n    tiles: [\n";
    for (int t = 0; t < 28; ++t) {
        text += fmt::format(
            "        Tile(id: \"tile{}\", texture: "
            "\"war3.w3mod/tilesets/terrain/tile_{:02}.dds\"{}),\n",
            t, t,
            t % 4 == 0 ? ", grass: Some(Grass(color: (0.3, 0.45, 0.2), density: 3.5, height: 0.18))"
                       : "");
    }
    text += "    ],\n    cell_size: 2.0,\n    extent: 104.0,\n    grid: [\n";
    // An extent of 104 either side of the centre is 208 across; at 2.0 a cell that is 104 cells,
    // hence 105 corners each way. Change the extent or the cell size and the 105s here have to
    // follow.
    for (int row = 0; row < 105; ++row) {
        std::string line;
        int corners = 0;
        for (int run = 0; corners < 105; ++run) {
            // Run lengths go round a cycle of five between 1 and 5. Row 0 gets 1, 4, 2, 5, 3,
            // which add up to 15, and seven such rounds make 105. The `std::min` holds a row to
            // exactly 105 corners should the cycle ever stop fitting.
            const int count = std::min(1 + (row * 7 + run * 3) % 5, 105 - corners);
            // Row 0 begins `tile0 tile1*4 tile2*2`: a run of one is written without a count, and
            // an empty `line` marks the first run, which takes no leading space.
            line += fmt::format("{}tile{}{}", line.empty() ? "" : " ", (row + run) % 28,
                                count == 1 ? std::string() : fmt::format("*{}", count));
            corners += count;
        }
        text += "        \"" + line + "\",\n";
    }
    text += "    ],\n    paint: [\n";
    for (int p = 0; p < 20; ++p) {
        text += fmt::format(
            "        Circle(tile: \"tile{}\", center: ({:.3f}, {:.3f}), radius: {:.3f}),\n", p % 28,
            p * 4.1 - 40.0, 30.0 - p * 3.3, 2.0 + p * 0.25);
    }
    text += "    ],\n    obstacles: [\n";
    for (int o = 0; o < 17; ++o) {
        text += fmt::format(
            "        ObstacleLook(obstacle: \"rock {}\", height: 0.0, surface: (side_texture: "
            "Some(\"walls/rock.dds\"), side_repeat: (6.0, 1.0))),\n",
            o);
    }
    text +=
        "    ],\n    edge: Some(Edge(\n"
        "        wall: Some(Wall(radius: 60.0, thickness: 2.0, height: 6.0, surface: ())),\n"
        "        rings: [Ring(models: [\"torch.mdx\"], radius: 61.0, count: 32),\n"
        "                Ring(models: [\"banner_a.mdx\", \"banner_b.mdx\"], radius: 62.0, count: "
        "48)],\n"
        "        openings: [Opening(angle_degrees: 90.0, width_degrees: 16.0)],\n"
        "    )),\n    walls: [\n";
    // Twelve runs of 61 points make 732 in all. Every point ends in a comma, the last one too, so
    // the text also relies on the reader taking a trailing comma in a list.
    for (int w = 0; w < 12; ++w) {
        text += "        WallRun(points: [";
        for (int p = 0; p < 61; ++p) {
            text += fmt::format("({:.4f}, {:.4f}), ", w * 3.0 + p * 0.5, p * 0.25 - 40.0);
        }
        text +=
            "], thickness: 1.0, height: 5.0, surface: (side_texture: "
            "Some(\"walls/stone.dds\"))),\n";
    }
    text += "    ],\n    props: [\n";
    for (int g = 0; g < 500; ++g) {
        std::string extra;
        // 500 props give 50 with a light. The NPCs fall on 1, 73, 145, 217, 289, 361 and 433; none
        // is a multiple of ten, so the `else` costs none of the seven.
        if (g % 10 == 0) {
            extra =
                ", light: Some(Light(color: (1.0, 0.7, 0.4), intensity: 60000.0, flame: "
                "Some(1.2)))";
        } else if (g % 72 == 1) {
            extra = fmt::format(
                ", npc: Some(Npc(role: Townsfolk, name: \"Villager {}\", title: \"Town\", "
                "barks: Some(Barks(lines: [\"Fine day.\", \"Mind the pit.\"])), "
                "walk: Some(Patrol(points: [Waypoint(at: (3.0, 4.0), wait: 1.0), "
                "Waypoint(at: (-2.0, 1.5))], rest: 2.0))))",
                g);
        }
        // `* 1.0` turns the whole-number angle into a double, which the `.1f` format needs: prop
        // 10 gets 370 % 360, written 10.0.
        text += fmt::format(
            "        Placement(model: "
            "\"war3.w3mod/doodads/ruins/props/ruinsbench/ruinsbench{}.mdx\", "
            "position: ({:.6f}, {:.6f}), facing_degrees: {:.1f}, scale: 1.25{}),\n",
            g % 4, g * 0.37 - 90.0, 90.0 - g * 0.29, (g * 37) % 360 * 1.0, extra);
    }
    text += "    ],\n)\n";
    return text;
}

void read_largest_scenery(benchmark::State& state) {
    const std::string text = largest_scenery_text();
    // Read once before timing, because a failed reading would otherwise be timed as if it were the
    // real work.
    if (!parse_scenery(text)) {
        state.SkipWithError("the synthetic scenery does not read");
        return;
    }
    for (auto _ : state) {
        auto scenery = parse_scenery(text);
        benchmark::DoNotOptimize(scenery);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(read_largest_scenery)->Unit(benchmark::kMillisecond);

/// The scenery tests' text that writes every record once.
void read_every_record_text(benchmark::State& state) {
    std::ifstream file(
        vornhall::test::source_path("content/scenery/tests/data/every_record.ron"),
        std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    const std::string text = read.str();
    // A file that did not open leaves `text` empty, which is why the message names both causes.
    if (!parse_scenery(text)) {
        state.SkipWithError("the every-record text is missing or does not read");
        return;
    }
    for (auto _ : state) {
        auto scenery = parse_scenery(text);
        benchmark::DoNotOptimize(scenery);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(read_every_record_text)->Unit(benchmark::kMicrosecond);

/// A Fill, then nineteen entries of the other kinds in turn, over tiles "a" and "b".
std::vector<Paint> twenty_paint_entries() {
    std::vector<Paint> entries = {paint::Fill{"a"}};
    for (int i = 0; i < 19; ++i) {
        const float f = static_cast<float>(i);
        // With `i` from 0 to 18 the cases come out as five circles, five rings, five rects and
        // four scatters.
        switch (i % 4) {
            case 0:
                entries.push_back(paint::Circle{"a", {f * 40 - 400, 300 - f * 30}, 120.0f});
                break;
            case 1:
                // `i` is 1 to 17 here, so the first radius runs from 210 to 370 and stays under
                // the fixed 600.
                entries.push_back(paint::Ring{"a", {0, 0}, 200.0f + f * 10, 600.0f});
                break;
            case 2:
                // `i` is at least 2 here, so the rectangle is never empty: it is 80 wide at 2 and
                // 720 wide at 18.
                entries.push_back(paint::Rect{"a", {-f * 20, -500}, {f * 20, 500}});
                break;
            default:
                entries.push_back(paint::Scatter{"a", 0.07f, static_cast<std::uint64_t>(i), "b"});
                break;
        }
    }
    return entries;
}

/// Twenty entries of every kind over the largest square the checks allow (1025 corners a side).
void lay_twenty_paint_entries(benchmark::State& state) {
    const PaintedSquare square = painted_square(1024.0f, 2.0f);
    const std::size_t n = square.corners_per_side;
    const std::vector<Paint> entries = twenty_paint_entries();
    // Allocated once and painted over again on every pass, so the timing leaves out the allocation
    // of this grid. It has 1025 x 1025 = 1,050,625 corners.
    std::vector<std::uint8_t> corners(n * n, 0);
    for (auto _ : state) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The tile number cycles through 0, 1 and 2 whatever name the entry carries, as no
            // tile list is passed to look names up in.
            lay_paint(entries[i], static_cast<std::uint8_t>(i % 3), std::uint8_t{1}, square,
                      corners);
        }
        benchmark::DoNotOptimize(corners.data());
    }
    // An item is one corner under one entry: 20 entries over 1,050,625 corners count as 21,012,500
    // a pass.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n * entries.size()));
}
BENCHMARK(lay_twenty_paint_entries)->Unit(benchmark::kMillisecond);

/// The whole ground check of the largest square (1025 corners a side) with the twenty entries
/// above, two grassy tiles, a pool and hilly outskirts: allocating, painting and checking.
void check_largest_ground(benchmark::State& state) {
    Scenery scenery;
    // The paint names "a" and "b" and the outskirts name "c", so these three tiles have to stay in
    // step with those entries.
    scenery.tiles = {Tile{"a", "a.dds", Grass{{0.3f, 0.5f, 0.2f}, 4.0f, 0.2f}},
                     Tile{"b", "b.dds", Grass{{0.4f, 0.5f, 0.2f}, 8.0f, 0.3f}},
                     Tile{"c", "c.dds", std::nullopt}};
    scenery.extent = 1024.0f;
    scenery.paint = twenty_paint_entries();
    scenery.pools = {Pool{shape::Circle{{2.45f, 24.6f}, 3.8f}, -0.25f, 1.4f, "water00.dds", 45,
                          Color{1, 1, 1}, 0.8f}};
    scenery.outskirts = Outskirts{"c", 1600.0f, 14.0f, 50.0f, 28.0f, 45.0f, 50.0f, std::nullopt};
    if (!check_ground(scenery)) {
        state.SkipWithError("the ground does not pass its check");
        return;
    }
    for (auto _ : state) {
        auto checked = check_ground(scenery);
        benchmark::DoNotOptimize(checked);
    }
    state.counters["corners"] = 1025.0 * 1025.0;
}
BENCHMARK(check_largest_ground)->Unit(benchmark::kMillisecond);

/// Reading built-in scenery text `state.range(0)`, as on entering that arena.
void parse_builtin_scenery(benchmark::State& state) {
    const auto arena = static_cast<std::size_t>(state.range(0));
    state.SetLabel(std::string(builtin_map_names[arena]));
    const std::string_view text = builtin_scenery_texts()[arena].bytes;
    for (auto _ : state) {
        auto scenery = parse_scenery(text);
        if (!scenery) {
            // `SkipWithError` does not end a range-for loop by itself, so the `return` is needed
            // to leave it.
            state.SkipWithError("the text did not read");
            return;
        }
        benchmark::DoNotOptimize(scenery);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
// `DenseRange` includes both ends, giving the eight arenas 0 to 7; the argument indexes the names
// and the texts directly, so the range must not outgrow them.
BENCHMARK(parse_builtin_scenery)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

/// Checking built-in scenery `state.range(0)` against its map (the reading is not timed).
void check_builtin_scenery(benchmark::State& state) {
    const auto arena = static_cast<std::size_t>(state.range(0));
    state.SetLabel(std::string(builtin_map_names[arena]));
    const auto maps = assemble_builtin_maps();
    auto read = parse_scenery(builtin_scenery_texts()[arena].bytes);
    if (!maps || !read) {
        state.SkipWithError("the built-in content did not read");
        return;
    }
    for (auto _ : state) {
        // `check_scenery` takes its scenery by value and moves parts out of it, so each pass needs
        // a fresh copy of `read`. Making that copy is left out of the time.
        state.PauseTiming();
        Scenery scenery = *read;
        state.ResumeTiming();
        auto checked = check_scenery(std::move(scenery), (*maps)[arena]);
        if (!checked) {
            state.SkipWithError("the scenery did not pass its checks");
            return;
        }
        benchmark::DoNotOptimize(checked);
    }
}
BENCHMARK(check_builtin_scenery)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::scenery
