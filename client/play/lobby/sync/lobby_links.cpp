#include "client/play/lobby/sync/lobby_links.hpp"

namespace vornhall::play {

void replace_name_if_changed(RosterChoice& roster, std::string_view class_name) {
    if (roster.selected == class_name) {
        return;
    }
    roster.select_request = std::string(class_name);
}

}  // namespace vornhall::play
