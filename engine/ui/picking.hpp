#pragma once
// Picking and pointer events. Each frame the pointer's position is tested against the
// displayed nodes, top of the stack first (`UiGlobalTransform`, clipping, `Pickable`);
// the hits form the `HoverMap`. A text span that carries a `Pickable` is hit on its own glyph
// runs, above its text node, so that it gets the pointer events first. Pointer events are triggered
// on the topmost hit as `Pointer<E>` entity events that bubble to ancestors until an observer calls
// `trigger.propagate(false)`. All of it runs in PreUpdate (`UiSystems::Input`), before
// Update.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/entity.hpp"

namespace vornhall::ui {

/// How a node takes part in picking. Nodes without one are hoverable and block lower ones.
struct Pickable {
    /// Hits below this node (in the stack and in the 3D world) are not reported.
    bool should_block_lower = true;
    /// The node itself is reported as hit.
    bool is_hoverable = true;

    /// Neither hit nor blocking (containers that only lay out).
    [[nodiscard]] static constexpr Pickable ignore() noexcept { return {false, false}; }
    bool operator==(const Pickable&) const = default;
};

/// A node's pointer state (kept for nodes that have it).
enum class Interaction : std::uint8_t { None, Hovered, Pressed };

/// The cursor relative to a node (kept for nodes that have it).
struct RelativeCursorPosition {
    /// 0..1 across the node's box when over it (outside values otherwise); none without a
    /// cursor.
    std::optional<glm::vec2> normalized;
    /// True when the cursor is over the node and nothing above blocks it.
    bool is_over = false;
    /// True when the cursor is over the node or one of its descendants and nothing above
    /// blocks that (what `Interaction` counts as hovered): a child over its parent blocks
    /// `is_over` but not this.
    bool is_over_subtree = false;
    bool operator==(const RelativeCursorPosition&) const = default;
};

/// Entities under the pointer, topmost first (resource).
struct HoverMap {
    /// UI nodes, then (when no UI node blocks them) the 3D world's hits.
    std::vector<ecs::Entity> hits;
    /// True when some UI node under the pointer is hit or blocks: "pointer is over the
    /// interface" (game input should then leave the pointer alone).
    bool is_over_interface = false;
    /// Pointer position, physical pixels; none outside the window.
    std::optional<glm::vec2> position{};
    bool operator==(const HoverMap&) const = default;
};

/// Hits of the 3D world under the pointer, nearest first, written by a world picking
/// backend before `UiSystems::Input` (resource; empty when there is none).
struct WorldHits {
    std::vector<ecs::Entity> hits;
};

/// Which pointer button.
enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

/// A pointer event on an entity; travels to ancestors until stopped.
template <class E>
struct Pointer {
    static constexpr bool propagates = true;
    /// Pointer position, physical pixels.
    glm::vec2 position{0.0f};
    E event;
};

/// The pointer came over the entity (or one of its descendants).
struct Over {};
/// The pointer left the entity.
struct Out {};
/// A button went down over the entity.
struct Press {
    PointerButton button = PointerButton::Primary;
};
/// A button went up over the entity.
struct Release {
    PointerButton button = PointerButton::Primary;
};
/// Press and release on the same entity.
struct Click {
    PointerButton button = PointerButton::Primary;
};
/// The pointer moved with a button held on the pressed entity (first move).
struct DragStart {
    PointerButton button = PointerButton::Primary;
};
/// The pointer moved while dragging the entity.
struct Drag {
    PointerButton button = PointerButton::Primary;
    /// Movement since the last drag event, physical pixels.
    glm::vec2 delta{0.0f};
    /// Movement since the drag began.
    glm::vec2 distance{0.0f};
};
/// The dragging button was released.
struct DragEnd {
    PointerButton button = PointerButton::Primary;
    glm::vec2 distance{0.0f};
};
/// A dragged entity came over this one.
struct DragEnter {
    ecs::Entity dragged;
};
/// A dragged entity moved over this one.
struct DragOver {
    ecs::Entity dragged;
};
/// A dragged entity left this one.
struct DragLeave {
    ecs::Entity dragged;
};
/// A dragged entity was released over this one.
struct DragDrop {
    ecs::Entity dragged;
    /// The button whose release dropped it.
    PointerButton button = PointerButton::Primary;
};
/// The wheel turned over the entity.
struct Scroll {
    glm::vec2 lines{0.0f};
    glm::vec2 pixels{0.0f};
};

}  // namespace vornhall::ui
