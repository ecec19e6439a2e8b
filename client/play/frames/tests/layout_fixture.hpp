#pragma once
// A headless app that lays interface nodes out on a 1280 × 720 surface at scale 1, so a
// test can build a tree through a builder and read where its nodes ended up, in logical px.

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::play::test {

class LayoutApp {
public:
    LayoutApp() {
        app.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// Runs `build` with a command queue, applies it and returns what it returned.
    ecs::Entity build(const std::function<ecs::Entity(ecs::Commands&)>& build) {
        ecs::CommandQueue queue;
        ecs::Commands cmds(world(), queue);
        const ecs::Entity made = build(cmds);
        queue.apply(world());
        return made;
    }
    /// Lays out (runs two frames).
    void lay_out() {
        app.update();
        app.update();
    }

    /// The laid-out border box of `entity`.
    [[nodiscard]] ui::Rect rect(ecs::Entity entity) {
        const ui::ComputedNode* node = world().get<ui::ComputedNode>(entity);
        return node != nullptr ? node->rect() : ui::Rect{};
    }
    [[nodiscard]] glm::vec2 size(ecs::Entity entity) {
        const ui::Rect box = rect(entity);
        return box.max - box.min;
    }
    /// The children of `entity`, in order.
    [[nodiscard]] std::vector<ecs::Entity> children(ecs::Entity entity) {
        const ecs::Children* list = world().get<ecs::Children>(entity);
        return list != nullptr ? list->list : std::vector<ecs::Entity>{};
    }

    ecs::App app;
};

}  // namespace vornhall::play::test
