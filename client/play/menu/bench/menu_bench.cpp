// The game menu's costs: a frame of `refresh_menu_widgets` with the menu open and nothing
// changing (only the chosen buttons are looked at), a frame in which the settings changed
// (every page, check mark, slider and text is brought in line), and building the whole window.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/menu/menu.hpp"
#include "client/play/states.hpp"

namespace vornhall::play::menu {
namespace {

using namespace ecs;

/// A headless app with the menu in the lobby, its window built and open.
struct MenuBench {
    MenuBench() {
        app.add_plugins(MinimalPlugins{});
        add_app_states(app);
        app.world().init_resource<input::InputState>();
        app.world().insert_resource(Settings{});
        app.world().init_resource<HoldUiScale>();
        app.add_message<wc3::SoundCue>();
        app.add_plugins(MenuPlugin{});
        app.world().resource<NextState<AppState>>().set(AppState::Lobby);
        app.update();
        app.world().resource_mut<MenuState>()->open = true;
        app.update();
    }
    App app;
};

void BM_RefreshIdleOpenMenu(benchmark::State& state) {
    MenuBench bench;
    for (auto _ : state) {
        bench.app.update();
    }
}
BENCHMARK(BM_RefreshIdleOpenMenu);

void BM_RefreshChangingFrame(benchmark::State& state) {
    MenuBench bench;
    float volume = 0.0f;
    for (auto _ : state) {
        // NOTE: a new value each frame, so the slider text is rewritten too.
        volume = volume >= 1.0f ? 0.0f : volume + 0.01f;
        bench.app.world().resource_mut<Settings>()->volume.master = volume;
        bench.app.world().increment_change_tick();
        bench.app.update();
    }
}
BENCHMARK(BM_RefreshChangingFrame);

void build_town_window(Commands cmds) { spawn_menu_in(cmds, MenuPlace{true}, true); }

void BM_BuildWholeWindow(benchmark::State& state) {
    MenuBench bench;
    World& world = bench.app.world();
    const SystemId<void> build = world.register_system(build_town_window);
    for (auto _ : state) {
        (void)world.run_system(build);
        state.PauseTiming();
        std::vector<Entity> roots;
        for (auto [root, marker] : world.query<Entity, const MenuRoot&>()) {
            roots.push_back(root);
        }
        for (Entity root : roots) {
            world.despawn(root);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildWholeWindow);

}  // namespace
}  // namespace vornhall::play::menu
