// The ready check's cost in a steady frame before the gates: six buttons of the player's team
// with their plates in view, one of them under the mouse, four notices on show. The same world
// without the ready plugin is the floor; the difference is the ready chain's share.

#include <benchmark/benchmark.h>

#include "client/play/ready/tests/ready_fixture.hpp"

namespace vornhall::play {
namespace {

using test::ReadyWorld;

/// The world with six buttons in a row in front of the camera, settled.
void stage(ReadyWorld& r, bool with_ready_check) {
    r.with_ready_check = with_ready_check;
    for (int n = 0; n < 6; ++n) {
        r.button(0, {2.0f + 2.0f * static_cast<float>(n), -5.0f + 2.0f * static_cast<float>(n)});
    }
    r.start();
    r.point_at(r.buttons[2]);
    if (with_ready_check) {
        namespace ev = protocol::event;
        r.hear({ev::Ready{ReadyWorld::teammate}, ev::Ready{ReadyWorld::opponent}, ev::Ready{7},
                ev::Ready{8}});
    }
    for (int i = 0; i < 10; ++i) {
        r.w.frame(0.0);
    }
}

void BM_ReadyChainSteadyFrame(benchmark::State& state) {
    ReadyWorld r;
    stage(r, true);
    if (!r.readiness().hovered || r.notices().entries.size() != 4) {
        state.SkipWithError("the stage did not settle");
        return;
    }
    for (auto _ : state) {
        r.w.frame(0.0);
    }
}
BENCHMARK(BM_ReadyChainSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_ReadyFloorFrame(benchmark::State& state) {
    ReadyWorld r;
    stage(r, false);
    for (auto _ : state) {
        r.w.frame(0.0);
    }
}
BENCHMARK(BM_ReadyFloorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
