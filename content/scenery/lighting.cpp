/*
 * Reads the light, fog, sun, ambient and whole-lighting records from text. Each type has a
 * constant table that ties text field names to struct members and marks them required or
 * defaulted, and a descriptor that joins the table to the record's name. Control runs from a
 * `read_value` overload into the shared `read_record`, whose status is returned unchanged. The
 * tables are compile-time constants, so no state passes from one read to the next.
 */
#include "content/scenery/lighting.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

// A member added to the struct is not read until it has an entry here too. The quoted text is the
// spelling that scenery texts use, so changing it changes the text format.
constexpr ron::Field<Light> light_fields[] = {
    ron::required<&Light::color>("color"),     ron::required<&Light::intensity>("intensity"),
    ron::with_default<&Light::range>("range"), ron::with_default<&Light::height>("height"),
    ron::with_default<&Light::flame>("flame"),
};
constexpr ron::RecordDesc<Light> light_desc{"Light", light_fields};

constexpr ron::Field<Fog> fog_fields[] = {
    ron::required<&Fog::color>("color"),
    ron::required<&Fog::visibility>("visibility"),
};
constexpr ron::RecordDesc<Fog> fog_desc{"Fog", fog_fields};

constexpr ron::Field<Sun> sun_fields[] = {
    ron::with_default<&Sun::color>("color"),
    ron::with_default<&Sun::illuminance>("illuminance"),
    ron::with_default<&Sun::azimuth_degrees>("azimuth_degrees"),
    ron::with_default<&Sun::elevation_degrees>("elevation_degrees"),
};
constexpr ron::RecordDesc<Sun> sun_desc{"Sun", sun_fields};

constexpr ron::Field<Ambient> ambient_fields[] = {
    ron::with_default<&Ambient::color>("color"),
    ron::with_default<&Ambient::brightness>("brightness"),
};
constexpr ron::RecordDesc<Ambient> ambient_desc{"Ambient", ambient_fields};

constexpr ron::Field<Lighting> lighting_fields[] = {
    ron::with_default<&Lighting::sun>("sun"),
    ron::with_default<&Lighting::ambient>("ambient"),
    ron::with_default<&Lighting::fog>("fog"),
};
constexpr ron::RecordDesc<Lighting> lighting_desc{"Lighting", lighting_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Light& out) {
    return ron::read_record(reader, light_desc, out);
}

ron::Status read_value(ron::Reader& reader, Fog& out) {
    return ron::read_record(reader, fog_desc, out);
}

ron::Status read_value(ron::Reader& reader, Sun& out) {
    return ron::read_record(reader, sun_desc, out);
}

ron::Status read_value(ron::Reader& reader, Ambient& out) {
    return ron::read_record(reader, ambient_desc, out);
}

ron::Status read_value(ron::Reader& reader, Lighting& out) {
    return ron::read_record(reader, lighting_desc, out);
}

}  // namespace vornhall::content::scenery
