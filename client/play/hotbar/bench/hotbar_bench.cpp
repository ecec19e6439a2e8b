// The action bar per frame and its usability judgement. Frame: a match with all fourteen slots
// filled (eight bar spells, three class abilities, two utilities, the opener; cooldowns,
// charges, one spell out of range and one short of mana, an enemy targeted), the bar's eight
// frame systems run in turn, with the clock held (a steady frame) and with the clock running a
// sixtieth of a second a frame (timers and sweeps rewritten), reporting heap allocations per
// frame. Usability: `slot_usability` three times for each of the fourteen slots.
//
//     client_bench --benchmark_filter=Hotbar --benchmark_repetitions=5

#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/play/hotbar/tests/hotbar_fixture.hpp"
#include "client/play/hotbar/usability.hpp"
#include "client/wc3/tests/allocations.hpp"

namespace vornhall::play::test {
namespace {

namespace units = test::units;

/// Fills all fourteen slots of `match` and puts an enemy 10 m east; the spells in slot order.
std::vector<content::SpellId> fill_fourteen(MatchFixture& match) {
    std::vector<content::SpellId> spells;
    for (int i = 0; i < 14; ++i) {
        content::SpellEntry entry = match.spell("s" + std::to_string(i), i == 2 ? 5.0f : 30.0f);
        if (i % 4 == 1) {
            entry.cooldown = 600;
        }
        if (i == 3) {
            entry.cost = 5000.0f;
        }
        if (i == 5) {
            entry.charges = 3;
            entry.cooldown = 300;
        }
        spells.push_back(match.add_spell(entry));
    }
    match.innate = {spells[8], spells[9], spells[10]};
    match.utilities = {spells[11], spells[12]};
    match.opener = spells[13];
    match.add_unit(units::enemy, {10.0f, 0.0f}, 1);
    match.own().cooldowns = {{spells[1], 1000 + 450}, {spells[5], 1000 + 200},
                             {spells[9], 1000 + 540}};
    return spells;
}

void BM_HotbarFrame(benchmark::State& state) {
    const bool is_ticking = state.range(0) != 0;
    HotbarMatch m;
    const std::vector<content::SpellId> spells = fill_fourteen(m.match);
    m.bar({spells.begin(), spells.begin() + 8});
    m.world().insert_resource(Target{units::enemy});
    m.start();
    m.at_tick(1000.0);
    for (int i = 0; i < 4; ++i) {
        m.frame(0.0);
    }
    ecs::World& world = m.world();
    const std::array systems{
        world.register_system(detail::reset_order_for_new_spells),
        world.register_system(detail::update_slot_states),
        world.register_system(detail::show_slot_timer),
        world.register_system(detail::animate_slot_fx),
        world.register_system(detail::show_innate_cells),
        world.register_system(detail::label_slot_keys),
        world.register_system(detail::move_drag_ghost),
        world.register_system(detail::show_bind_glow)};
    for (const auto& system : systems) {
        (void)world.run_system(system);
    }
    const net::Clock::time_point start = m.match.now;
    std::size_t frame = 0;
    const std::size_t before = wc3::testing::allocations();
    for (auto _ : state) {
        if (is_ticking) {
            // NOTE: five seconds of play, then back: the cooldowns never run out.
            frame = frame == 300 ? 0 : frame + 1;
            m.match.now = start + std::chrono::duration_cast<net::Clock::duration>(
                                      std::chrono::duration<double>(frame / 60.0));
        }
        for (const auto& system : systems) {
            benchmark::DoNotOptimize(world.run_system(system));
        }
    }
    const std::size_t allocated = wc3::testing::allocations() - before;
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 14);
    state.SetLabel(is_ticking ? "ticking" : "steady");
}
BENCHMARK(BM_HotbarFrame)->Arg(0)->Arg(1);

void BM_HotbarSlotUsability(benchmark::State& state) {
    MatchFixture match;
    (void)fill_fourteen(match);
    std::get<protocol::HeroSeat>(match.session.match.world->seat).loadout =
        std::vector<content::SpellId>(match.spellbook.begin(), match.spellbook.begin() + 8);
    const content::ResolvedBuild hero = match.kit();
    const HotbarOrder order;
    const TownBar town;
    const UsabilityView view{SlotSources{match.pack, hero, &match.sync(), order, town, match.now},
                             units::enemy, match.feedback};
    const std::size_t before = wc3::testing::allocations();
    for (auto _ : state) {
        for (SlotNumber key = 0; key < slot_keys::count; ++key) {
            for (int i = 0; i < 3; ++i) {
                benchmark::DoNotOptimize(slot_usability(view, key));
            }
        }
    }
    const std::size_t allocated = wc3::testing::allocations() - before;
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * 42));
    state.counters["per call"] = benchmark::Counter(
        static_cast<double>(state.iterations() * 42),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 42);
}
BENCHMARK(BM_HotbarSlotUsability);

}  // namespace
}  // namespace vornhall::play::test
