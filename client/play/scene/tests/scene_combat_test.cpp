// The scene's animation in a whole scripted arena match, through the headless app over the
// socket-free outlet: a rogue's melee swing starts its attack clip and records its blow in the
// frame it arrives, a bear form (given a model of its own here) swaps the priest's model, and
// the winners stand in their victory stance once the match is over, but for one still in an
// alternate form. The app loads no models, so the test gives every unit the scene's unit model
// (with a victory stance) by hand, also in place of the bear's; the bear's shape is the
// built-in visuals' own.

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scene/tests/scripted_scene_match.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {
namespace scene_combat_test {

using namespace std::chrono_literals;

constexpr std::string_view bear_model = "war3.w3mod/units/creeps/grizzlybear/grizzlybear.mdx";
constexpr std::uint16_t hunter = 1, priest = 2, rogue = 4, wolf = 5;

TEST(SceneCombat, SwingsBlowFormsAndVictoryInAScriptedMatch) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    auto pack = std::make_shared<content::Pack>(std::move(*built));
    const std::optional<content::AuraId> bear =
        content::find_aura_by_name(*pack, "druid.bear_form");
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
    wc3::ModelAsset unit_model = art::scene_unit_model("unit");
    wc3::Sequence victory;
    victory.name = "Stand Victory";
    victory.start = 20000;
    victory.end = 21000;
    victory.looping = true;
    unit_model.sequences.push_back(victory);
    test::ScriptedSceneMatch match(pack, scenario, std::move(unit_model));
    ASSERT_TRUE(match.enter());
    ecs::World& world = match.world();
    const auto units = [&]() -> UnitEntities& { return match.units(); };
    const auto shown = [&](std::uint16_t unit) -> const ZizorUnit& { return match.shown(unit); };

    bool swung = false;
    bool swapped = false;
    bool cheered = false;
    while (match.frames++ < 6000 && match.app.state() == AppState::Match && !cheered) {
        match.step();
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
    // Victory for the winning team only, and not for the dead; the priest is still a bear,
    // whose shape plays its model's alternate self, and an alternate form has no victory stance.
    match.step();
    EXPECT_EQ(shown(wolf).shown_kind, static_cast<std::uint8_t>(AnimKind::Victory));
    EXPECT_TRUE(shown(priest).morphed && shown(priest).alternate);
    EXPECT_EQ(shown(priest).shown_kind, static_cast<std::uint8_t>(AnimKind::Stand));
    EXPECT_EQ(shown(3).shown_kind, static_cast<std::uint8_t>(AnimKind::Stand));
    EXPECT_EQ(shown(rogue).shown_kind, static_cast<std::uint8_t>(AnimKind::Death));
}

}  // namespace scene_combat_test
}  // namespace
}  // namespace vornhall::play
