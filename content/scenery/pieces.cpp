/*
 * Maps the text records of the seven set pieces onto their structs. Each piece has a constant
 * table pairing a field's text name with a struct member, and a descriptor joining that table to
 * the record's name. The `read_value` overloads at the end hand the reader, the matching
 * descriptor and the output to `ron::read_record`, and return its status unchanged. The tables
 * thus decide which fields a text must give and which may be left out.
 */
#include "content/scenery/pieces.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

// The text name and the member pointer are separate arguments, so pairing a name with another
// member still compiles; when renaming or adding a field, check both halves of its entry. Whether
// a field is required must also agree with the notes in pieces.hpp.
constexpr ron::Field<Spike> spike_fields[] = {
    ron::required<&Spike::position>("position"),
    ron::with_default<&Spike::elevation>("elevation"),
    ron::required<&Spike::length>("length"),
    ron::required<&Spike::radius>("radius"),
    ron::required<&Spike::point>("point"),
    ron::with_default<&Spike::lean_degrees>("lean_degrees"),
    ron::with_default<&Spike::facing_degrees>("facing_degrees"),
    ron::required<&Spike::texture>("texture"),
};
constexpr ron::RecordDesc<Spike> spike_desc{"Spike", spike_fields};

// Unlike the elevation of a spike, decal or railing, a tube's has to be written, even when it is
// 0. Leaving `rim` out gives a tube without a collar.
constexpr ron::Field<Tube> tube_fields[] = {
    ron::required<&Tube::from>("from"),           ron::required<&Tube::to>("to"),
    ron::required<&Tube::elevation>("elevation"), ron::required<&Tube::radius>("radius"),
    ron::required<&Tube::texture>("texture"),     ron::with_default<&Tube::rim>("rim"),
};
constexpr ron::RecordDesc<Tube> tube_desc{"Tube", tube_fields};

// Omitting `band` leaves it at 0, which covers the whole shape instead of a strip.
constexpr ron::Field<Decal> decal_fields[] = {
    ron::required<&Decal::shape>("shape"),   ron::with_default<&Decal::elevation>("elevation"),
    ron::with_default<&Decal::band>("band"), ron::required<&Decal::texture>("texture"),
    ron::with_default<&Decal::tint>("tint"),
};
constexpr ron::RecordDesc<Decal> decal_desc{"Decal", decal_fields};

// `surface` is a height here, while a ledge's field of that name describes its faces. Without
// `frames` the pool has the single texture named by `texture`.
constexpr ron::Field<Pool> pool_fields[] = {
    ron::required<&Pool::shape>("shape"),         ron::with_default<&Pool::surface>("surface"),
    ron::required<&Pool::depth>("depth"),         ron::required<&Pool::texture>("texture"),
    ron::with_default<&Pool::frames>("frames"),   ron::with_default<&Pool::tint>("tint"),
    ron::with_default<&Pool::opacity>("opacity"),
};
constexpr ron::RecordDesc<Pool> pool_desc{"Pool", pool_fields};

// `elevation` is the height of the foot in metres and may be omitted; `elevation_degrees` is the
// beam's angle and may not. The table holds no default values: 1.6, 0.5 and 24 are the member
// initialisers in pieces.hpp, so change them there.
constexpr ron::Field<Shaft> shaft_fields[] = {
    ron::required<&Shaft::at>("at"),
    ron::with_default<&Shaft::elevation>("elevation"),
    ron::required<&Shaft::azimuth_degrees>("azimuth_degrees"),
    ron::required<&Shaft::elevation_degrees>("elevation_degrees"),
    ron::required<&Shaft::length>("length"),
    ron::required<&Shaft::radius>("radius"),
    ron::with_default<&Shaft::spread>("spread"),
    ron::required<&Shaft::color>("color"),
    ron::with_default<&Shaft::strength>("strength"),
    ron::with_default<&Shaft::light>("light"),
    ron::with_default<&Shaft::motes>("motes"),
};
constexpr ron::RecordDesc<Shaft> shaft_desc{"Shaft", shaft_fields};

constexpr ron::Field<Railing> railing_fields[] = {
    ron::required<&Railing::points>("points"), ron::with_default<&Railing::elevation>("elevation"),
    ron::required<&Railing::height>("height"), ron::required<&Railing::spacing>("spacing"),
    ron::required<&Railing::color>("color"),
};
constexpr ron::RecordDesc<Railing> railing_desc{"Railing", railing_fields};

// Has no optional field, so even a plain ledge must write `surface: ()`.
constexpr ron::Field<Ledge> ledge_fields[] = {
    ron::required<&Ledge::points>("points"),   ron::required<&Ledge::width>("width"),
    ron::required<&Ledge::bottom>("bottom"),   ron::required<&Ledge::top>("top"),
    ron::required<&Ledge::surface>("surface"),
};
constexpr ron::RecordDesc<Ledge> ledge_desc{"Ledge", ledge_fields};

}  // namespace

// The type of `out` selects the overload, so a new piece needs its own table, descriptor and
// overload.
ron::Status read_value(ron::Reader& reader, Spike& out) {
    return ron::read_record(reader, spike_desc, out);
}

ron::Status read_value(ron::Reader& reader, Tube& out) {
    return ron::read_record(reader, tube_desc, out);
}

ron::Status read_value(ron::Reader& reader, Decal& out) {
    return ron::read_record(reader, decal_desc, out);
}

ron::Status read_value(ron::Reader& reader, Pool& out) {
    return ron::read_record(reader, pool_desc, out);
}

ron::Status read_value(ron::Reader& reader, Shaft& out) {
    return ron::read_record(reader, shaft_desc, out);
}

ron::Status read_value(ron::Reader& reader, Railing& out) {
    return ron::read_record(reader, railing_desc, out);
}

ron::Status read_value(ron::Reader& reader, Ledge& out) {
    return ron::read_record(reader, ledge_desc, out);
}

}  // namespace vornhall::content::scenery
