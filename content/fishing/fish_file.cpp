/*
 * Maps the fish text onto its structs through constant tables, one per record, which tie a field's
 * written name to a member and say whether it may be left out. Each record's `read_value` overload
 * hands its table to the shared record reader, and the two enums are read by name instead.
 * `read_fish_records` starts the whole read with `File` as the outermost record.
 */
#include "content/fishing/fish_file.hpp"

#include <string>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::fishing {

namespace {

// NOTE: the tint is the text's only triple; its wrong-length error speaks of an array, as
// the fish text's documentation does.
ron::Status read_tint(ron::Reader& reader, Color& out) {
    // Passed as a function, so the string is built only if the reader calls for it.
    const auto expecting = [] { return std::string("an array of length 3"); };
    return ron::read_fixed(reader, 3, expecting, [&](ron::Reader& r, std::size_t i) {
        // Position 0 fills red, 1 green and whatever remains blue, which the fixed length of 3
        // limits to position 2.
        return ron::read_value(r, i == 0 ? out.r : i == 1 ? out.g : out.b);
    });
}

// The quoted names are the text's spelling, so changing one breaks texts already written. Only
// `vary` may be left out.
constexpr ron::Field<RarityRow> rarity_row_fields[] = {
    ron::required<&RarityRow::rarity>("rarity"),
    ron::required<&RarityRow::share>("share"),
    ron::required<&RarityRow::zone>("zone"),
    ron::required<&RarityRow::sweep_seconds>("sweep_seconds"),
    ron::with_default<&RarityRow::vary>("vary"),
    ron::required<&RarityRow::stats>("stats"),
};
constexpr ron::RecordDesc<RarityRow> rarity_row_desc{"RarityRow", rarity_row_fields};

constexpr ron::Field<Stat> stat_fields[] = {
    ron::required<&Stat::id>("id"),
    ron::required<&Stat::by_rarity>("by_rarity"),
};
constexpr ron::RecordDesc<Stat> stat_desc{"Stat", stat_fields};

constexpr ron::Field<Family> family_fields[] = {
    ron::required<&Family::id>("id"),
    ron::required<&Family::name>("name"),
    ron::required<&Family::model>("model"),
    ron::with_default<&Family::scale>("scale"),
    ron::required<&Family::stat>("stat"),
};
constexpr ron::RecordDesc<Family> family_desc{"Family", family_fields};

// A fish written without `bites` and `tint` bites at every hour and keeps its model's colours
// under white. The tint names `read_tint` as its reader so that it gets its own length error.
constexpr ron::Field<Fish> fish_fields[] = {
    ron::required<&Fish::id>("id"),
    ron::required<&Fish::name>("name"),
    ron::required<&Fish::family>("family"),
    ron::required<&Fish::rarity>("rarity"),
    ron::required<&Fish::weight>("weight"),
    ron::with_default<&Fish::bites>("bites"),
    ron::required<&Fish::icon>("icon"),
    ron::with_default<&Fish::tint, read_tint>("tint"),
};
constexpr ron::RecordDesc<Fish> fish_desc{"Fish", fish_fields};

// No field has a default, so leaving out even one list is a reading error.
constexpr ron::Field<File> file_fields[] = {
    ron::required<&File::bite_seconds>("bite_seconds"),
    ron::required<&File::rarities>("rarities"),
    ron::required<&File::stats>("stats"),
    ron::required<&File::families>("families"),
    ron::required<&File::fish>("fish"),
};
constexpr ron::RecordDesc<File> file_desc{"File", file_fields};

}  // namespace

// The name table must follow the enum's declared order, since a name's place in it decides the
// value: "Rare" stands at 2, as `Rarity::Rare` does.
ron::Status read_value(ron::Reader& reader, Rarity& out) {
    return ron::read_unit_enum(reader, "Rarity", rarity_names, out);
}

ron::Status read_value(ron::Reader& reader, Bites& out) {
    return ron::read_unit_enum(reader, "Bites", bites_names, out);
}

ron::Status read_value(ron::Reader& reader, RarityRow& out) {
    return ron::read_record(reader, rarity_row_desc, out);
}

ron::Status read_value(ron::Reader& reader, Stat& out) {
    return ron::read_record(reader, stat_desc, out);
}

ron::Status read_value(ron::Reader& reader, Family& out) {
    return ron::read_record(reader, family_desc, out);
}

ron::Status read_value(ron::Reader& reader, Fish& out) {
    return ron::read_record(reader, fish_desc, out);
}

ron::Status read_value(ron::Reader& reader, File& out) {
    return ron::read_record(reader, file_desc, out);
}

ron::Result<File> read_fish_records(std::string_view text) { return read_content_text<File>(text); }

}  // namespace vornhall::content::fishing
