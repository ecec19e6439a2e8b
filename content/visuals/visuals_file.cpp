/*
 * Turns the visuals text into a `VisualsFile` and back through a single table of fields, so that
 * reading and writing share one set of names. `read_visuals_file` runs the reader over a whole
 * text and gives any failure its subject. Names and values leave here untested; they are resolved
 * and bounded later.
 */
#include "content/visuals/visuals_file.hpp"

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::visuals {

namespace {

// Spells and auras name their own map readers; the other fields rely on the reader of their type.
// A field added to the struct needs an entry here to be read or written.
constexpr ron::Field<VisualsFile> visuals_fields[] = {
    ron::with_default<&VisualsFile::classes>("classes"),
    ron::with_default<&VisualsFile::pets>("pets"),
    ron::with_default<&VisualsFile::spells, read_spell_visuals_map>("spells"),
    ron::with_default<&VisualsFile::auras, read_aura_visuals_map>("auras"),
    ron::with_default<&VisualsFile::talents>("talents"),
    ron::with_default<&VisualsFile::traps>("traps"),
    ron::with_default<&VisualsFile::areas>("areas"),
    ron::with_default<&VisualsFile::dummy_portrait>("dummy_portrait"),
    ron::with_default<&VisualsFile::dampening_icon>("dampening_icon"),
    ron::with_default<&VisualsFile::thrown_trap>("thrown_trap"),
    ron::with_default<&VisualsFile::callouts>("callouts"),
    ron::with_default<&VisualsFile::walk_pace>("walk_pace"),
};
constexpr ron::RecordDesc<VisualsFile> visuals_desc{"Visuals", visuals_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, VisualsFile& out) {
    return ron::read_record(reader, visuals_desc, out);
}

void write_value(ron::Writer& writer, const VisualsFile& value) {
    ron::write_record(writer, visuals_desc, value);
}

std::expected<VisualsFile, ContentError> read_visuals_file(std::string_view text) {
    ron::Result<VisualsFile> file = read_content_text<VisualsFile>(text);
    if (!file) {
        // The subject is put on here, so that every reading failure is reported under "visuals".
        return std::unexpected(make_parse(visuals_subject, file.error()));
    }
    return std::move(*file);
}

}  // namespace vornhall::content::visuals
