// Bows through the emote plugin: the player's asks with and without a target, the server's
// emote lines, and what is sent. The scene's units are plain entities with `ZizorUnit`.

#include "client/play/unit_motion/emote.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/model/records.hpp"
#include "net/connection.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {
namespace {
namespace emote_test {

using namespace ecs;
using namespace std::chrono_literals;
using test::units::enemy;
using test::units::me;

// Runs the emote plugin frame by frame on a hand-moved clock and checks both what is shown and
// what goes out. A player's ask is a MakeEmote message and a server's line a ServerEvent; both are
// written first and take effect in the next step(). The outcome is read back as a gesture on the
// hero or foe entity, and as encoded bytes from the outbound end of the session's connection.
// Reading those bytes drains them, so a check covers what was sent since the last one.
class Emotes : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.add_message<online::ServerEvent>()
            .init_resource<Target>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .add_plugins(EmotePlugin{});
        test::MatchFixture match;
        match.add_unit(enemy, {5.0f, 0.0f}, 1);
        net().session = std::move(match.sync());
        // The connection goes into the session and its transport ends stay with the fixture, so
        // what the plugin sends can be read here without a socket.
        net::NewConnection made = net::new_connection();
        ends.emplace(std::move(made.ends));
        net().session->connection = std::move(made.connection);
        hero = spawn_unit(me);
        foe = spawn_unit(enemy);
        step();
    }
    Entity spawn_unit(std::uint16_t unit) {
        ZizorUnit shown;
        shown.unit = unit;
        return app.world().spawn(Name{"unit"}, shown);
    }
    online::NetState& net() { return app.world().resource<online::NetState>(); }
    void step(std::chrono::milliseconds by = 10ms) {
        clock->advance(by);
        app.update();
    }
    void ask(int times = 1) {
        for (int i = 0; i < times; ++i) {
            app.world().write_message(MakeEmote{});
        }
    }
    // Without a speaker the line names no unit, which is how a case leaves the plugin nobody to
    // bow.
    void line(protocol::ChatChannel channel, std::optional<std::uint16_t> speaker) {
        protocol::ChatLine said;
        said.channel = channel;
        said.sender = "Ann";
        said.speaker_unit = speaker;
        said.text = "bows";
        app.world().write_message(online::ServerEvent{session::SessionEvent{
            session::event_kind::chat_line, protocol::ServerMessage{std::move(said)}}});
    }
    /// The messages sent since the last call.
    std::vector<std::vector<std::uint8_t>> sent() {
        std::vector<std::vector<std::uint8_t>> out;
        for (;;) {
            auto polled = ends->outbound.try_receive();
            auto* message = std::get_if<net::OutgoingMessage>(&polled);
            // Any poll result other than a message ends the drain, so an empty queue gives an
            // empty list.
            if (message == nullptr) {
                return out;
            }
            out.push_back(message->bytes);
        }
    }
    /// The emote requests naming `units`, as sent.
    static std::vector<std::vector<std::uint8_t>> emotes(std::vector<std::uint16_t> units) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const std::uint16_t unit : units) {
            // Expected requests go through the real encoder, so the comparison with sent() is byte
            // for byte and covers order and count too.
            out.push_back(protocol::encode_client_message(
                protocol::ClientMessage{protocol::client::Emote{unit}}));
        }
        return out;
    }
    const wc3::Gesture* gesture(Entity e) { return app.world().get<wc3::Gesture>(e); }

    App app;
    ManualClock* clock = nullptr;
    std::optional<net::TransportEnds> ends;
    Entity hero;
    Entity foe;
};

TEST_F(Emotes, TheHeroBowsAndOnlyAnotherTargetHearsOfIt) {
    struct Case {
        std::string what;
        std::optional<std::uint16_t> target;
        std::vector<std::uint16_t> sent;
    };
    const std::vector<Case> cases = {
        {"no target", std::nullopt, {}},
        {"the own unit targeted", me, {}},
        {"another unit targeted", enemy, {enemy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bow of the previous case would still satisfy the non-null check below, so the hero
        // goes back to having none.
        app.world().remove<wc3::Gesture, wc3::Bend>(hero);
        app.world().resource<Target>().unit = c.target;
        ask();
        step();
        ASSERT_NE(gesture(hero), nullptr);
        EXPECT_EQ(gesture(hero)->pose, wc3::BOW);
        EXPECT_EQ(gesture(foe), nullptr);
        EXPECT_EQ(sent(), emotes(c.sent));
    }
}

TEST_F(Emotes, TwoAsksInAFrameBowOnceAndSendTwice) {
    app.world().resource<Target>().unit = enemy;
    ask(2);
    step();
    ASSERT_NE(gesture(hero), nullptr);
    EXPECT_EQ(gesture(hero)->from, glm::vec2(0.0f)) << "one bow from rest, not a restart";
    EXPECT_EQ(gesture(hero)->duration, wc3::BOW.down);
    EXPECT_EQ(sent(), emotes({enemy, enemy}));
}

TEST_F(Emotes, AnEmoteLineOfTheOwnHeroRestartsTheBowFromWhereItIs) {
    ask();
    step();
    for (int i = 0; i < 20; ++i) {
        step();
    }
    // This is a copy because the line restarts the gesture in place, and the angle before the
    // restart is needed for the comparison.
    const wc3::Gesture before = *gesture(hero);
    ASSERT_EQ(before.phase, 0);
    const float angle = wc3::gesture_value(before).x;
    line(protocol::ChatChannel::Plain, me);
    // No time passes in this frame, so the new bow must start at exactly the angle just measured.
    // Had the hero been a quarter of the way down, the rest would take 0.55 × 0.75 = 0.4125 s.
    step(0ms);
    const wc3::Gesture& after = *gesture(hero);
    EXPECT_EQ(after.phase, 0);
    EXPECT_NEAR(after.from.x, angle, 1e-6f);
    EXPECT_NEAR(after.duration, 0.55f * (wc3::BOW.angle - angle) / wc3::BOW.angle, 1e-5f)
        << "the way down takes the remaining share of its time";
}

TEST_F(Emotes, OnlyEmoteLinesOfShownUnitsBow) {
    line(protocol::ChatChannel::Plain, enemy);
    step();
    EXPECT_NE(gesture(foe), nullptr) << "the speaker bows";
    EXPECT_EQ(gesture(hero), nullptr);
    // The foe has just bowed; without this the last check could not tell an old bow from a new
    // one.
    app.world().remove<wc3::Gesture, wc3::Bend>(foe);
    line(protocol::ChatChannel::Plain, std::nullopt);
    // No entity was spawned for unit 77, so this speaker is not shown.
    line(protocol::ChatChannel::Plain, 77);
    line(protocol::ChatChannel::Lobby, enemy);
    step();
    EXPECT_EQ(gesture(hero), nullptr);
    EXPECT_EQ(gesture(foe), nullptr);
}

// With another unit targeted, an ask would normally also send a request, so the empty queue at the
// end shows that both halves are held back. The world is put back before the session is moved out,
// because it lives inside that session.
TEST_F(Emotes, NoSessionOrNoHeroOfOnesOwnBowsNothing) {
    app.world().resource<Target>().unit = enemy;
    std::optional<protocol::server::EnterWorld> world = std::move(net().session->match.world);
    net().session->match.world.reset();
    ask();
    step();
    net().session->match.world = std::move(world);
    std::optional<session::GameSession> kept = std::move(net().session);
    net().session.reset();
    ask();
    step();
    EXPECT_EQ(gesture(hero), nullptr);
    net().session = std::move(kept);
    EXPECT_TRUE(sent().empty());
}

}  // namespace emote_test
}  // namespace
}  // namespace vornhall::play
