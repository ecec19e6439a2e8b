#include "content/scenery/walls.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr ron::Field<WallRun> wall_run_fields[] = {
    ron::required<&WallRun::points>("points"),
    ron::required<&WallRun::thickness>("thickness"),
    ron::required<&WallRun::height>("height"),
    ron::required<&WallRun::surface>("surface"),
};
constexpr ron::RecordDesc<WallRun> wall_run_desc{"WallRun", wall_run_fields};

constexpr ron::Field<Enclosure> enclosure_fields[] = {
    ron::required<&Enclosure::room>("room"),
    ron::required<&Enclosure::height>("height"),
    ron::with_default<&Enclosure::thickness>("thickness"),
    ron::with_default<&Enclosure::walls>("walls"),
    ron::with_default<&Enclosure::ceiling>("ceiling"),
    ron::with_default<&Enclosure::ceiling_texture>("ceiling_texture"),
};
constexpr ron::RecordDesc<Enclosure> enclosure_desc{"Enclosure", enclosure_fields};

constexpr ron::Field<GateLook> gate_look_fields[] = {
    ron::required<&GateLook::gate>("gate"),
    ron::required<&GateLook::model>("model"),
    ron::with_default<&GateLook::position>("position"),
    ron::with_default<&GateLook::elevation>("elevation"),
    ron::with_default<&GateLook::facing_degrees>("facing_degrees"),
    ron::with_default<&GateLook::scale>("scale"),
    ron::required<&GateLook::open_sequence>("open_sequence"),
};
constexpr ron::RecordDesc<GateLook> gate_look_desc{"GateLook", gate_look_fields};

constexpr ron::Field<ReadyButtonLook> ready_button_look_fields[] = {
    ron::required<&ReadyButtonLook::team>("team"),
    ron::required<&ReadyButtonLook::model>("model"),
    ron::with_default<&ReadyButtonLook::position>("position"),
    ron::with_default<&ReadyButtonLook::facing_degrees>("facing_degrees"),
    ron::with_default<&ReadyButtonLook::scale>("scale"),
    ron::required<&ReadyButtonLook::press_sequence>("press_sequence"),
};
constexpr ron::RecordDesc<ReadyButtonLook> ready_button_look_desc{"ReadyButtonLook",
                                                                  ready_button_look_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, WallRun& out) {
    return ron::read_record(reader, wall_run_desc, out);
}

ron::Status read_value(ron::Reader& reader, Enclosure& out) {
    return ron::read_record(reader, enclosure_desc, out);
}

ron::Status read_value(ron::Reader& reader, GateLook& out) {
    return ron::read_record(reader, gate_look_desc, out);
}

ron::Status read_value(ron::Reader& reader, ReadyButtonLook& out) {
    return ron::read_record(reader, ready_button_look_desc, out);
}

}  // namespace vornhall::content::scenery
