/*
 * Gives the fish of a fish text their own auras in a pack under construction, and answers lookups
 * from an aura back to its rarity and fish. The step reads the text, records the rarity templates
 * the pack has, adds the fish auras in the order of the fish list and then checks the whole pack.
 * A failure ends it at once without undoing earlier changes. A fish aura's id is the number of
 * names registered before it, so names and auras must grow together.
 */
#include "content/fishing/well_fed.hpp"

#include <fmt/format.h>

#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/fish_content.hpp"
#include "content/pack/pack.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::content::fishing {

namespace {

using Step = std::expected<void, ContentError>;

void record_templates(WellFedPack& pack) {
    for (std::size_t r = 0; r < rarity_count; ++r) {
        const auto rarity = static_cast<Rarity>(r);
        if (const std::optional<AuraId> found =
                pack.find_aura_by_name(well_fed_aura_name(rarity))) {
            pack.record_well_fed(*found, WellFedEntry{rarity, std::nullopt});
        }
    }
}

/// The aura of the fish at `position`: its stats at its rarity, each checked as the pack
/// checks every modifier.
std::expected<FishAura, ContentError> make_fish_aura(const WellFedPack& pack,
                                                     const FishContent& content,
                                                     std::size_t position) {
    const Fish& fish = content.fish[position];
    FishAura aura{fmt::format("{}.well_fed_{}", well_fed_class, fish.id),
                  fmt::format("Ate {}.", with_article(fish.name)),
                  {}};
    const std::vector<Stat>& stats = *content.stats;
    const auto found = content.index.find(fish.id);
    // A fish without an entry in the index gets an aura with no modifiers, not an error.
    if (found == content.index.end()) {
        return aura;
    }
    // The list holds positions in the stats, and a stat has its modifiers by rarity: a rare fish
    // (2) takes by_rarity[2].
    for (const std::size_t s : content.well_fed[found->second]) {
        const Stat& stat = stats[s];
        const ModifierDef& modifier = stat.by_rarity[static_cast<std::size_t>(fish.rarity)];
        if (std::expected<void, std::string> checked =
                pack.check_modifier(well_fed_class, modifier);
            !checked) {
            return std::unexpected(
                make_invalid(fmt::format("fish stat {}", stat.id), checked.error()));
        }
        aura.modifiers.push_back(modifier);
    }
    return aura;
}

Step add_fish_auras(WellFedPack& pack, const FishContent& content) {
    for (std::size_t i = 0; i < content.fish.size(); ++i) {
        const Fish& fish = content.fish[i];
        const std::optional<AuraId> from = pack.find_aura_by_name(well_fed_aura_name(fish.rarity));
        // Skipping the fish before an id is taken leaves no gap in the ids.
        if (!from) {
            continue;
        }
        // Built before the name goes in, so a refused modifier leaves neither a name nor an aura
        // of this fish behind.
        std::expected<FishAura, ContentError> aura = make_fish_aura(pack, content, i);
        if (!aura) {
            return std::unexpected(std::move(aura.error()));
        }
        // The count must be read before the name is put: with 6 names registered the new aura gets
        // id 6.
        const std::expected<AuraId, ContentError> id =
            next_id16("aura count", pack.aura_name_count());
        if (!id) {
            return std::unexpected(id.error());
        }
        // On a duplicate the name already leads to the new id, for which no aura follows, so the
        // pack can't be used after this failure.
        if (pack.put_aura_name(aura->id, *id)) {
            return std::unexpected(
                make_invalid("content pack", fmt::format("aura {} twice", aura->id)));
        }
        pack.append_aura_copy(*from, std::move(*aura));
        pack.record_well_fed(*id, WellFedEntry{fish.rarity, fish.name});
    }
    return {};
}

}  // namespace

std::uint8_t well_fed_fish_rarity(const WellFedMap& map, AuraId aura) {
    const auto found = map.find(aura);
    return found != map.end() ? static_cast<std::uint8_t>(found->second.rarity) : no_rarity;
}

std::optional<std::string_view> well_fed_fish_name(const WellFedMap& map, AuraId aura) {
    const auto found = map.find(aura);
    if (found == map.end() || !found->second.fish_name) {
        return std::nullopt;
    }
    // Points into the map's entry, so it must not outlive that entry or a change to its name.
    return std::string_view(*found->second.fish_name);
}

std::string well_fed_aura_name(Rarity rarity) {
    return fmt::format("{}.well_fed_{}", well_fed_class, to_lower(rarity_name(rarity)));
}

std::string with_article(std::string_view name) {
    if (name.starts_with("The ")) {
        return std::string(name);
    }
    const bool vowel =
        !name.empty() && std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return fmt::format("{} {}", vowel ? "an" : "a", name);
}

std::expected<void, ContentError> fish_well_fed_auras(WellFedPack& pack) {
    return fish_well_fed_auras(pack, builtin_fish_text());
}

std::expected<void, ContentError> fish_well_fed_auras(WellFedPack& pack,
                                                      std::string_view fish_text) {
    std::expected<FishContent, ContentError> content = read_fish_file(fish_text);
    if (!content) {
        return std::unexpected(std::move(content.error()));
    }
    record_templates(pack);
    if (Step added = add_fish_auras(pack, *content); !added) {
        return added;
    }
    // Has to come last, so that the summary includes the fish auras just added.
    return check_aura_sides(pack.sides());
}

}  // namespace vornhall::content::fishing
