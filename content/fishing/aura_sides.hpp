#pragma once
// The pack-wide aura side and form checks that end the Well Fed step: auras put on enemies
// are harmful, auras kept on one's own side are helpful, a gateway's lockout holds, forms
// are real forms that stay helpful and undispellable, and an explosion with no amount of
// its own only sits on a harmful aura that a Doom leaves.
//
// The checks read a flat view of the pack (`PackSides`) that the pack builder fills from
// its compiled entries, every aura reference already an `AuraId`; the views' texts point
// into the pack and live as long as it does.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/ids.hpp"

namespace vornhall::content::fishing {

/// One aura of the pack, as the checks read it.
struct AuraSide {
    /// The aura's global name.
    std::string_view id;
    bool harmful = false;
    bool dispellable = false;
    /// The aura is a shapeshift form.
    bool is_form = false;
    /// The form aura the bearer must stay in, when set.
    std::optional<AuraId> needs_form;
    /// In modifier order: the aura named by each `Pulse` that names one, each `Poison` and
    /// each `Wounding`.
    std::vector<AuraId> puts_on_enemies;
    /// It has an `Explode` whose amount is 0 or less.
    bool explodes_empty = false;
    /// The auras its `Doom` modifiers leave, in modifier order.
    std::vector<AuraId> dooms;
};

/// One area of the pack.
struct AreaSide {
    /// The area's global name.
    std::string_view id;
    /// Put on the enemies in the area.
    std::optional<AuraId> aura;
    /// Put once on each enemy.
    std::optional<AuraId> once;
    /// Kept on the area's own side.
    std::optional<AuraId> ally_aura;
    /// Kept on the area's owner.
    std::optional<AuraId> owner_aura;
    /// The area is a gateway, whose `aura` is its lockout.
    bool gateway = false;
};

/// One spell of the pack, as far as forms go.
struct SpellForms {
    /// The spell's global name.
    std::string_view id;
    /// The forms it may be cast in, when the spell lists them.
    std::optional<std::vector<AuraId>> forms;
    /// The form of each of its form costs, in order.
    std::vector<AuraId> form_costs;
};

/// The whole pack in id order: auras by `AuraId`, areas by `AreaId`, spells by `SpellId`.
struct PackSides {
    std::vector<AuraSide> auras;
    std::vector<AreaSide> areas;
    std::vector<SpellForms> spells;
};

/// Runs the five checks in their order and gives the first failure, an `Invalid` error
/// whose subject is the checked record's global name. A reference to an aura outside the
/// list (which the builder never makes) fails as a record that is no form and no buff.
[[nodiscard]] std::expected<void, ContentError> check_aura_sides(const PackSides& pack);

}  // namespace vornhall::content::fishing
