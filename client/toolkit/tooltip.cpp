#include "client/toolkit/tooltip.hpp"

#include <algorithm>

#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

/// The tooltip's window, lines, spans, rows and nodes.
struct TooltipWidgets : ParamGroup {
    Query<ui::Node&, transform::Visibility&, Appear&, const ui::ComputedNode*, With<Tooltip>>
        windows;
    Query<const TooltipLine&, ui::Text&, ui::TextColor&, ui::Node&, Without<Tooltip>,
          Without<StatRow>>
        lines;
    Query<const BodySpan&, ui::TextSpan&, ui::TextColor&> spans;
    Query<const StatRow&, ui::Node&, Without<Tooltip>> rows;
    Query<const ui::ComputedNode&, Without<Tooltip>> nodes;
};

/// The pointer, the interface's surface and scale, the menu and the tip's context.
struct TooltipPointer : ParamGroup {
    Res<menu::MenuState> menu;
    OptRes<TipContext> context;
    OptRes<input::InputState> input;
    OptRes<ui::UiSurface> surface;
    OptRes<ui::UiScale> ui_scale;
};

/// What `update_tooltip` remembers between frames.
struct TooltipMemory {
    Tip shown;
    std::uint8_t grace = 0;
    /// The node whose tip a press or a window's opening put away; it shows again once the
    /// pointer has left it.
    std::optional<Entity> pressed;
    /// The game menu was open last frame.
    bool was_menu_open = false;
    /// The dismissable windows shown last frame.
    std::size_t windows_shown = 0;
};

/// Whether a mouse button went down this frame (a click starts on the press).
bool is_press(const input::InputState* input);

void spawn_world_tooltip(Commands cmds);
void spawn_lobby_tooltip(Commands cmds);
void update_tooltip(TooltipWidgets widgets,
                    Query<Entity, const Tip&, const ui::RelativeCursorPosition&,
                          const transform::InheritedVisibility*, const TipBelow*>
                        tips,
                    Query<const transform::InheritedVisibility&, With<Dismissable>> dismissables,
                    TooltipPointer pointing, Local<TooltipMemory> memory);

std::optional<glm::vec2> pointer_position(const input::InputState* input,
                                          const ui::UiSurface* surface, float ui_scale);
void write_lines(const TipContent& content,
                 Query<const TooltipLine&, ui::Text&, ui::TextColor&, ui::Node&, Without<Tooltip>,
                       Without<StatRow>>& lines,
                 Query<const BodySpan&, ui::TextSpan&, ui::TextColor&>& spans,
                 Query<const StatRow&, ui::Node&, Without<Tooltip>>& rows);

}  // namespace

void TooltipPlugin::build(App& app) const {
    // NOTE: the play plugin runs Present only in the world, so the tooltip orders itself
    // after it instead of joining it, and runs in the lobby as well.
    app.add_systems(OnEnter{base::InWorld{}}, spawn_world_tooltip)
        .add_systems(OnEnter{base::AppState::Lobby}, spawn_lobby_tooltip)
        .add_systems(Update,
                     system(update_tooltip)
                         .after(base::PlaySet::Present)
                         .run_if(in_state(base::AppState::Lobby) || state_exists<base::InWorld>()));
}

Entity spawn_tooltip_window(Commands& cmds) {
    ui::Node window;
    window.position_type = ui::PositionType::Absolute;
    window.left = ui::px(-1000);
    window.top = ui::px(-1000);
    window.width = ui::px(300);
    window.flex_direction = ui::FlexDirection::Column;
    window.row_gap = ui::px(3);
    window.padding = ui::UiRect{ui::px(11), ui::px(11), ui::px(9), ui::px(9)};
    // NOTE: the UI layer stretches a root over the whole surface, so the window hangs in a
    // clear full-screen layer of its own and keeps its own size.
    ui::Node layer_style;
    layer_style.position_type = ui::PositionType::Absolute;
    layer_style.left = ui::px(0);
    layer_style.top = ui::px(0);
    Entity layer =
        cmds.spawn(layer_style, TooltipLayer{}, ShownWithoutHud{}, ui::Pickable::ignore()).id();
    Entity root = cmds.spawn(Tooltip{}, ShownWithoutHud{}, window,
                             ui::BackgroundColor{ui::srgba(0.035f, 0.035f, 0.045f, 0.94f)},
                             tooltip_background_skin(), ui::GlobalZIndex{100},
                             transform::Visibility{transform::Visibility::Mode::Hidden},
                             Appear::fade(tooltip_fade_in, 0.0f), ui::Pickable::ignore())
                      .set_parent(layer)
                      .id();

    cmds.spawn(covering(-2.0f), tooltip_border_skin(), ui::ZIndex{1}, ui::Pickable::ignore())
        .set_parent(root);

    auto line = [&](TooltipLine kind, float size, ui::Color color, Entity parent) {
        return cmds
            .spawn(kind, ui::Text{}, ui::TextFont{{}, size, ui::FontWeight::Normal},
                   ui::TextColor{color}, interface_shadow(), ui::Pickable::ignore())
            .set_parent(parent)
            .id();
    };
    line(TooltipLine{TooltipLine::Kind::Title}, 16.0f, ui::white, root);
    for (std::uint8_t r = 0; r < 2; ++r) {
        ui::Node row;
        row.justify_content = ui::JustifyContent::SpaceBetween;
        row.column_gap = ui::px(12);
        Entity row_entity =
            cmds.spawn(StatRow{r}, row, ui::Pickable::ignore()).set_parent(root).id();
        const ui::Color stat = ui::srgba(0.92f, 0.92f, 0.92f);
        line(TooltipLine{TooltipLine::Kind::Stat, r, false}, 13.0f, stat, row_entity);
        line(TooltipLine{TooltipLine::Kind::Stat, r, true}, 13.0f, stat, row_entity);
    }
    line(TooltipLine{TooltipLine::Kind::Warning}, 13.0f, tip_colors::warning_red, root);
    Entity body = line(TooltipLine{TooltipLine::Kind::Body}, 13.0f, tip_colors::body_gold, root);
    for (std::uint8_t i = 0; i < 2; ++i) {
        cmds.spawn(BodySpan{i}, ui::TextSpan{}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
                   ui::TextColor{tip_colors::body_gold}, ui::Pickable::ignore())
            .set_parent(body);
    }
    return root;
}

namespace {

/// Spawns the tooltip window in a layer that is despawned on leaving `state`.
template <class S>
void spawn_scoped_tooltip(Commands& cmds, S state) {
    const Entity window = spawn_tooltip_window(cmds);
    cmds.queue([window, state](World& world) {
        if (const Parent* layer = world.get<Parent>(window)) {
            world.insert(layer->entity, DespawnOnExit<S>{state});
        }
    });
}

void spawn_world_tooltip(Commands cmds) { spawn_scoped_tooltip(cmds, base::InWorld{}); }

void spawn_lobby_tooltip(Commands cmds) { spawn_scoped_tooltip(cmds, base::AppState::Lobby); }

void update_tooltip(TooltipWidgets widgets,
                    Query<Entity, const Tip&, const ui::RelativeCursorPosition&,
                          const transform::InheritedVisibility*, const TipBelow*>
                        tips,
                    Query<const transform::InheritedVisibility&, With<Dismissable>> dismissables,
                    TooltipPointer pointing, Local<TooltipMemory> memory) {
    auto first = widgets.windows.begin();
    if (first == widgets.windows.end()) {
        return;
    }
    auto [node, visibility, fade, computed] = *first;
    using Mode = transform::Visibility::Mode;

    const Tip* hovered = nullptr;
    Entity hovered_node;
    const TipBelow* below = nullptr;
    // NOTE: no tooltip while the HUD is being laid out or a key is being captured.
    const bool is_blocked = pointing.menu->editing_layout || pointing.menu->capturing.has_value();
    if (!is_blocked) {
        for (auto [entity, tip, cursor, inherited, clear_of] : tips) {
            if (!tip.is_empty() && cursor.is_over && (inherited == nullptr || inherited->visible)) {
                hovered = &tip;
                hovered_node = entity;
                below = clear_of;
                break;
            }
        }
    }
    const float scale = pointing.ui_scale ? pointing.ui_scale->value : 1.0f;
    const std::optional<glm::vec2> pointer =
        pointer_position(as_pointer(pointing.input), as_pointer(pointing.surface), scale);
    // NOTE: a press on a tipped node puts its tooltip away at once, before the click opens
    // whatever it opens, and keeps it away until the pointer has left that node.
    // NOTE: a window that opens while a tip shows (Escape over "Game Menu (Esc)") puts the
    // tip away the same way, so it never stands over the window.
    std::size_t windows_shown = 0;
    for (const transform::InheritedVisibility& shown : dismissables) {
        windows_shown += shown.visible ? 1 : 0;
    }
    const bool has_window_opened =
        (pointing.menu->open && !memory->was_menu_open) || windows_shown > memory->windows_shown;
    memory->was_menu_open = pointing.menu->open;
    memory->windows_shown = windows_shown;
    if (hovered != nullptr && pointer &&
        (is_press(as_pointer(pointing.input)) || has_window_opened)) {
        memory->pressed = hovered_node;
    }
    if (memory->pressed && (hovered == nullptr || hovered_node != *memory->pressed)) {
        memory->pressed.reset();
    }
    if (memory->pressed) {
        visibility.set_if_neq(transform::Visibility{Mode::Hidden});
        memory->shown = Tip{};
        memory->grace = 0;
        return;
    }
    if (hovered == nullptr || !pointer) {
        if (!memory->shown.is_empty() && memory->grace < 2) {
            ++memory->grace;
            return;
        }
        visibility.set_if_neq(transform::Visibility{Mode::Hidden});
        memory->shown = Tip{};
        return;
    }
    memory->grace = 0;
    if (*hovered != memory->shown || memory->shown.is_empty()) {
        memory->shown = *hovered;
        fade->restart();
    }

    const TipContent content =
        build_tip_content(*hovered, pointing.context ? pointing.context->sources.get() : nullptr);
    const ui::Val width = content.is_title_only() ? ui::Val::automatic() : ui::px(300);
    if (node.get().width != width) {
        node->width = width;
    }
    write_lines(content, widgets.lines, widgets.spans, widgets.rows);

    glm::vec2 size{0.0f};
    if (computed != nullptr) {
        size = computed->size * computed->inverse_scale_factor;
    }
    glm::vec2 screen{4000.0f};
    if (pointing.surface) {
        screen = pointing.surface->size / pointing.surface->scale_factor / scale;
    }
    float x = std::max(std::min(pointer->x + 18.0f, screen.x - size.x - 8.0f), 8.0f);
    float y = pointer->y - 18.0f - size.y;
    if (y < 8.0f) {
        float top = pointer->y + 26.0f;
        if (below != nullptr) {
            if (auto node = widgets.nodes.get(below->node)) {
                top = std::max(top, node->rect().max.y * node->inverse_scale_factor + below->gap);
            }
        }
        y = std::max(std::min(top, screen.y - size.y - 8.0f), 8.0f);
    }
    if (node.get().left != ui::px(x) || node.get().top != ui::px(y)) {
        node->left = ui::px(x);
        node->top = ui::px(y);
    }
    visibility.set_if_neq(transform::Visibility{Mode::Inherited});
}

bool is_press(const input::InputState* input) {
    if (input == nullptr) {
        return false;
    }
    const input::ButtonInput<input::MouseButton>& buttons = input->mouse_buttons;
    return buttons.just_pressed(input::mouse_buttons::left) ||
           buttons.just_pressed(input::mouse_buttons::right) ||
           buttons.just_pressed(input::mouse_buttons::middle);
}

std::optional<glm::vec2> pointer_position(const input::InputState* input,
                                          const ui::UiSurface* surface, float ui_scale) {
    if (input == nullptr || surface == nullptr || !input->cursor_physical) {
        return std::nullopt;
    }
    const glm::vec2 p = *input->cursor_physical;
    if (p.x < 0.0f || p.y < 0.0f || p.x >= surface->size.x || p.y >= surface->size.y) {
        return std::nullopt;
    }
    return p / surface->scale_factor / ui_scale;
}

void write_lines(const TipContent& content,
                 Query<const TooltipLine&, ui::Text&, ui::TextColor&, ui::Node&, Without<Tooltip>,
                       Without<StatRow>>& lines,
                 Query<const BodySpan&, ui::TextSpan&, ui::TextColor&>& spans,
                 Query<const StatRow&, ui::Node&, Without<Tooltip>>& rows) {
    auto [before, phrase, after] = split_highlight(content.body, content.highlight);
    for (auto [line, text, color, node] : lines) {
        std::string_view wanted;
        switch (line.kind) {
            case TooltipLine::Kind::Title:
                wanted = content.title;
                break;
            case TooltipLine::Kind::Stat: {
                const auto& row = content.rows[line.row & 1];
                wanted = line.right ? row.second : row.first;
                break;
            }
            case TooltipLine::Kind::Warning:
                if (content.warning) {
                    wanted = content.warning->text;
                    color.set_if_neq(ui::TextColor{content.warning->color});
                }
                break;
            case TooltipLine::Kind::Body:
                wanted = before;
                break;
        }
        if (text.get().value != wanted) {
            text->value = std::string(wanted);
        }
        // NOTE: an empty text still lays out one line's height, so an empty title, warning or
        // body line is taken out of the layout: a window with a title alone is as tall as
        // its title, and a greyed button's reason has no blank line above it.
        const bool is_shown = !wanted.empty() || line.kind == TooltipLine::Kind::Stat ||
                              (line.kind == TooltipLine::Kind::Body && !content.body.empty());
        const ui::Display display = is_shown ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
    }
    for (auto [span, text, color] : spans) {
        const std::string& wanted = span.index == 0 ? phrase : after;
        if (text.get().value != wanted) {
            text->value = wanted;
        }
        ui::Color wanted_color = tip_colors::body_gold;
        if (span.index == 0 && content.highlight) {
            wanted_color = content.highlight->color;
        }
        color.set_if_neq(ui::TextColor{wanted_color});
    }
    for (auto [row, node] : rows) {
        const auto& cells = content.rows[row.row & 1];
        const ui::Display display =
            cells.first.empty() && cells.second.empty() ? ui::Display::None : ui::Display::Flex;
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

}  // namespace
}  // namespace vornhall::toolkit
