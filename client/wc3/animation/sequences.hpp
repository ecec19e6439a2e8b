#pragma once
// Finding a model's sequences. Warcraft III names them in free text ("Stand - 2", "Walk
// Alternate", "Stand Victory"), so callers find one by the name they were given
// (`find_sequence`: the trimmed name ignoring ASCII case, then equal normalised words), by
// what the unit is doing (`find_sequence_for`: an animation kind, optionally in the model's
// alternate form) or by one of three fixed words (`find_sequence_by_word`). Every lookup
// returns an index into the model's list in file order, or none, and never fails.
//
// Only ASCII letters are folded; every other character compares as it is spelled.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

// --- By name ---

/// Takes the next kept word off the front of `rest` and writes it, ASCII-lowered, into `word`.
/// Words are split at Unicode white space and hyphens; empty pieces and pieces made only of
/// the digits 0 to 9 are skipped. False, with `rest` empty, when no word is left.
bool next_name_word(std::string_view& rest, std::string& word);

/// The kept words of a name (see `next_name_word`) joined by single spaces: "Stand - 2"
/// gives "stand", "Walk-Fast" gives "walk fast", "  12 " gives "".
[[nodiscard]] std::string normalise_sequence_name(std::string_view name);

/// The sequence `name` designates: first one whose white-space-trimmed name equals `name`
/// ignoring ASCII case (`name` itself is not trimmed), else the first whose normalised name
/// equals `name`'s. A first-pass hit beats an earlier second-pass one.
[[nodiscard]] std::optional<std::size_t> find_sequence(std::span<const Sequence> sequences,
                                                       std::string_view name);

// --- By kind ---

/// What a unit is doing, as callers ask a model for a sequence.
enum class AnimationKind : std::uint8_t {
    Stand = 0,
    StandIdle = 1,
    Walk = 2,
    Attack = 3,
    Spell = 4,
    Death = 5,
    StandAgain = 6,
    StandChannel = 7,
    StandVictory = 8,
};

/// The word a kind's sequence names begin with (or, in the alternate form, contain).
[[nodiscard]] std::string_view animation_word(AnimationKind kind) noexcept;

/// Whether a sequence name fits `word`: without `alternate` the ASCII-lowered name begins
/// with it and holds none of "alternate", "swim", "victory", "channel", "ready", "defend";
/// with it the name holds "alternate" and the word anywhere, and none of "swim", "victory",
/// "channel", "ready", "defend", "morph", "decay". An excluded word that occurs in `word`
/// itself is not applied, so "stand victory" finds Stand Victory.
[[nodiscard]] bool name_matches_kind(bool alternate, std::string_view word,
                                     std::string_view name);

/// The best sequence for `kind`: among the names that fit, one beginning with the word beats
/// one that does not, then the shorter name in bytes, then the earlier sequence.
[[nodiscard]] std::optional<std::size_t> find_sequence_for(std::span<const Sequence> sequences,
                                                           AnimationKind kind, bool alternate);

/// The fixed words of `find_sequence_by_word`.
enum class SequenceWord : std::uint8_t { Birth = 0, Stand = 1, Death = 2 };

/// The first sequence whose trimmed, ASCII-lowered name is the word, else the first whose
/// such name begins with it.
[[nodiscard]] std::optional<std::size_t> find_sequence_by_word(
    std::span<const Sequence> sequences, SequenceWord word);

}  // namespace vornhall::wc3
