#pragma once
// Test support for the world input: the input plugin (and the hover plugin) in a headless app
// over a `MatchFixture` match, with a world camera, unit entities, the pointer and both
// clocks in the test's hands. Keys and buttons go in as the platform layer sends them; the
// orbit camera's clicks and drags are set on `Orbit` directly.
//
//     InputWorld w;
//     w.m.add_unit(2, {10.0f, 0.0f}, 1, test::classes::warrior);
//     w.start();
//     w.look_from({0, 20, 0.01f}, {0, 0, 0});
//     w.tap(input::KeyCode::Tab);
//     EXPECT_EQ(w.res<Target>().unit, 2);

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::test {

class InputWorld {
public:
    /// Frames are 1/60 s unless a test says otherwise (the frame clock takes at most 0.25 s
    /// of a frame).
    static constexpr double frame_seconds = 1.0 / 60.0;

    /// Builds the app over the match the test prepared in `m` (its pack and session move into
    /// the app; `resync` puts later changes of the match in); `options` are the launch options
    /// (none: the app has none).
    void start(std::optional<base::LaunchOptions> options = std::nullopt,
               bool with_session = true) {
        const content::ResolvedBuild hero = m.kit();
        pack_ = std::make_shared<const content::Pack>(std::move(m.pack));
        app_.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{})
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack_})
            .insert_resource(Kit{std::make_shared<const content::ResolvedBuild>(hero)})
            .insert_resource(Settings{})
            .init_resource<Wheel>()
            .init_resource<Target>()
            .init_resource<Focus>()
            .init_resource<UnitEntities>()
            .init_resource<MatchMap>()
            .init_resource<Orbit>()
            .init_resource<Spectating>()
            .init_resource<ui::HoverMap>()
            .insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f})
            .init_resource<online::PlayerIntent>();
        if (options) {
            app_.insert_resource(*options);
        }
        clock_ = &ecs::use_manual_clock(app_);
        add_app_states(app_);
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()));
        app_.add_plugins(InputPlugin{}, HoverPlugin{})
            .add_systems(ecs::OnEnter{InWorld{}}, ground::spawn_aiming_circle);
        if (more_plugins) {
            more_plugins(app_);
        }
        if (with_session) {
            net().session = std::move(m.sync());
        }
        net().clocks.monotonic = [this] { return m.now; };
        go(AppState::Match);
    }

    /// Puts the fixture's match (after changes to `m`) back into the session.
    void resync() {
        m.session = std::move(*net().session);
        net().session = std::move(m.sync());
    }

    void go(AppState state) {
        res<ecs::NextState<AppState>>().set(state);
        frame();
    }

    /// One frame of `seconds`: both clocks move on first.
    void frame(double seconds = frame_seconds) {
        const auto step = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds));
        clock_->advance(step);
        m.advance(seconds);
        app_.update();
    }

    void send(input::InputEvent event) {
        res<input::PendingInput>().events.push_back(std::move(event));
    }
    void down(input::KeyCode code) {
        send(input::KeyboardInput{code, {}, input::ButtonState::Pressed});
    }
    void up(input::KeyCode code) {
        send(input::KeyboardInput{code, {}, input::ButtonState::Released});
    }
    void press(input::MouseButton button) {
        send(input::MouseButtonInput{button, true});
    }
    void release(input::MouseButton button) {
        send(input::MouseButtonInput{button, false});
    }
    /// Presses `code`, runs a frame, lets it go and runs another.
    void tap(input::KeyCode code) {
        down(code);
        frame();
        up(code);
        frame();
    }
    /// Moves the pointer to `at` (physical pixels) and sets whether it is over the interface.
    void point(glm::vec2 at, bool over_interface = false) {
        send(input::CursorMoved{at});
        res<ui::HoverMap>().position = at;
        res<ui::HoverMap>().is_over_interface = over_interface;
    }

    /// Spawns the world camera at `eye` looking at `target`.
    void look_from(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f}) {
        const glm::mat4 placed = render::look_at(eye, target, up);
        transform::Transform at;
        at.translation = eye;
        at.rotation = glm::quat_cast(glm::mat3(placed));
        if (camera_) {
            app_.world().get_mut<transform::Transform>(*camera_).set_if_neq(at);
            return;
        }
        camera_ = app_.world().spawn(WorldCamera{}, render::Camera{}, at);
    }
    /// Where a world point shows on the screen of the camera.
    [[nodiscard]] glm::vec2 screen_of(glm::vec3 point) {
        const auto& at = *app_.world().get<transform::Transform>(*camera_);
        const auto& lens = *app_.world().get<render::Camera>(*camera_);
        return *render::world_to_viewport(lens, at.to_matrix(), glm::ivec2(1280, 720), point);
    }

    /// Shows unit `unit` by an entity with its feet at `feet` (world axes).
    ecs::Entity show_unit(std::uint16_t unit, glm::vec3 feet) {
        transform::Transform at = transform::Transform::from_xyz(feet.x, feet.y, feet.z);
        const ecs::Entity entity =
            app_.world()
                .spawn(ZizorUnit{}, wc3::Wc3Model{"unit.mdx"}, at,
                       transform::GlobalTransform{at.to_matrix()},
                       transform::InheritedVisibility{true});
        res<UnitEntities>().units[unit] = entity;
        return entity;
    }

    template <class T>
    [[nodiscard]] T& res() {
        return app_.world().resource<T>();
    }
    [[nodiscard]] online::NetState& net() { return res<online::NetState>(); }
    [[nodiscard]] online::PlayerIntent& intent() { return res<online::PlayerIntent>(); }
    [[nodiscard]] ecs::App& app() { return app_; }
    [[nodiscard]] ecs::World& world() { return app_.world(); }

    MatchFixture m;
    /// Adds the plugins of the feature under test beside the input (before the first frame).
    std::function<void(ecs::App&)> more_plugins;

private:
    std::shared_ptr<const content::Pack> pack_;
    ecs::ManualClock* clock_ = nullptr;
    std::optional<ecs::Entity> camera_;
    ecs::App app_;
};

}  // namespace vornhall::play::test
