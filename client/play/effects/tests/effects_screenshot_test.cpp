// Spell effects drawn for real under a display, over the scene's fight: the enemy mage (5)
// casts a Frostbolt at the player's warrior (1) with the tick events the scripted arena
// sends for it (the cast, its going off with the bolt's launch, the hit), and the effect
// models are the placeholder art's glowing effects. Three frames at fixed steps: the casting
// glow on the mage, the lit bolt in flight with its trail asked for, and the splash on the
// warrior. Kept in the working folder for a look ("effects_casting.png", "effects_bolt.png",
// "effects_impact.png") and compared with reference pictures.

#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/effects/effects.hpp"
#include "client/play/overlays/trails.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
namespace {
namespace effects_screenshot_test {

using namespace test;
namespace event = protocol::event;

constexpr glm::ivec2 screen_size{960, 540};
constexpr std::uint16_t warrior = 1;
constexpr std::uint16_t mage = 5;
constexpr std::uint32_t projectile = 77;

const std::string casting_model =
    "war3.w3mod/abilities/spells/other/frostbolt/frostboltcasting.mdx";
const std::string bolt_model = "war3.w3mod/abilities/weapons/frostboltmissile/frostboltmissile.mdx";
const std::string splash_model = "war3.w3mod/abilities/spells/other/frostbolt/frostboltimpact.mdx";

class EffectsScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::expected<vornhall::test::TestScreen, std::string> opened =
            vornhall::test::open_test_screen("effects test");
        ASSERT_TRUE(opened.has_value()) << opened.error();
        screen.emplace(std::move(*opened));

        content::Pack pack = scene_pack();
        frostbolt = pack.spell_ids.at("mage.frostbolt");
        pack.spells[frostbolt].projectile_speed = 24.0f;
        s.world().insert_resource(Content{std::make_shared<const content::Pack>(std::move(pack))});
        content::visuals::SpellLook& look =
            s.world().resource<content::visuals::Visuals>().spells[frostbolt];
        content::visuals::Effect glow;
        glow.model = casting_model;
        glow.attach = "hand left";
        glow.scale = 0.8f;
        look.casting = {glow};
        content::visuals::Missile bolt;
        bolt.model = bolt_model;
        bolt.trail = content::visuals::Color{0.45f, 0.78f, 1.0f};
        look.missile = bolt;
        content::visuals::Effect splash;
        splash.model = splash_model;
        splash.scale = 1.4f;
        look.impact = {splash};
        s.app().add_plugins(fx::EffectsPlugin{}, SpellLightPlugin{});

        stage_fight(s, {casting_model, bolt_model, splash_model});
        // NOTE: each effect model is loaded once before the fight, so the effects spawned by
        // the events build in the same frames on every run.
        std::vector<ecs::Entity> warm;
        for (const std::string& path : {casting_model, bolt_model, splash_model}) {
            warm.push_back(
                s.world().spawn(wc3::Wc3Model{path, 1.0f, 1.0f},
                                transform::Visibility{transform::Visibility::Mode::Hidden}));
        }
        ASSERT_TRUE(settle_unit_models(s, warm));
        for (const ecs::Entity entity : warm) {
            ASSERT_TRUE(s.world().has<wc3::ModelInstance>(entity));
            s.world().despawn(entity);
        }
    }
    void send(std::vector<protocol::SimEvent> events) {
        s.world().write_message(client::test::tick_event(0, std::move(events)));
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            s.frame();
        }
    }
    void picture(const std::string& name) {
        render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
        std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
        ASSERT_TRUE(actual.has_value()) << actual.error();
        ASSERT_TRUE(render::write_png(name + ".png", *actual).has_value());
        EXPECT_TRUE(vornhall::test::matches_reference(
            *actual, "client/play/effects/tests/data/" + name + ".png", 10));
    }
    std::vector<ecs::Entity> showing(const std::string& path) {
        std::vector<ecs::Entity> found;
        for (auto [entity, request] : s.world().query<ecs::Entity, const wc3::Wc3Model&>()) {
            if (request.path == path) {
                found.push_back(entity);
            }
        }
        return found;
    }

    std::optional<vornhall::test::TestScreen> screen;
    SceneApp s{SceneApp::Drawing::Extracted};
    content::SpellId frostbolt = 0;
};

TEST_F(EffectsScreenshot, ACastItsLitBoltAndItsImpactMatchTheReferences) {
    send({event::CastStart{mage, frostbolt, warrior, 75}});
    frames(30);
    const std::vector<ecs::Entity> glows = showing(casting_model);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_TRUE(s.world().has<wc3::ModelInstance>(glows[0]));
    EXPECT_EQ(s.world().get<EffectLife>(glows[0])->phase, 1) << "the glow holds its stand";
    picture("effects_casting");

    send({event::CasterEvent<2>{mage, frostbolt, warrior},
          event::Event8{projectile, mage, warrior, frostbolt, std::nullopt, false}});
    frames(6);
    const std::vector<ecs::Entity> bolts = showing(bolt_model);
    ASSERT_EQ(bolts.size(), 1u);
    const fx::Missile* flight = s.world().get<fx::Missile>(bolts[0]);
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(s.world().has<trails::Trail>(bolts[0])) << "it asks for its trail";
    EXPECT_TRUE(s.world().has<SpellLight>(flight->light)) << "and is lit";
    EXPECT_EQ(s.world().get<EffectLife>(glows[0])->phase, 2) << "the glow plays its death";
    picture("effects_bolt");

    send({event::Event9{projectile, warrior}});
    frames(12);
    EXPECT_FALSE(s.world().has<fx::Missile>(bolts[0])) << "landed";
    ASSERT_EQ(showing(splash_model).size(), 1u);
    picture("effects_impact");
}

}  // namespace effects_screenshot_test
}  // namespace
}  // namespace vornhall::play
