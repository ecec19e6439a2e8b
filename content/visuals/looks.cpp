/*
 * Binds the small look records to their RON text. Each record has one field table and one
 * descriptor, and its reader and writer both go through that descriptor, so the two directions
 * cannot drift apart in their names. `ChannelLook` works the same way from a table of variants,
 * whose contents are the `Beam` and `Missile` records described first.
 */
#include "content/visuals/looks.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content::visuals {

namespace {

// The table holds names and no values: the defaults are the member initialisers in looks.hpp. With
// only a model given, an effect has scale 1, opacity 1 and lift 0. A new member of `Effect` needs
// a line here too, or the text can neither set nor keep it.
constexpr ron::Field<Effect> effect_fields[] = {
    ron::required<&Effect::model>("model"),
    ron::with_default<&Effect::attach>("attach"),
    ron::with_default<&Effect::scale>("scale"),
    ron::with_default<&Effect::birth_speed>("birth_speed"),
    ron::with_default<&Effect::follow>("follow"),
    ron::with_default<&Effect::tint>("tint"),
    ron::with_default<&Effect::animation>("animation"),
    ron::with_default<&Effect::lift>("lift"),
    ron::with_default<&Effect::opacity>("opacity"),
    ron::with_default<&Effect::tow>("tow"),
};
constexpr ron::RecordDesc<Effect> effect_desc{"Effect", effect_fields};

// A `lob` left out is none and leaves the choice to the launcher, which differs from a given
// `Some(0.0)`. A `height` left out is 1.2, not 0.
constexpr ron::Field<Missile> missile_fields[] = {
    ron::required<&Missile::model>("model"),       ron::with_default<&Missile::scale>("scale"),
    ron::with_default<&Missile::height>("height"), ron::with_default<&Missile::trail>("trail"),
    ron::with_default<&Missile::arc>("arc"),       ron::with_default<&Missile::lob>("lob"),
    ron::with_default<&Missile::leaves>("leaves"),
};
constexpr ron::RecordDesc<Missile> missile_desc{"Missile", missile_fields};

// NOTE: a beam missing both required fields is reported for `texture`, the first declared.
constexpr ron::Field<Beam> beam_fields[] = {
    ron::required<&Beam::texture>("texture"),
    ron::required<&Beam::width>("width"),
    ron::with_default<&Beam::tint>("tint"),
    ron::with_default<&Beam::inward>("inward"),
};
constexpr ron::RecordDesc<Beam> beam_desc{"Beam", beam_fields};

// Serves the `rider` of a spell. Traps and areas carry their own model, scale and tint and meet
// this shape only in `check_ground_look`.
constexpr ron::Field<GroundLook> ground_look_fields[] = {
    ron::required<&GroundLook::model>("model"),
    ron::with_default<&GroundLook::scale>("scale"),
    ron::with_default<&GroundLook::tint>("tint"),
};
constexpr ron::RecordDesc<GroundLook> ground_look_desc{"GroundLook", ground_look_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Effect& out) {
    return ron::read_record(reader, effect_desc, out);
}

void write_value(ron::Writer& writer, const Effect& value) {
    ron::write_record(writer, effect_desc, value);
}

ron::Status read_value(ron::Reader& reader, Missile& out) {
    return ron::read_record(reader, missile_desc, out);
}

void write_value(ron::Writer& writer, const Missile& value) {
    ron::write_record(writer, missile_desc, value);
}

ron::Status read_value(ron::Reader& reader, Beam& out) {
    return ron::read_record(reader, beam_desc, out);
}

void write_value(ron::Writer& writer, const Beam& value) {
    ron::write_record(writer, beam_desc, value);
}

ron::Status read_value(ron::Reader& reader, GroundLook& out) {
    return ron::read_record(reader, ground_look_desc, out);
}

void write_value(ron::Writer& writer, const GroundLook& value) {
    ron::write_record(writer, ground_look_desc, value);
}

namespace channel_look {

namespace {

// NOTE: each variant holds its record by value, read by the record's own reader inside
// the variant's parentheses: `Bolts((model: ...))`, or `Bolts(Missile(model: ...))` with
// the record's name; `Bolts(model: ...)` is refused.
constexpr ron::VariantCase<ChannelLook> channel_look_cases[] = {
    ron::value_case<&Beam::beam>("Beam"),
    ron::value_case<&Bolts::bolt>("Bolts"),
};
// A variant added to `ChannelLook` without a case above stops the build here. Only the counts are
// compared, not which variant each case stands for.
static_assert(std::size(channel_look_cases) == std::variant_size_v<ChannelLook>);

constexpr ron::EnumDesc<ChannelLook> channel_look_desc{"ChannelLook", channel_look_cases};

}  // namespace

// This pair lives in `channel_look` because `ChannelLook` is an alias of `std::variant`:
// argument-dependent lookup searches the namespaces of the variant's alternatives, and both are
// declared here.
ron::Status read_value(ron::Reader& reader, ChannelLook& out) {
    return ron::read_enum(reader, channel_look_desc, out);
}

void write_value(ron::Writer& writer, const ChannelLook& value) {
    ron::write_enum(writer, channel_look_desc, value);
}

}  // namespace channel_look

}  // namespace vornhall::content::visuals
