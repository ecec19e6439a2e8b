/*
 * Builds whole packs from source texts and checks the ids, the order of the checks, the exact
 * error messages and the content hash. Most tests take the fixture sources, break one thing in the
 * rules text or the class record, and compare the build's outcome with a message or "ok". Where a
 * case breaks two things at once, it pins down which check comes first. The last test builds the
 * game's own content instead of the fixture.
 */
#include "content/pack/build.hpp"

#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"
#include "content/pack/tests/build_fixture.hpp"
#include "content/records/rules.hpp"

namespace vornhall::content {
namespace {

using test_pack::build_outcome;
using test_pack::Sources;
using test_pack::with_class;

/// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // A missing `from` fails the test. Without that, a reworded fixture would leave the text
    // unedited, and the cases that expect "ok" would still pass.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Edits the rules as text and not as a record, so a case can hold what a typed record would not
// show, such as a field left out.
Sources with_rules(std::string_view from, std::string_view to) {
    Sources sources;
    sources.rules = replaced(sources.rules, from, to);
    return sources;
}

// Ids are positions in the pack's lists, so this test fixes the order in which the build registers
// things. Moving a registration step changes these numbers.
TEST(BuildPack, FixtureContentBuildsWithIdsInRegistrationOrder) {
    const Sources sources;
    const auto pack = sources.build();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    ASSERT_EQ(pack->classes.size(), 1u);
    EXPECT_EQ(pack->maps.size(), 8u);
    EXPECT_EQ(find_class_by_name(*pack, "warden"), ClassId{0});

    // Utilities first among the spells, then the class's spells in their order.
    ASSERT_EQ(pack->utilities, (std::vector<SpellId>{0, 1, 2, 3, 4}));
    // The five utilities take ids 0 to 4, which is why the class's first spell gets 5.
    EXPECT_EQ(pack->spells[0].id, "zizor.bandage");
    EXPECT_EQ(find_spell_id(*pack, "warden.strike"), SpellId{5});

    // Utility auras, then the class's auras; the fish auras after every other.
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.sprinting"), AuraId{0});
    // The utility auras end at id 2, so the class's first aura follows at 3.
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.well_fed"), AuraId{2});
    EXPECT_EQ(find_aura_by_name(*pack, "warden.chilled"), AuraId{3});
    // Looking each aura up by name must lead back to its own position. Two auras sharing a name
    // would break this for one of them.
    for (std::size_t i = 0; i < pack->auras.size(); ++i) {
        EXPECT_EQ(find_aura_by_name(*pack, pack->auras[i].id), static_cast<AuraId>(i));
    }

    // Pets, summons and totems share one id space; only the totem is in `totems`.
    EXPECT_EQ(find_pet_by_name(*pack, "warden.wolf"), PetId{0});
    // The ghoul and the totem carry on the numbering the wolf began, so one `PetId` is enough to
    // tell them apart.
    EXPECT_EQ(find_pet_by_name(*pack, "warden.ghoul"), PetId{1});
    EXPECT_EQ(find_pet_by_name(*pack, "warden.healing_totem"), PetId{2});
    EXPECT_EQ(pack->totems, (std::unordered_set<PetId>{2}));
    // The totem sits in the same list as the pets but has a single point of health and is skipped
    // by tab targeting, unlike the wolf.
    EXPECT_EQ(pack->pets[2].health, 1u);
    EXPECT_EQ(pack->pets[2].move_speed, 1.0f);
    EXPECT_FALSE(pack->pets[2].tab_target);
    EXPECT_TRUE(pack->pets[0].tab_target);

    // Areas number from 0 in a space of their own. The trap holds the id of the area it leaves,
    // here the second one.
    EXPECT_EQ(pack->area_ids.at("warden.consecration"), AreaId{0});
    EXPECT_EQ(pack->traps[0].area, AreaId{1});

    const ClassEntry& warden = pack->classes[0];
    // The opener is written as a local name and kept as a spell id.
    EXPECT_EQ(warden.opener, find_spell_id(*pack, "warden.ambush"));
    ASSERT_EQ(warden.specs.size(), 2u);
    const Spec& guardian = warden.specs[0];
    EXPECT_EQ(guardian.id, "warden.guardian");
    ASSERT_EQ(guardian.talents.size(), 5u);
    // A talent's id carries both class and spec, so two specs can use the same local name.
    EXPECT_EQ(guardian.talents[0][0].id, "warden.guardian.keen_edge");
    // `replaces` stays text, with the prefix added: a replaced id must no longer belong to a
    // talent, so there is nothing to point to.
    EXPECT_EQ(guardian.talents[3][2].replaces,
              (std::vector<std::string>{"warden.guardian.old_frenzy"}));
    // Each swap is a pair of the old spell and the new one, in that order.
    ASSERT_EQ(guardian.swaps.size(), 1u);
    EXPECT_EQ(pack->spells[guardian.swaps[0].first].id, "warden.frost_bolt");
    EXPECT_EQ(pack->spells[guardian.swaps[0].second].id, "warden.ice_shard");
    const TalentEffect& frenzied = guardian.talents[2][2].effects.at(0);
    ASSERT_TRUE(frenzied.trigger.has_value());
    // 150 ticks are 5 s at 30 ticks a second.
    EXPECT_EQ(frenzied.trigger->cooldown, Ticks{150});
    EXPECT_EQ(warden.specs[1].pet.kind, SpecPet::Kind::NoPet);

    // The pack's hash is that of the source texts alone, so it can be worked out without building.
    EXPECT_EQ(pack->content_hash, content_fingerprint(sources.view().sources));
}

// The three `global_cooldown` cases show the order. At 0.01 s it rounds to no ticks and also falls
// below the floor of 1.0, yet its own error is the one reported; at -1 the refusal of negative
// seconds comes before both.
TEST(BuildPack, RulesChecksInTheirOrder) {
    // Each edit is the text to find and its replacement. The old value is part of what is searched
    // for, so changing a number in the fixture rules makes `replaced` fail here. NaN counts as out
    // of range, though it is neither below 0 nor above 1.
    const std::pair<std::pair<std::string_view, std::string_view>, std::string_view> cases[] = {
        {{"global_cooldown: 1.5", "global_cooldown: 0.01"},
         "invalid rules: global_cooldown must be positive"},
        {{"global_cooldown_floor: 1.0", "global_cooldown_floor: 2.0"},
         "invalid rules: global_cooldown_floor must be positive and no longer than "
         "global_cooldown"},
        {{"global_cooldown: 1.5", "global_cooldown: -1.0"},
         "invalid rules: global_cooldown: -1 must be non-negative"},
        {{"dampening_step: 0.01", "dampening_step: 1.5"},
         "invalid rules: dampening_step must be in [0, 1]"},
        {{"dampening_initial: 0.05", "dampening_initial: NaN"},
         "invalid rules: dampening_initial must be in [0, 1]"},
        {{"dampening_every: 10.0", "dampening_every: 0.0"},
         "invalid rules: dampening_every must be positive"},
        {{"crit_multiplier: 1.5", "crit_multiplier: 0.9"},
         "invalid rules: crit_multiplier must be at least 1"},
        {{"dodge_refund: 0.8", "dodge_refund: 1.1"},
         "invalid rules: dodge_refund must be in [0, 1]"},
        {{"channel_pushback: 0.25", "channel_pushback: -0.1"},
         "invalid rules: channel_pushback must be in [0, 1]"},
        {{"preparation: 40.0", "preparation: -1.0"},
         "invalid rules: preparation: -1 must be non-negative"},
        {{"time_limit: 1200.0", "time_limit: 200000000.0"},
         "invalid rules: time_limit: 200000000 s is too long"},
        // The bounds are inclusive.
        {{"dampening_initial: 0.05", "dampening_initial: 1.0"}, "ok"},
        {{"dodge_refund: 0.8", "dodge_refund: 0.0"}, "ok"},
        {{"crit_multiplier: 1.5", "crit_multiplier: 1.0"}, "ok"},
    };
    // Each case starts from fresh sources. The replacement text is printed on failure, since it
    // names both the field and the value tried.
    for (const auto& [edit, expected] : cases) {
        EXPECT_EQ(build_outcome(with_rules(edit.first, edit.second)), expected) << edit.second;
    }
}

// Compares just the start of each message, the part that names the source; the reader's own
// wording follows it.
TEST(BuildPack, ReadingFailuresNameTheirSource) {
    // Takes out a whole line: a required field that is absent is a reading failure, not a default.
    EXPECT_TRUE(build_outcome(with_rules("    pushback_hits: 2,\n", ""))
                    .starts_with("failed to parse rules: "));

    Sources bad_map;
    // A map carries no name in its broken text, so the message takes it from the list of built-in
    // names. Index 1 is `ruins`.
    bad_map.maps[1] = "(";
    EXPECT_TRUE(build_outcome(bad_map).starts_with("failed to parse ruins: "));

    Sources bad_class;
    // The closing parenthesis is missing. The message speaks of a class in general and not of
    // `warden.ron`.
    bad_class.classes[0].second = "(id: \"warden\"";
    EXPECT_TRUE(build_outcome(bad_class).starts_with("failed to parse class: "));
}

// Starts with rules, a map and a class all broken, then repairs them one at a time to uncover the
// next error.
TEST(BuildPack, EarlierStepsHideLaterErrors) {
    // The rules can be read here but break a check, which shows that they are checked, not merely
    // read, before the first map is parsed.
    Sources sources = with_rules("global_cooldown: 1.5", "global_cooldown: 0.01");
    sources.maps[0] = "(";
    sources.classes[0].second = "(";
    EXPECT_EQ(build_outcome(sources), "invalid rules: global_cooldown must be positive");

    // With the rules whole again, the broken map at index 0 comes to light, ahead of the class.
    sources.rules = Sources().rules;
    EXPECT_TRUE(build_outcome(sources).starts_with("failed to parse nagrand: "));

    sources.maps = Sources().maps;
    EXPECT_TRUE(build_outcome(sources).starts_with("failed to parse class: "));
}

// The list may be missing from the text altogether, which must read the same as an empty one.
TEST(BuildPack, RulesWithoutUtilityAurasReadAsNone) {
    ron::Result<RulesFile> rules = read_rules_file(testing::fixture_rules_text());
    ASSERT_TRUE(rules.has_value());
    rules->utility_auras.clear();
    // These two utilities leave together with the auras. At least three of the five stay, above
    // the minimum of two.
    std::erase_if(rules->utilities, [](const SpellDef& spell) {
        return spell.id == "sprint" || spell.id == "barrier";
    });
    ron::Writer writer;
    write_value(writer, *rules);
    std::string text = writer.take();
    // The writer still puts the empty list in the text, so the field itself has to be cut out. The
    // assertion catches a change in how the writer spells it; otherwise the test would go on with
    // the field present.
    const std::size_t at = text.find("utility_auras:[],");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, std::string_view("utility_auras:[],").size());
    Sources sources;
    sources.rules = text;
    EXPECT_EQ(build_outcome(sources), "ok");
}

// Each case edits the class record and expects the whole message. The id in a message is that of
// the record at fault: the class, a spec, a talent, a pet, an area, a trap or an aura.
TEST(BuildPack, BrokenClassRecordsFailWithTheirExactText) {
    using Edit = std::function<void(ClassFile&)>;
    const std::pair<Edit, std::string_view> cases[] = {
        {[](ClassFile& f) { f.auras.push_back(f.auras[0]); },
         "invalid warden.chilled: duplicate id"},
        {[](ClassFile& f) {
             // Two faults at once: health is checked before the radius, so the negative radius
             // goes unmentioned.
             f.pets[0].health = 0;
             f.pets[0].radius = -1.0f;
         },
         "invalid warden.wolf: health must be positive"},
        {[](ClassFile& f) { f.pets[0].abilities[0].use = pet_use::OnHurtAlly{0.5f}; },
         "invalid warden.wolf: warden.bite: a pet's ability costs nothing, isn't about pets, and "
         "is aimed as it's used (OnHurtAlly { below: 0.5 })"},
        {[](ClassFile& f) { f.pets[0].abilities[1].use = pet_use::OnHurtAlly{1.0f}; },
         "invalid warden.wolf: warden.howl: a pet's ability costs nothing, isn't about pets, and "
         "is aimed as it's used (OnHurtAlly { below: 1.0 })"},
        {[](ClassFile& f) { f.pets[0].abilities[0].spell.cost = 5.0f; },
         "invalid warden.wolf: warden.bite: a pet's ability costs nothing, isn't about pets, and "
         "is aimed as it's used (OnTarget)"},
        {[](ClassFile& f) { f.pets[0].passives = {"chilled"}; },
         "invalid warden.wolf: its passive warden.chilled is harmful"},
        {[](ClassFile& f) {
             // A long reach doesn't turn a melee swing into a shot, so 20 is refused for a totem
             // too.
             AutoAttackDef melee;
             melee.damage = 10.0f;
             melee.interval = 1.0f;
             melee.range = 20.0f;
             f.totems[0].auto_attack = melee;
         },
         "invalid warden.healing_totem: a totem never moves: its attack is a shot"},
        {[](ClassFile& f) { f.totems[0].passives.clear(); },
         "invalid warden.healing_totem: a totem shoots, or does something by its passives"},
        {[](ClassFile& f) { f.areas[0].duration = 0.01f; },
         "invalid warden.consecration: an area lasts a while, and acts every so often"},
        {[](ClassFile& f) {
             // Both values are bad. The negative interval fails when seconds are turned into
             // ticks, before the rule about how long an area lasts is reached.
             f.areas[0].interval = -1.0f;
             f.areas[0].duration = 0.01f;
         },
         "invalid warden.consecration: interval: -1 must be non-negative"},
        {[](ClassFile& f) {
             // With `aura` gone and `owner_aura` in its place, the area no longer reaches enemies,
             // so `once` has nothing to apply to.
             f.areas[0].aura.reset();
             f.areas[0].owner_aura = "ward";
             f.areas[0].once = "tar";
         },
         "invalid warden.consecration: only an area that reaches enemies has `once`"},
        {[](ClassFile& f) {
             // A gateway allows one pair at a time, which `many` contradicts.
             f.areas[0].gateway = true;
             f.areas[0].many = true;
         },
         "invalid warden.consecration: a gateway only carries its side across, and locks them out "
         "after: no other auras, no totem, one pair at a time"},
        {[](ClassFile& f) { f.areas.push_back(f.areas[0]); },
         "invalid warden.consecration: duplicate id"},
        {[](ClassFile& f) { f.traps[0].arm = 30.0f; },
         "invalid warden.tar_trap: a trap lasts longer than it takes to arm"},
        {[](ClassFile& f) { f.traps[0].area.reset(); },
         "invalid warden.tar_trap: a trap does something to who springs it, or leaves an area"},
        {[](ClassFile& f) {
             // The recipient is allowed for a trap, but healing whoever springs it is not.
             f.traps[0].effects.push_back(
                 EffectDef{.to = recipients::Target{}, .effect = effect_kind::Heal{10.0f}});
         },
         "invalid warden.tar_trap: a trap puts an aura on or deals damage to the enemy that "
         "springs it (`to: Target`) or those around it (`EnemiesNearTarget`), or lays an area or "
         "summons where it stands (`to: Target`)"},
        {[](ClassFile& f) { f.specs[0].talents.pop_back(); },
         "invalid warden.guardian: 4 rows of talents; a spec has 5"},
        {[](ClassFile& f) { f.specs[0].talents[1].pop_back(); },
         "invalid warden.guardian: row 2 has 2 talents; a row has 3"},
        {[](ClassFile& f) { f.specs[0].talents[0][0].effects = {talent_effect::Crit{0.0f}}; },
         "invalid warden.guardian.keen_edge: a chance change 0 must be non-zero and within [-1, "
         "1]"},
        {[](ClassFile& f) {
             // The change isn't zero in seconds, but 0.01 s is 0.3 of a tick and rounds to 0. The
             // message shows the seconds as written.
             f.specs[0].talents[1][1].effects = {
                 talent_effect::Spell{"rime", spell_change::Cooldown{0.01f}}};
         },
         "invalid warden.guardian.quick_rime: a change of 0.01 s must be non-zero and under a few "
         "hours"},
        {[](ClassFile& f) {
             // The chance is 0 and the effects are gone; the chance is reported first. The next
             // case keeps the chance and gets the message about effects.
             auto& trigger = std::get<talent_effect::Trigger>(f.specs[0].talents[2][2].effects[0]);
             trigger.trigger.chance = 0.0f;
             trigger.trigger.effects.clear();
         },
         "invalid warden.guardian.frenzied: trigger chance 0 must be in (0, 1]"},
        {[](ClassFile& f) {
             std::get<talent_effect::Trigger>(f.specs[0].talents[2][2].effects[0])
                 .trigger.effects.clear();
         },
         "invalid warden.guardian.frenzied: a trigger needs effects"},
        {[](ClassFile& f) { f.specs[0].talents[1][0].id = "keen_edge"; },
         "invalid warden.guardian.keen_edge: duplicate talent id"},
        {[](ClassFile& f) { f.specs[0].talents[3][2].replaces = {"keen_edge"}; },
         "invalid warden.guardian.deep_frenzy: warden.guardian.keen_edge is still a talent, or "
         "replaced twice"},
        {[](ClassFile& f) { f.specs[0].talents[3][2].replaces = {"deep_frenzy"}; },
         "invalid warden.guardian.deep_frenzy: it can't replace deep_frenzy: another talent's "
         "local id"},
        {[](ClassFile& f) { f.specs[0].always.push_back(talent_effect::Crit{0.1f}); },
         "invalid warden.guardian: a spec's own changes are to spells and auras, swaps, stealth's, "
         "passives                          (its own or its pet's), or triggers"},
        {[](ClassFile& f) { f.specs[0].starting_bar->pop_back(); },
         "invalid warden.guardian: a starting bar of 7 spells; a bar holds 8"},
        {[](ClassFile& f) { (*f.specs[0].starting_bar)[7] = "glacier"; },
         "invalid warden.guardian: glacier on the starting bar is neither the class's nor the "
         "spec's"},
        {[](ClassFile& f) { (*f.specs[0].starting_bar)[7] = "strike"; },
         "invalid warden.guardian: strike is on the starting bar twice"},
        {[](ClassFile& f) { f.specs[0].pet = spec_pet::Own{"bear"}; },
         "invalid warden.guardian: warden.bear isn't one of the class's pets"},
        {[](ClassFile& f) { f.specs[0].spells.push_back(f.specs[0].spells[0]); },
         "invalid warden.ward: duplicate id"},
        {[](ClassFile& f) {
             // The spec has two spells of its own, so four more make 6. That is over the usual
             // limit of 4, and the higher limit of 6 is for spells that are all cast in forms.
             for (int i = 0; i < 4; ++i) {
                 f.specs[0].spells.push_back(
                     test_pack::second_spec_spell("extra_" + std::to_string(i), School::Frost));
             }
         },
         "invalid warden.guardian: 6 spells and 0 swapped in; a spec adds 2 to 4 (up to 6, all "
         "cast in forms)"},
        {[](ClassFile& f) { test_pack::spell_in(f.spells, "ambush").conditions.clear(); },
         "invalid warden: the opener ambush must be cast from stealth"},
        {[](ClassFile& f) { f.specs[1].opener = "mend"; },
         "invalid warden.mender: the opener mend must be one of its spells"},
        {[](ClassFile& f) {
             // A spell that needs its caster to lack `ward` makes that aura a lockout. The failure
             // therefore names `ward`, though the edit was to `rime`.
             test_pack::spell_in(f.spells, "rime").conditions = {
                 condition::CasterLacksAura{"ward"}};
         },
         "invalid warden.ward: a lockout its bearer could right-click off: mark it "
         "`cancellable: false`"},
    };
    // `with_class` reads the fixture anew for each case, so edits don't add up.
    for (const auto& [edit, expected] : cases) {
        EXPECT_EQ(build_outcome(with_class(edit)), expected);
    }
}

// Covers the lower bound on the number of utilities, and the rule that a class must be able to use
// those its heroes start with.
TEST(BuildPack, UtilitiesNumberTwoTo255AndSuitEveryClass) {
    ron::Result<RulesFile> rules = read_rules_file(testing::fixture_rules_text());
    ASSERT_TRUE(rules.has_value());
    // Writes the edited rules back to text, so these cases pass through the reader like any
    // others.
    const auto outcome = [](const RulesFile& file) {
        ron::Writer writer;
        write_value(writer, file);
        Sources sources;
        sources.rules = writer.take();
        return build_outcome(sources);
    };
    RulesFile one = *rules;
    one.utilities.resize(1);
    EXPECT_EQ(outcome(one), "invalid rules: between 2 and 255 utilities");

    RulesFile rage = *rules;
    // `sprint` now grants Focus, a resource the warden doesn't use. The error names the utility
    // and the class that can't use it.
    rage.utilities[1].effects.push_back(
        EffectDef{.to = recipients::Caster{},
                  .effect = effect_kind::Gain{.resource = ResourceKind::Focus, .amount = 10.0f}});
    EXPECT_EQ(outcome(rage),
              "invalid zizor.sprint: every hero starts with it, and warden can't use it");

    // A third utility is never tested against the classes.
    RulesFile third = *rules;
    // The same effect that fails at index 1 passes at index 2.
    third.utilities[2].effects.push_back(
        EffectDef{.to = recipients::Caster{},
                  .effect = effect_kind::Gain{.resource = ResourceKind::Focus, .amount = 10.0f}});
    EXPECT_EQ(outcome(third), "ok");
}

// The hash covers the bytes of every source, the class files' names and their order.
TEST(BuildPack, ContentHashChangesWithEveryByteAndClassOrder) {
    Sources sources;
    // This text is no complete class, which doesn't matter: the fingerprint is taken from the
    // bytes without reading them as records. A second class is needed for the swap further down.
    sources.classes.emplace_back("second.ron", "(id: \"second\")");
    const std::uint64_t base = content_fingerprint(sources.view().sources);

    // Edits a copy, so each change is measured against the same `base`.
    const auto changed = [&](auto&& edit) {
        Sources copy = sources;
        edit(copy);
        return content_fingerprint(copy.view().sources) != base;
    };
    // Flipping the lowest bit of one byte is the smallest change there is. The bytes lie at
    // different places: the end of the rules, inside the fish text, the start of the last map and
    // inside the class.
    EXPECT_TRUE(changed([](Sources& s) { s.rules.back() ^= 1; }));
    EXPECT_TRUE(changed([](Sources& s) { s.fish[100] ^= 1; }));
    EXPECT_TRUE(changed([](Sources& s) { s.maps[7][0] ^= 1; }));
    EXPECT_TRUE(changed([](Sources& s) { s.classes[0].second[10] ^= 1; }));
    // The file's name alone changes here, not a byte of its text.
    EXPECT_TRUE(changed([](Sources& s) { s.classes[1].first = "other.ron"; }));
    EXPECT_TRUE(changed([](Sources& s) { std::swap(s.classes[0], s.classes[1]); }));
    // The control case: an unedited copy has the same hash although its strings lie elsewhere in
    // memory, so the hash depends on content and not on addresses.
    EXPECT_FALSE(changed([](Sources&) {}));
}

// Adds a template for the common rarity to the rules, then tells it apart from the auras made for
// single fish.
TEST(BuildPack, FishAurasComeLastFromTheirRarityTemplates) {
    Sources sources = with_rules(
        "    utility_auras: [\n",
        "    utility_auras: [\n"
        "        (id: \"well_fed_common\", name: \"Well Fed\", duration: 600.0, harmful: false, "
        "modifiers: []),\n");
    const auto pack = sources.build();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    const AuraId common = find_aura_by_name(*pack, "zizor.well_fed_common").value();
    // The template was inserted at the head of the list, so it takes id 0 and pushes the other
    // utility auras back by one.
    EXPECT_EQ(common, AuraId{0});
    // The template has a rarity, 0 for common, but no fish name, since it stands for a whole
    // rarity and not for one fish.
    EXPECT_EQ(well_fed_fish_rarity(*pack, common), 0);
    EXPECT_FALSE(well_fed_fish_name(*pack, common).has_value());
    // Every aura after the class's is a fish's, in the fish text's order.
    const AuraId first_fish =
        static_cast<AuraId>(find_aura_by_name(*pack, "warden.pack_bond").value() + 1);
    // Without this the loop would pass without testing anything if no fish aura had been made.
    ASSERT_LT(first_fish, pack->auras.size());
    for (std::size_t id = first_fish; id < pack->auras.size(); ++id) {
        EXPECT_TRUE(pack->auras[id].id.starts_with("zizor.well_fed_")) << pack->auras[id].id;
        EXPECT_TRUE(well_fed_fish_name(*pack, static_cast<AuraId>(id)).has_value());
        // Fish auras must be found by name like the others, so their generated ids have to be
        // unique.
        EXPECT_EQ(find_aura_by_name(*pack, pack->auras[id].id), static_cast<AuraId>(id));
    }
}

// Shows how far the check on spells about pets reaches: it looks at the class's innate spells but
// not at a spec's.
TEST(BuildPack, AClassWithoutPetsHasNoSpellAboutOne) {
    const auto without_pets = [](ClassFile& file) {
        file.pets.clear();
        // This talent changes along with the pets. The second case below then builds, so nothing
        // else in the class still depends on one.
        file.specs[1].talents[4][1].effects = {talent_effect::Crit{0.02f}};
    };
    EXPECT_EQ(build_outcome(with_class(without_pets)),
              "invalid warden.pet_attack: it's about a pet, and the class has none");

    // A spec's innate spells are not walked.
    EXPECT_EQ(build_outcome(with_class([&](ClassFile& file) {
                  without_pets(file);
                  // Moves `pet_attack` from the class to the spec. It is copied before it is
                  // erased, as the lookup needs it to be still in the class's list.
                  file.specs[0].innate.push_back(test_pack::spell_in(file.innate, "pet_attack"));
                  std::erase_if(file.innate,
                                [](const SpellDef& spell) { return spell.id == "pet_attack"; });
              })),
              "ok");
}

// Builds the shipped content, so a mistake in any class file fails here with its message. The
// counts and ids are exact and have to be updated when content is added.
TEST(AssembleBuiltinContent, BuildsTheGamesOwnContentInTheDocumentedOrder) {
    const auto pack = assemble_builtin_content();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    ASSERT_EQ(pack->classes.size(), 10u);
    // The position in this list is the class's id, so a new class anywhere but at the end
    // renumbers those after it.
    const char* const order[] = {"warrior", "mage",    "priest", "rogue",  "hunter",
                                 "paladin", "warlock", "druid",  "shaman", "death_knight"};
    for (std::size_t i = 0; i < pack->classes.size(); ++i) {
        EXPECT_EQ(pack->classes[i].id, order[i]);
    }
    // The utilities take the first spell ids, the utility auras the first aura ids, and the
    // warrior's 31 auras follow from 7.
    ASSERT_EQ(pack->utilities.size(), 5u);
    EXPECT_EQ(find_spell_id(*pack, "zizor.medallion"), SpellId(0));
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.recently_bandaged"), AuraId(0));
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.well_fed_legendary"), AuraId(6));
    // A second assembly must give the same hash: nothing in it may depend on the run.
    const auto same = assemble_builtin_content();
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->content_hash, pack->content_hash);
}

}  // namespace
}  // namespace vornhall::content
