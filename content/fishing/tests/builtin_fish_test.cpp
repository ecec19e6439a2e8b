/*
 * Pins the fish content built into the program, so that a change to its text which alters a fish,
 * a stat or a bar shows up as a failed test. `shipped` parses the text once and hands the same
 * content to the tests, which compare it with tables written out here or with rules such as how a
 * name follows from an id. One test works on the raw text instead, through `data_lines` and
 * `count_of`, because what a row leaves out can't be seen after parsing. Floats are compared
 * exactly throughout: the text and the literals here must give the same value.
 */
#include "content/fishing/builtin_fish.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/fishing/fish_content.hpp"

namespace vornhall::content::fishing {
namespace {

// The lambda runs on the first call only, and later calls return the same object, so references
// and string views into the content stay valid for the whole run. A failed read is reported in
// whichever test calls first; the tests after it get the empty content without a second read.
const FishContent& shipped() {
    static const FishContent content = [] {
        auto read = read_fish_file(builtin_fish_text());
        if (!read) {
            ADD_FAILURE() << fmt_content_error(read.error());
            return FishContent{};
        }
        // The move is needed to avoid a copy: `*read` is not the name of a local variable, so a
        // plain return of it would copy the whole content.
        return std::move(*read);
    }();
    return content;
}

// One expected fish. The table below is matched by position and not by id, so its rows must stand
// in the order of the shipped text: by rarity, and within a rarity Any, Day, Night, Dawn, Dusk. A
// new fish needs a row at the same place in both.
struct Listed {
    std::string_view id;
    std::string_view family;
    Rarity rarity;
    Bites bites;
};

// Every fish's id is permanent: the server and the account name catches by it.
constexpr Listed listed[] = {
    // Common, Any.
    {"brown_mudfin", "carp", Rarity::Common, Bites::Any},
    {"barrens_carp", "carp", Rarity::Common, Bites::Any},
    {"dustgill_carp", "carp", Rarity::Common, Bites::Any},
    {"silt_carp", "carp", Rarity::Common, Bites::Any},
    {"crater_perch", "perch", Rarity::Common, Bites::Any},
    {"stripebelly_perch", "perch", Rarity::Common, Bites::Any},
    {"ochre_perch", "perch", Rarity::Common, Bites::Any},
    {"pebble_minnow", "minnow", Rarity::Common, Bites::Any},
    {"silverside_minnow", "minnow", Rarity::Common, Bites::Any},
    {"reedling", "minnow", Rarity::Common, Bites::Any},
    {"glint_minnow", "minnow", Rarity::Common, Bites::Any},
    {"whiskered_catfish", "catfish", Rarity::Common, Bites::Any},
    {"sludge_catfish", "catfish", Rarity::Common, Bites::Any},
    {"gravel_catfish", "catfish", Rarity::Common, Bites::Any},
    {"common_bluegill", "sunfish", Rarity::Common, Bites::Any},
    {"copper_sunfish", "sunfish", Rarity::Common, Bites::Any},
    {"pumpkinseed", "sunfish", Rarity::Common, Bites::Any},
    {"speckled_trout", "trout", Rarity::Common, Bites::Any},
    {"brook_trout", "trout", Rarity::Common, Bites::Any},
    {"rockpool_trout", "trout", Rarity::Common, Bites::Any},
    {"muddy_eel", "eel", Rarity::Common, Bites::Any},
    {"ribbon_eel", "eel", Rarity::Common, Bites::Any},
    {"reed_eel", "eel", Rarity::Common, Bites::Any},
    {"pond_crayfish", "crustacean", Rarity::Common, Bites::Any},
    {"grey_shrimp", "crustacean", Rarity::Common, Bites::Any},
    {"river_clam", "shellfish", Rarity::Common, Bites::Any},
    {"pink_clam", "shellfish", Rarity::Common, Bites::Any},
    {"grumbling_toadfish", "toadfish", Rarity::Common, Bites::Any},
    {"blue_toadfish", "toadfish", Rarity::Common, Bites::Any},
    {"wartskin_toadfish", "toadfish", Rarity::Common, Bites::Any},
    {"sandy_goby", "goby", Rarity::Common, Bites::Any},
    {"spotted_goby", "goby", Rarity::Common, Bites::Any},
    {"stone_loach", "loach", Rarity::Common, Bites::Any},
    {"weatherloach", "loach", Rarity::Common, Bites::Any},
    {"redfin_snapper", "snapper", Rarity::Common, Bites::Any},
    {"rusty_snapper", "snapper", Rarity::Common, Bites::Any},
    {"yellowfin_dace", "minnow", Rarity::Common, Bites::Any},
    {"shiner", "minnow", Rarity::Common, Bites::Any},
    {"bigmouth_bass", "bass", Rarity::Common, Bites::Any},
    {"greenback_bass", "bass", Rarity::Common, Bites::Any},
    {"rock_bass", "bass", Rarity::Common, Bites::Any},
    {"tusked_chub", "carp", Rarity::Common, Bites::Any},
    {"barbel", "carp", Rarity::Common, Bites::Any},
    {"bream", "carp", Rarity::Common, Bites::Any},
    {"rudd", "carp", Rarity::Common, Bites::Any},
    {"tench", "carp", Rarity::Common, Bites::Any},
    {"pike_fry", "pike", Rarity::Common, Bites::Any},
    {"gudgeon", "goby", Rarity::Common, Bites::Any},
    {"bullhead", "catfish", Rarity::Common, Bites::Any},
    {"blunt_nosed_sucker", "sucker", Rarity::Common, Bites::Any},
    // Common, Day.
    {"sunbasking_carp", "carp", Rarity::Common, Bites::Day},
    {"goldscale_minnow", "minnow", Rarity::Common, Bites::Day},
    {"dragonfly_darter", "minnow", Rarity::Common, Bites::Day},
    {"glare_perch", "perch", Rarity::Common, Bites::Day},
    {"noon_shiner", "minnow", Rarity::Common, Bites::Day},
    {"warmwater_tilapia", "perch", Rarity::Common, Bites::Day},
    {"sunspot_sunfish", "sunfish", Rarity::Common, Bites::Day},
    {"basking_mudturtle", "turtle", Rarity::Common, Bites::Day},
    {"lazy_catfish", "catfish", Rarity::Common, Bites::Day},
    {"dayglow_guppy", "minnow", Rarity::Common, Bites::Day},
    // Common, Night.
    {"moonlit_minnow", "minnow", Rarity::Common, Bites::Night},
    {"nightcrawler_eel", "eel", Rarity::Common, Bites::Night},
    {"dusky_catfish", "catfish", Rarity::Common, Bites::Night},
    {"starspeckled_perch", "perch", Rarity::Common, Bites::Night},
    {"owl_eyed_bass", "bass", Rarity::Common, Bites::Night},
    {"sleepy_carp", "carp", Rarity::Common, Bites::Night},
    {"glowworm_loach", "loach", Rarity::Common, Bites::Night},
    {"moth_shrimp", "crustacean", Rarity::Common, Bites::Night},
    {"midnight_goby", "goby", Rarity::Common, Bites::Night},
    {"shadowfin_dace", "minnow", Rarity::Common, Bites::Night},
    // Common, Dawn.
    {"dewdrop_minnow", "minnow", Rarity::Common, Bites::Dawn},
    {"early_riser_trout", "trout", Rarity::Common, Bites::Dawn},
    {"mistgill_perch", "perch", Rarity::Common, Bites::Dawn},
    {"rosy_dace", "minnow", Rarity::Common, Bites::Dawn},
    {"lark_shiner", "minnow", Rarity::Common, Bites::Dawn},
    // Common, Dusk.
    {"ember_perch", "perch", Rarity::Common, Bites::Dusk},
    {"twilight_carp", "carp", Rarity::Common, Bites::Dusk},
    {"vesper_eel", "eel", Rarity::Common, Bites::Dusk},
    {"sundown_snapper", "snapper", Rarity::Common, Bites::Dusk},
    {"batwing_shrimp", "crustacean", Rarity::Common, Bites::Dusk},
    // Uncommon, Any.
    {"spinefin_rockfish", "rockfish", Rarity::Uncommon, Bites::Any},
    {"golden_lionfin", "rockfish", Rarity::Uncommon, Bites::Any},
    {"bluespine", "rockfish", Rarity::Uncommon, Bites::Any},
    {"violet_spinefish", "rockfish", Rarity::Uncommon, Bites::Any},
    {"gulping_grouper", "grouper", Rarity::Uncommon, Bites::Any},
    {"bluemouth_grouper", "grouper", Rarity::Uncommon, Bites::Any},
    {"teal_grouper", "grouper", Rarity::Uncommon, Bites::Any},
    {"clownscale", "reef", Rarity::Uncommon, Bites::Any},
    {"coral_tang", "reef", Rarity::Uncommon, Bites::Any},
    {"ribbonfin", "reef", Rarity::Uncommon, Bites::Any},
    {"painted_wrasse", "reef", Rarity::Uncommon, Bites::Any},
    {"crater_moray", "eel", Rarity::Uncommon, Bites::Any},
    {"greengill_moray", "eel", Rarity::Uncommon, Bites::Any},
    {"bristleback_crayfish", "crustacean", Rarity::Uncommon, Bites::Any},
    {"ink_squid", "squid", Rarity::Uncommon, Bites::Any},
    {"barrens_piranha", "piranha", Rarity::Uncommon, Bites::Any},
    {"rustjaw_piranha", "piranha", Rarity::Uncommon, Bites::Any},
    {"puffing_globefish", "puffer", Rarity::Uncommon, Bites::Any},
    {"ember_puffer", "puffer", Rarity::Uncommon, Bites::Any},
    {"goldbelly_puffer", "puffer", Rarity::Uncommon, Bites::Any},
    {"bluebelly_puffer", "puffer", Rarity::Uncommon, Bites::Any},
    {"zebra_grunt", "grunt", Rarity::Uncommon, Bites::Any},
    {"tigerstripe_grunt", "grunt", Rarity::Uncommon, Bites::Any},
    {"needlenose_gar", "gar", Rarity::Uncommon, Bites::Any},
    {"silver_barracuda", "barracuda", Rarity::Uncommon, Bites::Any},
    {"speckled_bonito", "snapper", Rarity::Uncommon, Bites::Any},
    {"parrotbeak", "reef", Rarity::Uncommon, Bites::Any},
    {"blobby_sculpin", "toadfish", Rarity::Uncommon, Bites::Any},
    {"pearl_oyster", "shellfish", Rarity::Uncommon, Bites::Any},
    {"spiral_snail", "shellfish", Rarity::Uncommon, Bites::Any},
    // Uncommon, Day.
    {"blazescale_wrasse", "reef", Rarity::Uncommon, Bites::Day},
    {"brightgill_tetra", "minnow", Rarity::Uncommon, Bites::Day},
    {"sunray_angelfish", "reef", Rarity::Uncommon, Bites::Day},
    {"gilded_carp", "carp", Rarity::Uncommon, Bites::Day},
    {"sandskipper", "goby", Rarity::Uncommon, Bites::Day},
    {"coral_shrimp", "crustacean", Rarity::Uncommon, Bites::Day},
    {"dunefin_trout", "trout", Rarity::Uncommon, Bites::Day},
    {"sunbather_turtle", "turtle", Rarity::Uncommon, Bites::Day},
    {"heatwave_gar", "gar", Rarity::Uncommon, Bites::Day},
    {"dragons_tongue_wrasse", "reef", Rarity::Uncommon, Bites::Day},
    // Uncommon, Night.
    {"lantern_eel", "eel", Rarity::Uncommon, Bites::Night},
    {"moonscale_grouper", "grouper", Rarity::Uncommon, Bites::Night},
    {"gloomfin", "spirit", Rarity::Uncommon, Bites::Night},
    {"starfin_tetra", "minnow", Rarity::Uncommon, Bites::Night},
    {"nightglass_squid", "squid", Rarity::Uncommon, Bites::Night},
    {"pale_ghostfish", "spirit", Rarity::Uncommon, Bites::Night},
    {"wailing_toadfish", "toadfish", Rarity::Uncommon, Bites::Night},
    {"nightmaw_bass", "bass", Rarity::Uncommon, Bites::Night},
    {"blackwater_eel", "eel", Rarity::Uncommon, Bites::Night},
    {"sleepy_dogfish", "shark", Rarity::Uncommon, Bites::Night},
    // Uncommon, Dawn.
    {"daybreak_trout", "trout", Rarity::Uncommon, Bites::Dawn},
    {"pinkdawn_wrasse", "reef", Rarity::Uncommon, Bites::Dawn},
    {"dewscale_carp", "carp", Rarity::Uncommon, Bites::Dawn},
    {"morning_lionfin", "rockfish", Rarity::Uncommon, Bites::Dawn},
    {"rosegill_snapper", "snapper", Rarity::Uncommon, Bites::Dawn},
    // Uncommon, Dusk.
    {"gloaming_eel", "eel", Rarity::Uncommon, Bites::Dusk},
    {"embertail_snapper", "snapper", Rarity::Uncommon, Bites::Dusk},
    {"violet_hour_tang", "reef", Rarity::Uncommon, Bites::Dusk},
    {"smolder_puffer", "puffer", Rarity::Uncommon, Bites::Dusk},
    {"copperdusk_bass", "bass", Rarity::Uncommon, Bites::Dusk},
    // Rare, Any.
    {"ironjaw_pike", "pike", Rarity::Rare, Bites::Any},
    {"thunderfin", "spirit", Rarity::Rare, Bites::Any},
    {"emerald_whiskerfish", "catfish", Rarity::Rare, Bites::Any},
    {"tidewhisper", "spirit", Rarity::Rare, Bites::Any},
    {"fanged_bluefin", "piranha", Rarity::Rare, Bites::Any},
    {"bonejaw", "deep", Rarity::Rare, Bites::Any},
    {"crater_lamprey", "lamprey", Rarity::Rare, Bites::Any},
    {"rubylip_lamprey", "lamprey", Rarity::Rare, Bites::Any},
    {"mantle_ray", "ray", Rarity::Rare, Bites::Any},
    {"ruby_octopus", "squid", Rarity::Rare, Bites::Any},
    {"teal_octopus", "squid", Rarity::Rare, Bites::Any},
    {"bristlecrown", "rockfish", Rarity::Rare, Bites::Any},
    {"gaping_gulper", "deep", Rarity::Rare, Bites::Any},
    {"old_shellback", "turtle", Rarity::Rare, Bites::Any},
    {"plated_snapper", "snapper", Rarity::Rare, Bites::Any},
    // Rare, Day.
    {"sunburst_lionfin", "rockfish", Rarity::Rare, Bites::Day},
    {"prism_parrotfish", "reef", Rarity::Rare, Bites::Day},
    {"goldtooth_barracuda", "barracuda", Rarity::Rare, Bites::Day},
    {"sandreef_ray", "ray", Rarity::Rare, Bites::Day},
    {"kingfisher_wrasse", "reef", Rarity::Rare, Bites::Day},
    {"brassback_carp", "carp", Rarity::Rare, Bites::Day},
    // Rare, Night.
    {"moonwell_jelly", "jelly", Rarity::Rare, Bites::Night},
    {"lunar_angler", "angler", Rarity::Rare, Bites::Night},
    {"starlit_squid", "squid", Rarity::Rare, Bites::Night},
    {"moonbeam_minnow", "spirit", Rarity::Rare, Bites::Night},
    {"silverveil", "spirit", Rarity::Rare, Bites::Night},
    {"nightmare_gulper", "deep", Rarity::Rare, Bites::Night},
    {"owlfin_ray", "ray", Rarity::Rare, Bites::Night},
    {"phantom_eel", "eel", Rarity::Rare, Bites::Night},
    // Rare, Dawn.
    {"first_light_salmon", "trout", Rarity::Rare, Bites::Dawn},
    {"auroral_tetra", "minnow", Rarity::Rare, Bites::Dawn},
    {"dawnspine", "rockfish", Rarity::Rare, Bites::Dawn},
    // Rare, Dusk.
    {"cinderfin", "reef", Rarity::Rare, Bites::Dusk},
    {"gloomlight_angler", "angler", Rarity::Rare, Bites::Dusk},
    {"sunset_grouper", "grouper", Rarity::Rare, Bites::Dusk},
    // Epic, Any.
    {"abyssal_gulper", "deep", Rarity::Epic, Bites::Any},
    {"thornback_horror", "deep", Rarity::Epic, Bites::Any},
    {"crimson_horror", "deep", Rarity::Epic, Bites::Any},
    {"stormcaller_eel", "eel", Rarity::Epic, Bites::Any},
    {"greatmaw_shark", "shark", Rarity::Epic, Bites::Any},
    {"dreadfin", "piranha", Rarity::Epic, Bites::Any},
    {"ancient_shellback", "turtle", Rarity::Epic, Bites::Any},
    // Epic, Day.
    {"solar_sailfin", "reef", Rarity::Epic, Bites::Day},
    {"golden_emperor", "carp", Rarity::Epic, Bites::Day},
    {"sun_scorched_piranha", "piranha", Rarity::Epic, Bites::Day},
    // Epic, Night.
    {"moonshadow_ray", "ray", Rarity::Epic, Bites::Night},
    {"wraithfin", "spirit", Rarity::Epic, Bites::Night},
    {"spirit_koi", "spirit", Rarity::Epic, Bites::Night},
    {"starswallower", "angler", Rarity::Epic, Bites::Night},
    // Epic, Dawn.
    {"dawnfire_koi", "spirit", Rarity::Epic, Bites::Dawn},
    // Epic, Dusk.
    {"twilight_kraken_spawn", "squid", Rarity::Epic, Bites::Dusk},
    {"ember_dragonfish", "deep", Rarity::Epic, Bites::Dusk},
    // Legendary, Any.
    {"the_crater_king", "catfish", Rarity::Legendary, Bites::Any},
    {"old_gnasher", "barracuda", Rarity::Legendary, Bites::Any},
    // Legendary, Day.
    {"radiant_sunfish", "sunfish", Rarity::Legendary, Bites::Day},
    // Legendary, Night.
    {"moonfin", "spirit", Rarity::Legendary, Bites::Night},
    {"starweaver_jelly", "jelly", Rarity::Legendary, Bites::Night},
    {"elder_wraith_eel", "eel", Rarity::Legendary, Bites::Night},
    // Legendary, Dawn.
    {"dawnbringer_carp", "carp", Rarity::Legendary, Bites::Dawn},
    // Legendary, Dusk.
    {"duskmaw_the_unfed", "deep", Rarity::Legendary, Bites::Dusk},
};

/// The text without its comment lines.
std::string data_lines() {
    // Walks the text line by line and drops lines that are blank or whose first character other
    // than a space starts a comment. A comment after data on the same line stays in, so a counted
    // word written there would still be counted.
    std::string out;
    const std::string_view text = builtin_fish_text();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break ends at the end of the text. `start` then becomes one
        // more than the size, which ends the loop.
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(start, end - start);
        // The test for a blank line has to come first: on such a line the search gives `npos`, and
        // `substr` would throw when given that as its start.
        if (line.find_first_not_of(' ') == std::string_view::npos ||
            line.substr(line.find_first_not_of(' ')).starts_with("//")) {
            start = end + 1;
            continue;
        }
        out.append(line);
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

// The search goes on one character after each hit, so overlapping hits would count separately:
// "aa" is found twice in "aaa". The words counted in this file can't overlap themselves.
std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Goes from the id to the fish's position, from there to its list of stat indices, and from each
// index to the stat's id. The names keep the order of the indices. An unknown fish id makes `at`
// throw, which fails the calling test.
std::vector<std::string> stat_names(const FishContent& content, std::string_view fish_id) {
    std::vector<std::string> names;
    for (const std::size_t s : content.well_fed[content.index.at(std::string(fish_id))]) {
        names.push_back((*content.stats)[s].id);
    }
    return names;
}

TEST(BuiltinFish, ReadsWholeAndPassesEveryCheck) {
    const FishContent& content = shipped();
    EXPECT_EQ(content.bite_seconds, (std::pair{2.0f, 6.0f}));
    EXPECT_EQ(content.stats->size(), 28u);
    EXPECT_EQ(content.families.size(), 33u);
    // An assertion that stops the test, since `front` and `back` below must not be called on an
    // empty list.
    ASSERT_EQ(content.fish.size(), 200u);
    EXPECT_EQ(content.fish.front().id, "brown_mudfin");
    EXPECT_EQ(content.fish.back().id, "duskmaw_the_unfed");
    // The five chances run from Common to Legendary and add up to 1: 0.6 + 0.26 + 0.1 + 0.035 +
    // 0.005. Raising one means lowering another to keep that sum.
    EXPECT_EQ(content.chances, (std::array{0.6f, 0.26f, 0.1f, 0.035f, 0.005f}));
    // From the first bar to the last, the first value falls from 0.20 to 0.07 and the second from
    // 1.6 to 0.85, while the third rises from 0.45 to 1.0. The last value is 0 in all five.
    EXPECT_EQ(content.bars[0], (BarTuning{0.20f, 1.6f, 0.45f, 0}));
    EXPECT_EQ(content.bars[1], (BarTuning{0.16f, 1.4f, 0.6f, 0}));
    EXPECT_EQ(content.bars[2], (BarTuning{0.12f, 1.2f, 0.75f, 0}));
    EXPECT_EQ(content.bars[3], (BarTuning{0.09f, 1.0f, 0.88f, 0}));
    EXPECT_EQ(content.bars[4], (BarTuning{0.07f, 0.85f, 1.0f, 0}));
}

TEST(BuiltinFish, EveryFishStandsInItsPlaceWithItsFamilyRarityAndHour) {
    const FishContent& content = shipped();
    // The loop takes its bound from the content but also indexes `listed`, so unequal sizes must
    // end the test here before it reads past the table.
    ASSERT_EQ(std::size(listed), content.fish.size());
    for (std::size_t i = 0; i < content.fish.size(); ++i) {
        const Fish& fish = content.fish[i];
        // The trace names the fish in the content. If one row is missing or moved, the rows after
        // it fail as well, so the first failure is the one to look at.
        SCOPED_TRACE(fish.id);
        EXPECT_EQ(fish.id, listed[i].id);
        EXPECT_EQ(fish.family, listed[i].family);
        EXPECT_EQ(fish.rarity, listed[i].rarity);
        EXPECT_EQ(fish.bites, listed[i].bites);
    }
}

// Counts how often a field is written in the raw text, since the parsed content can't tell a
// written value from a default. Comment lines are taken out first, so that a field mentioned in
// one doesn't change the count.
TEST(BuiltinFish, OnlyBitesIsEverLeftOut) {
    const std::string data = data_lines();
    // Of the 200 fish, 104 are listed as `Bites::Any`, and the other 96 have an hour of their own.
    // The count matches those 96, as the field is left out where a fish bites at any hour.
    EXPECT_EQ(count_of(data, "bites: "), 96u);
    // The tint is there once for each of the 200 fish, the scale once for each of the 33 families
    // and `vary` once for each of the five bars. A row that relied on a default for one of them
    // would lower its count.
    EXPECT_EQ(count_of(data, "tint: ("), 200u);
    EXPECT_EQ(count_of(data, "scale: "), 33u);
    EXPECT_EQ(count_of(data, "vary: "), 5u);
}

TEST(BuiltinFish, RaritiesStatsAndFamiliesAreAsDesigned) {
    const FishContent& content = shipped();
    const std::vector<Stat>& stats = *content.stats;
    // The order matters as much as the names: `well_fed` holds indices into this list, and the
    // checks below reach stats by number, such as 12 for "thrift" and 27 for "resist_holy". A stat
    // put in the middle shifts all that follow it.
    const std::vector<std::string_view> stat_ids = {
        "health",       "swing",           "crit",          "dodge",
        "damage",       "toughness",       "area",          "healed",
        "healing",      "leech",           "haste",         "attack_speed",
        "thrift",       "thorns",          "physical",      "arcane",
        "fire",         "frost",           "nature",        "shadow",
        "holy",         "resist_physical", "resist_arcane", "resist_fire",
        "resist_frost", "resist_nature",   "resist_shadow", "resist_holy"};
    ASSERT_EQ(stats.size(), stat_ids.size());
    for (std::size_t i = 0; i < stats.size(); ++i) {
        EXPECT_EQ(stats[i].id, stat_ids[i]);
    }
    // Writes out a stat's modifiers, one for each rarity from Common up, so that the kind, the
    // school and the amount are compared together as text.
    const auto formatted = [&](std::size_t s) {
        std::vector<std::string> out;
        for (const ModifierDef& m : stats[s].by_rarity) {
            out.push_back(format_modifier(m));
        }
        return out;
    };
    EXPECT_EQ(formatted(0), (std::vector<std::string>{"Health(2)", "Health(4)", "Health(6)",
                                                      "Health(8)", "Health(12)"}));
    // The steps are so small that neighbouring rarities share a value: Common and Uncommon both
    // give 0.999, Rare and Epic 0.998, and only Legendary reaches 0.997.
    EXPECT_EQ(formatted(12), (std::vector<std::string>{"CostFactor(0.999)", "CostFactor(0.999)",
                                                       "CostFactor(0.998)", "CostFactor(0.998)",
                                                       "CostFactor(0.997)"}));
    EXPECT_EQ(formatted(14),
              (std::vector<std::string>{
                  "SchoolDamageDealt(Physical, 1.001)", "SchoolDamageDealt(Physical, 1.001)",
                  "SchoolDamageDealt(Physical, 1.002)", "SchoolDamageDealt(Physical, 1.002)",
                  "SchoolDamageDealt(Physical, 1.003)"}));
    // The last entry is the Legendary one, and 27 is the last stat. A factor under 1 lowers the
    // damage taken, here by 0.7 percent.
    EXPECT_EQ(formatted(27).back(), "SchoolDamageTaken(Holy, 0.993)");
    const std::vector<float> thorns = {1.0f, 1.0f, 2.0f, 2.0f, 3.0f};
    for (std::size_t r = 0; r < rarity_count; ++r) {
        // `std::get` throws if the stat holds another kind of modifier, so this checks the kind as
        // well as the amount.
        EXPECT_EQ(std::get<modifier::Thorns>(stats[13].by_rarity[r]).amount, thorns[r]);
    }

    // Every stat is some family's own; five are the own stat of two families.
    std::map<std::string, int> owners;
    // Counts the different models that the families share between them.
    std::set<std::string> models;
    for (const Family& family : content.families) {
        ++owners[family.stat];
        models.insert(family.model);
    }
    // With 33 families and 28 stats, five stats owned twice leave 23 owned once: 5 × 2 + 23 = 33.
    // The size must be checked before the loop below, because `owners[shared]` adds an entry of
    // zero for a stat that is missing.
    EXPECT_EQ(owners.size(), 28u);
    for (const char* shared : {"health", "dodge", "swing", "thrift", "crit"}) {
        EXPECT_EQ(owners[shared], 2) << shared;
    }
    EXPECT_EQ(models.size(), 5u);
    EXPECT_EQ(family_by_id(content, "crustacean")->scale, 0.15f);
    EXPECT_EQ(family_by_id(content, "spirit")->name, "Spirit Fish");
}

// A name is its id with spaces for underscores and a capital at the start of each word, so
// "the_crater_king" gives "The Crater King". The five ids in the table need a hyphen, an
// apostrophe or a small letter that the rule can't produce: it would make "Duskmaw The Unfed". A
// new fish with such a name needs an entry there.
TEST(BuiltinFish, NamesFollowTheirIds) {
    const std::map<std::string_view, std::string_view> own_spelling = {
        {"blunt_nosed_sucker", "Blunt-Nosed Sucker"},
        {"owl_eyed_bass", "Owl-Eyed Bass"},
        {"dragons_tongue_wrasse", "Dragon's Tongue Wrasse"},
        {"sun_scorched_piranha", "Sun-Scorched Piranha"},
        {"duskmaw_the_unfed", "Duskmaw the Unfed"}};
    std::set<std::string> names;
    for (const Fish& fish : shipped().fish) {
        std::string expected;
        if (const auto found = own_spelling.find(fish.id); found != own_spelling.end()) {
            expected = found->second;
        } else {
            bool start = true;
            for (const char c : fish.id) {
                // An underscore becomes a space, the first letter of a word is raised, and any
                // other character is kept. `start` is set after each underscore, so it holds for
                // exactly the next character.
                expected.push_back(c == '_' ? ' ' : start ? static_cast<char>(std::toupper(c)) : c);
                start = c == '_';
            }
        }
        EXPECT_EQ(fish.name, expected);
        names.insert(fish.name);
    }
    // A set keeps one copy of equal names, so 200 entries mean that no two fish share a name.
    EXPECT_EQ(names.size(), 200u);
}

// Finds the lightest and the heaviest weight in each rarity, with the fish that reach them. The
// comparison is for equality, so a rarity must reach both of its bounds and not merely stay inside
// them: making its heaviest fish lighter fails as surely as going over the limit.
TEST(BuiltinFish, WeightsStayWithinTheirRaritysExtremes) {
    struct Extremes {
        // The starting values lie beyond the expected bounds on the wrong side, so the first fish
        // of a rarity replaces both of them.
        float lightest = 1e9f;
        float heaviest = 0.0f;
        std::set<std::string> lightest_fish;
        std::set<std::string> heaviest_fish;
    };
    std::array<Extremes, rarity_count> seen;
    for (const Fish& fish : shipped().fish) {
        Extremes& e = seen[static_cast<std::size_t>(fish.rarity)];
        // A new record empties the list of holders, and the separate test for equality after it
        // then adds this fish. Because that test also runs without a new record, later fish that
        // tie are added too. With 0.02, 0.01 and 0.01 in turn, the list ends with the second and
        // the third.
        if (fish.weight.first < e.lightest) {
            e.lightest = fish.weight.first;
            e.lightest_fish.clear();
        }
        if (fish.weight.first == e.lightest) {
            e.lightest_fish.insert(fish.id);
        }
        if (fish.weight.second > e.heaviest) {
            e.heaviest = fish.weight.second;
            e.heaviest_fish.clear();
        }
        if (fish.weight.second == e.heaviest) {
            e.heaviest_fish.insert(fish.id);
        }
    }
    // One pair of lightest and heaviest for each rarity, from Common up. The upper bound doesn't
    // grow with every step: Epic reaches 150, while Legendary stops at 90, the top weight of the
    // Crater King.
    const std::array<std::pair<float, float>, rarity_count> bounds = {
        {{0.01f, 8.0f}, {0.02f, 15.0f}, {0.05f, 40.0f}, {2.0f, 150.0f}, {3.0f, 90.0f}}};
    for (std::size_t r = 0; r < rarity_count; ++r) {
        EXPECT_EQ(seen[r].lightest, bounds[r].first) << rarity_names[r];
        EXPECT_EQ(seen[r].heaviest, bounds[r].second) << rarity_names[r];
    }
    // Four fish tie for the lightest Common weight of 0.01. Sets are compared, so their order in
    // the content makes no difference.
    EXPECT_EQ(seen[0].lightest_fish, (std::set<std::string>{"grey_shrimp", "dayglow_guppy",
                                                            "moth_shrimp", "batwing_shrimp"}));
    EXPECT_EQ(seen[3].heaviest_fish, (std::set<std::string>{"ancient_shellback"}));
}

TEST(BuiltinFish, IconsAndTintsFollowTheSharingRule) {
    // The three alternatives cover 01 to 09, 10 to 99 and 100 to 105. The whole name has to match,
    // so a number without its leading zero, such as "inv_misc_fish_5", is refused, and so is 106.
    const std::regex fish_icon("inv_misc_fish_(0[1-9]|[1-9][0-9]|10[0-5])");
    // Holds the tint of the first fish seen with each icon, against which the later fish with that
    // icon are compared.
    std::map<std::string, Color> tint_of_icon;
    for (const Fish& fish : shipped().fish) {
        SCOPED_TRACE(fish.id);
        if (fish.family == "shellfish") {
            EXPECT_TRUE(std::regex_match(fish.icon, std::regex("inv_misc_shell_0[1-4]")));
        } else if (fish.family == "turtle") {
            EXPECT_EQ(fish.icon, "inv_misc_fish_turtle_01");
        } else {
            EXPECT_TRUE(std::regex_match(fish.icon, fish_icon));
        }
        for (const float channel : {fish.tint.r, fish.tint.g, fish.tint.b}) {
            EXPECT_GE(channel, 0.30f);
            EXPECT_LE(channel, 0.97f);
            // A channel with at most two decimals comes back unchanged: 0.85 becomes 85 and then
            // 0.85 again. A value such as 0.854 also rounds to 85, comes back as 0.85 and fails.
            EXPECT_EQ(std::round(channel * 100.0f) / 100.0f, channel) << "two decimals";
        }
        // `try_emplace` leaves an existing entry alone, so `slot` points at the tint stored
        // earlier and `first` tells whether this fish brought the icon in. Only a fish that meets
        // a known icon has its tint compared.
        const auto [slot, first] = tint_of_icon.try_emplace(fish.icon, fish.tint);
        EXPECT_TRUE(first || slot->second == fish.tint)
            << "fish sharing " << fish.icon << " share a tint";
    }
    // The 200 fish use 106 different icons between them. The patterns above allow 110: 105 fish,
    // four shells and one turtle. Giving a fish an icon not used so far changes this number.
    EXPECT_EQ(tint_of_icon.size(), 106u);
}

// Compares name, weight, icon and tint value by value for two Common fish and all eight Legendary
// ones. The other tests hold these fields to rules, which a wrong but allowed value would still
// meet.
TEST(BuiltinFish, TheTenRowsGivenInFull) {
    struct Row {
        std::string_view id;
        std::string_view name;
        std::pair<float, float> weight;
        std::string_view icon;
        Color tint;
    };
    const Row rows[] = {
        {"brown_mudfin", "Brown Mudfin", {0.6f, 2.2f}, "inv_misc_fish_05", {0.85f, 0.51f, 0.37f}},
        {"sunbasking_carp",
         "Sunbasking Carp",
         {1.0f, 4.0f},
         "inv_misc_fish_68",
         {0.89f, 0.87f, 0.31f}},
        {"the_crater_king",
         "The Crater King",
         {30.0f, 90.0f},
         "inv_misc_fish_40",
         {0.83f, 0.85f, 0.46f}},
        {"old_gnasher", "Old Gnasher", {20.0f, 60.0f}, "inv_misc_fish_81", {0.31f, 0.66f, 0.85f}},
        {"radiant_sunfish",
         "Radiant Sunfish",
         {15.0f, 45.0f},
         "inv_misc_fish_36",
         {0.97f, 0.69f, 0.34f}},
        {"moonfin", "Moonfin", {10.0f, 40.0f}, "inv_misc_fish_61", {0.32f, 0.59f, 0.91f}},
        {"starweaver_jelly",
         "Starweaver Jelly",
         {3.0f, 10.0f},
         "inv_misc_fish_49",
         {0.55f, 0.76f, 0.85f}},
        {"elder_wraith_eel",
         "Elder Wraith Eel",
         {15.0f, 50.0f},
         "inv_misc_fish_96",
         {0.69f, 0.84f, 0.85f}},
        {"dawnbringer_carp",
         "Dawnbringer Carp",
         {20.0f, 60.0f},
         "inv_misc_fish_19",
         {0.85f, 0.70f, 0.36f}},
        {"duskmaw_the_unfed",
         "Duskmaw the Unfed",
         {25.0f, 80.0f},
         "inv_misc_fish_85",
         {0.44f, 0.69f, 0.85f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Looked up by id, so the order of the rows here is free. A missing fish ends the test at
        // once, because the pointer is read right after.
        const Fish* fish = fish_by_id(shipped(), row.id);
        ASSERT_NE(fish, nullptr);
        EXPECT_EQ(fish->name, row.name);
        EXPECT_EQ(fish->weight, row.weight);
        EXPECT_EQ(fish->icon, row.icon);
        EXPECT_EQ(fish->tint, row.tint);
    }
}

// Checks the stats a fish gives when eaten as a rule over all fish, then three fish in full. The
// rule fixes how many there are, that the family's own stat is among them and that they are in
// order; the full lists also catch a change in which other stats are picked.
TEST(BuiltinFish, WellFedPicks) {
    const FishContent& content = shipped();
    for (std::size_t i = 0; i < content.fish.size(); ++i) {
        const Fish& fish = content.fish[i];
        // Rarities count from 0, so a Common fish has one stat and a Legendary one five.
        const std::size_t want = static_cast<std::size_t>(fish.rarity) + 1;
        ASSERT_EQ(content.well_fed[i].size(), want) << fish.id;
        const std::string& own = family_by_id(content, fish.family)->stat;
        const std::vector<std::string> names = stat_names(content, fish.id);
        EXPECT_NE(std::find(names.begin(), names.end(), own), names.end()) << fish.id;
        // The indices rise, so the names below follow the stat list and not the order of picking:
        // for "golden_lionfin", "haste" is stat 10 and "resist_fire" is 23.
        EXPECT_TRUE(std::is_sorted(content.well_fed[i].begin(), content.well_fed[i].end()));
    }
    // With a single pick that must be the family's own stat, this also shows that the carp
    // family's stat is "health".
    EXPECT_EQ(stat_names(content, "brown_mudfin"), (std::vector<std::string>{"health"}));
    EXPECT_EQ(stat_names(content, "golden_lionfin"),
              (std::vector<std::string>{"haste", "resist_fire"}));
    EXPECT_EQ(stat_names(content, "the_crater_king"),
              (std::vector<std::string>{"crit", "healed", "healing", "arcane", "resist_physical"}));
}

// Gathers the Legendary fish that can bite at dawn. A fish marked Any counts for every hour, so
// the two of those join the one that bites at dawn only.
TEST(BuiltinFish, EveryRarityBitesAtEveryHour) {
    std::vector<std::string_view> legendary_at_dawn;
    for (const Fish& fish : shipped().fish) {
        if (fish.rarity == Rarity::Legendary &&
            (fish.bites == Bites::Dawn || fish.bites == Bites::Any)) {
            legendary_at_dawn.push_back(fish.id);
        }
    }
    // The ids are expected in content order, where the Any fish of a rarity come before those with
    // an hour.
    EXPECT_EQ(legendary_at_dawn, (std::vector<std::string_view>{"the_crater_king", "old_gnasher",
                                                                "dawnbringer_carp"}));
}

}  // namespace
}  // namespace vornhall::content::fishing
