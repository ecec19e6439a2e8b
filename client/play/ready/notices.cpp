// The ready notices: the queue of the last four texts, the column of four lines near the top
// of the screen that shows them, their ageing and fade, the everyone-ready notice's countdown,
// and the column's place below a bar across the top of the screen.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// The notices' gold at `opacity` (sRGB).
ui::Color notice_color(float opacity) noexcept { return ui::srgba(1.0f, 0.82f, 0.0f, opacity); }

constexpr float notice_text_size = 20.0f;

/// The column's distance from the screen's top edge, in percent of the screen's height.
constexpr float column_top_percent = 8.0f;
/// Logical px between a bar across the top of the screen (its frame included) and the lines.
constexpr float bar_gap = 6.0f;

/// How long ago `added` was at `now`; nothing for an instant still to come.
net::Clock::duration age_of(net::Clock::time_point added, net::Clock::time_point now) noexcept {
    return added < now ? now - added : net::Clock::duration::zero();
}

/// Brings the everyone-ready notice's number to the gates' clock at `now`, and drops it once
/// the gates are open; the queue is marked only when one changes.
// NOTE: the everyone-ready notice counts down with the gates and goes when they open, instead
// of standing for its five seconds as the text it was pushed with: a fixed text showed a
// number the gates had already passed, beside the corner and the big countdown that had moved
// on, and stayed after the opening.
void follow_gates(ResMut<Notices>& notices, const session::GameSession& session,
                  net::Clock::time_point now) {
    const std::deque<Notice>& shown = notices.get().entries;
    std::size_t index = 0;
    while (index < shown.size()) {
        if (!shown[index].gates) {
            ++index;
            continue;
        }
        const std::optional<std::uint64_t> seconds =
            everyone_ready_seconds(session, *shown[index].gates, now);
        if (!seconds) {
            std::deque<Notice>& kept = notices->entries;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        std::string text = everyone_ready_notice(*seconds);
        if (text != shown[index].text) {
            notices->entries[index].text = std::move(text);
        }
        ++index;
    }
}

}  // namespace

void push_notice(Notices& notices, std::string text, net::Clock::time_point now,
                 std::optional<std::uint64_t> gates) {
    notices.entries.push_back(Notice{std::move(text), now, gates});
    while (notices.entries.size() > most_notices) {
        notices.entries.pop_front();
    }
}

namespace detail {

void reset_notices(Commands cmds) { cmds.insert_resource(Notices{}); }

void spawn_notice_panel(Commands cmds) {
    const Entity layer = spawn_screen_layer(cmds);
    cmds.entity(layer).insert(Name{"ready notices"});
    ui::Node column_node;
    column_node.position_type = ui::PositionType::Absolute;
    column_node.left = ui::px(0);
    column_node.top = ui::percent(column_top_percent);
    column_node.width = ui::percent(100);
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.align_items = ui::AlignItems::Center;
    // NOTE: the callouts place their banners into this column too, below the four lines.
    const Entity column =
        cmds.spawn(column_node, BannerColumn{}, ui::Pickable::ignore(), Name{"notice column"})
            .set_parent(layer)
            .id();
    // NOTE: an empty line takes no room, so that the banners below stand at the top while
    // nothing is noticed.
    ui::Node line_node;
    line_node.display = ui::Display::None;
    for (std::uint64_t slot = 0; slot < most_notices; ++slot) {
        cmds.spawn(NoticeLine{slot}, KeepsPlatesClear{}, line_node, ui::Text{},
                   ui::TextFont{{}, notice_text_size, ui::FontWeight::Normal},
                   ui::TextColor{notice_color(1.0f)}, interface_shadow(), ui::Pickable::ignore())
            .set_parent(column);
    }
}

void show_notices(NonSend<online::NetState> net, ResMut<Notices> notices,
                  Query<const NoticeLine&, ui::Text&, ui::TextColor&, ui::Node&> lines) {
    const net::Clock::time_point now = clock_now(*net);
    constexpr auto lifetime = std::chrono::duration_cast<net::Clock::duration>(
        std::chrono::duration<double>(notice_seconds));
    // NOTE: read first, so a frame that drops nothing leaves the queue unmarked.
    const std::deque<Notice>& shown = notices.get().entries;
    std::size_t expired = 0;
    while (expired < shown.size() && age_of(shown[expired].added_at, now) >= lifetime) {
        ++expired;
    }
    if (expired > 0) {
        std::deque<Notice>& kept = notices->entries;
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(expired));
    }
    if (net->session) {
        follow_gates(notices, *net->session, now);
    }
    const std::deque<Notice>& entries = notices.get().entries;
    for (auto [line, text, colour, node] : lines) {
        std::string_view wanted;
        float opacity = 1.0f;
        if (line.slot < entries.size()) {
            const Notice& notice = entries[line.slot];
            const double age = std::chrono::duration<double>(age_of(notice.added_at, now)).count();
            wanted = notice.text;
            opacity = std::min(1.0f, static_cast<float>(notice_seconds - age));
        }
        if (text.get().value != wanted) {
            text->value = std::string(wanted);
        }
        colour.set_if_neq(ui::TextColor{notice_color(opacity)});
        const ui::Display display = wanted.empty() ? ui::Display::None : ui::Display::Flex;
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

void place_notice_column(OptRes<TopBar> top_bar,
                         Query<ui::Node&, const Parent&, With<BannerColumn>> columns,
                         Query<const ui::ComputedNode&> layers) {
    for (auto [column, parent] : columns) {
        // NOTE: the column's layer covers the screen, so its height is the screen's.
        auto layer = layers.get(parent.entity);
        const float height = layer ? (*layer).size.y * (*layer).inverse_scale_factor : 0.0f;
        const float top = column_top_percent / 100.0f * height;
        const float placed = below_top_bar(top, as_pointer(top_bar), bar_gap);
        const ui::Val wanted = placed > top ? ui::px(placed) : ui::percent(column_top_percent);
        if (column.get().top != wanted) {
            column->top = wanted;
        }
    }
}

}  // namespace detail

}  // namespace vornhall::play
