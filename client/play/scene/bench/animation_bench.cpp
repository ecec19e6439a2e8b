// The unit animation's costs: a cold blow offset of a 1.5 s attack on a model of about a
// hundred nodes (151 poses of every node), the same answer from the cache, and one run of
// `animate_units` over 12 and 64 units that keep their poses (standing, in the combat stance
// and in an aura's pose, a third each).

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "client/art/fixtures.hpp"
#include "client/play/scene/animation.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"

namespace vornhall::play {
namespace {

using namespace test;

/// The scene's unit model with 96 more bones, each swaying through the sequences, and a
/// 1.5 s "Attack - 3" added last.
wc3::ModelAsset crowded_model() {
    wc3::ModelAsset model = art::scene_unit_model("crowded");
    wc3::Sequence attack;
    attack.name = "Attack - 3";
    attack.start = 30000;
    attack.end = 31500;
    model.sequences.push_back(attack);
    for (int i = 0; i < 96; ++i) {
        wc3::Node bone;
        bone.name = "Bone_" + std::to_string(i);
        bone.parent = static_cast<std::uint16_t>(i == 0 ? 0 : model.nodes.size() - 1);
        bone.pivot = {0.0f, 0.0f, static_cast<float>(i)};
        wc3::Track<wc3::Quat> sway;
        sway.interpolation = wc3::Interpolation::Linear;
        sway.keys.push_back({30000, {0.0f, 0.0f, 0.0f, 1.0f}, std::nullopt});
        sway.keys.push_back({30750, {0.0f, 0.0f, 0.1f, 0.995f}, std::nullopt});
        sway.keys.push_back({31500, {0.0f, 0.0f, 0.0f, 1.0f}, std::nullopt});
        bone.rotation = std::move(sway);
        model.nodes.push_back(std::move(bone));
    }
    return model;
}

void blow_offset_cold(benchmark::State& state) {
    const wc3::ModelAsset model = crowded_model();
    const std::size_t attack = model.sequences.size() - 1;
    for (auto _ : state) {
        ImpactFrames frames;
        benchmark::DoNotOptimize(
            blow_offset(frames, asset::AssetId<wc3::ModelAsset>{1}, model, attack));
    }
    state.counters["nodes"] = static_cast<double>(model.nodes.size());
}
BENCHMARK(blow_offset_cold)->Unit(benchmark::kMillisecond);

void blow_offset_cached(benchmark::State& state) {
    const wc3::ModelAsset model = crowded_model();
    const std::size_t attack = model.sequences.size() - 1;
    ImpactFrames frames;
    (void)blow_offset(frames, asset::AssetId<wc3::ModelAsset>{1}, model, attack);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            blow_offset(frames, asset::AssetId<wc3::ModelAsset>{1}, model, attack));
    }
}
BENCHMARK(blow_offset_cached)->Unit(benchmark::kNanosecond);

void animate_steady_units(benchmark::State& state) {
    const auto count = static_cast<std::uint16_t>(state.range(0));
    SceneApp s;
    for (std::uint16_t id = 1; id <= count; ++id) {
        s.hero(id, id % 2, id % 2 == 0 ? scene_classes::mage : scene_classes::warrior);
    }
    s.sync();
    s.go(AppState::Match);
    const asset::Handle<wc3::ModelAsset> model =
        s.world().resource<asset::Assets<wc3::ModelAsset>>().add(art::scene_unit_model("unit"));
    protocol::Snapshot snapshot;
    snapshot.tick = 1000;
    for (std::uint16_t id = 1; id <= count; ++id) {
        wc3::ModelInstance instance;
        instance.model = model;
        instance.upper_body = {0, 1};
        s.world().insert(s.entity(id), std::move(instance));
        protocol::UnitState unit;
        unit.id = id;
        unit.health = 100;
        unit.fifteenth = id % 3 == 1;
        if (id % 3 == 2) {
            unit.auras.push_back({auras::posed});
        }
        snapshot.units.push_back(unit);
    }
    s.live().match.snapshots.push(std::move(snapshot));
    for (int i = 0; i < 10; ++i) {
        s.frame();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.world().run_system_once(animate_units));
    }
}
BENCHMARK(animate_steady_units)->Arg(12)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
