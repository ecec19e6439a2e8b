/*
 * Checks a flat view of the pack for auras on the wrong side and for forms that aren't forms. One
 * `Auras` lookup over the pack's aura list is shared by the first four checks; the fifth works on
 * positions in that list directly. Each check walks its records in order and returns at the first
 * broken rule, and the entry point stops at the first check that fails, so one call reports at
 * most one error. The pack itself is only read.
 */
#include "content/fishing/aura_sides.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace vornhall::content::fishing {

namespace {

using Check = std::expected<void, ContentError>;

std::unexpected<ContentError> invalid(std::string_view subject, std::string_view message) {
    return std::unexpected(make_invalid(subject, message));
}

// Keeps a reference to the pack's list, so the list must outlive it. An id is a position in the
// list; one past the end is neither harmful, helpful nor a form, and so fails whichever of these a
// rule asks for.
class Auras {
public:
    explicit Auras(const std::vector<AuraSide>& auras) : auras_(auras) {}

    [[nodiscard]] const AuraSide* at(AuraId id) const noexcept {
        return id < auras_.size() ? &auras_[id] : nullptr;
    }
    // An id without a record, say 7, is written as "#7", so the error can still name it.
    [[nodiscard]] std::string name(AuraId id) const {
        const AuraSide* aura = at(id);
        return aura != nullptr ? std::string(aura->id) : fmt::format("#{}", id);
    }
    [[nodiscard]] bool is_harmful(AuraId id) const noexcept {
        const AuraSide* aura = at(id);
        return aura != nullptr && aura->harmful;
    }
    // Not the opposite of is_harmful(): an id outside the list is false for both.
    [[nodiscard]] bool is_helpful(AuraId id) const noexcept {
        const AuraSide* aura = at(id);
        return aura != nullptr && !aura->harmful;
    }
    [[nodiscard]] bool is_form(AuraId id) const noexcept {
        const AuraSide* aura = at(id);
        return aura != nullptr && aura->is_form;
    }

private:
    const std::vector<AuraSide>& auras_;
};

std::string puts_on_enemies(const Auras& auras, AuraId id) {
    return fmt::format("it puts {} on enemies: it must be harmful", auras.name(id));
}

/// Check 1: what an aura puts on enemies is harmful.
Check check_enemy_auras(const PackSides& pack, const Auras& auras) {
    for (const AuraSide& aura : pack.auras) {
        for (const AuraId put : aura.puts_on_enemies) {
            if (!auras.is_harmful(put)) {
                return invalid(aura.id, puts_on_enemies(auras, put));
            }
        }
    }
    return {};
}

/// Check 2: an area's own side keeps helpful auras, a gateway's lockout can't be
/// dispelled, and its enemies get harmful ones.
Check check_areas(const PackSides& pack, const Auras& auras) {
    for (const AreaSide& area : pack.areas) {
        for (const std::optional<AuraId>& kept : {area.ally_aura, area.owner_aura}) {
            if (kept && !auras.is_helpful(*kept)) {
                return invalid(area.id, fmt::format("it keeps {} on its side: it must be helpful",
                                                    auras.name(*kept)));
            }
        }
        // A gateway without an aura has no lockout to check. One that has it must pass here and
        // the harmful rule below as well.
        if (area.gateway && area.aura) {
            const AuraSide* lockout = auras.at(*area.aura);
            if (lockout == nullptr || lockout->dispellable) {
                return invalid(area.id, "a gateway's lockout holds: it can't be dispellable");
            }
        }
        for (const std::optional<AuraId>& put : {area.aura, area.once}) {
            if (put && !auras.is_harmful(*put)) {
                return invalid(area.id, puts_on_enemies(auras, *put));
            }
        }
    }
    return {};
}

/// Check 3: the forms a spell names are forms.
Check check_spell_forms(const PackSides& pack, const Auras& auras) {
    for (const SpellForms& spell : pack.spells) {
        // Unset forms count as an empty list. Forms come before form costs, so a spell wrong in
        // both is reported for its forms.
        std::vector<AuraId> named = spell.forms.value_or(std::vector<AuraId>{});
        named.insert(named.end(), spell.form_costs.begin(), spell.form_costs.end());
        for (const AuraId form : named) {
            if (!auras.is_form(form)) {
                return invalid(spell.id, fmt::format("{} isn't a form", auras.name(form)));
            }
        }
    }
    return {};
}

/// Check 4: a needed form is a form, and a form is helpful and undispellable.
Check check_forms(const PackSides& pack, const Auras& auras) {
    for (const AuraSide& aura : pack.auras) {
        if (aura.needs_form && !auras.is_form(*aura.needs_form)) {
            return invalid(aura.id, fmt::format("it needs {}, which isn't a form",
                                                auras.name(*aura.needs_form)));
        }
        if (aura.is_form && (aura.harmful || aura.dispellable)) {
            return invalid(aura.id, "a form is helpful, and can't be dispelled");
        }
    }
    return {};
}

bool is_left_by_doom(const PackSides& pack, std::size_t position) {
    return std::ranges::any_of(pack.auras, [&](const AuraSide& aura) {
        return std::ranges::find(aura.dooms, position) != aura.dooms.end();
    });
}

/// Check 5: an explosion of nothing sits only on a harmful aura that a Doom leaves.
Check check_empty_explosions(const PackSides& pack) {
    for (std::size_t p = 0; p < pack.auras.size(); ++p) {
        const AuraSide& aura = pack.auras[p];
        // The search through the Dooms of all auras runs just for a harmful aura with an empty
        // explosion. For example, such an aura at position 2 passes when some aura's `dooms` holds
        // 2. One that isn't harmful fails without a search.
        if (aura.explodes_empty && !(aura.harmful && is_left_by_doom(pack, p))) {
            return invalid(aura.id,
                           "an explosion of nothing: only a harmful aura a Doom leaves "
                           "may hold none of its own");
        }
    }
    return {};
}

}  // namespace

std::expected<void, ContentError> check_aura_sides(const PackSides& pack) {
    const Auras auras(pack.auras);
    if (Check c = check_enemy_auras(pack, auras); !c) {
        return c;
    }
    if (Check c = check_areas(pack, auras); !c) {
        return c;
    }
    if (Check c = check_spell_forms(pack, auras); !c) {
        return c;
    }
    if (Check c = check_forms(pack, auras); !c) {
        return c;
    }
    return check_empty_explosions(pack);
}

}  // namespace vornhall::content::fishing
