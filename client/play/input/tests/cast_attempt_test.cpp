/*
 * Checks the client's own judgement of a cast before anything is sent. The attempt tests build a
 * match in the fixture, change one condition at a time and compare the refusal, where an empty
 * result lets the action go on to the server. The try tests run the full step, which turns that
 * judgement into a sent action, a queued one, a ground aim or a message, and records what the
 * client predicts. Times are in ticks, 30 to the second, and the fixture's clock stands at tick
 * 1000 unless a test moves it.
 */
#include "client/play/input/cast_attempt.hpp"

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/online/net_plugin.hpp"
#include "client/play/hotbar/usability.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"

namespace vornhall::play {
namespace {
namespace cast_attempt_test {

using test::MatchFixture;
using namespace test::units;
using test::effect;
namespace cm = content::checked_modifier;
namespace ce = content::checked_effect;

// An attempt returns the reason for a refusal, so no value means that the client has no objection.
constexpr auto passes = std::nullopt;


/// The distance between two centres whose bodies (0.5 m each in the fixture) leave `gap`.
constexpr float centres(float gap) { return gap + 1.0f; }

TEST(AttemptAction, DeathComesFirstAndAToggleIsNeverRefused) {
    MatchFixture m;
    const content::AuraId shield = m.add_aura({});
    // This spell breaks several rules at once: a cost of 500 with no resource, a range of 5 m with
    // the enemy at 40 m, a stealth condition that is not met and a cooldown until tick 5000. When
    // it passes later, the toggle rule must have skipped them all.
    content::SpellEntry toggle = m.spell("shield", 5.0f);
    toggle.ends_on_recast = true;
    toggle.cost = 500.0f;
    toggle.effects = {effect(ce::ApplyAura{shield}, content::EffectTargetKind::Caster)};
    toggle.conditions = {content::Condition{content::ConditionKind::CasterStealthed}};
    const content::SpellId id = m.add_spell(toggle);
    m.add_unit(enemy, {40.0f, 0.0f}, 1);
    m.own().cooldowns.push_back(protocol::SpellCooldown{id, 5000});
    m.unit(me).resource = 0;

    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NotReady) << "the aura is off";
    // The last argument is the unit that applied the aura. An aura of the right kind from someone
    // else does not make the recast a switch-off.
    m.put_aura(me, shield, enemy);
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NotReady) << "another's aura is no toggle";
    m.put_aura(me, shield, me);
    EXPECT_EQ(m.attempt(id, enemy), passes) << "cooldown, cost, range and conditions ignored";
    // The toggle's own aura is still on, so the end of the match is checked before the toggle
    // exception. The phase then stays Over while health drops to 0, which shows that death comes
    // earlier still.
    m.newest.phase = protocol::MatchPhase{protocol::phase::Over{}};
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::MatchOver);
    m.unit(me).health = 0;
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::Dead);
}

TEST(AttemptAction, MissingDataLetsTheActionPass) {
    const std::vector<std::pair<const char*, std::function<void(MatchFixture&)>>> cases = {
        {"no snapshot", [](MatchFixture& m) { m.with_snapshot = false; }},
        {"a spectator's snapshot", [](MatchFixture& m) { m.newest.own.reset(); }},
        {"the local unit missing",
         [](MatchFixture& m) {
             std::erase_if(m.newest.units, [](const protocol::UnitState& u) { return u.id == me; });
         }},
        {"an unsynchronised clock", [](MatchFixture& m) { m.session.clock.clock_synced = false; }},
    };
    for (const auto& [name, setup] : cases) {
        MatchFixture m;
        const content::SpellId id = m.add_spell(m.spell("bolt"));
        // A dead hero would be refused if the data were complete, so a pass proves that the
        // missing piece stopped the judgement. Health is set before the setup runs, because one
        // setup removes the unit itself.
        m.unit(me).health = 0;
        setup(m);
        EXPECT_EQ(m.attempt(id, enemy), passes) << name;
    }
    MatchFixture m;
    const content::SpellId id = m.add_spell(m.spell("bolt"));
    EXPECT_EQ(m.attempt(999, enemy), passes) << "a spell outside the kit";
    m.sync();
    // Without a prediction the client has no current state for its own hero, so not even health 0
    // may refuse the cast. The decision is left to the server.
    m.session.match.prediction.reset();
    const content::ResolvedBuild hero = m.kit();
    m.unit(me).health = 0;
    EXPECT_EQ(attempt_action(CastScene{m.pack, hero, m.session, m.now, m.rule}, m.feedback, id,
                             enemy, true),
              passes)
        << "the local unit's state is unknown";
}

TEST(AttemptAction, RangeReachAndFacing) {
    struct Case {
        const char* name;
        float range;
        float min_range;
        bool faces;
        sim::Vec2 at;
        bool both_move;
        bool only_target_moves;
        bool roster;
        std::optional<LocalRefusal> expected;
    };
    // Puts the enemy straight ahead with the given free distance between the bodies: a gap of 5.85
    // m becomes 6.85 m between centres.
    const auto ahead = [](float gap) { return sim::Vec2{centres(gap), 0.0f}; };
    // Keeps the distance at 10 m, well within the 30 m range, so the angle alone can refuse the
    // spell.
    const auto around = [](float degrees) { return test::direction(degrees) * 10.0f; };
    // The rows come in pairs that close in on a limit from both sides. A melee range of 3 m still
    // reaches 5.85 m but not 5.95 m when both units move, and 3.45 m but not 3.55 m when just the
    // target moves. A minimum of 8 m lets 7.6 m pass. Without a roster the bodies still take up 1
    // m together, so centres 31 m apart count as 30 m.
    const std::vector<Case> cases = {
        {"melee, both moving, 5.85 m", 3.0f, 0.0f, false, ahead(5.85f), true, false, true, passes},
        {"melee, both moving, 5.95 m", 3.0f, 0.0f, false, ahead(5.95f), true, false, true,
         LocalRefusal::OutOfRange},
        {"melee, the target alone moving, 3.45 m", 3.0f, 0.0f, false, ahead(3.45f), false, true,
         true, passes},
        {"melee, the target alone moving, 3.55 m", 3.0f, 0.0f, false, ahead(3.55f), false, true,
         true, LocalRefusal::OutOfRange},
        {"no melee bonus past 5 m", 6.0f, 0.0f, false, ahead(6.6f), true, false, true,
         LocalRefusal::OutOfRange},
        {"minimum range, 7.4 m", 30.0f, 8.0f, false, ahead(7.4f), false, false, true,
         LocalRefusal::TooClose},
        {"minimum range, 7.6 m", 30.0f, 8.0f, false, ahead(7.6f), false, false, true, passes},
        {"centres 31 m apart are 30 m", 29.55f, 0.0f, false, {31.0f, 0.0f}, false, false, true,
         passes},
        {"30 m is past 29.45 m", 29.45f, 0.0f, false, {31.0f, 0.0f}, false, false, true,
         LocalRefusal::OutOfRange},
        {"no roster: the reach is 1 m", 29.55f, 0.0f, false, {31.0f, 0.0f}, false, false, false,
         passes},
        {"facing: 90 degrees", 30.0f, 0.0f, true, around(90.0f), false, false, true, passes},
        {"facing: 95 degrees", 30.0f, 0.0f, true, around(95.0f), false, false, true, passes},
        {"facing: 100 degrees", 30.0f, 0.0f, true, around(100.0f), false, false, true,
         LocalRefusal::NotInFront},
        {"facing: behind", 30.0f, 0.0f, true, around(180.0f), false, false, true,
         LocalRefusal::NotInFront},
        {"facing does not matter without the flag", 30.0f, 0.0f, false, around(180.0f), false,
         false, true, passes},
    };
    for (const Case& c : cases) {
        MatchFixture m;
        content::SpellEntry spell = m.spell("strike", c.range);
        spell.min_range = c.min_range;
        spell.faces_target = c.faces;
        const content::SpellId id = m.add_spell(spell);
        m.add_unit(enemy, c.at, 1);
        m.with_roster = c.roster;
        // The enemy moves in both kinds of moving case, the hero only in the first. The larger
        // melee bonus needs both.
        if (c.both_move || c.only_target_moves) {
            m.set_moving(enemy);
        }
        if (c.both_move) {
            m.set_moving(me);
        }
        EXPECT_EQ(m.attempt(id, enemy), c.expected) << c.name;
    }
}

TEST(AttemptAction, TargetsMustBeThereAliveAndNotShielded) {
    MatchFixture m;
    const content::AuraId immune = m.add_aura({cm::ImmuneAll{}});
    const content::SpellId strike = m.add_spell(m.spell("strike"));
    content::SpellEntry mend = m.spell("mend");
    // The heal has a fallback that the strike lacks: aimed at an enemy it goes to the caster
    // instead of being refused.
    mend.target = content::Targeting::Ally;
    const content::SpellId heal = m.add_spell(mend);
    content::SpellEntry self = m.spell("focus", 0.0f);
    self.target = content::Targeting::Caster;
    const content::SpellId focus = m.add_spell(self);
    m.add_unit(enemy, {5.0f, 0.0f}, 1);
    m.add_unit(ally, {0.0f, 5.0f}, 0);

    EXPECT_EQ(m.attempt(strike, std::nullopt), LocalRefusal::NoTarget);
    EXPECT_EQ(m.attempt(strike, ally), LocalRefusal::InvalidTarget);
    // A unit the snapshot does not contain gives the same answer as a unit on the wrong side.
    // Having no target at all has a refusal of its own.
    EXPECT_EQ(m.attempt(strike, 77), LocalRefusal::InvalidTarget) << "not in the snapshot";
    EXPECT_EQ(m.attempt(focus, enemy), passes) << "a spell at the caster ignores the target";
    EXPECT_EQ(m.attempt(heal, ally), passes);
    // Immunity is judged for allies but not for enemies. The heal is refused here, while the
    // strike at an immune enemy further down passes.
    m.put_aura(ally, immune, ally);
    EXPECT_EQ(m.attempt(heal, ally), LocalRefusal::ImmuneTarget);
    EXPECT_EQ(m.attempt(heal, enemy), passes) << "an enemy targeted: the heal goes to the caster";
    m.put_aura(enemy, immune, enemy);
    EXPECT_EQ(m.attempt(strike, enemy), passes) << "an immune enemy is the server's business";
    m.unit(enemy).health = 0;
    EXPECT_EQ(m.attempt(strike, enemy), LocalRefusal::InvalidTarget);
}

TEST(AttemptAction, WithoutTheActionBarsRuleTheTargetIsTheServers) {
    MatchFixture m;
    const content::SpellId strike = m.add_spell(m.spell("strike", 5.0f));
    m.add_unit(enemy, {40.0f, 0.0f}, 1);
    // With no rule to resolve the target, neither the distance of 40 m nor a missing target can be
    // judged, so both attempts pass. Putting the rule back refuses the same cast for its range.
    m.rule = nullptr;
    EXPECT_EQ(m.attempt(strike, enemy), passes);
    EXPECT_EQ(m.attempt(strike, std::nullopt), passes);
    m.rule = resolve_spell_target;
    EXPECT_EQ(m.attempt(strike, enemy), LocalRefusal::OutOfRange);
}

TEST(AttemptAction, RunesDeathRunesStandInForAnyColour) {
    using Kind = protocol::RuneKind;
    struct Case {
        const char* name;
        // The amounts stand for blood, frost and unholy, in that order. A rune lists its colour,
        // whether it is a death rune and the tick at which it is ready.
        std::array<std::uint8_t, 3> cost;
        std::vector<protocol::Rune> runes;
        std::optional<LocalRefusal> expected;
    };
    // The clock is at tick 1000, so a rune due at 1000 is ready and one due at 1001 is not. In the
    // first row the frost rune is still away until 2000, and the ready death rune pays instead. In
    // the second, one death rune cannot pay for two colours.
    const std::vector<Case> cases = {
        {"a death rune for a frost rune",
         {0, 1, 0},
         {{Kind::Blood, true, 0}, {Kind::Frost, false, 2000}},
         passes},
        {"one death rune for frost and unholy",
         {0, 1, 1},
         {{Kind::Blood, true, 0}},
         LocalRefusal::NoRunes},
        {"ready frost and unholy",
         {0, 1, 1},
         {{Kind::Frost, false, 1000}, {Kind::Unholy, false, 0}},
         passes},
        {"a frost rune not yet back",
         {0, 1, 0},
         {{Kind::Frost, false, 1001}},
         LocalRefusal::NoRunes},
        {"no rune cost", {0, 0, 0}, {}, passes},
    };
    for (const Case& c : cases) {
        MatchFixture m(test::classes::knight);
        content::SpellEntry spell = m.spell("strike");
        spell.runes = c.cost;
        const content::SpellId id = m.add_spell(spell);
        m.add_unit(enemy, {3.0f, 0.0f}, 1);
        m.unit(me).runes = c.runes;
        EXPECT_EQ(m.attempt(id, enemy), c.expected) << c.name;
    }
}

TEST(AttemptAction, CostsAreCheckedInTheRightPool) {
    struct Case {
        const char* name;
        content::ClassId hero;
        float cost;
        // Without a value the hero's main resource pays; otherwise the named pool does.
        std::optional<content::ResourceKind> pays;
        std::vector<content::Modifier> aura;
        std::optional<LocalRefusal> expected;
    };
    using R = content::ResourceKind;
    // The hero holds 100 of its main resource and 20 of a further pool.
    const std::vector<Case> cases = {
        {"mana enough", test::classes::mage, 100.0f, std::nullopt, {}, passes},
        {"mana short", test::classes::mage, 101.0f, std::nullopt, {}, LocalRefusal::NoMana},
        {"rage short", test::classes::warrior, 101.0f, std::nullopt, {}, LocalRefusal::NoRage},
        {"energy short", test::classes::rogue, 101.0f, std::nullopt, {}, LocalRefusal::NoEnergy},
        {"runic power short", test::classes::knight, 101.0f, std::nullopt, {},
         LocalRefusal::NoRunicPower},
        {"the further pool", test::classes::knight, 20.0f, R::Energy, {}, passes},
        {"the further pool short", test::classes::knight, 21.0f, R::Energy, {},
         LocalRefusal::NoEnergy},
        {"a resource without a pool", test::classes::mage, 1.0f, R::Focus, {},
         LocalRefusal::NoMana},
        {"twice as dear", test::classes::mage, 60.0f, std::nullopt, {cm::CostFactor{2.0f}},
         LocalRefusal::NoMana},
        {"half price", test::classes::mage, 150.0f, std::nullopt, {cm::CostFactor{0.5f}}, passes},
        {"clearcasting frees a damaging spell", test::classes::mage, 500.0f, std::nullopt,
         {cm::Clearcasting{}}, passes},
    };
    for (const Case& c : cases) {
        MatchFixture m(c.hero);
        content::SpellEntry spell = m.spell("strike");
        spell.cost = c.cost;
        spell.pays = c.pays;
        // Clearcasting is tested on a spell that does damage, so the effect has to be there. It
        // makes no difference to the other rows.
        spell.effects = {effect(ce::Damage{100.0f})};
        const content::SpellId id = m.add_spell(spell);
        m.add_unit(enemy, {3.0f, 0.0f}, 1);
        // Unit states hold resources in tenths, while spell costs are in whole points: 1000 here
        // is 100 points, and the 200 in the pool is 20.
        m.unit(me).resource = 1000;
        m.unit(me).pools = {200};
        if (!c.aura.empty()) {
            m.put_aura(me, m.add_aura(c.aura), me);
        }
        EXPECT_EQ(m.attempt(id, enemy), c.expected) << c.name;
    }
}

TEST(AttemptAction, FreeCastsAndDosesChangeTheCost) {
    MatchFixture m;
    content::SpellEntry spell = m.spell("bolt");
    spell.cost = 70.0f;
    const content::SpellId id = m.add_spell(spell);
    const content::SpellId other = m.add_spell(m.spell("other"));
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    m.unit(me).resource = 1000;
    // Adds half the cost per dose. With one dose, 70 becomes 105, just above the 100 points
    // available.
    const content::AuraId dearer = m.add_aura({cm::CostPerDose{id, 0.5f}});
    m.put_aura(me, dearer, me, 1);
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NoMana) << "70 x 1.5";
    // The auras build up on the hero. The free cast names another spell, so the raised cost still
    // applies until the matching one is added.
    const content::AuraId free_other = m.add_aura({cm::FreeCast{other}});
    m.put_aura(me, free_other, me);
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NoMana) << "a free cast of another spell";
    const content::AuraId free_bolt = m.add_aura({cm::FreeCast{id}});
    m.put_aura(me, free_bolt, me);
    EXPECT_EQ(m.attempt(id, enemy), passes);
}

TEST(AttemptAction, FormsLockedSchoolsAndShifting) {
    MatchFixture m;
    const content::AuraId bear = m.add_aura({}, "bear");
    // Giving the aura a form makes it a shape the hero can be in. Without it the aura would be an
    // ordinary effect.
    m.pack.auras[bear].form = content::CheckedForm{};
    const content::AuraId silence = m.add_aura({cm::LockSchool{content::School::Nature}});
    content::SpellEntry maul = m.spell("maul");
    maul.forms = content::CheckedForms{content::CheckedForms::Kind::In, {bear}, false};
    // In bear form this 50 replaces the ordinary cost of 1. The two are far apart so that a
    // refusal for cost shows which one was used.
    maul.form_costs = {content::CheckedFormCost{bear, std::nullopt, 50.0f, std::nullopt}};
    maul.cost = 1.0f;
    const content::SpellId maul_id = m.add_spell(maul);
    content::SpellEntry roots = m.spell("roots");
    roots.school = content::School::Nature;
    const content::SpellId roots_id = m.add_spell(roots);
    content::SpellEntry anywhere = roots;
    anywhere.forms = content::CheckedForms{content::CheckedForms::Kind::Any, {}, false};
    const content::SpellId anywhere_id = m.add_spell(anywhere);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    m.unit(me).resource = 1000;

    // No spell of the kit shifts into the bear.
    m.spellbook = {maul_id, roots_id, anywhere_id};
    EXPECT_EQ(m.attempt(maul_id, enemy), LocalRefusal::WrongForm);
    // A shift spell in the class abilities: the maul's cost is judged in bear form.
    content::SpellEntry shift = m.spell("shift", 0.0f);
    shift.target = content::Targeting::Caster;
    shift.effects = {effect(ce::ApplyAura{bear}, content::EffectTargetKind::Caster)};
    const content::SpellId shift_id = m.add_spell(shift);
    // The spellbook is written again without the shift spell, so the class abilities set next are
    // the only place where it can be found.
    m.spellbook = {maul_id, roots_id, anywhere_id};
    m.innate = {shift_id};
    // The hero is not a bear yet. It is enough that the kit holds a spell that turns it into one,
    // as the form can be taken first.
    EXPECT_EQ(m.attempt(maul_id, enemy), passes);
    // This is 40 points: plenty for the ordinary cost of 1, too few for the 50 in bear form. The
    // refusal proves which cost counts before the hero has shifted.
    m.unit(me).resource = 400;
    EXPECT_EQ(m.attempt(maul_id, enemy), LocalRefusal::NoMana) << "50 in bear form";
    m.unit(me).resource = 1000;
    m.put_aura(me, bear, me);
    EXPECT_EQ(m.attempt(maul_id, enemy), passes) << "already a bear";

    // The lock covers Nature. It stops roots, but not the spell marked for use in any form,
    // although both are of that school.
    m.put_aura(me, silence, enemy);
    EXPECT_EQ(m.attempt(roots_id, enemy), LocalRefusal::CantCastNow);
    EXPECT_EQ(m.attempt(anywhere_id, enemy), passes) << "a spell of any form is never locked";
    EXPECT_EQ(m.attempt(maul_id, enemy), passes) << "another school";
}

TEST(AttemptAction, TimingCooldownsChargesAndTheGlobalCooldown) {
    MatchFixture m;
    content::SpellEntry charged = m.spell("charged");
    charged.charges = 2;
    charged.cooldown = 300;
    const content::SpellId id = m.add_spell(charged);
    content::SpellEntry global = m.spell("global");
    global.triggers_gcd = true;
    const content::SpellId gcd_id = m.add_spell(global);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // With two charges the recorded end is when the last charge returns. The first is back one
    // cooldown earlier, at 1000 - 300 = 700, so tick 699 refuses and tick 700 passes.
    m.own().cooldowns.push_back(protocol::SpellCooldown{id, 1000});
    m.at_tick(699.0);
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NotReady);
    m.at_tick(700.0);
    EXPECT_EQ(m.attempt(id, enemy), passes) << "one charge back 300 ticks before the last";
    EXPECT_EQ(m.attempt(id, enemy, false), passes);

    // The clock is at 700, so 20 ticks remain. They block the spell that triggers the global
    // cooldown and leave the charged one alone.
    m.own().gcd_end = 720;
    EXPECT_EQ(m.attempt(gcd_id, enemy), LocalRefusal::NotReady);
    // The last argument turns off the timing checks, and the same running cooldown no longer
    // counts.
    EXPECT_EQ(m.attempt(gcd_id, enemy, false), passes) << "timing off";
    EXPECT_EQ(m.attempt(id, enemy), passes) << "off the global cooldown";
}

TEST(AttemptAction, CastingWeavesOnlyInstantsOffTheGlobalCooldown) {
    MatchFixture m;
    content::SpellEntry long_cast = m.spell("long");
    long_cast.cast = content::SpellCast{content::SpellCast::Kind::CastTime, 60, 0};
    long_cast.triggers_gcd = true;
    const content::SpellId casting = m.add_spell(long_cast);
    content::SpellEntry off = m.spell("off");
    const content::SpellId off_id = m.add_spell(off);
    content::SpellEntry on = m.spell("on");
    on.triggers_gcd = true;
    const content::SpellId on_id = m.add_spell(on);
    content::SpellEntry slow = m.spell("slow");
    slow.cast = content::SpellCast{content::SpellCast::Kind::CastTime, 45, 0};
    const content::SpellId slow_id = m.add_spell(slow);
    const content::AuraId quick = m.add_aura({cm::Quicken{slow_id}});
    // Each dose takes away half of the cast time. One dose leaves part of the 45 ticks, so the
    // spell still cannot be woven in; two doses make it instant.
    const content::AuraId hurry = m.add_aura({cm::HurryAll{slow_id, 0.5f, 1.0f}});
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // The cast runs from tick 970 to 1030, so 30 ticks remain at tick 1000.
    m.unit(me).cast = protocol::Cast{casting, enemy, 970, 1030};

    EXPECT_EQ(m.attempt(off_id, enemy), passes) << "an instant off the global cooldown";
    EXPECT_EQ(m.attempt(on_id, enemy), LocalRefusal::AlreadyCasting);
    EXPECT_EQ(m.attempt(slow_id, enemy), LocalRefusal::AlreadyCasting);
    m.put_aura(me, hurry, me, 1);
    EXPECT_EQ(m.attempt(slow_id, enemy), LocalRefusal::AlreadyCasting) << "half the cast left";
    // The hurry aura was added last, which is why the back of the list is the one to change.
    m.unit(me).auras.back().stacks = 2;
    EXPECT_EQ(m.attempt(slow_id, enemy), passes) << "two doses take the whole cast away";
    m.unit(me).auras.clear();
    m.put_aura(me, quick, me);
    EXPECT_EQ(m.attempt(slow_id, enemy), passes) << "quickened";
    // Just 12 ticks remain now. Even an instant off the global cooldown is refused this close to
    // the end of the cast, though it passed with 30 ticks left.
    m.unit(me).cast->end = 1012;
    EXPECT_EQ(m.attempt(off_id, enemy), LocalRefusal::AlreadyCasting) << "12 ticks left";
    m.unit(me).cast.reset();
    // The server's snapshot shows no cast any more, so the client's own prediction has to hold the
    // place: 1.0 s begun now is 30 ticks, and the same weaving rules apply.
    m.feedback.casting = CastFeedback::Casting{m.now, casting, 1.0};
    EXPECT_EQ(m.attempt(off_id, enemy), passes) << "a predicted cast with 30 ticks left";
    EXPECT_EQ(m.attempt(on_id, enemy), LocalRefusal::AlreadyCasting);
}

TEST(UnitGlobalCooldown, OverridesClassesAndHaste) {
    struct Case {
        const char* name;
        std::vector<std::pair<content::Modifier, std::uint8_t>> auras;
        std::optional<content::Ticks> class_cooldown;
        std::uint32_t expected;
    };
    // An override beats the class value even when it is longer, as 36 against 30 shows, and the
    // smallest override wins. Haste divides: 45 / 1.25 is 36 ticks. Three doses would bring it
    // below 30, where the floor stops it.
    const std::vector<Case> cases = {
        {"the rules", {}, std::nullopt, 45},
        {"the class's own", {}, 30, 30},
        {"the smallest override", {{cm::GlobalCooldown{40}, 0}, {cm::GlobalCooldown{36}, 0}}, 30,
         36},
        {"an override of 0 is 1 tick", {{cm::GlobalCooldown{0}, 0}}, std::nullopt, 1},
        {"haste 0.25", {{cm::GlobalHaste{0.25f}, 0}}, std::nullopt, 36},
        {"haste per dose, not below the floor", {{cm::GlobalHaste{0.25f}, 3}}, std::nullopt, 30},
    };
    for (const Case& c : cases) {
        MatchFixture m;
        m.pack.classes[test::classes::mage].global_cooldown = c.class_cooldown;
        for (const auto& [modifier, doses] : c.auras) {
            m.put_aura(me, m.add_aura({modifier}), me, doses);
        }
        EXPECT_EQ(unit_global_cooldown(m.pack, test::classes::mage, &m.unit(me)), c.expected)
            << c.name;
    }
    // With zero in the rules and no class or unit, the result is still one tick, so the global
    // cooldown is never empty.
    content::Pack bare;
    bare.rules.global_cooldown = 0;
    bare.rules.global_cooldown_floor = 0;
    EXPECT_EQ(unit_global_cooldown(bare, std::nullopt, nullptr), 1u);
}

TEST(AttemptAction, ComboPointsMustBeOnTheTarget) {
    MatchFixture m(test::classes::rogue);
    const content::AuraId carry = m.add_aura({cm::CarriesPoints{}});
    content::SpellEntry finisher = m.spell("finisher");
    content::Effect scaled = effect(ce::Damage{10.0f});
    // This flag on an effect is what makes the spell need combo points. The rest of it is an
    // ordinary attack.
    scaled.per_combo_point = true;
    finisher.effects = {scaled};
    const content::SpellId id = m.add_spell(finisher);
    // Copied after the scaled effect is set, so the two spells differ in their target alone.
    content::SpellEntry self = finisher;
    self.target = content::Targeting::Caster;
    const content::SpellId self_id = m.add_spell(self);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    m.add_unit(5, {3.0f, 1.0f}, 1);

    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NeedsComboPoints) << "none";
    // The record names the unit that holds the points and how many there are. Three points on unit
    // 5 do not help against the enemy, but they do for a spell at the caster.
    m.own().fourteenth = protocol::OwnExtra{5, 3};
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NeedsComboPoints) << "on another unit";
    EXPECT_EQ(m.attempt(self_id, enemy), passes) << "at the caster any holder counts";
    // The points still belong to unit 5. This aura lets them count for a different target.
    m.put_aura(me, carry, me);
    EXPECT_EQ(m.attempt(id, enemy), passes) << "carried over";
    m.unit(me).auras.clear();
    // The right unit is named but with no points, so a match on the unit alone is not enough.
    m.own().fourteenth = protocol::OwnExtra{enemy, 0};
    EXPECT_EQ(m.attempt(id, enemy), LocalRefusal::NeedsComboPoints) << "zero points";
    m.own().fourteenth = protocol::OwnExtra{enemy, 2};
    EXPECT_EQ(m.attempt(id, enemy), passes);
}

TEST(AttemptAction, OccupiedHeroesOnlyCommandPetsAndAreas) {
    MatchFixture m;
    const content::AuraId busy = m.add_aura({cm::Occupied{}});
    const content::SpellId bolt = m.add_spell(m.spell("bolt"));
    content::SpellEntry command = m.spell("command");
    command.by_pet = true;
    const content::SpellId pet_spell = m.add_spell(command);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // The hero's own spell is refused while this aura is on, but a spell carried out by the pet
    // passes, since the hero only gives the order.
    m.put_aura(me, busy, enemy);
    EXPECT_EQ(m.attempt(bolt, enemy), LocalRefusal::CantDoNow);
    EXPECT_EQ(m.attempt(pet_spell, enemy), passes);
}

// --- The cast attempt ---

struct Tried {
    // Gathers the three things try_cast may write, so a test can check what changed and also what
    // stayed empty.
    CastFeedback feedback;
    online::PlayerIntent intent;
    Aiming aiming;
};

Tried try_in(MatchFixture& m, content::SpellId spell, std::optional<std::uint16_t> target) {
    // Works on a copy of the feedback with a fresh intent and aim. The fixture keeps its own
    // state, and a test can try several spells from the same starting point.
    Tried out{m.feedback, {}, {}};
    const content::ResolvedBuild hero = m.kit();
    try_cast(m.scene(hero), spell, target, out.feedback, out.intent, out.aiming);
    return out;
}

bool casts(const Tried& t, content::SpellId spell, std::optional<std::uint16_t> target) {
    // No action, or one of another kind, gives a null pointer and so counts as no cast.
    const auto* cast = t.intent.action ? std::get_if<protocol::action::CastSpell>(&*t.intent.action)
                                       : nullptr;
    return cast != nullptr && cast->spell == spell && cast->target == target;
}

TEST(TryCast, ASpellThatPassesIsSentAndPredicted) {
    MatchFixture m;
    content::SpellEntry bolt = m.spell("bolt");
    bolt.cast = content::SpellCast{content::SpellCast::Kind::CastTime, 45, 0};
    bolt.triggers_gcd = true;
    const content::SpellId id = m.add_spell(bolt);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // An older queued entry for the same spell must go once the spell is really sent, or it could
    // be shown or sent again.
    m.feedback.queued = CastFeedback::Queued{id, m.now};
    const Tried t = try_in(m, id, enemy);
    EXPECT_TRUE(casts(t, id, enemy));
    ASSERT_TRUE(t.feedback.casting.has_value());
    EXPECT_EQ(t.feedback.casting->spell, id);
    // The 45 ticks of the cast time become 1.5 s, as the prediction is kept in seconds.
    EXPECT_DOUBLE_EQ(t.feedback.casting->cast_time, 1.5);
    EXPECT_EQ(t.feedback.global_cooldown_at, m.now);
    EXPECT_FALSE(t.feedback.queued.has_value());
    EXPECT_FALSE(t.feedback.message.has_value());
}

TEST(TryCast, TogglesPetSpellsAndAreasPredictNothing) {
    MatchFixture m;
    const content::AuraId aura = m.add_aura({});
    content::SpellEntry toggle = m.spell("toggle");
    toggle.ends_on_recast = true;
    toggle.triggers_gcd = true;
    toggle.effects = {effect(ce::ApplyAura{aura}, content::EffectTargetKind::Caster)};
    const content::SpellId toggle_id = m.add_spell(toggle);
    content::SpellEntry pet = m.spell("pet");
    pet.by_pet = true;
    pet.triggers_gcd = true;
    const content::SpellId pet_id = m.add_spell(pet);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // The hero already has the aura, so this cast switches it off. Although the spell is marked
    // for the global cooldown, the client must not start one, and the same goes for the pet's
    // spell in the loop.
    m.put_aura(me, aura, me);
    for (content::SpellId id : {toggle_id, pet_id}) {
        const Tried t = try_in(m, id, enemy);
        EXPECT_TRUE(casts(t, id, enemy)) << id;
        EXPECT_FALSE(t.feedback.global_cooldown_at.has_value()) << id;
    }
}

TEST(TryCast, NotReadyWithinTheWindowIsQueued) {
    struct Case {
        const char* name;
        double gcd_left;
        bool queued;
    };
    // The two values lie on either side of the queue window. With 12 ticks left the spell is
    // accepted early; with 18 it is refused with a message.
    const std::vector<Case> cases = {{"12 ticks left", 12.0, true}, {"18 ticks left", 18.0, false}};
    for (const Case& c : cases) {
        MatchFixture m;
        content::SpellEntry global = m.spell("global");
        global.triggers_gcd = true;
        const content::SpellId id = m.add_spell(global);
        m.add_unit(enemy, {3.0f, 0.0f}, 1);
        m.own().gcd_end = 1000 + static_cast<std::uint32_t>(c.gcd_left);
        const Tried t = try_in(m, id, enemy);
        // A queued spell is also written to the intent, so the server receives it now. The queue
        // entry just records that the client is waiting for it.
        EXPECT_EQ(casts(t, id, enemy), c.queued) << c.name;
        EXPECT_EQ(t.feedback.queued.has_value(), c.queued) << c.name;
        EXPECT_EQ(t.feedback.message,
                  c.queued ? std::nullopt : std::optional<std::string>("Not ready yet"))
            << c.name;
    }
}

TEST(TryCast, TheClientsOwnGlobalCooldownDelaysTheQueue) {
    MatchFixture m;
    content::SpellEntry global = m.spell("global");
    global.triggers_gcd = true;
    const content::SpellId id = m.add_spell(global);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // By the server's count 5 ticks remain, which would be within the queue window. The client's
    // own later end must win for the refusal expected below.
    m.own().gcd_end = 1005;
    // Sent 0.5 s ago: 45 - 15 = 30 ticks left by the client's reckoning.
    m.feedback.global_cooldown_at = m.now - std::chrono::milliseconds(500);
    const Tried t = try_in(m, id, enemy);
    EXPECT_FALSE(casts(t, id, enemy));
    EXPECT_EQ(t.feedback.message, "Not ready yet");
}

TEST(TryCast, DuringACastInstantsGoOrQueue) {
    MatchFixture m;
    content::SpellEntry long_cast = m.spell("long");
    long_cast.cast = content::SpellCast{content::SpellCast::Kind::CastTime, 60, 0};
    const content::SpellId casting = m.add_spell(long_cast);
    const content::SpellId off_id = m.add_spell(m.spell("off"));
    content::SpellEntry on = m.spell("on");
    on.triggers_gcd = true;
    const content::SpellId on_id = m.add_spell(on);
    m.add_unit(enemy, {3.0f, 0.0f}, 1);
    // The cast has 30 ticks left, more than the queue window that applies outside a cast.
    m.unit(me).cast = protocol::Cast{casting, enemy, 970, 1030};

    const Tried off = try_in(m, off_id, enemy);
    EXPECT_TRUE(casts(off, off_id, enemy));
    EXPECT_FALSE(off.feedback.queued.has_value()) << "sent at once";
    // This spell triggers the global cooldown and cannot be woven in, so it waits for the cast to
    // end. The window is extended by the time left in the cast, which is what lets it queue this
    // early.
    const Tried queued = try_in(m, on_id, enemy);
    EXPECT_TRUE(casts(queued, on_id, enemy));
    ASSERT_TRUE(queued.feedback.queued.has_value()) << "30 ticks left, within 16 + 30";
    EXPECT_EQ(queued.feedback.queued->spell, on_id);
}

TEST(TryCast, GroundSpellsStartTheAimInstead) {
    MatchFixture m;
    content::SpellEntry rain = m.spell("rain");
    rain.target = content::Targeting::Ground;
    rain.triggers_gcd = true;
    const content::SpellId id = m.add_spell(rain);
    content::SpellEntry far = m.spell("far", 5.0f);
    const content::SpellId far_id = m.add_spell(far);
    m.add_unit(enemy, {30.0f, 0.0f}, 1);

    const Tried aimed = try_in(m, id, enemy);
    // A ground spell needs a place first, so passing the checks starts the aim and leaves the
    // intent empty. The enemy's position plays no part.
    EXPECT_EQ(aimed.aiming, (Aiming{.active = true, .spell = id}));
    EXPECT_FALSE(aimed.intent.action.has_value());
    // Ten ticks remain, so the spell falls in the queue window. Even then nothing is sent before a
    // place has been chosen.
    m.own().gcd_end = 1010;
    const Tried queued = try_in(m, id, enemy);
    EXPECT_EQ(queued.aiming, (Aiming{.active = true, .spell = id})) << "also when queued";
    EXPECT_FALSE(queued.intent.action.has_value());

    // A refused spell clears the aim and shows why.
    m.feedback = CastFeedback{};
    // Starts with an aim already active, which try_in cannot do as it begins with an empty one.
    // The test has to show that the refusal removes it.
    Tried refused{m.feedback, {}, Aiming{.active = true, .spell = id}};
    const content::ResolvedBuild hero = m.kit();
    // The global cooldown is still running, but this spell does not trigger it. The refusal
    // therefore comes from the range: 5 m against an enemy at 30 m.
    try_cast(m.scene(hero), far_id, enemy, refused.feedback, refused.intent, refused.aiming);
    EXPECT_EQ(refused.aiming, Aiming{});
    EXPECT_EQ(refused.feedback.message, "Out of range");
    EXPECT_FALSE(refused.intent.action.has_value());
}

}  // namespace cast_attempt_test
}  // namespace
}  // namespace vornhall::play
