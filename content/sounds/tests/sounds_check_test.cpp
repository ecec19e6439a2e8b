/*
 * Tests the check that turns a Sounds record keyed by names into a ResolvedSounds record keyed by
 * the pack's ids, and the exact wording of its refusals. A small hand-made pack and a record that
 * passes are the base; most tests take a fresh copy of the record, change an entry or two, and
 * compare either the resolved result or the displayed error. The wording and the order in which
 * faults are found are both part of what is pinned, so a reworded message or a reordered step
 * fails here. The last test goes through parse_sounds and shows that reading comes before
 * checking.
 */
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::content::sounds {
namespace {

// Comparisons with NaN are false, so a rule written as "refuse if below 0 or above 1" would let it
// through. The tests use it to make sure that the bounds are written the other way round.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/// Ids of the fixture pack's names.
namespace fixture {
// Ids of different kinds overlap on purpose: warrior, slam, bladestorm, wolf and patch are all 0,
// so 0 must count as a valid id. Aura and area ids are also positions in the pack's vectors and
// have to stay below the sizes set in make_pack.
inline constexpr ClassId warrior = 0;
inline constexpr ClassId mage = 1;
inline constexpr SpellId slam = 0;          // warrior.slam
inline constexpr SpellId thunder_clap = 1;  // warrior.thunder_clap
inline constexpr SpellId frostbolt = 2;     // mage.frostbolt
inline constexpr AuraId bladestorm = 0;     // warrior.bladestorm, no form
inline constexpr AuraId cat_form = 1;       // druid.cat_form, a form
// One name with two ids, 2 as an aura and 1 as a pet, serves the test of a swing whose owner can't
// be decided.
inline constexpr AuraId twin_aura = 2;      // hunter.twin, also a pet's name
inline constexpr PetId wolf = 0;            // hunter.wolf
inline constexpr PetId twin_pet = 1;        // hunter.twin
inline constexpr AreaId patch = 0;          // warrior.patch, no gateway
inline constexpr AreaId gateway = 1;        // warlock.gateway, a gateway
}  // namespace fixture

/// A small pack of the names and the entries the check reads.
Pack make_pack() {
    Pack pack;
    pack.class_ids = {{"warrior", fixture::warrior}, {"mage", fixture::mage}};
    pack.spell_ids = {{"warrior.slam", fixture::slam},
                      {"warrior.thunder_clap", fixture::thunder_clap},
                      {"mage.frostbolt", fixture::frostbolt}};
    pack.aura_ids = {{"warrior.bladestorm", fixture::bladestorm},
                     {"druid.cat_form", fixture::cat_form},
                     {"hunter.twin", fixture::twin_aura}};
    // The entries are reached by id, so the three aura ids 0 to 2 need three elements. Only the
    // cat form gets a form, and its mere presence is what makes the aura count as one; the others
    // stay as resize made them.
    pack.auras.resize(3);
    pack.auras[fixture::cat_form].form = CheckedForm{};
    pack.pet_ids = {{"hunter.wolf", fixture::wolf}, {"hunter.twin", fixture::twin_pet}};
    pack.area_ids = {{"warrior.patch", fixture::patch}, {"warlock.gateway", fixture::gateway}};
    pack.areas.resize(2);
    // This flag alone separates the two areas: a passage sound is accepted for the gateway and
    // refused for the patch.
    pack.areas[fixture::gateway].gateway = true;
    return pack;
}

// Shared and constant. A test that needs a different pack calls make_pack for a copy of its own.
const Pack& pack() {
    static const Pack fixture_pack = make_pack();
    return fixture_pack;
}

/// A record that passes, with an entry in every field.
Sounds good_sounds() {
    // Returned by value, so a test may spoil its copy without touching the others. Many tests
    // reach in with at() and rely on the keys set here; taking one out makes them throw.
    Sounds s;
    s.classes = {{"warrior", {"Grom", "Units/Orc/Hellscream", "MetalHeavySliceFlesh"}},
                 {"mage", {"Jaina", "Units/Human/Jaina", std::nullopt}}};
    // The two strikes cover both kinds of entry: one with a row, and one that states that the
    // spell has no blow.
    s.strikes = {{"warrior.slam", "MetalHeavyBashFlesh"}, {"warrior.thunder_clap", std::nullopt}};
    s.pulses = {{"warrior.bladestorm", "MetalHeavySliceFlesh"}};
    s.pets = {{"hunter.wolf", "MetalMediumSliceFlesh"}};
    s.goes_off = {{"warrior.slam", "Bloodlust"}};
    s.goes_off_files = {{"mage.frostbolt", {"frost.ogg", 1.0f}}};
    s.crit = "CriticalStrike";
    s.casting = {{School::Frost, {"cold.ogg", 0.7f}}, {School::Fire, {"fire.ogg", 0.6f}}};
    s.areas = {{"warrior.patch", {"patch.ogg", 0.8f}}};
    s.passages = {{"warlock.gateway", {"step.ogg", 1.0f}}};
    s.jump = FileSound{"jump.ogg", 0.8f};
    // Three of the fishing sounds are given and the others left empty, so that the tests can see
    // an absent one come through as absent.
    s.fishing.cast = FileSound{"cast.ogg", 0.855f};
    s.fishing.rare_catch = FileSound{"rare.ogg", 0.9f};
    s.fishing.eat = FileSound{"eat.ogg", 0.96f};
    s.click = "InterfaceClick";
    s.match_found = "QuestNew";
    s.error = "InterfaceError";
    s.victory = "QuestCompleted";
    s.defeat = "QuestFailed";
    s.rating_chime = "Hint";
    // The callouts sit on the edges of what is allowed: the assist has the greatest volume and
    // pitch, 16 and 2, and the danger has the lowest pitch, 0.5, with a volume just above 0.
    s.callouts = {{"assist", {"MapPing", 16.0f, 2.0f}}, {"danger", {"MapPing", 0.01f, 0.5f}}};
    s.interface = {{"controlled", {"warning.ogg", 0.7f}}};
    s.map_ambience = {{"nagrand", "day.ogg"}, {"town", "town.ogg"}};
    // The capitals are deliberate: the resolved record must hold this entry under its lower-cased
    // path.
    s.prop_loops = {{"Doodads/Torch.mdx", {"torch.ogg", 0.5f}}};
    s.footstep = "HeroCinematicStep";
    s.ambience = "barrens.ogg";
    s.music = {"orc1.mp3", "orc2.mp3"};
    s.lobby_music = "mainscreen.mp3";
    s.wow_spells = {{"warrior.slam", 1464}};
    s.wow_auras = {{"warrior.bladestorm", 1680}};
    // One form and one pet share this map; the check has to find out from the pack which is which
    // and file them apart.
    s.wow_swings = {{"druid.cat_form", {1014, 643}}, {"hunter.wolf", {3218, std::nullopt}}};
    return s;
}

/// The displayed error of `sounds` checked against the fixture pack.
std::string fault_of(Sounds sounds) {
    // The record is taken by value and moved on, so the caller's copy is used up. A pass comes
    // back as the word "passed", which lets one table hold both accepted and refused rows.
    std::expected<ResolvedSounds, ContentError> resolved = check_sounds(std::move(sounds), pack());
    if (resolved) {
        return "passed";
    }
    // Faults found by the check have the kind Invalid; Parse is kept for text that could not be
    // read.
    EXPECT_EQ(resolved.error().kind, ContentErrorKind::Invalid);
    return fmt_content_error(resolved.error());
}

TEST(SoundsCheck, AGoodRecordIsRebuiltUnderThePacksIds) {
    const ResolvedSounds r = check_sounds(good_sounds(), pack()).value();
    EXPECT_EQ(r.classes.at(fixture::warrior).blow, "MetalHeavySliceFlesh");
    EXPECT_EQ(r.classes.at(fixture::mage).blow, std::nullopt);
    EXPECT_EQ(r.strikes.at(fixture::slam), "MetalHeavyBashFlesh");
    // The entry without a row has to survive the rebuilding. If it were dropped, the spell would
    // look as if it had no entry, and the class's blow would sound in place of the silence.
    ASSERT_TRUE(r.strikes.contains(fixture::thunder_clap));
    EXPECT_EQ(r.strikes.at(fixture::thunder_clap), std::nullopt);
    EXPECT_EQ(r.pulses.at(fixture::bladestorm), "MetalHeavySliceFlesh");
    EXPECT_EQ(r.pets.at(fixture::wolf), "MetalMediumSliceFlesh");
    EXPECT_EQ(r.goes_off.at(fixture::slam), "Bloodlust");
    EXPECT_EQ(r.goes_off_files.at(fixture::frostbolt).file, "frost.ogg");
    EXPECT_EQ(r.casting.at(School::Fire), (FileSound{"fire.ogg", 0.6f}));
    EXPECT_EQ(r.areas.at(fixture::patch).volume, 0.8f);
    EXPECT_EQ(r.passages.at(fixture::gateway).file, "step.ogg");
    EXPECT_EQ(r.fishing.eat, (FileSound{"eat.ogg", 0.96f}));
    EXPECT_EQ(r.fishing.nibble, std::nullopt);
    EXPECT_EQ(r.callouts.at("danger"), (CalloutSound{"MapPing", 0.01f, 0.5f}));
    EXPECT_EQ(r.interface.at("controlled").volume, 0.7f);
    // The maps' file names have become map indexes: nagrand is 0 and town is 2.
    EXPECT_EQ(r.map_ambience.at(0), "day.ogg");
    EXPECT_EQ(r.map_ambience.at(2), "town.ogg");
    EXPECT_EQ(r.prop_loops.at("doodads/torch.mdx").file, "torch.ogg");
    EXPECT_EQ(r.music, (std::vector<std::string>{"orc1.mp3", "orc2.mp3"}));
    EXPECT_EQ(r.wow_spells.at(fixture::slam), 1464u);
    EXPECT_EQ(r.wow_auras.at(fixture::bladestorm), 1680u);
    EXPECT_EQ(r.form_swings.at(fixture::cat_form), (FormSwing{1014, 643}));
    EXPECT_EQ(r.pet_swings.at(fixture::wolf), (FormSwing{3218, std::nullopt}));
    // Each of the two swings landed in one map only: the cat form under its aura id, the wolf
    // under its pet id.
    EXPECT_TRUE(r.form_swings.size() == 1 && r.pet_swings.size() == 1);
}

TEST(SoundsCheck, EntriesOfLeftOutClassesAreDroppedUncheckedWhereTheStepSkipsThem) {
    Pack without_warriors = make_pack();
    // The pack still knows the warrior's class, spells, aura and area, so what vanishes below does
    // so because of this list and not because a name can't be found. The paladin is on the list
    // but has no ids at all. For a key such as paladin.nothing the part before the dot is the
    // class.
    without_warriors.left_out_kits = {"warrior", "paladin"};
    Sounds s = good_sounds();
    // Entries of a left-out class that would fail any check: none is looked at.
    s.classes.insert_or_assign("paladin", ClassSounds{"", "", std::nullopt});
    s.strikes.insert_or_assign("paladin.nothing", std::string(""));
    s.pulses.insert_or_assign("paladin.nothing", "");
    s.pets.insert_or_assign("paladin.nothing", "");
    s.goes_off.insert_or_assign("paladin.nothing", "");
    s.goes_off_files.insert_or_assign("paladin.nothing", FileSound{"", nan});
    s.areas.insert_or_assign("paladin.nothing", FileSound{"", nan});
    // The patch is a known area but no gateway, so it would be refused if the skip did not come
    // before that test.
    s.passages.insert_or_assign("warrior.patch", FileSound{"step.ogg", 1.0f});
    s.wow_spells.insert_or_assign("paladin.nothing", 0u);
    s.wow_auras.insert_or_assign("paladin.nothing", 0u);
    s.wow_swings.insert_or_assign("paladin.nothing", FormSwing{0, 0});
    std::expected<ResolvedSounds, ContentError> resolved =
        check_sounds(std::move(s), without_warriors);
    ASSERT_TRUE(resolved.has_value()) << fmt_content_error(resolved.error());
    const ResolvedSounds& r = *resolved;
    EXPECT_FALSE(r.classes.contains(fixture::warrior)) << "the warrior's entries leave no trace";
    EXPECT_TRUE(r.classes.contains(fixture::mage));
    // Both strikes in the good record belong to the warrior, so nothing is left; the mage's
    // frostbolt file and the hunter's and druid's swings below belong to classes that stay.
    EXPECT_TRUE(r.strikes.empty());
    EXPECT_TRUE(r.pulses.empty());
    EXPECT_TRUE(r.goes_off.empty());
    EXPECT_TRUE(r.goes_off_files.contains(fixture::frostbolt));
    EXPECT_TRUE(r.areas.empty());
    EXPECT_TRUE(r.wow_spells.empty());
    EXPECT_TRUE(r.wow_auras.empty());
    EXPECT_EQ(r.pets.size(), 1u) << "the hunter's stay";
    EXPECT_EQ(r.form_swings.size(), 1u);

    // Where a step does not skip, a left-out class's key is checked as any other.
    Sounds callouts = good_sounds();
    // The blank row is refused although the paladin is left out: a callout's key is just a name,
    // and no class is read from it.
    callouts.callouts.insert_or_assign("paladin.call", CalloutSound{"", 1.0f, 1.0f});
    const std::expected<ResolvedSounds, ContentError> refused =
        check_sounds(std::move(callouts), without_warriors);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(fmt_content_error(refused.error()).find("an empty name"), std::string::npos)
        << fmt_content_error(refused.error());
}

// No field is required: absent entries are not faults and are not filled in with defaults.
TEST(SoundsCheck, AnEmptyRecordPassesEmpty) {
    EXPECT_EQ(check_sounds(Sounds{}, pack()).value(), ResolvedSounds{});
}

TEST(SoundsCheck, NamesAreTestedTrimmedAndStoredAsWritten) {
    Sounds sounds = good_sounds();
    // Blanks at the ends matter only for deciding whether a name is empty. The stored name keeps
    // them, here two spaces in front and a tab behind.
    sounds.crit = "  CriticalStrike\t";
    sounds.music = {" orc1.mp3 "};
    const ResolvedSounds r = check_sounds(std::move(sounds), pack()).value();
    EXPECT_EQ(r.crit, "  CriticalStrike\t");
    EXPECT_EQ(r.music, (std::vector<std::string>{" orc1.mp3 "}));
}

// One table row: a change that spoils a good record, and the full error text expected. The change
// is a plain function pointer, so the lambdas can't capture; they can still name nan, which is a
// constant at namespace scope.
struct Fault {
    const char* name;
    void (*change)(Sounds&);
    std::string_view display;
};

TEST(SoundsCheck, EachFaultIsToldWithItsEntryAndReason) {
    // Each message has the entry first and the reason after the colon. Blank means more than ASCII
    // spaces: the rows use a no-break space, an ideographic space and an em space, and each must
    // be refused as an empty name.
    const Fault table[] = {
        {"a class the pack lacks",
         [](Sounds& s) {
             // The new class has a voice and a folder that would pass, so the unknown name is the
             // only thing that can be refused.
             s.classes["monk"] = {"Chen", "Units/Creeps/Chen", std::nullopt};
         },
         "invalid sounds for class monk: no such class"},
        {"a blank voice folder", [](Sounds& s) { s.classes.at("warrior").voice_folder = "   "; },
         "invalid sounds for class warrior: an empty name"},
        {"a blow of a tab and a no-break space",
         [](Sounds& s) { s.classes.at("mage").blow = "\t\u00a0"; },
         "invalid sounds for class mage: an empty name"},
        {"a strike of a spell the pack lacks",
         [](Sounds& s) { s.strikes["warrior.nothing"] = std::nullopt; },
         "invalid the blow for warrior.nothing: no such spell"},
        {"a blank strike row", [](Sounds& s) { s.strikes.at("warrior.slam") = "\u3000"; },
         "invalid the blow for warrior.slam: an empty name"},
        {"a pulse of an aura the pack lacks", [](Sounds& s) { s.pulses["warrior.spin"] = "X"; },
         "invalid the blow for warrior.spin's pulses: no such aura"},
        {"a pet the pack lacks", [](Sounds& s) { s.pets["hunter.bat"] = "X"; },
         "invalid the blow for hunter.bat's swings: no such pet"},
        {"a blank goes-off row", [](Sounds& s) { s.goes_off.at("warrior.slam") = ""; },
         "invalid the sound warrior.slam goes off with: an empty name"},
        {"a goes-off row of a spell the pack lacks", [](Sounds& s) { s.goes_off["mage.x"] = "X"; },
         "invalid the sound mage.x goes off with: no such spell"},
        {"a spell going off with a row and a file",
         [](Sounds& s) {
             // The good record already gives the slam a row to go off with. The file is fine in
             // itself; what is refused is having both.
             s.goes_off_files["warrior.slam"] = {"slam.ogg", 1.0f};
         },
         "invalid the file warrior.slam goes off with: it goes off with a row already"},
        {"a blank crit", [](Sounds& s) { s.crit = " "; }, "invalid the crit sound: an empty name"},
        {"a silent casting loop", [](Sounds& s) { s.casting.at(School::Fire).volume = 0.0f; },
         "invalid the Fire casting sound: a volume outside 0–1"},
        {"an area the pack lacks",
         [](Sounds& s) {
             s.areas["shaman.quake"] = {"q.ogg", 1.0f};
         },
         "invalid the sound of the area shaman.quake: no such area"},
        {"a passage through no gateway",
         [](Sounds& s) {
             // The patch exists in the pack, so the refusal comes from its not being a gateway and
             // not from an unknown name.
             s.passages["warrior.patch"] = {"p.ogg", 1.0f};
         },
         "invalid the passage sound of the area warrior.patch: only a gateway is passed through"},
        {"a blank jump file", [](Sounds& s) { s.jump->file = " "; },
         "invalid the jump sound: an empty name"},
        {"a loud rare catch", [](Sounds& s) { s.fishing.rare_catch->volume = 1.5f; },
         "invalid the rare catch's sound: a volume outside 0–1"},
        {"a blank eating sound", [](Sounds& s) { s.fishing.eat->file = ""; },
         "invalid the eating sound: an empty name"},
        {"a blank water loop",
         [](Sounds& s) {
             // The good record has no water loop, so the whole sound is set here instead of
             // changing one member of it. A lone line break counts as blank.
             s.fishing.water = FileSound{"\n", 0.5f};
         },
         "invalid the fishing water's sound: an empty name"},
        {"a blank match-found row", [](Sounds& s) { s.match_found = ""; },
         "invalid the match-found sound: an empty name"},
        {"a blank rating chime", [](Sounds& s) { s.rating_chime = " "; },
         "invalid the rating chime: an empty name"},
        {"a blank callout row", [](Sounds& s) { s.callouts.at("assist").row = "  "; },
         "invalid the assist callout's sound: an empty name"},
        {"a loud interface sound", [](Sounds& s) { s.interface.at("controlled").volume = 1.01f; },
         "invalid the controlled interface sound: a volume outside 0–1"},
        {"a map's file name in capitals", [](Sounds& s) { s.map_ambience["Town"] = "t.ogg"; },
         "invalid the Town map's ambience: no map has that file name"},
        {"a map no arena has", [](Sounds& s) { s.map_ambience["dalaran2"] = "d.ogg"; },
         "invalid the dalaran2 map's ambience: no map has that file name"},
        {"a blank map ambience", [](Sounds& s) { s.map_ambience.at("nagrand") = " "; },
         "invalid the nagrand map's ambience: an empty name"},
        {"a prop loop of no number", [](Sounds& s) { s.prop_loops.begin()->second.volume = nan; },
         "invalid the loop of Doodads/Torch.mdx: a volume outside 0–1"},
        {"a blank footstep", [](Sounds& s) { s.footstep = "\t"; },
         "invalid the footstep sound: an empty name"},
        {"a blank ambience", [](Sounds& s) { s.ambience = ""; },
         "invalid the ambience: an empty name"},
        {"a blank music file", [](Sounds& s) { s.music.push_back(" \u2003 "); },
         "invalid the music: an empty name"},
        {"a blank lobby music", [](Sounds& s) { s.lobby_music = " "; },
         "invalid the lobby's music: an empty name"},
    };
    // Each row starts from a new good record; with a shared one the fault of an earlier row would
    // still be there and might be reported instead.
    for (const Fault& row : table) {
        Sounds sounds = good_sounds();
        row.change(sounds);
        EXPECT_EQ(fault_of(std::move(sounds)), row.display) << row.name;
    }
}

TEST(SoundsCheck, CalloutsKeepTheirVolumeAndPitchInBounds) {
    // A volume must be above 0 and at most 16, a pitch from 0.5 to 2 with both ends allowed. The
    // last row breaks both rules, with volume -1 and pitch 9, and shows that the volume is tested
    // first. Numbers are printed in short form, 20 and not 20.0, and the odd values read NaN and
    // inf.
    const struct {
        float volume;
        float pitch;
        std::string_view display;
    } table[] = {
        {16.0f, 2.0f, "passed"},
        {0.001f, 0.5f, "passed"},
        {20.0f, 1.0f, "invalid the danger callout's sound: volume 20 (above 0, at most 16)"},
        {16.5f, 1.0f, "invalid the danger callout's sound: volume 16.5 (above 0, at most 16)"},
        {0.0f, 1.0f, "invalid the danger callout's sound: volume 0 (above 0, at most 16)"},
        {nan, 1.0f, "invalid the danger callout's sound: volume NaN (above 0, at most 16)"},
        {1.0f, 2.5f, "invalid the danger callout's sound: pitch 2.5 (0.5 to 2)"},
        {1.0f, 0.4f, "invalid the danger callout's sound: pitch 0.4 (0.5 to 2)"},
        {1.0f, std::numeric_limits<float>::infinity(),
         "invalid the danger callout's sound: pitch inf (0.5 to 2)"},
        {-1.0f, 9.0f, "invalid the danger callout's sound: volume -1 (above 0, at most 16)"},
    };
    for (const auto& row : table) {
        Sounds sounds = good_sounds();
        // Only the danger callout is replaced; the assist stays valid, so the message must name
        // the danger.
        sounds.callouts.at("danger") = {"MapPing", row.volume, row.pitch};
        EXPECT_EQ(fault_of(std::move(sounds)), row.display) << row.volume << " " << row.pitch;
    }
}

TEST(SoundsCheck, TheFileSoundRuleTestsTheVolumeFirst) {
    // An empty reason marks a row that passes. File sounds may go up to volume 1 only, unlike
    // callouts with their 16. Two rows break both rules, a blank file with NaN and one with 0, and
    // the volume's reason must win.
    const struct {
        FileSound sound;
        std::string_view reason;
    } table[] = {
        {{"a.ogg", 1.0f}, ""},
        {{"  a.ogg ", 0.01f}, ""},
        {{"a.ogg", 0.0f}, "a volume outside 0–1"},
        {{"a.ogg", -0.5f}, "a volume outside 0–1"},
        {{"a.ogg", 1.01f}, "a volume outside 0–1"},
        {{"", nan}, "a volume outside 0–1"},
        {{" ", 0.0f}, "a volume outside 0–1"},
        {{" \t", 0.5f}, "an empty name"},
    };
    for (const auto& row : table) {
        std::expected<FileSound, ContentError> checked = check_file_sound(row.sound, "the test");
        if (row.reason.empty()) {
            // Comparing the result with the plain sound is true only if it holds a value and that
            // value is unchanged, so the file with blanks around it must come back untrimmed.
            EXPECT_EQ(checked, row.sound) << row.sound.file;
        } else {
            // Calling error() on a result that holds a value is undefined, so the test must stop
            // here if the sound was accepted.
            ASSERT_FALSE(checked.has_value()) << row.sound.file << " " << row.sound.volume;
            EXPECT_EQ(checked.error(), make_invalid("the test", row.reason));
        }
    }
}

TEST(SoundsCheck, TheWorldOfWarcraftSoundsNeedTheirRecordsAndNoZero) {
    // The order of the tests differs by kind. For a spell the name comes first: an unknown one
    // with id 0 is told as unknown. For a swing the numbers come first: an unknown name with a
    // crit of 0 is told as sound kit 0.
    const Fault table[] = {
        {"a spell id 0", [](Sounds& s) { s.wow_spells.at("warrior.slam") = 0; },
         "invalid the World of Warcraft sounds of warrior.slam: spell id 0"},
        {"a spell the pack lacks, with id 0", [](Sounds& s) { s.wow_spells["warrior.x"] = 0; },
         "invalid the World of Warcraft sounds of warrior.x: no such spell"},
        {"an aura id 0", [](Sounds& s) { s.wow_auras.at("warrior.bladestorm") = 0; },
         "invalid the World of Warcraft sound of warrior.bladestorm: spell id 0"},
        {"an aura the pack lacks", [](Sounds& s) { s.wow_auras["warrior.slam"] = 1; },
         "invalid the World of Warcraft sound of warrior.slam: no such aura"},
        {"a swing with hit 0", [](Sounds& s) { s.wow_swings.at("druid.cat_form").hit = 0; },
         "invalid the World of Warcraft swing of druid.cat_form: sound kit 0"},
        {"a crit of 0 on a name the pack lacks",
         [](Sounds& s) {
             // A crit of 0 is a fault, while the empty braces in the rows below mean no crit and
             // are allowed.
             s.wow_swings["druid.moonkin"] = {1, 0};
         },
         "invalid the World of Warcraft swing of druid.moonkin: sound kit 0"},
        {"an aura that is no form",
         [](Sounds& s) {
             // The bladestorm is an aura the pack knows, but it has no form, so it gets a reason
             // of its own instead of being called unknown.
             s.wow_swings["warrior.bladestorm"] = {1, {}};
         },
         "invalid the World of Warcraft swing of warrior.bladestorm: not a form: only a form or a "
         "pet swings"},
        {"a spell",
         [](Sounds& s) {
             // The slam is known only as a spell. Swings are looked for among auras and pets, so
             // the name is not found.
             s.wow_swings["warrior.slam"] = {1, {}};
         },
         "invalid the World of Warcraft swing of warrior.slam: no such form or pet"},
        {"an aura and a pet of one name",
         [](Sounds& s) {
             // The name fits both the aura 2 and the pet 1. The check refuses it and does not
             // prefer one of them.
             s.wow_swings["hunter.twin"] = {1, 2};
         },
         "invalid the World of Warcraft swing of hunter.twin: both an aura and a pet"},
    };
    for (const Fault& row : table) {
        Sounds sounds = good_sounds();
        row.change(sounds);
        EXPECT_EQ(fault_of(std::move(sounds)), row.display) << row.name;
    }
}

TEST(SoundsCheck, TheFirstFaultIsReported) {
    const Fault table[] = {
        {"of two classes, the smaller key",
         [](Sounds& s) {
             // Both voices are blank and would give the same reason, so only the name in the
             // message tells which class was looked at first: mage sorts before warrior.
             s.classes.at("warrior").voice = " ";
             s.classes.at("mage").voice = " ";
         },
         "invalid sounds for class mage: an empty name"},
        {"classes before the crit",
         [](Sounds& s) {
             s.classes["monk"] = {"a", "b", {}};
             s.crit = "";
         },
         "invalid sounds for class monk: no such class"},
        {"callouts before the World of Warcraft sounds",
         [](Sounds& s) {
             s.callouts.at("assist").pitch = 3.0f;
             s.wow_spells.at("warrior.slam") = 0;
         },
         "invalid the assist callout's sound: pitch 3 (0.5 to 2)"},
        {"World of Warcraft spells before auras and swings",
         [](Sounds& s) {
             // The three faults are planted in the reverse of the order in which they are checked,
             // and the one planted last must be reported.
             s.wow_swings.at("hunter.wolf").hit = 0;
             s.wow_auras.at("warrior.bladestorm") = 0;
             s.wow_spells["mage.frostbolt"] = 0;
         },
         "invalid the World of Warcraft sounds of mage.frostbolt: spell id 0"},
        {"auras before swings",
         [](Sounds& s) {
             // With the spells left valid, the aura's fault is reached next and hides the swing's.
             s.wow_swings.at("hunter.wolf").hit = 0;
             s.wow_auras.at("warrior.bladestorm") = 0;
         },
         "invalid the World of Warcraft sound of warrior.bladestorm: spell id 0"},
    };
    for (const Fault& row : table) {
        Sounds sounds = good_sounds();
        row.change(sounds);
        EXPECT_EQ(fault_of(std::move(sounds)), row.display) << row.name;
    }
}

TEST(SoundsCheck, OfTwoFaultyCastingLoopsOneIsReported) {
    Sounds sounds = good_sounds();
    // Nothing here fixes which school is visited first, so either message is accepted. The two
    // loops get different faults, which ties each school to its own reason.
    sounds.casting.at(School::Frost).volume = 2.0f;
    sounds.casting.at(School::Fire).file = "";
    const std::string display = fault_of(std::move(sounds));
    EXPECT_TRUE(display == "invalid the Frost casting sound: a volume outside 0–1" ||
                display == "invalid the Fire casting sound: an empty name")
        << display;
}

TEST(SoundsCheck, PropLoopsAreKeptUnderSmallLetters) {
    Sounds sounds = good_sounds();
    // NOTE: 'D' sorts before 'd', so the small-letter key comes later and wins.
    sounds.prop_loops = {{"Doodads/Torch.MDX", {"loud.ogg", 1.0f}},
                         {"doodads/torch.mdx", {"soft.ogg", 0.3f}},
                         {"Props/ÄRCH.mdx", {"arch.ogg", 0.5f}}};
    const ResolvedSounds r = check_sounds(std::move(sounds), pack()).value();
    // Three entries go in and two come out, because the first two paths differ only in capitals
    // and fold to the same key.
    ASSERT_EQ(r.prop_loops.size(), 2u);
    EXPECT_EQ(r.prop_loops.at("doodads/torch.mdx"), (FileSound{"soft.ogg", 0.3f}));
    // In the last path R, C and H become small while the capital umlaut keeps its bytes.
    EXPECT_EQ(r.prop_loops.at("props/Ärch.mdx").file, "arch.ogg");
    // C3 84 is the capital umlaut in UTF-8 and must pass unchanged. A and Z try both ends of the
    // folded range, and the underscore, which lies between Z and a in ASCII, shows that the range
    // stops at Z.
    EXPECT_EQ(lowercase_model_key("A-Z_az\xC3\x84"), "a-z_az\xC3\x84");
}

TEST(SoundsCheck, TheMusicListComesBackUnchanged) {
    // The blank in front of the second file makes a trimmed result differ from the input.
    const std::vector<std::string> music = {"orc1.mp3", " orc2.mp3", "orc3.mp3"};
    EXPECT_EQ(check_music_files(music).value(), music);
    EXPECT_TRUE(check_music_files({}).value().empty());
    // Two of the three files are blank, yet one error comes back, and it names the music as a
    // whole and not the place in the list.
    EXPECT_EQ(check_music_files({"a.mp3", "", "\t"}).error(),
              make_invalid("the music", "an empty name"));
}

TEST(SoundsCheck, ParsingReportsAReadingFaultAndChecksNothing) {
    const std::expected<ResolvedSounds, ContentError> broken =
        parse_sounds("(\n  crit: Some(\"\"),\n  jump: Some((volume: 0.5)),\n)", pack());
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, ContentErrorKind::Parse);
    EXPECT_EQ(fmt_content_error(broken.error()),
              "failed to parse sounds: 3:26: Unexpected missing field named `file` in `FileSound`");

    // The same blank crit in a text that reads well is now refused by the check. The record may be
    // written with its name in front, as here, or without it, as in the next case.
    const std::expected<ResolvedSounds, ContentError> blank =
        parse_sounds("Sounds(crit: Some(\"\"))", pack());
    EXPECT_EQ(fmt_content_error(blank.error()), "invalid the crit sound: an empty name");
    EXPECT_EQ(parse_sounds("(music: [\"a.mp3\"])", pack())->music,
              (std::vector<std::string>{"a.mp3"}));
}

}  // namespace
}  // namespace vornhall::content::sounds
