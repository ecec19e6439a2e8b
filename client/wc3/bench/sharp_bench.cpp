// Sharpened interface images: a frame of a steady interface of 200 registered icons (20
// sources of 256 × 256, each at five sizes: 100 copies made), with the resamples it makes per frame
// (which should be 0); and a frame in which every one of those nodes changes size between two
// cached sizes, so each finds its copy by a lookup.

#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/wc3/tests/sharp_app.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

constexpr std::array<float, 5> sides{24.0f, 32.0f, 40.0f, 48.0f, 64.0f};

std::vector<ecs::Entity> fill_icons(testing::SharpApp& app) {
    std::vector<render::Handle<render::Image>> sources;
    for (int i = 0; i < 20; ++i) {
        sources.push_back(app.add_source(256, 256));
    }
    ui::Node row;
    row.flex_direction = ui::FlexDirection::Row;
    row.flex_wrap = ui::FlexWrap::Wrap;
    row.width = ui::px(1900.0f);
    app.world().insert(app.root, row);
    std::vector<ecs::Entity> nodes;
    for (int i = 0; i < 200; ++i) {
        const float side = sides[static_cast<std::size_t>(i / 20) % sides.size()];
        nodes.push_back(app.add_node(sources[static_cast<std::size_t>(i) % sources.size()],
                                     ui::px(side), ui::px(side)));
    }
    app.frames(3);
    return nodes;
}

void steady_interface_of_200_sharp_icons(benchmark::State& state) {
    testing::SharpApp app({1920.0f, 1080.0f});
    fill_icons(app);
    const std::size_t images = app.pixels().images.capacity();
    const std::size_t copies = app.sharp().copies.size();
    std::int64_t frames = 0;
    for (auto _ : state) {
        app.app.app.update();
        ++frames;
    }
    state.counters["copies"] = static_cast<double>(copies);
    state.counters["resamples/frame"] =
        static_cast<double>(app.pixels().images.capacity() - images) / static_cast<double>(frames);
}
BENCHMARK(steady_interface_of_200_sharp_icons)->Unit(benchmark::kMicrosecond);

void resize_200_sharp_icons_between_cached_sizes(benchmark::State& state) {
    testing::SharpApp app({1920.0f, 1080.0f});
    const std::vector<ecs::Entity> nodes = fill_icons(app);
    const std::size_t images = app.pixels().images.capacity();
    std::size_t step = 1;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const float side = sides[(i / 20 + step) % sides.size()];
            ui::Node& node = *app.world().get_mut<ui::Node>(nodes[i]);
            node.width = ui::px(side);
            node.height = ui::px(side);
        }
        ++step;
        app.app.app.update();
        ++frames;
    }
    state.counters["resamples/frame"] =
        static_cast<double>(app.pixels().images.capacity() - images) / static_cast<double>(frames);
}
BENCHMARK(resize_200_sharp_icons_between_cached_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
