#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/play/shared/bottom_bar.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

struct TabLook {
    TabKind tab;
    std::string_view label;
    /// The command that switches the input line to the tab's channel; empty for none.
    std::string_view command;
};

constexpr TabLook tab_looks[] = {
    {TabKind::All, "All", "/s"},
    {TabKind::Party, "Party", "/p"},
    {TabKind::Whispers, "Whispers", "/w"},
    {TabKind::Combat, "Combat Log", ""},
};

namespace chat_box {
/// The box's width (logical px).
constexpr float full_width = 400.0f;
/// The least its lines and input row narrow to before a bar.
constexpr float least_width = 200.0f;
}  // namespace chat_box

namespace chat_lines {
/// The lines' height where nothing stands over the chat (logical px).
constexpr float full_height = 220.0f;
/// The least they shrink to under a box the chat keeps below, in rows of chat text.
constexpr float least_rows = 3.0f;
/// The room kept between such a box and the chat's top.
constexpr float clearance = 8.0f;
}  // namespace chat_lines

/// Pixel-unit wheel movement that makes one line.
constexpr float pixels_per_line = 20.0f;
/// Lines per unit of line-unit wheel movement.
constexpr std::uint64_t lines_per_wheel_step = 2;
/// Lines per press of Page Up or Page Down.
constexpr std::uint64_t lines_per_page = 9;

Entity spawn_node(Commands& cmds, Entity parent, ui::Node node);
void spawn_label(Commands& cmds, Entity parent, std::string text, float size);
std::optional<ChatMode> mode_for_tab(TabKind tab, const ChatLog& log,
                                     const LastWhisper& last_whisper);
/// The scrolling's view of the current tab: its lines newest first, the limit and the room.
struct ScrollSteps {
    std::vector<std::uint64_t> seqs;
    std::uint64_t bound = 0;
    const ChatLinesRoom* room = nullptr;

    /// The rows the view may move the lowest line down by at `offset`.
    [[nodiscard]] std::uint64_t rows_at(std::uint64_t offset) const;
    /// How many lines the view scrolled back holds from `offset` up (at least one).
    [[nodiscard]] std::uint64_t lines_from(std::uint64_t offset) const;
    /// The steps, at most `most` and at least one, that a move from `at` (`back`: towards
    /// older lines) may take so that no line goes by unseen and `kept` lines of the view stay
    /// in it: no more than the view holds above on the way back, no more than the view it
    /// comes to holds on the way to the newest.
    [[nodiscard]] double reach(const ChatScroll& at, bool back, std::uint64_t most,
                               std::uint64_t kept) const;
    /// Moves `scroll` by `steps` (positive: back towards older lines), a line or a row each,
    /// stopping where it can go no farther.
    void move(ChatScroll& scroll, double steps) const;
};
std::uint64_t steps_of(double amount);

}  // namespace

// --- Entering and leaving the world ---

void spawn_chat_window(Commands cmds) {
    ui::Node box_node;
    box_node.position_type = ui::PositionType::Absolute;
    box_node.left = ui::px(16);
    box_node.bottom = ui::px(16);
    box_node.width = ui::px(chat_box::full_width);
    box_node.flex_direction = ui::FlexDirection::Column;
    box_node.row_gap = ui::px(4);
    const Entity layer = spawn_world_layer(cmds);
    const Entity box =
        cmds.spawn(box_node, ChatBox{}, HudMovable{HudPart::Chat}, KeepsColumnsClear{},
                   ui::Pickable::ignore())
            .set_parent(layer)
            .id();

    ui::Node pin_node;
    pin_node.display = ui::Display::None;
    pin_node.align_items = ui::AlignItems::Start;
    pin_node.column_gap = ui::px(6);
    pin_node.padding = ui::UiRect::axes(ui::px(6), ui::px(4));
    pin_node.border = ui::UiRect::all(ui::px(1));
    cmds.entity(spawn_node(cmds, box, pin_node))
        .insert(GmPin{}, ui::BackgroundColor{ui::srgba(0.0f, 0.05f, 0.08f, 0.8f)},
                ui::BorderColor::all(ui::srgba(0.25f, 0.85f, 1.0f, 1.0f)), ui::Pickable::ignore());

    ui::Node row_node;
    row_node.column_gap = ui::px(2);
    const Entity row = spawn_node(cmds, box, row_node);
    cmds.entity(row).insert(ui::Pickable::ignore());
    for (const TabLook& look : tab_looks) {
        ui::Node tab_node;
        tab_node.padding = ui::UiRect::axes(ui::px(8), ui::px(1));
        tab_node.border = ui::UiRect::all(ui::px(1));
        const Entity tab = spawn_node(cmds, row, tab_node);
        cmds.entity(tab)
            .insert(TabButton{look.tab}, ui::BackgroundColor{chat_colors::other_tab},
                    ui::BorderColor::all(ui::transparent))
            .observe(pick_chat_tab);
        const Entity label =
            cmds.spawn(ui::Text{std::string(look.label)},
                       ui::TextFont{{}, 13.0f, ui::FontWeight::Normal}, ui::TextColor{ui::white},
                       interface_shadow(), ui::Pickable::ignore())
                .set_parent(tab)
                .id();
        if (!look.command.empty()) {
            cmds.spawn(ui::TextSpan{fmt::format(" {}", look.command)},
                       ui::TextFont{{}, 11.0f, ui::FontWeight::Normal},
                       ui::TextColor{ui::srgba(0.75f, 0.72f, 0.65f, 0.6f)})
                .set_parent(label);
        }
    }

    const Entity body = spawn_node(cmds, box, ui::Node{});
    cmds.entity(body).insert(ui::Pickable::ignore());
    ui::Node lines_node;
    lines_node.width = ui::percent(100);
    lines_node.height = ui::px(chat_lines::full_height);
    lines_node.overflow = ui::Overflow::clip();
    lines_node.flex_direction = ui::FlexDirection::Column;
    lines_node.justify_content = ui::JustifyContent::End;
    cmds.entity(spawn_node(cmds, body, lines_node))
        .insert(ChatLines{}, ui::BackgroundColor{ui::transparent}, ui::Pickable::ignore());

    ui::Node jump_node;
    jump_node.display = ui::Display::None;
    jump_node.position_type = ui::PositionType::Absolute;
    jump_node.right = ui::px(0);
    jump_node.bottom = ui::px(0);
    jump_node.padding = ui::UiRect::axes(ui::px(8), ui::px(1));
    jump_node.border = ui::UiRect::all(ui::px(1));
    const Entity jump = spawn_node(cmds, body, jump_node);
    cmds.entity(jump)
        .insert(UiButton{}, JumpToNewest{}, ui::BackgroundColor{chat_colors::current_tab},
                ui::BorderColor::all(chat_colors::current_border))
        .observe(jump_to_newest);
    spawn_label(cmds, jump, "Jump to newest", 13.0f);

    ui::Node input_node;
    input_node.align_items = ui::AlignItems::Center;
    input_node.column_gap = ui::px(6);
    input_node.padding = ui::UiRect::axes(ui::px(6), ui::px(3));
    const Entity input_row = spawn_node(cmds, box, input_node);
    cmds.entity(input_row).insert(InputRow{},
                                  ui::BackgroundColor{ui::srgba(0.02f, 0.02f, 0.03f, 0.85f)},
                                  transform::Visibility{transform::Visibility::Mode::Hidden});
    spawn_label(cmds, input_row, "", 15.0f);
}

Entity spawn_world_layer(Commands& cmds) {
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    layer_node.left = ui::px(0);
    layer_node.top = ui::px(0);
    return cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();
}

void reset_chat_state(ResMut<Typing> typing, ResMut<ChatScroll> scroll) {
    *typing = Typing{};
    *scroll = ChatScroll{};
}

void clear_bubbles(Commands cmds) { cmds.insert_resource(Bubbles{}); }

// --- Scrolling ---

void scroll_chat(Res<input::InputState> input, Res<ChatHover> hover, Res<Typing> typing,
                 Res<ChatTab> tabs, Res<ChatLog> log, Res<ChatLinesRoom> room,
                 OptRes<toolkit::menu::MenuState> menu, ResMut<ChatScroll> scroll) {
    if (tabs->current == TabKind::Combat || (menu && menu->open)) {
        return;
    }
    const auto matching =
        static_cast<std::uint64_t>(std::ranges::count_if(log->lines, [&](const LogEntry& entry) {
            return tab_takes(tabs->current, entry.line.channel);
        }));
    // NOTE: the limit is the matching lines less those the area holds at its height, not
    // less ten: where the area is shortened or lines wrap, ten would leave the oldest lines
    // out of reach. A wheel notch (two lines) and a page (nine) move no farther than the view
    // reaches, so that no line goes by unseen where it holds fewer.
    ScrollSteps steps;
    steps.room = &room.get();
    steps.bound = matching > scroll.get().in_view ? matching - scroll.get().in_view : 0;
    const bool is_turned = hover->is_over && scroll.get().has_lines &&
                           (input->scroll.lines.y != 0.0f || input->scroll.pixels.y != 0.0f);
    const bool is_paged =
        (hover->is_over || typing->is_open) && (input->keys.just_pressed(input::KeyCode::PageUp) ||
                                                input->keys.just_pressed(input::KeyCode::PageDown));
    // NOTE: the tab's lines are listed only in a frame that moves the view or holds it within
    // a tall line; other frames only bound the offset.
    if (is_turned || is_paged || scroll.get().rows > 0) {
        steps.seqs.reserve(matching);
        for (const LogEntry& entry : std::views::reverse(log->lines)) {
            if (tab_takes(tabs->current, entry.line.channel)) {
                steps.seqs.push_back(entry.seq);
            }
        }
    }

    ChatScroll next = scroll.get();
    bool is_written = false;
    if (hover->is_over && next.has_lines) {
        const float wheel = input->scroll.lines.y;
        if (std::isfinite(wheel) && wheel != 0.0f) {
            const bool is_back = wheel > 0.0f;
            // NOTE: a notch at a time, each as far as its own view allows.
            for (std::uint64_t notches = steps_of(std::ceil(std::abs(double{wheel}))); notches > 0;
                 --notches) {
                const ChatScroll before = next;
                steps.move(next, steps.reach(next, is_back, lines_per_wheel_step, 0));
                if (next == before) {
                    break;
                }
            }
            is_written = true;
        }
        const float pixels = input->scroll.pixels.y;
        if (std::isfinite(pixels) && pixels != 0.0f) {
            // NOTE: a turn the other way drops what the last direction had gathered.
            if (next.pixels * pixels < 0.0f) {
                next.pixels = 0.0f;
            }
            next.pixels += pixels;
            const float lines = std::trunc(next.pixels / pixels_per_line);
            next.pixels -= pixels_per_line * lines;
            if (!std::isfinite(next.pixels)) {
                next.pixels = 0.0f;
            }
            if (lines != 0.0f && std::isfinite(lines)) {
                steps.move(next, lines);
            }
            is_written = true;
        }
    }
    if (hover->is_over || typing->is_open) {
        if (input->keys.just_pressed(input::KeyCode::PageUp)) {
            steps.move(next, steps.reach(next, true, lines_per_page, 1));
            is_written = true;
        }
        if (input->keys.just_pressed(input::KeyCode::PageDown)) {
            steps.move(next, steps.reach(next, false, lines_per_page, 1));
            is_written = true;
        }
    }
    if (next.offset > steps.bound) {
        next.offset = steps.bound;
        is_written = true;
    }
    if (const std::uint64_t most = steps.rows_at(next.offset); next.rows > most) {
        next.rows = most;
        is_written = true;
    }
    if (is_written) {
        *scroll = next;
    }
}

// --- Observers ---

void pick_chat_tab(Trigger<ui::Pointer<ui::Click>> click, Query<const TabButton&> buttons,
                   ResMut<ChatTab> tabs, ResMut<ChatMode> mode, Res<ChatLog> log,
                   Res<LastWhisper> last_whisper) {
    if (click->event.button != ui::PointerButton::Primary) {
        return;
    }
    auto button = buttons.get(click.target());
    if (!button) {
        return;
    }
    const TabKind tab = button->tab;
    // NOTE: picking the current tab again still counts as a change of `ChatTab`.
    ChatTab& picked = *tabs;
    picked.current = tab;
    picked.unread.erase(tab);
    std::optional<ChatMode> wanted = mode_for_tab(tab, *log, *last_whisper);
    if (wanted && mode.get() != *wanted) {
        *mode = std::move(*wanted);
    }
}

void jump_to_newest(Trigger<Clicked>, ResMut<ChatScroll> scroll) {
    scroll->offset = 0;
    scroll->rows = 0;
}

void keep_chat_below(
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<ChatBox>> boxes,
    Query<ui::Node&, const ui::ComputedNode&, With<ChatLines>> lines,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsChatClear>> above,
    Res<ChatLinesRoom> room) {
    // NOTE: three rows as the chat's text is laid out, in whichever font the interface has,
    // and the jump button's strip under them, so that scrolled back three rows still show.
    const float row = room->row > 0.0f ? room->row : chat_rows::row;
    const float least_height =
        std::min(chat_lines::least_rows * row + 2.0f * chat_rows::padding + room->strip,
                 chat_lines::full_height);
    for (auto [box, box_at] : boxes) {
        const std::optional<ui::Rect> shown = shown_box_rect(box, box_at);
        if (!shown) {
            continue;
        }
        const float k = box.inverse_scale_factor;
        const ui::Rect chat = *shown;
        // NOTE: the lines area keeps its full height only where nothing stands over the
        // chat's band of the screen: under the player frame and what hangs under it (on a
        // window of 1280 x 720 in a match) it is shortened, down to three lines, so that the
        // chat's top stays below them instead of running under the frame.
        for (auto [node, laid_out] : lines) {
            // NOTE: the top the chat would have with its lines at full height; a box whose
            // bottom is lower than that shortens them.
            const float full_top = chat.min.y - (chat_lines::full_height - laid_out.size.y * k);
            float shortened = 0.0f;
            for (auto [part, part_at] : above) {
                const std::optional<ui::Rect> over = shown_box_rect(part, part_at);
                if (!over || over->max.x <= chat.min.x || over->min.x >= chat.max.x) {
                    continue;
                }
                shortened = std::max(shortened, over->max.y + chat_lines::clearance - full_top);
            }
            const float height = std::clamp(chat_lines::full_height - shortened, least_height,
                                            chat_lines::full_height);
            const ui::Val& now = node.get().height;
            if (now.kind != ui::ValKind::Px || std::abs(now.value - height) > 0.5f) {
                node->height = ui::px(height);
            }
        }
    }
}

void keep_chat_off_bars(
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<ChatBox>> boxes,
    Query<const Parent&, With<ChatLines>> lines, Query<Entity, With<InputRow>> rows,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<BottomBar>> bars,
    Query<ui::Node&, Without<ChatBox>> nodes) {
    auto single = boxes.get_single();
    if (!single) {
        return;
    }
    auto [box, box_at] = *single;
    const std::optional<ui::Rect> shown = shown_box_rect(box, box_at);
    if (!shown) {
        return;
    }
    const ui::Rect chat = *shown;
    // NOTE: the lines and the input row keep the box's full width only where no bar stands
    // beside them: before the action bar (on a window of 1280 x 720) they end where the bar
    // begins, so that the lines and their field do not run under the bar. The tabs above keep
    // their width.
    float width = chat.max.x - chat.min.x;
    bool is_narrowed = false;
    for (auto [bar, bar_at] : bars) {
        const std::optional<ui::Rect> beside = shown_box_rect(bar, bar_at);
        if (!beside || beside->max.y <= chat.min.y || beside->min.y >= chat.max.y ||
            beside->min.x <= chat.min.x || beside->min.x >= chat.max.x) {
            continue;
        }
        width = std::min(width, beside->min.x - chat_lines::clearance - chat.min.x);
        is_narrowed = true;
    }
    const ui::Val wanted =
        is_narrowed ? ui::px(std::max(width, chat_box::least_width)) : ui::Val::automatic();
    std::vector<Entity> parts;
    for (const Parent& parent : lines) {
        parts.push_back(parent.entity);
    }
    for (const Entity row : rows) {
        parts.push_back(row);
    }
    for (const Entity part : parts) {
        if (auto node = nodes.get(part); node && (*node).get().width != wanted) {
            (*node)->width = wanted;
        }
    }
}

namespace {

Entity spawn_node(Commands& cmds, Entity parent, ui::Node node) {
    return cmds.spawn(std::move(node)).set_parent(parent).id();
}

void spawn_label(Commands& cmds, Entity parent, std::string text, float size) {
    cmds.spawn(ui::Text{std::move(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, interface_shadow(), ui::Pickable::ignore())
        .set_parent(parent);
}

/// The channel a picked tab points the input line at; none keeps the current one.
std::optional<ChatMode> mode_for_tab(TabKind tab, const ChatLog& log,
                                     const LastWhisper& last_whisper) {
    switch (tab) {
        case TabKind::All:
            return ChatMode::say();
        case TabKind::Party:
            return ChatMode::party();
        case TabKind::Whispers:
            for (const LogEntry& entry : std::views::reverse(log.lines)) {
                const protocol::ChatLine& line = entry.line;
                if ((line.channel == protocol::ChatChannel::WhisperFrom ||
                     line.channel == protocol::ChatChannel::WhisperTo) &&
                    !line.sender.empty()) {
                    return ChatMode::whisper(line.sender);
                }
            }
            if (last_whisper.name) {
                return ChatMode::whisper(*last_whisper.name);
            }
            return std::nullopt;
        case TabKind::Combat:
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t ScrollSteps::rows_at(std::uint64_t offset) const {
    if (room == nullptr || offset >= seqs.size()) {
        return 0;
    }
    return room->rows_over(seqs[offset], room->room(true));
}

std::uint64_t ScrollSteps::lines_from(std::uint64_t offset) const {
    if (room == nullptr || offset >= seqs.size()) {
        return 1;
    }
    const std::span<const std::uint64_t> up = std::span(seqs).subspan(offset);
    return std::max<std::uint64_t>(room->lines_held(up, room->room(true)), 1);
}

double ScrollSteps::reach(const ChatScroll& at, bool back, std::uint64_t most,
                          std::uint64_t kept) const {
    std::uint64_t steps = 1;
    if (back) {
        const std::uint64_t held = lines_from(at.offset);
        steps = held > kept ? std::min(held - kept, most) : 1;
    } else if (at.rows == 0) {
        for (std::uint64_t n = std::min(most, at.offset); n > 1; --n) {
            if (lines_from(at.offset - n) >= n + kept) {
                steps = n;
                break;
            }
        }
    }
    return back ? static_cast<double>(steps) : -static_cast<double>(steps);
}

void ScrollSteps::move(ChatScroll& scroll, double steps) const {
    std::uint64_t left = steps_of(std::abs(steps));
    if (steps > 0) {
        for (; left > 0; --left) {
            if (scroll.rows < rows_at(scroll.offset)) {
                scroll.rows += 1;
            } else if (scroll.offset < bound) {
                scroll.offset += 1;
                scroll.rows = 0;
            } else {
                return;
            }
        }
    } else {
        for (; left > 0; --left) {
            if (scroll.rows > 0) {
                scroll.rows -= 1;
            } else if (scroll.offset > 0) {
                // NOTE: a line taller than the view comes in from its first row, so that
                // walking down passes every row of it.
                scroll.offset = std::min(scroll.offset - 1, bound);
                scroll.rows = rows_at(scroll.offset);
            } else {
                return;
            }
        }
    }
}

/// A count of steps as a whole number, the largest 64-bit value for one that large.
std::uint64_t steps_of(double amount) {
    // NOTE: 2^63 as a double; a step that long saturates.
    constexpr double huge = 9223372036854775808.0;
    if (!(amount > 0.0)) {
        return 0;
    }
    return amount >= huge ? std::numeric_limits<std::uint64_t>::max()
                          : static_cast<std::uint64_t>(amount);
}

}  // namespace

}  // namespace vornhall::play
