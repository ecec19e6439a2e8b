#pragma once
// Test support for the scene in a whole scripted arena match: the headless app plays a
// scenario over the socket-free outlet, with the content pack the test may have changed, the
// frame clock in step with the network's (1/60 s a frame). The app loads no models, so every
// unit gets the given unit model by hand as soon as it has no instance (new, or swapped to
// another model in the frame before), as the model system would once the model loaded.
// Header-only.
//
//     ScriptedSceneMatch match(pack, scenario);
//     ASSERT_TRUE(match.enter());
//     while (match.frames++ < 3000 && match.app.state() == AppState::Match) {
//         match.step();
//     }

#include <chrono>
#include <memory>
#include <thread>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"

#include "client/art/fixtures.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/pack.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

/// One scripted arena match played by the headless app; see the header comment.
struct ScriptedSceneMatch {
    /// Starts the app in the lobby, connected to `scenario`, showing `pack`'s content.
    ScriptedSceneMatch(std::shared_ptr<content::Pack> pack,
                       std::shared_ptr<const scripted::Scenario> scenario,
                       wc3::ModelAsset unit_model = art::scene_unit_model("unit"))
        : server(std::move(scenario)),
          app(online::test::test_account(), online::test::NetApp::default_options(), false,
              [&](ecs::App& made) { made.insert_resource(net_content(*pack)); }) {
        app.net().connector = server.connector();
        app.app().world().resource<ecs::TimeStep>().fixed = frame_length;
        app.go(AppState::Lobby);
        // NOTE: the scene reads the content the play plugin assembled; it is given the same
        // changed pack the server plays with.
        world().resource<Content>().pack = std::move(pack);
        if (!world().has_resource<asset::Assets<wc3::ModelAsset>>()) {
            world().init_resource<asset::Assets<wc3::ModelAsset>>();
        }
        model = world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(unit_model));
    }

    [[nodiscard]] ecs::World& world() { return app.app().world(); }
    [[nodiscard]] UnitEntities& units() { return world().resource<UnitEntities>(); }
    /// The scene's record of `unit`, which must be shown.
    [[nodiscard]] const ZizorUnit& shown(std::uint16_t unit) {
        return *world().get<ZizorUnit>(units().units.at(unit));
    }

    /// Gives every unit without an instance the unit model, then runs one frame of 1/60 s with
    /// the server stepped to its time.
    void step() {
        for (const auto& [unit, entity] : units().units) {
            if (!world().has<wc3::ModelInstance>(entity)) {
                wc3::ModelInstance instance;
                instance.model = model;
                instance.model_space = world().spawn(ecs::Name{"model space"});
                world().insert(entity, std::move(instance));
            }
        }
        app.advance(frame_length);
        server.step(app.now());
        app.frame();
    }

    /// Steps until the match shows its units (bounded by 20 s of real time), then asks to be
    /// ready. Answers whether the app is in the match.
    [[nodiscard]] bool enter() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (units().units.empty() && std::chrono::steady_clock::now() < until) {
            step();
            // NOTE: past the first 600 frames the loop also gives the network's threads real
            // time to deliver the match.
            if (++frames > 600) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (app.state() != AppState::Match || !app.net().session) {
            return false;
        }
        session::send_ready(*app.net().session);
        return true;
    }

    static constexpr std::chrono::nanoseconds frame_length{16'666'667};

    scripted::LocalServer server;
    online::test::NetApp app;
    asset::Handle<wc3::ModelAsset> model;
    /// Frames run so far.
    int frames = 0;
};

}  // namespace vornhall::play::test
