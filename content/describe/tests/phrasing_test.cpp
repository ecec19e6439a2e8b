// The shared phrase builders: joining, the number forms, the words and the condition clauses.

#include "content/describe/phrasing.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/describe/tests/describe_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace cm = checked_modifier;
using Phrases = std::vector<std::string>;

// Commas separate the earlier phrases and the conjunction alone stands before the last, with no
// comma in front of it: four phrases give "A, B, C and D". An empty list gives an empty string and
// a single phrase comes back unchanged, so callers get no stray separator or conjunction.
TEST(Joining, PutsTheConjunctionBeforeTheLastPhraseOnly) {
    EXPECT_EQ(join_with_and(Phrases{}), "");
    EXPECT_EQ(join_with_and(Phrases{"rooted"}), "rooted");
    EXPECT_EQ(join_with_and(Phrases{"rooted", "silenced"}), "rooted and silenced");
    EXPECT_EQ(join_with_and(Phrases{"A", "B", "C", "D"}), "A, B, C and D");
    EXPECT_EQ(join_with_or(Phrases{"Mend", "Smite", "Heal"}), "Mend, Smite or Heal");
}

// The conjunction is chosen from the modifiers, not from the phrases. "or" needs next-cast
// modifiers throughout and differing spells: Quicken on regrowth with Quicken on arcane_blast
// gives "a or b", while Quicken and FreeCast both on regrowth give "a and b". The next-cast kinds
// may differ from each other, as SureCrit with Empower shows, but HurryAll does not count as one.
TEST(Joining, ModifierPhrasesUseOrOnlyForNextCastsOfDifferentSpells) {
    using test::fixture::arcane_blast;
    using test::fixture::regrowth;
    // The same two phrases serve each row, so only the conjunction can vary. The modifier list
    // need not match them in length: one row passes three modifiers, and the empty list falls back
    // to "and".
    const Phrases two{"a", "b"};
    const struct {
        std::vector<Modifier> modifiers;
        std::string joined;
    } cases[] = {
        {{cm::Quicken{regrowth}, cm::FreeCast{regrowth}}, "a and b"},
        {{cm::Quicken{regrowth}, cm::Quicken{arcane_blast}}, "a or b"},
        {{cm::SureCrit{regrowth}, cm::Empower{arcane_blast, 1.5f}}, "a or b"},
        {{cm::Hurry{regrowth, 0.5f}, cm::Hurry{regrowth, 0.3f}}, "a and b"},
        // Any other kind makes it "and", whatever the spells.
        {{cm::Quicken{regrowth}, cm::Quicken{arcane_blast}, cm::Slow{0.5f}}, "a and b"},
        {{cm::HurryAll{regrowth, 0.1f, 1.0f}, cm::Quicken{arcane_blast}}, "a and b"},
        {{}, "a and b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_modifier_phrases(c.modifiers, two), c.joined);
    }
}

TEST(Numbers, PercentagesHaveOneDecimalOnlyBelowTheThreshold) {
    const struct {
        float fraction;
        const char* text;
    } cases[] = {
        {0.0f, "0%"},
        {-0.0f, "0%"},
        {0.009f, "0.9%"},
        {0.005f, "0.5%"},
        // 0.0095 × 100 is exactly the threshold: the whole form.
        {0.0095f, "1%"},
        {0.0125f, "1%"},
        {0.3f, "30%"},
        {0.333f, "33%"},
        {-0.2f, "20%"},
        {1.0f, "100%"},
        // Halves round to the even neighbour.
        {0.025f, "2%"},
        {0.035f, "4%"},
    };
    for (const auto& c : cases) {
        // The fraction is streamed into the failure message because the loop would not otherwise
        // say which row failed.
        EXPECT_EQ(format_percent(c.fraction), c.text) << c.fraction;
    }
}

// Thirty ticks make a second. A multiple of 30 prints without a decimal, so 90 gives "3 sec";
// anything else gets exactly one, so 40 ticks, or 1.33 seconds, give "1.3 sec". The form depends
// on the tick count and not on the rounded text, which is why a single tick reads "0.0 sec" while
// zero ticks read "0 sec".
TEST(Numbers, TickDurationsAreWholeOrHaveOneDecimal) {
    const struct {
        Ticks ticks;
        const char* text;
    } cases[] = {
        {0, "0 sec"},  {1, "0.0 sec"}, {10, "0.3 sec"}, {40, "1.3 sec"},    {45, "1.5 sec"},
        {60, "2 sec"}, {90, "3 sec"},  {75, "2.5 sec"}, {18000, "600 sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_ticks(c.ticks), c.text) << c.ticks;
    }
}

TEST(Numbers, WholeNumbersDropTheSignAndRoundHalvesToEven) {
    EXPECT_EQ(format_whole(150.0f), "150");
    EXPECT_EQ(format_whole(-120.0f), "120");
    EXPECT_EQ(format_whole(0.1f), "0");
    // The two halves go opposite ways, 0.5 down to 0 and 5.5 up to 6, because each goes to its
    // even neighbour. Rounding halves away from zero would turn the first into "1".
    EXPECT_EQ(format_whole(0.5f), "0");
    EXPECT_EQ(format_whole(5.5f), "6");
    EXPECT_EQ(format_whole(0.96f), "1");
    // This is the exact value of the float nearest to 1e20. It is larger than a 64-bit integer can
    // hold, so converting through one would break this case, as would switching to exponent
    // notation.
    EXPECT_EQ(format_whole(1e20f), "100000002004087734272");
}

TEST(Numbers, DoseSuffixStartsAtTwoDoses) {
    // An entry left at its defaults counts as not stacking and gets no suffix, the same as an
    // explicit maximum of 1.
    AuraEntry aura;
    EXPECT_EQ(dose_suffix(aura), "");
    aura.max_stacks = 1;
    EXPECT_EQ(dose_suffix(aura), "");
    aura.max_stacks = 2;
    EXPECT_EQ(dose_suffix(aura), " per dose (up to 2)");
}

// The three forms are fixed words, not one stem plus endings: "stunned" doubles its consonant, and
// Horror pairs "horrors" with "horrified". A new control therefore needs all three spelled out.
TEST(Words, ControlsHaveAVerbAPluralAndAParticiple) {
    const struct {
        Control control;
        const char* verb;
        const char* plural;
        const char* participle;
    } cases[] = {
        {Control::Stun, "stun", "stuns", "stunned"},
        {Control::Incapacitate, "incapacitate", "incapacitates", "incapacitated"},
        {Control::Fear, "fear", "fears", "feared"},
        {Control::Root, "root", "roots", "rooted"},
        {Control::Silence, "silence", "silences", "silenced"},
        {Control::Disorient, "disorient", "disorients", "disoriented"},
        {Control::Horror, "horror", "horrors", "horrified"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(control_verb(c.control), c.verb);
        EXPECT_EQ(control_plural(c.control), c.plural);
        EXPECT_EQ(control_participle(c.control), c.participle);
    }
}

TEST(Words, ResourcesAndSchoolsHaveDisplayNames) {
    EXPECT_EQ(resource_name(ResourceKind::Mana), "Mana");
    EXPECT_EQ(resource_name(ResourceKind::Rage), "Rage");
    EXPECT_EQ(resource_name(ResourceKind::Energy), "Energy");
    EXPECT_EQ(resource_name(ResourceKind::Focus), "Focus");
    // The display name has a space that the enumerator lacks, so the text cannot be taken from the
    // identifier.
    EXPECT_EQ(resource_name(ResourceKind::RunicPower), "Runic Power");
    EXPECT_EQ(school_name(School::Physical), "Physical");
    EXPECT_EQ(school_name(School::Holy), "Holy");
}

// Kinds that look at the target and kinds that look at the caster's target may share wording:
// TargetFrozen and CasterTargetFrozen both give "Against frozen targets". Fractions are shown as
// percentages and distances as whole metres, so 15.6 becomes "16 m".
TEST(Conditions, EveryKindOpensItsOwnClause) {
    using K = ConditionKind;
    const Pack pack = test::make_describe_pack();
    const AuraLookup auras = pack_aura_lookup(pack);
    const auto chill = test::fixture::chill;
    // The fifth member of Condition is a plain number whose meaning depends on the kind: a control
    // for the HasControl kinds, a dose count for TargetHealthBelowRising. Hence the casts here.
    const auto stun = static_cast<std::uint8_t>(Control::Stun);
    const auto root = static_cast<std::uint8_t>(Control::Root);
    const struct {
        // The rows fill Condition by position: kind, two float values, an id, then the small
        // number. The id names an aura or a trap according to the kind, so freezing_trap is looked
        // up in pack.traps and chill through the aura lookup. Reordering the members of Condition
        // would silently change what these rows mean.
        Condition condition;
        const char* clause;
    } cases[] = {
        {{K::TargetHealthBelow, 0.2f}, "Against targets below 20% health"},
        {{K::CasterHasAura, 0, 0, chill}, "While you have Chill"},
        {{K::CasterLacksAura, 0, 0, chill}, "Without Chill on you"},
        {{K::TargetHasControl, 0, 0, 0, stun}, "Against stunned targets"},
        {{K::TargetFrozen}, "Against frozen targets"},
        {{K::CasterTargetHasControl, 0, 0, 0, root}, "Against rooted targets"},
        {{K::CasterTargetFrozen}, "Against frozen targets"},
        {{K::TargetHasAura, 0, 0, chill}, "Against targets with Chill"},
        {{K::TargetLacksAura, 0, 0, chill}, "Against targets without Chill"},
        {{K::TargetIsFriend}, "On an ally"},
        {{K::TargetIsEnemy}, "On an enemy"},
        {{K::BehindTarget}, "From behind"},
        {{K::BehindOrHeld}, "From behind, or at a stunned or rooted target"},
        {{K::TargetFacingCaster}, "Against a target facing you"},
        {{K::CasterStealthed}, "From stealth"},
        {{K::CasterOutOfCombat}, "Out of combat"},
        {{K::TargetOutOfCombat}, "Against targets out of combat"},
        {{K::CasterHealthBelow, 0.35f}, "While you're below 35% health"},
        {{K::HasPet}, "While your pet lives"},
        {{K::PetDead}, "While your pet is dead"},
        {{K::CasterHasTrap, 0, 0, test::fixture::freezing_trap},
         "While your Freezing Trap is down"},
        {{K::TargetHasDot}, "Against targets with your damage over time on them"},
        {{K::TargetHasConsumable}, "Against targets with your heal over time on them"},
        {{K::TargetIsOther}, "On another"},
        {{K::TargetInParty}, "On a party member"},
        {{K::TargetFartherThan, 15.6f}, "Against targets more than 16 m away"},
        {{K::CasterAlone, 10.0f}, "With no teammate within 10 m of you"},
        {{K::CasterHasNoComboPoints}, "While you hold no combo points"},
        {{K::EnemyNear, 8.0f}, "With an enemy within 8 m of you"},
        {{K::TargetHasOwnAura, 0, 0, chill}, "Against targets with your Chill"},
        {{K::TargetHealthBelowRising, 0.2f, 0.05f, test::fixture::soul_shard, 3},
         "Against targets below 20% health, 5% more for every 3 Soul Shards"},
        // One dose is named in the singular, with its digit.
        {{K::TargetHealthBelowRising, 0.2f, 0.05f, test::fixture::soul_shard, 1},
         "Against targets below 20% health, 5% more for every 1 Soul Shard"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe_effect_condition(pack.traps, auras, c.condition), c.clause);
    }
}

TEST(Conditions, AuraNamesComeFromTheGivenLookup) {
    const Pack pack = test::make_describe_pack();
    // This is a copy, so the pack's own entry keeps the name "Chill". Were the name read from the
    // pack, the expected "Deep Chill" would not appear.
    AuraEntry changed = pack.auras[test::fixture::chill];
    changed.name = "Deep Chill";
    // The lookup ignores the id and answers with the changed entry. The written return type
    // matters: without it the lambda would return a copy instead of a reference to `changed`,
    // which has to outlive the lookup.
    const AuraLookup build_auras = [&](AuraId) -> const AuraEntry& { return changed; };
    EXPECT_EQ(describe_effect_condition(
                  pack.traps, build_auras,
                  Condition{ConditionKind::TargetHasAura, 0, 0, test::fixture::chill}),
              "Against targets with Deep Chill");
}

// One character may become several, so the result can be longer than the input and the change
// cannot be made in place byte by byte. Text that starts with a digit has nothing to raise and is
// returned as it is.
TEST(Casing, CapitalizeFirstUsesTheFullUpperCaseMapping) {
    EXPECT_EQ(capitalize_first("slowed by 50%"), "Slowed by 50%");
    EXPECT_EQ(capitalize_first("\u00DFig"), "SSig");        // ß → SS
    EXPECT_EQ(capitalize_first("\u0149x"), "\u02BCNx");     // ŉ → ʼN
    EXPECT_EQ(capitalize_first("\u00E9lan"), "\u00C9lan");  // é → É
    EXPECT_EQ(capitalize_first(""), "");
    EXPECT_EQ(capitalize_first("3 doses"), "3 doses");
    // The byte 0xFF cannot occur in UTF-8, and such input comes back untouched. The literal is
    // split because a hex escape takes in every hex digit that follows, and a, b and c are all hex
    // digits.
    EXPECT_EQ(capitalize_first("\xFF"
                               "abc"),
              "\xFF"
              "abc");
}

// The clause is kept as given and joined with a comma and a space; only the first character of the
// sentence changes, since it no longer opens the text.
TEST(Casing, PrependClauseLowersTheSentencesFirstCharacter) {
    EXPECT_EQ(prepend_clause("From stealth", "Deals 10 damage."), "From stealth, deals 10 damage.");
    EXPECT_EQ(prepend_clause("From stealth", "\u00C9clat."), "From stealth, \u00E9clat.");
    // U+0130 lowers to two characters.
    EXPECT_EQ(prepend_clause("On an ally", "\u0130x"), "On an ally, i\u0307x");
    EXPECT_EQ(prepend_clause("On an ally", "3 times"), "On an ally, 3 times");
    // The separator is added even when the sentence is empty, so a caller that may have no
    // sentence must check before prepending.
    EXPECT_EQ(prepend_clause("On an ally", ""), "On an ally, ");
}

}  // namespace
}  // namespace vornhall::content::describe
