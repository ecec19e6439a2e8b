#pragma once
// The UI layer in the app: trees of entities with `Node` laid out by flexbox or grid at the
// size of the primary window, drawn over the 3D scene, picked by the pointer and driven by
// pointer and keyboard events. Layout and picking need no window or GPU, so screens can
// be tested headless (set `UiSurface` by hand).
//
// Frame: PreUpdate (after input) delivers pointer events, focus and keyboard events
// (`UiSystems::Input`); PostUpdate computes layout only when a node, text, image, scroll
// offset, the surface or the scale changed (`UiSystems::Layout`), then the stack order,
// clipping and transforms (`UiSystems::Stack`); Extract hands the frame's draw list to the
// renderer when `render::RenderPlugin` is present.

#include <cstdint>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/ui/clipboard.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

namespace vornhall::ui {

/// Sets of the UI systems; order against them, never against the functions.
enum class UiSystems : std::uint8_t {
    /// PreUpdate, after `input::InputSystems::Update`: hover, pointer events, focus changes
    /// and keyboard events of this frame are delivered, text fields have taken their input.
    Input,
    /// PostUpdate: `ComputedNode` sizes and positions and `TextLayoutInfo` match the nodes.
    Layout,
    /// PostUpdate, after `Layout`: stack order, clipping, visibility and `UiGlobalTransform`.
    Stack,
    /// Extract, before the renderer draws: the UI draw list is in the render world.
    Draw,
};

/// Adds layout, text, picking, focus, text fields and (with the renderer) drawing.
struct UiPlugin {
    void build(ecs::App& app) const;
    /// Puts the default fonts into the asset store, when there is one (plugin order free).
    void finish(ecs::App& app) const;
};

/// Fonts and the glyph atlas of the UI (resource).
struct UiText {
    TextEngine engine;
    /// Bumped when the default font's bytes change (every text is laid out again).
    std::uint64_t font_generation = 0;
};

/// The embedded fallback fonts' bytes (regular, bold), shared.
[[nodiscard]] std::shared_ptr<const std::vector<std::uint8_t>> embedded_font(FontWeight weight);

}  // namespace vornhall::ui
