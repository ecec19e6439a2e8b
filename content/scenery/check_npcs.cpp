/*
 * Checks NPCs in two stages: each one alone, then all of a scenery's together. `check_placed_npc`
 * continues into `check_npc`, which ends with the walk check, and the first failure stops the
 * chain. `check_town_npcs` looks only at what a single NPC can't show, repeated roles and where a
 * walker stands, and doesn't repeat the field checks.
 */
#include "content/scenery/check_npcs.hpp"

#include <bitset>
#include <cmath>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/scenery/check_support.hpp"
#include "content/scenery/patrol.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_positive;
using detail::is_within;

namespace {

using Check = std::expected<void, ContentError>;

// The limits from here on are also formatted into the messages, so a changed value shows up there
// by itself.
constexpr std::size_t longest_name = 32;
constexpr std::size_t longest_greeting = 400;
constexpr std::size_t most_bark_lines = 24;
constexpr std::size_t longest_bark = 140;
constexpr float shortest_bark_wait = 5.0f;
constexpr float nearest_talk = 1.5f;
constexpr float farthest_talk = 20.0f;

// Characters of a text once white space is trimmed from both ends.
std::size_t trimmed_length(std::string_view text) noexcept {
    return count_scalar_values(trim_white_space(text));
}

// A text of nothing but white space counts as 0 characters, so a least of 1 also rejects blank
// texts.
bool is_length_within(std::string_view text, std::size_t least, std::size_t most) noexcept {
    const std::size_t n = trimmed_length(text);
    return n >= least && n <= most;
}

bool are_barks_within(const Barks& barks) noexcept {
    // An NPC without barks leaves the whole optional unset, so barks that are present but have no
    // lines are an error.
    if (barks.lines.empty() || barks.lines.size() > most_bark_lines) {
        return false;
    }
    for (const std::string& line : barks.lines) {
        if (!is_length_within(line, 1, longest_bark)) {
            return false;
        }
    }
    return true;
}

// An unset name is fine and gives false; one that is set but blank gives true.
bool is_blank_given(const std::optional<std::string>& text) noexcept {
    return text && is_blank(*text);
}

}  // namespace

std::expected<void, ContentError> check_placed_npc(const Npc& npc, std::string_view what) {
    if (npc.voice && (is_blank(npc.voice->name) || is_blank(npc.voice->folder))) {
        return invalid(what, "an NPC's voice needs its name and folder");
    }
    if (npc.plate_height && !is_positive(*npc.plate_height)) {
        return invalid(what, "an NPC's plate height is a positive number");
    }
    // Only the title may be empty; the name needs at least one character.
    if (!is_length_within(npc.title, 0, longest_name) ||
        !is_length_within(npc.name, 1, longest_name)) {
        return invalid(
            what, fmt::format("an NPC's name is 1 to {} characters, and its title at most that",
                              longest_name));
    }
    return check_npc(npc, what);
}

std::expected<void, ContentError> check_npc(const Npc& npc, std::string_view what) {
    if (npc.greeting && !is_length_within(*npc.greeting, 1, longest_greeting)) {
        return invalid(what, fmt::format("a greeting is 1 to {} characters", longest_greeting));
    }
    if (npc.barks) {
        if (!are_barks_within(*npc.barks)) {
            return invalid(what, fmt::format("barks are 1 to {} lines of 1 to {} characters",
                                             most_bark_lines, longest_bark));
        }
        // The finiteness test is needed because an infinite wait would pass the lower limit.
        if (!std::isfinite(npc.barks->every) || !(npc.barks->every >= shortest_bark_wait)) {
            return invalid(
                what, fmt::format("barks come at most every {} s", fmt_number(shortest_bark_wait)));
        }
    }
    if (npc.talk_range && !is_within(*npc.talk_range, nearest_talk, farthest_talk)) {
        return invalid(
            what, fmt::format("talk range {} m is outside {}..={}", fmt_number(*npc.talk_range),
                              fmt_number(nearest_talk), fmt_number(farthest_talk)));
    }
    if (is_blank_given(npc.idle) || is_blank_given(npc.talk)) {
        return invalid(what, "an NPC's idle or talk animation is an empty name");
    }
    if (npc.walk) {
        return check_npc_walk(*npc.walk, what);
    }
    return {};
}

std::expected<void, ContentError> check_town_npcs(const CheckedScenery& scenery) {
    // One bit per role, indexed by the role's enum value. Every role therefore needs an entry in
    // `npc_role_names`; a value past its size would make the bitset throw.
    std::bitset<npc_role_names.size()> met;
    // The lambda holds `met` by reference so that both loops below share it: a role met on a prop
    // also counts against an obstacle's model.
    const auto check_one = [&met](const Placement& placement, bool is_prop) -> Check {
        if (!placement.npc) {
            return {};
        }
        const Npc& npc = *placement.npc;
        const auto role = static_cast<std::size_t>(npc.role);
        // Townsfolk set their bit as well, but it is never tested, so any number of them may stand
        // in a town.
        if (npc.role != NpcRole::Townsfolk && met.test(role)) {
            return invalid(fmt::format("NPC {}", npc.name),
                           fmt::format("a second {}; a town has one", npc_role_label(npc.role)));
        }
        met.set(role);
        if (!is_prop && npc.walk) {
            return invalid(fmt::format("NPC {}", npc.name),
                           "a solid NPC can't walk: its collision stays where it stands");
        }
        return {};
    };
    // Props go first, so when a prop and an obstacle's model share a role, the error names the
    // model.
    for (const Placement& prop : scenery.props) {
        if (Check c = check_one(prop, true); !c) {
            return c;
        }
    }
    for (const CheckedObstacleLook& look : scenery.obstacles) {
        for (const Placement& model : look.models) {
            if (Check c = check_one(model, false); !c) {
                return c;
            }
        }
    }
    return {};
}

}  // namespace vornhall::content::scenery
