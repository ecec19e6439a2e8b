/*
 * Ties the match rules record to its text form. One table pairs each text name with a `RulesFile`
 * member, and the descriptor built on it drives both reading and writing, so the two directions
 * share one set of names. `read_rules_file` takes a whole text, while the `read_value` and
 * `write_value` overloads handle the record through a reader or writer.
 */
#include "content/records/rules.hpp"

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content {

namespace {

// Only `utility_auras` may be left out. A text without `recast_grace`, say, is refused instead of
// running with the member's 0.0 initialiser.
constexpr ron::Field<RulesFile> rules_fields[] = {
    ron::required<&RulesFile::utilities>("utilities"),
    ron::with_default<&RulesFile::utility_auras>("utility_auras"),
    ron::required<&RulesFile::preparation>("preparation"),
    ron::required<&RulesFile::all_ready>("all_ready"),
    ron::required<&RulesFile::global_cooldown>("global_cooldown"),
    ron::required<&RulesFile::global_cooldown_floor>("global_cooldown_floor"),
    ron::required<&RulesFile::recast_grace>("recast_grace"),
    ron::required<&RulesFile::dr_reset>("dr_reset"),
    ron::required<&RulesFile::combat_timeout>("combat_timeout"),
    ron::required<&RulesFile::dampening_start>("dampening_start"),
    ron::required<&RulesFile::dampening_initial>("dampening_initial"),
    ron::required<&RulesFile::dampening_step>("dampening_step"),
    ron::required<&RulesFile::dampening_every>("dampening_every"),
    ron::required<&RulesFile::time_limit>("time_limit"),
    ron::required<&RulesFile::crit_multiplier>("crit_multiplier"),
    ron::required<&RulesFile::dodge_refund>("dodge_refund"),
    ron::required<&RulesFile::cast_pushback>("cast_pushback"),
    ron::required<&RulesFile::channel_pushback>("channel_pushback"),
    ron::required<&RulesFile::pushback_hits>("pushback_hits"),
};
// This counts table entries, not struct members: a member added to `RulesFile` needs its own entry
// above and this number raised with it.
static_assert(std::size(rules_fields) == 19);
constexpr ron::RecordDesc<RulesFile> rules_desc{"RulesFile", rules_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, RulesFile& out) {
    return ron::read_record(reader, rules_desc, out);
}

void write_value(ron::Writer& writer, const RulesFile& value) {
    ron::write_record(writer, rules_desc, value);
}

ron::Result<RulesFile> read_rules_file(std::string_view text) {
    return read_content_text<RulesFile>(text);
}

}  // namespace vornhall::content
