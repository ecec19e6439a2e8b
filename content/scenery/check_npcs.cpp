#include "content/scenery/check_npcs.hpp"

#include <fmt/format.h>

#include "content/scenery/check_support.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr std::string_view not_checked_yet = "town NPCs cannot be checked yet";

}  // namespace

std::expected<void, ContentError> check_placed_npc(const Npc&, std::string_view what) {
    return detail::invalid(what, not_checked_yet);
}

std::expected<void, ContentError> check_town_npcs(const CheckedScenery& scenery) {
    for (const Placement& prop : scenery.props) {
        if (prop.npc) {
            return detail::invalid(fmt::format("NPC {}", prop.npc->name), not_checked_yet);
        }
    }
    for (const CheckedObstacleLook& look : scenery.obstacles) {
        for (const Placement& model : look.models) {
            if (model.npc) {
                return detail::invalid(fmt::format("NPC {}", model.npc->name), not_checked_yet);
            }
        }
    }
    return {};
}

}  // namespace vornhall::content::scenery
