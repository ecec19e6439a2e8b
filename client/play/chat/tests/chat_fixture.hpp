#pragma once
// A headless app with the chat in a config folder of the test's own: the app states, the
// input and UI layers (layout and picking on a surface set by hand), the toolkit's buttons,
// a manual clock, and the server's events fed straight in as `ServerEvent` messages. Files
// the chat reads at start are written before `start()`.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/button.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/states.hpp"
#include "client/src/net/net_plugin.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::test {

/// A chat line of a channel from a sender.
inline protocol::ChatLine chat_line(protocol::ChatChannel channel, std::string sender,
                                    std::string text = "hi") {
    protocol::ChatLine line;
    line.channel = channel;
    line.sender = std::move(sender);
    line.text = std::move(text);
    return line;
}

/// The server event that carries a chat line (the session hands chat lines up as kind 6).
inline online::ServerEvent server_event(protocol::ChatLine line) {
    return online::ServerEvent{session::SessionEvent{6, protocol::ServerMessage{std::move(line)}}};
}

class ChatWorld : public ::testing::Test {
protected:
    ChatWorld() { setenv("APPDATA", home.path().c_str(), 1); }

    /// Writes the raw bytes of the config file "{name}.ron" the chat reads at start.
    void write_config(std::string_view name, std::string_view bytes) {
        std::filesystem::create_directories(config_folder());
        std::ofstream(config_folder() / (std::string(name) + ".ron"), std::ios::binary) << bytes;
    }
    [[nodiscard]] std::filesystem::path config_folder() const { return home / "vornhall"; }

    /// Builds the app (after the config files are in place) and runs one frame on the sign-in
    /// screen, in a window of 1280 × 720 physical pixels.
    void start() {
        app.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        clock = &ecs::use_manual_clock(app);
        add_app_states(app);
        app.add_message<online::ServerEvent>();
        app.add_plugins(ButtonPlugin{}, ChatPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        frame();
    }

    ecs::World& world() { return app.world(); }
    /// One frame, 16 ms after the last.
    void frame() {
        clock->advance(std::chrono::milliseconds(16));
        app.update();
    }
    /// Moves to `state` (the transition happens in the next frame, which this runs).
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// The server sends a line (taken in the next frame).
    void from_server(protocol::ChatLine line) {
        world().write_message(server_event(std::move(line)));
    }
    /// A feature of the client shows a line (taken in the next frame).
    void show(protocol::ChatLine line) { world().write_message(ShowLine{std::move(line)}); }
    /// Queues an input event for the next frame.
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void key(input::KeyCode code, bool down = true) {
        input::KeyboardInput event;
        event.key_code = code;
        event.state = down ? input::ButtonState::Pressed : input::ButtonState::Released;
        send(event);
    }
    /// Presses the keys in one frame and releases them in the next.
    void tap(std::initializer_list<input::KeyCode> codes) {
        for (input::KeyCode code : codes) {
            key(code);
        }
        frame();
        for (input::KeyCode code : codes) {
            key(code, false);
        }
    }

    template <class T>
    T& res() {
        return world().resource<T>();
    }
    /// The log's lines' texts, oldest first.
    std::vector<std::string> logged_texts() {
        std::vector<std::string> texts;
        for (const LogEntry& entry : res<ChatLog>().lines) {
            texts.push_back(entry.line.text);
        }
        return texts;
    }
    /// The tab button of a tab (null outside the world).
    ecs::Entity tab_button(TabKind tab) {
        for (auto [entity, button] : world().query<ecs::Entity, const TabButton&>()) {
            if (button.tab == tab) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    template <class Marker>
    std::vector<ecs::Entity> all_with() {
        return vornhall::test::entities_with<Marker>(world());
    }

    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

}  // namespace vornhall::play::test
