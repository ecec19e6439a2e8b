// The tooltip text of an aura: the sentence body, the breaking sentence, the content's own
// description, and the stat lines of well-fed auras.

#include "content/describe/aura.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "content/describe/tests/describe_fixture.hpp"

namespace vornhall::content::describe {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of `AuraDescription`. The unnamed namespace below would hide it, because that lookup ignores the
// using-directive an unnamed namespace implies. Line breaks in the body are printed as they are,
// so stat lines show one under another in a failure.
void PrintTo(const AuraDescription& text, std::ostream* out) {
    *out << '"' << text.title << "\", \"" << text.body << '"';
}

namespace {

namespace cm = checked_modifier;
namespace fx = test::fixture;

/// An aura to describe: its modifiers, its content description and what breaks it.
struct AuraCase {
    // The order matters: the parts of the sentence, or the stat lines, are expected in the order
    // of this list.
    std::vector<Modifier> modifiers{};
    // The expected text and not an input; the loop compares it with what `describe_aura` gives.
    std::string body{};
    std::string description{};
    // Empty expects no breaking sentence, 0 expects "Any damage breaks the effect." and 600
    // expects "Breaks after 600 damage."
    std::optional<std::uint32_t> break_on_damage{};
    // Decides the form of the body: under the well-fed id stats may read as lines, under other ids
    // used here they read as a sentence.
    std::string id = "mage.test";
    // Becomes the aura's `max_stacks`, the "up to 4" of the per-dose text, and not a count of
    // doses in place.
    std::uint8_t doses = 1;
    // Gives the aura a sheep model, with which a disorient is expected to read "Polymorphed".
    bool model = false;
};

TEST(AuraDescriptions, BodiesJoinTheirPartsInOrder) {
    const Pack pack = test::make_describe_pack();
    // The same `Crit{0.05f}` reads "+5% crit" under this id and "At +5% crit chance." under
    // "zizor.hustle", so a case that means to test stat lines must set it.
    const std::string well_fed = "zizor.well_fed_river_trout";
    // Factors are told as their distance from 1: `DamageTaken{0.6f}` gives 40% less and
    // `CostFactor{1.1f}` gives +10%. `CostPerDose` holds the added share itself, so 0.75 reads as
    // 75% more.
    const AuraCase cases[] = {
        {.body = ""},
        {.body = "Dealing 10% less damage.", .description = "Dealing 10% less damage."},
        // The breaking sentence comes before the description.
        {.body = "Any damage breaks the effect. Dealing 10% less damage.",
         .description = "Dealing 10% less damage.",
         .break_on_damage = 0},
        {.body = "Breaks after 600 damage.", .break_on_damage = 600},
        {.modifiers = {cm::DamageTaken{0.6f}}, .body = "Taking 40% less damage."},
        {.modifiers = {cm::Control{Control::Disorient}, cm::Periodic{30, -120.0f}},
         .body = "Polymorphed and healed for 120 every 1 sec. Any damage breaks the effect.",
         .break_on_damage = 0,
         .model = true},
        {.modifiers = {cm::Frozen{}, cm::Control{Control::Root}},
         .body = "Frozen and rooted. Breaks after 300 damage. Frozen in place.",
         .description = "Frozen in place.",
         .break_on_damage = 300},
        // Next casts of different spells join with "or".
        {.modifiers = {cm::Quicken{fx::regrowth}, cm::Quicken{fx::arcane_blast}},
         .body = "Able to cast the next Regrowth instantly or able to cast the next Arcane Blast "
                 "instantly."},
        {.modifiers = {cm::SureCrit{fx::obliterate}, cm::SureCrit{fx::frost_strike}},
         .body = "Sure to crit with the next Obliterate or Frost Strike."},
        // An imbue reads its poisons' sentence, capitalised, with no period added.
        {.modifiers = {cm::Poison{fx::deadly_poison}},
         .body = "Your weapon hits apply Deadly Poison: taking 30 damage every 2 sec for 12 sec. "
                 "Coats the blade.",
         .description = "Coats the blade."},
        // A description speaks for an aura that makes a spell dearer by dose.
        {.modifiers = {cm::CostPerDose{fx::arcane_blast, 0.75f}, cm::DamagePerDose{0.15f}},
         .body = "Any damage breaks the effect. Each dose costs more.",
         .description = "Each dose costs more.",
         .break_on_damage = 0,
         .doses = 4},
        {.modifiers = {cm::CostPerDose{fx::arcane_blast, 0.75f}},
         .body = "Paying 75% more for Arcane Blast per dose (up to 4).",
         .doses = 4},
        // Well-fed auras made only of stats read as lines.
        {.modifiers = {cm::Crit{0.05f}, cm::Health{200}},
         .body = "+5% crit\n+200 health",
         .id = well_fed},
        {.modifiers = {cm::Crit{0.05f}, cm::Health{200}},
         .body = "+5% crit\n+200 health\nAte a River Trout.",
         .description = "Ate a River Trout.",
         .id = well_fed},
        {.modifiers = {cm::DamageTaken{0.9f}}, .body = "\u221210% damage taken", .id = well_fed},
        {.modifiers = {cm::CostFactor{1.1f}}, .body = "+10% ability cost", .id = well_fed},
        // One modifier without a stat line makes the whole aura a sentence.
        {.modifiers = {cm::Crit{0.05f}, cm::Slow{0.5f}},
         .body = "At +5% crit chance and slowed by 50%. Ate a River Trout.",
         .description = "Ate a River Trout.",
         .id = well_fed},
        {.body = "Ate a River Trout.", .description = "Ate a River Trout.", .id = well_fed},
        // Stat lines are for well-fed auras only.
        {.modifiers = {cm::Crit{0.05f}}, .body = "At +5% crit chance.", .id = "zizor.hustle"},
    };
    for (const AuraCase& c : cases) {
        // `carrier` fills in its own id and name, so both are replaced after this call; setting
        // them earlier would be lost.
        AuraEntry aura = test::carrier(c.modifiers, c.doses);
        aura.id = c.id;
        aura.name = "Trout";
        aura.description = c.description;
        aura.break_on_damage = c.break_on_damage;
        if (c.model) {
            aura.model = "war3.w3mod/units/critters/sheep/sheep.mdx";
        }
        // Each aura is named "Trout", so the comparison also shows that the title comes from the
        // name and never from the id. The streamed body tells which case failed.
        EXPECT_EQ(describe_aura(pack, aura), (AuraDescription{"Trout", c.body})) << c.body;
    }
}

// Calls `stat_line` on single modifiers, without a pack or an aura, so the well-fed rule plays no
// part here.
TEST(AuraDescriptions, StatLinesCoverTheirKinds) {
    const struct {
        Modifier modifier;
        // `std::nullopt` stands for a modifier that has no line form; one such modifier turns a
        // whole well-fed aura into a sentence. Thorns fall on both sides: 25.5 alone gives "+26
        // thorns", but thorns that also name an aura give no line. Losses are written with the
        // minus sign U+2212, so an ASCII hyphen would not match.
        std::optional<std::string> line;
    } cases[] = {
        {cm::DamageTaken{0.9f}, "\u221210% damage taken"},
        {cm::AreaDamageTaken{0.8f}, "\u221220% area damage taken"},
        {cm::HealingTaken{1.1f}, "+10% healing taken"},
        {cm::Crit{0.05f}, "+5% crit"},
        {cm::Dodge{0.03f}, "+3% dodge"},
        {cm::Health{200}, "+200 health"},
        {cm::SwingDamage{12}, "+12 auto-attack damage"},
        {cm::DamageDealt{1.05f}, "+5% damage"},
        {cm::Leech{0.02f}, "+2% leech"},
        {cm::SchoolDamageDealt{School::Frost, 1.1f}, "+10% Frost damage"},
        {cm::SchoolDamageTaken{School::Fire, 0.95f}, "\u22125% Fire damage taken"},
        {cm::AttackSpeed{0.1f}, "+10% attack speed"},
        {cm::HealingDone{1.04f}, "+4% healing done"},
        {cm::Haste{0.06f}, "+6% haste"},
        {cm::Thorns{25.5f, std::nullopt}, "+26 thorns"},
        {cm::CostFactor{0.9f}, "\u221210% ability cost"},
        {cm::Thorns{25.0f, fx::chill}, std::nullopt},
        {cm::Slow{0.5f}, std::nullopt},
        {cm::Speed{0.1f}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The variant's index picks the name, which holds only while `modifier_kind_names` lists
        // its names in the order of the variant's alternatives.
        EXPECT_EQ(stat_line(c.modifier), c.line) << modifier_kind_names[c.modifier.index()];
    }
}

TEST(AuraDescriptions, AnAuraOutsideThePackHasNoneAndIsWarnedAboutOnce) {
    const Pack pack = test::make_describe_pack();
    // Aura ids are positions in `pack.auras`, so the size is the first id past the end. With the
    // fixture's six auras that is 6.
    const auto outside = static_cast<AuraId>(pack.auras.size());
    ecs::LogCapture log;
    // The same object goes into every call below, because it carries the memory of which ids were
    // already warned about; a fresh one per call would bring the warning back.
    UnknownAuras unknown;
    EXPECT_EQ(describe_aura(pack, outside, unknown), std::nullopt);
    EXPECT_EQ(describe_aura(pack, outside, unknown), std::nullopt);
    // A second unknown id still has to be warned about, so the memory must be kept per id and not
    // as a single flag.
    EXPECT_EQ(describe_aura(pack, AuraId{65535}, unknown), std::nullopt);
    EXPECT_EQ(log.count(fmt::format("aura {} isn't in the content", outside)), 1);
    EXPECT_EQ(log.count("aura 65535 isn't in the content"), 1);

    // A known aura is described as usual after the failed lookups. `ASSERT_TRUE` ends the test on
    // an empty result, before the dereference below.
    const std::optional<AuraDescription> chill = describe_aura(pack, fx::chill, unknown);
    ASSERT_TRUE(chill);
    EXPECT_EQ(*chill, (AuraDescription{"Chill", "Slowed by 50%."}));
}

}  // namespace
}  // namespace vornhall::content::describe
