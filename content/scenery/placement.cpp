/*
 * Reads one placed model from its text record, through a constant field table and descriptor
 * handed to `ron::read_record`.
 */
#include "content/scenery/placement.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

// Only `model` and `position` must be written. The table gives no default values; `scale` 1 and
// `bakes` true come from the initialisers in placement.hpp.
constexpr ron::Field<Placement> placement_fields[] = {
    ron::required<&Placement::model>("model"),
    ron::required<&Placement::position>("position"),
    ron::with_default<&Placement::elevation>("elevation"),
    ron::with_default<&Placement::facing_degrees>("facing_degrees"),
    ron::with_default<&Placement::scale>("scale"),
    ron::with_default<&Placement::light>("light"),
    ron::with_default<&Placement::npc>("npc"),
    ron::with_default<&Placement::bakes>("bakes"),
};
constexpr ron::RecordDesc<Placement> placement_desc{"Placement", placement_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Placement& out) {
    return ron::read_record(reader, placement_desc, out);
}

}  // namespace vornhall::content::scenery
