// How an aura's modifiers fold into phrases, and the phrase parts several kinds share. The
// phrase of each single kind is in modifier_phrases.cpp.

#include "content/describe/modifiers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "content/describe/phrasing.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace cm = checked_modifier;

/// The schools whose equal damage-taken factors read as "magic damage", Arcane first.
constexpr std::array<School, 6> magic_schools = {School::Arcane, School::Fire,   School::Frost,
                                                 School::Nature, School::Shadow, School::Holy};

/// The factor every magic school's first `SchoolDamageTaken` shares with Arcane's (within a
/// millionth); none unless all six schools have one.
std::optional<float> magic_factor(std::span<const Modifier> modifiers) {
    std::array<std::optional<float>, magic_schools.size()> factors{};
    for (const Modifier& modifier : modifiers) {
        const auto* taken = std::get_if<cm::SchoolDamageTaken>(&modifier);
        if (taken == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < magic_schools.size(); ++i) {
            if (taken->school == magic_schools[i] && !factors[i]) {
                factors[i] = taken->value;
            }
        }
    }
    for (const std::optional<float>& factor : factors) {
        // The loop starts at Arcane's slot, so a missing Arcane factor returns here before a later
        // slot dereferences it. Five factors of 0.8 and one of 0.85 give none, and each school
        // then keeps its own phrase.
        if (!factor || std::fabs(*factor - *factors[0]) >= 0.000001f) {
            return std::nullopt;
        }
    }
    return factors[0];
}

/// The factor of a modifier whose repeats multiply into the first; none for other kinds.
float* merged_factor(Modifier& modifier) noexcept {
    // The pointer leads into the variant itself, so `merge_factors` can read a factor and multiply
    // into one through it. It holds only while `modifier` lives and keeps its alternative.
    if (auto* taken = std::get_if<cm::DamageTaken>(&modifier)) {
        return &taken->value;
    }
    if (auto* healed = std::get_if<cm::HealingTaken>(&modifier)) {
        return &healed->value;
    }
    if (auto* dealt = std::get_if<cm::DamageDealt>(&modifier)) {
        return &dealt->value;
    }
    return nullptr;
}

/// The modifiers with every repeated damage-taken, healing-taken and damage-dealt factor
/// multiplied into the first of its kind.
std::vector<Modifier> merge_factors(std::span<const Modifier> modifiers) {
    // Works on copies, so the aura's own list stays as it is. The product sits where the first of
    // its kind stood: `DamageTaken` 1.5, `Steady`, `DamageTaken` 1.2 become `DamageTaken` 1.8,
    // `Steady`.
    std::vector<Modifier> merged;
    merged.reserve(modifiers.size());
    for (const Modifier& modifier : modifiers) {
        Modifier copy = modifier;
        if (const float* factor = merged_factor(copy)) {
            // Comparing the variant index is enough, because only a kind with a mergeable factor
            // gets here. The entry found is of that same kind, so `merged_factor` can't return
            // null for it.
            const auto same_kind = [&](const Modifier& earlier) {
                return earlier.index() == modifier.index();
            };
            if (const auto earlier = std::find_if(merged.begin(), merged.end(), same_kind);
                earlier != merged.end()) {
                *merged_factor(*earlier) *= *factor;
                continue;
            }
        }
        merged.push_back(std::move(copy));
    }
    return merged;
}

/// The word a modifier adds to the immunity list; none for other kinds.
std::optional<std::string_view> immunity_word(const Modifier& modifier) noexcept {
    if (std::holds_alternative<cm::ImmuneSlow>(modifier)) {
        return "slow";
    }
    if (const auto* immune = std::get_if<cm::ImmuneControl>(&modifier)) {
        return control_verb(immune->value);
    }
    return std::nullopt;
}

/// What the walk over one aura's merged modifiers has said so far.
struct GroupWalk {
    std::vector<std::string> immunities;
    std::optional<float> magic;
    bool immunity_said = false;
    bool magic_said = false;
    std::vector<NextCastKey> keys_seen;
};

/// The phrase of one merged entry, or none when a phrase said before already covers it.
std::optional<std::string> grouped_phrase(const Pack& pack, const AuraEntry& aura,
                                          const Modifier& entry, std::string_view subject,
                                          int depth, GroupWalk& walk) {
    // The first immunity speaks for all of them, also those further down the list, and the others
    // return none. Reaching this branch means the aura has an immunity, so the collected list
    // isn't empty.
    if (immunity_word(entry)) {
        if (walk.immunity_said) {
            return std::nullopt;
        }
        walk.immunity_said = true;
        return fmt::format("immune to {} effects", join_with_and(walk.immunities));
    }
    // Physical stays out because the shared factor covers the six magic schools alone. Without a
    // shared factor, each school falls through to `describe_modifier`.
    if (const auto* taken = std::get_if<cm::SchoolDamageTaken>(&entry);
        taken != nullptr && taken->school != School::Physical && walk.magic) {
        if (walk.magic_said) {
            return std::nullopt;
        }
        walk.magic_said = true;
        const float factor = *walk.magic;
        // The factor multiplies damage, so the phrase shows its distance from 1: 0.8 reads "taking
        // 20% less magic damage", 1.25 "taking 25% more magic damage".
        return factor < 1.0f
                   ? fmt::format("taking {} less magic damage", format_percent(1.0f - factor))
                   : fmt::format("taking {} more magic damage", format_percent(factor - 1.0f));
    }
    // The first entry with a key speaks for the whole group, so a later entry with an equal key
    // adds nothing. The names come from the aura's full list, not from the entries walked so far.
    if (const std::optional<NextCastKey> key = next_cast_key(pack, entry)) {
        if (std::find(walk.keys_seen.begin(), walk.keys_seen.end(), *key) != walk.keys_seen.end()) {
            return std::nullopt;
        }
        walk.keys_seen.push_back(*key);
        const std::vector<std::string> names = modifier_spell_names(pack, aura.modifiers, entry);
        return describe_next_casts(aura, *key, names);
    }
    return describe_modifier(pack, aura, entry, subject, depth);
}

}  // namespace

// --- Nesting ---

std::string describe_nested_aura(const Pack& pack, AuraId id, int depth) {
    const AuraEntry& aura = pack_aura(pack, id);
    // `depth` is that of the aura naming this one. Named from depth 3, this aura is described at
    // depth 4; named from depth 4, it gives only its name, which ends the recursion through
    // `describe_aura_modifiers`.
    if (depth + 1 > max_nesting_depth) {
        return aura.name;
    }
    return join_with_and(describe_aura_modifiers(pack, aura, "them", depth + 1));
}

// --- Next casts ---

bool NextCastKey::operator==(const NextCastKey& other) const noexcept {
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
        case Kind::Hurry:
            // Comparing bits makes equality exact: 0.0 and -0.0 stay apart, and a NaN equals
            // itself. `heals` isn't read because `next_cast_key` leaves it false for a `Hurry`.
            return std::bit_cast<std::uint32_t>(amount) ==
                   std::bit_cast<std::uint32_t>(other.amount);
        case Kind::Empower:
            return std::bit_cast<std::uint32_t>(amount) ==
                       std::bit_cast<std::uint32_t>(other.amount) &&
                   heals == other.heals;
        case Kind::SureCrit:
            return true;
    }
    return false;
}

// `Quicken` and `FreeCast` get no key, although `join_modifier_phrases` counts them as next-cast
// modifiers; each is left to `describe_modifier` and isn't grouped.
std::optional<NextCastKey> next_cast_key(const Pack& pack, const Modifier& modifier) {
    if (const auto* hurry = std::get_if<cm::Hurry>(&modifier)) {
        return NextCastKey{NextCastKey::Kind::Hurry, hurry->share, false};
    }
    if (const auto* empower = std::get_if<cm::Empower>(&modifier)) {
        const std::vector<Effect>& effects = pack_spell(pack, empower->spell).effects;
        // One `Heal` among the effects is enough for the healing wording. As part of the key, it
        // keeps a healing and a damaging spell with the same factor in separate phrases.
        const bool heals = std::any_of(effects.begin(), effects.end(), [](const Effect& effect) {
            return std::holds_alternative<checked_effect::Heal>(effect.kind);
        });
        return NextCastKey{NextCastKey::Kind::Empower, empower->damage, heals};
    }
    if (std::holds_alternative<cm::SureCrit>(modifier)) {
        return NextCastKey{NextCastKey::Kind::SureCrit, 0.0f, false};
    }
    return std::nullopt;
}

std::string describe_next_casts(const AuraEntry& aura, const NextCastKey& key,
                                std::span<const std::string> names) {
    const std::string spells = join_with_or(names);
    switch (key.kind) {
        case NextCastKey::Kind::Hurry:
            return fmt::format("casting the next {} {} faster", spells, format_percent(key.amount));
        case NextCastKey::Kind::Empower: {
            const std::string each = aura.max_stacks >= 2
                                         ? fmt::format(" (each of the next {})", aura.max_stacks)
                                         : std::string();
            const std::string more = format_percent(key.amount - 1.0f);
            if (key.heals) {
                return fmt::format("healing {} more with the next {}{}", more, spells, each);
            }
            return fmt::format("dealing {} more damage with the next {}{}", more, spells, each);
        }
        case NextCastKey::Kind::SureCrit:
            return fmt::format("sure to crit with the next {}", spells);
    }
    return {};
}

// --- Phrases ---

std::vector<std::string> describe_aura_modifiers(const Pack& pack, const AuraEntry& aura,
                                                 std::string_view subject, int depth) {
    // Immunities and the shared magic factor are gathered before the walk, because a grouped
    // phrase is written at its first entry and must already cover the later ones.
    GroupWalk walk;
    for (const Modifier& modifier : aura.modifiers) {
        if (const std::optional<std::string_view> word = immunity_word(modifier)) {
            walk.immunities.emplace_back(*word);
        }
    }
    walk.magic = magic_factor(aura.modifiers);
    std::vector<std::string> phrases;
    // Phrases keep the order of the first entry of each group: stun immunity, `DamageTaken`, slow
    // immunity give "immune to stun and slow effects" and then the damage phrase.
    for (const Modifier& entry : merge_factors(aura.modifiers)) {
        if (std::optional<std::string> phrase =
                grouped_phrase(pack, aura, entry, subject, depth, walk)) {
            phrases.push_back(std::move(*phrase));
        }
    }
    return phrases;
}

// --- Parts of phrases ---

std::string describe_pulse(const Pack& pack, const checked_modifier::Pulse& pulse, int depth) {
    const std::string area = fmt::format("enemies within {} m", format_whole(pulse.radius));
    std::vector<std::string> parts;
    if (pulse.amount > 0.0f) {
        parts.push_back(fmt::format("dealing {} damage to {} every {}", format_whole(pulse.amount),
                                    area, format_ticks(pulse.interval)));
    }
    if (pulse.aura) {
        // "them" refers back to the enemies named in the damage part; without that part the area
        // must be spelled out. `depth` is passed unchanged because `describe_nested_aura` adds the
        // level itself.
        parts.push_back(fmt::format("keeping {} {}", parts.empty() ? area : "them",
                                    describe_nested_aura(pack, *pulse.aura, depth)));
    }
    return join_with_and(parts);
}

std::string describe_haste(float haste) {
    if (haste < 0.0f) {
        // Haste divides the cast time, so the slowdown is larger than the haste itself: -0.2 gives
        // 1 / 0.8 = 1.25, which reads "taking 25% longer to cast". The haste must stay above -1
        // for the divisor to be positive.
        return fmt::format("taking {} longer to cast",
                           format_percent(1.0f / (1.0f + haste) - 1.0f));
    }
    return fmt::format("casting {} faster", format_percent(haste));
}

std::string describe_periodic(const AuraEntry& aura, Ticks interval, float amount) {
    // Zero counts as damage. `format_whole` drops the sign, so -120 reads "healed for 120", with
    // the direction carried by the words alone.
    if (amount >= 0.0f) {
        return fmt::format("taking {} damage every {}{}", format_whole(amount),
                           format_ticks(interval), dose_suffix(aura));
    }
    return fmt::format("healed for {} every {}{}", format_whole(amount), format_ticks(interval),
                       dose_suffix(aura));
}

std::string format_signed_percent(float fraction) {
    return fmt::format("{}{}", fraction >= 0.0f ? "+" : "\u2212", format_percent(fraction));
}

std::string_view class_resource_name(const Pack& pack, std::string_view aura_id) {
    // Only the text before the first "." is looked up, so "mage.ice_barrier" asks for "mage". The
    // returned view points at constant text, not into `aura_id` or the pack.
    const std::size_t dot = aura_id.find('.');
    if (dot == std::string_view::npos) {
        return "resource";
    }
    const std::optional<ClassId> owner = find_class_by_name(pack, aura_id.substr(0, dot));
    if (!owner) {
        return "resource";
    }
    return resource_name(pack.classes[*owner].resource.kind);
}

}  // namespace vornhall::content::describe
