/*
 * Reads and writes a spell's look through one field table, and reads the whole `spells` map
 * through the shared map reader. Values come out as written, before any test against the pack.
 */
#include "content/visuals/spell_visuals.hpp"

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::visuals {

namespace {

// No field is required, so `()` reads as a look with no icon, no effects and every flag false.
// Fields that exclude each other are left for `check_spell_look`.
constexpr ron::Field<SpellVisuals> spell_visuals_fields[] = {
    ron::with_default<&SpellVisuals::icon>("icon"),
    ron::with_default<&SpellVisuals::animation>("animation"),
    ron::with_default<&SpellVisuals::casting>("casting"),
    ron::with_default<&SpellVisuals::launch>("launch"),
    ron::with_default<&SpellVisuals::missile>("missile"),
    ron::with_default<&SpellVisuals::impact>("impact"),
    ron::with_default<&SpellVisuals::nova>("nova"),
    ron::with_default<&SpellVisuals::spin>("spin"),
    ron::with_default<&SpellVisuals::still>("still"),
    ron::with_default<&SpellVisuals::whole_body>("whole_body"),
    ron::with_default<&SpellVisuals::channel>("channel"),
    ron::with_default<&SpellVisuals::strike>("strike"),
    ron::with_default<&SpellVisuals::cone>("cone"),
    ron::with_default<&SpellVisuals::rider>("rider"),
};
constexpr ron::RecordDesc<SpellVisuals> spell_visuals_desc{"SpellVisuals", spell_visuals_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, SpellVisuals& out) {
    return ron::read_record(reader, spell_visuals_desc, out);
}

void write_value(ron::Writer& writer, const SpellVisuals& value) {
    ron::write_record(writer, spell_visuals_desc, value);
}

// `NameMap` is an alias of `std::map`, so the type alone selects the general map reader; this
// function gives that reading a name of its own.
ron::Status read_spell_visuals_map(ron::Reader& reader, NameMap<SpellVisuals>& out) {
    return ron::read_value(reader, out);
}

}  // namespace vornhall::content::visuals
