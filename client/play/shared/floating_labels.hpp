#pragma once
// The labels that float over things in the world (the units' and the town NPCs' plates, the
// speech bubbles, the lever's plates, the watchers' names, the target marker) as they settle on the
// screen in each frame, once the interface is laid out and before it is drawn: where two would
// meet, the one of lower rank (the farther) rises clear of the other, or sinks below it where
// rising would take it over the screen's top or under a `PlateCeiling` box; and a label that would
// meet a screen text or panel marked `KeepsPlatesClear` hides until they part. Settling after the
// layout sees every box at the size and place it is drawn at in this frame (a text at its glyphs,
// not its node), so a label gives way before its first drawn frame.
//
// A label's feature stands it over its anchor each frame (`stand_label`) and shows it as the
// last settling said (`label_visibility`); the settling writes only where its answer changed,
// so a still screen writes no interface component.

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace vornhall::play {

/// Settles the floating labels (`settle_floating_labels`, PostUpdate, after the layout and
/// before the stack); each owner of a label adds it, the first one only.
struct FloatingLabelsPlugin {
    void build(ecs::App& app) const;
};

/// The root node of a label floating over a thing in the world (component). Its parent is a
/// full-window layer without a transform, so its translation counts from the window's top left.
struct FloatingLabel {
    /// Where its feature stands it in this frame (logical px): the middle of its bottom edge;
    /// none while its feature hides it or its thing has no point on the screen.
    std::optional<glm::vec2> anchor;
    /// Which keeps its place where two meet: the higher (the target's plate, then the nearer,
    /// as `plate_depth` ranks them).
    int rank = 0;
    /// How far a part drawn outside its layout hangs under its box (a plate's cast bar),
    /// logical px before its scale.
    float below = 0.0f;
    /// Whether its box as scaled stands on the anchor (a town NPC's plate) rather than its box
    /// as laid out, which the scale then shrinks about its middle (a unit's plate).
    bool is_scaled_to_anchor = false;
    /// How far a part that turns with it about its middle reaches out of its box on every side
    /// (the target marker's pointer), logical px before its scale.
    float around = 0.0f;
    /// Whether it only gives way to the kept-clear boxes, neither rising for the other labels
    /// nor raising them (an arrow towards an enemy out of view, pinned to the screen's edge).
    bool is_apart = false;
    /// The last settling's answer: how far it stands above its anchor (negative: below),
    /// logical px, and whether it hides for a kept-clear box.
    float lift = 0.0f;
    bool gives_way = false;
    bool operator==(const FloatingLabel&) const = default;
};

/// The rank of a label standing `distance` metres from the camera: the nearer, the higher; -2
/// at the camera (a label ranked above that keeps its place before all others).
[[nodiscard]] int label_rank(float distance) noexcept;

/// A screen text or panel that the floating labels give way to (component, marker): a label
/// that would meet it while it shows hides. A text counts where its glyphs are drawn, a panel
/// where its box is, grown by the reach of its framed art (`toolkit::Backdrop`); a framed label's
/// own art counts likewise.
struct KeepsPlatesClear {
    bool operator==(const KeepsPlatesClear&) const = default;
};

/// Where a laid-out node is drawn in this frame (physical px): its own layout and transform
/// under its ancestors', computed now rather than read from the stored `UiGlobalTransform`,
/// which the stack writes after the systems that look before it.
using UiTree = ecs::Query<const ui::ComputedNode&, const ui::UiTransform*, const ecs::Parent*,
                          const ui::Node&, const transform::Visibility*>;
[[nodiscard]] ui::UiGlobalTransform fresh_ui_transform(ecs::Entity entity, const UiTree& tree);

/// Whether a node is drawn in this frame as its own and its ancestors' visibility and display
/// stand now (the stored `ComputedNode::is_visible` is the last stack's).
[[nodiscard]] bool is_freshly_visible(ecs::Entity entity, const UiTree& tree);

/// Where `area` (physical px as laid out, e.g. the node's `rect()`) of a node is drawn in this
/// frame, in logical px: the bounding box of its corners under `fresh_ui_transform`.
[[nodiscard]] ui::Rect fresh_drawn_area(ecs::Entity entity, const ui::Rect& area,
                                        const UiTree& tree);

/// Where a text's glyphs lie as laid out (physical px); none before any is placed. A glyph
/// counts as the em square on its baseline, wide enough for any letter of the interface's font.
[[nodiscard]] std::optional<ui::Rect> glyph_area(const ui::ComputedNode& node,
                                                 const ui::TextLayoutInfo& info);

/// The top-left corner (logical px, snapped to whole physical px) at which a label laid out as
/// `computed` and drawn at `scale` about its middle stands on `anchor`, `lift` above it.
[[nodiscard]] glm::vec2 label_corner(glm::vec2 anchor, float lift, bool is_scaled_to_anchor,
                                     const ui::ComputedNode& computed, glm::vec2 scale) noexcept;

/// Stands a label's node on `anchor` (logical px), lifted as the last settling said; none
/// stands it on `parked` where its feature hides it or has no point for it (none there: it
/// stays where it is). A node not laid out yet stays where it is, for the settling after the
/// layout to stand. Writes only a change.
void stand_label(ecs::Mut<FloatingLabel>& label, std::optional<glm::vec2> anchor,
                 std::optional<glm::vec2> parked, const ui::ComputedNode& computed,
                 ecs::Mut<ui::UiTransform>& moved);

/// The visibility a label's feature gives it: hidden where the feature hides it or where the
/// last settling had it give way. A label that fades (`Appear`) is hidden by the settling where
/// it gives way, its fade cut, and shown again only by its feature, so that it fades in.
[[nodiscard]] transform::Visibility label_visibility(const FloatingLabel& label, bool is_shown);

/// One settling of the labels shown with a size (pure rule): `boxes` are where each is drawn
/// at its home (logical px) and `ranks` their ranks; the labels of higher rank are placed
/// first, and each then rises `gap` clear of those it meets, or sinks where rising would take
/// it over the top edge or into `ceilings`; one meeting `kept_clear` where it settles gives
/// way and moves no other. A label `apart` (none: no label is) keeps its place and meets no
/// other label, giving way only to `kept_clear`. A label's `reach` (none: 0) is how far its
/// framed art draws past its box, which counts where it meets `kept_clear`. Returns each one's
/// lift and whether it gives way.
struct Settled {
    float lift = 0.0f;
    bool gives_way = false;
};
[[nodiscard]] std::vector<Settled> settle_labels(const std::vector<ui::Rect>& boxes,
                                                 const std::vector<int>& ranks,
                                                 const std::vector<ui::Rect>& ceilings,
                                                 const std::vector<ui::Rect>& kept_clear, float gap,
                                                 const std::vector<bool>& apart = {},
                                                 const std::vector<float>& reach = {});

}  // namespace vornhall::play
