/*
 * Turns the source texts into one `Pack` by a series of passes over a pack that grows in place,
 * stopping at the first error. Aura and unit names get their ids first, before any entry that may
 * refer to them is checked. Spells come next, then the auras, which read the spells that apply
 * them, then the well-fed copies made from those auras. Triggers are resolved after that, class by
 * class, from the ids each class's spell pass left in `ClassIds`, and the finished class is
 * pushed. A pass can move only if what it reads is still in the pack by then.
 */
#include "content/pack/build.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/well_fed.hpp"
#include "content/pack/aura_check.hpp"
#include "content/pack/class_check.hpp"
#include "content/pack/cross_check.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/spec_check.hpp"
#include "content/pack/spell_check.hpp"
#include "content/pack/trap_area_check.hpp"
#include "content/pack/trigger_check.hpp"
#include "content/pack/unit_check.hpp"
#include "content/records/class_file.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "engine/core/hash.hpp"

namespace vornhall::content {

namespace {

using Step = std::expected<void, ContentError>;

// Stands where a class id would for the utility auras, so their global names are formed like those
// of class auras. Registering and checking must both use it, or an aura's checked name would part
// from its registered one.
constexpr std::string_view rules_class = "zizor";

/// Feeds `text` and then a 0xff byte, which no UTF-8 text holds, so that the texts fed one
/// after another stay apart.
void feed_text(Fnv1a64& hasher, std::string_view text) noexcept {
    // Without the separator the texts "ab", "c" and the texts "a", "bc" would feed the same bytes
    // and hash alike. With it the first pair feeds ab FF c FF and the second a FF bc FF.
    static constexpr std::uint8_t separator[] = {0xff};
    hasher.update(text);
    hasher.update(separator);
}

std::unexpected<ContentError> rules_invalid(std::string_view message) {
    return std::unexpected(make_invalid("rules", message));
}

// NaN fails both comparisons, so it is refused like a value outside the range; 0 and 1 themselves
// pass.
bool in_unit_range(float value) { return value >= 0.0f && value <= 1.0f; }

/// The per-class lists the builder keeps between its steps.
struct ClassIds {
    // Entry i is the id of the class file's spell i. The trigger step pairs the two lists by
    // index, so nothing may sort this one or drop repeats from it.
    std::vector<SpellId> spells;
    // Paired by index with the class file's specs in the same way.
    std::vector<SpecSpellIds> specs;
    std::vector<SpellId> innate;
    /// Pets only.
    std::vector<PetId> pets;
    /// Pets, summons and totems, in that order.
    std::vector<PetId> units;
};

/// The pack being built, as the Well Fed step reaches it.
class BuildingPack final : public fishing::WellFedPack {
public:
    explicit BuildingPack(Pack& pack) : pack_(pack) {}

    [[nodiscard]] std::optional<AuraId> find_aura_by_name(std::string_view name) const override {
        return content::find_aura_by_name(pack_, name);
    }
    [[nodiscard]] std::size_t aura_name_count() const override { return pack_.aura_ids.size(); }
    [[nodiscard]] std::expected<void, std::string> check_modifier(
        std::string_view class_name, const ModifierDef& modifier) const override {
        // Only the verdict goes back: the checked modifier is dropped here and made again in
        // `append_aura_copy`, since the interface passes unchecked definitions.
        Checked<Modifier> checked = content::check_modifier(pack_, class_name, modifier);
        if (!checked) {
            return std::unexpected(std::move(checked.error()));
        }
        return {};
    }
    // Gives nullopt for a new name. A name already present is pointed at the new id and its old id
    // comes back, so the caller can tell that it replaced one: with a name at 3, putting it at 9
    // leaves 9 in the map and gives 3.
    [[nodiscard]] std::optional<AuraId> put_aura_name(std::string name, AuraId id) override {
        const auto [at, added] = pack_.aura_ids.try_emplace(std::move(name), id);
        if (added) {
            return std::nullopt;
        }
        const AuraId before = at->second;
        at->second = id;
        return before;
    }
    void append_aura_copy(AuraId from, fishing::FishAura aura) override {
        // Copied by value before anything is appended, since growing `pack_.auras` may move its
        // elements. Fields not set below stay those of the source aura. `at` throws when `from` is
        // past the stored auras.
        AuraEntry entry = pack_.auras.at(from);
        entry.id = std::move(aura.id);
        entry.description = std::move(aura.description);
        // Cleared, not extended: the copy carries the fish aura's own modifiers and inherits none
        // from the source.
        entry.modifiers.clear();
        for (const ModifierDef& def : aura.modifiers) {
            // NOTE: the step checked every modifier through `check_modifier` before handing it
            // over, so none fails here.
            if (Checked<Modifier> modifier =
                    content::check_modifier(pack_, fishing::well_fed_class, def)) {
                entry.modifiers.push_back(*modifier);
            }
        }
        // `pack_.auras` is indexed by `AuraId`, so the copy's id is its place at the end, and the
        // name registered for it has to carry that same id.
        pack_.auras.push_back(std::move(entry));
    }
    void record_well_fed(AuraId aura, fishing::WellFedEntry entry) override {
        pack_.well_fed[aura] = std::move(entry);
    }
    [[nodiscard]] fishing::PackSides sides() const override;

private:
    // Held by reference: each call changes the pack under construction itself, so the adapter must
    // not outlive it.
    Pack& pack_;
};

// Builds a fresh summary on each call, walking auras, areas and spells in stored order. Auras
// appended after the call are missing from what it gave.
fishing::PackSides BuildingPack::sides() const {
    namespace cm = checked_modifier;
    fishing::PackSides sides;
    sides.auras.reserve(pack_.auras.size());
    for (const AuraEntry& aura : pack_.auras) {
        fishing::AuraSide side;
        side.id = aura.id;
        side.harmful = aura.harmful;
        side.dispellable = aura.dispellable;
        side.is_form = aura.form.has_value();
        side.needs_form = aura.needs_form;
        for (const Modifier& modifier : aura.modifiers) {
            // A pulse counts only when it carries an aura; without one it falls through the
            // branches below and adds nothing. A modifier holds one alternative at a time, so at
            // most one branch acts on it.
            if (const auto* pulse = std::get_if<cm::Pulse>(&modifier); pulse && pulse->aura) {
                side.puts_on_enemies.push_back(*pulse->aura);
            } else if (const auto* poison = std::get_if<cm::Poison>(&modifier)) {
                side.puts_on_enemies.push_back(poison->value);
            } else if (const auto* wounding = std::get_if<cm::Wounding>(&modifier)) {
                side.puts_on_enemies.push_back(wounding->value);
            } else if (const auto* explode = std::get_if<cm::Explode>(&modifier)) {
                // One empty explosion is enough: the flag stays set even if another explosion of
                // the same aura has a positive amount. The negated comparison counts NaN as empty,
                // too.
                side.explodes_empty = side.explodes_empty || !(explode->amount > 0.0f);
            } else if (const auto* doom = std::get_if<cm::Doom>(&modifier)) {
                side.dooms.push_back(doom->aura);
            }
        }
        sides.auras.push_back(std::move(side));
    }
    for (const AreaEntry& area : pack_.areas) {
        sides.areas.push_back(fishing::AreaSide{area.id, area.aura, area.once, area.ally_aura,
                                                area.owner_aura, area.gateway});
    }
    for (const SpellEntry& spell : pack_.spells) {
        fishing::SpellForms forms;
        forms.id = spell.id;
        // Another kind, or `In` with an empty list, leaves `forms.forms` empty, so the reader of
        // the summary can't tell those cases apart.
        if (spell.forms.kind == CheckedForms::Kind::In && !spell.forms.forms.empty()) {
            forms.forms = spell.forms.forms;
        }
        for (const CheckedFormCost& cost : spell.form_costs) {
            forms.form_costs.push_back(cost.form);
        }
        sides.spells.push_back(std::move(forms));
    }
    return sides;
}

// Hands out ids by walking the rules' auras first, then each class's auras, pets, summons and
// totems. `check_all_auras` appends its entries in this same aura order, and has to, because the
// stored auras are looked up by these ids. With 3 utility auras and 5 in the first class, that
// class's auras come fourth to eighth and the second class's start at the ninth.
Step register_names(Pack& pack, const RulesFile& rules, std::span<const ClassFile> classes) {
    for (const AuraDef& aura : rules.utility_auras) {
        if (auto id = register_aura_name(pack, global_name(rules_class, aura.id)); !id) {
            return std::unexpected(id.error());
        }
    }
    for (const ClassFile& file : classes) {
        for (const AuraDef& aura : file.auras) {
            if (auto id = register_aura_name(pack, global_name(file.id, aura.id)); !id) {
                return std::unexpected(id.error());
            }
        }
        for (const auto* units : {&file.pets, &file.summons}) {
            for (const PetDef& pet : *units) {
                if (auto id = register_pet_name(pack, global_name(file.id, pet.id)); !id) {
                    return std::unexpected(id.error());
                }
            }
        }
        for (const TotemDef& totem : file.totems) {
            auto id = register_pet_name(pack, global_name(file.id, totem.id));
            if (!id) {
                return std::unexpected(id.error());
            }
            // Totems draw their ids from the same names as pets and summons, so this set records
            // which of those ids are totems.
            pack.totems.insert(*id);
        }
    }
    return {};
}

/// Step 10 for one class: its spells, its specs' lists, its innate spells, then its units.
std::expected<ClassIds, ContentError> check_class_spells(Pack& pack, const ClassFile& file) {
    ClassIds ids;
    auto spells = check_spell_list(pack, file.id, file.spells);
    if (!spells) {
        return std::unexpected(spells.error());
    }
    ids.spells = std::move(*spells);
    auto specs = check_spec_spell_lists(pack, file.id, file.specs);
    if (!specs) {
        return std::unexpected(specs.error());
    }
    ids.specs = std::move(*specs);
    auto innate = check_spell_list(pack, file.id, file.innate);
    if (!innate) {
        return std::unexpected(innate.error());
    }
    ids.innate = std::move(*innate);
    // The order built here is relied on by `resolve_class_triggers`, which walks the file's lists
    // again with a running index into `ids.units`. Changing one walk means changing the other.
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            const auto id = check_pet(pack, file.id, pet);
            if (!id) {
                return std::unexpected(id.error());
            }
            // Compares the addresses of the lists, so a summon joins `units` but not `pets`.
            if (units == &file.pets) {
                ids.pets.push_back(*id);
            }
            ids.units.push_back(*id);
        }
    }
    for (const TotemDef& totem : file.totems) {
        const auto id = check_totem(pack, file.id, totem);
        if (!id) {
            return std::unexpected(id.error());
        }
        ids.units.push_back(*id);
    }
    return ids;
}

Step check_all_auras(Pack& pack, const RulesFile& rules, std::span<const ClassFile> classes) {
    const auto add = [&](std::string_view class_id, const AuraDef& def) -> Step {
        auto aura = check_aura(pack, class_id, def);
        if (!aura) {
            return std::unexpected(aura.error());
        }
        // Lands at the index equal to the aura's registered id as long as both walks keep the same
        // order. A failure leaves the earlier auras in the pack, which `build_pack` then drops.
        pack.auras.push_back(std::move(*aura));
        return {};
    };
    for (const AuraDef& aura : rules.utility_auras) {
        if (Step added = add(rules_class, aura); !added) {
            return added;
        }
    }
    for (const ClassFile& file : classes) {
        for (const AuraDef& aura : file.auras) {
            if (Step added = add(file.id, aura); !added) {
                return added;
            }
        }
    }
    return {};
}

/// Resolves the triggers of the spells `ids` (made from `defs`, in the same order).
Step resolve_spell_triggers(Pack& pack, const CheckContext& context,
                            const std::vector<SpellDef>& defs, std::span<const SpellId> ids) {
    // Index i joins a definition to its id, and that id, not i, finds the stored spell. The loop
    // ends with the shorter list, so neither is read past its end.
    for (std::size_t i = 0; i < defs.size() && i < ids.size(); ++i) {
        // Gathered aside and moved in whole at the end: a spell's triggers are replaced, not added
        // to, if the same id comes by twice.
        std::vector<Trigger> triggers;
        for (const TriggerDef& def : defs[i].triggers) {
            Checked<Trigger> trigger = check_trigger(pack, context, def);
            if (!trigger) {
                // The check gives a bare message, so the stored spell's id is added here to say
                // where the bad trigger stands.
                return std::unexpected(make_invalid(pack.spells[ids[i]].id, trigger.error()));
            }
            triggers.push_back(std::move(*trigger));
        }
        pack.spells[ids[i]].triggers = std::move(triggers);
    }
    return {};
}

// The counterpart of `resolve_spell_triggers` for the triggers a unit holds itself, checked under
// the same class context and likewise replaced as a whole.
Step resolve_unit_triggers(Pack& pack, const CheckContext& context, PetId id,
                           const std::vector<TriggerDef>& defs) {
    std::vector<Trigger> triggers;
    for (const TriggerDef& def : defs) {
        Checked<Trigger> trigger = check_trigger(pack, context, def);
        if (!trigger) {
            return std::unexpected(make_invalid(pack.pets[id].id, trigger.error()));
        }
        triggers.push_back(std::move(*trigger));
    }
    pack.pets[id].triggers = std::move(triggers);
    return {};
}

/// Steps 13.1 to 13.4: the class's spell context, then every trigger of its spells and units.
Step resolve_class_triggers(Pack& pack, const ClassFile& file, const ClassIds& ids) {
    // `ClassIds` has no list for the spells of unit abilities, so they are read back from the
    // stored units.
    std::vector<SpellId> abilities;
    for (const PetId unit : ids.units) {
        for (const PetAbility& ability : pack.pets[unit].abilities) {
            abilities.push_back(ability.spell);
        }
    }
    // The context is complete before the first trigger is checked, so what a trigger sees does not
    // depend on where its spell stands in the file. A spell found in several lists is entered
    // several times.
    std::vector<SpellId> context_spells = ids.spells;
    for (const SpecSpellIds& spec : ids.specs) {
        for (const auto* list : {&spec.spells, &spec.granted, &spec.innate}) {
            context_spells.insert(context_spells.end(), list->begin(), list->end());
        }
    }
    context_spells.insert(context_spells.end(), ids.innate.begin(), ids.innate.end());
    context_spells.insert(context_spells.end(), abilities.begin(), abilities.end());
    const CheckContext context{file.id, context_spells};

    if (Step done = resolve_spell_triggers(pack, context, file.spells, ids.spells); !done) {
        return done;
    }
    if (Step done = resolve_spell_triggers(pack, context, file.innate, ids.innate); !done) {
        return done;
    }
    // Index s pairs a spec with its id lists. Below, each definition list is paired with the id
    // list of the same role; a mixed pair would put triggers on the wrong spells.
    for (std::size_t s = 0; s < file.specs.size() && s < ids.specs.size(); ++s) {
        const SpecDef& spec = file.specs[s];
        const SpecSpellIds& lists = ids.specs[s];
        for (const auto& [defs, list] :
             {std::pair{&spec.spells, &lists.spells}, std::pair{&spec.granted, &lists.granted},
              std::pair{&spec.innate, &lists.innate}}) {
            if (Step done = resolve_spell_triggers(pack, context, *defs, *list); !done) {
                return done;
            }
        }
    }
    // Moves through `ids.units` in step with the loops, which must visit pets before summons as
    // `check_class_spells` did.
    std::size_t unit = 0;
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            // An ability wraps its spell, while `resolve_spell_triggers` takes plain lists, so
            // definitions and ids are unwrapped into two lists that match by index.
            std::vector<SpellDef> defs;
            for (const PetAbilityDef& ability : pet.abilities) {
                defs.push_back(ability.spell);
            }
            std::vector<SpellId> spell_ids;
            for (const PetAbility& ability : pack.pets[ids.units[unit]].abilities) {
                spell_ids.push_back(ability.spell);
            }
            if (Step done = resolve_spell_triggers(pack, context, defs, spell_ids); !done) {
                return done;
            }
            ++unit;
        }
    }
    // Starts over for the units' own triggers, then runs on into the totems without a reset. With
    // 2 pets, 1 summon and 1 totem, the pets are units 0 and 1, the summon is 2 and the totem 3.
    unit = 0;
    for (const auto* units : {&file.pets, &file.summons}) {
        for (const PetDef& pet : *units) {
            if (Step done = resolve_unit_triggers(pack, context, ids.units[unit], pet.triggers);
                !done) {
                return done;
            }
            ++unit;
        }
    }
    for (const TotemDef& totem : file.totems) {
        if (Step done = resolve_unit_triggers(pack, context, ids.units[unit], totem.triggers);
            !done) {
            return done;
        }
        ++unit;
    }
    return {};
}

/// Step 13.5: no unit carries a harmful passive.
Step check_unit_passives(const Pack& pack, const ClassIds& ids) {
    for (const PetId unit : ids.units) {
        const PetEntry& entry = pack.pets[unit];
        for (const AuraId passive : entry.passives) {
            // Reads the stored aura, so it must run after `check_all_auras`; before that
            // `pack.auras` has no entry for the id.
            if (pack.auras[passive].harmful) {
                return std::unexpected(make_invalid(
                    entry.id, fmt::format("its passive {} is harmful", pack.auras[passive].id)));
            }
        }
    }
    return {};
}

/// Steps 13.6 to 13.11 for one class.
Step finish_class(Pack& pack, const ClassFile& file, ClassIds ids) {
    auto specs = collect_checked_specs(pack, file.id, file.specs,
                                       ClassSpellIds{ids.spells, ids.innate}, ids.specs);
    if (!specs) {
        return std::unexpected(specs.error());
    }
    std::vector<PoolEntry> pools;
    for (const PoolDef& pool : file.pools) {
        Checked<PoolEntry> entry = check_pool_entry(pack, file.id, pool);
        // Checks that give a bare message, such as this one and the opener's, are wrapped with the
        // class id; those that already give a `ContentError` are passed on unchanged.
        if (!entry) {
            return std::unexpected(make_invalid(file.id, entry.error()));
        }
        pools.push_back(*entry);
    }
    // `ids.spells` is not moved away here, because the opener check below still reads it.
    CheckedClassLists lists{ids.spells, ids.innate, std::move(*specs), ids.pets, std::move(pools)};
    auto entry = check_class(file, std::move(lists));
    if (!entry) {
        return std::unexpected(entry.error());
    }
    // A class may have no opener. A given one is checked against the class's own `spells` list,
    // without the spec and innate lists.
    if (file.opener) {
        const Checked<SpellId> opener = check_opener(pack, file.id, *file.opener, ids.spells);
        if (!opener) {
            return std::unexpected(make_invalid(file.id, opener.error()));
        }
        entry->opener = *opener;
    }
    if (Step pets = check_pet_spells(pack, *entry); !pets) {
        return pets;
    }
    // Comes last, so a class that fails a check above never enters the pack. Classes arrive here
    // in source order, which settles their ids.
    if (auto pushed = push_class(pack, std::move(*entry)); !pushed) {
        return std::unexpected(pushed.error());
    }
    return {};
}

// Names the field in the error, so callers can return it as it is: a failure on `time_limit` reads
// "time_limit: {message}" under "rules".
std::expected<Ticks, ContentError> rules_ticks(std::string_view field, float seconds) {
    const Checked<Ticks> ticks = seconds_to_ticks(seconds);
    if (!ticks) {
        return std::unexpected(wrap_check_error(field, ticks.error()));
    }
    return *ticks;
}

}  // namespace

ContentError wrap_check_error(std::string_view field, std::string_view message) {
    return make_invalid("rules", fmt::format("{}: {}", field, message));
}

std::expected<Rules, ContentError> check_rules(const RulesFile& file) {
    Rules rules;
    const auto gcd = rules_ticks("global_cooldown", file.global_cooldown);
    if (!gcd) {
        return std::unexpected(gcd.error());
    }
    // Tests the ticks, not the seconds, so a number of seconds that converts to 0 ticks is refused
    // too.
    if (*gcd == 0) {
        return rules_invalid("global_cooldown must be positive");
    }
    const auto floor = rules_ticks("global_cooldown_floor", file.global_cooldown_floor);
    if (!floor) {
        return std::unexpected(floor.error());
    }
    // The floor may equal the cooldown: with a cooldown of 30 ticks, floors from 1 to 30 pass,
    // while 0 and 31 fail.
    if (*floor == 0 || *floor > *gcd) {
        return rules_invalid(
            "global_cooldown_floor must be positive and no longer than global_cooldown");
    }
    for (const auto& [name, value] : {std::pair{"dampening_initial", file.dampening_initial},
                                      std::pair{"dampening_step", file.dampening_step}}) {
        if (!in_unit_range(value)) {
            return rules_invalid(fmt::format("{} must be in [0, 1]", name));
        }
    }
    const auto every = rules_ticks("dampening_every", file.dampening_every);
    if (!every) {
        return std::unexpected(every.error());
    }
    if (*every == 0) {
        return rules_invalid("dampening_every must be positive");
    }
    // Infinity would pass the comparison with 1, hence the separate test for a finite value.
    if (!(std::isfinite(file.crit_multiplier) && file.crit_multiplier >= 1.0f)) {
        return rules_invalid("crit_multiplier must be at least 1");
    }
    if (!in_unit_range(file.dodge_refund)) {
        return rules_invalid("dodge_refund must be in [0, 1]");
    }
    if (!in_unit_range(file.channel_pushback)) {
        return rules_invalid("channel_pushback must be in [0, 1]");
    }
    // Matched by index with `seconds` below, so both must list the fields in the same order. A new
    // time needs an entry at the same place in each; a swapped pair would still compile and store
    // one field's time in another.
    const std::pair<std::string_view, Ticks*> times[] = {
        {"preparation", &rules.preparation},       {"all_ready", &rules.all_ready},
        {"recast_grace", &rules.recast_grace},     {"dr_reset", &rules.dr_reset},
        {"combat_timeout", &rules.combat_timeout}, {"dampening_start", &rules.dampening_start},
        {"time_limit", &rules.time_limit},         {"cast_pushback", &rules.cast_pushback},
    };
    const float seconds[] = {file.preparation, file.all_ready,      file.recast_grace,
                             file.dr_reset,    file.combat_timeout, file.dampening_start,
                             file.time_limit,  file.cast_pushback};
    // These times have no test against zero here, unlike the cooldown, its floor and
    // `dampening_every`: whatever `rules_ticks` accepts is stored.
    for (std::size_t i = 0; i < std::size(times); ++i) {
        const auto ticks = rules_ticks(times[i].first, seconds[i]);
        if (!ticks) {
            return std::unexpected(ticks.error());
        }
        *times[i].second = *ticks;
    }
    rules.global_cooldown = *gcd;
    rules.global_cooldown_floor = *floor;
    rules.dampening_initial = file.dampening_initial;
    rules.dampening_step = file.dampening_step;
    rules.dampening_every = *every;
    rules.crit_multiplier = file.crit_multiplier;
    rules.dodge_refund = file.dodge_refund;
    rules.channel_pushback = file.channel_pushback;
    rules.pushback_hits = file.pushback_hits;
    return rules;
}

std::uint64_t content_fingerprint(const PackSources& sources) noexcept {
    Fnv1a64 hasher;
    feed_text(hasher, sources.rules);
    feed_text(hasher, sources.fish);
    // Map names stay out of the hash while class file names go in, so renaming a map file keeps
    // the fingerprint and renaming a class file changes what is hashed. Both lists are fed in the
    // order given, so their order counts as well.
    for (const EmbeddedFile& map : sources.maps) {
        feed_text(hasher, map.bytes);
    }
    for (const EmbeddedFile& file : sources.classes) {
        feed_text(hasher, file.path);
        feed_text(hasher, file.bytes);
    }
    return hasher.value();
}

std::expected<Pack, ContentError> build_pack(const PackSources& sources) {
    const ron::Result<RulesFile> rules_file = read_rules_file(sources.rules);
    if (!rules_file) {
        return std::unexpected(make_parse("rules", rules_file.error()));
    }
    // Both forms are needed from here on: `rules` holds the checked numbers for the pack, while
    // `rules_file` still supplies the utility auras and spells that later steps walk.
    auto rules = check_rules(*rules_file);
    if (!rules) {
        return std::unexpected(rules.error());
    }
    // Tested before the maps are assembled, so a wrong count is reported as such, ahead of an
    // error inside one of the map texts.
    if (sources.maps.size() != builtin_map_count) {
        return std::unexpected(
            make_invalid("content pack", fmt::format("{} arena maps; the pack holds {}",
                                                     sources.maps.size(), builtin_map_count)));
    }
    auto maps = assemble_maps(sources.maps);
    if (!maps) {
        return std::unexpected(maps.error());
    }
    std::vector<ClassFile> classes;
    classes.reserve(sources.classes.size());
    // The whole set is parsed before a name is registered, so a parse error in the last class file
    // is reported ahead of a naming error in the first.
    for (const EmbeddedFile& source : sources.classes) {
        ron::Result<ClassFile> file = read_class_file(source.bytes);
        if (!file) {
            return std::unexpected(make_parse("class", file.error()));
        }
        classes.push_back(std::move(*file));
    }

    Pack pack;
    pack.rules = *rules;
    pack.maps = std::move(*maps);
    // Taken from the raw texts, not the checked pack, so even a change of spacing alters what is
    // hashed.
    pack.content_hash = content_fingerprint(sources);

    if (Step named = register_names(pack, *rules_file, classes); !named) {
        return std::unexpected(named.error());
    }
    if (Step placed = check_traps_and_areas(pack, classes); !placed) {
        return std::unexpected(placed.error());
    }
    for (const SpellDef& utility : rules_file->utilities) {
        const auto id = check_utility(pack, utility);
        if (!id) {
            return std::unexpected(id.error());
        }
        pack.utilities.push_back(*id);
    }
    // One entry per class in the order of `classes`; the loop over c below joins the two by index.
    std::vector<ClassIds> class_ids;
    class_ids.reserve(classes.size());
    for (const ClassFile& file : classes) {
        auto ids = check_class_spells(pack, file);
        if (!ids) {
            return std::unexpected(ids.error());
        }
        class_ids.push_back(std::move(*ids));
    }
    // Waits until the spells of every class are in the pack. An aura without a school of its own
    // takes it from the spells that apply it, so checking auras inside the loop above could miss
    // the spells of a later class.
    if (Step auras = check_all_auras(pack, *rules_file, classes); !auras) {
        return std::unexpected(auras.error());
    }
    // Runs once the auras are stored, since it copies from them, and before the triggers, so the
    // aura names it adds or repoints are in place when those are checked.
    BuildingPack target{pack};
    if (auto fed = fishing::fish_well_fed_auras(target, sources.fish); !fed) {
        return std::unexpected(fed.error());
    }
    // Each class goes through its three steps before the next one starts, so a harmful passive in
    // the first class is reported ahead of a bad trigger in the second.
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const ClassFile& file = classes[c];
        if (Step done = resolve_class_triggers(pack, file, class_ids[c]); !done) {
            return std::unexpected(done.error());
        }
        if (Step done = check_unit_passives(pack, class_ids[c]); !done) {
            return std::unexpected(done.error());
        }
        // Gives the id lists away, so this must stay the last use of `class_ids[c]`.
        if (Step done = finish_class(pack, file, std::move(class_ids[c])); !done) {
            return std::unexpected(done.error());
        }
    }
    // Comes after the last class is pushed, so the check can read the complete list of classes.
    if (Step done = check_utilities(pack); !done) {
        return std::unexpected(done.error());
    }
    return pack;
}

std::expected<Pack, ContentError> assemble_builtin_content() {
    return build_pack(PackSources{builtin_rules_text(), builtin_map_texts(), builtin_class_files(),
                                  fishing::builtin_fish_text()});
}

}  // namespace vornhall::content
