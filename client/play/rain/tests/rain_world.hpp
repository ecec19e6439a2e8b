#pragma once
// The rain's fixture: a headless app in the town with frames of exactly 1/60 s, a manual
// clock, the settings, launch options, a render world with baked ground materials added on
// demand, no game session until `open_session`, and the rain plugin.
//
//     RainWorld w;
//     w.options().rain = 1.0f;
//     w.frames(60);

#include <chrono>

#include "engine/app/state.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::rain::testing {

class RainWorld {
public:
    explicit RainWorld(AppState state = AppState::Town) {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        clock->set_wall(ecs::WallTime{} + std::chrono::seconds(2 * 600 + 300));
        app.insert_resource(ecs::TimeStep{std::chrono::nanoseconds(16'666'667)});
        add_app_states(app);
        app.insert_resource(Settings{})
            .insert_resource(base::LaunchOptions{})
            .init_resource<render::RenderWorld>()
            .init_resource<scenery::BakedSurfaces>()
            .init_resource<online::NetState>()
            .add_plugins(RainPlugin{});
        go(AppState::Lobby);
        go(state);
    }
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app.update();
        }
    }
    /// Adds a dry material to the baked ground.
    render::Handle<render::StandardMaterial> baked_material() {
        const auto handle = render_world().materials.add(render::StandardMaterial{});
        app.world().resource<scenery::BakedSurfaces>().materials.push_back(handle);
        return handle;
    }
    /// Gives the net state a session (with no floors).
    void open_session() { app.world().resource<online::NetState>().session.emplace(); }
    ecs::Entity spawn_camera(glm::vec3 at, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        placed.rotation = rotation;
        return app.world().spawn(WorldCamera{}, placed);
    }

    const render::StandardMaterial& material(render::Handle<render::StandardMaterial> h) {
        return *render_world().materials.get(h);
    }
    std::uint64_t revision(render::Handle<render::StandardMaterial> h) {
        return render_world().materials.revision(h);
    }
    render::RenderWorld& render_world() { return app.world().resource<render::RenderWorld>(); }
    Weather& weather() { return app.world().resource<Weather>(); }
    Raining& raining() { return app.world().resource<Raining>(); }
    Settings& settings() { return app.world().resource<Settings>(); }
    base::LaunchOptions& options() { return app.world().resource<base::LaunchOptions>(); }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

}  // namespace vornhall::play::rain::testing
