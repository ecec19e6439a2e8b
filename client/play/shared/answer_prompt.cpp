/*
 * Builds the centred prompts a player has to answer, stacks the open ones and updates their
 * contents. spawn_prompt_frame makes a root carrying StackedPrompt and Appear with a PromptPanel
 * below it, and the other spawners fill that panel. stack_prompts later finds roots and panels
 * through these components, orders the shown ones and derives layers and offsets from the measured
 * heights. The writers at the end compare before assigning, so an unchanged value does not mark
 * its component as changed.
 */
#include "client/play/shared/answer_prompt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/play_set.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace ecs;

void PromptStackPlugin::build(App& app) const {
    // Placed after Present so that a prompt shown or hidden in that set is restacked in the same
    // frame.
    app.add_systems(Update, system(stack_prompts).after(PlaySet::Present));
}

// --- Time left ---

float remaining_seconds(net::Clock::time_point deadline, net::Clock::time_point now) {
    if (deadline <= now) {
        return 0.0f;
    }
    // Whole seconds and the rest are converted separately and then added: 2.5 s becomes 2 plus
    // 500,000,000 / 1e9. The guard above keeps the difference positive.
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    const auto whole = std::chrono::floor<std::chrono::seconds>(left);
    return static_cast<float>(whole.count()) +
           static_cast<float>((left - whole).count()) / 1'000'000'000.0f;
}

std::uint64_t shown_seconds(float remaining) noexcept {
    // Written as a negation so that NaN, for which the comparison is false, also gives 0 instead
    // of reaching the cast.
    if (!(remaining > 0.0f)) {
        return 0;
    }
    // Rounding up keeps 1 on show at 0.2 s left, so 0 appears only when the time is over.
    const float rounded = std::ceil(remaining);
    // NOTE: 2^64 is exactly representable; anything from it on (infinity too) saturates.
    if (rounded >= 18446744073709551616.0f) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(rounded);
}

float drain_fraction(float remaining, std::chrono::milliseconds window) noexcept {
    // The lower bound replaces a window shorter than shortest_window, zero included. With 5 s left
    // of 20,000 ms the result is 5 / 20 = 0.25; more time left than the window holds is capped at
    // 1. Negative time is not caught here, but remaining_seconds does not produce it.
    const float length = std::max(static_cast<float>(window.count()) / 1000.0f, shortest_window);
    return std::min(remaining / length, 1.0f);
}

// --- Building ---

void spawn_answer_prompt(ChildSpawner parent) {
    ui::Node track_node;
    track_node.width = ui::px(drain_track_width);
    track_node.height = ui::px(drain_track_height);
    const Entity track =
        parent.cmds.spawn(track_node, ui::BackgroundColor{prompt_look::track}, Name{"drain track"})
            .set_parent(parent.entity)
            .id();
    // The fill is sized as a share of the track and starts full. DrainBar is the mark by which
    // set_drain_under finds it later.
    ui::Node fill_node;
    fill_node.width = ui::percent(100);
    fill_node.height = ui::percent(100);
    parent.cmds
        .spawn(fill_node, ui::BackgroundColor{prompt_look::gold}, DrainBar{}, Name{"drain fill"})
        .set_parent(track);
}

void spawn_prompt_seat(ChildSpawner parent, bool is_ready,
                       std::optional<render::Handle<render::Image>> image) {
    ui::Node seat_node;
    seat_node.width = ui::px(44);
    seat_node.height = ui::px(44);
    seat_node.border = ui::UiRect::all(ui::px(2));
    const Entity seat =
        parent.cmds
            .spawn(seat_node,
                   ui::BackgroundColor{is_ready ? prompt_look::ready_seat : prompt_look::track},
                   ui::BorderColor::all(is_ready ? prompt_look::gold
                                                 : prompt_look::waiting_seat_border),
                   Name{"prompt seat"})
            .set_parent(parent.entity)
            .id();
    if (!image) {
        return;
    }
    ui::Node icon_node;
    icon_node.width = ui::percent(100);
    icon_node.height = ui::percent(100);
    ui::ImageNode icon;
    icon.image = *image;
    parent.cmds.spawn(icon_node, std::move(icon), ui::Pickable::ignore()).set_parent(seat);
}

PromptFrame spawn_prompt_frame(Commands& cmds, std::string_view name,
                               const PromptFrameLook& look) {
    ui::Node root_node = full_size_node();
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Center;
    // The root spans the whole screen and therefore ignores picking, or it would catch the pointer
    // for everything behind it. Its layer is only a starting value, which stack_prompts raises
    // according to the place in the stack.
    const Entity root = cmds.spawn(root_node, ui::BackgroundColor{prompt_look::dim_layer},
                                   ui::GlobalZIndex{prompt_z}, ui::Pickable::ignore(), look.appear,
                                   StackedPrompt{look.rank}, Name{std::string(name)})
                            .id();
    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.padding = ui::UiRect{ui::px(30), ui::px(30), ui::px(20), ui::px(20)};
    panel_node.row_gap = ui::px(12);
    if (look.max_width) {
        panel_node.max_width = ui::px(*look.max_width);
    }
    // NOTE: the labels over the world (the plates, the bubbles) give way to the panel, as to
    // the game menu's, rather than lie cut under its edge.
    const Entity panel = cmds.spawn(panel_node, Backdrop{30.0f}, PromptPanel{}, KeepsPlatesClear{},
                                    Name{std::string(name) + " panel"})
                             .set_parent(root)
                             .id();
    return PromptFrame{root, panel};
}

EntityCommands spawn_prompt_text(Commands& cmds, Entity parent, std::string text, float size,
                                 ui::Color colour) {
    // Ignoring picking lets a click on a label reach the button beneath it, which
    // spawn_prompt_button relies on.
    EntityCommands made =
        cmds.spawn(ui::Text{std::move(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
                   ui::TextColor{colour}, interface_shadow(), ui::Pickable::ignore());
    made.set_parent(parent);
    return made;
}

EntityCommands spawn_prompt_button_row(Commands& cmds, Entity panel) {
    ui::Node row_node;
    row_node.column_gap = ui::px(12);
    row_node.justify_content = ui::JustifyContent::Center;
    EntityCommands made = cmds.spawn(row_node, transform::Visibility{});
    made.set_parent(panel);
    return made;
}

EntityCommands spawn_prompt_button(Commands& cmds, Entity row, std::string_view label,
                                   bool is_lit) {
    ui::Node button_node;
    button_node.padding = ui::UiRect::axes(ui::px(22), ui::px(8));
    button_node.border = ui::UiRect::all(ui::px(1));
    button_node.justify_content = ui::JustifyContent::Center;
    EntityCommands button = cmds.spawn(
        button_node, UiButton{}, Carved{is_lit}, ui::BackgroundColor{prompt_look::button_face},
        ui::BorderColor::all(prompt_look::button_border), Name{std::string(label)});
    button.set_parent(row);
    spawn_prompt_text(cmds, button.id(), std::string(label), 18.0f, prompt_look::gold);
    return button;
}

// --- Stacking ---

std::vector<float> stacked_offsets(std::span<const float> heights, float gap) {
    float total = 0.0f;
    for (const float height : heights) {
        total += height;
    }
    // There is one gap fewer than there are panels. The empty case is handled apart because size()
    // - 1 is unsigned and would wrap to a huge number.
    total += gap * static_cast<float>(heights.empty() ? 0 : heights.size() - 1);
    std::vector<float> offsets;
    offsets.reserve(heights.size());
    // The offsets are the panels' centres, measured from the middle of the whole stack. Heights
    // 100 and 60 with a gap of 20 total 180: top starts at -90, the first centre is -40, top moves
    // to 30 and the second centre is 60. A single panel gets 0.
    float top = -total / 2.0f;
    for (const float height : heights) {
        offsets.push_back(top + height / 2.0f);
        top += height + gap;
    }
    return offsets;
}

void stack_prompts(
    Query<Entity, const StackedPrompt&, const Appear&, ui::GlobalZIndex&> roots,
    Query<const Parent&, ui::Node&, const ui::ComputedNode&, With<PromptPanel>> panels) {
    struct Open {
        Entity root;
        std::uint8_t rank = 0;
        float height = 0.0f;
    };
    std::vector<Open> open;
    for (auto [root, stacked, appear, z] : roots) {
        // NOTE: a prompt on its way out leaves its place to the others at once.
        if (appear.shown) {
            open.push_back(Open{root, stacked.rank, 0.0f});
        }
    }
    // Rank decides the order, and the entity's bits settle equal ranks, so such prompts do not
    // swap places from one frame to the next.
    std::ranges::sort(open, [](const Open& a, const Open& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.root.to_bits() < b.root.to_bits();
    });
    // The computed size is multiplied by the inverse scale factor to get the unit of ui::px: 300
    // at a factor of 0.5 counts as 150. An open root without a panel keeps height 0.
    for (auto [parent, node, computed] : panels) {
        for (Open& each : open) {
            if (each.root == parent.entity) {
                each.height = computed.size.y * computed.inverse_scale_factor;
            }
        }
    }
    // From here on open, heights and offsets share their indices, so open must not be reordered.
    std::vector<float> heights;
    for (const Open& each : open) {
        heights.push_back(each.height);
    }
    const std::vector<float> offsets = stacked_offsets(heights, prompt_stack_gap);
    for (auto [root, stacked, appear, z] : roots) {
        const auto at = std::ranges::find(open, root, &Open::root);
        if (at == open.end()) {
            continue;
        }
        // NOTE: the window keys confirm the topmost prompt: the first of the stack.
        const auto place = static_cast<std::size_t>(at - open.begin());
        // With three prompts open, places 0, 1 and 2 get prompt_z + 2, + 1 and + 0.
        z.set_if_neq(ui::GlobalZIndex{prompt_z + static_cast<int>(open.size() - 1 - place)});
    }
    for (auto [parent, node, computed] : panels) {
        const auto at = std::ranges::find(open, parent.entity, &Open::root);
        // The panel of a prompt that is not open goes back to offset 0, while its root keeps the
        // layer it had.
        const float offset =
            at != open.end() ? offsets[static_cast<std::size_t>(at - open.begin())] : 0.0f;
        const ui::Val top = ui::px(std::round(offset));
        // get() reads without marking the node as changed; only a different rounded offset reaches
        // the write and causes new layout work.
        if (node.get().top != top) {
            node->top = top;
        }
    }
}

// --- Writing ---

bool is_under(const Hierarchy& hierarchy, Entity entity, Entity root) {
    // The walk starts at the parent, so an entity does not count as being under itself, and it
    // ends at the null parent of the topmost entity.
    for (Entity at = hierarchy.parent(entity); !at.is_null(); at = hierarchy.parent(at)) {
        if (at == root) {
            return true;
        }
    }
    return false;
}

void set_drain_under(Query<Entity, ui::Node&, With<DrainBar>>& bars, const Hierarchy& hierarchy,
                     Entity root, float percent) {
    const ui::Val width = ui::percent(percent);
    // The query holds the bars of all prompts, so the ancestor check is what confines the write to
    // the prompt under root.
    for (auto [entity, node] : bars) {
        if (is_under(hierarchy, entity, root) && node.get().width != width) {
            node->width = width;
        }
    }
}

float drain_percent(bool is_answered, float remaining, std::chrono::milliseconds window) noexcept {
    // An answer empties the bar at once, whatever time is left; otherwise 5 s of a 20 s window
    // gives 25.
    return is_answered ? 0.0f : drain_fraction(remaining, window) * 100.0f;
}

transform::Visibility button_visibility(bool is_answered) noexcept {
    // Inherited, rather than forced visible, keeps the button hidden while a parent is hidden.
    return transform::Visibility{is_answered ? transform::Visibility::Mode::Hidden
                                             : transform::Visibility::Mode::Inherited};
}

void set_text(Mut<ui::Text>& text, std::string_view value) {
    if (text.get().value != value) {
        text->value = std::string(value);
    }
}

void set_text_colour(Mut<ui::TextColor>& colour, ui::Color value) {
    if (colour.get().color != value) {
        colour->color = value;
    }
}

}  // namespace vornhall::play
