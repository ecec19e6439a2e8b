// The scene's animation in a whole scripted arena match, through the headless app over the
// socket-free outlet: a rogue's melee swing starts its attack clip and records its blow in the
// frame it arrives, a bear form (given a model here) swaps the priest's model, and the
// winners stand in their victory stance once the match is over. The app loads no models, so
// the test gives every unit the scene's unit model (with a victory stance) by hand, also in
// place of the bear's.

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/play/net_content.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared.hpp"
#include "client/src/net/tests/net_fixture.hpp"
#include "client/wc3/records.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view bear_model = "war3.w3mod/units/creeps/grizzlybear/grizzlybear.mdx";
constexpr std::uint16_t hunter = 1, priest = 2, rogue = 4, wolf = 5;

TEST(SceneCombat, SwingsBlowFormsAndVictoryInAScriptedMatch) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    auto pack = std::make_shared<content::Pack>(std::move(*built));
    const std::optional<content::AuraId> bear = content::find_aura_by_name(*pack, "druid.bear_form");
    ASSERT_TRUE(bear.has_value());
    pack->auras[*bear].model = std::string(bear_model);

    scripted::ArenaOptions options;
    options.preparation = 60;
    const std::uint64_t g = options.preparation;
    const std::shared_ptr<const scripted::Scenario> scenario =
        *scripted::arena_scenario(pack, options)
             .damage(g + 40, rogue, hunter, 30, std::nullopt)
             .aura(g + 50, priest, "druid.bear_form", priest)
             .combat(g + 185, false)
             .build();
    scripted::LocalServer server(scenario);
    online::test::NetApp app(online::test::test_account(), online::test::NetApp::default_options(),
                             false, [&](ecs::App& made) {
                                 made.insert_resource(net_content(*pack));
                             });
    app.net().connector = server.connector();
    app.go(AppState::Lobby);
    ecs::World& world = app.app().world();
    // NOTE: the scene reads the content the play plugin assembled; it is given the same
    // changed pack the server plays with.
    world.resource<Content>().pack = pack;
    if (!world.has_resource<asset::Assets<wc3::ModelAsset>>()) {
        world.init_resource<asset::Assets<wc3::ModelAsset>>();
    }
    wc3::ModelAsset unit_model = art::scene_unit_model("unit");
    wc3::Sequence victory;
    victory.name = "Stand Victory";
    victory.start = 20000;
    victory.end = 21000;
    victory.looping = true;
    unit_model.sequences.push_back(victory);
    const asset::Handle<wc3::ModelAsset> model =
        world.resource<asset::Assets<wc3::ModelAsset>>().add(std::move(unit_model));
    const auto units = [&]() -> UnitEntities& { return world.resource<UnitEntities>(); };
    const auto shown = [&](std::uint16_t unit) -> const ZizorUnit& {
        return *world.get<ZizorUnit>(units().units.at(unit));
    };
    // NOTE: a unit without an instance (new, or swapped to another model in the frame before)
    // gets one before the next frame, as the model system would once the model loaded.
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

    bool swung = false;
    bool swapped = false;
    bool cheered = false;
    while (frames++ < 6000 && app.state() == AppState::Match && !cheered) {
        step();
        if (units().units.empty()) {
            continue;
        }
        const Blows& blows = world.resource<Blows>();
        if (const auto blow = blows.at.find(rogue); blow != blows.at.end() && !swung) {
            swung = true;
            const ZizorUnit& attacker = shown(rogue);
            ASSERT_TRUE(attacker.clip.has_value());
            EXPECT_EQ(attacker.clip->kind, AnimKind::Attack);
            EXPECT_EQ(blow->second, attacker.clip->start + 150ms);
            EXPECT_TRUE(attacker.last_swing_at.has_value());
        }
        const ecs::Entity cleric = units().units.at(priest);
        if (!swapped && world.get<wc3::Wc3Model>(cleric)->path == bear_model) {
            swapped = true;
            EXPECT_TRUE(shown(priest).morphed);
            EXPECT_TRUE(world.has<Outgoing>(cleric)) << "the old model stays until the bear shows";
        }
        cheered = shown(hunter).shown_kind == static_cast<std::uint8_t>(AnimKind::Victory);
    }
    EXPECT_TRUE(swung) << "the rogue's swing recorded its blow";
    EXPECT_TRUE(swapped) << "the bear form swapped the priest's model";
    ASSERT_TRUE(cheered) << "the winning hunter cheers";
    // Victory for the winning team only, and not for the dead.
    step();
    EXPECT_EQ(shown(wolf).shown_kind, static_cast<std::uint8_t>(AnimKind::Victory));
    EXPECT_EQ(shown(priest).shown_kind, static_cast<std::uint8_t>(AnimKind::Victory));
    EXPECT_EQ(shown(3).shown_kind, static_cast<std::uint8_t>(AnimKind::Stand));
    EXPECT_EQ(shown(rogue).shown_kind, static_cast<std::uint8_t>(AnimKind::Death));
}

}  // namespace
}  // namespace vornhall::play
