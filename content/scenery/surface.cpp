/*
 * Binds the RON fields of `Surface` and `Rim` to their members through one constant table per
 * record, which the matching `read_value` passes to the record reader.
 */
#include "content/scenery/surface.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr ron::Field<Surface> surface_fields[] = {
    ron::with_default<&Surface::side_texture>("side_texture"),
    ron::with_default<&Surface::top_texture>("top_texture"),
    ron::with_default<&Surface::side_repeat>("side_repeat"),
    ron::with_default<&Surface::tint>("tint"),
};
constexpr ron::RecordDesc<Surface> surface_desc{"Surface", surface_fields};

// Leaving out any of the three fails the read, so the zeros in `Rim` are only placeholders until
// the text fills them.
constexpr ron::Field<Rim> rim_fields[] = {
    ron::required<&Rim::width>("width"),
    ron::required<&Rim::depth>("depth"),
    ron::required<&Rim::texture>("texture"),
};
constexpr ron::RecordDesc<Rim> rim_desc{"Rim", rim_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Surface& out) {
    return ron::read_record(reader, surface_desc, out);
}

ron::Status read_value(ron::Reader& reader, Rim& out) {
    return ron::read_record(reader, rim_desc, out);
}

}  // namespace vornhall::content::scenery
