/*
 * Turns a class's raw spec records into the checked specs the pack keeps, stopping at the first
 * failure. collect_checked_specs hands each record and its spell lists to check_spec, whose steps
 * fill one Spec in a fixed order. The fixed changes come first, because the spells they swap in go
 * into the context that the talent rows are checked with. The swaps of both are compared once both
 * are filled. The checks only read the pack, so the spells and pets they look up must be
 * registered before.
 */
#include "content/pack/spec_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "content/pack/class_check.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

constexpr std::size_t talent_rows = 5;
constexpr std::size_t talents_per_row = 3;
constexpr std::size_t bar_size = 8;

std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// The '.' is what global_name puts between its two parts, so a local id holding one could make two
// records share a global name: class "a" with id "b.c" and class "a.b" with id "c" both give
// "a.b.c".
bool valid_local_id(std::string_view id) {
    return !id.empty() && id.find('.') == std::string_view::npos;
}

bool contains(std::span<const SpellId> list, SpellId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

/// Whether a spell is cast only in its listed shapeshift forms.
bool only_in_forms(const SpellEntry& spell) {
    // A spell that lists "caster" beside its forms doesn't count, since check_forms_and_form_costs
    // then sets the flag; nor does the plain caster choice, which also leaves the list empty.
    return spell.forms.kind == CheckedForms::Kind::In && !spell.forms.caster &&
           !spell.forms.forms.empty();
}

/// One recorded swap and the group it came from: the spec's own (-1) or a row.
struct SwapMark {
    SpellId old_spell = 0;
    SpellId new_spell = 0;
    int group = -1;
};

/// Whether the swap (old, new) of `group` clashes with one recorded before it.
bool clashes(std::span<const SwapMark> recorded, const SwapMark& swap) {
    return std::any_of(recorded.begin(), recorded.end(), [&](const SwapMark& earlier) {
        // Two groups may not swap out the same spell: with A to B in row 0, A to C in row 1
        // clashes. Inside one row both may stand, as this test asks for different groups.
        if (earlier.group != swap.group && earlier.old_spell == swap.old_spell) {
            return true;
        }
        // These two hold within a group as well. No spell is swapped in twice, and none swapped
        // out earlier comes back in: after A to B, both C to B and C to A clash.
        if (earlier.new_spell == swap.new_spell || earlier.old_spell == swap.new_spell) {
            return true;
        }
        // A swap may build on an earlier one in one case: the spec's fixed changes give A to B and
        // a row then gives B to C. When both come from rows, or both from the fixed changes, the
        // pair clashes. In the opposite order, B to C and then A to B, the test above refuses it
        // whatever the groups.
        const bool spec_brought_it = swap.group >= 0 && earlier.group < 0;
        return earlier.new_spell == swap.old_spell && !spec_brought_it;
    });
}

void collect_swaps(std::span<const TalentEffect> effects, int group, std::vector<SwapMark>& out) {
    for (const TalentEffect& effect : effects) {
        if (effect.kind == TalentEffectKind::Replace) {
            out.push_back(SwapMark{effect.spell, effect.other, group});
        }
    }
}

}  // namespace

Checked<std::vector<SpellId>> check_starting_bar(const Pack& pack, std::string_view class_id,
                                                 std::span<const SpellId> class_spells,
                                                 std::span<const SpellId> spec_spells,
                                                 const std::vector<std::string>& names) {
    // With the count fixed here and repeats refused below, a bar that passes holds eight different
    // spells.
    if (names.size() != bar_size) {
        return fail(
            fmt::format("a starting bar of {} spells; a bar holds {}", names.size(), bar_size));
    }
    std::vector<SpellId> bar;
    for (const std::string& name : names) {
        const Checked<SpellId> id = resolve_spell_name(pack, class_id, name);
        if (!id) {
            return fail(id.error());
        }
        // check_spec_extras passes only the plain spell lists, so an innate or granted spell is
        // refused here, although the spec's changes may name it.
        if (!contains(class_spells, *id) && !contains(spec_spells, *id)) {
            return fail(
                fmt::format("{} on the starting bar is neither the class's nor the spec's", name));
        }
        if (contains(bar, *id)) {
            return fail(fmt::format("{} is on the starting bar twice", name));
        }
        bar.push_back(*id);
    }
    return bar;
}

Checked<SpellId> check_opener(const Pack& pack, std::string_view class_id, std::string_view opener,
                              std::span<const SpellId> allowed) {
    const std::optional<SpellId> id = find_spell_id(pack, global_name(class_id, opener));
    // An opener that names no spell and one that names a spell outside `allowed` get the same
    // message. This test comes first because the next one reads the spell through the id.
    if (!id || !contains(allowed, *id)) {
        return fail(fmt::format("the opener {} must be one of its spells", opener));
    }
    if (!asks_stealth(pack.spells.at(*id).conditions)) {
        return fail(fmt::format("the opener {} must be cast from stealth", opener));
    }
    return *id;
}

std::expected<std::vector<std::string>, ContentError> resolve_replaces(const TalentDef& talent,
                                                                       std::string_view talent_name,
                                                                       std::string_view spec_name) {
    std::vector<std::string> names;
    for (const std::string& entry : talent.replaces) {
        // Naming itself is refused because a replaced talent must be gone from the rows, which
        // check_replaced_talents tests, while this one is being added to them.
        if (!valid_local_id(entry) || entry == talent.id) {
            return std::unexpected(make_invalid(
                talent_name, fmt::format("it can't replace {}: another talent's local id", entry)));
        }
        names.push_back(global_name(spec_name, entry));
    }
    return names;
}

Checked<TalentEffect> check_spec_change(const Pack& pack, const SpecContext& context,
                                        const TalentEffectDef& change) {
    Checked<TalentEffect> checked = check_talent_effect(pack, context, change);
    if (!checked) {
        return checked;
    }
    // check_talent_effect serves the talents too and can return other kinds, so the result is
    // narrowed here. A kind added to the enum later is refused for specs until it is listed.
    switch (checked->kind) {
        case TalentEffectKind::Spell:
        case TalentEffectKind::Aura:
        case TalentEffectKind::Passive:
        case TalentEffectKind::Replace:
        case TalentEffectKind::InStealth:
        case TalentEffectKind::Trigger:
        case TalentEffectKind::PetPassive:
        case TalentEffectKind::MinionPassive:
            return checked;
        default:
            return fail(
                "a spec's own changes are to spells and auras, swaps, stealth's, passives      "
                "                    (its own or its pet's), or triggers");
    }
}

namespace {

/// The failure of a spec check about `subject`.
std::unexpected<ContentError> invalid(std::string_view subject, std::string_view message) {
    return std::unexpected(make_invalid(subject, message));
}

/// A spec adds 2 to 4 spells (up to 6 when all are cast in forms), counting those its fixed
/// changes swap in.
std::expected<void, ContentError> check_spell_count(const Pack& pack, const Spec& spec,
                                                    const SpecDef& def, const SpecSpellIds& lists) {
    const std::size_t n = lists.spells.size();
    // Swaps are counted from the raw records, since the changes themselves are checked only after
    // this step. A swap counts here whether or not its spells resolve.
    const std::size_t s = static_cast<std::size_t>(
        std::count_if(def.always.begin(), def.always.end(), [](const TalentEffectDef& e) {
            return std::holds_alternative<talent_effect::Replace>(e);
        }));
    const bool in_forms = std::all_of(lists.spells.begin(), lists.spells.end(), [&](SpellId id) {
        return only_in_forms(pack.spells.at(id));
    });
    const std::size_t bound = in_forms ? 7 : 5;
    const bool counted = (n >= 2 && n <= bound) || (n + s >= 2 && n + s <= bound);
    if (!counted) {
        return invalid(spec.id,
                       fmt::format("{} spells and {} swapped in; a spec adds 2 to 4 (up to 6, all "
                                   "cast in forms)",
                                   n, s));
    }
    return {};
}

/// Every spell a spec's changes may name: the class's, its innate ones and the spec's own.
std::vector<SpellId> spec_spell_set(ClassSpellIds class_spells, const SpecSpellIds& lists) {
    std::vector<SpellId> spell_set(class_spells.spells.begin(), class_spells.spells.end());
    spell_set.insert(spell_set.end(), class_spells.innate.begin(), class_spells.innate.end());
    spell_set.insert(spell_set.end(), lists.innate.begin(), lists.innate.end());
    spell_set.insert(spell_set.end(), lists.spells.begin(), lists.spells.end());
    spell_set.insert(spell_set.end(), lists.granted.begin(), lists.granted.end());
    return spell_set;
}

/// The spec's fixed changes; gives the spells they swap in.
std::expected<std::vector<SpellId>, ContentError> check_always_changes(const Pack& pack,
                                                                       const SpecContext& context,
                                                                       const SpecDef& def,
                                                                       Spec& spec) {
    // The context's swapped_in is still empty during this loop, so a fixed change is checked
    // without the swaps beside it, even those earlier in the list.
    for (const TalentEffectDef& change : def.always) {
        Checked<TalentEffect> checked = check_spec_change(pack, context, change);
        if (!checked) {
            return invalid(spec.id, checked.error());
        }
        spec.always.push_back(std::move(*checked));
    }
    std::vector<SpellId> swapped_in;
    for (const TalentEffect& effect : spec.always) {
        if (effect.kind == TalentEffectKind::Replace) {
            swapped_in.push_back(effect.other);
        }
    }
    return swapped_in;
}

/// The talent rows: their count and size, unique ids, effects and replaced talents.
std::expected<void, ContentError> check_talent_rows(const Pack& pack, const SpecContext& context,
                                                    const SpecDef& def, Spec& spec) {
    if (def.talents.size() != talent_rows) {
        return invalid(spec.id, fmt::format("{} rows of talents; a spec has {}", def.talents.size(),
                                            talent_rows));
    }
    // One list serves all rows: a talent id must be unique in the whole spec, not just in its row.
    // The views point into `def`, which outlives the loop.
    std::vector<std::string_view> seen;
    for (std::size_t r = 0; r < def.talents.size(); ++r) {
        const TalentRow& row = def.talents[r];
        if (row.size() != talents_per_row) {
            return invalid(spec.id, fmt::format("row {} has {} talents; a row has {}", r + 1,
                                                row.size(), talents_per_row));
        }
        std::vector<Talent> talents;
        for (const TalentDef& def_talent : row) {
            if (std::find(seen.begin(), seen.end(), def_talent.id) != seen.end()) {
                return invalid(global_name(spec.id, def_talent.id), "duplicate talent id");
            }
            seen.push_back(def_talent.id);
            Talent talent;
            // Set before the checks below so that their failures can name the talent by its global
            // name.
            talent.id = global_name(spec.id, def_talent.id);
            if (!valid_local_id(def_talent.id)) {
                return invalid(talent.id, "talent ids must be non-empty and contain no '.'");
            }
            if (def_talent.effects.empty()) {
                return invalid(talent.id, "no effects");
            }
            for (const TalentEffectDef& change : def_talent.effects) {
                Checked<TalentEffect> checked = check_talent_effect(pack, context, change);
                if (!checked) {
                    return invalid(talent.id, checked.error());
                }
                talent.effects.push_back(std::move(*checked));
            }
            auto replaces = resolve_replaces(def_talent, talent.id, spec.id);
            if (!replaces) {
                return std::unexpected(replaces.error());
            }
            talent.replaces = std::move(*replaces);
            talent.name = def_talent.name;
            talent.description = trim_text(def_talent.description);
            talents.push_back(std::move(talent));
        }
        spec.talents.push_back(std::move(talents));
    }
    return {};
}

/// A replaced talent is no talent any more, and is replaced once.
std::expected<void, ContentError> check_replaced_talents(const Spec& spec) {
    std::vector<std::string_view> replaced;
    for (const std::vector<Talent>& row : spec.talents) {
        for (const Talent& talent : row) {
            for (const std::string& name : talent.replaces) {
                // Both sides are global names built from the same spec id, so they compare
                // directly. All rows are searched, which is why this runs only after
                // check_talent_rows has added them all. If talent "x" replaces "old", "old" must
                // be absent from the rows; a second talent replacing "old" then fails as `twice`.
                // A name that matches nothing passes.
                const bool still_talent =
                    std::any_of(spec.talents.begin(), spec.talents.end(), [&](const auto& r) {
                        return std::any_of(r.begin(), r.end(),
                                           [&](const Talent& t) { return t.id == name; });
                    });
                const bool twice =
                    std::find(replaced.begin(), replaced.end(), name) != replaced.end();
                if (still_talent || twice) {
                    return invalid(talent.id,
                                   fmt::format("{} is still a talent, or replaced twice", name));
                }
                replaced.push_back(name);
            }
        }
    }
    return {};
}

/// The spell swaps of the fixed changes and of every talent row, none clashing.
std::expected<void, ContentError> check_swaps(const Pack& pack, Spec& spec) {
    std::vector<SwapMark> swaps;
    // This call must stay ahead of the loop, or a row that builds on a fixed swap would be
    // refused.
    collect_swaps(spec.always, -1, swaps);
    for (std::size_t r = 0; r < spec.talents.size(); ++r) {
        for (const Talent& talent : spec.talents[r]) {
            collect_swaps(talent.effects, static_cast<int>(r), swaps);
        }
    }
    std::vector<SwapMark> recorded;
    for (const SwapMark& swap : swaps) {
        // Holding each swap against only the ones before it covers each pair once: with 4 swaps,
        // the tests run against 0, 1, 2 and 3 earlier ones.
        if (clashes(recorded, swap)) {
            return invalid(
                spec.id,
                fmt::format("{} or {} is swapped by talents of two rows, or twice",
                            pack.spells.at(swap.old_spell).id, pack.spells.at(swap.new_spell).id));
        }
        recorded.push_back(swap);
        spec.swaps.emplace_back(swap.old_spell, swap.new_spell);
    }
    return {};
}

/// The spec's pet: none, or one of the class's own pets.
std::expected<void, ContentError> check_spec_pet(const Pack& pack, std::string_view class_id,
                                                 const SpecDef& def, Spec& spec) {
    if (std::holds_alternative<spec_pet::NoPet>(def.pet)) {
        // The 0 is only filler: it is also the id of the first registered pet, so the kind has to
        // be read before the id.
        spec.pet = SpecPet{SpecPet::Kind::NoPet, 0};
    } else if (const auto* own = std::get_if<spec_pet::Own>(&def.pet)) {
        // The map also holds summons and totems, and the class prefix in the name is what keeps
        // another class's pet from matching.
        const std::string name = global_name(class_id, own->pet);
        const auto found = pack.pet_ids.find(std::string_view(name));
        if (found == pack.pet_ids.end()) {
            return invalid(spec.id, fmt::format("{} isn't one of the class's pets", name));
        }
        spec.pet = SpecPet{SpecPet::Kind::Own, found->second};
    }
    return {};
}

/// The opener, the starting bar and the auto attack, when the spec gives them.
std::expected<void, ContentError> check_spec_extras(const Pack& pack, std::string_view class_id,
                                                    const SpecDef& def, ClassSpellIds class_spells,
                                                    const SpecSpellIds& lists, Spec& spec) {
    if (def.starting_bar) {
        const Checked<std::vector<SpellId>> bar = check_starting_bar(
            pack, class_id, class_spells.spells, lists.spells, *def.starting_bar);
        if (!bar) {
            return invalid(spec.id, bar.error());
        }
        spec.starting_bar = *bar;
    }
    if (def.auto_attack) {
        const Checked<CheckedAutoAttack> attack = check_auto_attack(*def.auto_attack);
        if (!attack) {
            return invalid(spec.id, prefixed("auto_attack", attack.error()));
        }
        spec.auto_attack = *attack;
    }
    return {};
}

}  // namespace

std::expected<Spec, ContentError> check_spec(const Pack& pack, std::string_view class_id,
                                             const SpecDef& def, ClassSpellIds class_spells,
                                             const SpecSpellIds& lists) {
    Spec spec;
    // The global name is made before the local id is checked, so that the failure below has a
    // subject; an empty id gives "{class}.".
    spec.id = global_name(class_id, def.id);
    if (!valid_local_id(def.id)) {
        return invalid(spec.id, "spec ids must be non-empty and contain no '.'");
    }
    if (auto counted = check_spell_count(pack, spec, def, lists); !counted) {
        return std::unexpected(std::move(counted.error()));
    }
    // NOTE: the context views these lists; they live until the spec is checked.
    const std::vector<SpellId> spell_set = spec_spell_set(class_spells, lists);
    // swapped_in starts empty and is set below, once the fixed changes are checked.
    SpecContext context{CheckContext{class_id, spell_set}, {}, lists.granted};
    const std::expected<std::vector<SpellId>, ContentError> swapped_in =
        check_always_changes(pack, context, def, spec);
    if (!swapped_in) {
        return std::unexpected(swapped_in.error());
    }
    // Has to come between the two steps: rows checked before it would be judged without the
    // swapped-in spells. `swapped_in` is a local of this function, so the list lasts as long as
    // the context.
    context.swapped_in = *swapped_in;
    if (auto rows = check_talent_rows(pack, context, def, spec); !rows) {
        return std::unexpected(std::move(rows.error()));
    }
    if (auto replaced = check_replaced_talents(spec); !replaced) {
        return std::unexpected(std::move(replaced.error()));
    }
    if (def.opener) {
        // Only the spec's own spells are allowed, not the class's, the innate or the granted ones.
        const Checked<SpellId> opener = check_opener(pack, class_id, *def.opener, lists.spells);
        if (!opener) {
            return invalid(spec.id, opener.error());
        }
        spec.opener = *opener;
    }
    if (auto swaps = check_swaps(pack, spec); !swaps) {
        return std::unexpected(std::move(swaps.error()));
    }
    if (auto pet = check_spec_pet(pack, class_id, def, spec); !pet) {
        return std::unexpected(std::move(pet.error()));
    }
    if (auto extras = check_spec_extras(pack, class_id, def, class_spells, lists, spec); !extras) {
        return std::unexpected(std::move(extras.error()));
    }

    // No step above reads the fields from here on, so they are filled last, when the spec can no
    // longer fail.
    spec.name = def.name;
    spec.tagline = trim_text(def.tagline);
    spec.description = trim_text(def.description);
    spec.spells = lists.spells;
    spec.granted = lists.granted;
    spec.innate = lists.innate;
    spec.mana = def.mana;
    spec.healer = def.healer;
    return spec;
}

std::expected<std::vector<Spec>, ContentError> collect_checked_specs(
    const Pack& pack, std::string_view class_id, const std::vector<SpecDef>& specs,
    ClassSpellIds class_spells, std::span<const SpecSpellIds> spec_spells) {
    std::vector<Spec> checked;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const SpecSpellIds empty;
        // Lists and specs are paired by position, as check_spec_spell_lists returns one set of
        // lists per spec in the same order. A spec past the end gets empty lists, and can then
        // pass check_spell_count only if its fixed changes swap in at least 2 spells.
        const SpecSpellIds& lists = i < spec_spells.size() ? spec_spells[i] : empty;
        auto spec = check_spec(pack, class_id, specs[i], class_spells, lists);
        if (!spec) {
            return std::unexpected(spec.error());
        }
        checked.push_back(std::move(*spec));
    }
    return checked;
}

}  // namespace vornhall::content
