// The chat's per-frame cost: a burst of 500 lines taken in one frame against a full ignore
// list of 100 names, the scrolling pass over a full log, an idle frame in the world (which
// must spawn nothing), and rebuilding the shown lines of a full log with time stamps.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/unit_motion/emote.hpp"
#include "client/toolkit/button.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

using namespace ecs;

/// A headless app with the chat in `state`, 100 ignored names and no config folder.
struct ChatBench {
    explicit ChatBench(AppState state) {
        // NOTE: the chat must neither read nor write the player's own files.
        unsetenv("APPDATA");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        use_manual_clock(app);
        add_app_states(app);
        app.add_message<online::ServerEvent>();
        app.add_message<MakeEmote>();
        app.insert_resource(Content{scripted::builtin_pack()});
        app.init_resource<online::NetState>();
        app.init_resource<Inspecting>();
        Ignored ignored;
        for (int i = 0; i < 100; ++i) {
            ignored.names.push_back(fmt::format("Ignored{:03}", i));
        }
        app.insert_resource(std::move(ignored));
        app.add_plugins(ButtonPlugin{}, ChatPlugin{});
        app.world().resource<NextState<AppState>>().set(AppState::Lobby);
        app.update();
        if (state != AppState::Lobby) {
            app.world().resource<NextState<AppState>>().set(state);
            app.update();
        }
    }
    void send(int count) {
        for (int i = 0; i < count; ++i) {
            protocol::ChatLine line;
            line.channel = i % 3 == 0 ? protocol::ChatChannel::Party : protocol::ChatChannel::Lobby;
            // NOTE: one line in ten is from an ignored player; the others are compared with
            // all 100 names.
            line.sender = i % 10 == 0 ? "ignored099" : fmt::format("Player{}", i);
            line.text = "Anyone up for a 2v2? Need a healer, rated, no leavers please.";
            app.world().write_message(online::ServerEvent{
                session::SessionEvent{6, protocol::ServerMessage{std::move(line)}}});
        }
    }
    App app;
};

void take_a_burst_of_lines(benchmark::State& state) {
    ChatBench bench(AppState::Lobby);
    for (auto _ : state) {
        state.PauseTiming();
        bench.send(500);
        state.ResumeTiming();
        bench.app.update();
    }
    state.counters["logged"] =
        static_cast<double>(bench.app.world().resource<ChatLog>().lines.size());
}
BENCHMARK(take_a_burst_of_lines)->Unit(benchmark::kMicrosecond);

void scroll_over_a_full_log(benchmark::State& state) {
    ChatBench bench(AppState::Town);
    bench.send(250);
    bench.app.update();
    World& world = bench.app.world();
    world.resource<ChatHover>().is_over = true;
    world.resource<ChatScroll>() = ChatScroll{4, 0.0f, true};
    world.resource<ChatTab>().current = TabKind::Party;
    for (auto _ : state) {
        bench.app.update();
    }
    state.counters["offset"] = static_cast<double>(world.resource<ChatScroll>().offset);
}
BENCHMARK(scroll_over_a_full_log)->Unit(benchmark::kMicrosecond);

void an_idle_frame_in_the_world(benchmark::State& state) {
    ChatBench bench(AppState::Town);
    bench.send(250);
    bench.app.update();
    World& world = bench.app.world();
    const std::size_t entities = world.entity_count();
    const std::uint64_t writes = world.write_count();
    for (auto _ : state) {
        bench.app.update();
    }
    state.counters["spawned"] = static_cast<double>(world.entity_count() - entities);
    state.counters["writes"] = static_cast<double>(world.write_count() - writes);
}
BENCHMARK(an_idle_frame_in_the_world)->Unit(benchmark::kMicrosecond);

void rebuild_the_lines_of_a_full_log_with_time_stamps(benchmark::State& state) {
    ChatBench bench(AppState::Town);
    bench.send(250);
    bench.app.update();
    World& world = bench.app.world();
    world.resource<Timestamps>().is_on = true;
    // NOTE: while typing every line of the tab is in view; the offset moves between 0 and 1
    // so that each frame shows another ten lines and rebuilds them all.
    world.resource<Typing>().is_open = true;
    std::uint64_t offset = 0;
    for (auto _ : state) {
        offset = 1 - offset;
        world.resource<ChatScroll>().offset = offset;
        bench.app.update();
    }
    state.counters["lines"] = static_cast<double>(chat_lines_in_view);
}
BENCHMARK(rebuild_the_lines_of_a_full_log_with_time_stamps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
