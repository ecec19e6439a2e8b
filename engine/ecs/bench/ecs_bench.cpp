// Iteration and per-frame overhead of the entity-component system.

#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

struct Position {
    float x = 0;
    float y = 0;
};
struct Velocity {
    float x = 1;
    float y = 1;
};
template <int I>
struct Tag {};
struct Settings {
    float scale = 1;
};

void bm_iterate_two_components(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) {
        world.spawn(Position{}, Velocity{float(i), 1});
    }
    auto query = world.query<Position&, const Velocity&>();
    for (auto _ : state) {
        for (auto [p, v] : query) {
            p->x += v.x;
            p->y += v.y;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(bm_iterate_two_components)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The peer of the two-component query: the same update as a plain loop over two arrays.
void bm_iterate_two_arrays(benchmark::State& state) {
    std::vector<Position> positions(static_cast<std::size_t>(state.range(0)));
    std::vector<Velocity> velocities;
    for (int i = 0; i < state.range(0); ++i) {
        velocities.push_back(Velocity{float(i), 1});
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            positions[i].x += velocities[i].x;
            positions[i].y += velocities[i].y;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(bm_iterate_two_arrays)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void bm_iterate_read_only(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) {
        world.spawn(Position{float(i), 0}, Velocity{float(i), 1});
    }
    auto query = world.query<const Position&, const Velocity&>();
    for (auto _ : state) {
        float sum = 0;
        for (auto [p, v] : query) {
            sum += p.x * v.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(bm_iterate_read_only)->Arg(100'000)->Unit(benchmark::kMicrosecond);

template <int I>
void move_tagged(Query<Position&, const Velocity&, With<Tag<I>>> q, Res<Settings> settings) {
    for (auto [p, v] : q) {
        p->x += v.x * settings->scale;
    }
}

template <int I>
void watch_changed(Query<const Position&, Changed<Position>, With<Tag<I>>> q, Local<int> seen) {
    for (const Position& p : q) {
        *seen += p.x > 0 ? 1 : 0;
    }
}

void idle_system(Res<Settings> settings, Local<int> runs) { *runs += settings->scale > 0; }

using Fn = void (*)(Query<Position&, const Velocity&, With<Tag<0>>>, Res<Settings>);

template <int... I>
void spawn_world(World& world, int count, std::integer_sequence<int, I...>) {
    for (int i = 0; i < count; ++i) {
        Entity e = world.spawn(Position{}, Velocity{});
        int tag = i % 10;
        ((tag == I ? world.insert(e, Tag<I>{}) : void()), ...);
    }
}

template <int... I>
void add_mixed_systems(App& app, int count, std::integer_sequence<int, I...>) {
    for (int n = 0; n < count; ++n) {
        int tag = n % 10;
        bool mover = (n / 10) % 2 == 0;
        (((tag == I) ? (mover ? (void)app.add_systems(Update, move_tagged<I>)
                              : (void)app.add_systems(Update, watch_changed<I>))
                     : void()),
         ...);
    }
}

/// 200 systems over 5,000 entities: half move the 500 entities of one tag, half look for
/// changed positions among another 500.
void bm_frame_200_systems_5k_entities(benchmark::State& state) {
    App app;
    app.init_resource<Settings>();
    spawn_world(app.world(), 5000, std::make_integer_sequence<int, 10>{});
    add_mixed_systems(app, 200, std::make_integer_sequence<int, 10>{});
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_frame_200_systems_5k_entities)->Unit(benchmark::kMicrosecond);

template <int... I>
void add_watchers(App& app, int count, std::integer_sequence<int, I...>) {
    for (int n = 0; n < count; ++n) {
        int tag = n % 10;
        ((tag == I ? (void)app.add_systems(Update, watch_changed<I>) : void()), ...);
    }
}

/// 200 systems over 5,000 entities in a steady frame: each polls 500 entities for changed
/// positions and finds none (the common case of presentation systems).
void bm_frame_200_systems_5k_entities_steady(benchmark::State& state) {
    App app;
    app.init_resource<Settings>();
    spawn_world(app.world(), 5000, std::make_integer_sequence<int, 10>{});
    add_watchers(app, 200, std::make_integer_sequence<int, 10>{});
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_frame_200_systems_5k_entities_steady)->Unit(benchmark::kMicrosecond);

/// 200 systems that only read a resource: the framework's own cost per system and frame.
void bm_frame_200_idle_systems(benchmark::State& state) {
    App app;
    app.init_resource<Settings>();
    spawn_world(app.world(), 5000, std::make_integer_sequence<int, 10>{});
    for (int n = 0; n < 200; ++n) {
        app.add_systems(Update, idle_system);
    }
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_frame_200_idle_systems)->Unit(benchmark::kMicrosecond);

void empty_system() {}

/// 200 systems with no parameters: what dispatching a system costs, read against the frame of
/// the same app without them (`bm_frame_no_systems`): the difference over 200.
void bm_frame_200_empty_systems(benchmark::State& state) {
    App app;
    for (int n = 0; n < 200; ++n) {
        app.add_systems(Update, empty_system);
    }
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_frame_200_empty_systems)->Unit(benchmark::kMicrosecond);

/// The peer of the dispatch figure: a frame of an app with no systems of its own.
void bm_frame_no_systems(benchmark::State& state) {
    App app;
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(bm_frame_no_systems)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::ecs
