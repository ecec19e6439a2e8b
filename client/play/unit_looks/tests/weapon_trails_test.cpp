// Weapon trails: which units get ribbons and on which nodes, the tips sampled while an
// attack plays and aged out after 0.15 s, and the smoothed, fading strip built from them.

#include "client/play/unit_looks/weapon_trails.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/render_world.hpp"

#include "client/art/builders.hpp"
#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace weapon_trails_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;
namespace classes = play::test::classes;

/// A blade on its own bone and a "Weapon Ref" point on the right hand. The blade's two
/// farthest vertices lie 30 units from its pivot, the upper one first.
wc3::ModelAsset blade_model(wc3::FilterMode filter = wc3::FilterMode::None) {
    wc3::ModelAsset model;
    model.name = "bladed.mdx";
    model.nodes = {art::bone("Bone_Root", std::nullopt, {0.0f, 0.0f, 0.0f}),
                   art::bone("Blade_Base", 0, {0.0f, 0.0f, 10.0f}),
                   art::bone("Hand Right", 0, {0.0f, 5.0f, 10.0f}),
                   art::bone("Weapon Ref", 2, {0.0f, 5.0f, 10.0f}, wc3::NodeKind::Attachment)};
    model.attachments.push_back({3, "", 0, std::nullopt});
    model.materials.push_back(art::single_layer(0, filter));
    wc3::Geoset blade;
    blade.positions = {{0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, -20.0f}};
    blade.joints = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    blade.weights = {{255, 0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}};
    blade.indices = {0, 1, 2};
    model.geosets.push_back(blade);
    for (const auto& [name, start] : {std::pair{"Stand", 0u}, std::pair{"Attack - 2", 1100u},
                                      std::pair{"Walk", 2200u}}) {
        wc3::Sequence sequence;
        sequence.name = name;
        sequence.start = start;
        sequence.end = start + 1000;
        sequence.looping = true;
        model.sequences.push_back(sequence);
    }
    return model;
}

class WeaponTrails : public ::testing::Test {
protected:
    void SetUp() override {
        f.app.init_resource<render::RenderWorld>().init_resource<Settings>();
        f.app.add_plugins(WeaponTrailsPlugin{});
        content::visuals::WeaponTrail trail;
        trail.color = {1.0f, 0.85f, 0.45f};
        trail.weapons = {"blade_base", " stand_blade_L"};
        f.visuals.classes[classes::knight].trail = trail;
        content::visuals::WeaponTrail unnamed;
        unnamed.color = {0.5f, 0.8f, 1.0f};
        f.visuals.classes[classes::mage].trail = unnamed;
        f.add_unit(enemy, {5.0f, 0.0f, 0.0f}, 1, classes::knight);
        f.app.insert_resource(TimeStep{
            std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 60))});
    }
    /// Gives the unit's entity a built instance of `model`, posed at rest, playing `sequence`.
    Entity arm(std::uint16_t unit, wc3::ModelAsset model, std::uint64_t sequence = 0) {
        const Entity entity = f.unit_entity(unit);
        const Entity space = f.app.world().spawn(transform::GlobalTransform{glm::mat4(1.0f)});
        wc3::ModelInstance instance;
        instance.model = f.app.world().resource<asset::Assets<wc3::ModelAsset>>().add(model);
        instance.model_space = space;
        instance.poses.assign(model.nodes.size(), glm::mat4(1.0f));
        wc3::Wc3Animation animation;
        animation.sequence = sequence;
        f.app.world().insert(entity, std::move(instance), animation,
                             transform::InheritedVisibility{});
        return entity;
    }
    std::vector<Entity> ribbons() { return f.named("weapon trail"); }
    const Ribbon& ribbon(Entity e) { return *f.get<Ribbon>(e); }
    const render::Mesh& mesh(Entity e) {
        return *f.app.world().resource<render::RenderWorld>().meshes.get(ribbon(e).mesh);
    }
    transform::Visibility::Mode shown(Entity e) { return f.get<transform::Visibility>(e)->mode; }

    fx::test::EffectsFixture f;
};

TEST_F(WeaponTrails, NamesMatchIgnoringCaseAndBlanksAndTheSearchRunsOnce) {
    f.start();
    arm(enemy, blade_model());
    f.frames(3);
    const std::vector<Entity> made = ribbons();
    ASSERT_EQ(made.size(), 1u);
    const Ribbon& found = ribbon(made[0]);
    EXPECT_EQ(found.wielder, f.unit_entity(enemy));
    EXPECT_EQ(found.weapon.node, 1u);
    // The first of two equally far vertices is the tip.
    EXPECT_EQ(found.weapon.tip, glm::vec3(0.0f, 0.0f, 40.0f));
    EXPECT_EQ(found.color, render::srgb_color(1.0f, 0.85f, 0.45f, 1.0f));
    EXPECT_EQ(shown(made[0]), transform::Visibility::Mode::Hidden);
    f.frames(3);
    EXPECT_EQ(ribbons(), made);

    // A new model replaces the ribbons.
    arm(enemy, blade_model());
    f.frames(2);
    ASSERT_EQ(ribbons().size(), 1u);
    EXPECT_NE(ribbons()[0], made[0]);
}

TEST_F(WeaponTrails, ARibbonIsHiddenFromTheFrameItIsMadeSoNoEmptyMeshIsDrawn) {
    f.start();
    arm(enemy, blade_model());
    // NOTE: the ribbon is made after the frame's visibility was propagated; drawn by the
    // default it would hand the renderer its mesh before it has any vertices.
    f.frames(1);
    const std::vector<Entity> made = ribbons();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(mesh(made[0]).positions.empty());
    EXPECT_FALSE(f.get<transform::InheritedVisibility>(made[0])->visible);
}

TEST_F(WeaponTrails, AModelWithoutAUsableWeaponIsWarnedOfOnceAndGetsNoRibbon) {
    struct Case {
        const char* what;
        content::ClassId hero;
        wc3::FilterMode filter;
        const char* warning;
    };
    const Case cases[] = {
        {"the weapon point hangs from a hand", classes::mage, wc3::FilterMode::None,
         "no weapon to trail on \"bladed.mdx\" (weapons [])"},
        {"the blade is additive", classes::knight, wc3::FilterMode::Additive,
         "no weapon to trail on \"bladed.mdx\" (weapons [\"blade_base\", \" stand_blade_L\"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr std::uint16_t bearer = 5;
        fx::test::EffectsFixture fresh;
        fresh.visuals = f.visuals;
        fresh.app.init_resource<render::RenderWorld>().init_resource<Settings>();
        fresh.app.add_plugins(WeaponTrailsPlugin{});
        fresh.add_unit(bearer, {5.0f, 0.0f, 0.0f}, 1, c.hero);
        LogCapture logs;
        fresh.start();
        const Entity entity = fresh.unit_entity(bearer);
        wc3::ModelInstance instance;
        instance.model =
            fresh.app.world().resource<asset::Assets<wc3::ModelAsset>>().add(blade_model(c.filter));
        fresh.app.world().insert(entity, std::move(instance), wc3::Wc3Animation{},
                                 transform::InheritedVisibility{});
        fresh.frames(4);
        EXPECT_TRUE(fresh.named("weapon trail").empty());
        EXPECT_EQ(logs.count(c.warning), 1) << logs.text();
        EXPECT_TRUE(fresh.app.world().resource<Wielders>().units.contains(entity));
    }
}

TEST_F(WeaponTrails, ASwingKeepsOnlyItsNewestSamplesAndAStopLetsThemAgeAway) {
    f.start();
    const Entity unit = arm(enemy, blade_model(), 1);
    f.frame();
    const Entity trail = ribbons().at(0);
    std::size_t most = 0;
    for (int i = 0; i < 120; ++i) {
        f.frame();
        most = std::max(most, ribbon(trail).samples.size());
        const float now = static_cast<float>(f.app.world().resource<Time>().elapsed_secs());
        for (const RibbonSample& sample : ribbon(trail).samples) {
            ASSERT_LE(now - sample.time, sample_life + 1e-4f);
        }
    }
    EXPECT_GE(most, 9u);
    EXPECT_LE(most, 10u);
    // The strip covers the outer 55 % of the blade, pivot (0, 0, 10) to tip (0, 0, 40).
    const RibbonSample& newest = ribbon(trail).samples.back();
    EXPECT_NEAR(newest.outer.z, 40.0f, 1e-5f);
    EXPECT_NEAR(newest.inner.z, 0.55f * 10.0f + 0.45f * 40.0f, 1e-4f);
    EXPECT_EQ(shown(trail), transform::Visibility::Mode::Inherited);
    const std::size_t points = 4 * (ribbon(trail).samples.size() - 1) + 1;
    EXPECT_EQ(mesh(trail).positions.size(), 2 * points);

    f.app.world().get_mut<wc3::Wc3Animation>(unit)->sequence = 0;
    f.frames(12);
    EXPECT_TRUE(ribbon(trail).samples.empty());
    EXPECT_EQ(shown(trail), transform::Visibility::Mode::Hidden);
}

TEST_F(WeaponTrails, AnAttackFadingOutStillSwingsWhileItsWeightIsAboveHalf) {
    f.start();
    const Entity unit = arm(enemy, blade_model(), 2);
    f.frame();
    const Entity trail = ribbons().at(0);
    wc3::Wc3Animation& animation = *f.app.world().get_mut<wc3::Wc3Animation>(unit);
    animation.fade = wc3::Fade::FadingOut;
    animation.fade_from.sequence = 1;
    animation.fade_length = 1.0e6f;
    animation.fade_left = 0.9e6f;
    f.frames(3);
    EXPECT_EQ(ribbon(trail).samples.size(), 3u);
    f.app.world().get_mut<wc3::Wc3Animation>(unit)->fade_left = 0.1e6f;
    f.frames(3);
    EXPECT_EQ(ribbon(trail).samples.size(), 3u);
}

TEST_F(WeaponTrails, HalfOpacityHalvesTheAlphaAndTheSettingEmptiesTheRibbonsAtOnce) {
    f.start();
    const Entity unit = arm(enemy, blade_model(), 1);
    f.app.world().insert(unit, wc3::Opacity{0.5f});
    f.frames(3);
    const Entity trail = ribbons().at(0);
    ASSERT_GE(mesh(trail).colors.size(), 2u);
    EXPECT_NEAR(mesh(trail).colors.back().a, 0.3f, 1e-5f);
    EXPECT_EQ(glm::vec3(mesh(trail).colors.back()), glm::vec3(ribbon(trail).color));

    f.app.world().resource<Settings>().graphics.weapon_trails = false;
    f.frame();
    EXPECT_TRUE(ribbon(trail).samples.empty());
    EXPECT_EQ(shown(trail), transform::Visibility::Mode::Hidden);
    f.app.world().resource<Settings>().graphics.weapon_trails = true;
    f.frames(2);
    EXPECT_EQ(ribbon(trail).samples.size(), 2u);
}

TEST_F(WeaponTrails, AMeshThatIsGoneIsWarnedOfOncePerRibbon) {
    f.start();
    arm(enemy, blade_model(), 1);
    f.frame();
    const Entity trail = ribbons().at(0);
    f.app.world().resource<render::RenderWorld>().meshes.remove(ribbon(trail).mesh);
    LogCapture logs;
    f.frames(5);
    EXPECT_EQ(logs.count("a weapon trail's mesh is gone"), 1) << logs.text();
    EXPECT_GE(ribbon(trail).samples.size(), 2u);
}

TEST(WeaponTrailMesh, TwoSamplesMakeFivePointsAndFourQuads) {
    const std::vector<RibbonSample> samples = {{{0, 0, 0}, {0, 1, 0}, 1.0f},
                                               {{1, 0, 0}, {1, 1, 0}, 1.1f}};
    const render::Mesh mesh = ribbon_mesh(samples, {0.2f, 0.4f, 0.6f, 1.0f}, 0.6f, 1.1f);
    ASSERT_EQ(mesh.positions.size(), 10u);
    const auto& indices = std::get<std::vector<std::uint16_t>>(mesh.indices);
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 6),
              (std::vector<std::uint16_t>{0, 1, 3, 0, 3, 2}));
    // Oldest first along u, inner at v 0 and the tip at v 1; the newest point is fully lit.
    EXPECT_EQ(mesh.uv0[0], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(mesh.uv0[9], glm::vec2(1.0f, 1.0f));
    EXPECT_NEAR(mesh.positions[4].x, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh.colors[9].a, 0.6f, 1e-6f);
    EXPECT_NEAR(mesh.colors[0].a, 0.6f * (1.0f / 3.0f) * (1.0f / 3.0f), 1e-4f);
    EXPECT_FALSE(mesh.keep_cpu_copy);
}

TEST(WeaponTrailMesh, TheGradientRisesToItsPeakAndFallsAtTheNewestEnd) {
    const std::vector<std::uint8_t> alpha = trail_gradient();
    ASSERT_EQ(alpha.size(), 32u);
    EXPECT_EQ(alpha[27], 241);
    EXPECT_EQ(alpha[31], 166);
    EXPECT_EQ(*std::ranges::max_element(alpha), 241);
    EXPECT_LT(alpha[0], 5);
}

TEST(WeaponTrailMesh, AttackSequencesAreNamedSo) {
    for (const char* name : {"Attack", "attack slam", "  Attack - 2"}) {
        EXPECT_TRUE(is_attack_sequence(name)) << name;
    }
    for (const char* name : {"Spell Attack", "Stand", "Attac", ""}) {
        EXPECT_FALSE(is_attack_sequence(name)) << name;
    }
}

}  // namespace weapon_trails_test
}  // namespace
}  // namespace vornhall::play
