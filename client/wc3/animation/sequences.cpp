/*
 * Resolves free-text sequence names to indices in a model's list, by given name, by kind of action
 * or by fixed word. Name lookup compares whole names first and then the words `next_name_word`
 * splits off, while kind lookup filters with `name_matches_kind` and ranks what is left.
 * Fixed-word lookup makes an exact pass and then a prefix pass. Nothing is cached: names are
 * lowered or split again on each call.
 */
#include "client/wc3/animation/sequences.hpp"

#include <array>

#include "engine/core/unicode.hpp"

namespace vornhall::wc3 {

namespace {

// Matched as substrings against lowered names, so the entries must be lower case.
constexpr std::array<std::string_view, 6> excluded_plain = {"alternate", "swim",  "victory",
                                                            "channel",   "ready", "defend"};
// Leaves out "alternate", which these names must contain, and also bars "morph" and "decay".
constexpr std::array<std::string_view, 7> excluded_alternate = {
    "swim", "victory", "channel", "ready", "defend", "morph", "decay"};

// Bytes outside A to Z pass through unchanged, so multi-byte UTF-8 characters survive lowering
// byte by byte.
char lower_ascii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = lower_ascii(c);
    }
    return lowered;
}

// An invalid byte sequence is not a break; it stays part of the word around it.
bool is_word_break(const Utf8Step& step) noexcept {
    return step.is_valid && (step.code_point == U'-' || is_white_space(step.code_point));
}

// True for an empty piece too, so the caller tests for emptiness separately.
bool is_all_digits(std::string_view piece) noexcept {
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

/// Whether `name` holds any word of `excluded` that does not occur in `word` itself.
template <std::size_t N>
bool holds_excluded(std::string_view name, std::string_view word,
                    const std::array<std::string_view, N>& excluded) {
    for (const std::string_view bad : excluded) {
        // Looking for "stand victory" must not be vetoed by "victory", so a word found inside the
        // wanted one is skipped.
        if (word.find(bad) == std::string_view::npos && name.find(bad) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// --- By name ---

bool next_name_word(std::string_view& rest, std::string& word) {
    // "Stand - 2" gives "stand" on the first call. The next call skips the empty pieces around the
    // hyphen and then the digits "2", and returns false. `rest` must not view `word`'s own buffer,
    // which is overwritten here.
    while (!rest.empty()) {
        std::size_t end = rest.size();
        // Without a break the piece runs to the end and `rest` becomes empty, which ends the loop.
        std::size_t next = rest.size();
        for (const Utf8Step& step : code_points(rest)) {
            if (is_word_break(step)) {
                end = step.offset;
                next = step.offset + step.length;
                break;
            }
        }
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(next);
        if (!piece.empty() && !is_all_digits(piece)) {
            word.assign(piece);
            for (char& c : word) {
                c = lower_ascii(c);
            }
            return true;
        }
    }
    return false;
}

std::string normalise_sequence_name(std::string_view name) {
    std::string normalised;
    std::string word;
    while (next_name_word(name, word)) {
        if (!normalised.empty()) {
            normalised.push_back(' ');
        }
        normalised += word;
    }
    return normalised;
}

std::optional<std::size_t> find_sequence(std::span<const Sequence> sequences,
                                         std::string_view name) {
    // The whole list is tried for an exact name before any words are compared, so "Stand - 2" can
    // still be told apart from "Stand" although both normalise to "stand".
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (equals_ascii_case_blind(trim_white_space(sequences[i].name), name)) {
            return i;
        }
    }
    if (sequences.empty()) {
        return std::nullopt;
    }
    // Numbers drop out here: "Stand 3" falls back to the first sequence that normalises to
    // "stand". A name with no kept words matches the first sequence that has none either.
    const std::string wanted = normalise_sequence_name(name);
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (normalise_sequence_name(sequences[i].name) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

// --- By kind ---

std::string_view animation_word(AnimationKind kind) noexcept {
    switch (kind) {
        case AnimationKind::Walk:
            return "walk";
        case AnimationKind::Attack:
            return "attack";
        case AnimationKind::Spell:
            return "spell";
        case AnimationKind::Death:
            return "death";
        case AnimationKind::StandChannel:
            return "stand channel";
        case AnimationKind::StandVictory:
            return "stand victory";
        case AnimationKind::Stand:
        case AnimationKind::StandIdle:
        case AnimationKind::StandAgain:
            return "stand";
    }
    // Reached only for a value outside the enumeration.
    return "stand";
}

bool name_matches_kind(bool alternate, std::string_view word, std::string_view name) {
    const std::string lowered = lower_ascii(name);
    if (!alternate) {
        // A plain prefix test without a word boundary, on the name as stored and not trimmed.
        return lowered.starts_with(word) && !holds_excluded(lowered, word, excluded_plain);
    }
    return lowered.find("alternate") != std::string::npos &&
           lowered.find(word) != std::string::npos &&
           !holds_excluded(lowered, word, excluded_alternate);
}

std::optional<std::size_t> find_sequence_for(std::span<const Sequence> sequences,
                                             AnimationKind kind, bool alternate) {
    const std::string_view word = animation_word(kind);
    std::optional<std::size_t> best;
    bool best_begins = false;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const std::string& name = sequences[i].name;
        if (!name_matches_kind(alternate, word, name)) {
            continue;
        }
        const bool begins = lower_ascii(name).starts_with(word);
        // `!best` comes first so that `*best` is read only once a candidate exists. For a plain
        // stand, "Stand" (5 bytes) beats an earlier "Stand - 2" (9 bytes); on equal length the
        // strict comparison keeps the earlier one. In the alternate form "Walk Alternate Fast"
        // beats the shorter "Alternate Walk" because it begins with the word.
        const bool better =
            !best || (begins && !best_begins) ||
            (begins == best_begins && name.size() < sequences[*best].name.size());
        if (better) {
            best = i;
            best_begins = begins;
        }
    }
    return best;
}

std::optional<std::size_t> find_sequence_by_word(std::span<const Sequence> sequences,
                                                 SequenceWord word) {
    // Indexed by the value of `SequenceWord`, so the order and count must follow that enumeration.
    constexpr std::array<std::string_view, 3> words = {"birth", "stand", "death"};
    const std::string_view wanted = words[static_cast<std::size_t>(word)];
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (lower_ascii(trim_white_space(sequences[i].name)) == wanted) {
            return i;
        }
    }
    // The prefix pass runs only after the whole list had no exact name, so "Death" wins over an
    // earlier "Death Alternate". No excluded words apply here: "Stand Victory" can answer for
    // stand.
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (lower_ascii(trim_white_space(sequences[i].name)).starts_with(wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace vornhall::wc3
