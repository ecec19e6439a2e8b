// Bows and flinches in a whole scripted arena match, through the headless app over the
// socket-free outlet: the server's emote line makes the speaking priest bow, and the rogue's
// heavy melee hit flinches the player's hunter when the rogue's swing lands, not before. The
// app loads no models, so every unit gets the scene's unit model by hand.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"

#include "client/art/fixtures.hpp"
#include "client/play/flinch.hpp"
#include "client/play/gesture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared.hpp"
#include "client/src/net/tests/net_fixture.hpp"
#include "client/wc3/records.hpp"
#include "content/pack/build.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t hunter = 1, priest = 2, rogue = 4;

TEST(BowFlinchMatch, AnEmoteLineBowsItsSpeakerAndAHeavyBlowFlinchesOnImpact) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    auto pack = std::make_shared<content::Pack>(std::move(*built));

    scripted::ArenaOptions options;
    options.preparation = 60;
    const std::uint64_t g = options.preparation;
    protocol::ChatLine bow_line;
    bow_line.channel = protocol::ChatChannel::Plain;
    bow_line.sender = "Priest";
    bow_line.speaker_unit = priest;
    bow_line.text = "bows";
    // NOTE: the hunter has 4800 health: a quarter of it flinches fully.
    const std::shared_ptr<const scripted::Scenario> scenario =
        *scripted::arena_scenario(pack, options)
             .send(20, protocol::ServerMessage{bow_line})
             .damage(g + 40, rogue, hunter, 1200, std::nullopt)
             .build();
    scripted::LocalServer server(scenario);
    online::test::NetApp app(online::test::test_account(), online::test::NetApp::default_options(),
                             false,
                             [&](ecs::App& made) { made.insert_resource(net_content(*pack)); });
    app.net().connector = server.connector();
    // NOTE: the frame clock keeps step with the network's.
    app.app().world().resource<ecs::TimeStep>().fixed = 16'666'667ns;
    app.go(AppState::Lobby);
    ecs::World& world = app.app().world();
    world.resource<Content>().pack = pack;
    if (!world.has_resource<asset::Assets<wc3::ModelAsset>>()) {
        world.init_resource<asset::Assets<wc3::ModelAsset>>();
    }
    const asset::Handle<wc3::ModelAsset> model =
        world.resource<asset::Assets<wc3::ModelAsset>>().add(art::scene_unit_model("unit"));
    const auto units = [&]() -> UnitEntities& { return world.resource<UnitEntities>(); };
    const auto step = [&] {
        for (const auto& [unit, entity] : units().units) {
            if (!world.has<wc3::ModelInstance>(entity)) {
                wc3::ModelInstance instance;
                instance.model = model;
                instance.model_space = world.spawn(ecs::Name{"model space"});
                world.insert(entity, std::move(instance));
            }
        }
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
    };

    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (units().units.empty() && std::chrono::steady_clock::now() < until) {
        step();
        if (++frames > 600) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ASSERT_EQ(app.state(), AppState::Match);
    session::send_ready(*app.net().session);

    bool bowed = false;
    std::optional<int> swung_at;
    std::optional<int> flinched_at;
    while (frames++ < 3000 && app.state() == AppState::Match && !flinched_at) {
        step();
        if (units().units.empty()) {
            continue;
        }
        const ecs::Entity cleric = units().units.at(priest);
        if (const Gesture* bow = world.get<Gesture>(cleric); bow != nullptr && !bowed) {
            bowed = true;
            EXPECT_EQ(bow->pose, BOW);
            EXPECT_NE(world.get<wc3::Bend>(cleric), nullptr);
        }
        const Blows& blows = world.resource<Blows>();
        if (!swung_at && blows.at.contains(rogue)) {
            swung_at = frames;
            EXPECT_EQ(world.get<Flinch>(units().units.at(hunter)), nullptr)
                << "no flinch before the blow lands";
        }
        if (swung_at && world.get<Flinch>(units().units.at(hunter)) != nullptr) {
            flinched_at = frames;
            EXPECT_GT(world.get<Flinch>(units().units.at(hunter))->strength, 0.99f);
        }
    }
    EXPECT_TRUE(bowed) << "the priest bowed on its emote line";
    ASSERT_TRUE(swung_at.has_value()) << "the rogue's swing recorded its blow";
    ASSERT_TRUE(flinched_at.has_value()) << "the hunter flinched";
    // The blow lands 150 ms into the swing: nine frames of 1/60 s.
    EXPECT_NEAR(*flinched_at - *swung_at, 9, 1);
}

}  // namespace
}  // namespace vornhall::play
