#pragma once
// A headless world for the movable HUD parts and their editor: the app states in the town,
// the layout plugin, settings, and parts whose laid-out box is either set by hand or laid
// out for real by the UI layer.

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/hud_layout_editor.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::toolkit::test {

/// Counts the frames in which `Settings` changed, as the settings saver sees them: a save
/// whenever the resource changed since the previous check.
struct SettingsSaves {
    int count = 0;
};

inline void count_settings_saves(ecs::Res<settings::Settings> settings,
                                 ecs::ResMut<SettingsSaves> saves) {
    if (settings.is_changed() && !settings.is_added()) {
        ++saves->count;
    }
}

/// The layout plugin in the town, in a window of `window` physical pixels.
class HudWorld : public ::testing::Test {
protected:
    /// `real_layout`: the UI layer lays nodes out and picks; else boxes are set by hand.
    explicit HudWorld(bool real_layout = false) : real_layout_(real_layout) {
        app.add_plugins(ecs::MinimalPlugins{});
        base::add_app_states(app);
        if (real_layout) {
            app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        } else {
            world().init_resource<input::InputState>();
            world().init_resource<ui::UiScale>();
            world().init_resource<ui::UiSurface>();
        }
        world().init_resource<menu::MenuState>();
        app.add_plugins(LayoutPlugin{});
        app.add_systems(ecs::Last, count_settings_saves);
        world().insert_resource(settings::Settings{});
        world().init_resource<SettingsSaves>();
        set_window({1000.0f, 600.0f});
        world().resource<ecs::NextState<base::AppState>>().set(base::AppState::Town);
        frame();
    }

    ecs::World& world() { return app.world(); }
    /// One frame; writes made between frames count as newer than every system's last run.
    void frame() {
        world().increment_change_tick();
        app.update();
        world().increment_change_tick();
        if (!real_layout_) {
            world().resource<input::InputState>().keys.clear();
        }
    }
    void set_window(glm::vec2 size, float ui_scale = 1.0f) {
        world().insert_resource(ui::UiSurface{size, 1.0f});
        world().insert_resource(ui::UiScale{ui_scale});
    }
    void set_editing(bool on) { world().resource<menu::MenuState>().editing_layout = on; }

    /// A part whose laid-out box (UI pixels, centre and size) is set by hand, at UI scale
    /// `ui_scale` (physical pixels are UI pixels times it).
    ecs::Entity spawn_part(settings::HudPart part, glm::vec2 centre, glm::vec2 size,
                           float ui_scale = 1.0f) {
        ui::ComputedNode node;
        node.position = centre * ui_scale;
        node.size = size * ui_scale;
        node.inverse_scale_factor = 1.0f / ui_scale;
        return world().spawn(ui::Node{}, node, HudMovable{part});
    }
    settings::Settings& settings() { return world().resource<settings::Settings>(); }
    Dragged& dragged() { return world().resource<Dragged>(); }
    Picked& picked() { return world().resource<Picked>(); }
    int saves() { return world().resource<SettingsSaves>().count; }
    glm::vec2 translation(ecs::Entity e) {
        const ui::UiTransform* t = world().get<ui::UiTransform>(e);
        return t != nullptr ? glm::vec2(t->translation.x.value, t->translation.y.value)
                            : glm::vec2(-999.0f);
    }
    /// The handle covering `part`, or null.
    ecs::Entity handle_of(settings::HudPart part) {
        for (auto [e, handle] : world().query<ecs::Entity, const EditHandle&>()) {
            if (handle.part == part) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
    std::size_t handle_count() { return world().query<const EditHandle&>().count(); }

    ecs::App app;

private:
    bool real_layout_ = false;
};

}  // namespace vornhall::toolkit::test
