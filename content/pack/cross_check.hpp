#pragma once
// The checks that look across records already in the pack: a class without pets has no
// spell about a pet, and, last of the whole build, the rules' utilities suit every class,
// lockout auras can't be clicked off and every second cost can be paid.

#include <expected>

#include "content/error.hpp"
#include "content/pack/entries.hpp"

namespace vornhall::content {

struct Pack;

/// Whether a spell is about a pet: cast by the pet, commanding or reviving it, reaching only
/// the pet, or asking whether there is one.
[[nodiscard]] bool spell_needs_pet(const SpellEntry& spell) noexcept;

/// A class with no pets may have no spell about a pet among its spells, its innate spells
/// and its specs' own and granted spells; "it's about a pet, and the class has none".
[[nodiscard]] std::expected<void, ContentError> check_pet_spells(const Pack& pack,
                                                                 const ClassEntry& entry);

/// The last check of the build: utilities' count, the first two utilities against every
/// class, lockout auras, second costs.
[[nodiscard]] std::expected<void, ContentError> check_utilities(const Pack& pack);

/// Whether `kind` is the class's resource or one of its pools'.
[[nodiscard]] bool class_uses_resource(const ClassEntry& entry, ResourceKind kind) noexcept;

}  // namespace vornhall::content
