/*
 * Maps specs, their talents and their pet choice to and from text. The pet choice is a variant
 * driven by a table of cases; talents and specs are records driven by tables of fields. Each table
 * serves reading and writing, and the two record tables also answer lookups that turn a field name
 * into its place. That makes their order part of what callers see.
 */
#include "content/records/specs.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace spec_pet {

namespace {

// The first two alternatives are empty structs, so their bare name is the whole value. `Own`
// carries its one member in parentheses: `Own("felguard")` sets `pet` to "felguard".
constexpr ron::VariantCase<SpecPetDef> spec_pet_cases[] = {
    ron::unit_case<Class>("Class"),
    ron::unit_case<NoPet>("NoPet"),
    ron::value_case<&Own::pet>("Own"),
};
// A fourth alternative added to `SpecPetDef` stops the build here until it gets a case.
static_assert(std::size(spec_pet_cases) == std::variant_size_v<SpecPetDef>);

constexpr ron::EnumDesc<SpecPetDef> spec_pet_desc{"SpecPetDef", spec_pet_cases};

}  // namespace

// `SpecPetDef` is an alias of `std::variant`, so argument-dependent lookup searches the namespace
// of its alternatives, not `content`. Moved out of `spec_pet`, this pair would no longer be found
// that way.
ron::Status read_value(ron::Reader& reader, SpecPetDef& out) {
    return ron::read_enum(reader, spec_pet_desc, out);
}

void write_value(ron::Writer& writer, const SpecPetDef& value) {
    ron::write_enum(writer, spec_pet_desc, value);
}

}  // namespace spec_pet

namespace {

// `effects` is required even when a talent changes nothing: such a talent has to say `effects:
// []`.
constexpr ron::Field<TalentDef> talent_fields[] = {
    ron::required<&TalentDef::id>("id"),
    ron::required<&TalentDef::name>("name"),
    ron::with_default<&TalentDef::description>("description"),
    ron::required<&TalentDef::effects>("effects"),
    ron::with_default<&TalentDef::replaces>("replaces"),
};
constexpr ron::RecordDesc<TalentDef> talent_desc{"TalentDef", talent_fields};

// Entry order matters twice: a missing required field is reported in this order, so a text lacking
// both `id` and `spells` names `id`, and `match_spec_def_field` returns positions in this table.
constexpr ron::Field<SpecDef> spec_fields[] = {
    ron::required<&SpecDef::id>("id"),
    ron::required<&SpecDef::name>("name"),
    ron::with_default<&SpecDef::tagline>("tagline"),
    ron::with_default<&SpecDef::description>("description"),
    ron::required<&SpecDef::spells>("spells"),
    ron::with_default<&SpecDef::granted>("granted"),
    ron::with_default<&SpecDef::innate>("innate"),
    ron::with_default<&SpecDef::opener>("opener"),
    ron::required<&SpecDef::talents>("talents"),
    ron::with_default<&SpecDef::pet>("pet"),
    ron::with_default<&SpecDef::mana>("mana"),
    ron::with_default<&SpecDef::healer>("healer"),
    ron::with_default<&SpecDef::auto_attack>("auto_attack"),
    ron::with_default<&SpecDef::starting_bar>("starting_bar"),
    ron::with_default<&SpecDef::always>("always"),
};
static_assert(std::size(spec_fields) == 15);
constexpr ron::RecordDesc<SpecDef> spec_desc{"SpecDef", spec_fields};

// Finds a field by exact name with a linear scan and returns its index in the descriptor. In
// `spec_desc`, "id" gives 0 and "pet" gives 9; in `talent_desc`, "effects" gives 3.
template <typename T>
std::expected<std::size_t, std::string> match_field(const ron::RecordDesc<T>& desc,
                                                    std::string_view name) {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < desc.fields.size(); ++i) {
        if (desc.fields[i].name == name) {
            return i;
        }
        names.push_back(desc.fields[i].name);
    }
    // Reached only after the scan has passed every field, so `names` now holds the full list in
    // table order for the message.
    return std::unexpected(ron::unknown_field_text(name, desc.name, names));
}

}  // namespace

ron::Status read_value(ron::Reader& reader, TalentDef& out) {
    return ron::read_record(reader, talent_desc, out);
}

void write_value(ron::Writer& writer, const TalentDef& value) {
    ron::write_record(writer, talent_desc, value);
}

ron::Status read_value(ron::Reader& reader, SpecDef& out) {
    return ron::read_record(reader, spec_desc, out);
}

void write_value(ron::Writer& writer, const SpecDef& value) {
    ron::write_record(writer, spec_desc, value);
}

ron::Result<SpecDef> read_spec_def(ron::Reader& reader) { return ron::read<SpecDef>(reader); }

ron::Result<TalentDef> read_talent_def(ron::Reader& reader) { return ron::read<TalentDef>(reader); }

std::expected<std::size_t, std::string> match_spec_def_field(std::string_view name) {
    return match_field(spec_desc, name);
}

std::expected<std::size_t, std::string> match_talent_def_field(std::string_view name) {
    return match_field(talent_desc, name);
}

}  // namespace vornhall::content
