/*
 * Converts an effect's growth rule to and from content text. The record descriptor drives both
 * directions, and the quantity inside it is a bare name from `scales_names`.
 */
#include "content/records/per_spent.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, Scales& out) {
    return ron::read_unit_enum(reader, "Scales", scales_names, out);
}

void write_value(ron::Writer& writer, Scales value) {
    ron::write_unit_enum(writer, scales_names, value);
}

namespace {

// A missing `every` keeps its initialiser, so `(scales: Amount)` gives one step per dose; a
// missing `scales` fails the read.
constexpr ron::Field<PerSpentDef> per_spent_fields[] = {
    ron::with_default<&PerSpentDef::every>("every"),
    ron::required<&PerSpentDef::scales>("scales"),
};

constexpr ron::RecordDesc<PerSpentDef> per_spent_desc{"PerSpentDef", per_spent_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, PerSpentDef& out) {
    return ron::read_record(reader, per_spent_desc, out);
}

void write_value(ron::Writer& writer, const PerSpentDef& value) {
    ron::write_record(writer, per_spent_desc, value);
}

ron::Result<PerSpentDef> read_per_spent_def(ron::Reader& reader) {
    return ron::read<PerSpentDef>(reader);
}

}  // namespace vornhall::content
