// The town NPCs' name plates: thirty plates over NPCs standing on rings around the player in
// the built-in town, with its walls, one whole frame of the NPC plugin per iteration once the
// fades have settled. Counters: the interface component writes per idle frame (the plates
// compare before they write, so a still town should write none) and the plates whose line
// of sight is queried per frame (each such plate makes one line-of-sight query, and up to 17
// clearance queries when its NPC's own spot is blocked).

#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "client/play/lobby/npcs/plates.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/play/lobby/npcs/tests/plates_fixture.hpp"
#include "client/play/lobby/patch_notes.hpp"

namespace vornhall::play::test {
namespace {

constexpr int npc_count = 30;

void BM_PlaceThirtyNpcPlates(benchmark::State& state) {
    TownNpcs t([](ecs::App& app) {
        app.insert_resource(NewsUnread{true})
            .init_resource<UiWrites>()
            .add_systems(ecs::Last, count_ui_writes);
    });
    for (int i = 0; i < npc_count; ++i) {
        const float angle = static_cast<float>(i) * 0.7f;
        const float radius = 5.0f + static_cast<float>(i % 5) * 4.0f;
        Npc record = npc_record(i == 0 ? NpcRole::PatchNotes : NpcRole::Vendor,
                                "Npc " + std::to_string(i));
        record.title = "Title";
        t.npc(std::move(record), {radius * std::cos(angle), radius * std::sin(angle)});
    }
    t.enter_town();
    seat_in_walled_town(t, {0.0f, 0.0f});
    t.run_for(3.0);
    t.res<UiWrites>().count = 0;
    for (auto _ : state) {
        t.frame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ui_writes_per_frame"] =
        static_cast<double>(t.res<UiWrites>().count) / frames;
    state.counters["plates_checked_per_frame"] =
        static_cast<double>(t.world().query<ecs::Entity, ecs::With<NpcPlate>>().count());
    state.SetItemsProcessed(state.iterations() * npc_count);
}
BENCHMARK(BM_PlaceThirtyNpcPlates)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::test
