// The unit record's sequence lookups and random choices: attack variants, the cached kind
// lookup with its named fallbacks, and the unit's generator.

#include "client/play/scene/zizor_unit.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {

std::vector<wc3::Sequence> sequences_named(std::initializer_list<const char*> names) {
    std::vector<wc3::Sequence> made;
    for (const char* name : names) {
        wc3::Sequence sequence;
        sequence.name = name;
        made.push_back(sequence);
    }
    return made;
}

/// A kind lookup that answers the first sequence whose name starts with the kind's word, and
/// counts how often it was asked.
int asked = 0;
std::optional<std::size_t> first_of_kind(std::span<const wc3::Sequence> sequences,
                                         std::uint8_t kind, bool alternate) {
    ++asked;
    static const char* const words[] = {"Stand", "Stand", "Walk",  "Attack",       "Spell",
                                        "Death", "Stand", "Stand Channel", "Stand Victory"};
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const bool is_alternate = sequences[i].name.find("Alternate") != std::string::npos;
        if (sequences[i].name.starts_with(words[kind]) && is_alternate == alternate) {
            return i;
        }
    }
    return std::nullopt;
}

TEST(AttackSequences, NamesOfAttackVariants) {
    struct Row {
        const char* name;
        bool is_attack;
    };
    for (const Row& row : {Row{"Attack", true}, Row{"  attack  ", true}, Row{"Attack - 1", true},
                           Row{"Attack 2", true}, Row{"ATTACK-3-", true}, Row{"Attack Slam", false},
                           Row{"Attack 2 Alternate", false}, Row{"Attac", false},
                           Row{"Stand Attack", false}, Row{"Attack -", true}}) {
        EXPECT_EQ(is_attack_name(row.name), row.is_attack) << row.name;
    }
    EXPECT_EQ(attack_sequences(sequences_named({"Stand", "Attack - 1", "Walk", "Attack 2"})),
              (std::vector<std::size_t>{1, 3}));
}

TEST(PickAttackVariant, OneVariantNeverPicksAndTwoAlternate) {
    ZizorUnit unit;
    unit.rng = unit_seed(4);
    const std::vector<wc3::Sequence> one = sequences_named({"Stand", "Attack", "Attack Slam"});
    const std::uint32_t before = unit.rng;
    EXPECT_EQ(pick_attack_variant(unit, one, VariantPick{}), std::nullopt);
    EXPECT_EQ(unit.rng, before) << "no draw is made without a choice";

    const std::vector<wc3::Sequence> two = sequences_named({"Attack - 1", "Stand", "Attack 2"});
    VariantPick previous = VariantPick::of(0);
    for (int i = 0; i < 8; ++i) {
        const std::optional<std::size_t> pick = pick_attack_variant(unit, two, previous);
        ASSERT_TRUE(pick.has_value());
        EXPECT_NE(*pick, previous.index);
        previous = VariantPick::of(*pick);
    }
    // Without a previous pick both variants come up.
    std::set<std::size_t> seen;
    for (int i = 0; i < 32; ++i) {
        seen.insert(*pick_attack_variant(unit, two, VariantPick::none()));
    }
    EXPECT_EQ(seen, (std::set<std::size_t>{0, 2}));
}

TEST(SequenceForKind, FallbacksAndCachedAnswers) {
    const std::vector<wc3::Sequence> model =
        sequences_named({"Stand", "Walk", "Stand Alternate", "Spell Slam", "Spell", "Attack"});

    ZizorUnit unit;
    asked = 0;
    // Ready without "stand ready" answers what Stand answers.
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Ready, first_of_kind), 0u);
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Stand, first_of_kind), 0u);
    // A model without "stand victory" is asked once; the answer none is kept.
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Victory, first_of_kind), std::nullopt);
    const int asked_before = asked;
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Victory, first_of_kind), std::nullopt);
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Ready, first_of_kind), 0u);
    EXPECT_EQ(asked, asked_before);
    EXPECT_TRUE(unit.sequence_cache.contains(static_cast<std::uint8_t>(AnimKind::Victory)));

    // A form's spell sequence is found by its normalised name, else the kind's.
    ZizorUnit shaped;
    shaped.form_spell_sequence = "spell   SLAM";
    EXPECT_EQ(sequence_for_kind(shaped, model, AnimKind::Spell, first_of_kind), 3u);
    ZizorUnit unknown_form;
    unknown_form.form_spell_sequence = "Spell Throw";
    EXPECT_EQ(sequence_for_kind(unknown_form, model, AnimKind::Spell, first_of_kind), 3u);

    // The alternate flag goes to the kind lookup, and no victory stance in an alternate form.
    const std::vector<wc3::Sequence> victorious =
        sequences_named({"Stand", "Stand Alternate", "Stand Victory", "Stand Ready"});
    ZizorUnit alternate;
    alternate.alternate = true;
    EXPECT_EQ(sequence_for_kind(alternate, victorious, AnimKind::Stand, first_of_kind), 1u);
    EXPECT_EQ(sequence_for_kind(alternate, victorious, AnimKind::Victory, first_of_kind),
              std::nullopt);
    ZizorUnit plain;
    EXPECT_EQ(sequence_for_kind(plain, victorious, AnimKind::Victory, first_of_kind), 2u);
    EXPECT_EQ(sequence_for_kind(plain, victorious, AnimKind::Ready, first_of_kind), 3u);
}

TEST(SequenceForKind, TheModelsKindLookupAnswersByDefault) {
    const std::vector<wc3::Sequence> model =
        sequences_named({"Stand Ready", "Stand - 2", "Stand", "Walk Alternate", "Walk"});
    ZizorUnit unit;
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Stand), 2u);
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Ready), 0u);
    EXPECT_EQ(sequence_for_kind(unit, model, AnimKind::Walk), 4u);
    ZizorUnit shaped;
    shaped.alternate = true;
    EXPECT_EQ(sequence_for_kind(shaped, model, AnimKind::Walk), 3u);
}

}  // namespace
}  // namespace vornhall::play
