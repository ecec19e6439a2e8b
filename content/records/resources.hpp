#pragma once
// Resource pools and rune rules: which resource a pool holds and the numbers that fill and
// drain it, and how long a class's spent runes take to come back.
//
//     resource: Rage(max: 100.0, decay_per_second: 3.0, per_damage_dealt: 0.06,
//                    per_damage_taken: 0.03)
//     pools: [(resource: Energy(max: 100.0, regen_per_second: 10.0))]
//     runes: Some((refresh: 10.0, grace: 0.0))
//
// Each kind of pool accepts only its own fields, and every number but a mana pool's
// `regen_out_of_combat` is required. The readers check form only.

#include <optional>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/schools.hpp"

namespace vornhall::content {

/// The variants of `ResourceDef`, named and ordered as `ResourceKind`. Amounts are points,
/// rates points per second.
namespace resource {

/// A mana pool.
struct Mana {
    /// Capacity (required).
    float max = 0.0f;
    /// Regained each second (required).
    float regen_per_second = 0.0f;
    /// Regained each second out of combat, when given (default none).
    std::optional<float> regen_out_of_combat;
    bool operator==(const Mana&) const = default;
};
/// A rage pool, earned by fighting.
struct Rage {
    /// Capacity (required).
    float max = 0.0f;
    /// Lost each second while it drains (required).
    float decay_per_second = 0.0f;
    /// Rage per point of damage the unit's automatic swings deal (required).
    float per_damage_dealt = 0.0f;
    /// Rage per point of damage the unit takes (required).
    float per_damage_taken = 0.0f;
    bool operator==(const Rage&) const = default;
};
/// An energy pool.
struct Energy {
    /// Capacity (required).
    float max = 0.0f;
    /// Regained each second (required).
    float regen_per_second = 0.0f;
    bool operator==(const Energy&) const = default;
};
/// A focus pool.
struct Focus {
    /// Capacity (required).
    float max = 0.0f;
    /// Regained each second (required).
    float regen_per_second = 0.0f;
    bool operator==(const Focus&) const = default;
};
/// A runic power pool.
struct RunicPower {
    /// Capacity (required).
    float max = 0.0f;
    /// Lost each second while it drains (required).
    float decay_per_second = 0.0f;
    bool operator==(const RunicPower&) const = default;
};

}  // namespace resource

/// One resource pool; the variant index is its `ResourceKind`.
using ResourceDef = std::variant<resource::Mana, resource::Rage, resource::Energy, resource::Focus,
                                 resource::RunicPower>;

namespace resource {

// NOTE: declared beside the variants so that argument-dependent lookup finds them.

/// Reads a `ResourceDef`: a kind's name and its fields in parentheses. An unknown name
/// fails naming `ResourceDef`; field errors name the kind as `ResourceDef::Rage`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ResourceDef& out);
/// Writes a `ResourceDef`.
void write_value(ron::Writer& writer, const ResourceDef& value);

}  // namespace resource

/// The kind of resource a pool holds.
[[nodiscard]] inline ResourceKind resource_kind(const ResourceDef& value) noexcept {
    return static_cast<ResourceKind>(value.index());
}

/// A pool's capacity, whatever its kind.
[[nodiscard]] float resource_max(const ResourceDef& value) noexcept;

/// How a class's runes come back.
struct RuneRulesDef {
    /// Seconds a spent rune takes to come back (required).
    float refresh = 0.0f;
    /// Seconds of grace for a rune that stays ready unspent; 0 gives none (required).
    float grace = 0.0f;

    bool operator==(const RuneRulesDef&) const = default;
};

/// Reads a `RuneRulesDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RuneRulesDef& out);
/// Writes a `RuneRulesDef` record.
void write_value(ron::Writer& writer, const RuneRulesDef& value);

/// Reads one `ResourceDef`.
[[nodiscard]] ron::Result<ResourceDef> read_resource_def(ron::Reader& reader);
/// Reads one `RuneRulesDef`.
[[nodiscard]] ron::Result<RuneRulesDef> read_rune_rules_def(ron::Reader& reader);

}  // namespace vornhall::content
