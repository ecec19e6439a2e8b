#pragma once
// Drawing the UI: each frame the displayed nodes are turned, in stack order, into the
// render world's UI draw list (shadows, background, gradients, border, image, text,
// outline; text fields with selection and caret). The glyph atlas and gradient ramps are
// images in the render world, uploaded again only when they change.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

namespace vornhall::ui {

struct UiText;

/// Render-world images the UI keeps (resource).
struct UiDrawCache {
    render::Handle<render::Image> atlas;
    std::uint64_t atlas_revision = 0;
    std::vector<std::pair<Gradient, render::Handle<render::Image>>> ramps;
};

/// The 256×1 colour ramp of a gradient's stops (sRGB bytes, mixed in its colour space).
[[nodiscard]] render::Image make_gradient_ramp(const Gradient& gradient);

namespace detail {

// The system-parameter names these declarations use.
using ecs::Changed;
using ecs::Entity;
using ecs::Local;
using ecs::MessageReader;
using ecs::OptRes;
using ecs::OptResMut;
using ecs::Or;
using ecs::Query;
using ecs::RemovedComponents;
using ecs::Res;
using ecs::ResMut;

/// True when something drawn changed since the last frame (or nothing was drawn yet).
bool ui_needs_redraw(
    Res<UiStack> stack, Res<InputFocus> focus, Res<UiScale> scale, Res<UiSurface> surface,
    Query<Entity, Or<Changed<ComputedNode>, Changed<UiGlobalTransform>, Changed<BackgroundColor>,
                     Changed<BorderColor>, Changed<BorderRadius>>>
        boxes,
    Query<Entity, Or<Changed<BoxShadow>, Changed<Outline>, Changed<BackgroundGradient>,
                     Changed<ImageNode>, Changed<TextColor>>>
        decorations,
    Query<Entity, Or<Changed<TextShadow>, Changed<TextLayoutInfo>, Changed<TextInput>,
                     Changed<TextInputState>, Changed<TextFont>>>
        texts,
    RemovedComponents<Node> removed_nodes, RemovedComponents<BackgroundColor> removed_backgrounds,
    RemovedComponents<BorderColor> removed_borders, RemovedComponents<BoxShadow> removed_shadows,
    RemovedComponents<Outline> removed_outlines,
    RemovedComponents<BackgroundGradient> removed_gradients,
    RemovedComponents<ImageNode> removed_images, RemovedComponents<TextShadow> removed_text_shadows,
    OptRes<render::RenderWorld> world, Local<bool> has_drawn);

void upload_ui_images(Query<ImageNode&> nodes, Query<Entity, Changed<ImageNode>> changed,
                      Res<asset::Assets<asset::Image>> loaded,
                      MessageReader<asset::AssetEvent<asset::Image>> events,
                      OptResMut<render::RenderWorld> world,
                      ResMut<render::LoadedImages> render_images);

void extract_ui(
    Res<UiStack> stack,
    Query<const ComputedNode&, const UiGlobalTransform&, const BackgroundColor*, const BorderColor*,
          const BorderRadius*, const BoxShadow*, const Outline*, const BackgroundGradient*,
          const ImageNode*>
        nodes,
    Query<const TextLayoutInfo&, const TextShadow*> texts, Query<const TextColor&> colors,
    Query<const TextInput&, const TextInputState&, const TextFont&, const TextColor&> fields,
    Res<InputFocus> focus, ResMut<UiText> text, Res<UiScale> scale, Res<UiSurface> surface,
    OptRes<asset::Assets<asset::FontBytes>> fonts, ResMut<UiDrawCache> cache,
    OptResMut<render::RenderWorld> world);

}  // namespace detail
}  // namespace vornhall::ui
