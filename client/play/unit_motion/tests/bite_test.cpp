// Bites through the bite plugin: the lunge's curve at its joints, which attack events start a
// bite on which units, the bend the bite writes each frame and its end, a long frame that ends
// a bite at once, and two attacks in one tick. The units are plain entities with `ZizorUnit`;
// the frame clock is a manual one.

#include "client/play/unit_motion/bite.hpp"

#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::bite {
namespace {
namespace bite_test {

using namespace ecs;
using namespace std::chrono_literals;
namespace event = protocol::event;

// `unknown_kind` gets no entry in the visuals, unlike `hound`, whose entry says it does not bite.
constexpr content::PetId worm = 3, hound = 4, unknown_kind = 5;
// `nobody` and `target` are never spawned or put into `UnitEntities`; events only name them.
constexpr std::uint16_t biter = 10, plain_pet = 11, strange_pet = 12, hero = 13, target = 20,
                        nobody = 30;

TEST(BiteCurve, TheLungeRisesSwingsBackAndSettles) {
    struct Case {
        float t;
        float bend;
    };
    // Samples the joints at 0.06, 0.22 and 0.44 s and a moment before each, so a gap between
    // neighbouring pieces would show. The points halfway pin down the straight lines: 0.14 lies
    // midway between 0.7 and −0.3, which gives 0.2. A negative time must give no bend.
    const Case cases[] = {{0.0f, 0.0f},       {0.03f, 0.35f},   {0.0599f, 0.6988f},
                          {0.06f, 0.7f},      {0.14f, 0.2f},    {0.2199f, -0.2999f},
                          {0.22f, -0.3f},     {0.33f, -0.15f},  {0.4399f, 0.0f},
                          {0.44f, 0.0f},      {-0.1f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(bite_bend(c.t), c.bend, 1e-3f) << c.t;
    }
}

class Biting : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        // The delta limit has to exceed the longest step taken here, 500 ms, or that frame would
        // reach the bite shortened.
        app.world().resource<Time>().set_max_delta(std::chrono::seconds(2));
        content::visuals::Visuals visuals;
        visuals.pets[worm].bite = true;
        visuals.pets[hound].bite = false;
        // The network plugin is not added, so the message type it would carry is registered by
        // hand before the bite plugin is built.
        app.add_message<online::ServerEvent>()
            .insert_resource(std::move(visuals))
            .add_plugins(BitePlugin{});
        units = {{biter, spawn_pet(biter, worm)},
                 {plain_pet, spawn_pet(plain_pet, hound)},
                 {strange_pet, spawn_pet(strange_pet, unknown_kind)},
                 {hero, spawn_hero(hero)}};
        // The map from unit to entity that the game's scene would keep; here it is filled once
        // from the spawned units and does not change afterwards.
        UnitEntities shown;
        for (const auto& [unit, entity] : units) {
            shown.units[unit] = entity;
        }
        app.insert_resource(std::move(shown));
        // One update with no time passing, so the later steps start from an app that has already
        // run and the times in the tests add up from 0.
        step(0ms);
    }
    Entity spawn_pet(std::uint16_t unit, content::PetId kind) {
        ZizorUnit shown;
        shown.unit = unit;
        shown.is_pet = true;
        shown.pet = kind;
        return app.world().spawn(shown);
    }
    Entity spawn_hero(std::uint16_t unit) {
        ZizorUnit shown;
        shown.unit = unit;
        shown.is_hero = true;
        // NOTE: a hero's pet field means nothing; a biting kind there must not bite.
        shown.pet = worm;
        return app.world().spawn(shown);
    }
    // Advances the clock before updating, so events sent beforehand are handled in a frame that
    // lasts `by`.
    void step(std::chrono::milliseconds by) {
        clock->advance(by);
        app.update();
    }
    void send(std::vector<protocol::SimEvent> happenings) {
        app.world().write_message(client::test::tick_event(0, std::move(happenings)));
    }
    // With neither spell nor aura this is a plain attack; giving either one turns it into damage
    // that must not start a bite.
    static event::Damage hit(std::uint16_t by, std::optional<content::SpellId> spell = {},
                             std::optional<content::AuraId> aura = {}) {
        event::Damage d;
        d.source = by;
        d.target = target;
        d.amount = 50;
        d.spell = spell;
        d.aura = aura;
        return d;
    }
    static event::Dodge dodge(std::uint16_t by, std::optional<content::SpellId> spell = {}) {
        event::Dodge d;
        d.source = by;
        d.target = target;
        d.spell = spell;
        return d;
    }
    // Throws for a unit that was never spawned, so `bite` and `bend` work only for the four units
    // in the map.
    Entity of(std::uint16_t unit) { return units.at(unit); }
    const Bite* bite(std::uint16_t unit) { return app.world().get<Bite>(of(unit)); }
    const wc3::Bend* bend(std::uint16_t unit) { return app.world().get<wc3::Bend>(of(unit)); }

    App app;
    ManualClock* clock = nullptr;
    std::unordered_map<std::uint16_t, Entity> units;
};

TEST_F(Biting, APetThatBitesLungesAtItsPlainAttacksOnly) {
    struct Case {
        const char* what;
        protocol::SimEvent event;
        std::optional<std::uint16_t> bites;
    };
    const std::vector<Case> cases = {
        {"a plain hit", hit(biter), biter},
        {"a plain attack dodged", dodge(biter), biter},
        {"spell damage", hit(biter, 7), std::nullopt},
        {"damage over time", hit(biter, std::nullopt, 2), std::nullopt},
        {"a spell dodged", dodge(biter, 7), std::nullopt},
        {"a pet kind without a bite", hit(plain_pet), std::nullopt},
        {"a pet kind without a look", hit(strange_pet), std::nullopt},
        {"a hero", hit(hero), std::nullopt},
        {"a unit without an entity", hit(nobody), std::nullopt},
        {"a heal", event::Heal{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each step lasts 10 ms and a bite 0.44 s, so without this the biter's bite from one case
        // would still be running in the next.
        for (const auto& [unit, entity] : units) {
            app.world().remove<Bite, wc3::Bend>(entity);
        }
        send({c.event});
        step(10ms);
        for (const auto& [unit, entity] : units) {
            // An empty `bites` equals no unit, so those cases demand that none of the four units
            // bites. The others also check that no unit but the named one does.
            const bool bites = c.bites == unit;
            EXPECT_EQ(app.world().has<Bite>(entity), bites) << unit;
            EXPECT_EQ(app.world().has<wc3::Bend>(entity), bites) << unit;
        }
    }
}

// The steps add up to 0.01, 0.14, 0.33, 0.43 and 0.45 s. The middle two land halfway along the
// swing back and the settling; the last two lie on either side of the end at 0.44 s.
TEST_F(Biting, TheBiteBendsThePetUntilItEndsAndThenLetsGo) {
    send({hit(biter)});
    step(10ms);
    ASSERT_NE(bite(biter), nullptr);
    EXPECT_NEAR(bite(biter)->time, 0.01f, 1e-6f) << "the first frame already advances it";
    ASSERT_NE(bend(biter), nullptr);
    EXPECT_NEAR(bend(biter)->angle, bite_bend(0.01f), 1e-6f);
    // The bite has to set this weight itself to 0, as the test requires of the bend it inserts.
    EXPECT_EQ(bend(biter)->rest_weight, 0.0f);
    step(130ms);
    EXPECT_NEAR(bend(biter)->angle, 0.2f, 1e-3f);
    step(190ms);
    EXPECT_NEAR(bend(biter)->angle, -0.15f, 1e-3f);
    step(100ms);
    ASSERT_NE(bite(biter), nullptr);
    step(20ms);
    EXPECT_EQ(bite(biter), nullptr) << "over past 0.44 s";
    EXPECT_EQ(bend(biter), nullptr) << "the model returns to its plain pose";
}

// The frame that starts a bite also advances it by the whole delta. At 0.5 s that is already
// beyond the end, so neither component may be left on the pet.
TEST_F(Biting, ALongFrameRightAfterTheStartEndsTheBiteWithNoBendShown) {
    send({hit(biter)});
    step(500ms);
    EXPECT_EQ(bite(biter), nullptr);
    EXPECT_EQ(bend(biter), nullptr);
}

TEST_F(Biting, TwoAttacksInOneTickGiveOneBiteStartedOver) {
    send({hit(biter)});
    step(10ms);
    step(200ms);
    // Makes sure the first bite is well under way, so that the 0.01 checked below can only come
    // from starting over.
    ASSERT_NEAR(bite(biter)->time, 0.21f, 1e-5f);
    send({hit(biter), dodge(biter)});
    step(10ms);
    ASSERT_NE(bite(biter), nullptr);
    // Two events in one message must not advance the bite twice: 0.02 would mean that, and 0.22
    // that the old bite ran on.
    EXPECT_NEAR(bite(biter)->time, 0.01f, 1e-6f);
    EXPECT_NEAR(bend(biter)->angle, bite_bend(0.01f), 1e-6f);
}

}  // namespace bite_test
}  // namespace
}  // namespace vornhall::play::bite
