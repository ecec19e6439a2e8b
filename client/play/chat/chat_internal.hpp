#pragma once
// The chat's systems and observers, for the plugin that schedules them (`ChatPlugin`) and the
// chat's own tests; other features order against `ChatSet`, never against these.

#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/shared/bottom_bar.hpp"
#include "client/play/shared/crowd_entities.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/play/unit_motion/emote.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

/// How the chat's lines area measures its rows, for the lines and for the room the window
/// leaves them.
namespace chat_rows {
/// The lines area's padding while it shows lines (logical px, each side).
inline constexpr float padding = 4.0f;
/// The height of one row of a chat line (logical px), taken for a line not laid out yet.
inline constexpr float row = 17.0f;
}  // namespace chat_rows

// --- The log (`ChatSet::Lines`) ---

/// The bubbles over the speakers: the units and the crowd.
struct ChatSpeakers : ecs::ParamGroup {
    ecs::OptResMut<Bubbles> bubbles;
    ecs::OptRes<UnitEntities> units;
    ecs::OptRes<CrowdEntities> crowd;
};

/// The log and how it is shown: pinned line, last whisper, tabs and scroll.
struct ChatLogView : ecs::ParamGroup {
    ecs::ResMut<ChatLog> log;
    ecs::ResMut<PinnedGm> pinned;
    ecs::ResMut<LastWhisper> last_whisper;
    ecs::ResMut<ChatTab> tabs;
    ecs::ResMut<ChatScroll> scroll;
};

/// Takes this frame's chat lines: first the server's (in the order they came), then the
/// `ShowLine` messages. Each line passes the ignore list, keeps a scrolled-back view steady,
/// marks the other tabs that take it as unread, remembers a whisperer and pins an
/// announcement, then is logged with the run's one clock reading.
void take_chat_lines(ecs::MessageReader<online::ServerEvent> server,
                     ecs::MessageReader<ShowLine> shown, ecs::Res<Ignored> ignored,
                     ecs::Res<ecs::TimeSource> clock, ecs::OptRes<ecs::State<AppState>> state,
                     ecs::OptRes<Content> content, ChatSpeakers speakers, ChatLogView view);

// --- Line spans ---

/// Spawns one text span per span under `parent` (a text entity), in order; a build-link span
/// also gets `LinkSpan`, a `Pickable` and the observers `open_link`, `underline_link` and
/// `plain_link`. True when at least one link span was spawned.
bool spawn_line_spans(ecs::Commands& cmds, ecs::Entity parent, std::span<const LineSpan> spans,
                      const ui::TextFont& font);

/// A primary click on a link span (in the world) opens the inspect window on its build, or
/// closes it when it already shows that build; the click goes no further. Other buttons
/// travel on to the line.
void open_link(ecs::Trigger<ui::Pointer<ui::Click>> click, ecs::Query<const LinkSpan&> links,
               ecs::OptRes<ecs::State<AppState>> state, ecs::Res<Content> content,
               ecs::ResMut<Inspecting> inspecting);

/// Underlines a link span while the pointer is over it.
void underline_link(ecs::Trigger<ui::Pointer<ui::Over>> over, ecs::Commands cmds);
void plain_link(ecs::Trigger<ui::Pointer<ui::Out>> out, ecs::Commands cmds);

// --- The window (entering and leaving the world) ---

/// Spawns the whole window at once: box, pin, tab buttons, lines area, jump button and input
/// row (despawned when `InWorld` ends).
void spawn_chat_window(ecs::Commands cmds);

/// A clear full-screen layer that takes no part in picking, despawned when `InWorld`
/// ends. The UI layer stretches a root over the whole surface, so a node that keeps its own
/// size and place (the window, a bubble) hangs in one of these.
ecs::Entity spawn_world_layer(ecs::Commands& cmds);

/// Closes the input line and puts the scroll state back (leaving the world).
void reset_chat_state(ecs::ResMut<Typing> typing, ecs::ResMut<ChatScroll> scroll);

/// Replaces `Bubbles` with an empty map (leaving the world).
void clear_bubbles(ecs::Commands cmds);

// --- The window (`ChatSet::Window`, chained in this order) ---

/// Whether the pointer is over a `ChatBox`: inside its transformed rectangle and, in a
/// rounded corner, inside the corner's ellipse. Writes only a change.
void track_chat_hover(ecs::Res<input::InputState> input, ecs::Res<ui::UiSurface> surface,
                      ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&,
                                 const ui::BorderRadius*, ecs::With<ChatBox>>
                          boxes,
                      ecs::ResMut<ChatHover> hover);

/// Who holds the keys: the keys themselves, whether the line is open, the menu, the interface's
/// focus and the app's state.
struct ChatInputHold : ecs::ParamGroup {
    ecs::ResMut<input::InputState> input;
    ecs::ResMut<Typing> typing;
    ecs::OptResMut<toolkit::menu::MenuState> menu;
    ecs::Res<ui::InputFocus> focus;
    ecs::Res<ecs::State<AppState>> state;
};

/// The input row, its texts and the field.
struct ChatInputWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, const ecs::Children*, ecs::With<InputRow>> rows;
    ecs::Query<transform::Visibility&, ecs::With<InputRow>> row_visibility;
    ecs::Query<ui::Text&> texts;
    ecs::Query<ecs::Entity, const ui::TextInput&, ecs::With<ChatInput>> fields;
    ecs::Query<ecs::Entity, ecs::With<ChatInput>> field_entities;
};

/// The log and how it is shown: the last whisper, tabs, scroll, timestamps and the ignored.
struct ChatBook : ecs::ParamGroup {
    ecs::ResMut<ChatLog> log;
    ecs::Res<LastWhisper> last_whisper;
    ecs::ResMut<ChatTab> tabs;
    ecs::ResMut<ChatScroll> scroll;
    ecs::ResMut<Timestamps> timestamps;
    ecs::ResMut<Ignored> ignored;
};

/// The line being written: the draft, its channel, links waiting to go in, the kept draft and
/// the lines sent.
struct ChatDrafting : ecs::ParamGroup {
    ecs::ResMut<ChatDraft> draft;
    ecs::ResMut<ChatMode> mode;
    ecs::ResMut<LinkToChat> link_to_chat;
    ecs::ResMut<PendingLinks> pending;
    ecs::ResMut<KeptDraft> kept;
    ecs::ResMut<SentLines> sent;
};

/// Where a line goes: the session and the emotes.
struct ChatSending : ecs::ParamGroup {
    ecs::NonSendMut<online::NetState> net;
    ecs::MessageWriter<MakeEmote> emotes;
};

/// Runs the input line: opens it on Enter or a new text (a draft, a posted build, a line of
/// the history), keeps the draft, sends or runs a line on Enter, closes on Escape or when the
/// focus leaves the field, and copies `Typing` to `MenuState` and the row's visibility.
void run_chat_input(ecs::Commands cmds, ChatInputHold held, ChatSending sending,
                    ChatInputWidgets widgets, ChatBook book, ChatDrafting drafting,
                    ecs::Res<Content> content, ecs::Res<ecs::TimeSource> clock);

/// What the lines area was last built with.
struct LastShown {
    struct CombatView {
        std::vector<std::string> texts;
        bool operator==(const CombatView&) const = default;
    };
    struct ChatView {
        /// Oldest first.
        std::vector<std::uint64_t> seqs;
        bool with_stamps = false;
        /// How far the lowest line is moved down out of the area (logical px).
        float sunk = 0.0f;
        /// The room kept under the lines for the jump button (logical px; 0 at the newest).
        float strip = 0.0f;
        bool operator==(const ChatView&) const = default;
    };
    using View = std::variant<std::monostate, CombatView, ChatView>;
    ecs::Entity box_entity;
    View view;
    bool is_typing = false;
    /// The tab seen at the last run.
    TabKind tab = TabKind::All;
};

/// Narrows the chat's body (the lines area with its jump button) and its input row so that
/// they end before a bar of the action bar (`BottomBar`) that stands beside the chat in its
/// band of the screen, down to half the box's width; they keep the box's width where no bar
/// does. The tabs keep theirs.
void keep_chat_off_bars(
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<ChatBox>> boxes,
    ecs::Query<const ecs::Parent&, ecs::With<ChatLines>> lines,
    ecs::Query<ecs::Entity, ecs::With<InputRow>> rows,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<BottomBar>> bars,
    ecs::Query<ui::Node&, ecs::Without<ChatBox>> nodes);

/// The room of the lines area and what its lines take (resource): the height inside its
/// padding, the strip kept for the jump button while scrolled back and the laid-out heights
/// of the lines shown so far.
struct ChatLinesRoom {
    /// How tall one chat line was laid out and in how many rows.
    struct Laid {
        float height = 0.0f;
        std::uint32_t rows = 1;
    };
    /// Logical px, at the height the area is set to this frame.
    float height = 0.0f;
    /// The room the jump button takes from the lines above the area's bottom padding
    /// (logical px): as tall as a tab button, which is built alike, and a little more; 0 until
    /// the tabs are laid out.
    float strip = 0.0f;
    /// The height of one row of a chat line as last laid out (logical px).
    float row = 0.0f;
    /// How the chat lines were laid out by `seq`, for the area's `width` and the time-stamp
    /// setting `with_stamps`; emptied when either changes.
    std::unordered_map<std::uint64_t, Laid> heights;
    float width = 0.0f;
    bool with_stamps = false;

    /// The laid-out height of the line `seq`, or one row when it has not been laid out.
    [[nodiscard]] float height_of(std::uint64_t seq) const;
    /// The height of one row of the line `seq`.
    [[nodiscard]] float row_of(std::uint64_t seq) const;
    /// The room the lines have: the area's height, less the jump button's strip while
    /// scrolled `back`.
    [[nodiscard]] float room(bool back) const noexcept;
    /// How many rows of the line `seq` lie out of a room of `room` when its last row is at
    /// the room's bottom: the most it can be moved down (`ChatScroll::rows`).
    [[nodiscard]] std::uint64_t rows_over(std::uint64_t seq, float room) const;
    /// How many of the lines `seqs`, taken in order, a room of `room` holds: at least one
    /// (when there is one), at most `chat_lines_in_view`.
    [[nodiscard]] std::uint64_t lines_held(std::span<const std::uint64_t> seqs, float room) const;
};

/// Shortens the chat's lines so the chat's top stays under the HUD boxes it keeps below
/// (`KeepsChatClear`) where they stand over its band of the screen, down to three rows of
/// chat text (as last laid out, `ChatLinesRoom::row`) and the jump button's strip; the lines
/// keep their full height where nothing does.
void keep_chat_below(
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<ChatBox>> boxes,
    ecs::Query<ui::Node&, const ui::ComputedNode&, ecs::With<ChatLines>> lines,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<KeepsChatClear>>
        above,
    ecs::Res<ChatLinesRoom> room);

/// Records the lines area's room, the jump button's strip and the laid-out heights of the
/// shown lines, and writes `ChatScroll::in_view`: how many of the current tab's oldest lines
/// the room holds while scrolled back (at least one, at most `chat_lines_in_view`), by the
/// measure the view is chosen with. Runs after the area's height is set and before the
/// scrolling, which bounds the offset by it.
void measure_chat_lines(
    ecs::Query<const ui::Node&, const ui::ComputedNode&, ecs::With<ChatLines>> areas,
    ecs::Query<const ShownLine&, const ui::ComputedNode&, const ui::TextLayoutInfo&> lines,
    ecs::Query<const ui::ComputedNode&, ecs::With<TabButton>> tabs_laid_out,
    ecs::Res<Timestamps> stamps, ecs::Res<ChatLog> log, ecs::Res<ChatTab> tabs,
    ecs::ResMut<ChatLinesRoom> room, ecs::ResMut<ChatScroll> scroll);

/// The log and how it is shown: combat lines, typing, hover, stamps, tabs, scroll and the
/// lines area's room.
struct ChatLinesView : ecs::ParamGroup {
    ecs::ResMut<ChatLog> log;
    ecs::OptRes<hud::CombatLog> combat;
    ecs::Res<Typing> typing;
    ecs::Res<ChatHover> hover;
    ecs::Res<Timestamps> stamps;
    ecs::ResMut<ChatTab> tabs;
    ecs::ResMut<ChatScroll> scroll;
    ecs::Res<ChatLinesRoom> room;
};

/// Shows the current tab's lines or the combat log's last 12, rebuilding the lines area only
/// when what it shows changes; keeps young lines on the All tab fresh while the chat is in use
/// or hovered. The chat view holds the lines, scrolled back by `ChatScroll::offset`, that the
/// lines area holds (`ChatLinesRoom`): at most `chat_lines_in_view`, fewer where the area is
/// shortened or lines wrap (a line counts with its laid-out height, one not laid out yet as
/// one row), and always one; scrolled back to the limit, the oldest line is in sight. While
/// scrolled back the lines end above the jump button's strip, and a lowest line taller than
/// the room is moved down by `ChatScroll::rows` of its rows.
void show_chat_lines(
    ecs::Res<ecs::TimeSource> clock, ChatLinesView shown_log, ecs::Res<Content> content,
    ecs::OptRes<scoreboard::ClassColors> colours,
    ecs::Query<ecs::Entity, ui::Node&, ui::BackgroundColor&, ui::Pickable&, ecs::With<ChatLines>>
        areas,
    ecs::Local<LastShown> last, ecs::Commands cmds);

/// The log and how it is shown: tabs, typing, hover and scroll.
struct FadeView : ecs::ParamGroup {
    ecs::Res<ChatLog> log;
    ecs::Res<ChatTab> tabs;
    ecs::Res<Typing> typing;
    ecs::Res<ChatHover> hover;
    ecs::Res<ChatScroll> scroll;
};

/// Fades the shown lines of the idle All tab from 25 s to 27.5 s of age; full opacity
/// otherwise. Writes only changes.
void fade_chat_lines(
    ecs::Res<ecs::TimeSource> clock, FadeView view,
    ecs::Query<ecs::Entity, const ShownLine&, ui::TextShadow&, ui::TextColor&, const BaseColor*,
               const ecs::Children*>
        lines,
    ecs::Query<ecs::Entity, ui::TextColor&, const BaseColor*, ecs::Without<ShownLine>> spans,
    ecs::Commands cmds);

/// What the pin was last built with.
struct LastPin {
    struct Built {
        ecs::Entity pin;
        std::optional<protocol::ChatLine> line;
    };
    std::optional<Built> built;
};

/// Shows the pinned announcement in the `GmPin` strip with its close button, or hides the
/// strip; rebuilt only when the pinned line or the strip changes.
void show_gm_pin(ecs::Res<PinnedGm> pinned, ecs::Res<Content> content,
                 ecs::OptRes<scoreboard::ClassColors> colours,
                 ecs::Query<ecs::Entity, ui::Node&, ecs::With<GmPin>> pins,
                 ecs::Local<LastPin> last, ecs::Commands cmds);

/// Scrolls the current tab with the wheel (over the window) and Page Up / Page Down (over the
/// window or while typing), bounded by the matching lines minus `ChatScroll::in_view`, in
/// steps of a line, or of a row through a line taller than the lines area
/// (`ChatScroll::rows`). A wheel notch takes two steps, or one while the view shows one line;
/// a page takes the lines the view shows less one (at most nine, at least one). Does nothing
/// on the Combat tab or while the game menu is open.
void scroll_chat(ecs::Res<input::InputState> input, ecs::Res<ChatHover> hover,
                 ecs::Res<Typing> typing, ecs::Res<ChatTab> tabs, ecs::Res<ChatLog> log,
                 ecs::Res<ChatLinesRoom> room, ecs::OptRes<toolkit::menu::MenuState> menu,
                 ecs::ResMut<ChatScroll> scroll);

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

/// A right click on a shown line with a `SaidBy` asks the player menu for that player.
void open_line_menu(ecs::Trigger<ui::Pointer<ui::Click>> click, ecs::Query<const SaidBy&> speakers,
                    ecs::ResMut<ChatMenu> menu);

/// A press of the pin's close button unpins the announcement.
void unpin_gm(ecs::Trigger<Clicked> press, ecs::ResMut<PinnedGm> pinned);

// --- Speech bubbles (`ChatSet::Bubbles`, chained in this order) ---

/// Turns the frame's `NpcSays` into public bubbles of 10 s over the NPCs.
void bubble_npc_says(ecs::MessageReader<NpcSays> said, ecs::Res<ecs::TimeSource> clock,
                     ecs::ResMut<Bubbles> bubbles);

/// Where a point of the world lands on the screen: the interface's scale and surface, the
/// cameras, and the screen texts bubbles give way to.
struct BubbleScreen : ecs::ParamGroup {
    ecs::OptRes<ui::UiScale> scale;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<render::RenderWorld> stores;
    ecs::Query<ecs::Entity, const render::Camera&, ecs::With<WorldCamera>> cameras;
    ecs::Query<const transform::Transform&, const ecs::Parent*> transforms;
};

/// Who speaks: the units, the crowd and the town's people, and how high their plates stand.
struct BubbleSpeakers : ecs::ParamGroup {
    ecs::OptRes<UnitEntities> units;
    ecs::OptRes<CrowdEntities> crowd;
    ecs::OptRes<PlateHeights> heights;
    ecs::Query<const TownNpc&> npcs;
};

/// Drops expired bubbles, then keeps one widget per bubble, 44 units over its speaker's
/// projected head (off screen when the speaker isn't found or is behind the camera), a
/// floating label that hides while it would meet a shown screen text or panel marked
/// `KeepsPlatesClear`, such as the fps readout, and rises clear of a nearer label
/// (`client/play/shared/floating_labels.hpp`). Without one world camera nothing is placed or
/// spawned.
void place_bubbles(ecs::Res<ecs::TimeSource> clock, ecs::ResMut<Bubbles> bubbles,
                   BubbleSpeakers speakers, BubbleScreen display,
                   ecs::Query<ecs::Entity, const Bubble&, const ui::ComputedNode&, ui::UiTransform&,
                              const ecs::Children*, const ecs::Parent*, FloatingLabel&,
                              transform::Visibility&>
                       widgets,
                   ecs::Query<ui::Text&> texts, ecs::Commands cmds);

}  // namespace vornhall::play
