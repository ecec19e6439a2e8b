/*
 * Maps the parts of a spell's price and its channel to and from text: form costs with their
 * optional second cost, rune costs and channels. Each record has a field table and a descriptor
 * that its reader and writer share, so renaming a field in a table changes both at once. No value
 * is checked against another here.
 */
#include "content/records/spell_costs.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace {

// Both fields are required, so a second cost always states its resource; `pays` has no fallback
// here, unlike in `FormCostDef`.
constexpr ron::Field<ExtraCostDef> extra_cost_fields[] = {
    ron::required<&ExtraCostDef::pays>("pays"),
    ron::required<&ExtraCostDef::cost>("cost"),
};
constexpr ron::RecordDesc<ExtraCostDef> extra_cost_desc{"ExtraCostDef", extra_cost_fields};

// `(form: "cat_form", cost: 30.0)` is complete: `pays` stays empty, meaning the resource the spell
// pays outside the form, and `also` stays empty, meaning no second cost. A cost of 0 must still be
// written out.
constexpr ron::Field<FormCostDef> form_cost_fields[] = {
    ron::required<&FormCostDef::form>("form"),
    ron::with_default<&FormCostDef::pays>("pays"),
    ron::required<&FormCostDef::cost>("cost"),
    ron::with_default<&FormCostDef::also>("also"),
};
constexpr ron::RecordDesc<FormCostDef> form_cost_desc{"FormCostDef", form_cost_fields};

// With no required field, `(frost: 1, unholy: 1)` leaves `blood` at 0 and `()` is a valid cost of
// no runes.
constexpr ron::Field<RuneCostDef> rune_cost_fields[] = {
    ron::with_default<&RuneCostDef::blood>("blood"),
    ron::with_default<&RuneCostDef::frost>("frost"),
    ron::with_default<&RuneCostDef::unholy>("unholy"),
};
constexpr ron::RecordDesc<RuneCostDef> rune_cost_desc{"RuneCostDef", rune_cost_fields};

// `(duration: 2.5, ticks: 5)` means landings 0.5 seconds apart. The spacing is not stored, so
// changing either number alone changes the pace.
constexpr ron::Field<ChannelDef> channel_fields[] = {
    ron::required<&ChannelDef::duration>("duration"),
    ron::required<&ChannelDef::ticks>("ticks"),
    ron::with_default<&ChannelDef::leads>("leads"),
};
constexpr ron::RecordDesc<ChannelDef> channel_desc{"ChannelDef", channel_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, ExtraCostDef& out) {
    return ron::read_record(reader, extra_cost_desc, out);
}

void write_value(ron::Writer& writer, const ExtraCostDef& value) {
    ron::write_record(writer, extra_cost_desc, value);
}

ron::Status read_value(ron::Reader& reader, FormCostDef& out) {
    return ron::read_record(reader, form_cost_desc, out);
}

void write_value(ron::Writer& writer, const FormCostDef& value) {
    ron::write_record(writer, form_cost_desc, value);
}

ron::Status read_value(ron::Reader& reader, RuneCostDef& out) {
    return ron::read_record(reader, rune_cost_desc, out);
}

void write_value(ron::Writer& writer, const RuneCostDef& value) {
    ron::write_record(writer, rune_cost_desc, value);
}

ron::Status read_value(ron::Reader& reader, ChannelDef& out) {
    return ron::read_record(reader, channel_desc, out);
}

void write_value(ron::Writer& writer, const ChannelDef& value) {
    ron::write_record(writer, channel_desc, value);
}

// `ExtraCostDef` has no function of this kind; it is read as part of a form cost's `also`.
ron::Result<FormCostDef> read_form_cost_def(ron::Reader& reader) {
    return ron::read<FormCostDef>(reader);
}

ron::Result<RuneCostDef> read_rune_cost_def(ron::Reader& reader) {
    return ron::read<RuneCostDef>(reader);
}

ron::Result<ChannelDef> read_channel_def(ron::Reader& reader) {
    return ron::read<ChannelDef>(reader);
}

}  // namespace vornhall::content
