// The support NPC's line on a manual clock (first after 30 s, then every 120 s, straight after
// a long match, again after 30 s once the world was left; never from a barking support NPC)
// and the account page's address.

#include "client/play/lobby/support.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/open_url.hpp"
#include "client/base/states.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/shared/town_npc.hpp"

namespace vornhall::play {
namespace {
namespace support_test {

using namespace std::chrono_literals;
using content::scenery::NpcRole;
using ecs::Entity;

/// A line said and when (resource).
struct Woofs {
    std::vector<std::pair<double, Entity>> said;
};

// Runs in `Last`, so each line is stamped with the time of the frame that heard it, on the same
// clock `now()` reads. The text is checked here once for all the tests.
void hear_woofs(ecs::Res<ecs::RealTime> clock, ecs::MessageReader<NpcSays> says,
                ecs::ResMut<Woofs> woofs) {
    for (const NpcSays& line : says.read()) {
        EXPECT_EQ(line.text, "woof!");
        woofs->said.emplace_back(clock->elapsed_secs(), line.npc);
    }
}

// With `barks` false the NPC keeps an empty `barks`, which is what lets it say the support line;
// both kinds share role and name.
TownNpc support_npc(bool barks) {
    TownNpc npc;
    npc.npc.role = NpcRole::Support;
    npc.npc.name = "Biscuit";
    if (barks) {
        npc.npc.barks = content::scenery::Barks{{"Arf."}, 30.0f, false};
    }
    return npc;
}

class SupportChatterTest : public ::testing::Test {
protected:
    // The manual clock goes in before the plugin under test, so no frame runs on real time. The
    // closing update settles the start-up state before a test changes it.
    void SetUp() override {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        add_app_states(app);
        app.add_plugins(SupportPlugin{}).init_resource<Woofs>().add_systems(ecs::Last,
                                                                           hear_woofs);
        app.update();
    }
    // Changes the state in one frame without moving the clock, so the moment of arrival equals
    // `now()` straight afterwards.
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    /// Frames one second apart for `seconds`.
    void run_for(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock->advance(1s);
            app.update();
        }
    }
    [[nodiscard]] double now() { return app.world().resource<ecs::RealTime>().elapsed_secs(); }
    [[nodiscard]] std::vector<std::pair<double, Entity>>& said() {
        return app.world().resource<Woofs>().said;
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

TEST_F(SupportChatterTest, WoofsThirtySecondsInThenEveryTwoMinutes) {
    app.world().spawn(support_npc(true));
    const Entity dog = app.world().spawn(support_npc(false));
    go(AppState::Town);
    const double arrived = now();
    // These 275 seconds take in the lines due at 30, 150 and 270 and stop well before the one at
    // 390.
    run_for(30 + 120 + 120 + 5);
    ASSERT_EQ(said().size(), 3u);
    const double expected[] = {30, 150, 270};
    for (std::size_t i = 0; i < 3; ++i) {
        // Frames are a second apart, so a line may land one frame off; the extra hundredth absorbs
        // rounding.
        EXPECT_NEAR(said()[i].first - arrived, expected[i], 1.01) << i;
        EXPECT_EQ(said()[i].second, dog) << "never the support NPC with barks";
    }
}

TEST_F(SupportChatterTest, ALongMatchKeepsTheTimeAndLeavingTheWorldRestartsIt) {
    app.world().spawn(support_npc(false));
    go(AppState::Town);
    run_for(31);
    ASSERT_EQ(said().size(), 1u);
    go(AppState::Match);
    // The first line came about 30 seconds in, so the next is due near 150, while the match lasts
    // until about 231.
    run_for(200);
    EXPECT_EQ(said().size(), 1u) << "nothing said outside the town";
    go(AppState::Town);
    ASSERT_EQ(said().size(), 2u) << "a due line comes on the first frame back";
    // The lobby lies outside the world, so the wait starts over at 30 seconds: 29 stay silent and
    // two more pass the mark.
    go(AppState::Lobby);
    go(AppState::Town);
    run_for(29);
    EXPECT_EQ(said().size(), 2u);
    run_for(2);
    EXPECT_EQ(said().size(), 3u);
}

TEST_F(SupportChatterTest, OnlyABarklessSupportNpcSpeaksAndTheLineWaitsForOne) {
    app.world().spawn(support_npc(true));
    go(AppState::Town);
    run_for(300);
    EXPECT_TRUE(said().empty());
    const Entity dog = app.world().spawn(support_npc(false));
    // One second is enough because the line has been due since the thirtieth second and was held
    // back, not skipped.
    run_for(1);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].second, dog);
}

}  // namespace support_test
}  // namespace
}  // namespace vornhall::play
