// The meter under a steady stream of 200 combat events a second: each iteration is one frame
// of 1/30 s that takes one server tick's events (six or seven hits and heals of the player and
// a pet over a dozen abilities, 200 a second on average), counts them and rebuilds the panel's
// rows. The quiet frame, with nothing new, is measured beside it.
//
//     client_bench --benchmark_filter=Meter --benchmark_repetitions=5

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/play/meter/tests/meter_fixture.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::meter {
namespace {

constexpr int events_per_second = 200;

/// The events of server tick `tick`: its share of 200 a second, spread over a dozen labels.
std::vector<protocol::SimEvent> events_of(std::uint64_t tick, std::size_t spells) {
    const auto before = static_cast<int>(tick * events_per_second / content::tick_rate);
    const auto after = static_cast<int>((tick + 1) * events_per_second / content::tick_rate);
    std::vector<protocol::SimEvent> events;
    for (int i = before; i < after; ++i) {
        const auto source = static_cast<std::uint16_t>(i % 4 == 0 ? 4 : 1);
        if (i % 5 == 0) {
            protocol::event::Heal heal = combat_text::test::heal(source, 1, 200u + i % 97);
            heal.spell = content::SpellId(static_cast<std::size_t>(i) % spells);
            events.emplace_back(heal);
            continue;
        }
        protocol::event::Damage hit = combat_text::test::hit(source, 9, 100u + i % 211);
        if (i % 3 != 0) {
            hit.spell = content::SpellId(static_cast<std::size_t>(i % 11) % spells);
        }
        hit.crit = i % 7 == 0;
        events.emplace_back(hit);
    }
    return events;
}

void MeterCountAndRebuild(benchmark::State& state) {
    test::MeterApp m;
    m.enter(AppState::Match, 1);
    m.pets({4});
    const std::size_t spells = m.pack->spells.size();
    std::uint64_t tick = 100;
    for (auto _ : state) {
        m.send_at(tick, events_of(tick, spells));
        ++tick;
        m.frame(1000 / content::tick_rate);
    }
    state.counters["rows"] = static_cast<double>(m.rows().size());
    state.counters["labels"] = static_cast<double>(m.res<Meter>().damage.size());
}
BENCHMARK(MeterCountAndRebuild);

void MeterQuietFrame(benchmark::State& state) {
    test::MeterApp m;
    m.enter(AppState::Match, 1);
    m.send_at(100, events_of(100, m.pack->spells.size()));
    m.frame();
    m.frame();
    for (auto _ : state) {
        m.frame(1000 / content::tick_rate);
    }
}
BENCHMARK(MeterQuietFrame);

}  // namespace
}  // namespace vornhall::play::meter
