#pragma once
// The pet, summon and totem checks: each tests one unit of a class, checks a pet's abilities
// as spells of the class, resolves passives to aura ids and appends the unit's `PetEntry`
// at the id its name was registered under (the builder registers every unit first).

#include <expected>
#include <string>
#include <string_view>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/records/pets.hpp"
#include "content/records/traps.hpp"

namespace vornhall::content {

struct Pack;

/// Checks a pet or summon of the class `class_id` and appends its entry; its id, or the
/// first failure (an ability that fails as a spell keeps the spell's own subject).
[[nodiscard]] std::expected<PetId, ContentError> check_pet(Pack& pack, std::string_view class_id,
                                                           const PetDef& pet);

/// Checks a totem of the class `class_id` and appends its entry; its id, or the failure.
[[nodiscard]] std::expected<PetId, ContentError> check_totem(Pack& pack, std::string_view class_id,
                                                             const TotemDef& totem);

/// A pet's `use` as the ability message prints it: "OnTarget", "OnHurtAlly { below: 0.5 }".
[[nodiscard]] std::string format_pet_use(const PetUse& use);

}  // namespace vornhall::content
