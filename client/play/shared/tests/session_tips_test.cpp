#include "client/play/shared/session_tips.hpp"

#include <chrono>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace session_tips_test {

using namespace std::chrono_literals;

/// Gates open 30 ticks after the entry; a tick later the match turns out to have opened as
/// long before as dampening waits to start.
std::shared_ptr<const scripted::Scenario> dampened_arena() {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "dampened");
    b.start_tick(100'000)
        .arena("nagrand")
        .hero({1, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({2, 1, "mage", "frost", "Bo", false})
        .play_as(1)
        .match(30)
        .at(31, [](scripted::ScriptRun& run) {
            const std::uint64_t start = scripted::builtin_pack()->rules.dampening_start;
            run.set_phase(protocol::phase::Open{run.server_tick() - start});
        });
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        b.build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

class SessionTips : public ::testing::Test {
protected:
    SessionTips()
        : server_(dampened_arena()),
          app_(online::test::test_account(), online::test::NetApp::default_options(), false,
               [](ecs::App& made) {
                   made.insert_resource(net_content(*scripted::builtin_pack()));
               }) {
        app_.net().connector = server_.connector();
        app_.go(AppState::Lobby);
    }

    void frame() {
        app_.advance(16'666'667ns);
        server_.step(app_.now());
        app_.frame();
    }

    bool frame_until(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    const TipSources& sources() { return *app_.app().world().resource<TipContext>().sources; }

    std::uint64_t server_tick() { return server_.newest()->run().server_tick(); }

    scripted::LocalServer server_;
    online::test::NetApp app_;
};

TEST_F(SessionTips, FollowTheServersTickACooldownAndDampening) {
    EXPECT_FALSE(sources().now_ticks().has_value());
    ASSERT_TRUE(frame_until([&] { return sources().now_ticks().has_value(); }));
    // The clock answers with the server's tick, give or take the estimate's error.
    EXPECT_NEAR(*sources().now_ticks(), static_cast<double>(server_tick()), 4.0);
    // Before the gates open there is no dampening.
    EXPECT_FALSE(sources().dampening().has_value());
    EXPECT_EQ(dampening_percent(&sources()), 0);

    // A spell the player casts is cooling down until its cooldown has passed.
    const content::Pack& pack = *scripted::builtin_pack();
    const content::SpellId spell = *content::find_spell_id(pack, "hunter.intimidation");
    EXPECT_FALSE(sources().ready_tick(spell).has_value());
    app_.intent().action = protocol::action::CastSpell{spell, 2};
    ASSERT_TRUE(frame_until([&] { return sources().ready_tick(spell).has_value(); }));
    const double left = *sources().ready_tick(spell) - *sources().now_ticks();
    EXPECT_NEAR(left, pack.spells[spell].cooldown, 4.0);

    // Just after the gates open nothing is dampened yet; from the start it is, rising every
    // step.
    ASSERT_TRUE(frame_until([&] { return sources().dampening().has_value(); }));
    EXPECT_EQ(dampening_percent(&sources()), 0);
    ASSERT_TRUE(frame_until([&] { return dampening_percent(&sources()) > 0; }, 60));
    const int first = dampening_percent(&sources());
    EXPECT_EQ(first, static_cast<int>(std::lround(pack.rules.dampening_initial * 100.0f)));
    ASSERT_TRUE(frame_until([&] { return dampening_percent(&sources()) > first; },
                            static_cast<int>(pack.rules.dampening_every) * 2 + 60));
    EXPECT_EQ(dampening_percent(&sources()),
              first + static_cast<int>(std::lround(pack.rules.dampening_step * 100.0f)));
}

}  // namespace session_tips_test
}  // namespace
}  // namespace vornhall::play
