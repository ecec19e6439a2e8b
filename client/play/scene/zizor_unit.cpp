/*
 * Chooses which of a model's sequences a unit plays and makes its random draws. Kind lookups go
 * through `sequence_for_kind`, which tries names first where a kind has one, then the lookup
 * function, and stores the answer in the unit. Attack variants are instead gathered from the names
 * on every call and drawn with the unit's own generator. Every index returned refers to the span
 * passed in, so it is good for that model only.
 */
#include "client/play/scene/zizor_unit.hpp"

#include <algorithm>

#include "client/wc3/animation/sequences.hpp"
#include "content/sequence_names.hpp"

namespace vornhall::play {
namespace {

bool is_blank(char c) noexcept;
char lower_ascii(char c) noexcept;

}  // namespace

std::uint32_t unit_seed(std::uint16_t unit) noexcept {
    return ((static_cast<std::uint32_t>(unit) + 1u) * 0x85EBCA6Bu) ^ 0x9E3779B9u;
}

// A state of 0 stays 0 forever, and that is the default of `ZizorUnit::rng`, so seed it with
// `unit_seed` before the first draw.
std::uint32_t next_random(std::uint32_t& state) noexcept {
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

std::optional<std::size_t> wc3_kind_lookup(std::span<const wc3::Sequence> sequences,
                                           std::uint8_t kind, bool alternate) {
    // The cast checks nothing: a change to one enum's numbers must be made in the other too.
    return wc3::find_sequence_for(sequences, static_cast<wc3::AnimationKind>(kind), alternate);
}

std::optional<std::size_t> find_sequence_named(std::span<const wc3::Sequence> sequences,
                                               std::string_view name) {
    const std::string wanted = content::normalize_words(name);
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (content::normalize_words(sequences[i].name) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

bool is_attack_name(std::string_view name) noexcept {
    while (!name.empty() && is_blank(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && is_blank(name.back())) {
        name.remove_suffix(1);
    }
    constexpr std::string_view word = "attack";
    if (name.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower_ascii(name[i]) != word[i]) {
            return false;
        }
    }
    // "Attack - 1" leaves " - 1", then "1". No separator is required, so "attack2" passes; "attack
    // 1 2" fails on the inner blank. An empty rest passes, since `all_of` holds for no characters.
    std::string_view rest = name.substr(word.size());
    const auto is_separator = [](char c) { return c == '-' || c == ' '; };
    while (!rest.empty() && is_separator(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && is_separator(rest.back())) {
        rest.remove_suffix(1);
    }
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::size_t> attack_sequences(std::span<const wc3::Sequence> sequences) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (is_attack_name(sequences[i].name)) {
            found.push_back(i);
        }
    }
    return found;
}

std::optional<std::size_t> sequence_for_kind(ZizorUnit& unit,
                                             std::span<const wc3::Sequence> sequences,
                                             AnimKind kind, KindLookup lookup) {
    const auto key = static_cast<std::uint8_t>(kind);
    // The key is the kind alone. Whoever changes the model, `alternate` or `form_spell_sequence`
    // must clear the cache, or the old answer stays.
    if (const auto cached = unit.sequence_cache.find(key); cached != unit.sequence_cache.end()) {
        return cached->second;
    }
    const auto by_kind = [&](AnimKind k) {
        return lookup(sequences, static_cast<std::uint8_t>(k), unit.alternate);
    };
    std::optional<std::size_t> answer;
    switch (kind) {
        case AnimKind::Ready:
            answer = find_sequence_named(sequences, "stand ready");
            if (!answer) {
                answer = by_kind(AnimKind::Stand);
            }
            break;
        case AnimKind::Spell:
            if (unit.form_spell_sequence) {
                answer = find_sequence_named(sequences, *unit.form_spell_sequence);
            }
            if (!answer) {
                answer = by_kind(AnimKind::Spell);
            }
            break;
        // Never asks `lookup`, so the answer may stay none; none is cached like an index.
        case AnimKind::Victory:
            if (!unit.alternate) {
                answer = find_sequence_named(sequences, "stand victory");
            }
            break;
        default:
            answer = by_kind(kind);
            break;
    }
    unit.sequence_cache.emplace(key, answer);
    return answer;
}

std::optional<std::size_t> pick_attack_variant(ZizorUnit& unit,
                                               std::span<const wc3::Sequence> sequences,
                                               VariantPick previous) {
    std::vector<std::size_t> candidates = attack_sequences(sequences);
    if (candidates.size() < 2) {
        return std::nullopt;
    }
    // Indices are distinct, so this removes at most one of two or more and the modulo below never
    // divides by 0. With {0, 2} and previous 0, only 2 is left.
    if (previous.state == VariantPick::State::Index) {
        std::erase(candidates, previous.index);
    }
    const std::uint32_t draw = next_random(unit.rng);
    return candidates[draw % candidates.size()];
}

namespace {

// A fixed set without locale, defined for negative `char` values too, unlike `std::isspace`.
bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lower_ascii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

}  // namespace vornhall::play
