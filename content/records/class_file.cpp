/*
 * Turns class file text into a `ClassFile` and back by way of one field table per record. Each
 * table ties a written name to a struct member and says whether the field may be left out, and the
 * same table serves `read_value` and `write_value`, so the two directions can't drift apart.
 * `read_class_file` starts the read for a whole text; from there the fields of a class reach
 * `StatsDef` and `PoolDef` through their own tables here.
 */
#include "content/records/class_file.hpp"

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content {

namespace {

constexpr ron::Field<StatsDef> stats_fields[] = {
    ron::with_default<&StatsDef::crit>("crit"),
    ron::with_default<&StatsDef::dodge>("dodge"),
};
constexpr ron::RecordDesc<StatsDef> stats_desc{"StatsDef", stats_fields};

// A pool without `resource` fails the read, while one without `form` is whole and fills in every
// form.
constexpr ron::Field<PoolDef> pool_fields[] = {
    ron::required<&PoolDef::resource>("resource"),
    ron::with_default<&PoolDef::form>("form"),
};
constexpr ron::RecordDesc<PoolDef> pool_desc{"PoolDef", pool_fields};

// Rows stand in the order of the struct's members; keep it so when adding one. A required list may
// still be empty: `spells: []` reads, but leaving `spells` out is an error.
constexpr ron::Field<ClassFile> class_fields[] = {
    ron::required<&ClassFile::id>("id"),
    ron::required<&ClassFile::name>("name"),
    ron::with_default<&ClassFile::description>("description"),
    ron::required<&ClassFile::model>("model"),
    ron::required<&ClassFile::health>("health"),
    ron::required<&ClassFile::resource>("resource"),
    ron::with_default<&ClassFile::pools>("pools"),
    ron::with_default<&ClassFile::radius>("radius"),
    ron::with_default<&ClassFile::move_speed>("move_speed"),
    ron::with_default<&ClassFile::auto_attack>("auto_attack"),
    ron::with_default<&ClassFile::stats>("stats"),
    ron::with_default<&ClassFile::global_cooldown>("global_cooldown"),
    ron::required<&ClassFile::spells>("spells"),
    ron::with_default<&ClassFile::innate>("innate"),
    ron::with_default<&ClassFile::opener>("opener"),
    ron::with_default<&ClassFile::auras>("auras"),
    ron::with_default<&ClassFile::specs>("specs"),
    ron::with_default<&ClassFile::pets>("pets"),
    ron::with_default<&ClassFile::traps>("traps"),
    ron::with_default<&ClassFile::areas>("areas"),
    ron::with_default<&ClassFile::summons>("summons"),
    ron::with_default<&ClassFile::totems>("totems"),
    ron::with_default<&ClassFile::runes>("runes"),
};
// Counts the rows of the table, not the members of `ClassFile`: a new member needs its own row
// above and this number raised to 24.
static_assert(std::size(class_fields) == 23);
constexpr ron::RecordDesc<ClassFile> class_desc{"ClassFile", class_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, StatsDef& out) {
    return ron::read_record(reader, stats_desc, out);
}

void write_value(ron::Writer& writer, const StatsDef& value) {
    ron::write_record(writer, stats_desc, value);
}

ron::Status read_value(ron::Reader& reader, PoolDef& out) {
    return ron::read_record(reader, pool_desc, out);
}

void write_value(ron::Writer& writer, const PoolDef& value) {
    ron::write_record(writer, pool_desc, value);
}

ron::Status read_value(ron::Reader& reader, ClassFile& out) {
    return ron::read_record(reader, class_desc, out);
}

void write_value(ron::Writer& writer, const ClassFile& value) {
    ron::write_record(writer, class_desc, value);
}

ron::Result<ClassFile> read_class_file(std::string_view text) {
    return read_content_text<ClassFile>(text);
}

}  // namespace vornhall::content
