// The game menu's costs: a frame of `refresh_menu_widgets` with the menu open and nothing
// changing (only the chosen buttons are looked at), a frame in which the settings changed
// (every page, check mark, slider and text is brought in line), building the whole window, and
// a frame of the world's Input-phase menu systems (capture, quick keybind, Escape) while
// nothing is pressed, beside a frame of the same app without them.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_keys.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/skin.hpp"
#include "client/wc3/sound/sound.hpp"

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
        app.world().resource_mut<toolkit::menu::MenuState>()->open = true;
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
        for (auto [root, marker] : world.query<Entity, const toolkit::menu::MenuRoot&>()) {
            roots.push_back(root);
        }
        for (Entity root : roots) {
            world.despawn(root);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildWholeWindow);

/// A headless app with only the world's Input-phase menu systems and what they read, with
/// the action bar's 14 slot buttons standing in; nothing is pressed.
struct InputPhaseBench {
    explicit InputPhaseBench(bool with_systems, bool quick_bind) {
        app.add_plugins(MinimalPlugins{});
        World& world = app.world();
        world.init_resource<input::InputState>();
        world.init_resource<Wheel>();
        world.insert_resource(Settings{});
        toolkit::menu::MenuState state;
        if (quick_bind) {
            state.keys_before = default_key_bindings();
        }
        world.insert_resource(state);
        world.init_resource<QuickBindNote>();
        world.init_resource<SheetPanel>();
        world.init_resource<WorldDialog>();
        world.init_resource<Aiming>();
        world.init_resource<CastFeedback>();
        world.init_resource<Target>();
        world.init_resource<online::PlayerIntent>();
        world.init_resource<scoreboard::FinalScore>();
        for (std::uint8_t slot = 0; slot < 14; ++slot) {
            world.spawn(KeyTarget{BoundAction{BoundKind::HotbarSlot, slot}},
                        ui::RelativeCursorPosition{});
        }
        if (with_systems) {
            app.add_systems(Update,
                            chain(bind_captured_action, quick_bind_hovered, handle_world_escape));
        }
        app.update();
    }
    App app;
};

void BM_InputPhaseIdleBaseline(benchmark::State& state) {
    InputPhaseBench bench(false, false);
    for (auto _ : state) {
        bench.app.update();
    }
}
BENCHMARK(BM_InputPhaseIdleBaseline);

void BM_InputPhaseIdle(benchmark::State& state) {
    InputPhaseBench bench(true, false);
    for (auto _ : state) {
        bench.app.update();
    }
}
BENCHMARK(BM_InputPhaseIdle);

void BM_InputPhaseIdleInQuickKeybindMode(benchmark::State& state) {
    InputPhaseBench bench(true, true);
    for (auto _ : state) {
        bench.app.update();
    }
}
BENCHMARK(BM_InputPhaseIdleInQuickKeybindMode);

}  // namespace
}  // namespace vornhall::play::menu
