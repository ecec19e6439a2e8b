// Spawning effects: the numbers of a launch (catch-up speed, lob, dash), the records an
// effect model carries, the quietening of other players' effects in the town, launch points
// on a unit's model, and the light a missile leaves where it lands.

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/light.hpp"
#include "engine/render/material.hpp"

#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/instance.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::fx {
namespace {
namespace spawning_test {

using namespace ecs;
using play::test::units::ally;
using play::test::units::enemy;
using play::test::units::me;
namespace event = protocol::event;

// The speed is distance over the flight time left after the wait: 12 m at 30 m/s takes 0.4 s, less
// 0.12 s leaves 0.28 s, hence 42.857 m/s. A wait of 0.12 s on a 0.1 s flight would leave negative
// time; the result there is 60 m/s, a positive and finite speed.
TEST(EffectNumbers, AWaitingShotCatchesUpToLandWhenItWouldHave) {
    struct Case {
        std::string what;
        float distance, speed, delay, expected;
    };
    const std::vector<Case> cases = {
        {"no wait", 12.0f, 30.0f, 0.0f, 30.0f},
        {"0.12 s over 12 m at 30 m/s", 12.0f, 30.0f, 0.12f, 12.0f / 0.28f},
        {"a wait longer than the flight", 3.0f, 30.0f, 0.12f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(catch_up_speed(c.distance, c.speed, c.delay), c.expected, 1e-3f);
    }
    EXPECT_NEAR(catch_up_speed(12.0f, 30.0f, 0.12f), 42.857f, 1e-3f);
}

// The height is distance times the factor, capped at 1.5 m: 50 * 0.04 would be 2 and is cut, 20 *
// 0.04 gives 0.8, and a factor of 0 gives a flat flight.
TEST(EffectNumbers, ALobRisesWithTheDistanceUpTo1AndAHalfMetres) {
    EXPECT_FLOAT_EQ(lob_height(50.0f, 0.04f), 1.5f);
    EXPECT_FLOAT_EQ(lob_height(20.0f, 0.04f), 0.8f);
    EXPECT_FLOAT_EQ(lob_height(20.0f, 0.0f), 0.0f);
}

// Besides the bounds of 0.05 s and 0.08 s this covers two edges: a gap of 0.09 m takes no time at
// all, so the missile lands at once, and a speed of 0 takes the upper bound instead of failing on
// the division.
TEST(EffectNumbers, TheDashTakesAtMost80Milliseconds) {
    struct Case {
        float distance, speed, expected;
    };
    const std::vector<Case> cases = {
        {20.0f, 30.0f, 0.08f}, {2.0f, 30.0f, 2.0f / 30.0f}, {1.0f, 30.0f, 0.05f},
        {0.09f, 30.0f, 0.0f},  {5.0f, 0.0f, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(dash_duration(c.distance, c.speed), c.expected);
    }
}

// These are sRGB values. The lights hold them converted by render::srgb_color, as the landing test
// expects, so the two forms must not be compared directly.
TEST(EffectNumbers, SchoolColoursAreTheFixedOnes) {
    EXPECT_EQ(school_color(content::School::Physical), glm::vec3(0.95f, 0.38f, 0.2f));
    EXPECT_EQ(school_color(content::School::Frost), glm::vec3(0.45f, 0.78f, 1.0f));
    EXPECT_EQ(school_color(content::School::Holy), glm::vec3(1.0f, 0.88f, 0.45f));
}

TEST(AttachmentNames, NamesCompareReduced) {
    struct Case {
        std::string text, reduced;
    };
    // Reducing lowers the case, drops spaces, underscores and non-ASCII bytes, and cuts a closing
    // "ref", so a bare "ref" becomes empty. The literal with the two-byte letter is split in two
    // because a hex escape takes in every hex digit that follows, and the f would be read as part
    // of it.
    const std::vector<Case> cases = {
        {"Hand Left Ref", "handleft"}, {"weapon ref", "weapon"}, {"Chest", "chest"},
        {"r\xC3\xA9" "f", "rf"},        {"ref", ""},           {"hand_left", "handleft"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wc3::normalize_key(c.text), c.reduced) << c.text;
    }
}

using test::glow;
using test::bolt;
using test::splash;

/// A unit model with a point per name: node i at height 100 + 10 i model units, 20 units
/// to the model's left.
wc3::ModelAsset pointed_model(std::vector<std::string> names) {
    wc3::ModelAsset model;
    model.name = "pointed";
    for (std::size_t i = 0; i < names.size(); ++i) {
        wc3::Node node;
        node.name = names[i];
        node.pivot = {0.0f, 20.0f, 100.0f + 10.0f * static_cast<float>(i)};
        model.nodes.push_back(node);
        wc3::Attachment point;
        // The attachment refers to its node by index and has no name of its own here, so a lookup
        // by name has to go through the node. Keep both lists in step.
        point.node = static_cast<std::uint16_t>(i);
        model.attachments.push_back(point);
    }
    return model;
}

// Fixture for the path from a sent event to the entities it spawns. The tests send a launch,
// projectile or landing event, run a frame and look the results up by model or entity name. Both
// spells share their missile and impact models and differ in school and launch effects, so a
// difference at the landing comes from the school.
class EffectSpawning : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f});
        // The ally has to be added last: the town test turns the last roster entry into another
        // player's pet and means this unit.
        f.add_unit(ally, {0.0f, 0.0f, 4.0f}, 0);
        frost = f.add_spell(f.spell("frost", content::School::Frost, 30.0f));
        cleave = f.add_spell(f.spell("cleave", content::School::Physical, 30.0f));
        for (const content::SpellId spell : {frost, cleave}) {
            f.looks(spell).missile = f.missile(std::string(bolt));
            f.looks(spell).impact = {f.effect(std::string(splash))};
        }
        // Each value differs from what an effect without settings would show, so a field that is
        // not carried over to the spawned entity is noticed. The cleave's launch below uses the
        // same model without any settings, as the counterpart.
        content::visuals::Effect marked = f.effect(std::string(glow));
        marked.opacity = 0.12f;
        marked.tow = 0.5f;
        marked.follow = true;
        marked.tint = content::visuals::Color{2.0f, 1.0f, 0.5f};
        marked.animation = "Spell Slam";
        marked.birth_speed = 2.0f;
        marked.scale = 1.5f;
        content::visuals::Effect attached = f.effect("hand.mdx");
        attached.attach = "hand left";
        attached.lift = 0.3f;
        attached.scale = 0.5f;
        f.looks(frost).launch = {marked, attached};
        f.looks(cleave).launch = {f.effect(std::string(glow))};
        f.start();
    }
    /// Gives the unit a built instance of `model`, its node entities placed as the model
    /// code places them under the unit's current transform.
    void give_model(std::uint16_t unit, wc3::ModelAsset model) {
        const Entity entity = f.unit_entity(unit);
        // Read from right to left: scale model units down by 64, turn the model's axes into the
        // world's, then apply the unit's transform. A point at height 110 thus ends up 110/64 =
        // 1.72 m above the unit.
        const glm::mat4 model_space = f.get<transform::Transform>(entity)->to_matrix() *
                                      glm::mat4_cast(wc3::model_space_rotation) *
                                      glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / 64.0f));
        wc3::ModelInstance instance;
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            // All nodes get the same matrix, without their pivots. A point's place therefore comes
            // from this matrix applied to the node's pivot.
            instance.nodes.push_back(f.app.world().spawn(transform::GlobalTransform{model_space}));
        }
        // The model is moved away here, so this has to stay after the loop that reads its node
        // count.
        instance.model =
            f.app.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(model));
        f.app.world().insert(entity, std::move(instance));
    }

    test::EffectsFixture f;
    content::SpellId frost = 0;
    content::SpellId cleave = 0;
};

TEST_F(EffectSpawning, AnEffectModelCarriesItsRecordsLooks) {
    // Turned before the launch, because the effect takes the unit's rotation when it is spawned.
    f.app.world().get_mut<transform::Transform>(f.unit_entity(me))->rotation =
        glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    f.send({event::CasterEvent<2>{me, frost, std::nullopt}});
    f.frame();
    const Entity shown = f.first(glow);
    ASSERT_TRUE(f.alive(shown));
    EXPECT_EQ(f.get<Name>(shown)->value, glow);
    // The record's scale of 1.5 is not in the model component; it is checked on the transform
    // below.
    EXPECT_EQ(*f.get<wc3::Wc3Model>(shown), (wc3::Wc3Model{std::string(glow), 1.0f, 1.0f}));
    EXPECT_EQ(f.get<wc3::TeamColor>(shown)->color, render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f));
    EXPECT_EQ(f.get<wc3::Opacity>(shown)->value, 0.12f);
    EXPECT_EQ(f.get<wc3::TowedParticles>(shown)->factor, 0.5f);
    EXPECT_TRUE(f.has<wc3::FollowingParticles>(shown));
    EXPECT_EQ(f.get<wc3::Tint>(shown)->color, glm::vec3(2.0f, 1.0f, 0.5f));
    EXPECT_EQ(f.life(shown).sequence, std::optional<std::string>("Spell Slam"));
    EXPECT_EQ(f.life(shown).birth_speed, 2.0f);
    EXPECT_FALSE(f.life(shown).held);
    const transform::Transform& placed = *f.get<transform::Transform>(shown);
    EXPECT_EQ(placed.rotation, glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)))
        << "turned the way the unit faced";
    EXPECT_EQ(placed.scale, glm::vec3(1.5f));

    const Entity hand = f.first("hand.mdx");
    // An attached effect carries the point's name, the unit's entity, its scale and its lift in
    // this component.
    EXPECT_EQ(*f.get<wc3::AttachedTo>(hand),
              (wc3::AttachedTo{"hand left", f.unit_entity(me), 0.5f, 0.3f}));

    f.send({event::CasterEvent<2>{me, cleave, std::nullopt}});
    f.frame();
    // The frost launch's glow may still be on show, so the last one in the list is taken as the
    // new one.
    const Entity plain = f.showing(glow).back();
    EXPECT_FALSE(f.has<wc3::Opacity>(plain)) << "an opacity of 1 puts none on";
    EXPECT_FALSE(f.has<wc3::TowedParticles>(plain)) << "a tow of 0 puts none on";
    EXPECT_FALSE(f.has<wc3::Tint>(plain));
}

TEST_F(EffectSpawning, OtherPlayersEffectsAreQuietenedInTheTownOnly) {
    // The owner decides, not the caster itself: this makes the ally a pet of the enemy, and the
    // unit added below a pet of the player. Both must be in the roster before the publish.
    f.match.roster.units.back().owner = protocol::RosterOwner{enemy, 0, true};
    protocol::RosterEntry own_pet;
    own_pet.unit = 6;
    own_pet.owner = protocol::RosterOwner{me, 0, false};
    f.match.roster.units.push_back(own_pet);
    f.show(6, {1.0f, 0.0f, 1.0f});
    f.publish();
    struct Case {
        std::string what;
        bool town;
        std::uint16_t caster;
        std::optional<float> hush;
    };
    const std::vector<Case> cases = {
        {"another player's pet in the town", true, ally, 0.35f},
        {"another player in the town", true, enemy, 0.35f},
        {"the player in the town", true, me, std::nullopt},
        {"the player's own pet in the town", true, 6, std::nullopt},
        {"another player in an arena", false, enemy, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the event is sent, since the effect spawned in this frame is the one that is
        // checked.
        f.in_town(c.town);
        f.send({event::CasterEvent<2>{c.caster, cleave, std::nullopt}});
        f.frame();
        const wc3::Hush* hush = f.get<wc3::Hush>(f.showing(glow).back());
        // An effect that is not quietened has no such component at all, rather than one with
        // volume 1. This check also guards the read of the expected volume below.
        ASSERT_EQ(hush != nullptr, c.hush.has_value());
        if (hush != nullptr) {
            EXPECT_FLOAT_EQ(hush->volume, *c.hush);
        }
    }
}

TEST_F(EffectSpawning, AMissileLeavesFromTheCastersHandPointWhenItsModelHasOne) {
    f.looks(frost).casting = {f.effect(std::string(glow))};
    // The stray spaces are on purpose: the launch point is expected trimmed, with its capitals
    // kept, and still has to match the node "Hand Right Ref".
    f.looks(frost).casting.back().attach = "  Hand Right ";
    // The app is already started, so the edited visuals have to be put into its resource by hand.
    f.app.world().resource<content::visuals::Visuals>() = f.visuals;
    // The three points sit at heights 100, 110 and 120, so the height of the launch alone tells
    // which one was used: 110 is the right hand.
    give_model(me, pointed_model({"Chest Ref", "Hand Right Ref", "Hand Left Ref"}));
    // NOTE: a frame without time, so the missile is not flown from where it starts.
    f.step(std::chrono::milliseconds(0));
    f.send({event::Event8{1, me, enemy, frost, std::nullopt, false}});
    f.app.update();
    const Entity missile = f.first(bolt);
    ASSERT_TRUE(f.has<Missile>(missile));
    const Missile& flight = *f.get<Missile>(missile);
    EXPECT_EQ(flight.launch_point, std::optional<std::string>("Hand Right"))
        << "the casting glow's hand comes before the others";
    // Model (x, y, z) lands at (x, z, −y) / 64 in the world.
    EXPECT_NEAR(flight.course.y, 110.0f / 64.0f, 1e-4f);
    // The point is 20 units to the model's left, and the model's y becomes the world's negative z:
    // -20/64 = -0.3125.
    EXPECT_NEAR(flight.course.z, -20.0f / 64.0f, 1e-4f);
    EXPECT_EQ(flight.aim, glm::vec3(12.0f, 1.0f, 0.0f));
}

TEST_F(EffectSpawning, OverheadFallsBackToTheHeadAndPointsRideTheUnitsCurrentPlace) {
    // In both models the wanted point is the second, at height 110, and the wrong answer is the
    // first, at 100. A lookup that simply takes the first point gives 1.56 m instead of 1.72 m and
    // fails for both units.
    give_model(me, pointed_model({"Chest Ref", "Head Ref"}));
    give_model(enemy, pointed_model({"Head Ref", "Overhead Ref"}));
    // The unit moved this frame; its world transforms still hold the last frame's place.
    f.app.world().get_mut<transform::Transform>(f.unit_entity(me))->translation = {3.0f, 0.0f,
                                                                                   0.0f};
    // Filled inside the system and checked after it, because the queries that the lookup needs
    // exist only while the system runs.
    std::vector<std::optional<PointFound>> found;
    const auto look = [&](const UnitPlaces& places, const UnitModels& models,
                          const WorldPlaces& world, const asset::Assets<wc3::ModelAsset>& assets,
                          Commands& cmds) {
        const ModelPoints points{models, world, assets};
        EffectScene scene{.cmds = cmds,
                          .pack = *f.app.world().resource<Content>().pack,
                          .visuals = f.visuals,
                          .units = f.app.world().resource<UnitEntities>(),
                          .places = places};
        const std::vector<std::string> names = {"overhead"};
        // The order fixes the results: index 0 is the player, whose model has no overhead point,
        // and index 1 the enemy, whose model has one.
        for (const std::uint16_t unit : {me, enemy}) {
            found.push_back(
                attachment_point_position(points, *find_unit_transform(scene, unit), names));
        }
    };
    // Runs the lookup by itself, without a whole frame. A frame could bring the node transforms up
    // to date and hide the case this is about.
    ASSERT_TRUE(
        f.app.world()
            .run_system_once([&](UnitPlaces places, UnitModels models, WorldPlaces world,
                                 Res<asset::Assets<wc3::ModelAsset>> assets,
                                 Commands cmds) { look(places, models, world, *assets, cmds); })
            .has_value());
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found[0] && found[1]);
    // The name is the one asked for, even though the place is that of the head.
    EXPECT_EQ(found[0]->name, "overhead");
    EXPECT_NEAR(found[0]->position.y, 110.0f / 64.0f, 1e-4f) << "the head";
    // The nodes still hold x = 0, so 3 comes out only if the point is moved along with the unit's
    // current transform.
    EXPECT_NEAR(found[0]->position.x, 3.0f, 1e-4f) << "carried with the unit's current place";
    EXPECT_NEAR(found[1]->position.y, 110.0f / 64.0f, 1e-4f) << "the overhead point itself";
    EXPECT_NEAR(found[1]->position.x, 12.0f, 1e-4f);
}

TEST_F(EffectSpawning, APhysicalLandingLeavesItsLightAndAFrostLandingFlashes) {
    struct Case {
        std::string what;
        content::SpellId spell;
        bool flash;
    };
    // Physical has to come first: it expects no flash in the world, and the one from the frost
    // landing could still be fading.
    const std::vector<Case> cases = {{"Physical", cleave, false}, {"Frost", frost, true}};
    // The number ties a landing to its launch. It goes up with each case, so the second landing
    // cannot be taken for the first missile's.
    std::uint32_t projectile = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.send({event::Event8{projectile, me, enemy, c.spell, std::nullopt, false}});
        f.frame();
        const Entity missile = f.showing(bolt).back();
        // Kept before the landing, because the missile component that names the light is removed
        // there.
        const Entity light = f.get<Missile>(missile)->light;
        EXPECT_EQ(f.get<render::PointLight>(light)->intensity, 25000.0f);
        EXPECT_EQ(f.get<render::PointLight>(light)->range, 4.0f);
        EXPECT_TRUE(f.has<SpellLight>(light));
        f.send({event::Event9{projectile, enemy}});
        // The missile dashes to the target first, so its landing may take more than one update.
        // Stopping at the first update without the component keeps the light's fade fresh for the
        // checks.
        for (int i = 0; i < 3 && f.has<Missile>(missile); ++i) {
            f.app.update();
        }
        ASSERT_FALSE(f.has<Missile>(missile));
        const std::vector<Entity> flashes = f.named("spell flash");
        if (c.flash) {
            EXPECT_FALSE(f.alive(light)) << "the missile's light goes at once";
            ASSERT_EQ(flashes.size(), 1u);
            const render::PointLight& shine = *f.get<render::PointLight>(flashes[0]);
            // The flash is a new entity in the school's colour, with a range of 6 m against the
            // missile light's 4 m.
            EXPECT_EQ(shine.color, glm::vec3(render::srgb_color(0.45f, 0.78f, 1.0f)));
            EXPECT_EQ(shine.range, 6.0f);
            EXPECT_EQ(f.get<Dying>(flashes[0])->fade, 0.25f);
            EXPECT_TRUE(f.has<SpellLight>(flashes[0]));
        } else {
            EXPECT_TRUE(flashes.empty());
            ASSERT_TRUE(f.alive(light));
            // Here no second light is made: the missile's own light stays at the landing point, 1
            // m above the enemy's origin, and is given a time to fade.
            EXPECT_EQ(f.get<Dying>(light)->fade, 0.2f) << "it fades where the missile landed";
            EXPECT_EQ(f.get<transform::Transform>(light)->translation,
                      glm::vec3(12.0f, 1.0f, 0.0f));
            EXPECT_EQ(f.get<render::PointLight>(light)->color,
                      glm::vec3(render::srgb_color(0.95f, 0.38f, 0.2f)));
        }
        ++projectile;
    }
}

}  // namespace spawning_test
}  // namespace
}  // namespace vornhall::play::fx
