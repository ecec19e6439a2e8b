/*
 * Turns a class's pet and totem records into entries of the pack, stopping at the first broken
 * rule. Both checks build the entry locally, test its names and numbers, settle attack and
 * passives, and confirm that the id registered for the name equals the current number of units
 * before `push_unit` takes the entry. Units must therefore be checked in the order of their
 * registered ids. A pet's abilities also go through `check_spell`, so checking a pet can touch the
 * pack's spells too.
 */
#include "content/pack/unit_check.hpp"

#include <fmt/format.h>

#include "content/pack/class_check.hpp"
#include "content/pack/cross_check.hpp"
#include "content/pack/effect.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/spell_check.hpp"

namespace vornhall::content {

namespace {

// A dot parts class from unit in a global name, so a dot in the local part would let two pairs
// collide: class `a` with `b.c` and class `a.b` with `c` both give `a.b.c`.
bool valid_local_id(std::string_view id) {
    return !id.empty() && id.find('.') == std::string_view::npos;
}

/// A float as the debug form prints it: always with a decimal point.
std::string debug_float(float value) {
    std::string text = fmt_number(value);
    // `1` becomes `1.0` and `0.5` stays as it is; the letters catch `inf` and `NaN`, which must
    // not get a decimal ending.
    if (text.find_first_of(".ian") == std::string::npos) {
        text += ".0";
    }
    return text;
}

/// Whether an ability is aimed as it's used, costs nothing and isn't about pets.
bool ability_fits(const SpellEntry& spell, const PetUse& use) {
    if (const auto* hurt = std::get_if<pet_use::OnHurtAlly>(&use)) {
        // Both bounds are exclusive, and the negated form also refuses NaN, for which both
        // comparisons are false: 0.5 passes, 0 and 1 don't.
        if (!(hurt->below > 0.0f && hurt->below < 1.0f) || spell.target != Targeting::Ally) {
            return false;
        }
    } else if (spell.target != Targeting::Enemy) {
        return false;
    }
    return !(spell.cost > 0.0f) && !spell_needs_pet(spell);
}

PetAbility make_ability(SpellId spell, const PetUse& use) {
    PetAbility ability;
    ability.spell = spell;
    // The cast relies on `PetAbility::Use` listing its values in the order of the alternatives of
    // `PetUse`; reordering one alone would store the wrong use and still compile.
    ability.use = static_cast<PetAbility::Use>(use.index());
    if (const auto* hurt = std::get_if<pet_use::OnHurtAlly>(&use)) {
        ability.below = hurt->below;
    }
    return ability;
}

/// Step 9 of a pet, step 7 of a totem: the entry lands at the id its name was given.
bool in_declared_order(const Pack& pack, const std::string& name) {
    const auto found = pack.pet_ids.find(std::string_view(name));
    // With two units already in the pack, the name must be registered as 2. This has to run before
    // the push, which changes the size; an unregistered name fails as well.
    return found != pack.pet_ids.end() && found->second == pack.pets.size();
}

}  // namespace

std::string format_pet_use(const PetUse& use) {
    if (const auto* hurt = std::get_if<pet_use::OnHurtAlly>(&use)) {
        return fmt::format("OnHurtAlly {{ below: {} }}", debug_float(hurt->below));
    }
    return std::string(pet_use_name(use));
}

std::expected<PetId, ContentError> check_pet(Pack& pack, std::string_view class_id,
                                             const PetDef& pet) {
    PetEntry entry;
    entry.id = global_name(class_id, pet.id);
    // Reads `entry.id` by reference when called, so the id is set first, even before it is
    // validated, and the lambda must not be used once the entry has been moved away.
    const auto invalid = [&](std::string_view message) {
        return std::unexpected(make_invalid(entry.id, message));
    };
    if (!valid_local_id(pet.id)) {
        return invalid("pet ids must be non-empty and contain no '.'");
    }
    if (pet.health == 0) {
        return invalid("health must be positive");
    }
    if (const Checked<float> radius = check_positive(pet.radius); !radius) {
        return invalid(prefixed("radius", radius.error()));
    }
    if (const Checked<float> speed = check_positive(pet.move_speed); !speed) {
        return invalid(prefixed("move speed", speed.error()));
    }
    const Checked<CheckedAutoAttack> attack = check_auto_attack(pet.auto_attack);
    if (!attack) {
        return invalid(attack.error());
    }
    // An ability has to pass as a spell first, because `ability_fits` reads the checked entry.
    // Whatever `check_spell` did to the pack isn't rolled back when a later rule fails.
    for (const PetAbilityDef& ability : pet.abilities) {
        const std::expected<SpellId, ContentError> spell =
            check_spell(pack, class_id, ability.spell);
        if (!spell) {
            return std::unexpected(spell.error());
        }
        // The reference serves this pass only, since the next `check_spell` call gets the pack
        // mutable.
        const SpellEntry& checked = pack.spells[*spell];
        if (!ability_fits(checked, ability.use)) {
            return invalid(fmt::format(
                "{}: a pet's ability costs nothing, isn't about pets, and is aimed as it's used "
                "({})",
                checked.id, format_pet_use(ability.use)));
        }
        entry.abilities.push_back(make_ability(*spell, ability.use));
    }
    Checked<std::vector<AuraId>> passives = resolve_aura_names(pack, class_id, pet.passives);
    if (!passives) {
        return invalid(passives.error());
    }
    if (!in_declared_order(pack, entry.id)) {
        return invalid("pets are compiled in the order they're declared");
    }
    entry.name = pet.name;
    entry.model = pet.model;
    entry.passives = std::move(*passives);
    entry.auto_attack = *attack;
    entry.health = pet.health;
    entry.radius = pet.radius;
    entry.move_speed = pet.move_speed;
    entry.totem = false;
    entry.tab_target = true;
    entry.single = pet.single;
    return push_unit(pack, std::move(entry));
}

std::expected<PetId, ContentError> check_totem(Pack& pack, std::string_view class_id,
                                               const TotemDef& totem) {
    PetEntry entry;
    entry.id = global_name(class_id, totem.id);
    const auto invalid = [&](std::string_view message) {
        return std::unexpected(make_invalid(entry.id, message));
    };
    if (!valid_local_id(totem.id)) {
        return invalid("totem ids must be non-empty and contain no '.'");
    }
    if (const Checked<float> radius = check_positive(totem.radius); !radius) {
        return invalid(prefixed("radius", radius.error()));
    }
    // Passives are demanded only when there is no attack: a totem with neither is refused, one
    // with both is accepted.
    if (totem.auto_attack) {
        const Checked<CheckedAutoAttack> attack = check_auto_attack(*totem.auto_attack);
        if (!attack) {
            return invalid(attack.error());
        }
        // `check_pet` lets an attack without a projectile speed through; here it is refused.
        if (!attack->projectile_speed) {
            return invalid("a totem never moves: its attack is a shot");
        }
        entry.auto_attack = *attack;
    } else if (totem.passives.empty()) {
        return invalid("a totem shoots, or does something by its passives");
    }
    for (const std::string& name : totem.passives) {
        const Checked<AuraId> aura = resolve_aura_name(pack, class_id, name);
        if (!aura) {
            return invalid(aura.error());
        }
        entry.passives.push_back(*aura);
    }
    if (!in_declared_order(pack, entry.id)) {
        return invalid("pets are compiled in the order they're declared");
    }
    entry.name = totem.name;
    entry.model = totem.model;
    // Health 1 and move speed 1.0 are the same for every totem, and both meet the above-zero rules
    // that `check_pet` applies to pets.
    entry.health = 1;
    entry.radius = totem.radius;
    entry.move_speed = 1.0f;
    entry.totem = true;
    entry.tab_target = totem.tab_target;
    entry.single = false;
    return push_unit(pack, std::move(entry));
}

}  // namespace vornhall::content
