// The sentence of a weapon imbue: what each of its poisons does, and for how long.

#include "content/describe/poisons.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "content/describe/tests/describe_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace cm = checked_modifier;
namespace fx = test::fixture;

// One modifier of another kind drops the sentence, even beside a real poison, and an empty list
// counts as having no poisons rather than as a list made wholly of them.
TEST(Poisons, OnlyAnImbueOfPoisonsAloneHasASentence) {
    const Pack pack = test::make_describe_pack();
    EXPECT_EQ(describe_poisons(pack, std::vector<Modifier>{}), std::nullopt);
    EXPECT_EQ(describe_poisons(
                  pack, std::vector<Modifier>{cm::Poison{fx::deadly_poison}, cm::Slow{0.5f}}),
              std::nullopt);
    EXPECT_EQ(describe_poisons(pack, std::vector<Modifier>{cm::Speed{0.1f}}), std::nullopt);
}

TEST(Poisons, OnePoisonIsNamedInTheSentence) {
    const Pack pack = test::make_describe_pack();
    EXPECT_EQ(describe_poisons(pack, std::vector<Modifier>{cm::Poison{fx::deadly_poison}}),
              "your weapon hits apply Deadly Poison: taking 30 damage every 2 sec for 12 sec.");
}

TEST(Poisons, SeveralPoisonsAreListedOneSentenceEach) {
    const Pack pack = test::make_describe_pack();
    // The repeated Crippling Poison checks that duplicates aren't merged: three modifiers give
    // three sentences, in list order, and the opening changes from naming the poison to "apply
    // these poisons."
    const std::vector<Modifier> imbue{cm::Poison{fx::deadly_poison}, cm::Poison{fx::crippling},
                                      cm::Poison{fx::crippling}};
    EXPECT_EQ(describe_poisons(pack, imbue),
              "your weapon hits apply these poisons. Deadly Poison: taking 30 damage every 2 sec "
              "for 12 sec. Crippling Poison: slowed by 50% for 1.5 sec. Crippling Poison: slowed "
              "by 50% for 1.5 sec.");
}

TEST(Poisons, APoisonWithoutModifiersKeepsItsNameAndDuration) {
    const Pack pack = test::make_describe_pack();
    // The double space is expected: the text between the colon and " for 3 sec" is empty when the
    // poison has no modifiers, and the spaces on both sides stay.
    EXPECT_EQ(describe_poison(pack, fx::empty_poison), "Empty Poison:  for 3 sec");
}

}  // namespace
}  // namespace vornhall::content::describe
