// The curtain through the whole client against the scripted arena: entering the match raises
// it with "Preparing the arena…" and fills its team row with both sides of the 2v2 once the
// roster comes; it lifts with the ready line 1.5 s after the teams appeared, once the units'
// models and the scenery's camera blockers are done, and the sound's fade and preloading
// follow it.

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/warm_up/curtain/curtain.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace scripted_curtain_test {

using namespace vornhall::ecs;

/// The headless client has no model files: every model request still loading is given up,
/// which the curtain counts as done, as it does a missing file.
void give_up_models(World& world) {
    std::vector<Entity> loading;
    for (auto [entity, request] :
         world.query<Entity, const wc3::Wc3Model&, Without<wc3::ModelInstance>,
                     Without<wc3::FailedModel>>()) {
        loading.push_back(entity);
    }
    for (const Entity entity : loading) {
        world.insert(entity, wc3::FailedModel{});
    }
}

/// The team row: the seats of each column and "vs" between them, as "2 vs 2".
std::string team_line(World& world) {
    std::string line;
    for (auto [row, teams] : world.query<Entity, const CurtainTeams&>()) {
        for (const Entity child : world.children_of(row)) {
            if (const ui::Text* text = world.get<ui::Text>(child)) {
                line += " " + text->value + " ";
            } else {
                line += std::to_string(world.children_of(child).size());
            }
        }
    }
    return line;
}

TEST(ScriptedCurtain, ShowsBothTeamsAndLiftsWithTheReadyLine) {
    LogCapture logs;
    online::test::ScriptedClient c(online::test::stock_arena(600), [](App& made) {
        made.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        toolkit::test::load_manifest(made.world(), wc3::ManifestAsset{});
    });
    ASSERT_TRUE(c.enter_match());
    World& world = c.world();
    const auto curtain = [&]() -> std::optional<Entity> {
        for (auto [entity, marker] : world.query<Entity, const Curtain&>()) {
            return entity;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(curtain().has_value());
    for (auto [marker, text] : world.query<const CurtainLine&, const ui::Text&>()) {
        EXPECT_EQ(text.value, arena_status);
    }
    EXPECT_TRUE(world.resource<wc3::LoadingFade>().fading_out);

    ASSERT_TRUE(c.play_until([&] { return team_line(world) == "2 vs 2"; }, 600))
        << team_line(world);
    const std::optional<float> teams_at = world.get<Curtain>(*curtain())->teams_at;
    ASSERT_TRUE(teams_at.has_value());
    // NOTE: the arena's scenery is built by the scenery feature; here one blocker stands in.
    world.spawn(scenery::BlocksCamera{});
    ASSERT_TRUE(c.play_until(
        [&] {
            give_up_models(world);
            return !curtain().has_value();
        },
        600));
    const float lifted = static_cast<float>(world.resource<RealTime>().elapsed_secs());
    EXPECT_GE(lifted - *teams_at, teams_hold_seconds - 0.02f);
    EXPECT_EQ(logs.count("the match is ready to show after"), 1) << logs.text();
    EXPECT_EQ(logs.count("though it isn't ready"), 0);
    EXPECT_TRUE(world.resource<wc3::PreloadSounds>().enabled);
    c.step();
    EXPECT_FALSE(world.resource<wc3::LoadingFade>().fading_out);
    ASSERT_TRUE(c.play_until(
        [&] { return find_named(world, "curtain") == Entity::null(); },
        60))
        << "the faded curtain goes";
}

}  // namespace scripted_curtain_test
}  // namespace
}  // namespace vornhall::play::warm_up
