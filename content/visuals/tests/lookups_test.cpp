/*
 * Asks a parsed `Visuals` record for looks by id, by name and by model path, and checks what comes
 * back when there is nothing to find: a null pointer for a look, 1 for a scale or a walk pace, an
 * empty result for a text. Most tests read the shared record from `looks()`, while ids come from
 * the fixture pack by name. Those ids fit any record parsed against a pack of the same texts,
 * which is what lets one test edit its own pack and still use them.
 */
#include "content/visuals/lookups.hpp"

#include <string>

#include <gtest/gtest.h>

#include "content/tests/support/allocations.hpp"
#include "content/visuals/tests/looks_fixture.hpp"

namespace vornhall::content::visuals {
namespace {
namespace lookups_test {

using namespace testing;

/// A look of every kind, parsed once against the fixture pack.
const Visuals& looks() {
    // Built on the first call and kept for the rest of the run. `value()` throws if the text does
    // not parse, so no test goes on with a partly filled record.
    static const Visuals visuals = parse_looks(R"(Visuals(
        classes: {"seer": (scale: 1.3, icon: Some("wow/interface/icons/classicon_seer.blp"))},
        pets: {"seer.hawk": (scale: 0.6, shot: Some((model: "feather.mdx")))},
        spells: {"seer.cone": (cone: true, icon: Some("cone.blp"))},
        auras: {"seer.marked": (icon: Some("marked.blp"))},
        talents: {"seer.oracle.omen": "wow/interface/icons/spell_omen.blp"},
        traps: {"seer.snare": (model: "snare.mdx")},
        areas: {"seer.sigil": (decal: Some("rune.dds"))},
        callouts: {"danger": "wow/file/137007.blp"},
        walk_pace: {"war3.w3mod/units/orc/shaman/shaman.mdx": 0.6},
    ))")
                                       .value();
    return visuals;
}

// A caller can use the answers without first asking whether any visuals were loaded: a factor of 1
// leaves what it multiplies unchanged.
TEST(VisualsLookups, TheEmptyRecordAnswersNoneAndOne) {
    const Visuals empty;
    EXPECT_EQ(class_visuals(empty, 0), nullptr);
    EXPECT_EQ(class_model_scale(empty, 0), 1.0f);
    EXPECT_EQ(pet_visuals(empty, 0), nullptr);
    EXPECT_EQ(pet_model_scale(empty, 0), 1.0f);
    EXPECT_EQ(spell_visuals(empty, 0), nullptr);
    EXPECT_EQ(aura_visuals(empty, 0), nullptr);
    EXPECT_EQ(trap_visuals(empty, 0), nullptr);
    EXPECT_EQ(area_visuals(empty, 0), nullptr);
    EXPECT_EQ(walk_pace_of(empty, "war3.w3mod/units/orc/shaman/shaman.mdx"), 1.0f);
    EXPECT_FALSE(find_callout_text(empty, "danger"));
    EXPECT_FALSE(find_talent_text(empty, "seer.oracle.omen"));
}

// A scale of 0.0 is refused, and one refused value costs the whole text: there is no partial
// record, so the caller falls back to an empty one. The class id is a real one here, which shows
// that the fallback does not depend on the id being unknown.
TEST(VisualsLookups, AFailedParseLeavesTheCallerTheEmptyAnswers) {
    const std::expected<Visuals, ContentError> failed =
        parse_looks(R"((classes: {"seer": (scale: 0.0)}))");
    ASSERT_FALSE(failed);
    const Visuals plain = failed.value_or(Visuals{});
    EXPECT_EQ(class_visuals(plain, class_id("seer")), nullptr);
    EXPECT_EQ(class_model_scale(plain, class_id("seer")), 1.0f);
    EXPECT_EQ(walk_pace_of(plain, "a.mdx"), 1.0f);
}

TEST(VisualsLookups, AnswerByIdAndName) {
    const Visuals& v = looks();
    EXPECT_EQ(class_model_scale(v, class_id("seer")), 1.3f);
    EXPECT_EQ(class_visuals(v, class_id("seer"))->icon, "wow/interface/icons/classicon_seer.blp");
    EXPECT_EQ(class_model_scale(v, 1), 1.0f);
    EXPECT_EQ(pet_model_scale(v, pet_id("seer.hawk")), 0.6f);
    // The bear is a pet of the pack, or `pet_id` would fail the test, but the text gives it no
    // look. A known id without an entry is therefore answered like an empty record.
    EXPECT_EQ(pet_model_scale(v, pet_id("seer.bear")), 1.0f);
    EXPECT_EQ(pet_visuals(v, pet_id("seer.hawk"))->shot->model, "feather.mdx");
    EXPECT_EQ(pet_visuals(v, pet_id("seer.bear")), nullptr);
    ASSERT_NE(spell_visuals(v, spell_id("seer.cone")), nullptr);
    // The text says only `cone: true`, so the radius of 10 is filled in while parsing and not read
    // from the text.
    EXPECT_EQ(spell_visuals(v, spell_id("seer.cone"))->cone->radius, 10.0f);
    EXPECT_EQ(spell_visuals(v, spell_id("seer.bolt")), nullptr);
    EXPECT_EQ(aura_visuals(v, aura_id("seer.marked"))->icon, "marked.blp");
    EXPECT_EQ(trap_visuals(v, trap_id("seer.snare"))->model.model, "snare.mdx");
    EXPECT_EQ(area_visuals(v, area_id("seer.sigil"))->decal, "rune.dds");
    EXPECT_EQ(area_visuals(v, area_id("seer.gateway")), nullptr);

    EXPECT_EQ(find_callout_text(v, "danger"), "wow/file/137007.blp");
    // Names must match in full: "dangerous" merely starts with a known name, and "omen" further
    // down is just the last part of one.
    EXPECT_FALSE(find_callout_text(v, "dangerous"));
    EXPECT_EQ(find_talent_text(v, "seer.oracle.omen"), "wow/interface/icons/spell_omen.blp");
    EXPECT_FALSE(find_talent_text(v, "seer.augur.a1"));
    EXPECT_FALSE(find_talent_text(v, "omen"));
}

// Paths are compared character by character. A capital letter, backslashes or a leading space each
// miss the entry and give 1.0 in place of 0.6, with no error to point at the mismatch.
TEST(VisualsLookups, WalkPacesMatchThePathExactly) {
    const Visuals& v = looks();
    EXPECT_EQ(walk_pace_of(v, "war3.w3mod/units/orc/shaman/shaman.mdx"), 0.6f);
    EXPECT_EQ(walk_pace_of(v, "war3.w3mod/units/orc/Shaman/shaman.mdx"), 1.0f);
    EXPECT_EQ(walk_pace_of(v, "war3.w3mod\\units\\orc\\shaman\\shaman.mdx"), 1.0f);
    EXPECT_EQ(walk_pace_of(v, " war3.w3mod/units/orc/shaman/shaman.mdx"), 1.0f);
}

// The text in `looks()` has no entry for this aura, so its icon has to come from the other inputs
// of the parse, the pack and the fish text.
TEST(VisualsLookups, AFishsWellFedAuraShowsItsIcon) {
    const AuraVisuals* look = aura_visuals(looks(), aura_id("zizor.well_fed_mudfin"));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->icon, "wow/interface/icons/inv_misc_fish_05.blp");
}

// Entries for a kit that the pack lists as left out do not make the parse fail; they are dropped.
// The test needs a pack of its own because it changes `left_out_kits`, and the shared pack is
// const.
TEST(VisualsLookups, ASpellOfALeftOutKitHasNoLook) {
    Pack pack = make_looks_pack();
    pack.left_out_kits = {"seer"};
    const Visuals visuals =
        parse_looks(R"((spells: {"seer.cone": (cone: true), "seer.bolt": (nova: true)}))", pack)
            .value();
    EXPECT_EQ(spell_visuals(visuals, spell_id("seer.cone")), nullptr);
    EXPECT_EQ(spell_visuals(visuals, spell_id("seer.bolt")), nullptr);
}

TEST(VisualsLookups, NoLookupAllocates) {
    const Visuals& v = looks();
    const Visuals empty;
    const std::string shaman = "war3.w3mod/units/orc/shaman/shaman.mdx";
    const SpellId cone = spell_id("seer.cone");
    const AuraId marked = aura_id("seer.marked");
    const TrapId snare = trap_id("seer.snare");
    const AreaId sigil = area_id("seer.sigil");
    const ClassId seer = class_id("seer");
    const PetId hawk = pet_id("seer.hawk");
    float sum = 0.0f;
    std::size_t found = 0;
    // Counting starts only after the ids, the path string and the shared record exist, because
    // building those may allocate. Moving any of that setup below this line would spoil the count.
    content::testing::AllocationCount allocations;
    for (const Visuals* visuals : {&v, &empty}) {
        found += class_visuals(*visuals, seer) != nullptr;
        sum += class_model_scale(*visuals, seer);
        found += pet_visuals(*visuals, hawk) != nullptr;
        sum += pet_model_scale(*visuals, hawk);
        found += spell_visuals(*visuals, cone) != nullptr;
        found += aura_visuals(*visuals, marked) != nullptr;
        found += trap_visuals(*visuals, snare) != nullptr;
        found += area_visuals(*visuals, sigil) != nullptr;
        sum += walk_pace_of(*visuals, shaman);
        // This literal is too long for a string's internal buffer, so a lookup that turned its
        // argument into a `std::string` would show up in the count.
        sum += walk_pace_of(*visuals, "war3.w3mod/units/a/path/long/enough/to/leave/any/small/"
                                      "string/buffer/behind.mdx");
        found += find_callout_text(*visuals, "danger").has_value();
        found += find_talent_text(*visuals, "seer.oracle.omen").has_value();
    }
    EXPECT_EQ(allocations.count(), 0u);
    // The full record answers all eight look and text lookups and the empty one answers none, so 8
    // + 0.
    EXPECT_EQ(found, 8u);
    // The full record adds 1.3, 0.6, 0.6 and 1.0 for the unknown path, the empty one four times
    // 1.0. The terms stand in the order of the loop's additions, so both sides round alike and can
    // be compared exactly.
    EXPECT_EQ(sum, 1.3f + 0.6f + 0.6f + 1.0f + 1.0f + 1.0f + 1.0f + 1.0f);
}

}  // namespace lookups_test
}  // namespace
}  // namespace vornhall::content::visuals
