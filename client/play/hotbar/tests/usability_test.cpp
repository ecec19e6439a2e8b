// The usability judgement of a slot and the queries behind it: the refusal codes' looks, the
// target a spell resolves to, the line of sight (the hero's and the pet's) and the school
// lockout that greys a slot before anything else.

#include "client/play/hotbar/usability.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/cast_feedback.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "sim/geometry.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::play {
namespace {

using test::MatchFixture;
namespace units = test::units;

/// A round arena of 50 m with, when asked, a pillar of 1 m at (5, 0): between the hero at the
/// origin and an enemy 10 m east.
sim::ZizorShapes arena(bool with_pillar) {
    // Only the outer circle and the one obstacle differ from a default map, so a sight result that
    // changes with `with_pillar` comes from the pillar alone.
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0.0f, 0.0f}, 50.0f};
    if (with_pillar) {
        sim::Obstacle pillar;
        // Covers x from 4 to 6 on the line y = 0, so a line from (0, 0) to (10, 0) runs through
        // it, while one from (10, 5) to (10, 0) passes 4 m clear of its edge.
        pillar.shape = sim::CircleShape{{5.0f, 0.0f}, 1.0f};
        map.obstacles.push_back(pillar);
    }
    return sim::build_zizor_shapes(map);
}

/// The hero on bar slot 0 holds the spell the test makes, with an enemy and a teammate near.
class Usability : public ::testing::Test {
protected:
    // The enemy is on team 1 and the ally on team 0. The ally stands off the eastward line that
    // the pillar would block, and each test starts with the open arena.
    Usability() {
        m.add_unit(units::enemy, {10.0f, 0.0f}, 1);
        m.add_unit(units::ally, {0.0f, -6.0f}, 0);
        m.session.shapes = arena(false);
    }

    /// Puts `spell` on bar slot 0.
    content::SpellId hold(content::SpellEntry spell) {
        // The loadout is replaced as a whole, so a second call in the same test rebinds slot 0 to
        // the newer spell. `std::get` throws if the seat isn't a `HeroSeat`.
        const content::SpellId id = m.add_spell(std::move(spell));
        std::get<protocol::HeroSeat>(m.session.match.world->seat).loadout = {id};
        return id;
    }
    // The view is built anew on each call, so whatever a test changes in `m` between two looks
    // counts at once. The kit, order and town are named locals because they must outlive the view
    // that is made from them.
    [[nodiscard]] SlotLook look(std::optional<std::uint16_t> target) {
        const content::ResolvedBuild hero = m.kit();
        const HotbarOrder order;
        const TownBar town;
        const UsabilityView view{SlotSources{m.pack, hero, &m.sync(), order, town, m.now},
                                 target, m.feedback};
        return slot_usability(view, 0);
    }
    // Asks for the target alone, without lockout, cost or sight, so that a test can tell a refused
    // target from a slot that is white for another reason.
    [[nodiscard]] TargetResolution resolve(content::SpellId spell,
                                           std::optional<std::uint16_t> target) {
        const content::ResolvedBuild hero = m.kit();
        return resolve_spell_target(hero, m.sync(), spell, target, m.now);
    }

    MatchFixture m;
};

// Runs past the highest code with a look, 33, to cover the ones that must give none: 2, 3, 6, 7,
// 25 to 30 and 34 to 40.
TEST(RefusalLook, EveryCodeByTheTable) {
    for (int code = 0; code <= 40; ++code) {
        std::optional<SlotLook> wanted;
        if (code == 8 || code == 9 || code == 31) {
            wanted = SlotLook::OutOfReach;
        } else if (code == 4 || code == 5 || code == 10 || (code >= 21 && code <= 23)) {
            wanted = SlotLook::Wanting;
        } else if (code <= 1 || (code >= 11 && code <= 20) || code == 24 || code == 32 ||
                   code == 33) {
            wanted = SlotLook::Unusable;
        }
        EXPECT_EQ(refusal_look(static_cast<LocalRefusal>(code)), wanted) << "code " << code;
    }
}

TEST_F(Usability, ALockedSchoolIsGreyEvenOutOfRange) {
    content::SpellEntry bolt = m.spell("bolt", 40.0f);
    bolt.school = content::School::Frost;
    hold(bolt);
    m.place(units::enemy, {45.0f, 0.0f});
    EXPECT_EQ(look(units::enemy), SlotLook::OutOfReach) << "45 m with a range of 40";
    // The two ends, 1100 and 900, lie on either side of the fixture's current tick. A lockout
    // counts while its end is later than now, so the first greys the slot and the second lets the
    // range refusal show again.
    m.own().lockouts[static_cast<std::size_t>(content::School::Frost)] = 1100;
    EXPECT_EQ(look(units::enemy), SlotLook::Unusable);
    m.own().lockouts[static_cast<std::size_t>(content::School::Frost)] = 900;
    EXPECT_EQ(look(units::enemy), SlotLook::OutOfReach) << "a lockout that has ended";
}

TEST_F(Usability, ASpellUsableWhileSilencedStandsApartFromItsSchoolsLockout) {
    const struct {
        std::vector<content::Control> usable_while;
        SlotLook wanted;
    } cases[] = {
        {{}, SlotLook::Unusable},
        {{content::Control::Stun, content::Control::Fear}, SlotLook::Unusable},
        {{content::Control::Silence}, SlotLook::OutOfReach},
        {{content::Control::Stun, content::Control::Silence}, SlotLook::OutOfReach},
    };
    // At 45 m with a range of 40 an exempt spell turns red, not white. A red slot therefore shows
    // that the lockout was passed over and the later checks ran.
    m.place(units::enemy, {45.0f, 0.0f});
    m.own().lockouts[static_cast<std::size_t>(content::School::Frost)] = 1100;
    for (const auto& c : cases) {
        content::SpellEntry bolt = m.spell("bolt", 40.0f);
        bolt.school = content::School::Frost;
        bolt.usable_while = c.usable_while;
        hold(bolt);
        EXPECT_EQ(look(units::enemy), c.wanted) << c.usable_while.size() << " controls";
    }
}

TEST_F(Usability, MissingOrWrongTargetsLeaveTheSlotWhite) {
    const content::SpellId bolt = hold(m.spell("bolt"));
    EXPECT_EQ(resolve(bolt, std::nullopt).refusal, LocalRefusal::NoTarget);
    // Neither refusal has a look of its own, and with no unit resolved the sight test is left out
    // as well, which leaves white.
    EXPECT_EQ(look(std::nullopt), SlotLook::Usable);
    EXPECT_EQ(resolve(bolt, units::ally).refusal, LocalRefusal::InvalidTarget);
    EXPECT_EQ(look(units::ally), SlotLook::Usable);
    EXPECT_EQ(resolve(bolt, MatchFixture::local).refusal, LocalRefusal::InvalidTarget);

    content::SpellEntry friendly = m.spell("either");
    // `on_friend` opens an enemy spell to teammates, but the caster counts as a teammate too and
    // has to be turned away separately.
    friendly.on_friend = true;
    const content::SpellId either = m.add_spell(friendly);
    EXPECT_EQ(resolve(either, units::ally),
              (TargetResolution{TargetResolution::Kind::Unit, units::ally, {}}));
    EXPECT_EQ(resolve(either, MatchFixture::local).refusal, LocalRefusal::InvalidTarget)
        << "never at oneself";
    // Without a roster nobody is known to share the hero's team, so the ally passes as a possible
    // enemy.
    m.with_roster = false;
    EXPECT_EQ(resolve(bolt, units::ally).unit, units::ally) << "an unknown roster lets it stand";
}

TEST_F(Usability, SpellsAtAnyoneAndFriendlySpellsFallBackOnTheCaster) {
    content::SpellEntry heal = m.spell("heal");
    heal.target = content::Targeting::Ally;
    heal.line_of_sight = true;
    const content::SpellId mend = hold(heal);
    EXPECT_EQ(resolve(mend, units::ally).unit, units::ally);
    // An enemy target isn't refused for a friendly spell; the cast goes to the caster instead.
    EXPECT_EQ(resolve(mend, units::enemy).unit, MatchFixture::local);
    EXPECT_EQ(resolve(mend, std::nullopt).unit, MatchFixture::local);
    // The pillar now stands between hero and enemy and the spell needs sight, yet it resolves to
    // the caster, so the blocked line doesn't matter.
    m.session.shapes = arena(true);
    EXPECT_EQ(look(units::enemy), SlotLook::Usable) << "at oneself: no sight test";

    content::SpellEntry any = m.spell("any");
    any.target = content::Targeting::Any;
    const content::SpellId anyone = m.add_spell(any);
    EXPECT_EQ(resolve(anyone, units::enemy).unit, units::enemy);
    EXPECT_EQ(resolve(anyone, std::nullopt).unit, MatchFixture::local);
    content::SpellEntry ground = m.spell("ground");
    ground.target = content::Targeting::Ground;
    // A ground spell ignores the unit that is targeted.
    EXPECT_EQ(resolve(m.add_spell(ground), units::enemy).kind, TargetResolution::Kind::NoUnit);
}

TEST_F(Usability, APillarBlocksOnlyASpellThatNeedsSight) {
    content::SpellEntry bolt = m.spell("bolt");
    bolt.line_of_sight = true;
    hold(bolt);
    EXPECT_EQ(look(units::enemy), SlotLook::Usable);
    m.session.shapes = arena(true);
    EXPECT_EQ(look(units::enemy), SlotLook::OutOfReach);
    bolt.line_of_sight = false;
    // `hold` takes its spell by value, so changing `bolt` doesn't reach the slot until it is held
    // again.
    hold(bolt);
    EXPECT_EQ(look(units::enemy), SlotLook::Usable);
}

TEST_F(Usability, APetAbilityNeedsThePetsSight) {
    content::SpellEntry bite = m.spell("bite");
    bite.line_of_sight = true;
    bite.by_pet = true;
    hold(bite);
    m.session.shapes = arena(true);
    EXPECT_EQ(look(units::enemy), SlotLook::Usable) << "no pet in the roster: not judged by sight";
    // From (2, 0) the pet looks east through the pillar, which starts at x = 4.
    m.add_pet(units::pet, {2.0f, 0.0f});
    EXPECT_EQ(look(units::enemy), SlotLook::OutOfReach)
        << "the pillar hides the enemy from the pet";
    // From (10, 5) the pet looks along x = 10, past the pillar, while the hero's own line from the
    // origin stays blocked. The next two looks differ only by `owner_sight`.
    m.place(units::pet, {10.0f, 5.0f});
    EXPECT_EQ(look(units::enemy), SlotLook::Usable)
        << "the pet sees; the owner's sight is not asked";
    bite.owner_sight = true;
    hold(bite);
    EXPECT_EQ(look(units::enemy), SlotLook::OutOfReach)
        << "with owner sight the owner must see too";
}

TEST_F(Usability, AShortResourceIsBlue) {
    content::SpellEntry dear = m.spell("dear");
    // The enemy is in reach and in sight, so the cost alone decides the colour.
    dear.cost = 500.0f;
    hold(dear);
    EXPECT_EQ(look(units::enemy), SlotLook::Wanting);
}

}  // namespace
}  // namespace vornhall::play
