// Reads arbitrary bytes as a class file, a list of effects and a list of modifiers, and runs
// the pack's checks over whatever reads: every check must answer a value or a message,
// never crash, and a class file's checks must leave ids and tables in step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "content/pack/aura_check.hpp"
#include "content/pack/class_check.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/spell_check.hpp"
#include "content/records/class_file.hpp"
#include "content/records/reading.hpp"

namespace {

using namespace vornhall::content;

/// A few names of the class "warrior" for the effect and modifier checks.
Pack small_pack() {
    // The names carry the prefix "warrior." because the effect and modifier checks below are run
    // for that class.
    Pack pack;
    (void)register_aura_name(pack, "warrior.rend");
    (void)register_aura_name(pack, "zizor.hustle");
    AuraEntry rend;
    rend.id = "warrior.rend";
    // Only the first of the two registered auras gets an entry, so the checks also meet an aura
    // name with no entry behind it.
    pack.auras.push_back(rend);
    pack.spell_ids.emplace("warrior.charge", 0);
    pack.trap_ids.emplace("warrior.snare", 0);
    pack.area_ids.emplace("warrior.patch", 0);
    (void)register_pet_name(pack, "warrior.wolf");
    (void)register_pet_name(pack, "warrior.totem");
    pack.totems.insert(1);
    return pack;
}

// Every aura and pet name is registered before the checks run, so a definition can refer to one
// that comes later in the file. A refused name or entry ends the run quietly, as a refusal is a
// valid answer.
void check_class_file(const ClassFile& file) {
    Pack pack;
    for (const AuraDef& aura : file.auras) {
        if (!register_aura_name(pack, global_name(file.id, aura.id))) {
            return;
        }
    }
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            if (!register_pet_name(pack, global_name(file.id, pet.id))) {
                return;
            }
        }
    }
    // Neither result is tested before the loop below, so ids and spell table must agree even when
    // a list was refused.
    const auto spells = check_spell_list(pack, file.id, file.spells);
    const auto specs = check_spec_spell_lists(pack, file.id, file.specs);
    for (std::size_t i = 0; i < pack.spells.size(); ++i) {
        // Looking up a stored spell's name must give its own index. A name stored at both 2 and 5
        // would abort, since one lookup cannot answer both.
        if (find_spell_id(pack, pack.spells[i].id) != SpellId(i)) {
            std::abort();
        }
    }
    for (const AuraDef& def : file.auras) {
        auto aura = check_aura(pack, file.id, def);
        if (!aura) {
            return;
        }
        // Entries are added in the order their names were registered, each after its own check, so
        // a check sees only the entries of earlier auras.
        pack.auras.push_back(std::move(*aura));
    }
    CheckedClassLists lists;
    for (const PoolDef& pool : file.pools) {
        const Checked<PoolEntry> entry = check_pool_entry(pack, file.id, pool);
        if (!entry) {
            return;
        }
        lists.pools.push_back(*entry);
    }
    // After a refused spell list `check_class` still runs, with `lists.spells` left as
    // constructed.
    if (spells) {
        lists.spells = *spells;
    }
    (void)specs;
    (void)check_class(file, std::move(lists));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Built once and const, so no input can change what a later one is checked against.
    static const Pack pack = small_pack();
    if (const auto effects = read_content_text<std::vector<EffectDef>>(text)) {
        for (const EffectDef& effect : *effects) {
            for (const Targeting aim : {Targeting::Enemy, Targeting::Ally, Targeting::Caster,
                                        Targeting::Any, Targeting::Ground}) {
                if (const Checked<Effect> checked = check_effect(pack, "warrior", aim, effect)) {
                    (void)format_effect_kind(checked->kind);
                    // A chance of 1 passes and a chance of 0 aborts; the abort is what the fuzzer
                    // reports as a finding.
                    if (checked->chance <= 0.0f || checked->chance > 1.0f) {
                        std::abort();
                    }
                }
            }
        }
    }
    if (const auto modifiers = read_content_text<std::vector<ModifierDef>>(text)) {
        for (const ModifierDef& modifier : *modifiers) {
            if (const Checked<Modifier> checked = check_modifier(pack, "warrior", modifier)) {
                (void)modifier_eq(*checked, *checked);
            }
        }
    }
    if (const auto file = read_class_file(text)) {
        check_class_file(*file);
    }
    return 0;
}
