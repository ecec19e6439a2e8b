/*
 * Checks how a model's animation is chosen from its sequence names. Names are reduced to
 * lower-case words, and three searches build on names in different ways: by a requested name, by
 * an animation kind with an optional alternate form, and by a single word. Each returns an index
 * into the sequence table, or nothing when no name fits. The last test runs the searches on the
 * generated placeholder figure, so its sequence names must keep satisfying them.
 */
#include "client/wc3/animation/sequences.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/figure.hpp"

namespace vornhall::wc3 {
namespace {

// Keeps the given order, because the searches answer with positions in this table and break ties
// by it. Fields other than the name stay at their defaults.
std::vector<Sequence> sequences_named(std::initializer_list<std::string_view> names) {
    std::vector<Sequence> sequences;
    for (const std::string_view name : names) {
        Sequence sequence;
        sequence.name = std::string(name);
        sequences.push_back(sequence);
    }
    return sequences;
}

TEST(NormaliseSequenceName, KeepsLetteredWordsLowersAsciiAndDropsNumbersAndHyphens) {
    // A word survives if it contains a letter, so "3a" stays while "2" and "12" go. Hyphens split
    // words as spaces do, and so do the no-break space U+00A0 and the ideographic space U+3000.
    // Only ASCII capitals are lowered, which leaves the accented capital unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Stand - 2", "stand"},
        {"Stand Ready 1", "stand ready"},
        {"Walk-Fast", "walk fast"},
        {"Spell Slam 3a", "spell slam 3a"},
        {"  12 ", ""},
        {"", ""},
        {"\tAttack\u00A0\u3000Two--", "attack two"},
        {"\u00C9p\u00E9e", "\u00C9p\u00E9e"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(normalise_sequence_name(name), expected) << name;
    }
}

TEST(NextNameWord, WalksTheKeptWordsAndEndsWithNothingLeft) {
    // The view is consumed from the front, so the same variable must be passed to each call. The
    // second call steps over both the hyphen and the number to reach "Ready".
    std::string_view rest = "Stand - 2 Ready";
    std::string word;
    ASSERT_TRUE(next_name_word(rest, word));
    EXPECT_EQ(word, "stand");
    ASSERT_TRUE(next_name_word(rest, word));
    EXPECT_EQ(word, "ready");
    // Running out of words is reported by the return value, and the view is left empty, so a loop
    // on the result ends.
    EXPECT_FALSE(next_name_word(rest, word));
    EXPECT_TRUE(rest.empty());
}

TEST(FindSequence, ExactTrimmedNameFirstThenNormalisedWords) {
    struct Case {
        std::vector<Sequence> sequences;
        std::string_view asked;
        std::optional<std::size_t> found;
    };
    // Asked for "stand 2", the first pass compares whole names without regard to ASCII case and
    // finds index 1. The second pass would reduce both names to "stand" and answer 0, so the order
    // of passes matters. That second pass still needs all words to match: "stand" does not find
    // "Stand Ready". An asked "7" reduces to nothing and so matches "- 3 -".
    const Case cases[] = {
        // The second pass finds the first; asked exactly, the first pass finds the other.
        {sequences_named({"Stand 1", "Stand 2"}), "stand", 0},
        {sequences_named({"Stand 1", "Stand 2"}), "stand 2", 1},
        {sequences_named({"Stand 1", "Stand 2"}), "STAND 2", 1},
        // The table's name is trimmed, the asked one is not (second pass then).
        {sequences_named({"Walk", "  Stand  "}), "STAND", 1},
        {sequences_named({"Walk", "Stand"}), " Stand", 1},
        // A first-pass hit beats an earlier second-pass one.
        {sequences_named({"Stand - 2", "stand"}), "Stand", 1},
        {sequences_named({"Stand Ready"}), "stand", std::nullopt},
        {sequences_named({"Stand"}), "Stand Ready", std::nullopt},
        // Both normalise to the empty text.
        {sequences_named({"Walk", "3", "Stand"}), "", 1},
        {sequences_named({"Walk", "- 3 -", "Stand"}), "7", 1},
        // Accented capitals are not folded in either pass.
        {sequences_named({"\u00C9T\u00C9"}), "\u00E9t\u00E9", std::nullopt},
        {sequences_named({"\u00E9t\u00E9"}), "\u00E9t\u00E9", 0},
        {{}, "stand", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_sequence(c.sequences, c.asked), c.found) << c.asked;
    }
}

// The kind supplies the word to look for and the words to refuse, and the flag decides whether
// "alternate" is required or refused. Among the names left, one that begins with the word wins,
// then the shorter one, then the earlier one.
TEST(FindSequenceFor, PicksByKindAlternateFormAndLength) {
    struct Case {
        std::vector<Sequence> sequences;
        AnimationKind kind;
        bool alternate;
        std::optional<std::size_t> found;
        std::string_view why;
    };
    // With the alternate form wanted, "Alternate Stand" has 15 characters and "Stand Alternate 2"
    // has 17, yet the second wins because it begins with the word. "Stand 2" and "Stand 3" tie on
    // length, so index 0 wins. Words are matched as plain substrings, so "Standready" is refused
    // for containing "ready". A refusal leaves no second choice: if it removes the last candidate,
    // the answer is empty.
    const Case cases[] = {
        {sequences_named({"Walk Fast", "Walk Alternate", "Walk"}), AnimationKind::Walk, false, 2,
         "the shortest plain walk"},
        {sequences_named({"Walk Fast", "Walk Alternate", "Walk"}), AnimationKind::Walk, true, 1,
         "the alternate walk"},
        {sequences_named({"Alternate Stand", "Stand Alternate 2"}), AnimationKind::Stand, true, 1,
         "a name that begins with the word beats a shorter one"},
        {sequences_named({"Stand", "Stand 2", "Stand Ready"}), AnimationKind::Stand, false, 0,
         "ready is excluded, Stand is shorter than Stand 2"},
        {sequences_named({"Stand 2", "Stand 3"}), AnimationKind::StandIdle, false, 0,
         "the earlier"},
        {sequences_named({"Stand Swim"}), AnimationKind::Stand, false, std::nullopt, "swimming"},
        {sequences_named({"Stand Swim Alternate"}), AnimationKind::Stand, true, std::nullopt,
         "swimming"},
        {sequences_named({"Spell Channel"}), AnimationKind::Spell, false, std::nullopt, "channel"},
        {sequences_named({"Spell Channel Alternate"}), AnimationKind::Spell, true, std::nullopt,
         "channel"},
        {sequences_named({"STAND"}), AnimationKind::Stand, false, 0, "ASCII capitals fold"},
        {sequences_named({"\u00C9PEE"}), AnimationKind::Attack, false, std::nullopt, "no word"},
        {sequences_named({"Standready"}), AnimationKind::Stand, false, std::nullopt,
         "a word inside another counts"},
        {sequences_named({"Stand Channel", "Stand"}), AnimationKind::StandChannel, false, 0,
         "kind 7"},
        {sequences_named({"Stand Victory Swim", "Stand Victory"}), AnimationKind::StandVictory,
         false, 1, "kind 8 still refuses swimming"},
        {sequences_named({"Stand", "Stand Victory"}), AnimationKind::StandAgain, false, 0,
         "victory stays excluded from the plain stand"},
        {sequences_named({"Attack Morph Alternate", "Attack Alternate"}), AnimationKind::Attack,
         true, 1, "morph is excluded from the alternate form"},
        {sequences_named({"Death Alternate Decay"}), AnimationKind::Death, true, std::nullopt,
         "decay"},
        {{}, AnimationKind::Stand, false, std::nullopt, "no sequences"},
    };
    for (const Case& c : cases) {
        // The reason is printed on failure because several cases share the same kind and flag.
        EXPECT_EQ(find_sequence_for(c.sequences, c.kind, c.alternate), c.found) << c.why;
    }
}

TEST(FindSequenceByWord, ExactTrimmedNameBeatsAnEarlierPrefix) {
    // Index 0 begins with the word, but index 1 equals it once trimmed and lower-cased, and
    // equality is preferred over position.
    EXPECT_EQ(find_sequence_by_word(sequences_named({"Death Alternate", "  death "}),
                                    SequenceWord::Death),
              1u);
    // With no exact name in the table, a name that merely begins with the word is accepted,
    // alternate or not.
    EXPECT_EQ(
        find_sequence_by_word(sequences_named({"Walk", "Death Alternate"}), SequenceWord::Death),
        1u);
    EXPECT_EQ(find_sequence_by_word(sequences_named({"BIRTH"}), SequenceWord::Birth), 0u);
    EXPECT_EQ(find_sequence_by_word(sequences_named({"Walk"}), SequenceWord::Stand), std::nullopt);
    // An empty table gives no index, so callers must test the result before indexing.
    EXPECT_EQ(find_sequence_by_word({}, SequenceWord::Stand), std::nullopt);
}

TEST(FindSequenceFor, ThePlaceholderFigureAnswersEveryKind) {
    const ModelAsset figure = art::build_figure("figure", art::FigureShape{});
    // Turns an index into a name, so the expectations do not depend on the order of the figure's
    // table. The index is followed only when present, and a miss yields a text that matches no
    // expected name.
    const auto name_of = [&](std::optional<std::size_t> index) -> std::string {
        return index ? figure.sequences[*index].name : std::string("(none)");
    };
    struct Case {
        AnimationKind kind;
        bool alternate;
        std::string_view name;
    };
    // Three kinds share the plain "Stand", although the figure also has alternate, channel and
    // victory stands. Renaming a sequence in the figure, or adding a shorter one that fits a kind,
    // can change these answers.
    const Case cases[] = {
        {AnimationKind::Stand, false, "Stand"},
        {AnimationKind::StandIdle, false, "Stand"},
        {AnimationKind::Walk, false, "Walk"},
        {AnimationKind::Attack, false, "Attack"},
        {AnimationKind::Spell, false, "Spell"},
        {AnimationKind::Death, false, "Death"},
        {AnimationKind::StandAgain, false, "Stand"},
        {AnimationKind::StandChannel, false, "Stand Channel"},
        {AnimationKind::StandVictory, false, "Stand Victory"},
        {AnimationKind::Stand, true, "Stand Alternate"},
        {AnimationKind::Walk, true, "Walk Alternate"},
    };
    for (const Case& c : cases) {
        // The kind is cast to a number because a scoped enumeration has no stream output of its
        // own.
        EXPECT_EQ(name_of(find_sequence_for(figure.sequences, c.kind, c.alternate)), c.name)
            << static_cast<int>(c.kind) << (c.alternate ? " alternate" : "");
    }
    EXPECT_EQ(name_of(find_sequence_by_word(figure.sequences, SequenceWord::Birth)), "Birth");
    // The exact name wins here over the longer names that also begin with "Stand".
    EXPECT_EQ(name_of(find_sequence_by_word(figure.sequences, SequenceWord::Stand)), "Stand");
    EXPECT_EQ(name_of(find_sequence_by_word(figure.sequences, SequenceWord::Death)), "Death");
}

}  // namespace
}  // namespace vornhall::wc3
