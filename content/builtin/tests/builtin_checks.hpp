/*
 * Offers tests a two-stage run: `read_texts` fills a `ReadTexts`, and `run_pack_checks` takes it
 * through the pack's checks on a `Pack` of its own that is dropped at the end. Both answer with an
 * optional text in which nothing means success, and both stop at the first failure. The checking
 * stage first registers names for all classes and only then checks definitions, so a definition
 * may refer to a name that stands later in the texts.
 */
#pragma once
// Runs the content pack's checks over the built-in rules and class files the way the pack
// builder orders them: the utility auras' names, then each class's aura, pet, trap and area
// names, then the utilities, each class's spells, its auras and the class itself. Gives the
// first failure's display text, or nothing when every check passes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/builtin/builtin_texts.hpp"
#include "content/error.hpp"
#include "content/pack/aura_check.hpp"
#include "content/pack/class_check.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/spell_check.hpp"
#include "content/records/class_file.hpp"
#include "content/records/rules.hpp"

namespace vornhall::content::builtin_test {

inline std::string fail_text(const ContentError& error) { return fmt_content_error(error); }

/// Reads the built-in texts; the first reading failure's text, or the records.
struct ReadTexts {
    RulesFile rules;
    // In the order of `builtin_class_files()`; `run_pack_checks` pairs each entry with its checked
    // lists by index.
    std::vector<ClassFile> classes;
};

// Appends to `out.classes` without clearing it, so `out` should come in fresh. After a failure it
// keeps whatever was read before the bad text. The returned text starts with "rules" or the class
// file's path, which tells which text did not read.
inline std::optional<std::string> read_texts(ReadTexts& out) {
    auto rules = read_rules_file(builtin_rules_text());
    if (!rules) {
        return "rules: " + ron::to_string(rules.error());
    }
    out.rules = std::move(*rules);
    for (const EmbeddedFile& file : builtin_class_files()) {
        auto read = read_class_file(file.bytes);
        if (!read) {
            return std::string(file.path) + ": " + ron::to_string(read.error());
        }
        out.classes.push_back(std::move(*read));
    }
    return std::nullopt;
}

/// The checks of the pack that exist so far, over the read texts, in the builder's order.
inline std::optional<std::string> run_pack_checks(const ReadTexts& texts) {
    Pack pack;
    // Utility auras are registered ahead of the class auras, and the checked auras are pushed
    // further down in the same order. Keep the two passes alike, so that a place in `pack.auras`
    // agrees with the order of registration.
    for (const AuraDef& aura : texts.rules.utility_auras) {
        // The prefix has to be the one handed to `check_aura` for these auras below, because the
        // global name is built from both parts.
        if (auto id = register_aura_name(pack, global_name("zizor", aura.id)); !id) {
            return fail_text(id.error());
        }
    }
    for (const ClassFile& file : texts.classes) {
        for (const AuraDef& aura : file.auras) {
            if (auto id = register_aura_name(pack, global_name(file.id, aura.id)); !id) {
                return fail_text(id.error());
            }
        }
        // Pets and summons go through the same registration and so share one set of names.
        for (const auto* units : {&file.pets, &file.summons}) {
            for (const PetDef& pet : *units) {
                if (auto id = register_pet_name(pack, global_name(file.id, pet.id)); !id) {
                    return fail_text(id.error());
                }
            }
        }
        // Totems are registered as pet names as well; keeping the id in `pack.totems` is what sets
        // them apart from the other units.
        for (const TotemDef& totem : file.totems) {
            auto id = register_pet_name(pack, global_name(file.id, totem.id));
            if (!id) {
                return fail_text(id.error());
            }
            pack.totems.insert(*id);
        }
        // The id is the map's size before the insertion, so the first trap over all classes gets 0
        // and the next new name gets 1. `emplace` leaves an existing entry alone, so a repeated
        // name keeps its first id. Areas below are numbered the same way in their own map.
        for (const TrapDef& trap : file.traps) {
            pack.trap_ids.emplace(global_name(file.id, trap.id),
                                  static_cast<TrapId>(pack.trap_ids.size()));
        }
        for (const AreaDef& area : file.areas) {
            pack.area_ids.emplace(global_name(file.id, area.id),
                                  static_cast<AreaId>(pack.area_ids.size()));
        }
    }
    // Utilities go before the class spells, the order that gives "zizor.medallion" spell id 0 in
    // the pack builder's test.
    for (const SpellDef& utility : texts.rules.utilities) {
        if (auto id = check_utility(pack, utility); !id) {
            return fail_text(id.error());
        }
    }
    // One slot per class, at the class's own index. This loop fills the spells and innate spells;
    // the last loop adds the pools and hands the slot over.
    std::vector<CheckedClassLists> lists(texts.classes.size());
    for (std::size_t i = 0; i < texts.classes.size(); ++i) {
        const ClassFile& file = texts.classes[i];
        auto spells = check_spell_list(pack, file.id, file.spells);
        if (!spells) {
            return fail_text(spells.error());
        }
        lists[i].spells = *spells;
        // Only success matters here: the result is not kept in `lists`, unlike those of the two
        // neighbouring checks.
        if (auto specs = check_spec_spell_lists(pack, file.id, file.specs); !specs) {
            return fail_text(specs.error());
        }
        auto innate = check_spell_list(pack, file.id, file.innate);
        if (!innate) {
            return fail_text(innate.error());
        }
        lists[i].innate = *innate;
    }
    for (const AuraDef& def : texts.rules.utility_auras) {
        auto aura = check_aura(pack, "zizor", def);
        if (!aura) {
            return fail_text(aura.error());
        }
        pack.auras.push_back(std::move(*aura));
    }
    for (const ClassFile& file : texts.classes) {
        for (const AuraDef& def : file.auras) {
            auto aura = check_aura(pack, file.id, def);
            if (!aura) {
                return fail_text(aura.error());
            }
            pack.auras.push_back(std::move(*aura));
        }
    }
    for (std::size_t i = 0; i < texts.classes.size(); ++i) {
        const ClassFile& file = texts.classes[i];
        for (const PoolDef& pool : file.pools) {
            const Checked<PoolEntry> entry = check_pool_entry(pack, file.id, pool);
            if (!entry) {
                // A pool's error is already text, so it is joined to the class id directly and
                // does not go through `fail_text`.
                return file.id + " pool: " + entry.error();
            }
            lists[i].pools.push_back(*entry);
        }
        // The lists are moved out, which is fine because each slot is used for this one call.
        if (auto entry = check_class(file, std::move(lists[i])); !entry) {
            return fail_text(entry.error());
        }
    }
    return std::nullopt;
}

}  // namespace vornhall::content::builtin_test
