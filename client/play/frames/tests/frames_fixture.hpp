#pragma once
// The unit frames in a headless app on a 1280 × 720 surface: the app states, the interface
// decoration and the frames plugin with an image cache answering from a table, so a test can
// enter and leave the world and read the frame tree and its layout.

#include <functional>
#include <memory>
#include <vector>

#include "engine/app/state.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/frames/tests/layout_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::test {

class FramesApp : public LayoutApp {
public:
    /// `before_start` may add plugins and resources before the first frame.
    explicit FramesApp(const std::function<void(ecs::App&)>& before_start = {}) {
        add_app_states(app);
        add_interface_decoration(app);
        world().insert_resource(IconSource{icons});
        app.insert_non_send_resource(online::make_net_state(nullptr));
        world().init_resource<Target>();
        world().init_resource<Focus>();
        if (before_start) {
            before_start(app);
        }
        app.add_plugins(FramesPlugin{});
        app.update();
    }

    /// Moves to `state` and runs the frame that enters it.
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }

    /// Every entity with `Marker`.
    template <class Marker>
    [[nodiscard]] std::vector<ecs::Entity> all_with() {
        return vornhall::test::entities_with<Marker>(world());
    }
    /// The root of the frame showing `subject` (null when there is none).
    [[nodiscard]] ecs::Entity root_of(FrameSubject subject) {
        for (auto [entity, root] : world().query<ecs::Entity, const FrameRoot&>()) {
            if (root.subject == subject) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// `entity` and everything below it, depth first in child order.
    [[nodiscard]] std::vector<ecs::Entity> subtree(ecs::Entity entity) {
        std::vector<ecs::Entity> found{entity};
        for (ecs::Entity child : children(entity)) {
            for (ecs::Entity below : subtree(child)) {
                found.push_back(below);
            }
        }
        return found;
    }
    /// The entities with `Marker` at or below `entity`, depth first.
    template <class Marker>
    [[nodiscard]] std::vector<ecs::Entity> below(ecs::Entity entity) {
        std::vector<ecs::Entity> found;
        for (ecs::Entity e : subtree(entity)) {
            if (world().has<Marker>(e)) {
                found.push_back(e);
            }
        }
        return found;
    }
    [[nodiscard]] ecs::Entity parent_of(ecs::Entity entity) {
        const ecs::Parent* parent = world().get<ecs::Parent>(entity);
        return parent != nullptr ? parent->entity : ecs::Entity::null();
    }
    [[nodiscard]] bool is_hidden(ecs::Entity entity) {
        const transform::Visibility* shown = world().get<transform::Visibility>(entity);
        return shown != nullptr && shown->mode == transform::Visibility::Mode::Hidden;
    }

    std::shared_ptr<toolkit::test::TableIcons> icons =
        std::make_shared<toolkit::test::TableIcons>();
};

}  // namespace vornhall::play::test
