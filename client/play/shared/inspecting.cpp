/*
 * Closes the menu alone first; the next call clears `pending` and `shown` together.
 */
#include "client/play/shared/inspecting.hpp"

namespace vornhall::play {

bool close_top_inspect_layer(Inspecting& inspecting) {
    if (inspecting.menu) {
        inspecting.menu.reset();
        return true;
    }
    inspecting.pending.reset();
    const bool had_window = inspecting.shown.has_value();
    inspecting.shown.reset();
    return had_window;
}

void close_inspect_window(Inspecting& inspecting) {
    // The loop tests the fields, since clearing `pending` alone returns false.
    while (inspecting.menu || inspecting.pending || inspecting.shown) {
        close_top_inspect_layer(inspecting);
    }
}

}  // namespace vornhall::play
