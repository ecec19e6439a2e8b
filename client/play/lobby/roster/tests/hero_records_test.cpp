// The operations on saved heroes against the built-in pack: turning a saved build into pack
// positions, the bar, lookups by class and spell name, storing a saved hero, and the texts the
// heroes panel shows.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

// Saved heroes hold names while the pack is addressed by position, so these tests check each
// translation between the two against the built-in pack, which pack() shares as a const reference.
// Class, spec, talents, utilities and opener resolve into a SpecPart, and hero_build_record joins
// that part to the bar's spell ids. The expected positions are largely looked up in the pack
// itself, not written down. The roster tests then follow a saved hero or a selection into the
// fields left for a later step: resend and command. The last tests pin the panel's texts and the
// spec a rating is read for.
const content::Pack& pack() { return *scripted::builtin_pack(); }

TEST(HeroRecords, FindHeroComparesTheWholeNameByteForByte) {
    // The mage appears at positions 0 and 2, so the lookup has to stop at the first. Results are
    // compared by address because find_hero points into the vector rather than copying a hero.
    const std::vector<account::Character> heroes = {test::hero_of("mage"),
                                                    test::hero_of("rogue"),
                                                    test::hero_of("mage", "frost")};
    EXPECT_EQ(find_hero(heroes, "mage"), &heroes[0]) << "the first of its class";
    EXPECT_EQ(find_hero(heroes, "rogue"), &heroes[1]);
    // The near misses rule out ignoring case, matching a prefix, trimming a trailing space, and
    // treating an empty name as a match.
    for (const char* other : {"Mage", "MAGE", "mag", "mage ", ""}) {
        EXPECT_EQ(find_hero(heroes, other), nullptr) << other;
    }
    EXPECT_EQ(find_hero(std::vector<account::Character>{}, "mage"), nullptr);
}

TEST(HeroRecords, SpellIdsByNameAreAllOrNothing) {
    const std::vector<std::string> known = {"mage.frostbolt", "mage.blink"};
    // Ids come back in the order of the names, so each can be checked by indexing the pack's
    // spells with it.
    const std::vector<content::SpellId> ids = spell_ids_by_name(pack(), known);
    ASSERT_EQ(ids.size(), 2U);
    EXPECT_EQ(pack().spells[ids[0]].id, "mage.frostbolt");
    EXPECT_EQ(pack().spells[ids[1]].id, "mage.blink");
    // The unknown name sits between two good ones, so neither the names before it nor those after
    // it may survive. A shortened list would silently shift the bar's slots.
    const std::vector<std::string> one_unknown = {"mage.frostbolt", "mage.nothing", "mage.blink"};
    EXPECT_TRUE(spell_ids_by_name(pack(), one_unknown).empty());
    const std::vector<std::string> display_name = {"Frostbolt"};
    EXPECT_TRUE(spell_ids_by_name(pack(), display_name).empty()) << "names are global keys";
    EXPECT_TRUE(spell_ids_by_name(content::Pack{}, known).empty()) << "an empty name map";
}

TEST(HeroRecords, ASavedBuildBecomesPackPositions) {
    const content::ClassId mage = pack().class_ids.at("mage");
    const content::ClassEntry& entry = pack().classes[mage];
    // The second spec is used so that the expected position 1 cannot be confused with a default of
    // 0.
    ASSERT_GE(entry.specs.size(), 2U);
    const content::Spec& second = entry.specs[1];

    account::Character hero = test::hero_of("mage", second.id);
    // Entry 0 is choice 2 of row 0 and entry 2 is choice 1 of row 2; the middle one matches
    // nothing and rows 3 and 4 have no entry. That gives 2, 0, 1, 0, 0.
    hero.talents = {second.talents[0][2].id, "no.such.talent", second.talents[2][1].id};
    const auto last = static_cast<std::uint8_t>(pack().utilities.size() - 1);
    // The first slot gets the pack's last utility, whose position must come out unchanged. The
    // second is unknown and falls back to its own default, from the pair 0 and 1 that a hero
    // without utilities gets.
    hero.utilities = {pack().spells[pack().utilities[last]].id, "mage.no_such_utility"};
    hero.opener = "mage.blink";
    const std::optional<SpecPart> part = resolve_saved_build(pack(), hero);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->class_id, mage);
    EXPECT_EQ(part->spec, 1);
    EXPECT_EQ(part->talents, (std::array<std::uint8_t, 5>{2, 0, 1, 0, 0}))
        << "an unmatched entry and rows without an entry take choice 0";
    EXPECT_EQ(part->utilities, (std::array<std::uint8_t, 2>{last, 1})) << "an unknown one keeps 1";
    EXPECT_EQ(part->opener, content::find_spell_id(pack(), "mage.blink"));

    // The spec's key within its class names it as well as its full id.
    const std::string local = second.id.substr(second.id.find('.') + 1);
    EXPECT_EQ(resolve_saved_build(pack(), test::hero_of("mage", local))->spec, 1);

    // An opener that matches no spell id is dropped on its own; the rest of the build still
    // resolves.
    account::Character unknown_opener = test::hero_of("mage", second.id);
    unknown_opener.opener = "Blink";
    EXPECT_EQ(resolve_saved_build(pack(), unknown_opener)->opener, std::nullopt);
    EXPECT_EQ(resolve_saved_build(pack(), unknown_opener)->utilities,
              (std::array<std::uint8_t, 2>{0, 1}));

    // Class and spec are the parts a build cannot do without: no spec, an unknown spec, an unknown
    // class and a class in the wrong case each yield no build at all, where a bad talent or
    // utility only falls back.
    const account::Character none[] = {test::hero_of("mage"), test::hero_of("mage", "mage.none"),
                                       test::hero_of("bard", "bard.song"),
                                       test::hero_of("Mage", second.id)};
    for (const account::Character& hero_without : none) {
        EXPECT_EQ(resolve_saved_build(pack(), hero_without), std::nullopt)
            << hero_without.class_name << " " << hero_without.spec.value_or("(no spec)");
    }
}

TEST(HeroRecords, ATalentMatchesByWhatItReplaces) {
    // This test changes a talent, so it assembles content of its own instead of touching the pack
    // the other tests read.
    std::expected<content::Pack, content::ContentError> assembled =
        content::assemble_builtin_content();
    ASSERT_TRUE(assembled.has_value());
    content::Pack& edited = *assembled;
    const content::ClassId mage = edited.class_ids.at("mage");
    content::Spec& spec = edited.classes[mage].specs[0];
    // Choice 2 of row 1 now claims an older id. A hero saved with that id gets 2 in row 1, while
    // row 0 still matches by its current id and gives 1.
    spec.talents[1][2].replaces = {spec.id + ".older_talent"};
    account::Character hero = test::hero_of("mage", spec.id);
    hero.talents = {spec.talents[0][1].id, spec.id + ".older_talent"};
    const std::optional<SpecPart> part = resolve_saved_build(edited, hero);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->talents, (std::array<std::uint8_t, 5>{1, 2, 0, 0, 0}));
}

TEST(HeroRecords, TheBuildRecordNeedsEveryBarSpell) {
    account::Character hero =
        test::hero_of("mage", pack().classes[pack().class_ids.at("mage")].specs[0].id);
    // An empty loadout still makes a record, although spell_ids_by_name reports failure with an
    // empty list too. The two cases have to be told apart by the loadout, not by the result.
    const std::optional<BuildRecord> empty_bar = hero_build_record(pack(), hero);
    ASSERT_TRUE(empty_bar.has_value());
    EXPECT_TRUE(empty_bar->bar.empty());
    EXPECT_TRUE(empty_bar->spec.has_value());
    EXPECT_TRUE(hero_build_record(content::Pack{}, test::hero_of("mage")).has_value())
        << "an empty bar needs no spell map";

    hero.loadout = {"mage.frostbolt", "mage.blink"};
    const std::optional<BuildRecord> record = hero_build_record(pack(), hero);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->bar, spell_ids_by_name(pack(), hero.loadout));
    // One unknown bar spell costs the whole record, whereas a missing spec only leaves the
    // record's spec part empty.
    hero.loadout.push_back("mage.unknown");
    EXPECT_EQ(hero_build_record(pack(), hero), std::nullopt);
    EXPECT_EQ(hero_build_record(pack(), test::hero_of("mage"))->spec, std::nullopt);
}

TEST(HeroRecords, SpecPartsCompareWholeOrAbsent) {
    // Every variant below copies this base and changes a single field, so a comparison that
    // skipped that field would fail here.
    const SpecPart base{1, 0, {0, 1, 2, 0, 1}, {2, 3}, std::nullopt};
    SpecPart opener = base;
    opener.opener = 7;
    SpecPart other_opener = base;
    // Both openers are set but differ, which a check for mere presence would miss.
    other_opener.opener = 8;
    SpecPart talents = base;
    talents.talents[4] = 2;
    SpecPart utilities = base;
    // The same two utilities in swapped slots count as a different build.
    utilities.utilities = {3, 2};
    EXPECT_TRUE(same_spec_part(std::nullopt, std::nullopt));
    EXPECT_TRUE(same_spec_part(base, base));
    EXPECT_TRUE(same_spec_part(opener, opener));
    for (const SpecPart& changed : {opener, talents, utilities}) {
        EXPECT_FALSE(same_spec_part(base, changed));
    }
    EXPECT_FALSE(same_spec_part(opener, other_opener));
    EXPECT_FALSE(same_spec_part(base, std::nullopt));
    EXPECT_FALSE(same_spec_part(std::nullopt, base));
}

TEST(HeroRecords, StoringASavedHeroReplacesItsRecordAndMarksItForResending) {
    Roster roster = test::roster_of({"rogue", "mage"}, "rogue");
    account::Character saved = test::hero_of("mage", "mage.frost");
    saved.loadout = {"mage.frostbolt"};
    // The mage's record is overwritten in place at position 1, and the rogue's stays as it was.
    store_saved_hero(roster, saved);
    EXPECT_EQ(roster.resend, "mage");
    EXPECT_EQ(roster.heroes[1], saved);
    EXPECT_EQ(roster.heroes[0], test::hero_of("rogue"));

    // resend holds one name, so the priest takes the mage's place there. The unlisted hero is not
    // appended to the roster.
    store_saved_hero(roster, test::hero_of("priest", "priest.shadow"));
    EXPECT_EQ(roster.resend, "priest") << "set even for a class the roster lacks";
    EXPECT_EQ(roster.heroes.size(), 2U);
    EXPECT_EQ(roster.heroes[1], saved);
}

TEST(HeroRecords, ASelectionIsAskedForOnlyWhenItChanges) {
    Roster roster = test::roster_of({"rogue", "mage"}, "rogue");
    // A command already waiting shows that naming the selected hero again leaves the slot
    // untouched, rather than clearing it.
    roster.command = roster_command::OpenSheet{};
    replace_name_if_changed(roster, "rogue");
    EXPECT_EQ(roster.command, RosterCommand{roster_command::OpenSheet{}});
    // A different name takes over the single command slot, displacing the waiting OpenSheet.
    replace_name_if_changed(roster, "mage");
    EXPECT_EQ(roster.command, RosterCommand{roster_command::Select{"mage"}});
    EXPECT_TRUE(has_chosen_hero(&roster));
    // The selection must name a hero the roster holds; "priest" is not among them.
    roster.selected = "priest";
    EXPECT_FALSE(has_chosen_hero(&roster));
    EXPECT_FALSE(has_chosen_hero(nullptr));
}

TEST(HeroRecords, PanelTexts) {
    EXPECT_EQ(rating_text(1523),
              (std::pair<std::string, ui::Color>{"1523", roster_look::rating_gold}));
    EXPECT_EQ(rating_text(7).first, "7");
    EXPECT_EQ(rating_text(1500),
              (std::pair<std::string, ui::Color>{"1500", roster_look::rating_gold}))
        << "a real 1500 is the account's own";
    // A missing rating also reads 1500, so the colour alone tells it from a real one.
    EXPECT_EQ(rating_text(std::nullopt),
              (std::pair<std::string, ui::Color>{"1500", roster_look::no_rating}));

    // Percentages are rounded to one decimal and a zero decimal is dropped: 0.1496 is 14.96,
    // rounds to 15.0 and shows as "15%", while 0.125 keeps its half.
    const std::pair<float, const char*> percents[] = {
        {0.05f, "5%"}, {0.125f, "12.5%"}, {0.1496f, "15%"}, {0.1296f, "13%"},
        {0.0f, "0%"},  {0.333f, "33.3%"}, {1.0f, "100%"},
    };
    for (const auto& [fraction, text] : percents) {
        EXPECT_EQ(percent_text(fraction), text) << fraction;
    }

    // Each row is games, wins, text. No games has its own sentence, since there is nothing to
    // divide by, and one game takes the singular. Shares round to whole numbers with halves going
    // up: 1 of 8 is 12.5 and reads 13.
    const std::tuple<std::uint64_t, std::uint64_t, const char*> summaries[] = {
        {0, 0, "No rated games yet"},
        {1, 1, "Won 100% of 1 rated game"},
        {1, 0, "Won 0% of 1 rated game"},
        {3, 2, "Won 67% of 3 rated games"},
        {8, 1, "Won 13% of 8 rated games"},
    };
    for (const auto& [games, wins, text] : summaries) {
        EXPECT_EQ(rated_summary(games, wins), text);
    }
    EXPECT_EQ(sheet_label("Shift+N"), "Spells & Talents (Shift+N)");
}

TEST(HeroRecords, RatingsAreReadForTheHerosSpecOrTheFirstSpec) {
    const content::ClassEntry& mage = pack().classes[pack().class_ids.at("mage")];
    ASSERT_GE(mage.specs.size(), 2U);
    // Unlike resolve_saved_build, a missing or unknown spec falls back to position 0 here, so a
    // rating can be looked up for a hero without a valid build.
    EXPECT_EQ(rating_spec(mage, test::hero_of("mage")), 0) << "no spec: the first spec's";
    EXPECT_EQ(rating_spec(mage, test::hero_of("mage", mage.specs[1].id)), 1);
    EXPECT_EQ(rating_spec(mage, test::hero_of("mage", "mage.none")), 0);
    content::ClassEntry specless = mage;
    // With no specs there is no first one to fall back to, hence no position.
    specless.specs.clear();
    EXPECT_EQ(rating_spec(specless, test::hero_of("mage")), std::nullopt);

    // The first two entries agree on everything find_rating is asked for and differ only in the
    // rating, so 1400 proves the search order. The third has 0 where the lookup passes 1.
    const OwnRatings ratings{{RatingEntry{1, 1, 1400, 2, 1, protocol::Bracket::TwoVsTwo},
                              RatingEntry{1, 1, 1600, 2, 1, protocol::Bracket::TwoVsTwo},
                              RatingEntry{1, 1, 1700, 2, 0, protocol::Bracket::TwoVsTwo}}};
    EXPECT_EQ(find_rating(ratings, 2, 1, protocol::Bracket::TwoVsTwo), 1400) << "the first match";
    EXPECT_EQ(find_rating(ratings, 2, 1, protocol::Bracket::ThreeVsThree), std::nullopt);
    EXPECT_EQ(find_rating(ratings, 3, 1, protocol::Bracket::TwoVsTwo), std::nullopt);
}

}  // namespace
}  // namespace vornhall::play
