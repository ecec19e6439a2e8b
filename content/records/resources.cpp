/*
 * Converts a class's resource pool and its rune rules to and from content text. A pool is a
 * variant whose name picks the record descriptor that reads its settings; rune rules are a single
 * plain record. `resource_max` lets callers get a pool's ceiling without knowing which kind it
 * holds.
 */
#include "content/records/resources.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace resource {

namespace {

// Only the out-of-combat rate may be left out; it then keeps the initialiser in `Mana`.
constexpr ron::Field<Mana> mana_fields[] = {
    ron::required<&Mana::max>("max"),
    ron::required<&Mana::regen_per_second>("regen_per_second"),
    ron::with_default<&Mana::regen_out_of_combat>("regen_out_of_combat"),
};
// The qualified name is what a read error shows, so a missing `max` is reported against
// `ResourceDef::Mana`.
constexpr ron::RecordDesc<Mana> mana_desc{"ResourceDef::Mana", mana_fields};

constexpr ron::Field<Rage> rage_fields[] = {
    ron::required<&Rage::max>("max"),
    ron::required<&Rage::decay_per_second>("decay_per_second"),
    ron::required<&Rage::per_damage_dealt>("per_damage_dealt"),
    ron::required<&Rage::per_damage_taken>("per_damage_taken"),
};
constexpr ron::RecordDesc<Rage> rage_desc{"ResourceDef::Rage", rage_fields};

constexpr ron::Field<Energy> energy_fields[] = {
    ron::required<&Energy::max>("max"),
    ron::required<&Energy::regen_per_second>("regen_per_second"),
};
constexpr ron::RecordDesc<Energy> energy_desc{"ResourceDef::Energy", energy_fields};

constexpr ron::Field<Focus> focus_fields[] = {
    ron::required<&Focus::max>("max"),
    ron::required<&Focus::regen_per_second>("regen_per_second"),
};
constexpr ron::RecordDesc<Focus> focus_desc{"ResourceDef::Focus", focus_fields};

constexpr ron::Field<RunicPower> runic_power_fields[] = {
    ron::required<&RunicPower::max>("max"),
    ron::required<&RunicPower::decay_per_second>("decay_per_second"),
};
constexpr ron::RecordDesc<RunicPower> runic_power_desc{"ResourceDef::RunicPower",
                                                       runic_power_fields};

// Each row ties a written name to the descriptor of its settings, which is a template argument and
// so has to be a constant defined above.
constexpr ron::VariantCase<ResourceDef> resource_cases[] = {
    ron::struct_case<mana_desc>("Mana"),
    ron::struct_case<rage_desc>("Rage"),
    ron::struct_case<energy_desc>("Energy"),
    ron::struct_case<focus_desc>("Focus"),
    ron::struct_case<runic_power_desc>("RunicPower"),
};
// Stops the build when a pool type joins the variant without a row here. It does not check that
// rows and alternatives are in the same order.
static_assert(std::size(resource_cases) == std::variant_size_v<ResourceDef>);

constexpr ron::EnumDesc<ResourceDef> resource_desc{"ResourceDef", resource_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, ResourceDef& out) {
    return ron::read_enum(reader, resource_desc, out);
}

void write_value(ron::Writer& writer, const ResourceDef& value) {
    ron::write_enum(writer, resource_desc, value);
}

}  // namespace resource

// The one lambda is compiled for every alternative, so each pool type needs a `max` member, and
// all of them must have the same type because `std::visit` demands a single return type. A new
// pool lacking it fails to compile here.
float resource_max(const ResourceDef& value) noexcept {
    return std::visit([](const auto& pool) { return pool.max; }, value);
}

namespace {

// Neither field has a fallback: rune rules that give `refresh` but not `grace` fail to read.
constexpr ron::Field<RuneRulesDef> rune_rules_fields[] = {
    ron::required<&RuneRulesDef::refresh>("refresh"),
    ron::required<&RuneRulesDef::grace>("grace"),
};
constexpr ron::RecordDesc<RuneRulesDef> rune_rules_desc{"RuneRulesDef", rune_rules_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, RuneRulesDef& out) {
    return ron::read_record(reader, rune_rules_desc, out);
}

void write_value(ron::Writer& writer, const RuneRulesDef& value) {
    ron::write_record(writer, rune_rules_desc, value);
}

ron::Result<ResourceDef> read_resource_def(ron::Reader& reader) {
    return ron::read<ResourceDef>(reader);
}

ron::Result<RuneRulesDef> read_rune_rules_def(ron::Reader& reader) {
    return ron::read<RuneRulesDef>(reader);
}

}  // namespace vornhall::content
