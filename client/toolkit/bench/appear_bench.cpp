// The appear chain's frame costs: one frame of a 500-node panel while it fades (every colour
// written), 500 settled elements (one check each, nothing written), and the same app without
// any element, the frame's floor.

#include <chrono>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/toolkit/appear.hpp"

namespace vornhall::toolkit {
namespace {

using Mode = transform::Visibility::Mode;
constexpr int nodes = 500;

/// An app with the appear chain whose frames last 16 ms.
void make_app(ecs::App& app) {
    app.add_plugins(ecs::MinimalPlugins{}, AppearPlugin{});
    app.world().insert_resource(ecs::TimeStep{std::chrono::duration_cast<ecs::Duration>(
        std::chrono::milliseconds(16))});
    app.update();
}

/// A panel of `nodes` entities: a root with a background and rows of texts under it.
void spawn_panel(ecs::World& world, Appear appear) {
    const ecs::Entity root = world.spawn(ui::Node{}, ui::BackgroundColor{ui::srgba(0, 0, 0, 0.8f)},
                                         appear, transform::Visibility{Mode::Inherited});
    ecs::Entity row = root;
    for (int i = 1; i < nodes; ++i) {
        if (i % 10 == 1) {
            row = world.spawn(ui::Node{}, ui::BackgroundColor{ui::srgba(0.1f, 0.1f, 0.1f, 0.5f)});
            (void)world.set_parent(row, root);
            continue;
        }
        const ecs::Entity text =
            world.spawn(ui::Node{}, ui::Text{"Stunned"}, ui::TextColor{ui::srgba(1, 1, 1, 1)},
                        ui::TextShadow{ui::srgba(0, 0, 0, 0.9f), {1.0f, 1.0f}});
        (void)world.set_parent(text, row);
    }
}

void BM_FadingPanelFrame(benchmark::State& state) {
    ecs::App app;
    make_app(app);
    // NOTE: a fade-in this long outlasts the run, so every measured frame fades the whole
    // panel to a new alpha.
    spawn_panel(app.world(), Appear::fade(1.0e4f, 0.2f));
    app.update();
    for (auto _ : state) {
        app.update();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_FadingPanelFrame)->Unit(benchmark::kMicrosecond);

void BM_SettledElementsFrame(benchmark::State& state) {
    ecs::App app;
    make_app(app);
    for (int i = 0; i < nodes; ++i) {
        app.world().spawn(ui::Node{}, ui::BackgroundColor{ui::srgba(0, 0, 0, 0.8f)},
                          Appear::scale(0.9f, 0.1f, 0.1f), transform::Visibility{Mode::Inherited});
    }
    for (int i = 0; i < 20; ++i) {
        app.update();
    }
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_SettledElementsFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    ecs::App app;
    make_app(app);
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::toolkit
