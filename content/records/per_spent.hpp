#pragma once
// How an effect grows with the doses its spell spends (Chaos Bolt's damage per Soul
// Shard): `per_spent: Some((scales: Amount))` on an effect.

#include <cstdint>
#include <string_view>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::content {

/// Which quantity of an effect is given once for each step of doses spent.
enum class Scales : std::uint8_t {
    /// The damage of a `Damage` effect or the healing of a `Heal` effect.
    Amount,
    /// The duration of the aura an `ApplyAura` effect puts on.
    Duration,
    /// The shield of the aura an `ApplyAura` effect puts on.
    Shield,
    /// The doses of the aura an `ApplyAura` effect puts on.
    Doses,
};

/// `Scales` names in declared order.
inline constexpr std::string_view scales_names[] = {"Amount", "Duration", "Shield", "Doses"};

/// An effect's growth with the doses spent.
struct PerSpentDef {
    /// How many doses spent make one step (default 1; 0 reads, the pack refuses it).
    std::uint8_t every = 1;
    /// Which quantity grows (required).
    Scales scales = Scales::Amount;

    bool operator==(const PerSpentDef&) const = default;
};

/// Reads a bare `Scales` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Scales& out);
/// Writes a `Scales` name.
void write_value(ron::Writer& writer, Scales value);
/// Reads a `PerSpentDef` record (its name `PerSpentDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PerSpentDef& out);
/// Writes a `PerSpentDef` record.
void write_value(ron::Writer& writer, const PerSpentDef& value);

/// Reads a `PerSpentDef`.
[[nodiscard]] ron::Result<PerSpentDef> read_per_spent_def(ron::Reader& reader);

}  // namespace vornhall::content
