#pragma once
// The UI plugin's systems, shared by its source files. Not for use outside engine/ui.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui::detail {

// The system-parameter names these declarations use.
using ecs::Added;
using ecs::Changed;
using ecs::Children;
using ecs::Commands;
using ecs::Entity;
using ecs::Has;
using ecs::Local;
using ecs::OptRes;
using ecs::Hierarchy;
using ecs::Or;
using ecs::Parent;
using ecs::Query;
using ecs::RemovedComponents;
using ecs::Res;
using ecs::ResMut;
using ecs::With;

/// A drawing length (shadow offset, radius, transform shift) in physical pixels: logical pixels
/// times `factor`, or a percentage of `basis`; other units resolve to zero.
[[nodiscard]] inline float resolve_length(Val v, float factor, float basis) {
    switch (v.kind) {
        case ValKind::Px:
            return v.value * factor;
        case ValKind::Percent:
            return basis * v.value / 100.0f;
        default:
            return 0.0f;
    }
}

inline constexpr std::uint32_t no_text = UINT32_MAX;

/// What the layout system keeps between runs.
struct LayoutScratch {
    LayoutTree tree;
    std::vector<Entity> entities;
    std::vector<ShapedText> shaped;
    /// Each tree node's place in `shaped`, or `no_text`.
    std::vector<std::uint32_t> text_slot;
    std::vector<const void*> default_fonts;
};

// --- Layout (ui_layout.cpp) ---

void update_ui_surface(OptRes<platform::PrimaryWindow> primary, ResMut<UiSurface> surface);
/// The UI nodes with their place in the hierarchy.
using UiNodeQuery = Query<Entity, const Node&, const Children*, const Parent*>;
/// What a text node and its spans say and how.
using TextQuery =
    Query<const Text*, const TextSpan*, const TextFont*, const TextLayout*, Has<Underline>>;

void compute_layout(
    UiNodeQuery nodes, Query<Entity, Changed<Node>> changed_nodes,
    Query<Entity, Changed<Children>, With<Node>> changed_children,
    RemovedComponents<Children> childless, Query<Entity, Changed<Parent>, With<Node>> moved_nodes,
    Query<Entity, Or<Changed<Text>, Changed<TextSpan>, Changed<TextFont>, Changed<TextLayout>,
                     Changed<Underline>>>
        changed_text,
    Query<Entity, Changed<ScrollPosition>> scrolled,
    Query<Entity, Changed<ImageNode>> changed_images,
    Query<Entity, Changed<UiTargetImage>> retargeted, Query<const UiTargetImage&> targets,
    RemovedComponents<Node> removed, Res<UiSurface> surface, Res<UiScale> scale,
    ResMut<UiText> text_resource, TextQuery texts, Query<const ImageNode&> images,
    Query<const TextInput&, const TextFont&> fields, OptRes<render::RenderWorld> render_world,
    OptRes<asset::Assets<asset::FontBytes>> fonts,
    Query<ComputedNode&> computed, Query<ScrollPosition&> scroll_positions,
    Query<TextLayoutInfo&> text_infos, ResMut<UiLayoutStats> stats, Local<LayoutScratch> scratch);
void update_stack(Query<Entity, const Node&, const Children*, const Parent*, const ZIndex*,
                        const GlobalZIndex*, const UiTransform*, const transform::Visibility*>
                      nodes,
                  Query<Entity, Changed<ComputedNode>> laid_out,
                  Query<Entity, Changed<ZIndex>> z_changed,
                  Query<Entity, Changed<GlobalZIndex>> global_z_changed,
                  Query<Entity, Changed<UiTransform>> transformed,
                  Query<Entity, Changed<transform::Visibility>, With<Node>> visibility_changed,
                  Query<Entity, Changed<Children>, With<Node>> changed_children,
                  RemovedComponents<Children> childless, Query<const UiTargetImage&> targets,
                  Query<Entity, Changed<UiTargetImage>> retargeted, RemovedComponents<Node> removed,
                  RemovedComponents<ZIndex> removed_z,
                  RemovedComponents<GlobalZIndex> removed_global_z, Query<ComputedNode&> computed,
                  Query<UiGlobalTransform&> globals, ResMut<UiStack> stack);

/// The face for a text or span's font (loading it on first use).
[[nodiscard]] FontId resolve_font(TextEngine& engine, const TextFont& font,
                                  const asset::Assets<asset::FontBytes>* fonts);

/// Sections of a text node: its own text, then its `TextSpan` children in order.
struct SectionSource {
    Entity entity;
    std::string_view text;
    TextFont font;
    bool is_underlined = false;
};
void collect_sections(Entity node, const Children* children, const TextQuery& texts,
                      std::vector<SectionSource>& out);

}  // namespace vornhall::ui::detail

namespace vornhall::ui::detail {

/// Pointer state carried between frames by the pointer system.
struct PointerState {
    Entity hovered;
    struct Press {
        Entity target;
        glm::vec2 start{0.0f};
        glm::vec2 last{0.0f};
        bool is_dragging = false;
        Entity drag_over;
    };
    std::optional<Press> presses[3];
    std::optional<glm::vec2> last_position;
};

// --- Picking (picking.cpp) ---

void update_hover_map(Res<input::InputState> input, Res<UiStack> stack,
                      Query<const ComputedNode&, const UiGlobalTransform&, const Pickable*> nodes,
                      Query<const TextLayoutInfo&> texts,
                      Query<const Pickable&, With<TextSpan>> spans, OptRes<WorldHits> world,
                      ResMut<HoverMap> hover);
void send_pointer_events(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                         Commands cmds, Local<PointerState> state);
void scroll_hovered_areas(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                          Query<const Node&, const ComputedNode&, ScrollPosition*> areas,
                          Commands cmds);
void update_interactions(
    Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
    Query<Entity, Interaction&> interactions,
    Query<Entity, const ComputedNode&, const UiGlobalTransform&, RelativeCursorPosition&> relative);

// --- Focus (focus.cpp) ---

void focus_auto_focused(Query<Entity, Added<AutoFocus>> added, ResMut<InputFocus> focus);
void focus_on_press(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                    Query<Entity, With<TabIndex>> focusable, ResMut<InputFocus> focus);
void navigate_tabs(Res<input::InputState> input,
                   Query<Entity, const Node&, const Children*, const Parent*, const TabIndex*,
                         const TabGroup*, const ComputedNode&>
                       nodes,
                   ResMut<InputFocus> focus);
void send_key_events(Res<input::InputState> input, Res<InputFocus> focus, Commands cmds);
void drop_dead_focus(Query<Entity, With<Node>> nodes, ResMut<InputFocus> focus);

// --- Text fields (text_input.cpp) ---

void edit_focused_text_input(ResMut<input::InputState> input, Res<InputFocus> focus,
                             Query<TextInput&, TextInputState&> fields,
                             ResMut<UiClipboard> clipboard, Commands cmds);
void place_caret_on_press(Res<input::InputState> input, Res<HoverMap> hover, Res<InputFocus> focus,
                          Query<const TextInput&, TextInputState&, const ComputedNode&,
                                const UiGlobalTransform&, const TextFont&>
                              fields,
                          ResMut<UiText> text, OptRes<asset::Assets<asset::FontBytes>> fonts);
void scroll_text_inputs(Query<const TextInput&, TextInputState&, const ComputedNode&,
                              const TextFont&, Changed<TextInputState>>
                            fields,
                        ResMut<UiText> text, OptRes<asset::Assets<asset::FontBytes>> fonts);

/// What a field shows: its value with the pre-edit at the caret, masked when asked.
struct ShownText {
    std::string text;
    /// Where the pre-edit starts and ends in `text` (equal without one).
    std::size_t preedit_start = 0;
    std::size_t preedit_end = 0;
};
[[nodiscard]] ShownText shown_text(const TextInput& field, const TextInputState& state);
/// The offset in the shown text of the value's offset `at` (after the pre-edit from the caret).
[[nodiscard]] std::size_t shown_offset(const TextInput& field, const TextInputState& state,
                                       std::size_t at);

/// The x of each code point boundary of `text` (physical pixels from the text's start).
std::vector<std::pair<std::size_t, float>> caret_stops(TextEngine& engine, FontId face, float size,
                                                       std::string_view text);
/// The x of the stop at `offset` among `caret_stops`, if `offset` is a boundary.
[[nodiscard]] std::optional<float> caret_stop_x(
    const std::vector<std::pair<std::size_t, float>>& stops, std::size_t offset);

}  // namespace vornhall::ui::detail
