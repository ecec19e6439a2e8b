/*
 * Covers the step from text to plain records, where syntax, field names, types and defaults are
 * settled but not whether the values make sense. Single records go through read and complete files
 * through read_fish_records; both give a result that holds either a value or an error with a
 * message. Accepted texts are compared field by field or as whole records, refused ones by a
 * fragment of their message. A list of any length reads here, even where the later content checks
 * would refuse it.
 */
#include "content/fishing/fish_file.hpp"

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content::fishing {
namespace {

using ::testing::HasSubstr;

// T appears only in the return type and cannot be deduced, so callers have to name the record they
// expect.
template <typename T>
ron::Result<T> read(std::string_view text) {
    return read_content_text<T>(text);
}

/// The reading error's message (without its position) of a text that must not read.
template <typename T>
std::string error_of(std::string_view text) {
    ron::Result<T> value = read<T>(text);
    // A text that reads by mistake is a failure in itself. ADD_FAILURE is used because the fatal
    // macros return void and do not compile in a function returning a string. The caller then gets
    // an empty string, in which no non-empty fragment is found.
    if (value) {
        ADD_FAILURE() << "read without an error: " << text;
        return {};
    }
    return value.error().message;
}

// The shortest fish that reads: bites and tint are left out, and the six fields given here are the
// ones without a default.
constexpr std::string_view a_fish =
    R"((id: "mudfin", name: "Mudfin", family: "carp", rarity: Common, weight: (0.6, 2.2),
        icon: "inv_misc_fish_05"))";

TEST(FishRecords, LeftOutFieldsTakeTheirDefaults) {
    // vary is the one field left out, and it must come back as 0, which for the marker means a
    // steady speed.
    const RarityRow row =
        read<RarityRow>("(rarity: Rare, share: 10.0, zone: 0.12, sweep_seconds: 1.2, stats: 3)")
            .value();
    EXPECT_EQ(row, (RarityRow{Rarity::Rare, 10.0f, 0.12f, 1.2f, 0.0f, 3}));

    const Family family =
        read<Family>(R"((id: "carp", name: "Carp", model: "fish.mdx", stat: "health"))").value();
    // Without a scale the model keeps its size, a factor of 1.
    EXPECT_EQ(family.scale, 1.0f);

    const Fish fish = read<Fish>(a_fish).value();
    EXPECT_EQ(fish.bites, Bites::Any);
    // The default tint is white, with the three channels at 1.
    EXPECT_EQ(fish.tint, (Color{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(fish.weight, (std::pair{0.6f, 2.2f}));
}

TEST(FishRecords, GivenFieldsReadInAnyOrderWithTrailingCommas) {
    // The fields are written in the reverse of their declared order, so they are matched by name.
    // A comma is allowed after the last item of a tuple, of a record and, further down, of a list.
    const Fish written =
        read<Fish>(R"(Fish(tint: (0.85, 0.51, 0.37,), icon: "inv_misc_fish_05", bites: Dusk,
                          weight: (0.6, 2.2,), rarity: Epic, family: "carp",
                          name: "Mudfin", id: "mudfin",))")
            .value();
    EXPECT_EQ(written, (Fish{"mudfin",
                             "Mudfin",
                             "carp",
                             Rarity::Epic,
                             {0.6f, 2.2f},
                             Bites::Dusk,
                             "inv_misc_fish_05",
                             Color{0.85f, 0.51f, 0.37f}}));
    EXPECT_EQ(read<std::vector<Fish>>("[" + std::string(a_fish) + ",]")->size(), 1u);
}

TEST(FishRecords, StatsReadTheirModifiersWhateverTheCount) {
    // Three modifiers read here although a pool needs one for each of the five rarities; that
    // count is checked later, by read_fish_file. Thorns is written with a named field, the other
    // two by position.
    const Stat stat = read<Stat>(R"((id: "mix", by_rarity: [Health(2), Thorns(amount: 1.0),
                                                            SchoolDamageDealt(Physical, 1.001)]))")
                          .value();
    ASSERT_EQ(stat.by_rarity.size(), 3u);
    EXPECT_EQ(format_modifier(stat.by_rarity[0]), "Health(2)");
    // std::get throws when the variant holds another alternative, so this line also proves the
    // kind that was read.
    EXPECT_EQ(std::get<modifier::Thorns>(stat.by_rarity[1]).amount, 1.0f);
    // The optional aura was not written and must be absent rather than filled with some default.
    EXPECT_FALSE(std::get<modifier::Thorns>(stat.by_rarity[1]).aura.has_value());
    EXPECT_EQ(format_modifier(stat.by_rarity[2]), "SchoolDamageDealt(Physical, 1.001)");
    EXPECT_EQ(read<Stat>(R"((id: "two", by_rarity: [Crit(0.001), Crit(0.002)]))")->by_rarity.size(),
              2u);
}

TEST(FishRecords, AnEmptyListReads) {
    // Empty lists are fine at this level, while the same text given to read_fish_file fails for
    // want of a Common row.
    const File file =
        read_fish_records(
            "(bite_seconds: (2.0, 6.0), rarities: [], stats: [], families: [], fish: [])")
            .value();
    EXPECT_TRUE(file.rarities.empty());
    EXPECT_TRUE(file.fish.empty());
}

// One text that must not read, with the fragment its error must contain. The views point at string
// literals, which live as long as the program.
struct Refused {
    const char* name;
    // A pointer to one instance of the error_of template. The instances share this signature
    // whatever record they read, so rows for RarityRow, Family and Fish fit in one table.
    std::string (*error_of)(std::string_view);
    std::string_view text;
    std::string_view message;
};

TEST(FishRecords, ReadingErrorsCarryWhatWentWrong) {
    // The two wrong weight tuples fail differently: one value ends too early and is reported by
    // length, while with three the reader has its two and wants the closing bracket. For numbers
    // that do not fit stats just "u8" is pinned, and for some syntax errors just "expected", so
    // the remaining wording is free to change.
    const Refused table[] = {
        {"unknown field", error_of<RarityRow>,
         "(rarity: Common, share: 1.0, zone: 0.2, sweep_seconds: 1.0, stats: 1, colour: 1)",
         "Unexpected field named `colour` in `RarityRow`, expected one of `rarity`, `share`, "
         "`zone`, "
         "`sweep_seconds`, `vary`, `stats`"},
        {"a field twice with the same value", error_of<Family>,
         R"((id: "carp", name: "Carp", model: "m", scale: 1.0, scale: 1.0, stat: "health"))",
         "Unexpected duplicate field named `scale` in `Family`"},
        {"no icon", error_of<Fish>,
         R"((id: "a", name: "A", family: "carp", rarity: Common, weight: (1.0, 2.0)))",
         "Unexpected missing field named `icon` in `Fish`"},
        {"no weight", error_of<Fish>,
         R"((id: "a", name: "A", family: "carp", rarity: Common, icon: "i"))",
         "Unexpected missing field named `weight` in `Fish`"},
        {"bites at noon", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: Common, weight: (1.0, 2.0), icon: "i", bites: Noon))",
         "unknown variant `Noon` in `Bites`, expected one of `Any`, `Dawn`, `Day`, `Dusk`, "
         "`Night`"},
        {"a lower-case rarity", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: common, weight: (1.0, 2.0), icon: "i"))",
         "unknown variant `common` in `Rarity`, expected one of `Common`, `Uncommon`, `Rare`, "
         "`Epic`, `Legendary`"},
        {"one weight", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: Common, weight: (1.0), icon: "i"))",
         "invalid length 1, expected a tuple of size 2"},
        {"three weights", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: Common, weight: (1.0, 2.0, 3.0), icon: "i"))",
         "Expected closing `)`"},
        {"two tint channels", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: Common, weight: (1.0, 2.0), icon: "i", tint: (0.5, 0.5)))",
         "invalid length 2, expected an array of length 3"},
        {"stats of 256", error_of<RarityRow>,
         "(rarity: Common, share: 1.0, zone: 0.2, sweep_seconds: 1.0, stats: 256)", "u8"},
        {"stats of -1", error_of<RarityRow>,
         "(rarity: Common, share: 1.0, zone: 0.2, sweep_seconds: 1.0, stats: -1)", "u8"},
        {"stats of 2.0", error_of<RarityRow>,
         "(rarity: Common, share: 1.0, zone: 0.2, sweep_seconds: 1.0, stats: 2.0)", "u8"},
        {"a word for a number", error_of<RarityRow>,
         "(rarity: Common, share: lots, zone: 0.2, sweep_seconds: 1.0, stats: 1)", "expected"},
        {"a family standing for a fish", error_of<Fish>,
         R"(Family(id: "a", name: "A", model: "m", stat: "s"))",
         "Expected struct `Fish` but found `Family`"},
        {"a missing comma", error_of<Fish>,
         R"((id: "a" name: "A", family: "c", rarity: Common, weight: (1.0, 2.0), icon: "i"))",
         "Expected comma, found `name`"},
        {"the text ends inside a value", error_of<Fish>,
         R"((id: "a", name: "A", family: "c", rarity: Common, weight: (1.0, )", "expected"},
    };
    for (const Refused& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_THAT(row.error_of(row.text), HasSubstr(std::string(row.message)));
    }
    // The largest value an 8-bit field can hold still reads, so the refusal of 256 in the table is
    // a matter of range and not of digits.
    EXPECT_EQ(
        read<RarityRow>("(rarity: Common, share: 1.0, zone: 0.2, sweep_seconds: 1.0, stats: 255)")
            ->stats,
        255);
}

TEST(FishRecords, AnUnknownModifierKindIsAnUnknownVariantOfModifierDef) {
    // The fragment stops after the first expected kind, so kinds listed behind Control can change
    // without touching this test.
    EXPECT_THAT(error_of<Stat>(R"((id: "luck", by_rarity: [Luck(1.0)]))"),
                HasSubstr("unknown variant `Luck` in `ModifierDef`, expected one of `Control`"));
}

TEST(FishRecords, AFishListElementNamedFamilyIsRefusedForItsName) {
    // Both elements carry a full set of valid Fish fields. The second differs in its written name,
    // so the name alone must be what gets it refused.
    const std::string text =
        "(bite_seconds: (2.0, 6.0), rarities: [], stats: [], families: [], fish: [" +
        std::string(
            R"(Fish(id: "a", name: "A", family: "c", rarity: Common, weight: (1.0, 2.0), icon: "i"),
                       Family(id: "b", name: "B", family: "c", rarity: Common, weight: (1.0, 2.0), icon: "i")]))");
    const ron::Result<File> file = read_fish_records(text);
    ASSERT_FALSE(file);
    EXPECT_THAT(file.error().message, HasSubstr("Expected struct `Fish` but found `Family`"));
}

TEST(FishRecords, ATextReadsWithOrWithoutItsNameAndNothingMayFollow) {
    const std::string body =
        "(bite_seconds: (2.0, 6.0), rarities: [], stats: [], families: [], fish: [])";
    // A comment and the name File in front change nothing: both forms must give equal records.
    // value() throws if either text does not read, which fails the test.
    EXPECT_EQ(read_fish_records("// the pool\nFile" + body).value(),
              read_fish_records(body).value());
    // The reader must reach the end of the text. A stray word after the closing bracket is an
    // error, while a comment there is skipped.
    EXPECT_FALSE(read_fish_records(body + " extra"));
    EXPECT_TRUE(read_fish_records(body + " // a comment\n"));
    EXPECT_THAT(read_fish_records("Pool" + body).error().message,
                HasSubstr("Expected struct `File` but found `Pool`"));
}

}  // namespace
}  // namespace vornhall::content::fishing
