#pragma once
// What a spell costs beyond its plain cost, and how a channelled spell lands: its cost in a
// shapeshift form (with an optional second cost), its rune cost and its channel. A spell
// record holds them; a talent's `InForm` spell change carries one form cost.
//
//     form_costs: [(form: "cat_form", pays: Some(Energy), cost: 30.0,
//                   also: Some((pays: Mana, cost: 150.0)))]
//     runes: (frost: 1, unholy: 1)
//     channel: Some((duration: 2.5, ticks: 5))
//
// The readers check form only; that a form names a form aura of the class and that a
// second cost is positive and in another resource are the content pack's checks.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/schools.hpp"

namespace vornhall::content {

/// The second part of a form's cost, paid together with the first.
struct ExtraCostDef {
    /// The resource of the second cost, a bare name (required).
    ResourceKind pays = ResourceKind::Mana;
    /// Its amount (required).
    float cost = 0.0f;

    bool operator==(const ExtraCostDef&) const = default;
};

/// What a spell costs while its caster is in one shapeshift form.
struct FormCostDef {
    /// Id of the form aura in which the cost applies (required).
    std::string form;
    /// The resource paid in that form; none: the resource the spell pays outside it
    /// (default none).
    std::optional<ResourceKind> pays;
    /// The amount, in the resource's own points; 0 makes the spell free there (required).
    float cost = 0.0f;
    /// A second cost in another resource (default none).
    std::optional<ExtraCostDef> also;

    bool operator==(const FormCostDef&) const = default;
};

/// The runes of each colour a spell spends; all zero when a spell leaves `runes` out.
struct RuneCostDef {
    /// Blood runes (default 0).
    std::uint8_t blood = 0;
    /// Frost runes (default 0).
    std::uint8_t frost = 0;
    /// Unholy runes (default 0).
    std::uint8_t unholy = 0;

    bool operator==(const RuneCostDef&) const = default;
};

/// A channel: how long it lasts and how many times the spell's effects land over it.
struct ChannelDef {
    /// Seconds the channel lasts (required).
    float duration = 0.0f;
    /// Landings, spread evenly over the duration (required).
    std::uint8_t ticks = 0;
    /// The first landing comes as the channel starts (default false).
    bool leads = false;

    bool operator==(const ChannelDef&) const = default;
};

/// Reads an `ExtraCostDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ExtraCostDef& out);
/// Writes an `ExtraCostDef` record.
void write_value(ron::Writer& writer, const ExtraCostDef& value);
/// Reads a `FormCostDef` record; without both `form` and `cost` the error names `form`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FormCostDef& out);
/// Writes a `FormCostDef` record.
void write_value(ron::Writer& writer, const FormCostDef& value);
/// Reads a `RuneCostDef` record; `()` is all zero.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RuneCostDef& out);
/// Writes a `RuneCostDef` record.
void write_value(ron::Writer& writer, const RuneCostDef& value);
/// Reads a `ChannelDef` record; without both `duration` and `ticks` the error names
/// `duration`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ChannelDef& out);
/// Writes a `ChannelDef` record.
void write_value(ron::Writer& writer, const ChannelDef& value);

/// Reads one `FormCostDef`.
[[nodiscard]] ron::Result<FormCostDef> read_form_cost_def(ron::Reader& reader);
/// Reads one `RuneCostDef`.
[[nodiscard]] ron::Result<RuneCostDef> read_rune_cost_def(ron::Reader& reader);
/// Reads one `ChannelDef`.
[[nodiscard]] ron::Result<ChannelDef> read_channel_def(ron::Reader& reader);

}  // namespace vornhall::content
