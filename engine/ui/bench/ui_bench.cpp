// Costs of the UI layer: laying out a 2,000-node tree from scratch, a screen of labelled rows
// too narrow for their labels, a frame of an unchanged tree, and filling the glyph atlas with
// 500 distinct glyphs.

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {

using namespace vornhall::ecs;

// Shape shared by the trees below; a change here also changes the node counts stated in the
// comments and makes timings incomparable with earlier runs.
constexpr int panels = 41;
constexpr int rows_per_panel = 12;
constexpr int cells_per_row = 3;

/// A screen-like tree: a wrapping grid of panels, each a column of rows of cells
/// (1 + 41 × (1 + 12 × (1 + 3)) = 2,010 nodes).
Node panel_style() {
    Node n;
    n.width = px(180);
    n.flex_direction = FlexDirection::Column;
    n.padding = UiRect::all(px(4));
    n.row_gap = px(2);
    return n;
}
Node row_style() {
    Node n;
    n.column_gap = px(4);
    n.justify_content = JustifyContent::SpaceBetween;
    return n;
}
Node cell_style(int i) {
    Node n;
    n.height = px(16);
    // The three cells of a row get growth 1, 2 and 1, so the solver has to share the free room
    // unevenly.
    n.flex_grow = static_cast<float>(1 + i % 2);
    n.min_width = px(10);
    return n;
}
Node root_style() {
    Node n;
    // The 41 panels of 180 px need at least 7,380 px side by side, far more than a 1,920 px
    // surface, so they break onto several lines.
    n.flex_wrap = FlexWrap::Wrap;
    n.column_gap = px(8);
    n.row_gap = px(8);
    return n;
}

void bm_layout_tree_from_scratch(benchmark::State& state) {
    LayoutTree tree;
    for (auto _ : state) {
        // Clearing belongs to the timed work. Without it each iteration would pile another 2,010
        // nodes onto those of the one before.
        tree.clear();
        const std::uint32_t root = tree.add(root_style());
        for (int p = 0; p < panels; ++p) {
            const std::uint32_t panel = tree.add(panel_style());
            tree.add_child(root, panel);
            for (int r = 0; r < rows_per_panel; ++r) {
                const std::uint32_t row = tree.add(row_style());
                tree.add_child(panel, row);
                for (int c = 0; c < cells_per_row; ++c) {
                    tree.add_child(row, tree.add(cell_style(c)));
                }
            }
        }
        tree.compute(root, glm::vec2(1920.0f, 1080.0f));
        benchmark::DoNotOptimize(tree.result(root));
    }
    // The tree is cleared at the start of an iteration, not at its end, so the last one built is
    // still there to be counted.
    state.counters["nodes"] = static_cast<double>(tree.size());
}
BENCHMARK(bm_layout_tree_from_scratch)->Unit(benchmark::kMicrosecond);

// Builds the same shape as entities. Panels and cells have an opaque background, the root and the
// rows have none, which makes 41 + 1,476 = 1,517 filled nodes.
void spawn_tree(World& world) {
    Entity root = world.spawn(root_style());
    for (int p = 0; p < panels; ++p) {
        Entity panel = world.spawn(panel_style(), BackgroundColor{hex(0x303040)});
        (void)world.set_parent(panel, root);
        for (int r = 0; r < rows_per_panel; ++r) {
            Entity row = world.spawn(row_style());
            (void)world.set_parent(row, panel);
            for (int c = 0; c < cells_per_row; ++c) {
                Entity cell = world.spawn(cell_style(c), BackgroundColor{hex(0x606080)});
                (void)world.set_parent(cell, row);
            }
        }
    }
}

/// Runs the benchmark's frames, each on a surface of a new width, so every node lays out again.
void lay_out_every_frame_anew(benchmark::State& state, App& app) {
    float width = 1920.0f;
    for (auto _ : state) {
        // The callers lay out once at 1920 before this loop, so the first timed frame switches to
        // 1900 and already counts as a resize. Both widths are whole numbers a float holds
        // exactly, which makes the comparison reliable.
        width = width == 1920.0f ? 1900.0f : 1920.0f;
        app.world().resource_mut<UiSurface>()->size.x = width;
        app.world().increment_change_tick();
        app.update();
    }
}

void bm_app_layout_from_scratch(benchmark::State& state) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    app.world().insert_resource(UiSurface{glm::vec2(1920.0f, 1080.0f), 1.0f});
    spawn_tree(app.world());
    // An untimed frame first, so that start-up work and the very first layout stay out of the
    // measurement.
    app.update();
    lay_out_every_frame_anew(state, app);
    // Counts from the app's start, so the untimed frame above is included as well.
    state.counters["layouts"] = static_cast<double>(app.world().resource<UiLayoutStats>().runs);
}
BENCHMARK(bm_app_layout_from_scratch)->Unit(benchmark::kMicrosecond);

/// Panels of rows that each hold a label and a fixed box, narrower than both: every label
/// shrinks and wraps, down to its longest word (41 panels of 12 rows, 1,518 nodes).
void spawn_squeezed_rows(World& world) {
    Entity root = world.spawn(root_style());
    for (int p = 0; p < panels; ++p) {
        Entity panel = world.spawn(panel_style());
        (void)world.set_parent(panel, root);
        for (int r = 0; r < rows_per_panel; ++r) {
            Entity row = world.spawn(row_style());
            (void)world.set_parent(row, panel);
            Entity label = world.spawn(Text{"Camera turn speed, as fast as dragging turns it"},
                                       TextFont{{}, 12.0f, FontWeight::Normal});
            (void)world.set_parent(label, row);
            // If the box keeps its 90 px, a 180 px panel leaves the label at most 180 - 90 - 4 =
            // 86 px after the gap, too little for its sentence on one line.
            Node box;
            box.width = px(90);
            box.height = px(16);
            (void)world.set_parent(world.spawn(box), row);
        }
    }
}

void bm_app_layout_of_squeezed_rows(benchmark::State& state) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    app.world().insert_resource(UiSurface{glm::vec2(1920.0f, 1080.0f), 1.0f});
    spawn_squeezed_rows(app.world());
    app.update();
    lay_out_every_frame_anew(state, app);
    state.counters["nodes"] =
        static_cast<double>(app.world().resource<UiLayoutStats>().last_node_count);
}
BENCHMARK(bm_app_layout_of_squeezed_rows)->Unit(benchmark::kMicrosecond);

void bm_unchanged_tree_frame(benchmark::State& state) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    app.world().insert_resource(UiSurface{glm::vec2(1920.0f, 1080.0f), 1.0f});
    spawn_tree(app.world());
    app.update();
    app.update();
    // Taken after two untimed frames, so the counter below covers the timed frames alone; 0 there
    // means that none of them laid the tree out again.
    const std::uint64_t runs = app.world().resource<UiLayoutStats>().runs;
    for (auto _ : state) {
        app.update();
    }
    state.counters["extra_layouts"] =
        static_cast<double>(app.world().resource<UiLayoutStats>().runs - runs);
}
BENCHMARK(bm_unchanged_tree_frame)->Unit(benchmark::kMicrosecond);

void bm_unchanged_tree_frame_with_draw_list(benchmark::State& state) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    // `extract_ui` and `ui_needs_redraw` both return early without a render world, so this
    // resource is what adds the drawing side to the frame. It goes in before the first update,
    // which lets the untimed frames do the first draw.
    app.world().init_resource<render::RenderWorld>();
    app.world().insert_resource(UiSurface{glm::vec2(1920.0f, 1080.0f), 1.0f});
    spawn_tree(app.world());
    app.update();
    app.update();
    for (auto _ : state) {
        app.update();
    }
    state.counters["quads"] =
        static_cast<double>(app.world().resource<render::RenderWorld>().ui.quads.size());
}
BENCHMARK(bm_unchanged_tree_frame_with_draw_list)->Unit(benchmark::kMicrosecond);

// The baseline for the frames above: the same plugins with no nodes spawned.
void bm_empty_app_frame(benchmark::State& state) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_empty_app_frame)->Unit(benchmark::kMicrosecond);

void bm_glyph_atlas_fill_500(benchmark::State& state) {
    // Letters of Latin, Greek and Cyrillic that DejaVu Sans has, 500 distinct glyphs.
    std::vector<std::uint32_t> glyph_ids;
    {
        TextEngine probe;
        const FontId face = *probe.load_face(embedded_font(FontWeight::Normal));
        std::vector<ShapedGlyph> shaped;
        // Starts past the control characters and the space, and ends where UTF-8 would need a
        // third byte, so the two encodings below are enough.
        for (char32_t c = 0x21; c < 0x800 && glyph_ids.size() < 500; ++c) {
            if (!probe.has_glyph(face, c)) {
                continue;
            }
            std::string text;
            if (c < 0x80) {
                text.push_back(static_cast<char>(c));
            } else {
                // Two-byte UTF-8: U+00E9 gives 0xC0 | 3 = 0xC3 here and 0x80 | 0x29 = 0xA9 below.
                text.push_back(static_cast<char>(0xC0 | (c >> 6)));
                text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
            probe.shape(face, 18.0f, text, shaped);
            // Takes characters that shape to a single real glyph (0 is the font's missing-glyph
            // slot). Several characters can share a glyph, and a repeated id would time a lookup
            // instead of a fill.
            if (shaped.size() == 1 && shaped[0].glyph != 0 &&
                std::find(glyph_ids.begin(), glyph_ids.end(), shaped[0].glyph) == glyph_ids.end()) {
                glyph_ids.push_back(shaped[0].glyph);
            }
        }
    }
    std::size_t filled = 0;
    for (auto _ : state) {
        // Each iteration needs an engine with an empty atlas, since a reused one would already
        // hold the glyphs. Creating it and loading the face are kept off the clock.
        state.PauseTiming();
        TextEngine engine;
        const FontId face = *engine.load_face(embedded_font(FontWeight::Normal));
        state.ResumeTiming();
        for (std::uint32_t glyph : glyph_ids) {
            benchmark::DoNotOptimize(engine.glyph(face, glyph, 18.0f));
        }
        // Read inside the loop because the engine is destroyed with each iteration.
        filled = engine.atlas_glyph_count();
    }
    state.counters["glyphs"] = static_cast<double>(filled);
}
BENCHMARK(bm_glyph_atlas_fill_500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::ui
