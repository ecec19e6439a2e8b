#include "client/play/shared/bar_gloss.hpp"

#include <numbers>

namespace vornhall::play {

using namespace vornhall::ecs;

FullNode new_full_node() {
    FullNode gloss;
    gloss.node = full_size_node();
    gloss.node.border = ui::UiRect{ui::px(0), ui::px(0), ui::px(1), ui::px(0)};
    gloss.border = ui::BorderColor::all(gloss::edge);
    ui::Gradient sheen;
    sheen.kind = ui::Gradient::Kind::Linear;
    sheen.angle = std::numbers::pi_v<float>;
    sheen.color_space = ui::InterpolationColorSpace::Oklab;
    sheen.stops = {
        ui::ColorStop{ui::srgba(1.0f, 1.0f, 1.0f, 0.28f), 0.0f, 0.5f},
        ui::ColorStop{ui::srgba(1.0f, 1.0f, 1.0f, 0.0f), 0.38f, 0.5f},
        ui::ColorStop{ui::srgba(0.0f, 0.0f, 0.0f, 0.0f), 0.70f, 0.5f},
        ui::ColorStop{ui::srgba(0.0f, 0.0f, 0.0f, 0.22f), 1.0f, 0.5f},
    };
    gloss.gradient.gradients = {sheen};
    return gloss;
}

Entity spawn_full_node(ChildSpawner parent) {
    FullNode gloss = new_full_node();
    return parent.cmds
        .spawn(std::move(gloss.node), gloss.border, std::move(gloss.gradient), gloss.pickable)
        .set_parent(parent.entity)
        .id();
}

Entity spawn_bar_trail(ChildSpawner parent) {
    ui::Node node = full_size_node();
    node.width = ui::percent(0);
    return parent.cmds
        .spawn(node, ui::BackgroundColor{gloss::trail}, ui::Pickable::ignore())
        .set_parent(parent.entity)
        .id();
}

}  // namespace vornhall::play
