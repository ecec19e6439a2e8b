// The warm-up's and the curtain's costs. The warm-up of n pieces (each with two children, as a
// model's nodes and meshes) in the town without a curtain: the frames it takes to show them
// all and finish, and the time of a frame while pieces are being shown. The curtain's cost in
// a steady frame of a match, against the same app in the lobby without a curtain.

#include <benchmark/benchmark.h>

#include "client/play/warm_up/tests/curtain_fixture.hpp"

namespace vornhall::play::warm_up {
namespace {

using namespace vornhall::ecs;
using test::CurtainApp;

/// A running warm-up of `pieces` pieces in the town, its curtain taken away.
void stage(CurtainApp& c, std::int64_t pieces) {
    c.go(AppState::Town);
    for (const Entity root : c.roots()) {
        c.world().despawn(root);
    }
    c.res<WarmUp>().stage = std::pair{c.world().spawn(StageCamera{}), c.now()};
    for (std::int64_t i = 0; i < pieces; ++i) {
        const Entity piece =
            c.world().spawn(Piece{}, transform::Visibility{transform::Visibility::Mode::Hidden},
                            render::RenderLayers::layer(stage_layer));
        for (int part = 0; part < 2; ++part) {
            const Entity child = c.world().spawn(Name{"node"});
            (void)c.world().set_parent(child, piece);
        }
    }
}

void BM_WarmUpFramesToFinish(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CurtainApp c;
        stage(c, state.range(0));
        state.ResumeTiming();
        frames = 0;
        while (!c.res<WarmUp>().warmed && frames < 100000) {
            c.frame();
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(frames) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WarmUpFramesToFinish)->Arg(40)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

/// A frame while pieces are being shown: 500 pieces, 16 a frame, the warm-up never finishing
/// because one piece waits for its model.
void BM_WarmUpShowingFrame(benchmark::State& state) {
    CurtainApp c;
    stage(c, 500);
    c.world().spawn(Piece{}, wc3::Wc3Model{.path = "units/never.mdx"});
    for (auto _ : state) {
        state.PauseTiming();
        for (Mut<Piece> piece : c.world().query<Piece&>()) {
            piece->shown = false;
        }
        state.ResumeTiming();
        c.frame();
    }
}
BENCHMARK(BM_WarmUpShowingFrame)->Unit(benchmark::kMicrosecond);

void BM_CurtainSteadyFrame(benchmark::State& state) {
    CurtainApp c;
    c.start_session();
    c.hero(1, 0, CurtainApp::mage, 1, "Ana");
    c.hero(2, 1, CurtainApp::warrior, 0, "Bo");
    c.snapshot();
    c.show_roster();
    c.go(state.range(0) != 0 ? AppState::Match : AppState::Lobby);
    c.run_for(1.0, 1.0 / 60.0);
    if (state.range(0) != 0 && !c.curtain()) {
        state.SkipWithError("the curtain lifted");
        return;
    }
    // NOTE: frames of no real time, so the curtain never reaches its time-out.
    for (auto _ : state) {
        c.frame(0.0);
    }
}
BENCHMARK(BM_CurtainSteadyFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::warm_up
