#pragma once
// The viewer's plugin in a headless app: the frame clock by hand, keys and wheel injected
// straight into the input state, models "loaded" by giving a hero an instance of a small
// model asset. The form looks start built (empty) unless a test asks for the real build.

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_world.hpp"

#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer::test {

/// A model asset named `name` with one sequence per entry of `sequences`.
[[nodiscard]] inline wc3::ModelAsset model_with(std::string name,
                                                std::vector<std::string> sequences) {
    wc3::ModelAsset model;
    model.name = std::move(name);
    for (std::string& sequence : sequences) {
        wc3::Sequence s;
        s.name = std::move(sequence);
        s.end = 1000;
        s.looping = true;
        model.sequences.push_back(std::move(s));
    }
    return model;
}

class ViewerApp {
public:
    /// The app before its first frame; `build_looks` leaves the form looks to be built.
    explicit ViewerApp(bool build_looks = false) {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        app.init_resource<input::InputState>();
        app.init_resource<render::RenderWorld>();
        app.init_resource<asset::Assets<wc3::ModelAsset>>();
        if (!build_looks) {
            app.insert_resource(FormLook{.shown = std::nullopt, .looks = std::vector<Look>{}});
        }
        app.add_plugins(ViewerPlugin{});
    }

    /// One frame of `dt` with `keys` just pressed and the wheel moved by `wheel` lines.
    void frame(std::initializer_list<input::KeyCode> keys = {},
               std::chrono::nanoseconds dt = std::chrono::milliseconds(16), float wheel = 0.0f) {
        input::InputState& input = world().resource<input::InputState>();
        input.keys.pressed_this_frame.assign(keys.begin(), keys.end());
        input.scroll.lines.y = wheel;
        clock->advance(dt);
        app.update();
        input::InputState& after = world().resource<input::InputState>();
        after.keys.pressed_this_frame.clear();
        after.scroll = {};
    }
    /// A frame of 1/60 s.
    void frame_60(std::initializer_list<input::KeyCode> keys = {}) {
        frame(keys, std::chrono::nanoseconds(16'666'667));
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    template <class T>
    [[nodiscard]] T& res() {
        return world().resource<T>();
    }

    /// Entities with `C`, in query order.
    template <class C>
    [[nodiscard]] std::vector<ecs::Entity> with() {
        std::vector<ecs::Entity> out;
        for (auto [entity, c] : world().query<ecs::Entity, const C&>()) {
            out.push_back(entity);
        }
        return out;
    }
    /// The roster hero at `index`; null when there is none.
    [[nodiscard]] ecs::Entity hero(std::uint64_t index) {
        for (auto [entity, displayed] : world().query<ecs::Entity, const Displayed&>()) {
            if (displayed.index == index) {
                return entity;
            }
        }
        return ecs::Entity{};
    }
    /// Gives `entity` an instance of `model`, as the model plugin would once it loaded.
    void load(ecs::Entity entity, wc3::ModelAsset model) {
        wc3::ModelInstance instance;
        instance.model = res<asset::Assets<wc3::ModelAsset>>().add(std::move(model));
        world().insert(entity, std::move(instance));
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

}  // namespace vornhall::viewer::test
