/*
 * Ties the three ground records to their text form. Each record has one table of fields and one
 * description built from it, and its read_value and write_value pass that same description to the
 * RON library. A field added to a table is thus both read and written, while one added only to the
 * struct is neither.
 */
#include "content/visuals/ground_visuals.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::visuals {

namespace {

// Each row binds a member to the name it has in the text. A trap must give its model; the other
// fields may be left out.
constexpr ron::Field<TrapVisuals> trap_visuals_fields[] = {
    ron::required<&TrapVisuals::model>("model"),
    ron::with_default<&TrapVisuals::scale>("scale"),
    ron::with_default<&TrapVisuals::tint>("tint"),
    ron::with_default<&TrapVisuals::sprung>("sprung"),
};
constexpr ron::RecordDesc<TrapVisuals> trap_visuals_desc{"TrapVisuals", trap_visuals_fields};

// Only the colour must be given, so an area can't ask for a dome with an empty record.
constexpr ron::Field<Dome> dome_fields[] = {
    ron::required<&Dome::color>("color"),
    ron::with_default<&Dome::opacity>("opacity"),
    ron::with_default<&Dome::size>("size"),
    ron::with_default<&Dome::texture>("texture"),
};
constexpr ron::RecordDesc<Dome> dome_desc{"Dome", dome_fields};

// No row is required, so "()" reads as an area, unlike the two records above.
constexpr ron::Field<AreaVisuals> area_visuals_fields[] = {
    ron::with_default<&AreaVisuals::model>("model"),
    ron::with_default<&AreaVisuals::decal>("decal"),
    ron::with_default<&AreaVisuals::opacity>("opacity"),
    ron::with_default<&AreaVisuals::scale>("scale"),
    ron::with_default<&AreaVisuals::tint>("tint"),
    ron::with_default<&AreaVisuals::birth_speed>("birth_speed"),
    ron::with_default<&AreaVisuals::near_tint>("near_tint"),
    ron::with_default<&AreaVisuals::no_circle>("no_circle"),
    ron::with_default<&AreaVisuals::light>("light"),
    ron::with_default<&AreaVisuals::dome>("dome"),
};
constexpr ron::RecordDesc<AreaVisuals> area_visuals_desc{"AreaVisuals", area_visuals_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, TrapVisuals& out) {
    return ron::read_record(reader, trap_visuals_desc, out);
}

void write_value(ron::Writer& writer, const TrapVisuals& value) {
    ron::write_record(writer, trap_visuals_desc, value);
}

ron::Status read_value(ron::Reader& reader, Dome& out) {
    return ron::read_record(reader, dome_desc, out);
}

void write_value(ron::Writer& writer, const Dome& value) {
    ron::write_record(writer, dome_desc, value);
}

ron::Status read_value(ron::Reader& reader, AreaVisuals& out) {
    return ron::read_record(reader, area_visuals_desc, out);
}

void write_value(ron::Writer& writer, const AreaVisuals& value) {
    ron::write_record(writer, area_visuals_desc, value);
}

}  // namespace vornhall::content::visuals
