/*
 * Tells whether the roster holds its selected hero, and requests another selection when the name
 * differs.
 */
#include "client/play/lobby/sync/lobby_links.hpp"

#include <algorithm>

namespace vornhall::play {

bool has_chosen_hero(const RosterChoice* roster) {
    return roster != nullptr && roster->selected &&
           std::ranges::find(roster->heroes, *roster->selected) != roster->heroes.end();
}

void replace_name_if_changed(RosterChoice& roster, std::string_view class_name) {
    if (roster.selected == class_name) {
        return;
    }
    // Only the request is written; `selected` keeps its old value here.
    roster.select_request = std::string(class_name);
}

}  // namespace vornhall::play
