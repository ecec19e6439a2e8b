#pragma once
// What the presentation asks the run-time looks: how a class, pet, spell, aura, trap or
// area looks by its id, a class's or pet's model scale, a model's walk pace, and the icons
// of talents and callouts by name. Each lookup is one probe of one map and allocates
// nothing; a key without an entry answers none, or 1.0 for the scales and the walk pace.
// Answers point into the `Visuals` and stay valid as long as it lives.
//
//     const SpellLook* look = spell_visuals(visuals, spell);   // null: the spell looks plain
//     float pace = walk_pace_of(visuals, "war3.w3mod/units/orc/shaman/shaman.mdx");  // 1.1
//
// Texts are compared byte for byte: no case folding, trimming or separator normalising.

#include <optional>
#include <string_view>

#include "content/ids.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::content::visuals {

/// The class's look.
[[nodiscard]] const ClassVisuals* class_visuals(const Visuals& visuals, ClassId id) noexcept;
/// The drawing scale of the class's model; 1.0 without a look.
[[nodiscard]] float class_model_scale(const Visuals& visuals, ClassId id) noexcept;
/// The pet's look.
[[nodiscard]] const PetVisuals* pet_visuals(const Visuals& visuals, PetId id) noexcept;
/// The drawing scale of the pet's model; 1.0 without a look.
[[nodiscard]] float pet_model_scale(const Visuals& visuals, PetId id) noexcept;
/// The spell's look.
[[nodiscard]] const SpellLook* spell_visuals(const Visuals& visuals, SpellId id) noexcept;
/// The aura's look; every fish's well-fed aura has one.
[[nodiscard]] const AuraVisuals* aura_visuals(const Visuals& visuals, AuraId id) noexcept;
/// The trap's look.
[[nodiscard]] const TrapLook* trap_visuals(const Visuals& visuals, TrapId id) noexcept;
/// The ground area's look.
[[nodiscard]] const AreaLook* area_visuals(const Visuals& visuals, AreaId id) noexcept;
/// How much faster than its feet keep pace with the ground the model's walk plays, by the
/// model's exact asset path; 1.0 (feet locked to the ground) without an entry.
[[nodiscard]] float walk_pace_of(const Visuals& visuals, std::string_view model_path) noexcept;
/// The icon path of the callout of this name.
[[nodiscard]] std::optional<std::string_view> find_callout_text(const Visuals& visuals,
                                                                std::string_view name) noexcept;
/// The icon path of the talent of this id ("druid.restoration.omen_of_clarity").
[[nodiscard]] std::optional<std::string_view> find_talent_text(const Visuals& visuals,
                                                               std::string_view talent) noexcept;

}  // namespace vornhall::content::visuals
