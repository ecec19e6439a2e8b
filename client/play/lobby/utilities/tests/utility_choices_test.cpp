// What the utilities picker offers and how a choice lands: placing a utility into a slot, the
// saved utilities read per slot with the rules' first two standing in, and the choices of a
// class checked against what applying a build accepts.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "content/talents/hero_build.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

using Pair = std::pair<std::string, std::string>;

// Checks the picker's choice functions without an app or a server, against the built-in pack.
// Small tables pin down how a name is placed into a pair and how saved names are read per slot.
// The later tests walk the pack's classes and compare what is offered with what applying a build
// accepts, so they follow the pack's data instead of fixed spell names.
const content::Pack& pack() { return *scripted::builtin_pack(); }

// Turns a position in the rules' utility list into the spell's id, the form in which heroes save
// it; a position past the end throws.
std::string utility(std::size_t at) { return pack().spells[pack().utilities.at(at)].id; }

// In the last case both names match. The first is tested first, so choosing "a" for slot 1 swaps
// two equal names and the pair stays the same.
TEST(PlaceUtility, SwapsANameAlreadyInThePairAndReplacesAnother) {
    struct Case {
        const char* name;
        Pair pair;
        std::uint64_t slot;
        std::string chosen;
        Pair after;
    };
    const std::vector<Case> cases{
        {"the other slot's name swaps", {"a", "b"}, 0, "b", {"b", "a"}},
        {"and the same the other way", {"a", "b"}, 1, "a", {"b", "a"}},
        {"the slot's own name changes nothing", {"a", "b"}, 0, "a", {"a", "b"}},
        {"a new name replaces the slot's", {"a", "b"}, 1, "c", {"a", "c"}},
        {"the first name is tested first", {"a", "a"}, 1, "a", {"a", "a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_utility(c.pair, c.slot, c.chosen), c.after) << c.name;
    }
}

TEST(EffectiveUtilities, ReadsEachSlotOnItsOwnWithTheRulesFirstTwoStandingIn) {
    ASSERT_GE(pack().utilities.size(), 3u);
    struct Case {
        const char* name;
        std::vector<std::string> saved;
        Pair read;
    };
    const std::vector<Case> cases{
        {"nothing saved", {}, {utility(0), utility(1)}},
        {"names outside the rules' list", {"mage.frostbolt", "no.such"}, {utility(0), utility(1)}},
        {"only one saved", {utility(2)}, {utility(2), utility(1)}},
        {"an unknown first and the rules' first second", {"no.such", utility(0)},
         {utility(0), utility(0)}},
        {"two saved", {utility(2), utility(0)}, {utility(2), utility(0)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effective_utilities(pack(), c.saved), c.read) << c.name;
    }
    // The per-slot fallback, then the second utility chosen for slot 1.
    EXPECT_EQ(place_utility(effective_utilities(pack(), {"no.such", utility(0)}), 1, utility(1)),
              (Pair{utility(0), utility(1)}));
}

TEST(PickerChoices, AClassIsOfferedExactlyTheUtilitiesABuildOfItCanTake) {
    std::size_t left_out = 0;
    for (std::size_t class_id = 0; class_id < pack().classes.size(); ++class_id) {
        const content::ClassEntry& entry = pack().classes[class_id];
        // A class without specs has no `specs[0]` to make a hero or a build from.
        if (entry.specs.empty()) {
            continue;
        }
        const account::Character hero = test::hero_of(entry.id, entry.specs[0].id);
        const std::vector<content::SpellId> offered = picker_choices(pack(), hero, 0);
        // Both slots offer the same list; a utility held by the other slot is still offered, since
        // choosing it swaps the two.
        EXPECT_EQ(offered, picker_choices(pack(), hero, 1)) << entry.id;
        for (std::size_t at = 0; at < pack().utilities.size(); ++at) {
            const content::SpellId spell = pack().utilities[at];
            content::HeroBuild build{static_cast<content::ClassId>(class_id), 0, {}, {}, {}};
            // NOTE: paired with a utility every class can carry, so only this one is judged.
            build.utilities = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at)};
            const auto applied = content::apply_build(pack(), build);
            // Just a `BadUtilities` error with value 0 counts as a refusal. The build may fail for
            // another reason, and that says nothing about whether the class can carry the utility.
            const bool is_refused =
                !applied && applied.error().kind == content::BuildError::Kind::BadUtilities &&
                applied.error().value == 0;
            const bool is_offered =
                std::ranges::find(offered, spell) != offered.end();
            EXPECT_EQ(is_offered, !is_refused) << entry.id << " " << pack().spells[spell].id;
            left_out += is_offered ? 0 : 1;
        }
    }
    // Without one left-out utility the comparison above would hold even if the picker offered
    // everything to everyone.
    EXPECT_GT(left_out, 0u) << "some class can't pay for some utility";
}

// The expected opener is the first offered one, because these heroes have none saved. A class
// whose build has no stealth openers must report no current choice either.
TEST(CurrentChoices, TheOpenerIsTheBuildsFirstStealthChoice) {
    for (std::size_t class_id = 0; class_id < pack().classes.size(); ++class_id) {
        const content::ClassEntry& entry = pack().classes[class_id];
        if (entry.specs.empty()) {
            continue;
        }
        const account::Character hero = test::hero_of(entry.id, entry.specs[0].id);
        const std::vector<content::SpellId> openers = picker_choices(pack(), hero, opener_key);
        const std::vector<std::string> current = current_choices(pack(), hero, opener_key);
        if (openers.empty()) {
            EXPECT_TRUE(current.empty()) << entry.id;
        } else {
            EXPECT_EQ(current, std::vector<std::string>{pack().spells[openers[0]].id}) << entry.id;
        }
    }
    // Here no spec is passed, so no build applies and the result is empty rather than a failure.
    EXPECT_TRUE(current_choices(pack(), test::hero_of("mage"), opener_key).empty())
        << "a hero without a spec has no build to open with";
}

}  // namespace
}  // namespace vornhall::play
