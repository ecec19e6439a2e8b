/*
 * Checks that pet records are read with their defaults, abilities and uses, and that bad ones are
 * refused with the right message. The texts are assembled from a complete minimal pet, to which
 * each case adds the fields it is about, and a minimal spell that stands inside the abilities.
 * Errors are compared by message alone, without a position, so the layout of these long texts
 * doesn't matter.
 */
#include "content/records/pets.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

// Leaves out each field that has a default, which is what the defaults test relies on.
constexpr std::string_view wolf = R"((
    id: "wolf", name: "Timber Wolf", model: "war3.w3mod/units/creeps/timberwolf/timberwolf.mdx",
    health: 2100, auto_attack: (damage: 60.0, interval: 2.0, range: 2.0),
))";

// Puts the given fields after the required ones and closes the record. A caller passes only
// fields, without the final parenthesis; naming a required field again makes a duplicate, which
// one of the refusal cases uses.
std::string pet_with(std::string_view fields) {
    return R"((id: "p", name: "P", model: "p.mdx", health: 100,
               auto_attack: (damage: 1.0, interval: 1.0, range: 1.0), )" +
           std::string(fields) + ")";
}

// The ability texts below wrap this in std::string because a string_view can't be joined with +.
constexpr std::string_view bite =
    R"((id: "bite", name: "Bite", school: Physical, target: Enemy, effects: []))";

TEST(PetDef, LeftOutFieldsTakeTheirDefaults) {
    const ron::Result<PetDef> read = read_content_text<PetDef>(wolf);
    ASSERT_TRUE(read) << message_of(read);
    EXPECT_EQ(read->id, "wolf");
    EXPECT_EQ(read->name, "Timber Wolf");
    EXPECT_EQ(read->health, 2100u);
    EXPECT_EQ(read->radius, 0.5f);
    EXPECT_EQ(read->move_speed, 5.5f);
    // The text gives the first three values; the last three are the defaults of the attack record.
    EXPECT_EQ(read->auto_attack,
              (AutoAttackDef{60.0f, 2.0f, 2.0f, std::nullopt, School::Physical, true}));
    EXPECT_TRUE(read->abilities.empty() && read->passives.empty() && read->triggers.empty());
    EXPECT_FALSE(read->single);
}

TEST(PetDef, ReadsAbilitiesAndTheirUses) {
    // Mixes the accepted spellings: abilities with and without the record name, `use` before or
    // after `spell`, a whole number for a float, and a trailing comma in the list.
    const std::string text = pet_with(
        "radius: 0.8, move_speed: 7, single: true, passives: [\"snake_venom\"], "
        "triggers: [(on: Crit, effects: [GainResource(5.0)])], abilities: [(spell: " +
        std::string(bite) +
        ", use: OnTarget), PetAbilityDef(use: OnHurtAlly(below: 0.4, whom: 2), spell: " +
        std::string(bite) + "), (spell: " + std::string(bite) + ", use: OnTargetCasting),]");
    const ron::Result<PetDef> read = read_content_text<PetDef>(text);
    ASSERT_TRUE(read) << message_of(read);
    EXPECT_EQ(read->radius, 0.8f);
    EXPECT_EQ(read->move_speed, 7.0f);
    EXPECT_TRUE(read->single);
    EXPECT_EQ(read->passives, std::vector<std::string>{"snake_venom"});
    EXPECT_EQ(read->triggers.size(), 1u);
    // The size must hold before the elements are indexed below.
    ASSERT_EQ(read->abilities.size(), 3u);
    EXPECT_EQ(read->abilities[0].spell.id, "bite");
    EXPECT_EQ(read->abilities[0].use, PetUse{pet_use::OnTarget{}});
    // NOTE: the undeclared `whom` inside `OnHurtAlly` is dropped, not refused.
    EXPECT_EQ(read->abilities[1].use, PetUse{pet_use::OnHurtAlly{0.4f}});
    EXPECT_EQ(read->abilities[2].use, PetUse{pet_use::OnTargetCasting{}});
    EXPECT_EQ(pet_use_name(read->abilities[1].use), "OnHurtAlly");
    // Writes the whole pet and reads it again, so the nested spells, uses and triggers must all
    // survive, not just the fields checked above.
    EXPECT_EQ(read_content_text<PetDef>(ron::write_document(*read)).value(), *read);
}

TEST(PetDef, RefusesMalformedPets) {
    struct Case {
        // Owns its text, since many cases are joined at run time from temporaries that are gone
        // once the table is built. A string_view would dangle here.
        std::string text;
        std::string error;
    };
    // `auto_attack` is a plain record, so `Some` in front of it is taken for a wrong record name.
    // OnHurtAlly has two failures: empty parentheses lack `below`, while no parentheses at all
    // fail earlier, at the missing `(`. The health limits are those of u32: -1 lies below the
    // range and 4294967296 is one above its largest value.
    const Case cases[] = {
        {R"((id: "p", name: "P", model: "p.mdx", health: 100))",
         "Unexpected missing field named `auto_attack` in `PetDef`"},
        {R"((id: "p", name: "P", model: "p.mdx", health: 100,
             auto_attack: Some((damage: 1.0, interval: 1.0, range: 1.0))))",
         "Expected struct `AutoAttackDef` but found `Some`"},
        {pet_with("abilities: [(spell: " + std::string(bite) + ")]"),
         "Unexpected missing field named `use` in `PetAbilityDef`"},
        {pet_with("abilities: [(spell: " + std::string(bite) + ", use: OnHurtAlly())]"),
         "Unexpected missing field named `below` in `PetUse::OnHurtAlly`"},
        {pet_with("abilities: [(spell: " + std::string(bite) + ", use: OnHurtAlly)]"),
         "Expected opening `(` for struct `PetUse::OnHurtAlly`, found `)`"},
        {pet_with("abilities: [(spell: " + std::string(bite) + ", use: OnAlly)]"),
         "unknown variant `OnAlly` in `PetUse`, expected one of `OnTarget`, `OnHurtAlly`, "
         "`OnTargetCasting`"},
        {pet_with("abilities: [(spell: " + std::string(bite) + ", use: OnTarget, when: 1)]"),
         "Unexpected field named `when` in `PetAbilityDef`, expected `spell` or `use`"},
        {pet_with("health: 5"), "Unexpected duplicate field named `health` in `PetDef`"},
        {R"((id: "p", name: "P", model: "p.mdx", health: -1, auto_attack: (damage: 1.0, interval: 1.0, range: 1.0)))",
         "Integer is out of bounds, found `-1`, expected u32"},
        {R"((id: "p", name: "P", model: "p.mdx", health: 4294967296, auto_attack: (damage: 1.0, interval: 1.0, range: 1.0)))",
         "Integer is out of bounds, found `4294967296`, expected u32"},
        {pet_with("speed: 5.0"),
         "Unexpected field named `speed` in `PetDef`, expected one of `id`, `name`, `model`, "
         "`health`, "
         "`radius`, `move_speed`, `auto_attack`, `abilities`, `passives`, `triggers`, `single`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<PetDef>(c.text)), c.error) << c.text;
    }
}

TEST(PetDef, PetsAndSummonsReadAlike) {
    // Joins a pet with defaults only and one with an optional field set, so the comparison covers
    // both.
    const std::string list = "[" + std::string(wolf) + ", " + pet_with("single: true") + "]";
    ron::Reader pets(list);
    ron::Reader summons(list);
    const ron::Result<std::vector<PetDef>> as_pets = read_pet_list(pets);
    // The result is dereferenced below, so a failed read has to stop the test here.
    ASSERT_TRUE(as_pets) << message_of(as_pets);
    EXPECT_EQ(as_pets->size(), 2u);
    EXPECT_EQ(read_pet_list(summons).value(), *as_pets);
}

}  // namespace
}  // namespace vornhall::content
