// Applying a snapshot delta, as the session does about 30 times a second: a 64-unit baseline
// and a delta that changes a fifth of the unit fields, applied alone and after decoding its
// datagram (the session's whole path for one snapshot datagram).

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "protocol/tests/support/busy_snapshot.hpp"

namespace vornhall::protocol {
namespace {

// The units get the ids 1 to 64; `BM_FindSnapshotUnit64` relies on this range for its share of
// misses.
constexpr std::size_t unit_count = 64;
constexpr std::uint64_t baseline_tick = 987654;

/// Copies `from` into `to` with probability 1/5.
template <class T>
void keep_fifth(std::optional<T>& to, const std::optional<T>& from, std::mt19937& rng) {
    // Draws exactly once whether or not the field is kept, so the generator advances the same way
    // for each field. When the draw fails, `to` stays as it was, which is absent for a fresh
    // update.
    if (rng() % 5 == 0) {
        to = from;
    }
}

/// Keeps each of the fifteen changeable fields of `full` with probability 1/5.
UnitUpdate fifth_of_fields(const UnitUpdate& full, std::mt19937& rng) {
    // The id is always copied, as it names the unit the update belongs to. Of the 15 fields about
    // 3 are kept per unit, or some 192 of 960 over 64 units. A unit can also end up with no field
    // at all, which happens to about 2 in 64.
    UnitUpdate update;
    update.id = full.id;
    keep_fifth(update.position, full.position, rng);
    keep_fifth(update.height, full.height, rng);
    keep_fifth(update.facing, full.facing, rng);
    keep_fifth(update.health, full.health, rng);
    keep_fifth(update.max_health, full.max_health, rng);
    keep_fifth(update.resource, full.resource, rng);
    keep_fifth(update.pools, full.pools, rng);
    keep_fifth(update.runes, full.runes, rng);
    keep_fifth(update.cast, full.cast, rng);
    keep_fifth(update.auras, full.auras, rng);
    keep_fifth(update.twelfth, full.twelfth, rng);
    keep_fifth(update.target, full.target, rng);
    keep_fifth(update.in_combat, full.in_combat, rng);
    keep_fifth(update.fifteenth, full.fifteenth, rng);
    keep_fifth(update.utilities, full.utilities, rng);
    return update;
}

struct Fixture {
    Snapshot baseline;
    SnapshotDelta delta;
    std::vector<std::uint8_t> datagram;
};

// The baseline, the delta and its datagram are made once and shared read-only by the three
// benchmarks, so none of this work is timed inside their loops.
const Fixture& fixture() {
    static const Fixture made = [] {
        // One generator with a fixed seed runs through both the baseline and the delta. The order
        // of the draws is therefore part of the test data.
        std::mt19937 rng(11);
        SnapshotDelta full;
        full.tick = baseline_tick;
        full.phase = MatchPhase{phase::Open{baseline_tick - 600}};
        full.list_a = std::vector<EntryA>(6);
        full.ground = std::vector<GroundObject>{
            GroundObject{1, ground::Trap{12}, 3, 150, -220, 0, 987000, 0}};
        OwnState own;
        own.unit = 1;
        own.cooldowns = {{101, 987700}, {140, 988000}};
        full.own = std::optional<OwnState>(own);
        for (std::size_t i = 0; i < unit_count; ++i) {
            full.units.push_back(test::busy_unit(static_cast<std::uint16_t>(i + 1), rng));
        }
        for (std::uint16_t crowd = 0; crowd < 20; ++crowd) {
            full.crowd.push_back(CrowdMember{crowd, 100, 200, Facing{127, 0}, false, std::nullopt});
        }
        Fixture fixture;
        // A null baseline means the delta stands alone and must carry the full state. value()
        // throws if it is refused, so no benchmark runs on a failed baseline.
        fixture.baseline = apply_snapshot_delta(full, nullptr).value();

        // The delta is for tick 987655 and names 987654 as its baseline, the tick that `full` was
        // given above.
        fixture.delta.tick = baseline_tick + 1;
        fixture.delta.baseline = baseline_tick;
        for (std::size_t i = 0; i < unit_count; ++i) {
            // Continues the generator where the baseline stopped, so the same ids get newly drawn
            // values instead of a repeat of the baseline's.
            const UnitUpdate changed = test::busy_unit(static_cast<std::uint16_t>(i + 1), rng);
            fixture.delta.units.push_back(fifth_of_fields(changed, rng));
        }
        fixture.delta.crowd = {CrowdMember{3, 120, 210, Facing{0, 127}, true, 987655}};
        fixture.datagram = encode_server_datagram(fixture.delta);
        return fixture;
    }();
    return made;
}

void BM_ApplyDelta64Units20Percent(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // The baseline is passed through a pointer to const, so each iteration applies the delta
        // to the same state.
        auto snapshot = apply_snapshot_delta(f.delta, &f.baseline);
        benchmark::DoNotOptimize(snapshot);
    }
}

void BM_DecodeAndApplyDelta64Units20Percent(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Decoding happens inside the loop, so the gap to `BM_ApplyDelta64Units20Percent` is
        // roughly the cost of decoding.
        auto decoded = decode_server_datagram(f.datagram);
        auto snapshot =
            apply_snapshot_delta(std::get<SnapshotDelta>(std::move(*decoded)), &f.baseline);
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["bytes"] = static_cast<double>(f.datagram.size());
}

void BM_FindSnapshotUnit64(benchmark::State& state) {
    const Fixture& f = fixture();
    std::uint16_t id = 0;
    for (auto _ : state) {
        // Steps of 37 modulo 80 give 37, 74, 31, 68 and so on. As 37 and 80 share no factor, all
        // of 0 to 79 come up before any repeats. The ids 0 and 65 to 79 don't exist, so 16 of 80
        // lookups miss.
        id = static_cast<std::uint16_t>((id + 37) % 80);
        benchmark::DoNotOptimize(find_snapshot_unit(f.baseline, id));
    }
}

BENCHMARK(BM_ApplyDelta64Units20Percent);
BENCHMARK(BM_DecodeAndApplyDelta64Units20Percent);
BENCHMARK(BM_FindSnapshotUnit64);

}  // namespace
}  // namespace vornhall::protocol
