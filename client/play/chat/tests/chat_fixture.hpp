#pragma once
// A headless app with the chat in a config folder of the test's own: the app states, the
// input and UI layers (layout and picking on a surface set by hand), the toolkit's buttons,
// a manual clock, the built-in content pack, a network module without a session (tests give
// it an offline one when they need it), and the server's events fed straight in as
// `ServerEvent` messages. Files the chat reads at start are written before `start()`.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/shared/build_link_content.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/unit_motion/emote.hpp"
#include "client/toolkit/button.hpp"
#include "content/pack/build.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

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

/// The built-in pack, built once.
inline const std::shared_ptr<const content::Pack>& chat_pack() {
    static const std::shared_ptr<const content::Pack> built = scripted::builtin_pack();
    return built;
}

/// A warrior of spec `spec` with the first eight spells of its build on the bar.
inline protocol::HeroChoice warrior(std::uint8_t spec) {
    protocol::HeroChoice hero;
    hero.class_id = 0;
    hero.build = protocol::HeroBuild{
        .class_id = 0, .spec = spec, .talents = {0, 1, 2, 0, 1}, .utilities = {0, 1}, .opener = {}};
    const auto resolved =
        content::apply_build(*chat_pack(), content::HeroBuild{.class_id = 0,
                                                              .spec = spec,
                                                              .talents = hero.build->talents,
                                                              .utilities = hero.build->utilities,
                                                              .opener = {}});
    EXPECT_TRUE(resolved.has_value());
    if (resolved && resolved->spellbook.size() >= 8) {
        hero.loadout.assign(resolved->spellbook.begin(), resolved->spellbook.begin() + 8);
    }
    return hero;
}

/// The link text of a hero.
inline std::string link_of(const protocol::HeroChoice& hero) {
    auto link = protocol::encode_build_link(hero, build_link_content(chat_pack()));
    EXPECT_TRUE(link.has_value());
    return link.value_or("");
}

/// A text shaped like a link that does not read (its content fingerprint fits no pack).
inline std::string broken_link() { return "{build:" + std::string(28, 'A') + "}"; }

/// The label a warrior's link shows.
inline std::string warrior_label(std::uint8_t spec) {
    return build_label(chat_pack()->classes[0].specs[spec].name + " " +
                       chat_pack()->classes[0].name);
}

/// The texts of the log's notices, oldest first.
inline std::vector<std::string> notice_texts(const ChatLog& log) {
    std::vector<std::string> out;
    for (const LogEntry& entry : log.lines) {
        if (entry.line.channel == protocol::ChatChannel::Notice) {
            out.push_back(entry.line.text);
        }
    }
    return out;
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
        app.add_message<MakeEmote>();
        app.insert_resource(Content{chat_pack()});
        app.init_resource<online::NetState>();
        app.init_resource<Inspecting>();
        if (before_chat) {
            before_chat(app);
        }
        app.add_plugins(ButtonPlugin{}, ChatPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        frame();
    }
    /// Builds the app and walks it through the lobby into the town, where the window stands.
    void start_in_town() {
        start();
        go(AppState::Lobby);
        go(AppState::Town);
        frame();
    }
    /// Gives the network module a session with no server behind it (requests go nowhere).
    session::GameSession& offline_session() {
        online::NetState& net = res<online::NetState>();
        net.session = session::new_session(net::new_connection().connection, nullptr, {});
        return *net.session;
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
    ecs::Entity only(const std::vector<ecs::Entity>& entities) {
        EXPECT_EQ(entities.size(), 1u);
        return entities.empty() ? ecs::Entity::null() : entities.front();
    }
    const ui::ComputedNode& computed(ecs::Entity e) { return *world().get<ui::ComputedNode>(e); }
    /// The text of an entity's `Text` and its `TextSpan` children, joined.
    std::string shown_text(ecs::Entity e) {
        std::string text = world().get<ui::Text>(e)->value;
        if (const ecs::Children* children = world().get<ecs::Children>(e)) {
            for (ecs::Entity child : *children) {
                if (const ui::TextSpan* span = world().get<ui::TextSpan>(child)) {
                    text += span->value;
                }
            }
        }
        return text;
    }
    ecs::Entity first_child(ecs::Entity e) { return (*world().get<ecs::Children>(e))[0]; }
    /// Clicks a point with a mouse button, for real: the pointer moves there, the button goes
    /// down in one frame and up in the next.
    void click_at(glm::vec2 point, input::MouseButton button = input::mouse_buttons::left) {
        send(input::CursorMoved{point});
        frame();
        send(input::MouseButtonInput{button, true});
        frame();
        send(input::MouseButtonInput{button, false});
        frame();
    }
    /// Clicks the centre of an entity.
    void click(ecs::Entity e, input::MouseButton button = input::mouse_buttons::left) {
        click_at(computed(e).position, button);
    }

    /// Adds plugins and systems a test needs before the chat's (none by default).
    std::function<void(ecs::App&)> before_chat;
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

}  // namespace vornhall::play::test
