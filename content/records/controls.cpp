/*
 * Reads and writes `Control` kinds, alone or in lists, through the shared `control_names`, whose
 * order must match the enum's because a kind's value is its place there.
 */
#include "content/records/controls.hpp"

#include "engine/ron/enum.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, Control& out) {
    return ron::read_unit_enum(reader, "Control", control_names, out);
}

void write_value(ron::Writer& writer, Control value) {
    ron::write_unit_enum(writer, control_names, value);
}

ron::Result<Control> read_control(ron::Reader& reader) { return ron::read<Control>(reader); }

ron::Result<std::vector<Control>> read_control_list(ron::Reader& reader) {
    return ron::read<std::vector<Control>>(reader);
}

}  // namespace vornhall::content
