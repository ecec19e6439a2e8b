/*
 * Checks spell_conditions, which judges a list of conditions against the client's own view of the
 * match and returns the first refusal, or nothing if it finds no reason to refuse. The large table
 * tries one condition per row: a fresh Scene is built, the row's setup changes it, the condition
 * is made from that scene's aura ids, and Scene::check syncs the fixture and asks for the verdict.
 * The later tests cover a health limit that rises with stacks, the order in which conditions are
 * judged, and data the client lacks.
 */
#include "client/play/input/spell_conditions.hpp"

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/cast_feedback.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"

namespace vornhall::play {
namespace {
namespace spell_conditions_test {

using content::Condition;
using content::ConditionKind;
using test::MatchFixture;
using namespace test::units;
namespace cm = content::checked_modifier;


/// The fixture's auras.
struct Auras {
    // The ids stay 0 until the Scene constructor stores what add_aura returns. Table rows are
    // written before a Scene exists, so they name an aura by member pointer and not by id.
    content::AuraId plain = 0;
    content::AuraId stun = 0;
    content::AuraId frozen = 0;
    content::AuraId stealth = 0;
    content::AuraId acts_stealthed = 0;
    content::AuraId dot = 0;
    content::AuraId mild = 0;
    content::AuraId consumable = 0;
};

/// An enemy 5 m east facing east (away from the hero), an ally 5 m north, and the auras.
struct Scene {
    Scene() {
        a.plain = m.add_aura({});
        a.stun = m.add_aura({cm::Control{content::Control::Stun}});
        a.frozen = m.add_aura({cm::Frozen{}});
        a.stealth = m.add_aura({cm::Stealth{}});
        a.acts_stealthed = m.add_aura({cm::ActsStealthed{}});
        a.dot = m.add_aura({cm::Periodic{30, 12.0f}});
        // This flag is the one difference between dot and mild, so the rows using them show that a
        // periodic aura counts as damage over time only when it is harmful.
        m.pack.auras[a.dot].harmful = true;
        a.mild = m.add_aura({cm::Periodic{30, 12.0f}});
        a.consumable = m.add_aura({});
        m.pack.auras[a.consumable].consumable = true;
        m.add_unit(enemy, {5.0f, 0.0f}, 1);
        m.add_unit(ally, {0.0f, 5.0f}, 0);
    }
    [[nodiscard]] std::optional<LocalRefusal> check(std::vector<Condition> conditions,
                                                    std::optional<std::uint16_t> target) {
        // Syncing on each call lets a test change units between two checks and have the second one
        // see the change. The caster is always the local unit, me.
        return spell_conditions(m.pack, m.sync(), conditions, target, me, m.now);
    }
    MatchFixture m;
    Auras a;
};

// The field fixed at 0 is the step that a rising health limit uses; a condition that needs it has
// to be written out in full.
Condition kind(ConditionKind k, float value = 0.0f, std::uint16_t id = 0, std::uint8_t byte = 0) {
    return Condition{k, value, 0.0f, id, byte};
}

using Setup = std::function<void(Scene&)>;

// The condition is a function because its aura id is known only once the row's Scene exists. An
// empty target means that no unit is chosen, and an empty expected value means no refusal.
struct Row {
    const char* name;
    std::function<Condition(const Auras&)> condition;
    Setup setup;
    std::optional<std::uint16_t> target;
    std::optional<LocalRefusal> expected;
};

const Setup nothing = [](Scene&) {};

// Sets the maximum along with the health, because the limits are fractions: 199 of 1000 is below
// 0.2, while 60 of 300 is exactly 0.2 and is not.
Setup health(std::uint16_t unit, std::uint16_t value, std::uint16_t most = 1000) {
    return [=](Scene& s) {
        s.m.unit(unit).health = value;
        s.m.unit(unit).max_health = most;
    };
}

// The source matters for conditions that ask for the caster's own effect, so it defaults to me and
// rows pass ally or enemy to test someone else's. The values are captured by copy, since the setup
// runs long after this call returns.
Setup aura_on(std::uint16_t unit, content::AuraId Auras::*aura, std::uint16_t source = me,
              std::uint8_t stacks = 0) {
    return [=](Scene& s) { s.m.put_aura(unit, s.a.*aura, source, stacks); };
}

// Degrees count from east. The enemy stands east of the hero, so 0 turns its back to the hero, 180
// makes it face the hero, and 90 or 270 shows a side.
Setup facing(std::uint16_t unit, float degrees) {
    return [=](Scene& s) { s.m.face(unit, test::direction(degrees)); };
}

Setup both(Setup first, Setup second) {
    return [=](Scene& s) {
        first(s);
        second(s);
    };
}

constexpr auto none = std::nullopt;
// The code expected from kinds with no refusal of their own, such as the health, aura and control
// conditions.
constexpr LocalRefusal yet = LocalRefusal::CantUseYet;

TEST(SpellConditions, EachKindPassesAndFailsWithItsCode) {
    const auto c = [](ConditionKind k, float value = 0.0f, std::uint8_t byte = 0) {
        return [=](const Auras&) { return kind(k, value, 0, byte); };
    };
    // Reads the id when the row runs, out of the auras of that row's Scene.
    const auto with = [](ConditionKind k, content::AuraId Auras::*aura) {
        return [=](const Auras& a) { return kind(k, 0.0f, a.*aura); };
    };
    const auto stun = static_cast<std::uint8_t>(content::Control::Stun);
    const auto root = static_cast<std::uint8_t>(content::Control::Root);
    // Rows mostly come in pairs, one that passes and one that just misses, so a condition that
    // always gave the same answer would fail one of them. Two rules are easy to overlook: a frozen
    // target counts as rooted but not as stunned, and without a roster nobody is a friend and
    // everyone is an enemy. The rows marked as the server's expect no refusal, because the client
    // leaves those conditions to it.
    const std::vector<Row> rows = {
        {"health below 20 %", c(ConditionKind::TargetHealthBelow, 0.2f), health(enemy, 199), enemy,
         none},
        {"health exactly 20 %", c(ConditionKind::TargetHealthBelow, 0.2f), health(enemy, 200),
         enemy, yet},
        {"health 20 % of 300", c(ConditionKind::TargetHealthBelow, 0.2f), health(enemy, 60, 300),
         enemy, yet},
        {"caster has the aura", with(ConditionKind::CasterHasAura, &Auras::plain),
         aura_on(me, &Auras::plain, enemy), enemy, none},
        {"caster lacks the aura", with(ConditionKind::CasterHasAura, &Auras::plain), nothing, enemy,
         yet},
        {"caster lacks it as asked", with(ConditionKind::CasterLacksAura, &Auras::plain), nothing,
         enemy, none},
        {"caster has what it must lack", with(ConditionKind::CasterLacksAura, &Auras::plain),
         aura_on(me, &Auras::plain), enemy, yet},
        {"target stunned", c(ConditionKind::TargetHasControl, 0, stun),
         aura_on(enemy, &Auras::stun, ally), enemy, none},
        {"target not stunned", c(ConditionKind::TargetHasControl, 0, stun), nothing, enemy, yet},
        {"a frozen target counts as rooted", c(ConditionKind::TargetHasControl, 0, root),
         aura_on(enemy, &Auras::frozen), enemy, none},
        {"a frozen target is not stunned", c(ConditionKind::TargetHasControl, 0, stun),
         aura_on(enemy, &Auras::frozen), enemy, yet},
        {"target frozen", c(ConditionKind::TargetFrozen), aura_on(enemy, &Auras::frozen), enemy,
         none},
        {"target not frozen", c(ConditionKind::TargetFrozen), aura_on(enemy, &Auras::stun), enemy,
         yet},
        {"caster rooted by frost", c(ConditionKind::CasterTargetHasControl, 0, root),
         aura_on(me, &Auras::frozen, enemy), enemy, none},
        {"caster free", c(ConditionKind::CasterTargetHasControl, 0, root), nothing, enemy, yet},
        {"caster frozen", c(ConditionKind::CasterTargetFrozen), aura_on(me, &Auras::frozen, enemy),
         enemy, none},
        {"caster not frozen", c(ConditionKind::CasterTargetFrozen), aura_on(enemy, &Auras::frozen),
         enemy, yet},
        {"target has the aura", with(ConditionKind::TargetHasAura, &Auras::plain),
         aura_on(enemy, &Auras::plain, ally), enemy, none},
        {"target lacks the aura", with(ConditionKind::TargetHasAura, &Auras::plain), nothing, enemy,
         yet},
        {"target lacks it as asked", with(ConditionKind::TargetLacksAura, &Auras::plain), nothing,
         enemy, none},
        {"target has what it must lack", with(ConditionKind::TargetLacksAura, &Auras::plain),
         aura_on(enemy, &Auras::plain), enemy, yet},
        {"a friend", c(ConditionKind::TargetIsFriend), nothing, ally, none},
        {"not a friend", c(ConditionKind::TargetIsFriend), nothing, enemy, yet},
        {"no roster: nobody is a friend", c(ConditionKind::TargetIsFriend),
         [](Scene& s) { s.m.with_roster = false; }, ally, yet},
        {"an enemy", c(ConditionKind::TargetIsEnemy), nothing, enemy, none},
        {"not an enemy", c(ConditionKind::TargetIsEnemy), nothing, ally, yet},
        {"no roster: everyone is an enemy", c(ConditionKind::TargetIsEnemy),
         [](Scene& s) { s.m.with_roster = false; }, ally, none},
        {"behind the target", c(ConditionKind::BehindTarget), facing(enemy, 0.0f), enemy, none},
        {"in front of the target", c(ConditionKind::BehindTarget), facing(enemy, 180.0f), enemy,
         LocalRefusal::NotBehind},
        {"at the target's side", c(ConditionKind::BehindTarget), facing(enemy, 90.0f), enemy,
         LocalRefusal::NotBehind},
        {"in front of a stunned target", c(ConditionKind::BehindOrHeld),
         both(facing(enemy, 180.0f), aura_on(enemy, &Auras::stun, ally)), enemy, none},
        {"in front of a free target", c(ConditionKind::BehindOrHeld), facing(enemy, 180.0f), enemy,
         LocalRefusal::NotBehind},
        {"the target faces the caster", c(ConditionKind::TargetFacingCaster), facing(enemy, 180.0f),
         enemy, none},
        {"the target looks away", c(ConditionKind::TargetFacingCaster), facing(enemy, 0.0f), enemy,
         LocalRefusal::NotFacedByTarget},
        {"the target looks aside", c(ConditionKind::TargetFacingCaster), facing(enemy, 270.0f),
         enemy, LocalRefusal::NotFacedByTarget},
        {"stealthed", c(ConditionKind::CasterStealthed), aura_on(me, &Auras::stealth), enemy, none},
        {"acting stealthed", c(ConditionKind::CasterStealthed), aura_on(me, &Auras::acts_stealthed),
         enemy, none},
        {"seen", c(ConditionKind::CasterStealthed), nothing, enemy, LocalRefusal::NotStealthed},
        {"caster out of combat", c(ConditionKind::CasterOutOfCombat),
         [](Scene& s) { s.m.unit(enemy).in_combat = true; }, enemy, none},
        {"caster in combat", c(ConditionKind::CasterOutOfCombat),
         [](Scene& s) { s.m.unit(me).in_combat = true; }, enemy, LocalRefusal::InCombat},
        {"target out of combat", c(ConditionKind::TargetOutOfCombat),
         [](Scene& s) { s.m.unit(me).in_combat = true; }, enemy, none},
        {"target in combat", c(ConditionKind::TargetOutOfCombat),
         [](Scene& s) { s.m.unit(enemy).in_combat = true; }, enemy, LocalRefusal::TargetInCombat},
        {"caster hurt", c(ConditionKind::CasterHealthBelow, 0.5f), health(me, 400), enemy, none},
        {"caster healthy", c(ConditionKind::CasterHealthBelow, 0.5f), health(enemy, 100), enemy,
         yet},
        {"a living pet", c(ConditionKind::HasPet),
         [](Scene& s) {
             s.m.add_pet(pet, {1.0f, 1.0f});
         },
         enemy, none},
        {"a dead pet", c(ConditionKind::HasPet),
         [](Scene& s) {
             // A pet at 0 health is still in the snapshot, yet it gives the same refusal as having
             // no pet at all.
             s.m.add_pet(pet, {1.0f, 1.0f}).health = 0;
         },
         enemy, LocalRefusal::PetDead},
        {"no pet known", c(ConditionKind::HasPet), nothing, enemy, LocalRefusal::PetDead},
        {"the pet died as asked", c(ConditionKind::PetDead),
         [](Scene& s) {
             s.m.add_pet(pet, {1.0f, 1.0f}).health = 0;
         },
         enemy, none},
        {"a pet missing from the snapshot is not alive", c(ConditionKind::PetDead),
         [](Scene& s) {
             s.m.add_pet(pet, {1.0f, 1.0f});
             // The pet stays known while its unit leaves the snapshot, and that counts as dead.
             // With no pet ever known, the same condition refuses with PetAlive, as a row below
             // shows.
             std::erase_if(s.m.newest.units,
                           [](const protocol::UnitState& u) { return u.id == pet; });
         },
         enemy, none},
        {"the pet lives", c(ConditionKind::PetDead),
         [](Scene& s) {
             s.m.add_pet(pet, {1.0f, 1.0f});
         },
         enemy, LocalRefusal::PetAlive},
        {"no pet known to be dead", c(ConditionKind::PetDead), nothing, enemy,
         LocalRefusal::PetAlive},
        {"the caster's trap lies",
         [](const Auras&) { return kind(ConditionKind::CasterHasTrap, 0, 3); },
         [](Scene& s) {
             s.m.newest.ground.push_back(protocol::GroundObject{1, protocol::ground::Trap{3}, me});
         },
         enemy, none},
        {"only another's trap lies",
         [](const Auras&) { return kind(ConditionKind::CasterHasTrap, 0, 3); },
         [](Scene& s) {
             // Two near misses: the right trap with the wrong owner, then the caster's own trap
             // with the wrong id. Id and owner must match on the same object.
             s.m.newest.ground.push_back(
                 protocol::GroundObject{1, protocol::ground::Trap{3}, enemy});
             s.m.newest.ground.push_back(protocol::GroundObject{2, protocol::ground::Trap{4}, me});
         },
         enemy, LocalRefusal::NoCircle},
        {"the caster's damage over time", c(ConditionKind::TargetHasDot),
         aura_on(enemy, &Auras::dot), enemy, none},
        {"another's damage over time", c(ConditionKind::TargetHasDot),
         aura_on(enemy, &Auras::dot, ally), enemy, LocalRefusal::NoOwnEffects},
        {"a periodic aura that is not harmful", c(ConditionKind::TargetHasDot),
         aura_on(enemy, &Auras::mild), enemy, LocalRefusal::NoOwnEffects},
        {"the caster's consumable", c(ConditionKind::TargetHasConsumable),
         aura_on(ally, &Auras::consumable), ally, none},
        {"no consumable of the caster's", c(ConditionKind::TargetHasConsumable),
         aura_on(ally, &Auras::consumable, enemy), ally, LocalRefusal::NoOwnHeals},
        {"another unit", c(ConditionKind::TargetIsOther), nothing, enemy, none},
        {"the caster itself", c(ConditionKind::TargetIsOther), nothing, std::nullopt,
         LocalRefusal::NotOnSelf},
        {"a teammate", c(ConditionKind::TargetInParty), nothing, ally, none},
        {"oneself", c(ConditionKind::TargetInParty), nothing, me, none},
        {"an enemy is no party member", c(ConditionKind::TargetInParty), nothing, enemy,
         LocalRefusal::NotInParty},
        {"far enough", c(ConditionKind::TargetFartherThan, 3.0f), nothing, enemy, none},
        {"too close", c(ConditionKind::TargetFartherThan, 3.0f),
         [](Scene& s) {
             // The positions are 3.5 m apart, more than the 3 m asked for, and it is still too
             // close: the limit is not compared with the bare distance between positions.
             s.m.place(enemy, {3.5f, 0.0f});
         },
         enemy, LocalRefusal::TooClose},
        {"alone is the server's", c(ConditionKind::CasterAlone, 30.0f), nothing, enemy, none},
        {"combo points are the server's", c(ConditionKind::CasterHasNoComboPoints), nothing, enemy,
         none},
        {"an enemy at 8.4 m", c(ConditionKind::EnemyNear, 8.0f),
         [](Scene& s) {
             // Beyond the 8 m of the condition but still near. Together with the 8.6 m row, this
             // places the real cut-off between 8.4 and 8.6 m.
             s.m.place(enemy, {8.4f, 0.0f});
         },
         enemy, none},
        {"an enemy at 8.6 m", c(ConditionKind::EnemyNear, 8.0f),
         [](Scene& s) {
             s.m.place(enemy, {8.6f, 0.0f});
         },
         enemy, LocalRefusal::NoEnemiesNear},
        {"a dead enemy at 1 m", c(ConditionKind::EnemyNear, 8.0f),
         [](Scene& s) {
             // Moves the scene's usual enemy out of reach, so that the dead unit is the only
             // candidate left.
             s.m.place(enemy, {8.6f, 0.0f});
             s.m.add_unit(5, {1.0f, 0.0f}, 1).health = 0;
         },
         enemy, LocalRefusal::NoEnemiesNear},
        {"an ally at 1 m", c(ConditionKind::EnemyNear, 8.0f),
         [](Scene& s) {
             s.m.place(enemy, {8.6f, 0.0f});
             s.m.place(ally, {1.0f, 0.0f});
         },
         enemy, LocalRefusal::NoEnemiesNear},
        {"no roster: an ally counts", c(ConditionKind::EnemyNear, 8.0f),
         [](Scene& s) {
             // Without a roster the sides are unknown, so the ally at 1 m counts as an enemy and
             // satisfies the condition that it fails in the row above.
             s.m.with_roster = false;
             s.m.place(enemy, {8.6f, 0.0f});
             s.m.place(ally, {1.0f, 0.0f});
         },
         enemy, none},
        {"the caster's own aura", with(ConditionKind::TargetHasOwnAura, &Auras::plain),
         aura_on(enemy, &Auras::plain), enemy, none},
        {"another's aura", with(ConditionKind::TargetHasOwnAura, &Auras::plain),
         aura_on(enemy, &Auras::plain, ally), enemy, yet},
    };
    for (const Row& row : rows) {
        // A new Scene per row keeps auras, pets and moved units from leaking into the next. The
        // setup must run before check, which syncs what it changed.
        Scene s;
        row.setup(s);
        EXPECT_EQ(s.check({row.condition(s.a)}, row.target), row.expected) << row.name;
    }
}

TEST(SpellConditions, TheRisingLineClimbsWithTheCastersDoses) {
    struct Case {
        std::uint8_t doses;
        std::uint16_t health;
        std::optional<LocalRefusal> expected;
    };
    // base 0.2, step 0.1, every 3: 7 doses give 0.4.
    const std::vector<Case> cases = {
        {7, 399, none}, {7, 400, yet}, {5, 299, none}, {5, 300, yet}, {0, 199, none}, {0, 200, yet},
    };
    // Only whole groups of 3 doses raise the limit: 5 doses make one step, 0.2 + 0.1 = 0.3, so 299
    // of 1000 passes and 300 is refused.
    for (const Case& c : cases) {
        Scene s;
        const Condition line{ConditionKind::TargetHealthBelowRising, 0.2f, 0.1f, s.a.plain, 3};
        // With 0 doses the aura is left off entirely, as putting it on with 0 stacks would still
        // give the caster an aura. The limit then stays at its base of 0.2.
        if (c.doses > 0) {
            s.m.put_aura(me, s.a.plain, me, c.doses);
        }
        // Sets the health alone, so the cases rely on the fixture's maximum of 1000.
        s.m.unit(enemy).health = c.health;
        // The cast to int prints the doses as a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(s.check({line}, enemy), c.expected) << int(c.doses) << " " << c.health;
    }
}

TEST(SpellConditions, TheFirstFailureWinsAndAMissingSubjectEndsTheCheck) {
    Scene s;
    const Condition out_of_combat = kind(ConditionKind::CasterOutOfCombat);
    const Condition below = kind(ConditionKind::TargetHealthBelow, 0.2f);
    const Condition stealthed = kind(ConditionKind::CasterStealthed);
    // The first condition passes, the second fails at full health, and the third would fail too
    // with another code. Getting the second one's code shows that judging stops there; the swapped
    // list below returns the other code.
    EXPECT_EQ(s.check({out_of_combat, below, stealthed}, enemy), yet);
    EXPECT_EQ(s.check({stealthed, below}, enemy), LocalRefusal::NotStealthed);
    // Target 77 is not in the snapshot: nothing after it is judged.
    EXPECT_EQ(s.check({out_of_combat, below, stealthed}, 77), none);
    // A caster's condition is still judged before it.
    s.m.unit(me).in_combat = true;
    EXPECT_EQ(s.check({out_of_combat, below}, 77), LocalRefusal::InCombat);
}

TEST(SpellConditions, MissingDataNeverRefuses) {
    // This condition fails in an unchanged Scene, so an empty answer below can only come from the
    // missing data.
    const std::vector<Condition> failing = {kind(ConditionKind::CasterStealthed)};
    {
        Scene s;
        s.m.with_snapshot = false;
        EXPECT_EQ(s.check(failing, enemy), none) << "no snapshot";
    }
    {
        Scene s;
        s.m.sync();
        s.m.session.match.prediction.reset();
        // Calls spell_conditions directly because Scene::check would sync again first, and the
        // session has to be judged as the reset left it.
        EXPECT_EQ(spell_conditions(s.m.pack, s.m.session, failing, enemy, me, s.m.now), none)
            << "the local unit's state is unknown";
    }
    {
        Scene s;
        // The snapshot and the target are still there; just the caster's own unit is gone.
        std::erase_if(s.m.newest.units, [](const protocol::UnitState& u) { return u.id == me; });
        EXPECT_EQ(s.check(failing, enemy), none) << "the local unit is not in the snapshot";
    }
}

}  // namespace spell_conditions_test
}  // namespace
}  // namespace vornhall::play
