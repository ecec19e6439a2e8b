/*
 * Decides which chat or combat lines are visible, builds their widgets, measures them once laid
 * out, and fades old ones. `measure_chat_lines` copies the heights of the last layout into
 * `ChatLinesRoom` and from them writes `ChatScroll::in_view`; `show_chat_lines` then reads the
 * same room to choose a view and rebuilds the area if that view differs from the last one. Both
 * count with `height_of` and the same slack, which keeps the scroll limit and the visible lines in
 * agreement. Widgets carry only a `seq`, through which measuring and fading find their way back to
 * the log entry.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ranges>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::ChatChannel;

namespace {

/// A line on the All tab stays this long while the chat is not in use, and starts fading at
/// `fade_start`.
constexpr Duration shown_for = std::chrono::milliseconds(27'500);
constexpr Duration fade_start = std::chrono::seconds(25);
// Must equal `shown_for` less `fade_start` (27.5 - 25 = 2.5), so that a line reaches zero opacity
// just as `line_in_view` drops it; otherwise it would vanish while still visible or linger unseen.
constexpr double fade_seconds = 2.5;

namespace lines_look {
constexpr ui::Color stamp = ui::srgba(0.75f, 0.72f, 0.65f, 0.8f);
constexpr ui::Color combat = ui::srgba(0.88f, 0.88f, 0.85f, 1.0f);
constexpr ui::Color shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
constexpr ui::Color combat_background = ui::srgba(0.0f, 0.0f, 0.0f, 0.5f);
constexpr ui::Color lines_background = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
/// The room left between the lowest line and the jump button under it (logical px).
constexpr float strip_gap = 2.0f;
/// How far lines may run past the room and still count as held: less than a pixel, which
/// rows measured in fractions of a pixel add up to (logical px).
constexpr float slack = 0.5f;
}  // namespace lines_look

Duration age_of(const LogEntry& entry, Duration now) noexcept;
bool is_in_use(const Typing& typing, const ChatScroll& scroll, const ChatHover& hover) noexcept;
void keep_fresh_lines_fresh(ResMut<ChatLog>& log, Duration now);
LastShown::View choose_view(const ChatLog& log, const hud::CombatLog* combat, const ChatTab& tabs,
                            const ChatScroll& scroll, bool is_typing, const Timestamps& stamps,
                            Duration now, const ChatLinesRoom& room);
std::uint64_t oldest_in_view(const ChatLog& log, TabKind tab, const ChatLinesRoom& room);
void spawn_combat_line(Commands& cmds, Entity parent, const std::string& text);
void spawn_chat_line(Commands& cmds, Entity parent, const LogEntry& entry, bool with_stamp,
                     float sunk, const Content& content, const scoreboard::ClassColors* colours);
ui::TextShadow line_shadow(float factor);
float fade_factor(Duration age) noexcept;
bool is_inside_rounded(glm::vec2 local, glm::vec2 size, const ui::BorderRadius* radius,
                       float inverse_scale) noexcept;

}  // namespace

// The age limit applies only to the idle All tab; the other tabs show whatever `tab_takes`
// accepts, however old. `in_use` lifts the limit, which brings even long faded lines back.
bool line_in_view(const LogEntry& entry, TabKind tab, bool in_use, Duration now) noexcept {
    if (!tab_takes(tab, entry.line.channel)) {
        return false;
    }
    if (tab != TabKind::All || in_use) {
        return true;
    }
    return age_of(entry, now) < shown_for;
}

// Hour 9 and minute 5 give "[09:05] "; the trailing space separates the stamp from the span that
// follows it.
std::string time_stamp_text(std::uint8_t hour, std::uint8_t minute) {
    return fmt::format("[{:02}:{:02}] ", hour, minute);
}

void track_chat_hover(Res<input::InputState> input, Res<ui::UiSurface> surface,
                      Query<const ui::ComputedNode&, const ui::UiGlobalTransform&,
                            const ui::BorderRadius*, With<ChatBox>>
                          boxes,
                      ResMut<ChatHover> hover) {
    bool is_over = false;
    const std::optional<glm::vec2> cursor = input->cursor_physical;
    // A cursor outside the surface never counts as hovering; the far edges are excluded, so x
    // equal to the width is already outside.
    if (cursor && cursor->x >= 0.0f && cursor->y >= 0.0f && cursor->x < surface->size.x &&
        cursor->y < surface->size.y) {
        for (auto [node, global, radius] : boxes) {
            // The inverse transform gives the cursor relative to the box's centre, in physical
            // pixels, as `is_inside_rounded` expects. A transform that yields no point counts as
            // not hovered.
            const std::optional<glm::vec2> local = global.inverse(*cursor);
            if (local && is_inside_rounded(*local, node.size, radius, node.inverse_scale_factor)) {
                is_over = true;
                break;
            }
        }
    }
    hover.set_if_neq(ChatHover{is_over});
}

void show_chat_lines(
    Res<TimeSource> clock, ChatLinesView shown_log, Res<Content> content,
    OptRes<scoreboard::ClassColors> colours,
    Query<Entity, ui::Node&, ui::BackgroundColor&, ui::Pickable&, With<ChatLines>> areas,
    Local<LastShown> last, Commands cmds) {
    const Duration now = clock->clock->monotonic();
    // The Combat tab gives way while a line is being typed. This comes before the tab comparison
    // below, so the forced switch also resets the scroll; All is now on screen and loses its
    // unread mark.
    if (shown_log.typing->is_open && shown_log.tabs.get().current == TabKind::Combat) {
        shown_log.tabs->current = TabKind::All;
        shown_log.tabs->unread.erase(TabKind::All);
    }
    // The scroll offset counts lines that match the current tab, so it means nothing on another
    // one and a tab change returns the view to the newest line.
    if (shown_log.tabs.get().current != last->tab) {
        last->tab = shown_log.tabs.get().current;
        if (shown_log.scroll.get().is_back()) {
            shown_log.scroll->offset = 0;
            shown_log.scroll->rows = 0;
        }
    }
    if (shown_log.tabs.get().current == TabKind::All &&
        (shown_log.typing->is_open || shown_log.scroll.get().is_back() ||
         shown_log.hover->is_over)) {
        keep_fresh_lines_fresh(shown_log.log, now);
    }
    LastShown::View view = choose_view(
        shown_log.log.get(), as_pointer(shown_log.combat), shown_log.tabs.get(),
        shown_log.scroll.get(), shown_log.typing->is_open, *shown_log.stamps, now, *shown_log.room);
    auto single = areas.get_single();
    // Returns without recording the view, so the area is filled on the first run that finds it.
    if (!single) {
        return;
    }
    auto [area, node, background, pickable] = *single;
    // The area's entity is compared because a newly spawned window starts empty even if the view
    // is the same. Typing is compared because it decides the background of an area without lines.
    if (last->box_entity == area && last->view == view &&
        last->is_typing == shown_log.typing->is_open) {
        return;
    }
    cmds.entity(area).despawn_descendants();
    const auto* chat = std::get_if<LastShown::ChatView>(&view);
    const auto* combat_view = std::get_if<LastShown::CombatView>(&view);
    const bool has_chat_lines = chat != nullptr && !chat->seqs.empty();
    const bool shows_any =
        has_chat_lines || (combat_view != nullptr && !combat_view->texts.empty());
    // Combat lines do not count here: the flag is false whenever the combat view is shown.
    if (shown_log.scroll.get().has_lines != has_chat_lines) {
        shown_log.scroll->has_lines = has_chat_lines;
    }
    // An area with nothing to show takes no part in picking, so its empty rectangle does not catch
    // the pointer.
    pickable.set_if_neq(shows_any ? ui::Pickable{} : ui::Pickable::ignore());
    ui::Color fill = ui::transparent;
    float pad = 0.0f;
    if (combat_view != nullptr) {
        fill = lines_look::combat_background;
        pad = chat_rows::padding;
    } else if (has_chat_lines || shown_log.typing->is_open) {
        fill = lines_look::lines_background;
        pad = chat_rows::padding;
    }
    background.set_if_neq(ui::BackgroundColor{fill});
    ui::UiRect padding = ui::UiRect::all(ui::px(pad));
    ui::UiRect border = ui::UiRect::zero();
    if (chat != nullptr && chat->strip > 0.0f) {
        // NOTE: scrolled back, the lines end above the jump button at the area's bottom
        // right, so that it covers none of them. The room under them is an undrawn border,
        // which the area's clipping leaves out: the rows of a tall line moved down go under
        // the lines' bottom edge, not under the button.
        padding.bottom = ui::px(0);
        // The strip is added to the padding that the border replaces, which leaves the lines
        // exactly `ChatLinesRoom::room(true)`. An area set to 160 with a strip of 20 loses 4 above
        // and 24 below, leaving 132, the same as (160 - 8) - 20.
        border.bottom = ui::px(pad + chat->strip);
    }
    if (node.get().padding != padding) {
        node->padding = padding;
    }
    if (node.get().border != border) {
        node->border = border;
    }
    if (combat_view != nullptr) {
        for (const std::string& text : combat_view->texts) {
            spawn_combat_line(cmds, area, text);
        }
    }
    const ChatLog& logged = shown_log.log.get();
    if (chat != nullptr && !logged.lines.empty()) {
        const std::uint64_t oldest = logged.lines.front().seq;
        for (const std::uint64_t seq : chat->seqs) {
            // The position in the log is found by subtraction, which relies on `seq` rising by one
            // per entry: with 40 at the front, 43 is at index 3. The first test must come first,
            // since the unsigned difference would wrap for a smaller `seq`.
            if (seq < oldest || seq - oldest >= logged.lines.size()) {
                continue;
            }
            // The sequence numbers run oldest first, so the last is the lowest line. A nonzero
            // `sunk` means that this line alone overfills the room, so no other line needs moving
            // with it.
            const bool is_lowest = seq == chat->seqs.back();
            spawn_chat_line(cmds, area, logged.lines[seq - oldest], chat->with_stamps,
                            is_lowest ? chat->sunk : 0.0f, *content, as_pointer(colours));
        }
    }
    last->box_entity = area;
    // `chat` and `combat_view` point into `view`, so they must not be read after this move.
    last->view = std::move(view);
    last->is_typing = shown_log.typing->is_open;
}

// A new line that will wrap to three rows counts as 17 until `measure_chat_lines` records its real
// height, after which the view is chosen again with the right one.
float ChatLinesRoom::height_of(std::uint64_t seq) const {
    const auto found = heights.find(seq);
    return found != heights.end() ? found->second.height : chat_rows::row;
}

float ChatLinesRoom::row_of(std::uint64_t seq) const {
    const auto found = heights.find(seq);
    if (found == heights.end() || found->second.rows == 0) {
        return chat_rows::row;
    }
    return found->second.height / static_cast<float>(found->second.rows);
}

float ChatLinesRoom::room(bool back) const noexcept {
    return std::max(height - (back ? strip : 0.0f), 0.0f);
}

// With heights 17, 51 and 17 in a room of 68, the first two add up to 68 and fit, and the third
// would reach 85, so the result is 2. The first line counts even if it is taller than the room; an
// empty span gives 0.
std::uint64_t ChatLinesRoom::lines_held(std::span<const std::uint64_t> seqs, float room) const {
    std::uint64_t held = 0;
    float taken = 0.0f;
    for (const std::uint64_t seq : seqs) {
        const float tall = height_of(seq);
        if (held >= chat_lines_in_view || (held > 0 && taken + tall > room + lines_look::slack)) {
            break;
        }
        taken += tall;
        ++held;
    }
    return held;
}

std::uint64_t ChatLinesRoom::rows_over(std::uint64_t seq, float room) const {
    const float over = height_of(seq) - room;
    const float row = row_of(seq);
    // Written as negated comparisons so that a NaN also ends here instead of reaching the integer
    // conversion. An overrun of half a pixel or less is treated as fitting.
    if (!(over > 0.5f) || !(row > 0.0f)) {
        return 0;
    }
    // A line of 51 with rows of 17 in a room of 40 runs over by 11, which rounds up to 1 row. The
    // small deduction absorbs measuring noise: an overrun of 34.1 is 2.006 rows and should count
    // as 2, not 3.
    return static_cast<std::uint64_t>(std::ceil(over / row - 0.01f));
}

void measure_chat_lines(
    Query<const ui::Node&, const ui::ComputedNode&, With<ChatLines>> areas,
    Query<const ShownLine&, const ui::ComputedNode&, const ui::TextLayoutInfo&> lines,
    Query<const ui::ComputedNode&, With<TabButton>> tabs_laid_out, Res<Timestamps> stamps,
    Res<ChatLog> log, Res<ChatTab> tabs, ResMut<ChatLinesRoom> room, ResMut<ChatScroll> scroll) {
    auto single = areas.get_single();
    if (!single) {
        return;
    }
    auto [node, laid_out] = *single;
    // NOTE: the room is the chat's own record of the last layout; nothing watches it change.
    ChatLinesRoom& kept = room.bypass_change_detection();
    // Layout sizes are physical pixels; this factor turns them into the logical pixels used for
    // the room, so 600 at a factor of 0.5 becomes 300.
    const float k = laid_out.inverse_scale_factor;
    const float width = laid_out.size.x * k;
    // Both the width and the stamp in front of the text change where lines wrap, so the recorded
    // heights no longer hold. `kept.width` moves only when they are dropped, so a slow drift is
    // measured against the width they belong to and cannot slip under the half pixel.
    if (std::abs(width - kept.width) > 0.5f || stamps->is_on != kept.with_stamps) {
        kept.heights.clear();
        kept.width = width;
        kept.with_stamps = stamps->is_on;
    }
    // NOTE: the height the area is set to this frame, which it is laid out with next; the
    // padding is the one it has while it shows lines.
    const float set = node.height.kind == ui::ValKind::Px ? node.height.value : laid_out.size.y * k;
    // Takes the padding off at top and bottom, so 160 gives 152, even if the area is empty just
    // now and has no padding.
    kept.height = std::max(set - 2.0f * chat_rows::padding, 0.0f);
    // Heights of lines that have left the log would otherwise pile up. Pruning waits until there
    // are more than the log can hold, and needs a log that is not empty because it reads the front
    // entry.
    if (kept.heights.size() > chat_log_capacity && !log->lines.empty()) {
        const std::uint64_t oldest = log->lines.front().seq;
        std::erase_if(kept.heights, [&](const auto& known) { return known.first < oldest; });
    }
    for (const ui::ComputedNode& tab : tabs_laid_out) {
        if (tab.size.y > 0.0f) {
            // NOTE: the jump button is built as the tabs are, so it is as tall as they are;
            // it takes no room while hidden, so the strip is measured on them.
            kept.strip = std::max(
                tab.size.y * tab.inverse_scale_factor + lines_look::strip_gap - chat_rows::padding,
                0.0f);
            break;
        }
    }
    for (auto [shown, line, text] : lines) {
        // A line without a size has not been laid out yet; recording it would store a height of
        // zero, and the view would then take in too many lines.
        if (line.size.y > 0.0f && text.size.y > 0.0f && text.line_count > 0) {
            const float tall = text.size.y * line.inverse_scale_factor;
            kept.heights.insert_or_assign(shown.seq, ChatLinesRoom::Laid{tall, text.line_count});
            kept.row = tall / static_cast<float>(text.line_count);
        }
    }
    // Measured with the scrolled-back room even while the view is at the newest line, because this
    // is the limit for scrolling back.
    if (const std::uint64_t held = oldest_in_view(*log, tabs->current, kept);
        scroll.get().in_view != held) {
        scroll->in_view = held;
    }
}

void fade_chat_lines(Res<TimeSource> clock, FadeView view,
                     Query<Entity, const ShownLine&, ui::TextShadow&, ui::TextColor&,
                           const BaseColor*, const Children*>
                         lines,
                     Query<Entity, ui::TextColor&, const BaseColor*, Without<ShownLine>> spans,
                     Commands cmds) {
    if (view.log->lines.empty()) {
        return;
    }
    const Duration now = clock->clock->monotonic();
    // Worked out once for the whole run. Unlike the choice of lines, this counts hovering as use,
    // so a half faded line returns to full opacity under the pointer.
    const bool in_use = is_in_use(*view.typing, *view.scroll, *view.hover);
    const std::uint64_t oldest = view.log->lines.front().seq;
    auto fade = [&](Entity entity, Mut<ui::TextColor>& colour, const BaseColor* base,
                    float factor) {
        // The factor is applied to the stored full colour, never to an already faded one. An alpha
        // of 0.8 at factor 0.5 gives 0.4, and at 0.4 next gives 0.32; without `BaseColor` it would
        // shrink to 0.16. The first run stores the colour while it is still unfaded.
        const ui::Color full = base != nullptr ? base->color : colour.get().color;
        if (base == nullptr) {
            cmds.entity(entity).insert(BaseColor{full});
        }
        ui::Color faded = full;
        faded.a = full.a * factor;
        colour.set_if_neq(ui::TextColor{faded});
    };
    for (auto [entity, shown, shadow, colour, base, children] : lines) {
        // A widget whose entry is no longer in the log keeps its present look; without this test
        // the index below would run outside the log.
        if (shown.seq < oldest || shown.seq - oldest >= view.log->lines.size()) {
            continue;
        }
        const LogEntry& entry = view.log->lines[shown.seq - oldest];
        const float factor =
            view.tabs->current != TabKind::All || in_use ? 1.0f : fade_factor(age_of(entry, now));
        shadow.set_if_neq(line_shadow(factor));
        fade(entity, colour, base, factor);
        if (children == nullptr) {
            continue;
        }
        for (const Entity child : *children) {
            // Child spans have a colour of their own and would stay opaque while their line fades.
            // The query leaves out `ShownLine` entities, so it cannot overlap the mutable colours
            // that `lines` already holds.
            if (auto span = spans.get(child)) {
                auto [span_entity, span_colour, span_base] = *span;
                fade(span_entity, span_colour, span_base, factor);
            }
        }
    }
}

void open_line_menu(Trigger<ui::Pointer<ui::Click>> click, Query<const SaidBy&> speakers,
                    ResMut<ChatMenu> menu) {
    if (click->event.button != ui::PointerButton::Secondary) {
        return;
    }
    auto said = speakers.get(click.target());
    if (!said) {
        return;
    }
    // The click is stopped only once it has been used; other buttons, and lines without a
    // `SaidBy`, let it travel on.
    click.propagate(false);
    menu->pending = said->name;
}

namespace {

// An arrival later than `now` counts as age zero rather than as a negative age.
Duration age_of(const LogEntry& entry, Duration now) noexcept {
    return entry.arrived > now ? Duration{0} : now - entry.arrived;
}

bool is_in_use(const Typing& typing, const ChatScroll& scroll, const ChatHover& hover) noexcept {
    return typing.is_open || scroll.is_back() || hover.is_over;
}

/// Lines younger than the showing time count from now again; older ones stay faded.
void keep_fresh_lines_fresh(ResMut<ChatLog>& log, Duration now) {
    // Looks for work before writing: entries that already carry `now` need no update. A line
    // fading at 26 s is still young enough, so it returns to age zero and gets the full showing
    // time again.
    const bool is_any_fresh = std::ranges::any_of(log.get().lines, [&](const LogEntry& entry) {
        return age_of(entry, now) < shown_for && entry.arrived != now;
    });
    if (!is_any_fresh) {
        return;
    }
    // NOTE: moving arrival times on is no change of what the log holds; nothing watches it.
    ChatLog& lines = log.bypass_change_detection();
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        LogEntry& entry = lines.lines[i];
        if (age_of(entry, now) < shown_for) {
            entry.arrived = now;
        }
    }
}

LastShown::View choose_view(const ChatLog& log, const hud::CombatLog* combat, const ChatTab& tabs,
                            const ChatScroll& scroll, bool is_typing, const Timestamps& stamps,
                            Duration now, const ChatLinesRoom& room) {
    // Without a combat log resource the Combat tab falls through to a chat view, filtered by
    // `tab_takes` like the others.
    if (tabs.current == TabKind::Combat && combat != nullptr) {
        LastShown::CombatView view;
        // With 30 lines and 12 in view this starts at 18. The comparison guards the unsigned
        // subtraction when there are fewer lines than fit.
        const std::size_t from = combat->lines.size() > combat_lines_in_view
                                     ? combat->lines.size() - combat_lines_in_view
                                     : 0;
        view.texts.assign(combat->lines.begin() + static_cast<std::ptrdiff_t>(from),
                          combat->lines.end());
        return view;
    }
    LastShown::ChatView view;
    view.with_stamps = stamps.is_on;
    const bool is_back = scroll.is_back();
    // Hovering is left out on purpose of the rule: it keeps visible lines alive through their
    // arrival times but does not bring back expired ones.
    const bool in_use = is_typing || is_back;
    const float height = room.room(is_back);
    std::uint64_t skipped = 0;
    float taken = 0.0f;
    // Walks from the newest entry, and only lines that pass the filter use up the offset. With ten
    // matching lines of height 17, an offset of 2 and a height of 51, it skips 10 and 9, takes 8,
    // 7 and 6, and stops at 5, which would make 68.
    for (const LogEntry& entry : std::views::reverse(log.lines)) {
        if (view.seqs.size() >= chat_lines_in_view) {
            break;
        }
        if (!line_in_view(entry, tabs.current, in_use, now)) {
            continue;
        }
        if (skipped < scroll.offset) {
            ++skipped;
            continue;
        }
        const float tall = room.height_of(entry.seq);
        // Stops at the first line that does not fit instead of trying older, shorter ones, so the
        // view has no gaps. The first line is taken whatever its height.
        if (!view.seqs.empty() && taken + tall > height + lines_look::slack) {
            break;
        }
        taken += tall;
        view.seqs.push_back(entry.seq);
    }
    if (!view.seqs.empty() && scroll.rows > 0) {
        // NOTE: no farther than where the line's first row meets the area's top.
        const std::uint64_t lowest = view.seqs.front();
        // `front` is the lowest line only because the list is still newest first here. One row of
        // 17 on a line of 51 in a height of 40 is capped at 11, the part that does not fit, which
        // agrees with `rows_over` giving 1.
        view.sunk = std::min(static_cast<float>(scroll.rows) * room.row_of(lowest),
                             std::max(room.height_of(lowest) - height, 0.0f));
    }
    if (is_back && !view.seqs.empty()) {
        view.strip = room.strip;
    }
    std::ranges::reverse(view.seqs);
    return view;
}

/// How many of the tab's oldest lines the room holds while scrolled back, by the measure of
/// `choose_view`: the view scrolled back to the matching lines minus this shows the oldest
/// line.
std::uint64_t oldest_in_view(const ChatLog& log, TabKind tab, const ChatLinesRoom& room) {
    // No larger than the most lines a view can show, so the walk over the log ends early on a busy
    // tab.
    std::array<std::uint64_t, chat_lines_in_view> oldest{};
    std::size_t count = 0;
    for (const LogEntry& entry : log.lines) {
        if (count >= oldest.size()) {
            break;
        }
        if (tab_takes(tab, entry.line.channel)) {
            oldest[count++] = entry.seq;
        }
    }
    const std::span<const std::uint64_t> held(oldest.data(), count);
    // At least one, even if no line matches the tab. With 100 matching lines and 7 held, scrolling
    // back 93 leaves the seven oldest in view.
    return std::max<std::uint64_t>(room.lines_held(held, room.room(true)), 1);
}

// Has no `ShownLine`, so combat lines are neither measured nor faded.
void spawn_combat_line(Commands& cmds, Entity parent, const std::string& text) {
    cmds.spawn(ui::Text{text}, ui::TextFont{{}, combat_font_size, ui::FontWeight::Normal},
               ui::TextColor{lines_look::combat}, line_shadow(1.0f), ui::Pickable::ignore())
        .set_parent(parent);
}

void spawn_chat_line(Commands& cmds, Entity parent, const LogEntry& entry, bool with_stamp,
                     float sunk, const Content& content, const scoreboard::ClassColors* colours) {
    std::vector<LineSpan> spans = line_spans(entry.line, content.pack, colours);
    if (with_stamp) {
        // Put in front, the stamp becomes the text of the line entity itself, and the spans of the
        // message follow as its children.
        spans.insert(spans.begin(), LineSpan{time_stamp_text(entry.hour, entry.minute),
                                             std::nullopt, lines_look::stamp});
    }
    // The first span is read below and cut off with `subspan(1)`; both need at least one span.
    if (spans.empty()) {
        return;
    }
    const ui::TextFont font{{}, chat_font_size, ui::FontWeight::Normal};
    ui::Node line_node;
    // NOTE: a line taller than the area keeps its height and runs out of it, cut by the
    // area's edges, rather than being squeezed into it.
    line_node.flex_shrink = 0.0f;
    if (sunk > 0.0f) {
        // NOTE: moved down by its rows scrolled past, its lower rows go under the area's
        // bottom edge, which cuts them, and its upper rows come into sight.
        line_node.top = ui::px(sunk);
    }
    const Entity line = cmds.spawn(ui::Text{spans.front().text}, line_node, font,
                                   ui::TextColor{spans.front().colour}, line_shadow(1.0f),
                                   ui::Pickable::ignore(), ShownLine{entry.seq})
                            .set_parent(parent)
                            .id();
    const bool has_link =
        spawn_line_spans(cmds, line, std::span<const LineSpan>(spans).subspan(1), font);
    const ChatChannel channel = entry.line.channel;
    // Notices, announcements and lines without a sender have no player to open a menu for, so they
    // get no `SaidBy` and no observer.
    const bool is_said = channel != ChatChannel::Notice && channel != ChatChannel::Notice2 &&
                         channel != ChatChannel::Announcement && !entry.line.sender.empty();
    if (is_said) {
        cmds.entity(line).insert(SaidBy{entry.line.sender}, ui::Pickable{}).observe(open_line_menu);
    } else if (has_link) {
        cmds.entity(line).insert(ui::Pickable{});
    }
}

ui::TextShadow line_shadow(float factor) {
    ui::Color colour = lines_look::shadow;
    colour.a *= factor;
    return ui::TextShadow{colour, glm::vec2(1.0f, 1.0f)};
}

float fade_factor(Duration age) noexcept {
    // Full opacity up to 25 s, then a straight fall: at 26.25 s, 1.25 of the 2.5 seconds have
    // passed and the factor is 0.5. Older lines are clamped to 0.
    if (age < fade_start) {
        return 1.0f;
    }
    const double past = std::chrono::duration<double>(age - fade_start).count();
    return static_cast<float>(std::clamp(1.0 - past / fade_seconds, 0.0, 1.0));
}

/// A corner radius in physical pixels: pixels scaled, percentages of the smaller side.
float corner_radius(ui::Val radius, glm::vec2 size, float inverse_scale) noexcept {
    switch (radius.kind) {
        case ui::ValKind::Px:
            // Logical pixels become physical by dividing: a radius of 8 at an inverse scale of 0.5
            // is 16. A scale of zero leaves the value as it is.
            return inverse_scale > 0.0f ? radius.value / inverse_scale : radius.value;
        case ui::ValKind::Percent:
            return radius.value / 100.0f * std::min(size.x, size.y);
        default:
            return 0.0f;
    }
}

bool is_inside_rounded(glm::vec2 local, glm::vec2 size, const ui::BorderRadius* radius,
                       float inverse_scale) noexcept {
    const glm::vec2 half = size * 0.5f;
    if (!(std::abs(local.x) < half.x) || !(std::abs(local.y) < half.y)) {
        return false;
    }
    if (radius == nullptr) {
        return true;
    }
    // The origin is the centre and y grows downwards, so negative y is the upper half.
    const bool is_left = local.x < 0.0f;
    const bool is_top = local.y < 0.0f;
    const ui::Val corner = is_top ? (is_left ? radius->top_left : radius->top_right)
                                  : (is_left ? radius->bottom_left : radius->bottom_right);
    // Capped at half the shorter side so that the corner squares cannot overlap.
    const float r = std::min(corner_radius(corner, size, inverse_scale), std::min(half.x, half.y));
    if (!(r > 0.0f)) {
        return true;
    }
    // NOTE: only the square of the corner's radius is cut by the ellipse.
    const glm::vec2 into(std::abs(local.x) - (half.x - r), std::abs(local.y) - (half.y - r));
    if (into.x <= 0.0f || into.y <= 0.0f) {
        return true;
    }
    return into.x * into.x + into.y * into.y < r * r;
}

}  // namespace

}  // namespace vornhall::play
