// Every name the other built-in texts use for a class's spells, auras, pets, traps and areas
// is in that class's file.

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/builtin/tests/class_names.hpp"
#include "content/records/class_file.hpp"

namespace vornhall::content {
namespace {

/// The ids a class file declares, by kind.
struct Declared {
    // std::less<> lets contains() take a string_view directly. With the default comparator the
    // call in expect_all would not compile, since a string_view does not convert implicitly to
    // std::string.
    std::set<std::string, std::less<>> spells, auras, pets, traps, areas;
};

// Flattens one class file into sets of ids. A repeated id is kept once, and which spec or pet it
// came from is lost, so a name passes wherever in the file it is declared.
Declared declared(const ClassFile& file) {
    Declared out;
    const auto add_spells = [&](const std::vector<SpellDef>& list) {
        for (const SpellDef& spell : list) {
            out.spells.insert(spell.id);
        }
    };
    add_spells(file.spells);
    add_spells(file.innate);
    for (const SpecDef& spec : file.specs) {
        add_spells(spec.spells);
        add_spells(spec.granted);
        add_spells(spec.innate);
    }
    // Pointers let one loop body serve both lists without copying them.
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            out.pets.insert(pet.id);
            for (const PetAbilityDef& ability : pet.abilities) {
                // A pet's ability counts as a spell, so a name in a spell list passes even if only
                // a pet has it.
                out.spells.insert(ability.spell.id);
            }
        }
    }
    // Totems are filed under pets: "tremor_totem" is looked up through shaman_pets.
    for (const TotemDef& totem : file.totems) {
        out.pets.insert(totem.id);
    }
    for (const AuraDef& aura : file.auras) {
        out.auras.insert(aura.id);
    }
    for (const TrapDef& trap : file.traps) {
        out.traps.insert(trap.id);
    }
    for (const AreaDef& area : file.areas) {
        out.areas.insert(area.id);
    }
    return out;
}

void expect_all(std::string_view class_id, std::string_view kind,
                std::span<const std::string_view> names,
                const std::set<std::string, std::less<>>& have) {
    // EXPECT carries on after a miss, so one run reports all absent names; an empty list passes.
    for (std::string_view name : names) {
        EXPECT_TRUE(have.contains(name)) << class_id << " has no " << kind << " " << name;
    }
}

TEST(BuiltinNames, EveryLinkedNameIsDeclared) {
    const auto files = builtin_class_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto file = read_class_file(files[i].bytes);
        // ASSERT ends the test here because the code below dereferences file.
        ASSERT_TRUE(file.has_value()) << files[i].path << ": " << ron::to_string(file.error());
        const builtin_names::ClassNames* names = nullptr;
        for (const builtin_names::ClassNames& row : builtin_names::class_names) {
            if (row.class_id == file->id) {
                names = &row;
            }
        }
        if (names == nullptr) {
            continue;  // a class whose links are listed elsewhere
        }
        // Built afresh for each file, so one class's ids cannot satisfy another's row.
        const Declared have = declared(*file);
        expect_all(names->class_id, "spell", names->spells, have.spells);
        expect_all(names->class_id, "aura", names->auras, have.auras);
        expect_all(names->class_id, "pet", names->pets, have.pets);
        expect_all(names->class_id, "trap", names->traps, have.traps);
        expect_all(names->class_id, "area", names->areas, have.areas);
    }
}

}  // namespace
}  // namespace vornhall::content
