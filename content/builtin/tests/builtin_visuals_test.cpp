// The built-in visuals text: it reads and resolves against the built-in pack, gives every
// record of the pack a look, holds its maps to their counts per kit, writes its complete maps
// exactly, and its telling looks come out through the lookups.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "content/builtin/tests/builtin_visuals_fixture.hpp"
#include "content/fishing/well_fed.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::content::builtin_visuals {
namespace {

using visuals::Beam;
using visuals::CheckedGroundLook;
using visuals::Color;
using visuals::Effect;
using visuals::Missile;
using visuals::SpellLook;

// The trailing slash lets `on` join a path straight to it: "abilities/x.mdx" becomes
// "war3.w3mod/abilities/x.mdx". Paths in this file that don't go through `on` are written out in
// full.
constexpr std::string_view wc3 = "war3.w3mod/";

/// An effect of `model` (under the Warcraft III tree) sitting on `attach`, every other field
/// at its default.
Effect on(std::string_view model, std::string_view attach) {
    // Two string views have no `+` of their own, so both parts become strings before they are
    // joined. The fields not named here keep their defaults, so an expected effect built this way
    // also stands for no scale, tint or lift of its own.
    return Effect{.model = std::string(wc3) + std::string(model), .attach = std::string(attach)};
}

// `icon("inv_drink_18")` gives "wow/interface/icons/inv_drink_18.blp". The name goes in as given,
// with no change of case, so it must be spelled exactly as the resolved look holds it.
std::string icon(std::string_view name) {
    return "wow/interface/icons/" + std::string(name) + ".blp";
}

TEST(BuiltinVisuals, ReadAsPlainAsciiAndResolveAgainstTheBuiltInPack) {
    const std::string_view text = builtin_visuals_text();
    // An empty text would pass the byte scan below, since searching an empty range ends at its end
    // at once. The test stops here instead.
    ASSERT_FALSE(text.empty());
    const auto outside = std::ranges::find_if(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast makes a byte above 0x7f compare as a large number where `char` is signed: 0xC3
        // is 195 and fails the first half. A tab (9) and a carriage return (13) fail the second
        // half, and 0x7f fails the first. The newline is the one control character let through.
        return byte > 0x7e || (byte < 0x20 && c != '\n');
    });
    EXPECT_EQ(outside, text.end()) << "a byte that is not printable ASCII at offset "
                                   << (outside - text.begin());

    // The text is resolved here directly and not through `looks()`. That function resolves once
    // for the whole process and reports an error just to the first test that asks, so a later test
    // would see an empty record without the reason. This test shows the error whatever ran before
    // it.
    const std::expected<visuals::Visuals, ContentError> parsed =
        visuals::parse_visuals(text, pack());
    ASSERT_TRUE(parsed.has_value()) << fmt_content_error(parsed.error());
}

// Every spell, aura, class, pet, trap, area and talent of the built-in pack has its look and
// its icon: a record added to the class files without one fails here by name.
TEST(BuiltinVisuals, GiveEveryRecordOfThePackItsLookAndIcon) {
    const visuals::Visuals& v = looks();
    // A record's id is its position in the pack's list, so counting through the list and casting
    // the index visits each id once. The loops below for auras, classes, pets, traps and areas
    // rest on the same rule.
    for (std::size_t id = 0; id < pack().spells.size(); ++id) {
        const SpellLook* look = visuals::spell_visuals(v, static_cast<SpellId>(id));
        // The null check comes first, so a spell without a look is a failed expectation and not a
        // read through a null pointer. Because this is EXPECT and not ASSERT, the loop goes on and
        // one run names all the spells that lack something.
        EXPECT_TRUE(look != nullptr && look->icon) << pack().spells[id].id;
    }
    // The fish's own well-fed auras take their looks from their rarity's.
    for (std::size_t id = 0; id < pack().auras.size(); ++id) {
        const visuals::AuraVisuals* look = visuals::aura_visuals(v, static_cast<AuraId>(id));
        EXPECT_TRUE(look != nullptr && look->icon) << pack().auras[id].id;
    }
    for (std::size_t id = 0; id < pack().classes.size(); ++id) {
        const visuals::ClassVisuals* look = visuals::class_visuals(v, static_cast<ClassId>(id));
        // A class needs both pictures, a portrait and an icon, while spells and auras are asked
        // just for an icon and pets just for a portrait.
        EXPECT_TRUE(look != nullptr && look->portrait && look->icon) << pack().classes[id].id;
        for (const Spec& spec : pack().classes[id].specs) {
            for (const std::vector<Talent>& row : spec.talents) {
                for (const Talent& talent : row) {
                    // Talents are looked up by their text id, such as
                    // "druid.restoration.omen_of_clarity", and not by a number, so the walk goes
                    // through specs and rows just to collect those ids.
                    EXPECT_TRUE(visuals::find_talent_text(v, talent.id)) << talent.id;
                }
            }
        }
    }
    for (std::size_t id = 0; id < pack().pets.size(); ++id) {
        const visuals::PetVisuals* look = visuals::pet_visuals(v, static_cast<PetId>(id));
        EXPECT_TRUE(look != nullptr && look->portrait) << pack().pets[id].id;
    }
    for (std::size_t id = 0; id < pack().traps.size(); ++id) {
        // An entry is enough for a trap, and for an area below: no picture is asked of either.
        // What the entries hold is checked for chosen ones in the last test of the file.
        EXPECT_NE(visuals::trap_visuals(v, static_cast<TrapId>(id)), nullptr)
            << pack().traps[id].id;
    }
    for (std::size_t id = 0; id < pack().areas.size(); ++id) {
        EXPECT_NE(visuals::area_visuals(v, static_cast<AreaId>(id)), nullptr)
            << pack().areas[id].id;
    }
}

/// How many names of `map` belong to each kit.
template <typename Map>
std::map<std::string, std::size_t, std::less<>> per_kit(const Map& map) {
    // The type is the same as `Counts` in the test below, comparator included. Two maps of
    // different comparator types can't be compared with `==`, so both must change together.
    std::map<std::string, std::size_t, std::less<>> counts;
    for (const auto& [name, value] : map) {
        // `operator[]` starts a new kit at 0 before adding one, so a kit with no names has no
        // entry at all. Comparing whole maps therefore catches a wrong number, a kit that vanished
        // and a kit that nobody expected.
        ++counts[std::string(kit_of(name))];
    }
    return counts;
}

TEST(BuiltinVisuals, HoldEveryMapToItsCountPerKit) {
    using Counts = std::map<std::string, std::size_t, std::less<>>;
    // The counts are taken from the text as read, before names are resolved, so they measure what
    // is written and not what the pack accepts. Adding or dropping a name in the text means
    // changing the number of its kit here.
    const visuals::VisualsFile& file = text_file();
    EXPECT_EQ(per_kit(file.spells),
              (Counts{{"death_knight", 35}, {"druid", 36}, {"hunter", 39}, {"mage", 28},
                      {"paladin", 25}, {"priest", 25}, {"rogue", 32}, {"shaman", 41},
                      {"warlock", 34}, {"warrior", 24}, {"zizor", 5}}));
    EXPECT_EQ(per_kit(file.auras),
              (Counts{{"death_knight", 49}, {"druid", 61}, {"hunter", 57}, {"mage", 47},
                      {"paladin", 29}, {"priest", 32}, {"rogue", 53}, {"shaman", 60},
                      {"warlock", 43}, {"warrior", 31}, {"zizor", 7}}));
    // These add up to 25 (4 + 5 + 1 + 10 + 5), the length of the pet list in the key order test,
    // which is compared with the same map. A new pet has to be entered in both places.
    EXPECT_EQ(per_kit(file.pets), (Counts{{"death_knight", 4}, {"hunter", 5}, {"mage", 1},
                                          {"shaman", 10}, {"warlock", 5}}));
    EXPECT_EQ(per_kit(file.traps), (Counts{{"hunter", 4}}));
    EXPECT_EQ(per_kit(file.areas), (Counts{{"death_knight", 4}, {"druid", 1}, {"hunter", 1},
                                           {"mage", 1}, {"rogue", 1}, {"shaman", 3},
                                           {"warlock", 2}}));
    // These three maps are not split by kit, so their plain size is held. The five callouts and
    // the eight paces are the ones spelled out entry by entry in `WriteTheCompleteMapsExactly`.
    EXPECT_EQ(file.classes.size(), 10u);
    EXPECT_EQ(file.callouts.size(), 5u);
    EXPECT_EQ(file.walk_pace.size(), 8u);

    // Fifteen talents for each of the 27 specs: seven classes with three, three with two.
    Counts per_spec;
    for (const auto& [name, path] : file.talents) {
        // Cutting at the last dot leaves class and spec: "death_knight.blood.dancing_rune_weapon"
        // counts under "death_knight.blood". Cutting at the first dot would throw the specs of a
        // class together.
        ++per_spec[name.substr(0, name.rfind('.'))];
    }
    // A spec without a single talent has no entry in `per_spec`, so the loop below would pass over
    // it. The number of specs (7 × 3 + 3 × 2 = 27) catches that case.
    EXPECT_EQ(per_spec.size(), 27u);
    for (const auto& [spec, count] : per_spec) {
        EXPECT_EQ(count, 15u) << spec;
    }
}

TEST(BuiltinVisuals, WriteTheCompleteMapsExactly) {
    const visuals::Visuals& v = looks();
    // The whole table is compared, so an extra callout fails as surely as a missing or changed
    // one. Three entries are named by file number and the other two by icon name, which is why
    // just those go through `icon`.
    EXPECT_EQ(v.callouts, (TextTable<std::string>{
                              {"danger", "wow/file/137007.blp"},
                              {"attack", "wow/file/137008.blp"},
                              {"assist", "wow/file/137004.blp"},
                              {"out_of_mana", icon("inv_drink_18")},
                              {"controlled", icon("spell_frost_stun")},
                          }));
    const std::pair<std::string_view, float> paces[] = {
        {"war3.w3mod/_custom.w3mod/taurendruidcat.mdx", 1.2f},
        {"war3.w3mod/units/creeps/sylvanuswindrunner/sylvanuswindrunner.mdx", 0.95f},
        {"war3.w3mod/units/human/arthaswithsword/arthaswithsword.mdx", 0.9f},
        {"war3.w3mod/units/human/priest/priest.mdx", 0.85f},
        {"war3.w3mod/units/nightelf/druidofthetalon/druidofthetalon.mdx", 0.6f},
        {"war3.w3mod/units/orc/hellscream/hellscream.mdx", 1.2f},
        {"war3.w3mod/units/orc/orcwarlockguldan/orcwarlockguldan.mdx", 0.65f},
        {"war3.w3mod/units/orc/shaman/shaman.mdx", 1.1f},
    };
    // The loop below asks just for the models listed above, so a ninth model in the text would go
    // unseen without this size check.
    EXPECT_EQ(v.walk_pace.size(), std::size(paces));
    for (const auto& [model, pace] : paces) {
        // The comparison is exact, with no tolerance: the looked-up pace has to be the very float
        // that the literal gives. Scaling or recomputing the value on the way would break it even
        // by one last bit.
        EXPECT_EQ(visuals::walk_pace_of(v, model), pace) << model;
    }
    EXPECT_EQ(v.dummy_portrait,
              "war3.w3mod/replaceabletextures/commandbuttons/btnrockgolem.dds");
    EXPECT_EQ(v.dampening_icon, icon("inv_misc_bone_humanskull_01"));
    // The expected record names just the model, so it stands for a thrown trap whose other fields
    // are all at their defaults.
    EXPECT_EQ(
        v.thrown_trap,
        (CheckedGroundLook{.model = "war3.w3mod/abilities/weapons/mortar/mortarmissile.mdx"}));

    // The arena's own kit: the trinket and the four utilities, and their seven auras.
    for (std::string_view name : {"zizor.medallion", "zizor.bandage", "zizor.infuse",
                                  "zizor.hustle", "zizor.healing_tonic"}) {
        // `spell` reports a name that the pack lacks and then gives id 0, so the lookup goes on
        // with the pack's first spell. When both messages appear, the one about the pack is the
        // cause.
        EXPECT_NE(visuals::spell_visuals(v, spell(name)), nullptr) << name;
    }
    for (std::string_view name :
         {"zizor.recently_bandaged", "zizor.hustle", "zizor.well_fed_common",
          "zizor.well_fed_uncommon", "zizor.well_fed_rare", "zizor.well_fed_epic",
          "zizor.well_fed_legendary"}) {
        // The names are sought in the text as read, without an id from the pack. Together with the
        // count of seven for this kit in the test above, they are the complete list of its auras
        // in the text.
        EXPECT_TRUE(text_file().auras.contains(name)) << name;
    }
}

/// Where each of `keys` is first written after `section` in the text, in the given order.
std::vector<std::size_t> places_after(std::string_view section,
                                      std::span<const std::string_view> keys) {
    const std::string_view text = builtin_visuals_text();
    // Searching from the section's start keeps the same name in an earlier map from being taken
    // for this one. If the section is missing, `start` is `npos`, and a search from there finds
    // nothing, so all the keys are reported along with the section.
    const std::size_t start = text.find(section);
    EXPECT_NE(start, std::string_view::npos) << section;
    std::vector<std::size_t> places;
    for (std::string_view key : keys) {
        // The closing quote in the pattern keeps "shaman.searing_totem" from matching inside
        // "shaman.searing_totem_flames". Each search begins again at the section's start and not
        // at the last place found. That is what lets a key out of order show up as a smaller
        // offset; searching onward from the last place would miss it.
        places.push_back(text.find("\"" + std::string(key) + "\": (", start));
        EXPECT_NE(places.back(), std::string_view::npos) << key;
    }
    return places;
}

// The text keeps the pets, traps and areas in the order the content lists them, kit by kit;
// reading sorts them by name whatever the order.
TEST(BuiltinVisuals, WriteTheUnitAndGroundKeysInTheirOrder) {
    constexpr std::string_view pets[] = {
        "hunter.wolf", "hunter.dire_wolf", "hunter.grizzly_bear", "hunter.snake",
        "hunter.scorpid", "warlock.felguard", "warlock.felhunter", "warlock.succubus",
        "warlock.dreadstalker", "warlock.infernal", "shaman.healing_stream_totem",
        "shaman.searing_totem", "shaman.searing_totem_flames", "shaman.tremor_totem",
        "shaman.grounding_totem", "shaman.cleansing_totem", "shaman.strength_of_earth_totem",
        "shaman.windwalk_totem", "shaman.earthgrab_totem", "shaman.spirit_wolf",
        "mage.water_elemental", "death_knight.ghoul", "death_knight.gargoyle",
        "death_knight.lesser_ghoul", "death_knight.bloodworm"};
    constexpr std::string_view traps[] = {"hunter.freezing_trap", "hunter.tar_trap",
                                          "hunter.immolation_trap", "hunter.snake_trap"};
    constexpr std::string_view areas[] = {
        "hunter.tar", "druid.hush_of_elune", "shaman.earthquake", "mage.rune_of_power",
        "shaman.liquid_magma", "warlock.shadowfury", "warlock.demonic_gateway",
        "shaman.earthgrab", "rogue.poison_bomb", "death_knight.desecration",
        "death_knight.anti_magic_zone", "death_knight.death_and_decay", "death_knight.defile"};
    constexpr std::string_view classes[] = {"druid",  "warrior", "mage",    "priest", "rogue",
                                            "hunter", "paladin", "warlock", "shaman",
                                            "death_knight"};
    // The opening newline and four spaces tie the search to a field at that indent, so the word
    // "pets" elsewhere doesn't match. The offsets rise exactly when the keys stand in the listed
    // order: if "hunter.dire_wolf" were written before "hunter.wolf", the second offset would be
    // smaller than the first.
    EXPECT_TRUE(std::ranges::is_sorted(places_after("\n    pets: {", pets)));
    EXPECT_TRUE(std::ranges::is_sorted(places_after("\n    traps: {", traps)));
    EXPECT_TRUE(std::ranges::is_sorted(places_after("\n    areas: {", areas)));
    EXPECT_TRUE(std::ranges::is_sorted(places_after("\n    classes: {", classes)));
    // The order check sees just the keys it is given. This size catches a pet that was added to
    // the text but not to the list above.
    EXPECT_EQ(text_file().pets.size(), std::size(pets));

    // Read back in byte order of the names.
    EXPECT_EQ(text_file().pets.begin()->first, "death_knight.bloodworm");
    // The written order is no help in guessing this one: the text begins its pets with
    // "hunter.wolf" and ends them with "death_knight.bloodworm". By name, the d of "death_knight"
    // comes first and the w of "warlock" last, and within that kit "succubus" follows "infernal".
    EXPECT_EQ(text_file().pets.rbegin()->first, "warlock.succubus");
    EXPECT_EQ(text_file().areas.begin()->first, "death_knight.anti_magic_zone");
    EXPECT_EQ(text_file().areas.rbegin()->first, "warlock.shadowfury");
    EXPECT_EQ(text_file().callouts.begin()->first, "assist");
    EXPECT_EQ(text_file().classes.begin()->first, "death_knight");
}

TEST(BuiltinVisuals, ShowTheTellingClassAndPetLooks) {
    const visuals::Visuals& v = looks();
    // One expected class. An empty `trail` means that the class must have none, and in that case
    // `weapons` is not looked at.
    struct Row {
        std::string_view name;
        float scale;
        std::optional<Color> trail;
        std::vector<std::string> weapons;
    };
    const Color steel{0.8f, 0.85f, 0.95f};
    const Row rows[] = {
        {"warrior", 0.95f, steel, {}},
        {"rogue", 0.85f, steel, {"blade_base", "stand_blade_L"}},
        {"hunter", 1.0f, std::nullopt, {}},
        {"paladin", 1.2f, Color{1.0f, 0.85f, 0.45f}, {}},
        {"death_knight", 1.0f, Color{0.5f, 0.8f, 1.0f}, {}},
        {"priest", 1.3f, std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const visuals::ClassVisuals* look = visuals::class_visuals(v, class_of(row.name));
        // A missing look ends the whole test here, because the lines below read through the
        // pointer. The trace set above adds the class name to any failure in this round.
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(visuals::class_model_scale(v, class_of(row.name)), row.scale);
        // Whether a trail exists is compared first, and its contents just when both sides have
        // one. A missing trail is then a failed expectation and not a read of an empty optional.
        EXPECT_EQ(look->trail.has_value(), row.trail.has_value());
        if (look->trail && row.trail) {
            EXPECT_EQ(look->trail->color, *row.trail);
            EXPECT_EQ(look->trail->weapons, row.weapons);
        }
    }
    const visuals::ClassVisuals* hunter = visuals::class_visuals(v, class_of("hunter"));
    ASSERT_NE(hunter, nullptr);
    EXPECT_EQ(hunter->shot,
              Missile{.model = "war3.w3mod/abilities/weapons/rangermissile/rangermissile.mdx"});
    EXPECT_EQ(hunter->shot_release, 0.73f);
    EXPECT_EQ(visuals::class_visuals(v, class_of("paladin"))->portrait,
              "war3.w3mod/replaceabletextures/commandbuttons/btnheropaladin.dds");
    EXPECT_EQ(visuals::class_visuals(v, class_of("paladin"))->icon, icon("classicon_paladin"));

    const std::string buttons = "war3.w3mod/replaceabletextures/commandbuttons/";
    // The full record is compared and not the portrait alone, so a wolf that gained a shot, a
    // height of flight or a scale of its own would fail here.
    EXPECT_EQ(*visuals::pet_visuals(v, pet("hunter.wolf")),
              (visuals::PetVisuals{.portrait = buttons + "btntimberwolf.dds"}));
    // Named fields in an initializer must follow the order in which the struct declares them, so
    // reordering the members of `PetVisuals` or `Missile` can stop these expected values from
    // compiling.
    EXPECT_EQ(*visuals::pet_visuals(v, pet("shaman.searing_totem")),
              (visuals::PetVisuals{
                  .portrait = buttons + "btnserpentward.dds",
                  .shot = Missile{.model = "war3.w3mod/abilities/weapons/serpentwardmissile/"
                                           "serpentwardmissile.mdx",
                                  .height = 1.0f},
                  .shot_release = 0.3f,
                  .volume = 0.5f}));
    EXPECT_EQ(*visuals::pet_visuals(v, pet("mage.water_elemental")),
              (visuals::PetVisuals{
                  .portrait = buttons + "btnsummonwaterelemental.dds",
                  .shot = Missile{.model = "war3.w3mod/abilities/weapons/waterelementalmissile/"
                                           "waterelementalmissile.mdx",
                                  .height = 1.5f},
                  .shot_release = 0.5f}));
    EXPECT_EQ(*visuals::pet_visuals(v, pet("death_knight.gargoyle")),
              (visuals::PetVisuals{
                  .portrait = buttons + "btngargoyle.dds",
                  .shot = Missile{.model = "war3.w3mod/abilities/weapons/gargoylemissile/"
                                           "gargoylemissile.mdx"},
                  .shot_release = 0.63f,
                  .fly = 3.5f}));
    EXPECT_EQ(*visuals::pet_visuals(v, pet("death_knight.bloodworm")),
              (visuals::PetVisuals{
                  .portrait = buttons + "btnduneworm.dds", .scale = 0.7f, .bite = true}));
    // The same 0.7 as in the record above, this time through the lookup that gives a pet's model
    // scale, so both ways to the number are held.
    EXPECT_EQ(visuals::pet_model_scale(v, pet("death_knight.bloodworm")), 0.7f);
    EXPECT_EQ(visuals::pet_visuals(v, pet("death_knight.lesser_ghoul"))->portrait,
              buttons + "btnghoul.dds");
}

/// The largest radius among `spell`'s recipients of `kind`, as the pack holds it.
float reach_of(std::string_view name, EffectTargetKind kind) {
    // Starting at zero means that a spell with no effect of this kind gives 0. With two matching
    // effects of radius 5 and 8 the result is 8; an effect of another kind is passed over however
    // far it reaches.
    float reach = 0.0f;
    // The namespace is spelled out because plain `Effect` in this file is the visual one, brought
    // in by the using line at the top. The pack's effects are a different type, with a recipient
    // and a radius.
    for (const content::Effect& effect : pack().spells[spell(name)].effects) {
        if (effect.to.kind == kind) {
            reach = std::max(reach, effect.to.radius);
        }
    }
    return reach;
}

TEST(BuiltinVisuals, ShowTheTellingSpellLooks) {
    const visuals::Visuals& v = looks();
    const auto look = [&v](std::string_view name) {
        const SpellLook* found = visuals::spell_visuals(v, spell(name));
        EXPECT_NE(found, nullptr) << name;
        // ASSERT can't be used in a function that returns a value, so a missing look is reported
        // above and an empty one handed back. The look is returned as a copy, which lets the test
        // keep it in a local variable.
        return found != nullptr ? *found : SpellLook{};
    };

    EXPECT_EQ(look("druid.faerie_fire"), SpellLook{.icon = icon("spell_nature_faeriefire")});
    EXPECT_EQ(look("mage.frostbolt"),
              (SpellLook{
                  .icon = icon("spell_frost_frostbolt02"),
                  .casting = {on("abilities/weapons/lichmissile/lichmissile.mdx", "hand left")},
                  .missile = Missile{.model = "war3.w3mod/abilities/spells/other/frostbolt/"
                                              "frostboltmissile.mdx"}}));
    // The order in the list counts as well as the contents: first the effect with no attachment
    // point, then the one at "origin". Swapping them in the text fails this.
    EXPECT_EQ(look("mage.blink").launch,
              (std::vector<Effect>{
                  Effect{.model = "war3.w3mod/abilities/spells/nightelf/blink/blinkcaster.mdx"},
                  on("abilities/spells/nightelf/blink/blinktarget.mdx", "origin")}));

    const SpellLook starfire = look("druid.starfire");
    EXPECT_EQ(starfire.animation, "attack -2");
    // The size is asserted before the first element is read, since indexing an empty vector is
    // undefined. The same pair of steps comes back wherever a list is indexed below.
    ASSERT_EQ(starfire.casting.size(), 1u);
    EXPECT_EQ(starfire.casting[0].attach, "hand left");
    EXPECT_TRUE(starfire.casting[0].tint);
    ASSERT_EQ(starfire.impact.size(), 2u);
    for (const Effect& effect : starfire.impact) {
        EXPECT_EQ(effect.attach, "origin");
        // The check asks just for a scale other than 1, not for a given size, so the two impact
        // effects can be resized freely but can't go back to full size.
        EXPECT_NE(effect.scale, 1.0f);
        EXPECT_TRUE(effect.tint);
    }

    const SpellLook ray = look("mage.ray_of_frost");
    // `ChannelLook` is a variant, and two types called `Beam` meet here. The outer one in
    // `channel_look` says which kind of channel this is, and the inner one is the plain beam that
    // `strike` also uses further down.
    EXPECT_EQ(ray.channel,
              (visuals::ChannelLook{visuals::channel_look::Beam{Beam{
                  .texture = "war3.w3mod/replaceabletextures/weather/drainmanalightning.dds",
                  .width = 0.55f,
                  .tint = Color{0.75f, 0.95f, 1.0f}}}}));
    ASSERT_EQ(ray.casting.size(), 1u);
    EXPECT_EQ(ray.casting[0].attach, "hand left");
    ASSERT_EQ(ray.impact.size(), 1u);
    EXPECT_EQ(ray.impact[0].attach, "origin");
    EXPECT_EQ(ray.impact[0].scale, 0.6f);

    const SpellLook missiles = look("mage.arcane_missiles");
    // The other kind of channel wraps a `Missile` in place of a beam. Since a variant holds one
    // alternative at a time, a spell can't have a beam and bolts together.
    EXPECT_EQ(missiles.channel,
              (visuals::ChannelLook{visuals::channel_look::Bolts{Missile{
                  .model = "war3.w3mod/abilities/spells/human/manaflare/manaflaremissile.mdx",
                  .trail = Color{0.75f, 0.5f, 1.0f},
                  .arc = 2.5f}}}));
    ASSERT_EQ(missiles.casting.size(), 1u);
    EXPECT_EQ(missiles.casting[0].scale, 0.7f);
    EXPECT_EQ(look("priest.penance").channel,
              (visuals::ChannelLook{visuals::channel_look::Bolts{Missile{
                  .model = "war3.w3mod/abilities/spells/human/holybolt/holyboltmissile.mdx"}}}));
    EXPECT_EQ(look("warlock.drain_life").channel,
              (visuals::ChannelLook{visuals::channel_look::Beam{Beam{
                  .texture = "war3.w3mod/replaceabletextures/weather/drainlightning.dds",
                  .width = 0.6f,
                  .inward = true}}}));

    const SpellLook chain = look("shaman.chain_lightning");
    EXPECT_EQ(chain.strike,
              (Beam{.texture = "war3.w3mod/replaceabletextures/weather/lightningforked.dds",
                    .width = 0.9f}));
    ASSERT_EQ(chain.casting.size(), 1u);
    EXPECT_EQ(chain.casting[0].attach, "hand right");
    ASSERT_EQ(chain.impact.size(), 1u);
    EXPECT_EQ(chain.impact[0].attach, "chest");
    // Taken as a whole record, this also says that the spell has no missile, casting or impact
    // effects. Its strike is the plain `Beam`, without the channel wrapper.
    EXPECT_EQ(look("death_knight.death_grip"),
              (SpellLook{.icon = icon("spell_deathknight_strangulate"),
                         .animation = "spell",
                         .strike = Beam{.texture = "war3.w3mod/replaceabletextures/weather/"
                                                   "possession.dds",
                                        .width = 0.6f,
                                        .inward = true}}));

    // A cone's reach is the pack's; the rider goes out to its edge.
    const SpellLook typhoon = look("druid.typhoon");
    EXPECT_EQ(typhoon.animation, "spell");
    ASSERT_TRUE(typhoon.cone);
    EXPECT_EQ(typhoon.cone->radius, reach_of("druid.typhoon", EffectTargetKind::EnemiesInCone));
    EXPECT_EQ(typhoon.rider,
              (CheckedGroundLook{.model = "war3.w3mod/abilities/spells/other/tornado/"
                                          "tornadoelementalsmall.mdx",
                                 .scale = 0.8f}));
    // The blue of 1.3 is meant to arrive as written: a colour part may be above 1, and clamping
    // colours to the range 0 to 1 during reading would fail here.
    EXPECT_EQ(look("death_knight.sindragosas_breath").rider,
              (CheckedGroundLook{.model = "war3.w3mod/abilities/spells/other/crushingwave/"
                                          "crushingwavemissile.mdx",
                                 .scale = 1.6f,
                                 .tint = Color{0.85f, 1.0f, 1.3f}}));
    EXPECT_TRUE(look("warlock.shadowflame").rider);

    // The nova's size is taken from the pack and not written as a number, so changing the spell's
    // radius in the pack needs no change here, as long as the look follows it.
    EXPECT_EQ(look("paladin.divine_storm"),
              (SpellLook{.icon = icon("ability_paladin_divinestorm"),
                         .animation = "attack - 1",
                         .launch = {Effect{.model = "war3.w3mod/abilities/spells/other/"
                                                    "consecration/consecration.mdx",
                                           .scale = 0.8f}},
                         .nova = reach_of("paladin.divine_storm",
                                          EffectTargetKind::EnemiesNearCaster),
                         .spin = 0.45f}));
    EXPECT_EQ(look("warrior.whirlwind"),
              (SpellLook{.icon = icon("ability_whirlwind"),
                         .animation = "Attack Walk Stand Spin",
                         .nova = reach_of("warrior.whirlwind",
                                          EffectTargetKind::EnemiesNearCaster)}));
    EXPECT_EQ(look("druid.rip"), (SpellLook{.icon = icon("ability_ghoulfrenzy"),
                                            .animation = "attack slam",
                                            .whole_body = true}));
    EXPECT_EQ(look("warlock.healthstone"),
              (SpellLook{.icon = icon("inv_stone_04"),
                         .launch = {on("abilities/spells/items/aihe/aihetarget.mdx", "origin")},
                         .still = true}));
    EXPECT_EQ(look("warlock.chaos_bolt").missile,
              (Missile{.model = "war3.w3mod/abilities/weapons/demonhuntermissile/"
                                "demonhuntermissile.mdx",
                       .scale = 2.4f,
                       .trail = Color{0.35f, 1.0f, 0.2f}}));
    EXPECT_EQ(look("hunter.chimera_shot").missile,
              (Missile{.model = "war3.w3mod/abilities/weapons/poisonarrow/poisonarrowmissile.mdx",
                       .scale = 1.2f,
                       .lob = 0.04f}));
    // Just the lob is compared, with the same value as the shot above, so the hammer's model and
    // scale can change without touching this test.
    EXPECT_EQ(look("paladin.hammer_of_justice").missile->lob, 0.04f);
}

TEST(BuiltinVisuals, ShowTheTellingAuraLooks) {
    const visuals::Visuals& v = looks();
    const auto look = [&v](std::string_view name) {
        const visuals::AuraVisuals* found = visuals::aura_visuals(v, aura(name));
        EXPECT_NE(found, nullptr) << name;
        return found != nullptr ? *found : visuals::AuraVisuals{};
    };
    // The comparison is case-sensitive, so the capitals have to survive reading. It is the same
    // string that the whirlwind spell is expected to have.
    EXPECT_EQ(look("warrior.bladestorm").animation, "Attack Walk Stand Spin");
    const visuals::AuraVisuals enrage = look("warrior.enrage");
    EXPECT_EQ(enrage.skin, "war3.w3mod/textures/hellscreamchaos.dds");
    // One model is used twice and told apart just by the hand. The left hand has to come first,
    // because the lists are compared in order.
    EXPECT_EQ(enrage.lasting,
              (std::vector<Effect>{
                  on("abilities/spells/orc/bloodlust/bloodlusttarget.mdx", "hand left"),
                  on("abilities/spells/orc/bloodlust/bloodlusttarget.mdx", "hand right")}));

    // The ice block's birth plays five times as fast.
    const visuals::AuraVisuals block = look("mage.ice_block");
    EXPECT_TRUE(block.freeze);
    EXPECT_EQ(block.tint, (Color{0.6f, 0.8f, 1.0f}));
    ASSERT_EQ(block.lasting.size(), 1u);
    EXPECT_EQ(block.lasting[0].attach, "origin");
    EXPECT_EQ(block.lasting[0].birth_speed, 5.0f);

    const visuals::AuraVisuals presence = look("death_knight.frost_presence");
    EXPECT_EQ(presence.tint, (Color{0.7f, 0.72f, 0.76f}));
    EXPECT_EQ(presence.weapon_glow, (Color{0.45f, 0.8f, 1.0f}));
    EXPECT_EQ(look("death_knight.bone_shield").orbit,
              (visuals::Orbit{.texture = "war3.w3mod/textures/skeleton.dds",
                              .region = {0.281f, 0.012f, 0.371f, 0.0625f},
                              .radius = 0.9f,
                              .height = 1.3f,
                              .period = 2.5f}));
    const visuals::AuraVisuals starfall = look("druid.starfall");
    // For this aura just the number of lasting and hit effects is held, so their models and sizes
    // can change without failing the test.
    EXPECT_EQ(starfall.lasting.size(), 1u);
    EXPECT_EQ(starfall.hits.size(), 1u);
    const visuals::AuraVisuals bomb = look("mage.living_bomb");
    ASSERT_EQ(bomb.lasting.size(), 1u);
    EXPECT_EQ(bomb.lasting[0].attach, "chest");
    EXPECT_EQ(bomb.removed.size(), 1u);

    // The one crow over a target's head: its model's alternate sequence, kept in lower case.
    const visuals::AuraVisuals crows = look("hunter.murder_of_crows");
    ASSERT_EQ(crows.lasting.size(), 1u);
    EXPECT_EQ(crows.lasting[0].animation, "spell alternate");
    EXPECT_EQ(crows.lasting[0].attach, "overhead");
    EXPECT_EQ(crows.lasting[0].lift, 0.75f);
    // The one faint cloud of fire towed along about a demon.
    const visuals::AuraVisuals demon = look("warlock.metamorphosis");
    ASSERT_EQ(demon.lasting.size(), 1u);
    EXPECT_EQ(demon.lasting[0].opacity, 0.12f);
    EXPECT_EQ(demon.lasting[0].tow, 0.7f);
    EXPECT_EQ(demon.lasting[0].tint, (Color{4.0f, 0.75f, 0.2f}));
    // The one drain whose swirls stay with the caster.
    const SpellLook* drain = visuals::spell_visuals(v, spell("warlock.drain_life"));
    ASSERT_NE(drain, nullptr);
    ASSERT_EQ(drain->casting.size(), 1u);
    EXPECT_TRUE(drain->casting[0].follow);

    EXPECT_EQ(visuals::find_talent_text(v, "death_knight.blood.dancing_rune_weapon"),
              icon("inv_sword_07"));
    EXPECT_EQ(visuals::find_talent_text(v, "druid.restoration.omen_of_clarity"),
              icon("spell_nature_crystalball"));
}

/// The names of the looks of `map` (by the pack's ids) that `has` picks, sorted.
template <typename Map, typename Entries>
std::vector<std::string> names_with(const Map& map, const Entries& entries, auto&& has) {
    std::vector<std::string> names;
    for (const auto& [id, look] : map) {
        if (has(look)) {
            // The looks are keyed by id, and the id is the index into the pack's list, so
            // `entries` must be the list of the same kind as `map`. Passing the pets with the
            // spells' list would compile and give wrong names.
            names.push_back(entries[static_cast<std::size_t>(id)].id);
        }
    }
    // Sorting makes the result independent of the order in which the map is walked, so it can be
    // compared with a list that went through `sorted`.
    std::ranges::sort(names);
    return names;
}

// Taking the list by value lets a braced list be passed directly and sorted in place. The expected
// names can then be written in whatever order reads best.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::ranges::sort(names);
    return names;
}

// The looks written out name by name keep every one of their names after resolution: a look
// the pack refuses (a beam on a spell with no one to reach, a shot on a pet that doesn't shoot,
// a shape on a form without a model of its own) is missing here by name.
TEST(BuiltinVisuals, KeepEveryNamedChannelStrikeRiderShotAndShape) {
    const visuals::Visuals& v = looks();
    const auto spells_with = [&v](auto&& has) {
        return names_with(v.spells, pack().spells, [&has](const SpellLook& s) { return has(s); });
    };
    EXPECT_EQ(
        spells_with([](const SpellLook& s) {
            // The optional is tested before it is dereferenced, since most spells need no channel
            // look. The comparison works both ways: a spell that lost its beam is missing from the
            // result, and one that gained a beam is a name too many.
            return s.channel && std::holds_alternative<visuals::channel_look::Beam>(*s.channel);
        }),
        sorted({"mage.ray_of_frost", "priest.mind_flay", "zizor.bandage", "warlock.drain_life",
                "warlock.drain_mana", "warlock.seduction", "shaman.lightning_lasso"}));
    EXPECT_EQ(spells_with([](const SpellLook& s) {
                  return s.channel &&
                         std::holds_alternative<visuals::channel_look::Bolts>(*s.channel);
              }),
              sorted({"mage.arcane_missiles", "priest.penance", "rogue.killing_spree",
                      "hunter.rapid_fire"}));
    EXPECT_EQ(spells_with([](const SpellLook& s) { return s.strike.has_value(); }),
              sorted({"shaman.chain_lightning", "death_knight.death_grip"}));
    EXPECT_EQ(spells_with([](const SpellLook& s) { return s.rider.has_value(); }),
              sorted({"druid.typhoon", "warlock.shadowflame", "death_knight.sindragosas_breath"}));

    // The bandage's strand reaches the friend it binds, so the pack gives it one to reach.
    const SpellEntry& bandage = pack().spells[spell("zizor.bandage")];
    // These two lines check the pack and not the text: they hold the facts that the strand depends
    // on. If the bandage's targeting or kind of cast changes, this points to the cause beside the
    // missing name above.
    EXPECT_EQ(bandage.target, Targeting::Ally);
    EXPECT_EQ(bandage.cast.kind, SpellCast::Kind::Channel);

    const auto with_shot = [](const visuals::PetVisuals& p) { return p.shot.has_value(); };
    EXPECT_EQ(names_with(v.pets, pack().pets, with_shot),
              sorted({"shaman.searing_totem", "shaman.searing_totem_flames", "mage.water_elemental",
                      "death_knight.gargoyle"}));
    const visuals::PetVisuals* searing = visuals::pet_visuals(v, pet("shaman.searing_totem"));
    const visuals::PetVisuals* flames = visuals::pet_visuals(v, pet("shaman.searing_totem_flames"));
    ASSERT_NE(searing, nullptr);
    ASSERT_NE(flames, nullptr);
    // The two records are compared with each other and not with written values, so a change to one
    // totem's look has to be made to the other as well. Both pointers were asserted first, because
    // this line reads through them.
    EXPECT_EQ(*flames, *searing) << "the talent's ward looks and shoots as the plain one";

    struct Form {
        std::string_view aura;
        visuals::Shape shape;
    };
    // One form for each way a shape can differ: the cat sets just a scale, the bear also turns on
    // `alternate`, and the moonkin names an animation for `spell`. The unset fields are written
    // out so that the rows can be read against each other.
    const Form forms[] = {
        {"druid.cat_form", {.scale = 0.75f, .alternate = false, .spell = std::nullopt}},
        {"druid.bear_form", {.scale = 0.95f, .alternate = true, .spell = std::nullopt}},
        {"druid.moonkin_form", {.scale = 0.81f, .alternate = false, .spell = "attack slam"}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.aura);
        const visuals::AuraVisuals* look = visuals::aura_visuals(v, aura(form.aura));
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->shape, form.shape);
        const AuraEntry& entry = pack().auras[aura(form.aura)];
        EXPECT_TRUE(entry.form.has_value());
        // The pack's side of the shape: the aura must name a model, and an empty name doesn't
        // count. The optional is tested first so that its text is read just when there is one.
        EXPECT_TRUE(entry.model.has_value() && !entry.model->empty()) << "a form with its own body";
    }
}

TEST(BuiltinVisuals, ShowTheTellingTrapAndAreaLooks) {
    const visuals::Visuals& v = looks();
    const visuals::TrapLook* freezing = visuals::trap_visuals(v, trap("hunter.freezing_trap"));
    ASSERT_NE(freezing, nullptr);
    EXPECT_EQ(freezing->model,
              (CheckedGroundLook{.model = "war3.w3mod/abilities/spells/undead/undeadmine/"
                                          "undeadminecircle.mdx",
                                 .scale = 1.1f}));
    EXPECT_EQ(freezing->sprung,
              (std::vector<Effect>{Effect{.model = "war3.w3mod/doodads/cinematic/frosttrapup/"
                                                   "frosttrapup.mdx",
                                          .scale = 0.5f}}));
    const visuals::TrapLook* tar = visuals::trap_visuals(v, trap("hunter.tar_trap"));
    ASSERT_NE(tar, nullptr);
    EXPECT_EQ(tar->model, (CheckedGroundLook{
                              .model = "war3.w3mod/units/creeps/goblinlandmine/goblinlandmine.mdx",
                              .scale = 1.2f}));
    EXPECT_TRUE(tar->sprung.empty());
    // The snake trap is held to the tar trap's whole record, so it has the same model and scale
    // and nothing to show when sprung. Changing the tar trap alone in the text fails here.
    EXPECT_EQ(*visuals::trap_visuals(v, trap("hunter.snake_trap")), *tar);

    const auto area_look = [&v](std::string_view name) {
        const visuals::AreaLook* found = visuals::area_visuals(v, area(name));
        EXPECT_NE(found, nullptr) << name;
        return found != nullptr ? *found : visuals::AreaLook{};
    };
    EXPECT_EQ(area_look("hunter.tar"),
              (visuals::AreaLook{.model = CheckedGroundLook{
                                     .model = "war3.w3mod/doodads/lordaeronsummer/props/"
                                              "smokesmudge/smokesmudge0.mdx",
                                     .scale = 7.0f}}));
    // `circle` is written as false here and left out for the tar above, which therefore expects
    // its default. This area has a decal and no model; the tar has a model and no decal.
    EXPECT_EQ(area_look("mage.rune_of_power"),
              (visuals::AreaLook{.decal = "war3.w3mod/textures/aurarune7green.dds",
                                 .tint = Color{1.6f, 0.35f, 2.4f},
                                 .light = Color{0.7f, 0.35f, 1.0f},
                                 .circle = false}));
    EXPECT_EQ(area_look("warlock.demonic_gateway"),
              (visuals::AreaLook{
                  .model = CheckedGroundLook{.model = "war3.w3mod/doodads/cinematic/"
                                                      "shimmeringportal/shimmeringportal.mdx",
                                             .scale = 0.4f,
                                             .birth_speed = 3.0f},
                  .near_tint = Color{0.45f, 3.0f, 0.6f}}));
    // The dome carries its own colour and opacity, separate from the area's `tint` and `opacity`,
    // which stay at their defaults here. In the area below the same two names are set on the area
    // itself.
    EXPECT_EQ(
        area_look("death_knight.anti_magic_zone"),
        (visuals::AreaLook{.dome = visuals::Dome{.color = {0.65f, 0.35f, 1.0f},
                                                 .opacity = 0.35f,
                                                 .size = 0.7f,
                                                 .texture = "war3.w3mod/textures/energy1.dds"},
                           .circle = false}));
    EXPECT_EQ(area_look("death_knight.death_and_decay"),
              (visuals::AreaLook{
                  .decal = "war3.w3mod/replaceabletextures/splats/undeadubersplat.dds",
                  .opacity = 0.4f,
                  .tint = Color{0.75f, 1.0f, 0.65f},
                  .light = Color{0.35f, 0.7f, 0.25f},
                  .circle = false}));
}

}  // namespace
}  // namespace vornhall::content::builtin_visuals
