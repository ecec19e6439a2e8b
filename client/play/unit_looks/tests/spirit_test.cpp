// Spirits: which death events spawn the dissipate effect, and where. The match is the cast
// checks' fixture: hero 1 and enemy hero 2, the hero's pet 4 (in the roster without a class).

#include "client/play/unit_looks/spirit.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace spirit_test {

using namespace ecs;
using test::units::enemy;
using test::units::me;
using test::units::pet;

// Runs SpiritPlugin in a headless app. A test queues death events with send(), runs one
// app.update() so the plugin reads them, and then collects the effects from the world with
// spirits().
class Spirits : public ::testing::Test {
protected:
    void SetUp() override {
        match.add_unit(enemy, {10.0f, 0.0f}, 1, test::classes::rogue);
        match.add_pet(pet, {1.0f, 1.0f});
        app.add_plugins(MinimalPlugins{});
        app.insert_non_send_resource(online::make_net_state(nullptr))
            .add_message<online::ServerEvent>()
            .add_plugins(SpiritPlugin{});
        match.sync_into(net().session);
        // The three places differ, so a position tells whose death an effect belongs to. The pet
        // gets an entity too, so its case can't pass merely because there is nowhere to put an
        // effect. Unit 9 gets none on purpose.
        UnitEntities units;
        units.units[me] = app.world().spawn(transform::Transform::from_xyz(1.0f, 0.0f, -2.0f));
        units.units[enemy] = app.world().spawn(transform::Transform::from_xyz(5.0f, 0.5f, 3.0f));
        units.units[pet] = app.world().spawn(transform::Transform::from_xyz(0.0f, 0.0f, 0.0f));
        app.insert_resource(std::move(units));
        app.update();
    }
    // Only queues the events, all in one message; nothing spawns before the next app.update().
    void send(std::vector<protocol::SimEvent> events) {
        app.world().write_message(client::test::tick_event(0, std::move(events)));
    }
    online::NetState& net() { return app.world().resource<online::NetState>(); }
    static protocol::SimEvent death(std::uint16_t unit) { return protocol::event::Died{unit, {}}; }
    /// Where each spirit effect stands.
    std::vector<glm::vec3> spirits() {
        // Results come in query order. The model path is compared because having a model, a
        // transform and an EffectLife doesn't by itself make an entity a spirit.
        std::vector<glm::vec3> found;
        for (auto [model, at, life] : app.world().query<const wc3::Wc3Model&,
                                                        const transform::Transform&,
                                                        const EffectLife&>()) {
            if (model.path == spirit_model_path) {
                found.push_back(at.translation);
            }
        }
        return found;
    }

    test::MatchFixture match;
    App app;
};

TEST_F(Spirits, EachHeroDeathSpawnsOneEffectWhereTheHeroStands) {
    // Both deaths travel in one message, the enemy's first, and the expected places below follow
    // that order.
    send({death(enemy), death(me)});
    app.update();
    EXPECT_EQ(spirits(), (std::vector<glm::vec3>{{5.0f, 0.5f, 3.0f}, {1.0f, 0.0f, -2.0f}}));
    // The enemy already has an effect from its first death. Deaths are not merged per unit, so the
    // count goes from 2 to 3.
    send({death(enemy)});
    app.update();
    EXPECT_EQ(spirits().size(), 3u) << "a second death event spawns a second effect";
}

TEST_F(Spirits, OnlyHeroDeathsWithAnEntityCount) {
    struct Case {
        std::string what;
        protocol::SimEvent event;
    };
    // The cases share one app without a reset, so an effect spawned wrongly in one case also fails
    // those after it. Kinds 20 and 22 name the enemy hero, whose death does spawn an effect, so
    // only the kind of event can rule them out.
    const std::vector<Case> cases = {
        {"a pet's death", death(pet)},
        {"a unit without an entity", death(9)},
        {"kind 20", protocol::event::Event20{enemy, {}, 0}},
        {"kind 22", protocol::event::Event22{enemy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        send({c.event});
        app.update();
        EXPECT_TRUE(spirits().empty());
    }
}

TEST_F(Spirits, DeathsWithoutASessionOrRosterAreDroppedForGood) {
    match.with_roster = false;
    match.sync_into(net().session);
    send({death(enemy)});
    // The event is read in this frame, while the roster is missing. The later update brings no new
    // event, so an effect there would mean the death had been kept for later.
    app.update();
    match.with_roster = true;
    match.sync_into(net().session);
    app.update();
    EXPECT_TRUE(spirits().empty()) << "not shown once the roster is back";

    // The fixture takes the session back first, as reset() would destroy it. Moving out of an
    // optional leaves it holding a value, so reset() is still needed to leave the net state
    // without a session.
    match.session = std::move(*net().session);
    net().session.reset();
    send({death(enemy)});
    app.update();
    match.sync_into(net().session);
    app.update();
    EXPECT_TRUE(spirits().empty()) << "nor once the session is back";
}

}  // namespace spirit_test
}  // namespace
}  // namespace vornhall::play
