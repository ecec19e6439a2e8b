#include "content/visuals/aura_visuals.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::visuals {

namespace {

constexpr ron::Field<BodyGlow> body_glow_fields[] = {
    ron::required<&BodyGlow::color>("color"),
    ron::with_default<&BodyGlow::horns>("horns"),
    ron::with_default<&BodyGlow::pattern>("pattern"),
    ron::with_default<&BodyGlow::strength>("strength"),
    ron::with_default<&BodyGlow::trunk>("trunk"),
    ron::with_default<&BodyGlow::textured>("textured"),
};
constexpr ron::RecordDesc<BodyGlow> body_glow_desc{"BodyGlow", body_glow_fields};

constexpr ron::Field<Orbit> orbit_fields[] = {
    ron::required<&Orbit::texture>("texture"), ron::required<&Orbit::region>("region"),
    ron::required<&Orbit::radius>("radius"),   ron::required<&Orbit::height>("height"),
    ron::required<&Orbit::period>("period"),
};
constexpr ron::RecordDesc<Orbit> orbit_desc{"Orbit", orbit_fields};

constexpr ron::Field<Shape> shape_fields[] = {
    ron::with_default<&Shape::scale>("scale"),
    ron::with_default<&Shape::alternate>("alternate"),
    ron::with_default<&Shape::spell>("spell"),
};
constexpr ron::RecordDesc<Shape> shape_desc{"Shape", shape_fields};

constexpr ron::Field<AuraVisuals> aura_visuals_fields[] = {
    ron::with_default<&AuraVisuals::body_glow>("body_glow"),
    ron::with_default<&AuraVisuals::orbit>("orbit"),
    ron::with_default<&AuraVisuals::icon>("icon"),
    ron::with_default<&AuraVisuals::skin>("skin"),
    ron::with_default<&AuraVisuals::weapon_glow>("weapon_glow"),
    ron::with_default<&AuraVisuals::lasting>("lasting"),
    ron::with_default<&AuraVisuals::applied>("applied"),
    ron::with_default<&AuraVisuals::removed>("removed"),
    ron::with_default<&AuraVisuals::hits>("hits"),
    ron::with_default<&AuraVisuals::tint>("tint"),
    ron::with_default<&AuraVisuals::animation>("animation"),
    ron::with_default<&AuraVisuals::freeze>("freeze"),
    ron::with_default<&AuraVisuals::shape>("shape"),
};
constexpr ron::RecordDesc<AuraVisuals> aura_visuals_desc{"AuraVisuals", aura_visuals_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Horns& out) {
    return ron::read_unit_enum(reader, "Horns", horns_names, out);
}

void write_value(ron::Writer& writer, Horns value) {
    ron::write_unit_enum(writer, horns_names, value);
}

ron::Status read_value(ron::Reader& reader, GlowPattern& out) {
    return ron::read_unit_enum(reader, "GlowPattern", glow_pattern_names, out);
}

void write_value(ron::Writer& writer, GlowPattern value) {
    ron::write_unit_enum(writer, glow_pattern_names, value);
}

ron::Status read_value(ron::Reader& reader, BodyGlow& out) {
    return ron::read_record(reader, body_glow_desc, out);
}

void write_value(ron::Writer& writer, const BodyGlow& value) {
    ron::write_record(writer, body_glow_desc, value);
}

ron::Status read_value(ron::Reader& reader, Orbit& out) {
    return ron::read_record(reader, orbit_desc, out);
}

void write_value(ron::Writer& writer, const Orbit& value) {
    ron::write_record(writer, orbit_desc, value);
}

ron::Status read_value(ron::Reader& reader, Shape& out) {
    return ron::read_record(reader, shape_desc, out);
}

void write_value(ron::Writer& writer, const Shape& value) {
    ron::write_record(writer, shape_desc, value);
}

ron::Status read_value(ron::Reader& reader, AuraVisuals& out) {
    return ron::read_record(reader, aura_visuals_desc, out);
}

void write_value(ron::Writer& writer, const AuraVisuals& value) {
    ron::write_record(writer, aura_visuals_desc, value);
}

ron::Status read_aura_visuals_map(ron::Reader& reader, NameMap<AuraVisuals>& out) {
    return ron::read_value(reader, out);
}

}  // namespace vornhall::content::visuals
