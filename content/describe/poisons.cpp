/*
 * Builds one lower-case sentence from the auras that a list of poison modifiers points to, and
 * gives nothing when the list isn't made up of poisons alone.
 */
#include "content/describe/poisons.hpp"

#include <vector>

#include <fmt/format.h>

#include "content/describe/modifiers.hpp"
#include "content/describe/phrasing.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

std::optional<std::string> describe_poisons(const Pack& pack, std::span<const Modifier> modifiers,
                                            int depth) {
    std::vector<std::string> lines;
    for (const Modifier& modifier : modifiers) {
        const auto* poison = std::get_if<checked_modifier::Poison>(&modifier);
        if (poison == nullptr) {
            // A single other modifier drops the clauses gathered so far, so a mixed list never
            // gets a sentence that leaves part of it out.
            return std::nullopt;
        }
        lines.push_back(describe_poison(pack, poison->value, depth));
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    if (lines.size() == 1) {
        return fmt::format("your weapon hits apply {}.", lines.front());
    }
    // Clauses A and B give "your weapon hits apply these poisons. A. B."
    return fmt::format("your weapon hits apply these poisons. {}.", fmt::join(lines, ". "));
}

std::string describe_poison(const Pack& pack, AuraId poison, int depth) {
    const AuraEntry& aura = pack_aura(pack, poison);
    return fmt::format("{}: {} for {}", aura.name, describe_nested_aura(pack, poison, depth),
                       format_ticks(aura.duration));
}

}  // namespace vornhall::content::describe
