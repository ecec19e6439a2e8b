// The scene's costs: one frame of the scene app with 0 (the frame's floor), 12 and 64 units
// standing in a running match (one of them in the target's ring, the history fed a tick at a
// time as the server would), the identity check of a 1,000-entry roster (steady, and with the
// index rebuilt), and the drawn arena frame of the fight stage at 1280 × 720 (read back, or
// presented; with 4 samples and bloom as the stage sets them, and without), which needs a
// display.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/gl_window.hpp"

#include "client/play/scene/spawning.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "session/receive.hpp"

namespace vornhall::play {
namespace {

using namespace test;

/// A match of `count` heroes standing in rows 1.5 m apart, the fourth targeted.
struct StandingMatch {
    explicit StandingMatch(int count) {
        for (int i = 1; i <= count; ++i) {
            const auto unit = static_cast<std::uint16_t>(i);
            s.hero(unit, static_cast<std::uint8_t>(i % 2),
                   i % 3 == 0 ? scene_classes::mage : scene_classes::warrior);
            if (unit != SceneApp::local) {
                s.stand(unit, {1.5f * static_cast<float>(i % 8) - 6.0f,
                               1.5f * static_cast<float>(i / 8) - 6.0f},
                        0.0f, {0.6f, -0.8f});
            }
        }
        s.predict({0.3f, -8.0f});
        s.record_moves(990, 1005, {});
        s.sync();
        s.go(AppState::Match);
        s.world().resource<Target>().unit = 4;
        for (int i = 0; i < 120; ++i) {
            feed();
            s.frame();
        }
    }
    /// Records the snapshots the server has sent by now, a tick ahead of the clock.
    void feed() {
        const double now = session::server_tick_now(s.live(), s.now()).second;
        while (static_cast<double>(next) <= now + 1.0) {
            s.record(next++);
        }
    }

    SceneApp s;
    std::uint64_t next = 1006;
};

void scene_frame(benchmark::State& state) {
    StandingMatch match(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        match.s.advance(std::chrono::nanoseconds{16'666'667});
        match.feed();
        state.ResumeTiming();
        match.s.app().update();
    }
    state.counters["units"] = static_cast<double>(match.s.units().units.size());
}
BENCHMARK(scene_frame)->Arg(0)->Arg(12)->Arg(64)->Unit(benchmark::kMicrosecond);

/// A roster of `count` entries: heroes, each followed by its pet every fourth unit.
std::vector<protocol::RosterEntry> big_roster(int count) {
    std::vector<protocol::RosterEntry> roster;
    for (int i = 0; i < count; ++i) {
        protocol::RosterEntry entry;
        entry.unit = static_cast<std::uint16_t>(i + 1);
        entry.team = static_cast<std::uint8_t>(i % 2);
        if (i % 4 == 3) {
            entry.owner = protocol::RosterOwner{static_cast<std::uint16_t>(i), 0, false};
        } else {
            entry.class_id = static_cast<std::uint8_t>(i % 2);
        }
        roster.push_back(entry);
    }
    return roster;
}

/// The units as shown: one record per roster entry, matching it.
std::vector<ZizorUnit> shown_units(const std::vector<protocol::RosterEntry>& roster) {
    std::vector<ZizorUnit> shown;
    for (const protocol::RosterEntry& entry : roster) {
        ZizorUnit unit;
        unit.unit = entry.unit;
        unit.is_hero = entry.class_id.has_value();
        unit.class_id = entry.class_id.value_or(0);
        unit.is_pet = entry.owner.has_value();
        unit.pet = entry.owner ? entry.owner->value : 0;
        shown.push_back(unit);
    }
    return shown;
}

void identity_check(benchmark::State& state) {
    const std::vector<protocol::RosterEntry> roster = big_roster(static_cast<int>(state.range(0)));
    const std::vector<ZizorUnit> shown = shown_units(roster);
    RosterIndex index;
    for (auto _ : state) {
        index.update(roster);
        std::size_t kept = 0;
        for (const ZizorUnit& unit : shown) {
            kept += roster_matches_unit(index, roster, unit.unit, &unit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(identity_check)->Arg(1000)->Unit(benchmark::kMicrosecond);

void identity_check_after_a_change(benchmark::State& state) {
    std::vector<protocol::RosterEntry> roster = big_roster(static_cast<int>(state.range(0)));
    const std::vector<ZizorUnit> shown = shown_units(roster);
    RosterIndex index;
    for (auto _ : state) {
        // NOTE: one entry changes class and back, so every run rebuilds the index.
        roster[500].class_id = roster[500].class_id == 0 ? 1 : 0;
        index.update(roster);
        std::size_t kept = 0;
        for (const ZizorUnit& unit : shown) {
            kept += roster_matches_unit(index, roster, unit.unit, &unit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(identity_check_after_a_change)->Arg(1000)->Unit(benchmark::kMicrosecond);

void arena_frame(benchmark::State& state, bool read_back, bool plain) {
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "scene benchmark");
    if (!window) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    SceneApp s(SceneApp::Drawing::Extracted);
    stage_fight(s);
    if (plain) {
        Graphics& graphics = s.world().resource<Settings>().graphics;
        graphics.antialiasing = Antialiasing::Off;
        graphics.bloom = false;
        s.frame();
        s.frame();
    }
    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    constexpr glm::ivec2 size{1280, 720};
    // NOTE: the first frames compile the pipelines.
    for (int i = 0; i < 3; ++i) {
        renderer->render(pixels, size);
        (void)renderer->read_target(pixels, render::WindowTarget{});
    }
    for (auto _ : state) {
        renderer->render(pixels, size);
        if (read_back) {
            benchmark::DoNotOptimize(renderer->read_target(pixels, render::WindowTarget{}));
        } else {
            renderer->present_to_window(size);
            window->present();
        }
    }
}
BENCHMARK_CAPTURE(arena_frame, read_back, true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(arena_frame, presented, false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(arena_frame, presented_without_msaa_and_bloom, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vornhall::play
