// The whole road against the scripted game server: a client plays an arena match, which is
// recorded and kept; the client starts again and, as a new user would, watches it from the
// lobby: the client goes into the match on the played-back events, shows the match as it was
// played, pauses at its end, returns to the lobby when left (connecting again), and a second
// watch plays the same.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"

#include "engine/app/testing.hpp"

#include "client/play/meter/meter.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/client_messages.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::nanoseconds frame = 33'333'333ns;

/// The stock arena with a short preparation, entered half a second after the welcome (as a
/// match found from the lobby is: the recording is asked for once the player's name is known).
std::shared_ptr<const scripted::Scenario> short_arena(std::uint64_t entry_tick = 15) {
    scripted::ArenaOptions options;
    options.preparation = 60;
    return *scripted::arena_scenario(scripted::builtin_pack(), options)
                .arena("nagrand", entry_tick)
                .build();
}

/// A tick's combat events as (tick, tag).
using TickTag = std::pair<std::uint64_t, std::size_t>;

/// What a client showed: the tick events' tags, the states it went through.
struct ShownToTheEnd {
    std::vector<TickTag> tags;
    std::vector<AppState> states;
    std::uint8_t match_map = MatchMap::none;
    /// The damage meter's total, as last seen in the match.
    std::uint64_t meter_damage = 0;
    std::size_t seen = 0;
};

/// Notes the events published since the last call and the state; a live session is made
/// ready once its world is entered, as the match's ready button does.
void note(ReplayClient& client, ShownToTheEnd& shown) {
    const std::vector<session::SessionEvent>& events = client.net_app().published().events;
    for (; shown.seen < events.size(); ++shown.seen) {
        const session::SessionEvent& event = events[shown.seen];
        const bool is_live = !client.watching() && client.net().session;
        if (event.kind == session::event_kind::world_entered && is_live) {
            session::send_ready(*client.net().session);
        }
        const auto* message = std::get_if<protocol::ServerMessage>(&event.payload);
        const auto* ticks =
            message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
        if (ticks != nullptr) {
            for (const protocol::SimEvent& e : ticks->events) {
                shown.tags.emplace_back(ticks->tick, e.index());
            }
        }
    }
    if (shown.states.empty() || shown.states.back() != client.state()) {
        shown.states.push_back(client.state());
    }
    if (client.state() == AppState::Match) {
        shown.match_map = client.world().resource<MatchMap>().index;
        shown.meter_damage = 0;
        for (const auto& [label, entry] : client.world().resource<meter::Meter>().damage) {
            shown.meter_damage += entry.total;
        }
    }
}

/// A client of the built-in content on `cache`, served by `server`.
std::unique_ptr<ReplayClient> start_client(scripted::LocalServer& server,
                                           std::shared_ptr<::vornhall::test::TempDir> cache) {
    auto client =
        std::make_unique<ReplayClient>(ClientOptions{.builtin_content = true}, std::move(cache));
    client->net().connector = server.connector();
    client->before_frame = [&server](net::Clock::time_point now) { server.step(now); };
    return client;
}

/// Watches the latest recording until it pauses at its end (at most `limit` frames).
ShownToTheEnd watch_to_the_end(ReplayClient& client, int limit = 2000) {
    ShownToTheEnd shown;
    shown.seen = client.net_app().published().events.size();
    client.watch();
    note(client, shown);
    for (int i = 0; i < limit && client.watching() && !client.watching()->paused; ++i) {
        client.step(frame);
        note(client, shown);
    }
    return shown;
}

/// Connects to the lobby and plays the server's match until the client is back in the lobby.
ShownToTheEnd play_match(ReplayClient& client) {
    ShownToTheEnd played;
    client.net_app().go(AppState::Lobby);
    EXPECT_TRUE(client.net_app().settle());
    for (int i = 0; i < 2000 && !(played.states.size() >= 3); ++i) {
        client.step(frame);
        note(client, played);
    }
    client.steps(3, frame);
    EXPECT_EQ(played.states,
              (std::vector<AppState>{AppState::Lobby, AppState::Match, AppState::Lobby}));
    return played;
}

TEST(ReplayEndToEnd, AMatchPlayedIsWatchedAfterARestart) {
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena();
    auto cache = std::make_shared<::vornhall::test::TempDir>();
    ShownToTheEnd played;
    {
        scripted::LocalServer server(scenario);
        std::unique_ptr<ReplayClient> client = start_client(server, cache);
        played = play_match(*client);
        ASSERT_TRUE(fs::exists(client->kept_file()));
        EXPECT_TRUE(client->net().session->recorder->closed);
    }
    ASSERT_FALSE(played.tags.empty());

    scripted::LocalServer server(scenario);
    std::unique_ptr<ReplayClient> client = start_client(server, cache);
    ASSERT_TRUE(client->last().bytes) << "the kept recording was read at start";
    client->net_app().go(AppState::Lobby);
    ASSERT_TRUE(client->net_app().settle());
    ASSERT_EQ(server.link_count(), 1u);

    const ShownToTheEnd first = watch_to_the_end(*client);
    ASSERT_NE(client->watching(), nullptr);
    EXPECT_EQ(first.states, (std::vector<AppState>{AppState::Lobby, AppState::Match}));
    EXPECT_EQ(first.match_map, played.match_map);
    EXPECT_EQ(first.tags, played.tags) << "the match is shown as it was played";
    EXPECT_TRUE(client->watching()->paused);
    EXPECT_EQ(client->watching()->playback.time,
              session::replay_length(*client->watching()->recording));
    client->steps(2, frame);
    EXPECT_TRUE(client->time().is_paused());
    EXPECT_EQ(client->state(), AppState::Match);

    // Left: back in the lobby, connected again.
    session::leave_world(*client->net().session);
    client->net_app().request(AppState::Lobby);
    client->step(frame);
    EXPECT_EQ(client->state(), AppState::Lobby);
    EXPECT_EQ(client->watching(), nullptr);
    ASSERT_TRUE(client->net_app().settle());
    client->steps(3, frame);
    EXPECT_EQ(server.link_count(), 2u);
    ASSERT_TRUE(client->net().session.has_value());
    EXPECT_TRUE(client->net().session->welcome.has_value());

    const ShownToTheEnd again = watch_to_the_end(*client);
    EXPECT_EQ(again.tags, first.tags);
    EXPECT_EQ(again.states, first.states);
}

TEST(ReplayEndToEnd, AMatchEnteredWithTheWelcomeIsRecorded) {
    // The stock arena seats the player at once: the welcome and the world entry come in one
    // frame, and so into one reception.
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena(0);
    scripted::LocalServer server(scenario);
    std::unique_ptr<ReplayClient> client =
        start_client(server, std::make_shared<::vornhall::test::TempDir>());
    const ShownToTheEnd played = play_match(*client);
    ASSERT_TRUE(fs::exists(client->kept_file()));
    ASSERT_TRUE(client->last().bytes);
    std::expected<session::Recording, session::RecordingError> kept =
        session::read_recording(*client->last().bytes);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->header.label, client->net().session->welcome->name);
    ASSERT_FALSE(kept->entries.empty());
    const auto* first = std::get_if<protocol::record::Message>(&kept->entries.front());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::holds_alternative<protocol::server::EnterWorld>(
        *protocol::decode_server_message(first->bytes)));

    const ShownToTheEnd watched = watch_to_the_end(*client);
    EXPECT_EQ(watched.tags, played.tags) << "the whole match was recorded";

    // The replay's meter counts the replay alone, also when it is played again from its
    // start (as a video export does).
    ASSERT_GT(played.meter_damage, 0u);
    EXPECT_EQ(watched.meter_damage, played.meter_damage);
    ASSERT_NE(client->watching(), nullptr);
    client->watching()->jump_to = 0.0;
    client->watching()->paused = false;
    ShownToTheEnd again;
    again.seen = client->net_app().published().events.size();
    client->step(frame);
    for (int i = 0; i < 2000 && client->watching() && !client->watching()->paused; ++i) {
        client->step(frame);
        note(*client, again);
    }
    EXPECT_EQ(again.meter_damage, played.meter_damage);
}

TEST(ReplayEndToEnd, WatchingMidMatchLeavesTheMatchFirst) {
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena();
    scripted::LocalServer server(scenario);
    std::unique_ptr<ReplayClient> client =
        start_client(server, std::make_shared<::vornhall::test::TempDir>());
    client->net_app().go(AppState::Lobby);
    ASSERT_TRUE(client->net_app().settle());
    ShownToTheEnd shown;
    for (int i = 0; i < 200 && shown.states.size() < 2; ++i) {
        client->step(frame);
        note(*client, shown);
    }
    ASSERT_EQ(client->state(), AppState::Match);
    client->steps(60, frame);

    client->watch();
    client->steps(3, frame);
    // The server heard the leave request last: nothing came after it.
    const std::vector<scripted::Heard>& heard = server.newest()->run().log().heard;
    ASSERT_FALSE(heard.empty());
    const auto* request = std::get_if<protocol::ClientMessage>(&heard.back().request);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(std::holds_alternative<protocol::client::LeaveWorld>(*request));
    ASSERT_NE(client->watching(), nullptr);
    EXPECT_TRUE(client->watching()->entered);
    EXPECT_TRUE(fs::exists(client->kept_file()));
}

/// How many captured lines name one of the replay interface's systems.
int lines_naming_replay_systems(const ecs::LogCapture& log) {
    int count = 0;
    for (const char* name :
         {"spawn_bar", "hide_idle_bar", "replay_keys", "refresh_labels", "drag_scrub",
          "show_scrub", "close_lists", "build_list_panel", "put_away_tips", "place_list_panel",
          "hide_hud_for_replay", "reset_free_camera", "direct_replay_camera", "on_scrub_press",
          "on_clip_end_press", "on_pick"}) {
        count += log.count(name);
    }
    return count;
}

TEST(ReplayEndToEnd, TheReplayInterfaceIsSilentInALiveMatchAndShownInAReplay) {
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena();
    scripted::LocalServer server(scenario);
    std::unique_ptr<ReplayClient> client =
        start_client(server, std::make_shared<::vornhall::test::TempDir>());
    ecs::LogCapture log;
    client->net_app().go(AppState::Lobby);
    ASSERT_TRUE(client->net_app().settle());
    ShownToTheEnd shown;
    for (int i = 0; i < 200 && shown.states.size() < 2; ++i) {
        client->step(frame);
        note(*client, shown);
    }
    ASSERT_EQ(client->state(), AppState::Match);
    for (int i = 0; i < 600; ++i) {
        client->step(frame);
        note(*client, shown);
    }
    EXPECT_EQ(lines_naming_replay_systems(log), 0) << log.text();
    EXPECT_EQ(ecs::find_named(client->world(), "replay bar"), ecs::Entity::null());

    // Watched, the match gets the bar, and its systems run without a word.
    client->watch();
    for (int i = 0; i < 200 && !(client->watching() && client->watching()->entered); ++i) {
        client->step(frame);
    }
    ASSERT_NE(client->watching(), nullptr);
    client->steps(30, frame);
    EXPECT_NE(ecs::find_named(client->world(), "replay bar"), ecs::Entity::null());
    EXPECT_EQ(lines_naming_replay_systems(log), 0) << log.text();
}

}  // namespace
}  // namespace vornhall::play::replay::test
