#pragma once
// Effects: one thing a spell, trap or talent does when it lands: who receives it (`to`),
// what happens to them (`effect`), and the conditions, chance and scaling that govern it.
//
//     (to: Target, effect: Damage(335.0))
//     (to: EnemiesInCone(radius: 12.0, half_angle_degrees: 45.0), effect: Damage(120.0))
//     (to: Caster, effect: ApplyAura("evocation_surge"), unless: Some(CasterHealthBelow(0.5)))
//     (to: Target, effect: ApplyAura("deadly_throw"), per_combo_point: true, extra_points: 1)
//
// The readers check form only; names, ranges and which recipients a kind accepts are the
// content pack's checks.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/conditions.hpp"
#include "content/records/effect_kinds.hpp"
#include "content/records/per_spent.hpp"

namespace vornhall::content {

/// The kinds of `RecipientsDef`, one struct each, in declared order. Every field is
/// required; distances are metres, angles degrees.
namespace recipients {

/// The spell's target.
struct Target {
    bool operator==(const Target&) const = default;
};
/// The caster itself.
struct Caster {
    bool operator==(const Caster&) const = default;
};
/// The enemies within `radius` of the caster.
struct EnemiesNearCaster {
    float radius = 0.0f;
    bool operator==(const EnemiesNearCaster&) const = default;
};
/// The caster's target if it is within `radius`, else the nearest enemy.
struct PickedEnemy {
    float radius = 0.0f;
    bool operator==(const PickedEnemy&) const = default;
};
/// The enemies in a cone in front of the caster, up to `radius` away and at most
/// `half_angle_degrees` to either side of its facing.
struct EnemiesInCone {
    float radius = 0.0f;
    float half_angle_degrees = 0.0f;
    bool operator==(const EnemiesInCone&) const = default;
};
/// The target and every other enemy within `radius` of it.
struct EnemiesNearTarget {
    float radius = 0.0f;
    bool operator==(const EnemiesNearTarget&) const = default;
};
/// The caster and its allies within `radius`.
struct AlliesNearCaster {
    float radius = 0.0f;
    bool operator==(const AlliesNearCaster&) const = default;
};
/// Every unit within `radius` of the caster.
struct EveryoneNearCaster {
    float radius = 0.0f;
    bool operator==(const EveryoneNearCaster&) const = default;
};
/// The caster's pet.
struct Pet {
    bool operator==(const Pet&) const = default;
};
/// The spot on the ground the spell is aimed at (traps and areas are placed there).
struct Ground {
    bool operator==(const Ground&) const = default;
};
/// The enemies within `radius` of the aimed spot.
struct EnemiesNearSpot {
    float radius = 0.0f;
    bool operator==(const EnemiesNearSpot&) const = default;
};
/// Every minion of the caster: its pet and every unit it has summoned.
struct Minions {
    bool operator==(const Minions&) const = default;
};

}  // namespace recipients

/// Who receives an effect; the variant index is the kind's number (0 to 11). A kind with
/// fields is always written with them in parentheses (`EnemiesNearCaster(radius: 8.0)`).
using RecipientsDef =
    std::variant<recipients::Target, recipients::Caster, recipients::EnemiesNearCaster,
                 recipients::PickedEnemy, recipients::EnemiesInCone, recipients::EnemiesNearTarget,
                 recipients::AlliesNearCaster, recipients::EveryoneNearCaster, recipients::Pet,
                 recipients::Ground, recipients::EnemiesNearSpot, recipients::Minions>;

namespace recipients {

/// Reads one `RecipientsDef`; an unknown kind fails naming `RecipientsDef`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RecipientsDef& out);
/// Writes a `RecipientsDef` in the form it is read.
void write_value(ron::Writer& writer, const RecipientsDef& value);

}  // namespace recipients

/// One effect of a spell, trap or talent. Owns all its parts; compared field by field
/// (floats as numbers: 0 equals -0, NaN never equal).
struct EffectDef {
    /// Who receives the effect (required).
    RecipientsDef to{};
    /// What happens to each recipient (required).
    EffectKindDef effect{};
    /// The effect does not happen when this holds (default none).
    std::optional<ConditionDef> unless{};
    /// The effect happens only when this holds (default none).
    std::optional<ConditionDef> when{};
    /// The share of casts, 0 to 1, in which the effect happens (default none: always).
    std::optional<float> chance{};
    /// The effect counts once per combo point the finisher spends (default false).
    bool per_combo_point = false;
    /// Points added to those spent when `per_combo_point` scales an applied aura's
    /// duration (default 0).
    std::uint8_t extra_points = 0;
    /// How the effect grows with the units of a resource the spell spends (default none).
    std::optional<PerSpentDef> per_spent{};

    bool operator==(const EffectDef&) const = default;
};

/// Reads an `EffectDef` record (its name `EffectDef` may stand before it). Without both
/// `to` and `effect` the error names `to`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, EffectDef& out);
/// Writes an `EffectDef` record, every field in declared order.
void write_value(ron::Writer& writer, const EffectDef& value);

/// The recipients kind's name, as written (`"EnemiesInCone"`).
[[nodiscard]] std::string_view recipients_name(const RecipientsDef& value) noexcept;

/// Reads one `EffectDef` at the reader's position.
[[nodiscard]] ron::Result<EffectDef> read_effect_def(ron::Reader& reader);
/// Reads one `RecipientsDef` (the value of an effect's `to` field).
[[nodiscard]] ron::Result<RecipientsDef> read_recipients(ron::Reader& reader);

}  // namespace vornhall::content
