// The whole headless client started with the autoplay option against the scripted server's
// arena: it starts in the lobby, connects under the launch name, enters the match, plays the
// hero by itself (the nearest enemy as target, a walk toward it, the bar's spells) and ends
// the run with its one line and a successful exit.

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "client/online/tests/scripted_client.hpp"
#include "client/play/shared/shared.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {
namespace {

TEST(AutoplayMatch, PlaysTheArenaByItselfAndEndsWithItsLine) {
    base::LaunchOptions options = online::test::NetApp::default_options();
    options.name = "Ana";
    options.autoplay = 20.0f;
    online::test::ScriptedClient c(online::test::stock_arena(60), {}, std::chrono::nanoseconds{0},
                                   options, std::nullopt);
    ASSERT_EQ(c.app.state(), AppState::Lobby) << "autoplay starts in the lobby";
    ASSERT_TRUE(c.app.settle());

    std::optional<sim::Vec2> first_place;
    bool walked = false;
    bool targeted_nearest = false;
    std::optional<int> exit;
    ::testing::internal::CaptureStdout();
    const bool ended = c.play_until(
        [&] {
            const online::NetState& net = c.app.net();
            if (c.app.state() == AppState::Match && net.session) {
                const auto local = session::local_unit_state(*net.session, c.app.now());
                if (local) {
                    first_place = first_place.value_or(local->first.position);
                    const sim::Vec2 now = local->first.position;
                    walked = walked || std::hypot(now.x - first_place->x,
                                                  now.y - first_place->y) > 1.0f;
                }
                targeted_nearest =
                    targeted_nearest || c.world().resource<Target>().unit.has_value();
            }
            exit = c.app.app().exit_code();
            return exit.has_value();
        },
        1500);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << "the run ends by itself";
    EXPECT_EQ(exit, 0);

    const scripted::RunLog& log = c.server.newest()->run().log();
    ASSERT_TRUE(log.hello.has_value());
    const auto* name = std::get_if<protocol::IdentityName>(&log.hello->identity);
    ASSERT_NE(name, nullptr) << "connected under the launch name";
    EXPECT_EQ(name->name, "Ana");
    EXPECT_TRUE(targeted_nearest) << "the bot chose a target";
    EXPECT_TRUE(walked) << "the bot walked toward it";
    int casts = 0;
    for (const scripted::Heard& heard : log.heard) {
        const auto* action = std::get_if<protocol::Action>(&heard.request);
        casts += action != nullptr && std::holds_alternative<protocol::action::CastSpell>(*action);
    }
    EXPECT_GT(casts, 0) << "the server heard the bot's casts";
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_TRUE(printed.starts_with("autoplay Ana: transport Connected { transport: "))
        << printed;
    EXPECT_NE(printed.find("stats SessionStats { rtt: "), std::string::npos) << printed;
}

}  // namespace
}  // namespace vornhall::play
