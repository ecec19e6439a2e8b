/*
 * Describes the records for the land, sky and grade around an arena as constant field tables, and
 * reads each through a `read_value` overload that does nothing but pass its table on. Two records
 * nest inside others: a `Crater` inside `Outskirts` and a list of `KeepOut` inside `Scatter`.
 * Reading settles only presence and type, so a crater whose rim is smaller than its floor still
 * reads.
 */
#include "content/scenery/surroundings.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

// With no required field, `Grade()` is valid and gives the neutral grade; `Grade(saturation: 1.1)`
// changes that one factor and leaves the other six alone.
constexpr ron::Field<Grade> grade_fields[] = {
    ron::with_default<&Grade::exposure>("exposure"),
    ron::with_default<&Grade::temperature>("temperature"),
    ron::with_default<&Grade::tint>("tint"),
    ron::with_default<&Grade::saturation>("saturation"),
    ron::with_default<&Grade::contrast>("contrast"),
    ron::with_default<&Grade::shadows>("shadows"),
    ron::with_default<&Grade::highlights>("highlights"),
};
constexpr ron::RecordDesc<Grade> grade_desc{"Grade", grade_fields};

constexpr ron::Field<Sky> sky_fields[] = {
    ron::required<&Sky::texture>("texture"),
    ron::with_default<&Sky::tint>("tint"),
};
constexpr ron::RecordDesc<Sky> sky_desc{"Sky", sky_fields};

constexpr ron::Field<Crater> crater_fields[] = {
    ron::required<&Crater::floor>("floor"),
    ron::required<&Crater::rim>("rim"),
    ron::required<&Crater::height>("height"),
    ron::with_default<&Crater::walls>("walls"),
};
constexpr ron::RecordDesc<Crater> crater_desc{"Crater", crater_fields};

// The hill numbers stay required when a crater replaces the hills, so such a text must still write
// them; the town has `hill_height` 0 and `hill_rise` 10 beside its crater.
constexpr ron::Field<Outskirts> outskirts_fields[] = {
    ron::required<&Outskirts::tile>("tile"),
    ron::required<&Outskirts::extent>("extent"),
    ron::required<&Outskirts::hill_height>("hill_height"),
    ron::required<&Outskirts::hill_rise>("hill_rise"),
    ron::required<&Outskirts::hill_size>("hill_size"),
    ron::with_default<&Outskirts::ridge_height>("ridge_height"),
    ron::with_default<&Outskirts::ridge_width>("ridge_width"),
    ron::with_default<&Outskirts::crater>("crater"),
};
constexpr ron::RecordDesc<Outskirts> outskirts_desc{"Outskirts", outskirts_fields};

constexpr ron::Field<KeepOut> keep_out_fields[] = {
    ron::required<&KeepOut::center>("center"),
    ron::required<&KeepOut::radius>("radius"),
};
constexpr ron::RecordDesc<KeepOut> keep_out_desc{"KeepOut", keep_out_fields};

// Only `clear`, `keep_out` and `seed` may be left out. Two groups that both omit `seed` share the
// seed 0.
constexpr ron::Field<Scatter> scatter_fields[] = {
    ron::required<&Scatter::models>("models"),   ron::required<&Scatter::count>("count"),
    ron::required<&Scatter::inner>("inner"),     ron::required<&Scatter::outer>("outer"),
    ron::with_default<&Scatter::clear>("clear"), ron::with_default<&Scatter::keep_out>("keep_out"),
    ron::required<&Scatter::scale>("scale"),     ron::with_default<&Scatter::seed>("seed"),
};
constexpr ron::RecordDesc<Scatter> scatter_desc{"Scatter", scatter_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Grade& out) {
    return ron::read_record(reader, grade_desc, out);
}

ron::Status read_value(ron::Reader& reader, Sky& out) {
    return ron::read_record(reader, sky_desc, out);
}

ron::Status read_value(ron::Reader& reader, Crater& out) {
    return ron::read_record(reader, crater_desc, out);
}

ron::Status read_value(ron::Reader& reader, Outskirts& out) {
    return ron::read_record(reader, outskirts_desc, out);
}

ron::Status read_value(ron::Reader& reader, KeepOut& out) {
    return ron::read_record(reader, keep_out_desc, out);
}

ron::Status read_value(ron::Reader& reader, Scatter& out) {
    return ron::read_record(reader, scatter_desc, out);
}

}  // namespace vornhall::content::scenery
