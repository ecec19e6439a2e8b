/*
 * Describes in constexpr tables how the records of a map text are spelled and lets the generic RON
 * readers fill the structs from them. A table ties a field name to a member and says whether it
 * may be left out; a descriptor adds the name the record may carry in the text. The read_value
 * overloads connect a type with its descriptor, which is how nested records and lists are read in
 * turn. read_zizor_map is the entry for a whole text and turns a reader error into a ContentError.
 */
#include "content/zizor/zizor_map.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content {

namespace {

// A required field that is absent is an error, while one marked with_default keeps its default.
// Error messages list the names in table order, so reordering a table changes those texts.
constexpr ron::Field<Room> room_fields[] = {
    ron::required<&Room::name>("name"),
    ron::required<&Room::shape>("shape"),
    ron::with_default<&Room::exit>("exit"),
};
constexpr ron::RecordDesc<Room> room_desc{"Room", room_fields};

constexpr ron::Field<Floor> floor_fields[] = {
    ron::required<&Floor::name>("name"),       ron::required<&Floor::shape>("shape"),
    ron::required<&Floor::height>("height"),   ron::with_default<&Floor::underside>("underside"),
    ron::with_default<&Floor::flush>("flush"),
};
constexpr ron::RecordDesc<Floor> floor_desc{"Floor", floor_fields};

constexpr ron::Field<height::Ramp> ramp_fields[] = {
    ron::required<&height::Ramp::from>("from"),
    ron::required<&height::Ramp::to>("to"),
    ron::required<&height::Ramp::low>("low"),
    ron::required<&height::Ramp::high>("high"),
};
constexpr ron::RecordDesc<height::Ramp> ramp_desc{"Ramp", ramp_fields};

// Flat holds one bare number, as in Flat(4.5), whereas Ramp has named fields inside its
// parentheses and borrows them from ramp_desc.
constexpr ron::VariantCase<Height> height_cases[] = {
    ron::value_case<&height::Flat::height>("Flat"),
    ron::struct_case<ramp_desc>("Ramp"),
};
constexpr ron::EnumDesc<Height> height_desc{"Height", height_cases};

// Solid stands alone without parentheses. Slab must carry its thickness, so a bare Slab fails for
// want of an opening parenthesis.
constexpr ron::VariantCase<Underside> underside_cases[] = {
    ron::unit_case<underside::Solid>("Solid"),
    ron::value_case<&underside::Slab::thickness>("Slab"),
};
constexpr ron::EnumDesc<Underside> underside_desc{"Underside", underside_cases};

constexpr ron::Field<Obstacle> obstacle_fields[] = {
    ron::required<&Obstacle::name>("name"),
    ron::required<&Obstacle::shape>("shape"),
    ron::with_default<&Obstacle::blocks_sight>("blocks_sight"),
    ron::with_default<&Obstacle::bottom>("bottom"),
    ron::with_default<&Obstacle::top>("top"),
};
constexpr ron::RecordDesc<Obstacle> obstacle_desc{"Obstacle", obstacle_fields};

// Gates share name and shape with obstacles but have a descriptor of their own, so a record
// written as Obstacle(...) in the gates list is refused.
constexpr ron::Field<Gate> gate_fields[] = {
    ron::required<&Gate::name>("name"),
    ron::required<&Gate::shape>("shape"),
};
constexpr ron::RecordDesc<Gate> gate_desc{"Gate", gate_fields};

constexpr ron::Field<Dummy> dummy_fields[] = {
    ron::required<&Dummy::position>("position"),
    ron::required<&Dummy::facing_degrees>("facing_degrees"),
    ron::with_default<&Dummy::friendly>("friendly"),
};
constexpr ron::RecordDesc<Dummy> dummy_desc{"Dummy", dummy_fields};

constexpr ron::Field<Gap> gap_fields[] = {
    ron::required<&Gap::angle_degrees>("angle_degrees"),
    ron::required<&Gap::width_degrees>("width_degrees"),
};
constexpr ron::RecordDesc<Gap> gap_desc{"Gap", gap_fields};

// Radii, gaps and ledges are all optional because a text describes either a ring or ledges. Giving
// both is still readable here; check_stands is what turns it down.
constexpr ron::Field<Stands> stands_fields[] = {
    ron::with_default<&Stands::inner>("inner"),     ron::with_default<&Stands::outer>("outer"),
    ron::required<&Stands::elevation>("elevation"), ron::with_default<&Stands::gaps>("gaps"),
    ron::with_default<&Stands::ledges>("ledges"),   ron::required<&Stands::spots>("spots"),
};
constexpr ron::RecordDesc<Stands> stands_desc{"Stands", stands_fields};

// Obstacles and spawns must be written even when they are empty lists. Neither radius nor area is
// required, so a map without any extent gets through reading and is left to the later check.
constexpr ron::Field<ZizorMap> map_fields[] = {
    ron::required<&ZizorMap::name>("name"),
    ron::with_default<&ZizorMap::radius>("radius"),
    ron::with_default<&ZizorMap::area>("area"),
    ron::with_default<&ZizorMap::rooms>("rooms"),
    ron::with_default<&ZizorMap::floors>("floors"),
    ron::required<&ZizorMap::obstacles>("obstacles"),
    ron::with_default<&ZizorMap::gates>("gates"),
    ron::required<&ZizorMap::spawns>("spawns"),
    ron::with_default<&ZizorMap::dummies>("dummies"),
    ron::with_default<&ZizorMap::fishing>("fishing"),
    ron::with_default<&ZizorMap::ready_buttons>("ready_buttons"),
    ron::with_default<&ZizorMap::stands>("stands"),
};
constexpr ron::RecordDesc<ZizorMap> map_desc{"ZizorMap", map_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Room& out) {
    return ron::read_record(reader, room_desc, out);
}
ron::Status read_value(ron::Reader& reader, Floor& out) {
    return ron::read_record(reader, floor_desc, out);
}
ron::Status read_value(ron::Reader& reader, Obstacle& out) {
    return ron::read_record(reader, obstacle_desc, out);
}
ron::Status read_value(ron::Reader& reader, Gate& out) {
    return ron::read_record(reader, gate_desc, out);
}
ron::Status read_value(ron::Reader& reader, Dummy& out) {
    return ron::read_record(reader, dummy_desc, out);
}
ron::Status read_value(ron::Reader& reader, Gap& out) {
    return ron::read_record(reader, gap_desc, out);
}
ron::Status read_value(ron::Reader& reader, Stands& out) {
    return ron::read_record(reader, stands_desc, out);
}
ron::Status read_value(ron::Reader& reader, ZizorMap& out) {
    return ron::read_record(reader, map_desc, out);
}

namespace height {
// The variant's name in the text decides which alternative out ends up holding; an unknown name
// fails with the list of the known ones.
ron::Status read_value(ron::Reader& reader, Height& out) {
    return ron::read_enum(reader, height_desc, out);
}
}  // namespace height

namespace underside {
ron::Status read_value(ron::Reader& reader, Underside& out) {
    return ron::read_enum(reader, underside_desc, out);
}
}  // namespace underside

// Reads from the reader's current position and hands back the plain RON error, without the subject
// that read_zizor_map adds.
ron::Result<Stands> read_stands(ron::Reader& reader) { return ron::read<Stands>(reader); }

std::expected<ZizorMap, ContentError> read_zizor_map(std::string_view text) {
    ron::Result<ZizorMap> map = read_content_text<ZizorMap>(text);
    if (!map) {
        // The subject starts the message, as in "failed to parse zizor map: 1:11: ...", with the
        // position taken from the reader's error.
        return std::unexpected(make_parse("zizor map", map.error()));
    }
    // Moving out of the local result spares a copy of the map's lists and strings.
    return std::move(*map);
}

}  // namespace vornhall::content
