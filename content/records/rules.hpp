#pragma once
// The match rules: what every match shares and no class owns: the phases and limits of a
// match, the global cooldown, diminishing returns, combat state, healing dampening,
// critical strikes, dodges and pushback, and the utilities every hero carries beside its
// class's spells. All times are seconds.
//
//     (utilities: [...], utility_auras: [...], preparation: 40.0, all_ready: 5.0,
//      global_cooldown: 1.5, global_cooldown_floor: 1.0, ..., pushback_hits: 2)
//
// Every field but `utility_auras` is required: there is no default for any number. The
// reader checks form only; the content pack checks the ranges.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/auras.hpp"
#include "content/records/spells.hpp"

namespace vornhall::content {

/// The match rules text's one record, fields in declared order.
struct RulesFile {
    /// Utility spells; a hero picks two for the slots beside its bar (required).
    std::vector<SpellDef> utilities;
    /// Auras the utilities and the well-fed fish apply (default empty).
    std::vector<AuraDef> utility_auras;
    /// Length of the preparation phase, gates closed (required).
    float preparation = 0.0f;
    /// Once every player is ready, the gates open this much later (required).
    float all_ready = 0.0f;
    /// The global cooldown (required).
    float global_cooldown = 0.0f;
    /// Haste never takes the global cooldown below this (required).
    float global_cooldown_floor = 0.0f;
    /// A spell that ends on recast cannot be ended this soon after it took effect
    /// (required).
    float recast_grace = 0.0f;
    /// A control within this long of the last of its category ended diminishes (required).
    float dr_reset = 0.0f;
    /// A unit leaves combat this long after it last engaged or was engaged (required).
    float combat_timeout = 0.0f;
    /// Time into the fight at which healing taken starts to be cut (required).
    float dampening_start = 0.0f;
    /// The cut of healing when dampening starts, a fraction (required).
    float dampening_initial = 0.0f;
    /// The further cut at each step, a fraction (required).
    float dampening_step = 0.0f;
    /// Time between steps (required).
    float dampening_every = 0.0f;
    /// A match still running after this long ends in a draw (required).
    float time_limit = 0.0f;
    /// A critical strike deals or heals this multiple (required).
    float crit_multiplier = 0.0f;
    /// Share of its cost a dodged strike gives back (required).
    float dodge_refund = 0.0f;
    /// Seconds each pushing hit delays a cast (required).
    float cast_pushback = 0.0f;
    /// Share of a channel's whole duration each pushing hit cuts (required).
    float channel_pushback = 0.0f;
    /// How many direct hits during a cast or channel push it back (required).
    std::uint8_t pushback_hits = 0;

    bool operator==(const RulesFile&) const = default;
};

/// Reads a `RulesFile` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RulesFile& out);
/// Writes a `RulesFile` record.
void write_value(ron::Writer& writer, const RulesFile& value);

/// Reads the whole match rules text: one `RulesFile` record and nothing after it but blanks
/// and comments.
[[nodiscard]] ron::Result<RulesFile> read_rules_file(std::string_view text);

}  // namespace vornhall::content
