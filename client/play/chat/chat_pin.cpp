/*
 * Redraws the pinned GM line inside the chat window whenever that line or the node holding it
 * differs from what was last built, and hides the node when no line is pinned. The last build is
 * remembered per system, so other frames stop early. The close button only clears `PinnedGm`; the
 * next run finds the difference, empties the node and hides it.
 */
#include <span>
#include <utility>
#include <vector>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

constexpr ui::Color close_label = ui::srgba(0.7f, 0.7f, 0.7f, 1.0f);
constexpr ui::Color pin_shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);

bool same_line(const std::optional<protocol::ChatLine>& a,
               const std::optional<protocol::ChatLine>& b) noexcept;

}  // namespace

void show_gm_pin(Res<PinnedGm> pinned, Res<Content> content,
                 OptRes<scoreboard::ClassColors> colours,
                 Query<Entity, ui::Node&, With<GmPin>> pins, Local<LastPin> last, Commands cmds) {
    auto single = pins.get_single();
    if (!single) {
        return;
    }
    auto [pin, node] = *single;
    // The entity is compared as well as the line: a newly spawned window brings an empty pin node,
    // and the same line must be drawn into it again.
    if (last->built && last->built->pin == pin && same_line(last->built->line, pinned->line)) {
        return;
    }
    // Recorded before the early returns below, so that an absent line also counts as built and is
    // not handled anew each frame.
    last->built = LastPin::Built{pin, pinned->line};
    cmds.entity(pin).despawn_descendants();
    const ui::Display wanted = pinned->line ? ui::Display::Flex : ui::Display::None;
    if (node.get().display != wanted) {
        node->display = wanted;
    }
    if (!pinned->line) {
        return;
    }
    const std::vector<LineSpan> spans =
        line_spans(*pinned->line, content->pack, as_pointer(colours));
    if (spans.empty()) {
        return;
    }
    const ui::TextFont font{{}, chat_font_size, ui::FontWeight::Normal};
    ui::Node text_node;
    text_node.flex_grow = 1.0f;
    // Lets the text shrink below its content's width, so that a long line wraps instead of pushing
    // the close button out.
    text_node.min_width = ui::px(0);
    const Entity text =
        cmds.spawn(text_node, ui::Text{spans.front().text}, font,
                   ui::TextColor{spans.front().colour},
                   ui::TextShadow{pin_shadow, glm::vec2(1.0f, 1.0f)}, ui::Pickable::ignore())
            .set_parent(pin)
            .id();
    // The first span is the text entity itself; the rest become its children. The text ignores the
    // pointer unless one of them is a link.
    if (spawn_line_spans(cmds, text, std::span<const LineSpan>(spans).subspan(1), font)) {
        cmds.entity(text).insert(ui::Pickable{});
    }
    ui::Node close_node;
    close_node.padding = ui::UiRect{ui::px(4), ui::px(4), ui::px(0), ui::px(0)};
    const Entity close = cmds.spawn(close_node, UiButton{}).set_parent(pin).id();
    cmds.entity(close).observe(unpin_gm);
    cmds.spawn(ui::Text{"x"}, font, ui::TextColor{close_label},
               ui::TextShadow{pin_shadow, glm::vec2(1.0f, 1.0f)}, ui::Pickable::ignore())
        .set_parent(close);
}

void unpin_gm(Trigger<Clicked>, ResMut<PinnedGm> pinned) { pinned->line.reset(); }

namespace {

/// Equal in every field: sender, text, title, speaker unit and crowd seat, and channel.
bool same_line(const std::optional<protocol::ChatLine>& a,
               const std::optional<protocol::ChatLine>& b) noexcept {
    // Two absent lines are equal; an absent and a present one are not.
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    const bool same_title =
        a->title.has_value() == b->title.has_value() &&
        (!a->title || (a->title->text == b->title->text && a->title->color == b->title->color));
    return same_title && a->channel == b->channel && a->sender == b->sender && a->text == b->text &&
           a->speaker_unit == b->speaker_unit && a->speaker_crowd == b->speaker_crowd;
}

}  // namespace

}  // namespace vornhall::play
