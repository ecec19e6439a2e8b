#pragma once
// UI node components: what layout computes for each node (`ComputedNode`), scrolling,
// stacking order, the visual transform applied after layout, and the UI-wide resources
// (scale, the surface the UI lays out in).

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/style.hpp"

namespace vornhall::ui {

/// An axis-aligned rectangle in physical pixels (`min` top-left, `max` bottom-right).
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    [[nodiscard]] glm::vec2 size() const noexcept { return max - min; }
    [[nodiscard]] glm::vec2 center() const noexcept { return (min + max) * 0.5f; }
    [[nodiscard]] bool contains(glm::vec2 p) const noexcept {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    [[nodiscard]] bool is_empty() const noexcept { return max.x <= min.x || max.y <= min.y; }
    [[nodiscard]] Rect intersect(const Rect& other) const noexcept;
    bool operator==(const Rect&) const = default;
};

/// What layout computed for a node, in physical pixels (computed; never write it by hand).
struct ComputedNode {
    /// Border-box size.
    glm::vec2 size{0.0f};
    /// Extent of the children's margin boxes from the content-box origin (what scrolls).
    glm::vec2 content_size{0.0f};
    /// Centre of the border box on the surface, after scrolling, before `UiTransform`.
    glm::vec2 position{0.0f};
    Edges border;
    Edges padding;
    /// x: the vertical scrollbar's width, y: the horizontal scrollbar's height.
    glm::vec2 scrollbar_size{0.0f};
    /// The scroll offset in force (physical pixels, clamped).
    glm::vec2 scroll{0.0f};
    /// Logical pixels per physical pixel (1 / the UI scale times the window scale).
    float inverse_scale_factor = 1.0f;
    /// Place in the draw order: 0 is drawn first (and picked last).
    std::uint32_t stack_index = 0;
    /// The region ancestors clip the node to; none when nothing clips it.
    std::optional<Rect> clip;
    /// False under `Display::None` or a hidden `Visibility` (not drawn, not picked).
    bool is_visible = true;
    /// The image the node is drawn into; invalid for the window.
    render::Handle<render::Image> target;

    [[nodiscard]] Rect rect() const noexcept {
        return {position - size * 0.5f, position + size * 0.5f};
    }
    [[nodiscard]] glm::vec2 top_left() const noexcept { return position - size * 0.5f; }
    bool operator==(const ComputedNode&) const = default;
};

/// The scroll offset a scroll area asks for, in logical pixels (clamped by layout to what can
/// scroll; the wheel over a hovered scroll area moves it).
struct ScrollPosition {
    glm::vec2 offset{0.0f};
    bool operator==(const ScrollPosition&) const = default;
};

/// Stacking among siblings: higher draws over lower; equal values keep spawn order
/// (negative allowed; default 0).
struct ZIndex {
    int value = 0;
    bool operator==(const ZIndex&) const = default;
};

/// Lifts a node and its subtree out of its parent's stack onto the global stack, ordered by
/// this value among other global nodes (roots count as global 0).
struct GlobalZIndex {
    int value = 0;
    bool operator==(const GlobalZIndex&) const = default;
};

/// A length on each axis, for `UiTransform::translation`.
struct Val2 {
    Val x = px(0);
    Val y = px(0);
    bool operator==(const Val2&) const = default;
};

/// Moves, scales and turns a node's drawing (and picking) after layout, about its centre,
/// without moving anything else in the layout. Percentages are of the node's own size.
struct UiTransform {
    Val2 translation;
    glm::vec2 scale{1.0f};
    /// Radians, clockwise on screen.
    float rotation = 0.0f;
    bool operator==(const UiTransform&) const = default;
};

/// Where a node is drawn and picked: the node's rectangle mapped by its own `UiTransform`
/// and its ancestors' (computed).
struct UiGlobalTransform {
    /// Maps node-local points (origin at the centre, physical px) to the surface.
    glm::vec2 translation{0.0f};
    /// Columns of the 2×2 linear part.
    glm::vec2 x_axis{1.0f, 0.0f};
    glm::vec2 y_axis{0.0f, 1.0f};

    [[nodiscard]] glm::vec2 apply(glm::vec2 local) const noexcept {
        return translation + x_axis * local.x + y_axis * local.y;
    }
    /// The node-local point under a surface point; none when the transform is degenerate.
    [[nodiscard]] std::optional<glm::vec2> inverse(glm::vec2 point) const noexcept;
    bool operator==(const UiGlobalTransform&) const = default;
};

/// Lays a root node's tree out in an image instead of the window, at its own size and scale
/// (video export). Its nodes are drawn into the image after the cameras and never picked.
struct UiTargetImage {
    /// A render-target image of the render world (`render::make_render_target_image`).
    render::Handle<render::Image> image;
    /// Physical pixels.
    glm::vec2 size{0.0f};
    /// Physical pixels per logical pixel (default 1).
    float scale_factor = 1.0f;
    bool operator==(const UiTargetImage&) const = default;
};

/// Multiplies every UI length (resource; default 1).
struct UiScale {
    float value = 1.0f;
    bool operator==(const UiScale&) const = default;
};

/// The surface the UI lays out in: the primary window's drawable (fed by the UI plugin when
/// there is a window; tests and off-screen exports set it).
struct UiSurface {
    /// Physical pixels.
    glm::vec2 size{1280.0f, 720.0f};
    /// Physical pixels per logical pixel (the window's scale factor).
    float scale_factor = 1.0f;
    bool operator==(const UiSurface&) const = default;
};

/// UI nodes in draw order, back to front (computed each time layout or stacking changes).
struct UiStack {
    std::vector<ecs::Entity> nodes;
};

/// How many times layout ran (for tests and diagnostics; resource).
struct UiLayoutStats {
    std::uint64_t runs = 0;
    std::uint32_t last_node_count = 0;
};

}  // namespace vornhall::ui
