// The chat in the whole headless client (play plugin and network module) against the
// scripted game server's socket-free outlet: lines said in the lobby, the town's lines
// through the real session, and the window's life as the server moves the player out of the
// town and back in.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/online/tests/net_fixture.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/net_content.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace chat_world_test {

using namespace std::chrono_literals;
using protocol::ChatChannel;

protocol::ChatLine said(ChatChannel channel, std::string sender, std::string text) {
    protocol::ChatLine line;
    line.channel = channel;
    line.sender = std::move(sender);
    line.text = std::move(text);
    return line;
}

/// The stock town, entered 60 ticks after the welcome, with chat from tick 10 on: a lobby
/// line before the entry; in the town an ignored player's whisper, a party line, a whisper
/// and an announcement; the player is taken out of the town at 120 and back in at 150.
std::shared_ptr<const scripted::Scenario> chatty_town() {
    scripted::ScenarioBuilder b = scripted::town_scenario(scripted::builtin_pack());
    b.town(60)
        .send(10, said(ChatChannel::Lobby, "Herald", "welcome to the lobby"))
        .send(70, said(ChatChannel::WhisperFrom, "tROLL", "you are bad"))
        .send(75, said(ChatChannel::Party, "Bo", "meet at the water"))
        .send(80, said(ChatChannel::WhisperFrom, "Bo", "psst"))
        .send(85, said(ChatChannel::Announcement, "Gm", "server restarts soon"))
        .at(120, [](scripted::ScriptRun& run) { run.leave_world(); })
        .at(150, [](scripted::ScriptRun& run) { run.enter_world(); });
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        b.build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

class ChatInTheClient : public ::testing::Test {
protected:
    ChatInTheClient()
        : server(chatty_town()),
          app(online::test::test_account(), online::test::NetApp::default_options(), false,
              [](ecs::App& made) {
                  made.insert_resource(net_content(*scripted::builtin_pack()));
              }) {
        app.net().connector = server.connector();
        world().resource<Ignored>().names = {"Troll"};
    }

    ecs::World& world() { return app.app().world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    /// Runs frames of 1/60 s until `done` holds (at most 30 s of game time); whether it held.
    bool play_until(const std::function<bool()>& done) {
        for (int frame = 0; frame < 1800; ++frame) {
            app.advance(16'666'667ns);
            server.step(app.now());
            app.frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> logged_texts() {
        std::vector<std::string> texts;
        for (const LogEntry& entry : res<ChatLog>().lines) {
            texts.push_back(entry.line.text);
        }
        return texts;
    }
    std::size_t windows() {
        std::size_t count = 0;
        for (ecs::Entity entity : world().query<ecs::Entity, ecs::With<ChatBox>>()) {
            (void)entity;
            ++count;
        }
        return count;
    }

    scripted::LocalServer server;
    online::test::NetApp app;
};

TEST_F(ChatInTheClient, LinesFromTheLobbyOnAndTheWindowThroughAWorldChange) {
    app.go(AppState::Lobby);
    // NOTE: the connect attempt runs on the network's own thread; from then on the link is
    // stepped by this test alone.
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Town; }));
    EXPECT_EQ(logged_texts(), (std::vector<std::string>{"welcome to the lobby"}))
        << "a lobby line is there when the world is entered";
    EXPECT_EQ(windows(), 1u);

    ASSERT_TRUE(play_until([&] { return res<PinnedGm>().line.has_value(); }));
    EXPECT_EQ(logged_texts(), (std::vector<std::string>{"welcome to the lobby",
                                                        "meet at the water", "psst",
                                                        "server restarts soon"}))
        << "the ignored player's whisper never arrives";
    EXPECT_EQ(res<LastWhisper>().name, "Bo");
    EXPECT_TRUE(res<ChatTab>().unread.contains(TabKind::Party));
    EXPECT_TRUE(res<ChatTab>().unread.contains(TabKind::Whispers));
    EXPECT_EQ(res<PinnedGm>().line->text, "server restarts soon");

    res<Typing>().is_open = true;
    res<ChatScroll>() = ChatScroll{2, 4.0f, true};
    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Lobby; }));
    app.frame();
    EXPECT_EQ(windows(), 0u);
    EXPECT_FALSE(res<Typing>().is_open);
    EXPECT_EQ(res<ChatScroll>(), ChatScroll{});
    EXPECT_EQ(res<ChatLog>().lines.size(), 4u) << "the log outlives the world";

    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Town; }));
    EXPECT_EQ(windows(), 1u);
    EXPECT_TRUE(res<ChatTab>().unread.contains(TabKind::Party)) << "marks are kept";
}

}  // namespace chat_world_test
}  // namespace
}  // namespace vornhall::play
