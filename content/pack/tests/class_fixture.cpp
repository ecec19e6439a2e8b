/*
 * Reads the fixture class and derives from it what the pack's tests start with: an edited copy
 * that passes the checks, a pack of its names, or a single spell. A problem with the fixture is
 * recorded as a test failure, and the helper still returns a value.
 */
#include "content/pack/tests/class_fixture.hpp"

#include <string_view>

#include <gtest/gtest.h>

#include "content/tests/support/fixtures.hpp"

namespace vornhall::content::test_pack {

ClassFile read_warden() {
    const ron::Result<ClassFile> file = read_class_file(testing::fixture_class_text());
    // The fatal gtest assertions need a function that returns void, so this one records the
    // failure and an empty class is returned.
    EXPECT_TRUE(file.has_value());
    return file ? *file : ClassFile{};
}

ClassFile checked_warden() {
    ClassFile file = read_warden();
    for (AuraDef& aura : file.auras) {
        if (aura.id == "tar") {
            aura.school = School::Nature;
        } else if (aura.id == "consecrated") {
            aura.school = School::Holy;
        }
    }
    for (SpellDef& spell : file.innate) {
        if (spell.id == "pet_attack") {
            spell.effects[0].to = recipients::Target{};
        }
    }
    for (SpellDef& spell : file.spells) {
        if (spell.id == "raise_ghoul") {
            spell.target = Targeting::Enemy;
            spell.range = 30.0f;
            spell.effects[0].to = recipients::Target{};
        }
    }
    return file;
}

Pack names_pack(const ClassFile& file) {
    Pack pack;
    for (const AuraDef& aura : file.auras) {
        EXPECT_TRUE(register_aura_name(pack, global_name(file.id, aura.id)).has_value());
    }
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            EXPECT_TRUE(register_pet_name(pack, global_name(file.id, pet.id)).has_value());
        }
    }
    for (const TotemDef& totem : file.totems) {
        const auto id = register_pet_name(pack, global_name(file.id, totem.id));
        EXPECT_TRUE(id.has_value());
        // Totems take their ids from the same register as pets and summons, and this set marks
        // which of them are totems.
        pack.totems.insert(id.value_or(0));
    }
    for (const TrapDef& trap : file.traps) {
        // The id is the count before the insert, so the first trap gets 0. A repeated name keeps
        // its first id.
        pack.trap_ids.emplace(global_name(file.id, trap.id),
                              static_cast<TrapId>(pack.trap_ids.size()));
    }
    for (const AreaDef& area : file.areas) {
        pack.area_ids.emplace(global_name(file.id, area.id),
                              static_cast<AreaId>(pack.area_ids.size()));
    }
    return pack;
}

// Class spells are searched before innate ones. The result is a copy, so editing it leaves `file`
// alone.
SpellDef warden_spell(const ClassFile& file, std::string_view id) {
    for (const auto* list : {&file.spells, &file.innate}) {
        for (const SpellDef& spell : *list) {
            if (spell.id == id) {
                return spell;
            }
        }
    }
    ADD_FAILURE() << "no spell " << id;
    return {};
}

}  // namespace vornhall::content::test_pack
