/*
 * Keeps the jump button and the tab buttons in step with the scroll position and the tab state,
 * rewriting a style only where it differs. An unread tab's border pulses with the clock.
 */
#include <cmath>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"

namespace vornhall::play {

using namespace ecs;

// Swings between 0.1 and 1.0, used as an alpha, about once every 1.26 seconds (2π / 5).
float unread_pulse(float seconds) noexcept { return 0.55f + 0.45f * std::sin(5.0f * seconds); }

void show_jump_to_newest(Query<ui::Node&, With<JumpToNewest>> buttons, Res<ChatScroll> scroll) {
    const ui::Display wanted = scroll->is_back() ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> node : buttons) {
        if (node.get().display != wanted) {
            node->display = wanted;
        }
    }
}

void color_tab_buttons(Query<const TabButton&, ui::BackgroundColor&, ui::BorderColor&> buttons,
                       Res<ChatTab> tabs, Res<Time> time) {
    const float pulse = unread_pulse(static_cast<float>(time->elapsed_secs()));
    for (auto [button, background, border] : buttons) {
        ui::Color fill = chat_colors::other_tab;
        ui::Color edge = ui::transparent;
        // Tested first, so the current tab keeps its steady border even while it is listed as
        // unread.
        if (button.tab == tabs->current) {
            fill = chat_colors::current_tab;
            edge = chat_colors::current_border;
        } else if (tabs->unread.contains(button.tab)) {
            edge = chat_colors::unread_border;
            edge.a = pulse;
        }
        background.set_if_neq(ui::BackgroundColor{fill});
        border.set_if_neq(ui::BorderColor::all(edge));
    }
}

}  // namespace vornhall::play
