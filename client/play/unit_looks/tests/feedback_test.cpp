/*
 * Sends hits, deaths and replay jumps to the feedback plugin as server messages and reads back the
 * flash colour it puts on the units' entities. A report becomes an entry in `Flashes`, at once or
 * after a wait for the swing, and the entry's curve then sets the `wc3::Flash` component until it
 * ends. Two clocks are in play: the network's stands still and only dates the blows, while the
 * game's moves 50 ms a frame and runs the waits and fades. Times are therefore counted in frames,
 * and the frame that reads a report counts as the start.
 */
#include "client/play/unit_looks/feedback.hpp"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace feedback_test {

using namespace ecs;
using namespace std::chrono_literals;
namespace event = protocol::event;

// In the hits the hero is the target and the rogue the source, so a flash on the rogue's entity
// means the plugin mixed the two up.
constexpr std::uint16_t hero = 3;
constexpr std::uint16_t feedback_rogue = 5;

/// The feedback plugin with 50 ms frames, two unit entities and a blow map; the network's
/// clock stands still at its start, so blows are set as instants after it.
class Flashing : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        add_app_states(app);
        toolkit::test::use_fixed_step(app, 50ms);
        app.configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present));
        app.add_message<online::ServerEvent>();
        app.init_resource<Blows>();
        online::NetState net;
        // Because this clock never moves, the time left until a blow is fixed when the report is
        // read, and the game's clock has to count it down.
        net.clocks.monotonic = [] { return Instant{} + 1h; };
        app.world().insert_resource(std::move(net));
        app.add_plugins(FeedbackPlugin{});
        hero_entity = app.world().spawn(Name{"hero"});
        rogue_entity = app.world().spawn(Name{"rogue"});
        app.world().insert_resource(
            UnitEntities{{{hero, hero_entity}, {feedback_rogue, rogue_entity}}});
        // One frame runs before any test sends something, so start-up work is not counted among a
        // test's frames.
        app.update();
    }
    void send(protocol::SimEvent happening) {
        protocol::server::Events tick;
        tick.events.push_back(std::move(happening));
        app.world().write_message(client::test::tick_event(std::move(tick)));
    }
    /// The rogue's blow lands `after` from the network clock's now.
    void blow_lands(std::chrono::milliseconds after) {
        const Instant now = app.world().get_resource<online::NetState>()->clocks.monotonic();
        app.world().get_resource<Blows>()->at[feedback_rogue] = now + after;
    }
    // No component means no flash, given as nullopt. The colour is copied out, so the result stays
    // good after the component is removed.
    std::optional<glm::vec3> flash(Entity e) {
        const wc3::Flash* f = app.world().get<wc3::Flash>(e);
        return f != nullptr ? std::optional<glm::vec3>(f->color) : std::nullopt;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    }

    App app;
    Entity hero_entity;
    Entity rogue_entity;
};

// The default amount makes a hit that does damage; 0 stands for one that was fully absorbed. An
// aura id marks the damage as an aura's tick and not a direct hit.
event::Damage hit(std::optional<protocol::School> school, std::optional<content::AuraId> aura,
                  std::uint32_t amount = 120) {
    event::Damage d;
    d.source = feedback_rogue;
    d.target = hero;
    d.school = school;
    d.aura = aura;
    d.amount = amount;
    return d;
}

// The ASSERT leaves only this helper, so it guards the reads below it but does not stop the
// calling test.
void expect_near(std::optional<glm::vec3> got, glm::vec3 want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->x, want.x, 1e-4f);
    EXPECT_NEAR(got->y, want.y, 1e-4f);
    EXPECT_NEAR(got->z, want.z, 1e-4f);
}

TEST_F(Flashing, HitsFlashAtOnceByKind) {
    struct Case {
        const char* what;
        event::Damage happening;
        std::optional<glm::vec3> peak;
    };
    // The peaks fit 1 + strength * (2.2, 1.6, 1.4): a full hit gives (3.2, 2.6, 2.4), and a tick
    // at strength 0.45 gives (1.99, 1.72, 1.63). No peak means no flash is expected.
    const Case cases[] = {
        {"fire spell", hit(protocol::School::Fire, std::nullopt), glm::vec3(3.2f, 2.6f, 2.4f)},
        {"aura tick", hit(protocol::School::Shadow, content::AuraId{4}),
         glm::vec3(1.99f, 1.72f, 1.63f)},
        {"absorbed", hit(protocol::School::Fire, std::nullopt, 0), std::nullopt},
        // Physical without blow timing for the source: at once.
        {"plain swing", hit(protocol::School::Physical, std::nullopt), glm::vec3(3.2f, 2.6f, 2.4f)},
    };
    for (const Case& c : cases) {
        // Each case needs a clean start, as a tick would be ignored while the full flash of the
        // case before it still held. The frame after the reset lets the old colour go from the
        // entity.
        app.world().insert_resource(Flashes{});
        frames(1);
        send(c.happening);
        frames(1);
        if (c.peak) {
            expect_near(flash(hero_entity), *c.peak);
        } else {
            EXPECT_FALSE(flash(hero_entity).has_value()) << c.what;
        }
        EXPECT_FALSE(flash(rogue_entity).has_value()) << c.what;
    }
}

TEST_F(Flashing, APhysicalBlowWaitsForTheSwing) {
    blow_lands(300ms);
    send(hit(protocol::School::Physical, std::nullopt));
    frames(1);
    EXPECT_FALSE(flash(hero_entity).has_value());
    // The blow is due 0.3 s after the report: not at 0.25 s, by 0.35 s at full strength.
    frames(5);
    EXPECT_FALSE(flash(hero_entity).has_value());
    // The report was read in the first frame, and six more have brought the clock to 0.25 s and
    // now 0.35 s. The check stays off 0.3 s itself, where rounding could decide, and is still
    // within the full-strength hold.
    frames(2);
    expect_near(flash(hero_entity), glm::vec3(3.2f, 2.6f, 2.4f));
}

TEST_F(Flashing, ALongWaitIsCutAndAJumpDropsWaitingFlashes) {
    blow_lands(5s);
    send(hit(protocol::School::Physical, std::nullopt));
    // One frame reads the report and ten more make 0.5 s, still short of the longest wait. The
    // three below reach 0.65 s, past 0.6 but far from the blow's own 5 s.
    frames(11);
    EXPECT_FALSE(flash(hero_entity).has_value());
    frames(3);
    EXPECT_TRUE(flash(hero_entity).has_value()) << "due after at most 0.6 s";

    app.world().insert_resource(Flashes{});
    frames(1);
    blow_lands(300ms);
    send(hit(protocol::School::Physical, std::nullopt));
    // The report has to be read before the jump, so that a flash is already waiting for the jump
    // to drop.
    frames(1);
    app.world().write_message(replay::Jumped{});
    // Ten frames are 0.5 s, well past the 0.3 s at which the flash would have come.
    frames(10);
    EXPECT_FALSE(flash(hero_entity).has_value());
}

TEST_F(Flashing, AJumpTakesTheFlashesOfTheMomentLeftAwayThoughTheClockStands) {
    send(hit(protocol::School::Fire, std::nullopt));
    frames(1);
    ASSERT_TRUE(flash(hero_entity).has_value());
    // NOTE: the game's clock stands, as it does while a replay is paused.
    app.insert_resource(ecs::TimeStep{std::chrono::nanoseconds(0)});
    frames(3);
    ASSERT_TRUE(flash(hero_entity).has_value()) << "a fade by a still clock stands";
    // With the clock still, no amount of frames would end the flash, so its going in the next
    // frame can only be the jump's doing.
    app.world().write_message(replay::Jumped{});
    frames(1);
    EXPECT_FALSE(flash(hero_entity).has_value());
}

TEST_F(Flashing, StrongerOrEqualFlashesReplaceWeakerOnesAreIgnored) {
    // Two full hits 0.05 s apart: the second restarts the flash.
    send(hit(protocol::School::Fire, std::nullopt));
    frames(1);
    const float first = app.world().get_resource<Flashes>()->units.at(hero).start;
    send(hit(protocol::School::Fire, std::nullopt));
    // The second report is read 0.05 s after the first. Its strength is equal, not greater, and
    // that is enough to move the start forward.
    frames(1);
    EXPECT_GT(app.world().get_resource<Flashes>()->units.at(hero).start, first);

    // An aura hit while the full flash holds: ignored.
    send(hit(protocol::School::Shadow, content::AuraId{4}));
    frames(1);
    EXPECT_FLOAT_EQ(app.world().get_resource<Flashes>()->units.at(hero).strength, 1.0f);

    // A death on an aura flash: replaces it and lasts 0.9 s.
    app.world().insert_resource(Flashes{});
    send(hit(protocol::School::Shadow, content::AuraId{4}));
    // The aura flash is only 0.1 s old here and still showing, so the death really has something
    // to replace.
    frames(3);
    send(event::Died{hero, feedback_rogue});
    frames(1);
    // Taken as a copy, because the entry is erased before the test ends.
    const FlashEntry death = app.world().get_resource<Flashes>()->units.at(hero);
    EXPECT_FLOAT_EQ(death.duration, 0.9f);
    EXPECT_FLOAT_EQ(death.strength, 1.0f);
    // 17 frames are 0.85 s, so the flash still shows. The next one reaches 0.9 s, which no longer
    // counts as active, and both the colour and the entry go.
    frames(17);
    EXPECT_TRUE(flash(hero_entity).has_value());
    frames(1);
    EXPECT_FALSE(flash(hero_entity).has_value());
    EXPECT_TRUE(app.world().get_resource<Flashes>()->units.empty());
}

TEST_F(Flashing, WritesTheColourOnlyWhenItChanges) {
    send(hit(protocol::School::Fire, std::nullopt));
    frames(1);
    // Held at full strength for 0.12 s: the next frame writes nothing.
    EXPECT_EQ(count_frame_writes(app).by_type.count("Flash"), 0u);
    // 0.6 s is enough for the flash to end. After that, idle frames must not write at all, not
    // even to clear a colour that is already gone.
    frames(12);
    EXPECT_FALSE(flash(hero_entity).has_value());
    EXPECT_EQ(count_idle_writes(app, 3).total, 0u);
}

TEST_F(Flashing, LeavingTheWorldEmptiesTheFlashes) {
    // The world has to be entered first, since it is leaving it that empties the flashes.
    app.world().resource_mut<NextState<AppState>>()->set(AppState::Match);
    frames(1);
    send(hit(protocol::School::Fire, std::nullopt));
    frames(1);
    ASSERT_FALSE(app.world().get_resource<Flashes>()->units.empty());
    app.world().resource_mut<NextState<AppState>>()->set(AppState::Lobby);
    frames(1);
    EXPECT_TRUE(app.world().get_resource<Flashes>()->units.empty());
}

TEST(FlashCurve, HoldsThenFallsWithTheSquare) {
    // Starts at 1.0 and lasts 0.5 s: full until 1.12, then falling for the remaining 0.38 s. That
    // is why half-way is 0.19 s after the hold.
    const FlashEntry hit{1.0f, 0.5f, 1.0f};
    EXPECT_FLOAT_EQ(hit.intensity(1.1f), 1.0f);
    // Half-way through the fall: (1 - 0.5)^2.
    EXPECT_NEAR(hit.intensity(1.0f + 0.12f + 0.19f), 0.25f, 1e-5f);
    // The end itself is outside the flash, and so is any moment before the start.
    EXPECT_FALSE(hit.is_active(1.5f));
    EXPECT_FALSE(hit.is_active(0.99f));
}

}  // namespace feedback_test
}  // namespace
}  // namespace vornhall::play
