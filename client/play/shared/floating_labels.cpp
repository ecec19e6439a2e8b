/*
 * Runs one system between the interface layout and the stack. It gathers each anchored label's box
 * at its home place, gathers the boxes to avoid, lets the pure `settle_labels` decide, and writes
 * the answers back as translation and visibility. Gathering ignores the lift of the frame before,
 * so lifts never add up from frame to frame. The answer stays in `FloatingLabel`, where
 * `stand_label` and `label_visibility` read it in the next frame. Those steps all place a label
 * through `label_corner`, so they agree on where it stands. The `fresh_*` functions walk up the
 * parents through `UiTree`, since the stack stores its own results only later.
 */
#include "client/play/shared/floating_labels.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

namespace label_settling {
/// The room left between a label and the one it settles over (logical px): a plate's framed
/// art draws its edge a few pixels out of its box.
constexpr float gap = 6.0f;
}  // namespace label_settling

/// Where the settling finds the boxes the labels give way to and stay out from under.
struct SettleScreen : ParamGroup {
    // The pointer members are null where an entity lacks that component: a panel has no text, and
    // a text may have no layout info or backdrop.
    Query<Entity, const ui::ComputedNode&, const ui::Text*, const ui::TextLayoutInfo*,
          const transform::InheritedVisibility*, const toolkit::Backdrop*, With<KeepsPlatesClear>>
        kept_clear;
    Query<Entity, const ui::ComputedNode&, With<PlateCeiling>> ceilings;
    // A query of its own, because the walks climb to ancestors that carry neither marker.
    UiTree tree;
};

/// `box` grown by `by` on every side.
ui::Rect grown(const ui::Rect& box, float by) { return ui::Rect{box.min - by, box.max + by}; }

/// A length of a node's `UiTransform` in physical px: `factor` physical px per logical px,
/// percentages of `basis`.
float resolve(ui::Val value, float factor, float basis) {
    // Pixels and percentages are the two kinds resolved; a value of another kind moves the node by
    // nothing.
    switch (value.kind) {
        case ui::ValKind::Px: return value.value * factor;
        case ui::ValKind::Percent: return basis * value.value / 100.0f;
        default: return 0.0f;
    }
}

/// The labels shown with a size, where each is drawn at its home (logical px).
void settle_floating_labels(Query<Entity, FloatingLabel&, const ui::ComputedNode&, ui::UiTransform&,
                                  Visibility&, toolkit::Appear*, const toolkit::Backdrop*>
                                labels,
                            SettleScreen screen, Local<std::vector<Entity>> order,
                            Local<std::vector<ui::Rect>> boxes, Local<std::vector<int>> ranks,
                            Local<std::vector<bool>> apart, Local<std::vector<float>> reach,
                            Local<std::vector<ui::Rect>> kept,
                            Local<std::vector<ui::Rect>> ceilings) {
    // The lists live on between runs, so they are emptied first. All five are parallel: entry i of
    // each describes the same label, so an entry must be pushed to all of them or to none.
    order->clear();
    boxes->clear();
    ranks->clear();
    apart->clear();
    reach->clear();
    for (auto [entity, label, computed, moved, visibility, appear, backdrop] : labels) {
        // A label without an anchor has no home, and one without a size is not laid out yet.
        // Either is left out of the settling and keeps its last answer.
        const FloatingLabel& now = label.get();
        if (!now.anchor || computed.size.x <= 0.0f || computed.size.y <= 0.0f) {
            continue;
        }
        // NOTE: the node scales about its middle; a part outside its layout hangs under it and
        // scales with it.
        const glm::vec2 scale = moved.get().scale;
        const glm::vec2 size = computed.size * computed.inverse_scale_factor;
        // A lift of 0 gives the home place. The corner belongs to the unscaled layout box, whose
        // middle the scale leaves where it is, so the drawn box is built outward from that middle.
        const glm::vec2 middle =
            label_corner(*now.anchor, 0.0f, now.is_scaled_to_anchor, computed, scale) +
            size * 0.5f;
        // `around` widens the box on all sides and `below` only its bottom edge; both are given
        // before the scale and so are multiplied by it.
        const glm::vec2 half = (size * 0.5f + now.around) * scale;
        order->push_back(entity);
        boxes->push_back(
            ui::Rect{middle - half, middle + half + glm::vec2(0.0f, now.below * scale.y)});
        ranks->push_back(now.rank);
        apart->push_back(now.is_apart);
        // One number serves all four sides, so the larger of the two scales is taken and the art
        // is not underrated on either axis.
        reach->push_back(toolkit::art_reach(backdrop) * std::max(scale.x, scale.y));
    }
    // With no label to settle, the walks over the kept-clear boxes and ceilings are spared.
    if (order->empty()) {
        return;
    }
    kept->clear();
    for (auto [entity, node, text, info, inherited, backdrop] : screen.kept_clear) {
        // Both readings must allow the node: the stored inherited visibility, where there is one,
        // and the state of its ancestors as it stands now.
        if ((inherited != nullptr && !inherited->visible) ||
            !is_freshly_visible(entity, screen.tree)) {
            continue;
        }
        std::optional<ui::Rect> area;
        if (text != nullptr) {
            // An empty text or one of spaces alone draws nothing that a label could cover, so it
            // hides no label.
            if (text->value.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            // While a text has no glyphs placed, `area` stays none and the node's whole box counts
            // below, grown like a panel's.
            area = info != nullptr ? glyph_area(node, *info) : std::nullopt;
        }
        const ui::Rect drawn = fresh_drawn_area(entity, area ? *area : node.rect(), screen.tree);
        if (!drawn.is_empty()) {
            // NOTE: a panel's framed art draws its edge past its box, over what lies there.
            kept->push_back(area ? drawn : grown(drawn, toolkit::art_reach(backdrop)));
        }
    }
    ceilings->clear();
    for (auto [entity, node] : screen.ceilings) {
        // Ceilings count as their bare boxes, without any art reach. One without a size or not
        // shown limits no label.
        if (node.size.x > 0.0f && node.size.y > 0.0f && is_freshly_visible(entity, screen.tree)) {
            ceilings->push_back(fresh_drawn_area(entity, node.rect(), screen.tree));
        }
    }
    // The answers come back in the order of the boxes, not of the ranks, so `settled[i]` belongs
    // to `(*order)[i]`.
    const std::vector<Settled> settled =
        settle_labels(*boxes, *ranks, *ceilings, *kept, label_settling::gap, *apart, *reach);
    for (std::size_t i = 0; i < order->size(); ++i) {
        auto found = labels.get((*order)[i]);
        if (!found) {
            continue;
        }
        auto& [entity, label, computed, moved, visibility, appear, backdrop] = *found;
        const Settled& answer = settled[i];
        // Lifts that differ by no more than 0.01 px count as equal, so rounding noise causes no
        // write. The translation below uses the stored lift, not the new one, and so matches what
        // `stand_label` computes in the next frame.
        if (std::abs(label.get().lift - answer.lift) > 0.01f ||
            label.get().gives_way != answer.gives_way) {
            label->lift = answer.lift;
            label->gives_way = answer.gives_way;
        }
        // The anchor is set here: labels without one were left out while gathering, and nothing in
        // between clears it.
        const glm::vec2 corner =
            label_corner(*label.get().anchor, label.get().lift, label.get().is_scaled_to_anchor,
                         computed, moved.get().scale);
        const ui::Val2 translation{ui::px(corner.x), ui::px(corner.y)};
        if (moved.get().translation != translation) {
            moved->translation = translation;
        }
        // A label without a fade is both hidden and shown here, at once. One with a fade is only
        // ever hidden here.
        if (!appear) {
            visibility.set_if_neq(label_visibility(label.get(), true));
        } else if (answer.gives_way && visibility.get().mode != Visibility::Mode::Hidden) {
            // NOTE: a label that fades hides at once where it gives way: its fade is cut, so
            // that it does not fade out over the box it gives way to, and its feature shows it
            // again, fading in, once they part.
            toolkit::Appear cut = appear.get();
            cut.progress = 0.0f;
            cut.shown = false;
            cut.settled = false;
            cut.own_write = Visibility::Mode::Hidden;
            appear.set_if_neq(cut);
            visibility->mode = Visibility::Mode::Hidden;
        }
    }
}

}  // namespace

// Before the layout the sizes would be those of the last frame; after the stack the new
// translations would come too late for this frame's stored transforms.
void FloatingLabelsPlugin::build(App& app) const {
    app.add_systems(PostUpdate, system(settle_floating_labels)
                                    .after(ui::UiSystems::Layout)
                                    .before(ui::UiSystems::Stack));
}

// Recurses to the root and composes on the way back down. An entity or parent that the query does
// not hold contributes a default transform, which ends the climb.
ui::UiGlobalTransform fresh_ui_transform(Entity entity, const UiTree& tree) {
    auto own = tree.get(entity);
    if (!own) {
        return {};
    }
    auto [node, transform, parent, style, visibility] = *own;
    ui::UiGlobalTransform above;
    glm::vec2 above_center{0.0f};
    if (parent != nullptr) {
        if (auto up = tree.get(parent->entity)) {
            above = fresh_ui_transform(parent->entity, tree);
            above_center = std::get<0>(*up).position;
        }
    }
    // NOTE: the same composition as the stack's: the node's offset from its parent's middle
    // and its own translation, then its own scale and turn under the parent's.
    ui::UiGlobalTransform local;
    if (transform != nullptr) {
        // Layout positions are physical px, so logical lengths are multiplied by the inverse of
        // the stored factor: 0.5 gives 2 physical px per logical px. A factor of 0 falls back to
        // 1, which avoids the division by zero.
        const float factor = node.inverse_scale_factor > 0.0f ? 1.0f / node.inverse_scale_factor
                                                              : 1.0f;
        local.translation = glm::vec2(resolve(transform->translation.x, factor, node.size.x),
                                      resolve(transform->translation.y, factor, node.size.y));
        // The axes are the columns of a turn, each stretched by its own scale, so the scale
        // applies before the turn.
        const float c = std::cos(transform->rotation);
        const float s = std::sin(transform->rotation);
        local.x_axis = glm::vec2(c, s) * transform->scale.x;
        local.y_axis = glm::vec2(-s, c) * transform->scale.y;
    }
    ui::UiGlobalTransform global;
    global.x_axis = above.x_axis * local.x_axis.x + above.y_axis * local.x_axis.y;
    global.y_axis = above.x_axis * local.y_axis.x + above.y_axis * local.y_axis.y;
    // The offset between the two layout middles goes through the parent's transform. Under a root
    // centred at (100, 100) with scale 2, a child centred at (110, 100) has the offset (10, 0) and
    // is drawn about (120, 100).
    global.translation = above.apply(node.position - above_center + local.translation);
    return global;
}

bool is_freshly_visible(Entity entity, const UiTree& tree) {
    auto own = tree.get(entity);
    if (!own) {
        return false;
    }
    auto [node, transform, parent, style, visibility] = *own;
    // NOTE: the same rule as the stack's: hidden or not displayed hides, visible shows whatever
    // the parent does, and the rest follows the parent.
    if (style.display == ui::Display::None ||
        (visibility != nullptr && visibility->mode == Visibility::Mode::Hidden)) {
        return false;
    }
    // Comes after the test of the node's own display, so that `Visible` cannot show a node that is
    // itself not displayed.
    if (visibility != nullptr && visibility->mode == Visibility::Mode::Visible) {
        return true;
    }
    // A node with no parent, or whose parent is outside the tree, has nothing above to hide it and
    // counts as visible.
    return parent == nullptr || !tree.contains(parent->entity) ||
           is_freshly_visible(parent->entity, tree);
}

ui::Rect fresh_drawn_area(Entity entity, const ui::Rect& area, const UiTree& tree) {
    auto own = tree.get(entity);
    if (!own) {
        return {};
    }
    const ui::ComputedNode& node = std::get<0>(*own);
    const ui::UiGlobalTransform placed = fresh_ui_transform(entity, tree);
    // All four corners are needed: once the node is turned, any of them can be the outermost on a
    // side.
    const glm::vec2 corners[] = {area.min, {area.max.x, area.min.y}, area.max,
                                 {area.min.x, area.max.y}};
    glm::vec2 lo{INFINITY};
    glm::vec2 hi{-INFINITY};
    for (const glm::vec2 corner : corners) {
        // `area` is in the same layout space as the node's middle, while the transform works on
        // offsets from that middle, so the middle is subtracted first.
        const glm::vec2 at = placed.apply(corner - node.position);
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    const float k = node.inverse_scale_factor;
    return ui::Rect{lo * k, hi * k};
}

std::optional<ui::Rect> glyph_area(const ui::ComputedNode& node, const ui::TextLayoutInfo& info) {
    if (info.glyphs.empty()) {
        return std::nullopt;
    }
    glm::vec2 lo{INFINITY};
    glm::vec2 hi{-INFINITY};
    for (const ui::PositionedGlyph& glyph : info.glyphs) {
        // The pen lies on the baseline at the glyph's left. A glyph of size 20 at pen (10, 30)
        // covers (10, 14) to (22, 35).
        lo = glm::min(lo, glyph.pen - glm::vec2(0.0f, 0.8f * glyph.size));
        hi = glm::max(hi, glyph.pen + glm::vec2(0.6f * glyph.size, 0.25f * glyph.size));
    }
    // Glyph positions count from the content box, so border and padding are added to reach the
    // node's layout space.
    const glm::vec2 origin = node.top_left() + glm::vec2(node.border.left + node.padding.left,
                                                         node.border.top + node.padding.top);
    return ui::Rect{origin + lo, origin + hi};
}

int label_rank(float distance) noexcept {
    // Ranks go in steps of 0.1 m: 12.34 m gives 123.4 steps, cut to 123, and so rank -125. Labels
    // within one step tie.
    const float steps = distance * 10.0f;
    // Must come before the clamp, which would let NaN through to the integer cast, where the
    // result is undefined.
    if (std::isnan(steps)) {
        return -2;
    }
    // The clamp bounds the cast as well: negative distances rank as 0 m, and all from 10 km
    // outwards, infinity included, share the lowest rank.
    return -2 - static_cast<int>(std::clamp(steps, 0.0f, 100000.0f));
}

glm::vec2 label_corner(glm::vec2 anchor, float lift, bool is_scaled_to_anchor,
                       const ui::ComputedNode& computed, glm::vec2 scale) noexcept {
    const float k = computed.inverse_scale_factor;
    const glm::vec2 size = computed.size * k;
    // The middle of the unscaled box's bottom edge lands on the anchor, raised by `lift`.
    glm::vec2 corner = anchor - glm::vec2(size.x * 0.5f, size.y + lift);
    if (is_scaled_to_anchor) {
        // Scaling about the middle lifts the drawn bottom edge by half the lost height, which this
        // takes back. At height 20 and scale 0.5 the corner moves down by 5, so the drawn box, 10
        // high, ends on the anchor.
        corner.y += size.y * (1.0f - scale.y) * 0.5f;
    }
    return snap_to_pixels(corner, k);
}

void stand_label(Mut<FloatingLabel>& label, std::optional<glm::vec2> anchor,
                 std::optional<glm::vec2> parked, const ui::ComputedNode& computed,
                 Mut<ui::UiTransform>& moved) {
    // Stored before the size test can return, because the settling needs the anchor of a node that
    // gets its first size in this frame's layout.
    if (label.get().anchor != anchor) {
        label->anchor = anchor;
    }
    // NOTE: a node not laid out yet keeps its place; the settling after the layout stands it.
    if (computed.size.x == 0.0f && computed.size.y == 0.0f) {
        return;
    }
    std::optional<glm::vec2> at;
    if (anchor) {
        // The last lift is kept, so a settled label does not drop to its home each frame only to
        // be raised again.
        at = label_corner(*anchor, label.get().lift, label.get().is_scaled_to_anchor, computed,
                          moved.get().scale);
    } else if (parked) {
        // The parked place takes no part in the settling, so no lift applies to it.
        at = label_corner(*parked, 0.0f, label.get().is_scaled_to_anchor, computed,
                          moved.get().scale);
    }
    if (!at) {
        return;
    }
    const ui::Val2 translation{ui::px(at->x), ui::px(at->y)};
    if (moved.get().translation != translation) {
        moved->translation = translation;
    }
}

Visibility label_visibility(const FloatingLabel& label, bool is_shown) {
    // `Inherited` rather than `Visible`, so that hiding the layer above still hides the label.
    return Visibility{is_shown && !label.gives_way ? Visibility::Mode::Inherited
                                                   : Visibility::Mode::Hidden};
}

std::vector<Settled> settle_labels(const std::vector<ui::Rect>& boxes,
                                   const std::vector<int>& ranks,
                                   const std::vector<ui::Rect>& ceilings,
                                   const std::vector<ui::Rect>& kept_clear, float gap,
                                   const std::vector<bool>& apart,
                                   const std::vector<float>& reach) {
    // Indices are sorted instead of the boxes, so the answers can be stored under the caller's own
    // order. `ranks` must be at least as long as `boxes`.
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so labels of equal rank keep the caller's order among themselves.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return ranks[a] > ranks[b]; });
    std::vector<Settled> out(boxes.size());
    std::vector<ui::Rect> placed;
    const auto meets_any = [](const ui::Rect& box, const std::vector<ui::Rect>& others) {
        return std::ranges::any_of(
            others, [&](const ui::Rect& other) { return !box.intersect(other).is_empty(); });
    };
    const auto meets_kept_clear = [&](std::size_t i, const ui::Rect& box) {
        // `reach` may be shorter than `boxes`, and a missing entry counts as 0. The reach matters
        // only against kept-clear boxes, not between labels.
        return meets_any(i < reach.size() ? grown(box, reach[i]) : box, kept_clear);
    };
    for (const std::size_t i : order) {
        if (i < apart.size() && apart[i]) {
            // It never enters `placed`, so later labels do not see it.
            out[i].gives_way = meets_kept_clear(i, boxes[i]);
            continue;
        }
        ui::Rect box = boxes[i];
        float lift = slide_clear(box, placed, true, gap);
        // Tested only after a real rise: a label that meets no other stays at home, even where
        // that lies over the top edge or in a ceiling.
        if (lift > 0.0f && (box.min.y < 0.0f || meets_any(box, ceilings))) {
            box = boxes[i];
            // Sinking starts again from the home box. With a label placed at y 10 to 30 and a gap
            // of 6, a box at 20 to 40 would rise 36 to -16, over the top, so it sinks to 36
            // instead and its lift is -16.
            lift = -slide_clear(box, placed, false, gap);
        }
        out[i].lift = lift;
        // Judged where the label ended up, not at its home. One that gives way is not placed, so
        // it leaves its room to labels of lower rank.
        out[i].gives_way = meets_kept_clear(i, box);
        if (!out[i].gives_way) {
            placed.push_back(box);
        }
    }
    return out;
}

}  // namespace vornhall::play
