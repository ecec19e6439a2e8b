// The match history in the whole headless client against the scripted game server's
// socket-free outlet, each client with a config folder of its own: the stock arena ends and its
// file appears; a client started afresh with that file shows the match in Recent Matches.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/config_files.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::scoreboard {
namespace {

std::shared_ptr<const scripted::Scenario> short_arena() { return online::test::stock_arena(30); }

/// One run of the client against its own scripted server.
struct ClientRun : online::test::ScriptedClient {
    /// `kept` is put in the config folder before the client starts, as its history file.
    explicit ClientRun(std::optional<std::string> kept = std::nullopt)
        : ScriptedClient(short_arena(), [kept](ecs::App&) {
              if (kept) {
                  EXPECT_TRUE(base::write_config_file(
                      history_file_name(account_key(online::test::test_account())), *kept));
              }
          }) {}

    const std::string key = account_key(online::test::test_account());
};

TEST(HistoryInTheClient, AFinishedMatchIsInTheFileAndInRecentMatchesAfterARestart) {
    std::optional<std::string> file;
    {
        ClientRun first;
        ASSERT_TRUE(first.enter_match());
        ASSERT_TRUE(first.play_until(
            [&] { return first.world().resource<FinalScore>().outcome.has_value(); }));
        file = base::read_config_file(history_file_name(first.key));
        ASSERT_TRUE(file.has_value()) << "the file is there once the match has ended";
        std::expected<Kept, std::string> kept = read_kept_history(*file);
        ASSERT_TRUE(kept.has_value()) << kept.error();
        EXPECT_EQ(kept->account, first.key);
        ASSERT_EQ(kept->matches.size(), 1u);
        EXPECT_EQ(kept->matches[0].winner, kept->matches[0].team) << "the stock arena is won";
        EXPECT_FALSE(kept->matches[0].heroes.empty());
    }

    ClientRun again(file);
    EXPECT_EQ(again.world().resource<History>(), History{}) << "nothing is read at start";
    ASSERT_TRUE(again.enter_match());
    (void)again.world().run_system(again.world().register_system_cached(history::open));
    again.step();
    ecs::Entity rows = ecs::Entity::null();
    for (ecs::Entity entity : again.world().query<ecs::Entity, ecs::With<HistoryRows>>()) {
        rows = entity;
    }
    ASSERT_NE(rows, ecs::Entity::null()) << "the window is open";
    const ecs::Children* shown = again.world().get<ecs::Children>(rows);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->list.size(), 1u);
    const ecs::Entity header = again.world().get<ecs::Children>(shown->list[0])->list.at(0);
    const ecs::Entity result = again.world().get<ecs::Children>(header)->list.at(0);
    EXPECT_EQ(again.world().get<ui::Text>(result)->value, "Victory");
}

}  // namespace
}  // namespace vornhall::play::scoreboard
