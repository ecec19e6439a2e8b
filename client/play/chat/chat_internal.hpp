#pragma once
// The chat's systems and observers, for the plugin that schedules them (`ChatPlugin`) and the
// chat's own tests; other features order against `ChatSet`, never against these.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/button.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/menu/menu_state.hpp"
#include "client/src/net/net_plugin.hpp"

namespace vornhall::play {

// --- The log (`ChatSet::Lines`) ---

/// Takes this frame's chat lines: first the server's (in the order they came), then the
/// `ShowLine` messages. Each line passes the ignore list, keeps a scrolled-back view steady,
/// marks the other tabs that take it as unread, remembers a whisperer and pins an
/// announcement, then is logged with the run's one clock reading.
void take_chat_lines(ecs::MessageReader<online::ServerEvent> server,
                     ecs::MessageReader<ShowLine> shown, ecs::Res<Ignored> ignored,
                     ecs::Res<ecs::TimeSource> clock, ecs::ResMut<ChatLog> log,
                     ecs::ResMut<PinnedGm> pinned, ecs::ResMut<LastWhisper> last_whisper,
                     ecs::ResMut<ChatTab> tabs, ecs::ResMut<ChatScroll> scroll);

// --- The window (entering and leaving the world) ---

/// Spawns the whole window at once: box, pin, tab buttons, lines area, jump button and input
/// row (despawned when `InWorld` ends).
void spawn_chat_window(ecs::Commands cmds);

/// Closes the input line and puts the scroll state back (leaving the world).
void reset_chat_state(ecs::ResMut<Typing> typing, ecs::ResMut<ChatScroll> scroll);

/// Replaces `Bubbles` with an empty map (leaving the world).
void clear_bubbles(ecs::Commands cmds);

// --- The window (`ChatSet::Window`, chained in this order) ---

/// Scrolls the current tab with the wheel (over the window) and Page Up / Page Down (over the
/// window or while typing), bounded by the matching lines minus 10. Does nothing on the
/// Combat tab or while the game menu is open.
void scroll_chat(ecs::Res<input::InputState> input, ecs::Res<ChatHover> hover,
                 ecs::Res<Typing> typing, ecs::Res<ChatTab> tabs, ecs::Res<ChatLog> log,
                 ecs::OptRes<menu::MenuState> menu, ecs::ResMut<ChatScroll> scroll);

/// Displays the jump button while the view is scrolled back; it takes no room otherwise.
void show_jump_to_newest(ecs::Query<ui::Node&, ecs::With<JumpToNewest>> buttons,
                         ecs::Res<ChatScroll> scroll);

/// Colours the tab buttons: the current one gold, unread ones with a pulsing orange border.
void color_tab_buttons(ecs::Query<const TabButton&, ui::BackgroundColor&, ui::BorderColor&> buttons,
                       ecs::Res<ChatTab> tabs, ecs::Res<ecs::Time> time);

// --- Observers of the window's buttons ---

/// A primary click on a tab button picks its tab, clears its unread mark and points the
/// input line at the tab's channel (Whispers: the newest whisper partner, else the last
/// whisperer, else the channel stays).
void pick_chat_tab(ecs::Trigger<ui::Pointer<ui::Click>> click, ecs::Query<const TabButton&> buttons,
                   ecs::ResMut<ChatTab> tabs, ecs::ResMut<ChatMode> mode, ecs::Res<ChatLog> log,
                   ecs::Res<LastWhisper> last_whisper);

/// A press of the jump button returns the view to the newest line.
void jump_to_newest(ecs::Trigger<Clicked> press, ecs::ResMut<ChatScroll> scroll);

}  // namespace vornhall::play
