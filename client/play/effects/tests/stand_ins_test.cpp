// Substitute models: which aura's model stands in for a unit, the `Transformed` mark, and
// the substitute's walk (rate, backing away, standing still) as it follows its unit.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/effects/tests/effects_fixture.hpp"

namespace vornhall::play::fx {
namespace {
namespace stand_ins_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;

// Checks the substitute-model code at two levels: walk_rate and is_backing are called directly
// with tables of inputs, and the remaining tests run whole frames on an effects fixture. A fixture
// test publishes a unit's auras, runs one or more frames, then reads the components of the
// substitute that stands in for it. The frame acts on the published auras, so the checks follow a
// frame. The sheep model has a walk sequence and a pace, and the walking rates below are computed
// from these.
constexpr std::string_view sheep = "sheep.mdx";
constexpr std::string_view frog = "frog.mdx";

TEST(StandInWalk, TheWalkRateMatchesTheGroundSpeedWithinItsLimits) {
    struct Case {
        float speed, stride, rate;
    };
    // At a stride of 320, 5.5 × 64 / 320 gives 1.1. The same sum gives 0.2 at 1 m/s and 4.0 at 20
    // m/s, which are held to the limits 0.3 and 2.5. A stride of zero cannot be divided by and
    // yields rate 1.
    const std::vector<Case> cases = {
        {5.5f, 320.0f, 1.1f}, {1.0f, 320.0f, 0.3f}, {20.0f, 320.0f, 2.5f}, {5.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(walk_rate(c.speed, c.stride), c.rate) << c.speed << " m/s";
    }
}

TEST(StandInWalk, BackingAwayHoldsUntilTheMotionTurnsWellAway) {
    // Facing east; the motion at 3 m/s, its cosine with the facing c.
    const auto motion = [](float c) {
        return glm::vec2(c, std::sqrt(1.0f - c * c)) * 3.0f;
    };
    struct Case {
        std::string what;
        bool was;
        glm::vec2 velocity;
        bool backing;
    };
    // The cosine -0.3 gives both answers, depending on the previous state: it is enough to go on
    // backing away but not to start, while -0.1 ends it. This gap keeps the walk from flipping
    // direction on small turns. The slow and fast rows point straight back, so their speed alone
    // rejects them.
    const std::vector<Case> cases = {
        {"straight back", false, motion(-1.0f), true},
        {"c = -0.3 while backing", true, motion(-0.3f), true},
        {"c = -0.3 from walking", false, motion(-0.3f), false},
        {"c = -0.1 while backing", true, motion(-0.1f), false},
        {"too slow", false, glm::vec2(-0.4f, 0.0f), false},
        {"too fast", false, glm::vec2(-10.0f, 0.0f), false},
        {"standing", true, glm::vec2(0.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_backing(c.was, {1.0f, 0.0f}, c.velocity), c.backing) << c.what;
    }
    EXPECT_FALSE(is_backing(true, {0.0f, 0.0f}, motion(-1.0f))) << "no facing to back against";
}

class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f});
        polymorph = f.add_aura(std::string(sheep));
        hex = f.add_aura(std::string(frog));
        helpful = f.add_aura(std::string(frog), false);
        wc3::ModelAsset walker = test::effect_model(0, 1000, 0, "sheep");
        walker.sequences.push_back(test::sequence("Walk", 2000, 3000, true, 160.0f));
        f.model(std::string(sheep), walker);
        f.model(std::string(frog), test::effect_model(0, 1000, 0, "frog"));
        f.visuals.walk_pace.insert_or_assign(std::string(sheep), 0.5f);
        f.step(std::chrono::milliseconds(50));
        f.start();
    }
    // Replaces the unit's whole aura list in the order given, so an aura left out of `ids` has
    // ended. The order decides which model wins.
    void auras(std::uint16_t unit, std::vector<content::AuraId> ids) {
        f.match.unit(unit).auras.clear();
        for (const content::AuraId id : ids) {
            f.match.unit(unit).auras.push_back(protocol::UnitAura{.aura = id, .source = me});
        }
        f.publish();
    }
    bool transformed(std::uint16_t unit) { return f.has<Transformed>(f.unit_entity(unit)); }
    // `at` throws when the enemy has no substitute, so call this only after a frame that has made
    // one.
    Entity substitute() { return f.effects().stand_ins.at(enemy).entity; }

    test::EffectsFixture f;
    content::AuraId polymorph = 0;
    content::AuraId hex = 0;
    content::AuraId helpful = 0;
};

TEST_F(StandIns, TheLaterOfTwoModelAurasStandsInAndTheOtherTakesOverWhenItEnds) {
    auras(enemy, {helpful, polymorph, hex});
    f.frame();
    ASSERT_EQ(f.showing(frog).size(), 1u);
    EXPECT_TRUE(f.showing(sheep).empty());
    EXPECT_TRUE(transformed(enemy));
    EXPECT_FALSE(transformed(me));
    const Entity first = substitute();
    EXPECT_EQ(f.get<Name>(first)->value, "frog.mdx for unit 2");
    EXPECT_EQ(f.get<StandIn>(first)->unit, enemy);
    EXPECT_EQ(f.get<wc3::PlaySequence>(first)->name, "stand");

    // With the frog's aura gone, the old entity must die and the sheep appear within one frame, or
    // the unit would be left with no model in between.
    auras(enemy, {polymorph});
    f.frame();
    EXPECT_FALSE(f.alive(first));
    EXPECT_EQ(f.showing(sheep).size(), 1u) << "replaced in the same frame";
    EXPECT_TRUE(transformed(enemy)) << "marked again after the swap";

    auras(enemy, {helpful});
    f.frame();
    EXPECT_TRUE(f.showing(sheep).empty());
    EXPECT_TRUE(f.showing(frog).empty()) << "a helpful aura's model is a form, not a substitute";
    EXPECT_FALSE(transformed(enemy));
    EXPECT_TRUE(f.effects().stand_ins.empty());
}

TEST_F(StandIns, AStandingUnitsSubstituteStandsAtRateOneWithNoFurtherRequest) {
    auras(enemy, {polymorph});
    f.frame();
    const Entity shown = substitute();
    // Removing the request makes a repeated one visible: if a later frame asked for a sequence
    // again, the component would be back.
    f.app.world().remove<wc3::PlaySequence>(shown);
    f.frames(20);
    EXPECT_FALSE(f.has<wc3::PlaySequence>(shown));
    EXPECT_FALSE(f.get<StandIn>(shown)->walking);
    EXPECT_EQ(f.get<wc3::Wc3Animation>(shown)->rate, 1.0f);
    EXPECT_EQ(f.get<transform::Transform>(shown)->translation, glm::vec3(12.0f, 0.0f, 0.0f));
}

TEST_F(StandIns, ASubstituteWalksWithItsUnitAtTheUnitsCurrentScale) {
    auras(enemy, {polymorph});
    f.frame();
    const Entity shown = substitute();
    f.frame();
    f.app.world().remove<wc3::PlaySequence>(shown);
    // 5.5 m/s east, facing east: 160 × 1 × 1 / 0.5 = 320 → 5.5 × 64 / 320.
    glm::vec3 at{12.0f, 0.0f, 0.0f};
    // Forty steps of 0.275 m carry the unit from x = 12 to x = 23, enough frames for the measured
    // rate to settle at 1.1.
    for (int i = 0; i < 40; ++i) {
        at.x += 5.5f * 0.05f;
        f.move(enemy, at);
        f.frame();
    }
    EXPECT_TRUE(f.get<StandIn>(shown)->walking);
    EXPECT_EQ(f.get<wc3::PlaySequence>(shown)->name, "walk");
    EXPECT_NEAR(f.get<wc3::Wc3Animation>(shown)->rate, 1.1f, 1e-3f);
    EXPECT_EQ(f.get<transform::Transform>(shown)->translation, at);

    // The stride grows with the scale of the unit, not of the substitute: 160 × 2 / 0.5 = 640, and
    // 5.5 × 64 / 640 = 0.55.
    f.app.world().get_mut<transform::Transform>(f.unit_entity(enemy))->scale = glm::vec3(2.0f);
    at.x += 5.5f * 0.05f;
    f.move(enemy, at);
    f.frame();
    EXPECT_NEAR(f.get<wc3::Wc3Animation>(shown)->rate, 0.55f, 1e-3f)
        << "a larger unit strides further";
    EXPECT_EQ(f.get<transform::Transform>(shown)->scale, glm::vec3(1.0f)) << "its own size stays";

    // The unit now moves west while still facing east, so the cosine of motion and facing is -1
    // and the rate turns negative.
    for (int i = 0; i < 40; ++i) {
        at.x -= 5.5f * 0.05f;
        f.move(enemy, at);
        f.frame();
    }
    EXPECT_TRUE(f.get<StandIn>(shown)->backwards);
    EXPECT_LT(f.get<wc3::Wc3Animation>(shown)->rate, 0.0f)
        << "backing away plays the walk backwards";
}

TEST_F(StandIns, TheFirstFrameSeesNoMotionInTheJumpToTheUnit) {
    // The unit stands 12 m from the origin, where a substitute's last place starts.
    auras(enemy, {polymorph});
    f.frame();
    const Entity shown = substitute();
    // Read as motion, 12 m in one 50 ms frame would be 240 m/s. The first frame therefore only
    // records the place and sets `seen`.
    EXPECT_TRUE(f.get<StandIn>(shown)->seen);
    EXPECT_FALSE(f.get<StandIn>(shown)->walking);
    EXPECT_EQ(f.get<StandIn>(shown)->velocity, glm::vec2(0.0f));
    EXPECT_EQ(f.get<StandIn>(shown)->last, glm::vec3(12.0f, 0.0f, 0.0f));
}

TEST_F(StandIns, AUnitWithoutAnEntityGetsItsSubstituteOnceItHasOne) {
    f.match.add_unit(7, {0.0f, 5.0f}, 1);
    auras(7, {polymorph});
    f.frame();
    EXPECT_TRUE(f.showing(sheep).empty());
    // The aura is not published again here, so a unit skipped for want of an entity must be tried
    // again on later frames.
    f.show(7, {0.0f, 0.0f, -5.0f});
    f.frame();
    EXPECT_EQ(f.showing(sheep).size(), 1u);
}

}  // namespace stand_ins_test
}  // namespace
}  // namespace vornhall::play::fx
