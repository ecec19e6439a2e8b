#pragma once
// A headless app holding the sign-in screen and its real neighbours (input, the UI layer,
// buttons and skins, the application states), with a manual clock and a config folder of
// its own, plus helpers to find the screen's entities and to hold a call open.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/open_url.hpp"
#include "client/base/states.hpp"
#include "client/play/sign_in/sign_in_plugin.hpp"
#include "client/play/sign_in/systems.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::sign_in::testing {

/// Remembers every link it was asked to open.
class RecordingOpener final : public base::LinkOpener {
public:
    std::vector<std::string> opened;
    void open(std::string_view url) override { opened.emplace_back(url); }
};

/// A call that never ends (its sending end is never used).
template <class T>
account::PendingCall<T> endless_call() {
    return account::PendingCall<T>(std::make_shared<account::detail::Slot<T>>());
}

/// The sign-in screen in a headless app. Nothing runs until the first `update`.
struct ScreenApp {
    account::testing::ConfigFolder config;
    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();

    explicit ScreenApp(std::string server = "http://127.0.0.1:9") {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{}, input::InputPlugin{},
                        ui::UiPlugin{});
        base::LaunchOptions options;
        options.server = std::move(server);
        app.insert_resource(options);
        base::add_app_states(app);
        toolkit::add_interface_decoration(app);
        app.add_plugins(toolkit::ButtonPlugin{}, toolkit::SkinPlugin{}, SignInPlugin{});
        app.world().init_resource<render::RenderWorld>();
        app.world().insert_resource(ui::UiSurface{glm::vec2(800.0f, 700.0f), 1.0f});
        app.world().insert_resource(base::Browser{opener});
        clock = &ecs::use_manual_clock(app);
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] SignInScreen& screen() { return app.world().resource<SignInScreen>(); }
    /// Change-detected access, so the presentation systems see the write.
    [[nodiscard]] SignInScreen& change_screen() {
        return *app.world().resource_mut<SignInScreen>();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            app.update();
        }
    }
    /// Steps one frame, then on while the stored session is being read (off the frame loop),
    /// so the screen stands where the read leaves it: Idle, or a restore under way.
    void step_past_loading() {
        step();
        while (std::holds_alternative<Loading>(screen().status) ||
               std::holds_alternative<LoadingGuest>(screen().status)) {
            account::wait_for_session_files();
            step();
        }
    }
    [[nodiscard]] base::AppState state() {
        return app.world().resource<ecs::State<base::AppState>>().get();
    }
    void request(base::AppState state) {
        app.world().resource<ecs::NextState<base::AppState>>().set(state);
    }
    [[nodiscard]] ecs::Entity named(std::string_view name) {
        return ecs::find_named(app.world(), name);
    }
    /// The single entity with marker `M`.
    template <class M>
    [[nodiscard]] ecs::Entity single() {
        return app.world().query<ecs::Entity, ecs::With<M>>().single();
    }
    /// How many entities carry marker `M`.
    template <class M>
    [[nodiscard]] std::size_t count() {
        std::size_t n = 0;
        for ([[maybe_unused]] ecs::Entity e : app.world().query<ecs::Entity, ecs::With<M>>()) {
            ++n;
        }
        return n;
    }
    /// The text of the single entity with marker `M`.
    template <class M>
    [[nodiscard]] std::string text_of() {
        return app.world().get<ui::Text>(single<M>())->value;
    }
    [[nodiscard]] bool is_displayed(ecs::Entity e) {
        return app.world().get<ui::Node>(e)->display != ui::Display::None;
    }
    [[nodiscard]] bool is_hidden(ecs::Entity e) {
        return app.world().get<transform::Visibility>(e)->mode ==
               transform::Visibility::Mode::Hidden;
    }
    /// The field entity of a kind.
    [[nodiscard]] ecs::Entity field(Field kind) {
        for (auto [e, f] : app.world().query<ecs::Entity, const Field&>()) {
            if (f == kind) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
    /// Types into a text input or sets a secret field's text directly.
    void fill(Field kind, std::string text) {
        const ecs::Entity e = field(kind);
        if (ecs::Mut<ui::TextInput> input = app.world().get_mut<ui::TextInput>(e)) {
            input->value = std::move(text);
        } else if (ecs::Mut<Secret> secret = app.world().get_mut<Secret>(e)) {
            secret->text = std::move(text);
        }
    }
    /// Clicks a button the way the toolkit reports it.
    void click(ecs::Entity button) { app.world().trigger_target(toolkit::Clicked{}, button); }
};

}  // namespace vornhall::sign_in::testing
