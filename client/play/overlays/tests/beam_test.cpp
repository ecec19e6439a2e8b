/*
 * Drives beams through a small world: a test sends cast events, runs frames of a chosen length and
 * looks at the entities, materials and meshes that result. A channel's beam is held in the by_unit
 * map under its caster until something ends it; it then leaves the map, gets EndBeam and fades for
 * 0.12 s. Strike beams carry a lifetime and never enter the map, so they are found by entity name.
 * Expected alphas are the product of a peak of 0.9, a fade and a flicker that depends on the
 * beam's age.
 */
#include "client/play/overlays/beam.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/overlays/tests/overlay_world.hpp"

namespace vornhall::play::beam {
namespace {

using overlay::test::OverlayWorld;
namespace event = protocol::event;

constexpr std::uint16_t caster = 1;
constexpr std::uint16_t target = 2;
constexpr std::uint16_t other = 3;

// A look with only texture and width set; the tint stays unset and the flow runs from caster to
// target unless a test changes it.
content::visuals::Beam look(std::string texture, float width = 0.5f) {
    content::visuals::Beam made;
    made.texture = std::move(texture);
    made.width = width;
    return made;
}

/// Two units 6 m apart, a camera above them, a channelled drain with a beam, a grip whose
/// strike flashes and a frost ray with a tinted beam.
class Beams : public ::testing::Test {
protected:
    void SetUp() override {
        drain = w.add_spell("drain", content::School::Shadow, content::SpellCast::Kind::Channel);
        content::visuals::Beam inward = look("beam.blp");
        inward.inward = true;
        w.looks(drain).channel =
            content::visuals::ChannelLook{content::visuals::channel_look::Beam{inward}};
        ray = w.add_spell("ray", content::School::Frost, content::SpellCast::Kind::Channel);
        content::visuals::Beam tinted = look("beam.blp");
        tinted.tint = content::visuals::Color{0.75f, 0.95f, 1.0f};
        w.looks(ray).channel =
            content::visuals::ChannelLook{content::visuals::channel_look::Beam{tinted}};
        grip = w.add_spell("grip", content::School::Physical);
        w.looks(grip).strike = look("beam.blp");
        // Its texture is left out of the list below, which makes this the spell with a missing
        // texture.
        lost = w.add_spell("lost", content::School::Arcane, content::SpellCast::Kind::Channel);
        w.looks(lost).channel =
            content::visuals::ChannelLook{content::visuals::channel_look::Beam{look("gone.blp")}};
        w.list_textures({{"beam.blp", 128, 32}});
        w.start();
        w.add_unit(caster, {0.0f, 0.0f, 0.0f});
        w.add_unit(target, {6.0f, 0.0f, 0.0f});
        w.add_unit(other, {0.0f, 0.0f, 6.0f});
        w.add_camera({3.0f, 12.0f, 8.0f});
    }

    // Falls back to an empty beam, so that a missing component fails the expectation and does not
    // dereference null. The reference points into the world; the tests ask again after a frame and
    // do not hold on to it.
    [[nodiscard]] const Beam& beam(ecs::Entity entity) {
        static const Beam none{};
        const Beam* found = w.get<Beam>(entity);
        EXPECT_NE(found, nullptr) << "no beam";
        return found != nullptr ? *found : none;
    }
    [[nodiscard]] float alpha(ecs::Entity entity) { return w.material_of(entity).base_color.a; }
    [[nodiscard]] std::unordered_map<std::uint16_t, ecs::Entity>& running() {
        return w.app.world().resource<beam::Beams>().by_unit;
    }
    // Runs one frame after the event, so on return the beam exists and has already been updated
    // once.
    void channel(content::SpellId spell, std::uint16_t to = target) {
        w.send({event::CastStart{caster, spell, to, 30}});
        w.frame();
    }

    OverlayWorld w;
    content::SpellId drain = 0;
    content::SpellId ray = 0;
    content::SpellId grip = 0;
    content::SpellId lost = 0;
};

TEST_F(Beams, AChannelJoinsCasterAndTargetWithItsOwnMeshAndAFadingInMaterial) {
    channel(drain);
    ASSERT_EQ(w.named("beam").size(), 1U);
    const ecs::Entity shown = running().at(caster);
    const Beam& b = beam(shown);
    EXPECT_FALSE(b.lifetime.has_value());
    EXPECT_EQ(b.from, caster);
    EXPECT_EQ(b.to, target);
    EXPECT_FLOAT_EQ(b.aspect, 4.0f) << "128 × 32 texels";
    EXPECT_EQ(b.scroll, -1.0f) << "a drain flows from the target to the caster";
    ASSERT_TRUE(b.last_ends.has_value());
    // Both units stand at y = 0, so the beam joins points 1.2 m above them.
    EXPECT_EQ(b.last_ends->first, glm::vec3(0.0f, 1.2f, 0.0f));
    EXPECT_EQ(b.last_ends->second, glm::vec3(6.0f, 1.2f, 0.0f));
    EXPECT_NEAR(alpha(shown), beam_alpha(b), 1e-6f);
    EXPECT_LT(alpha(shown), 0.1f) << "it fades in over 0.15 s";

    const render::StandardMaterial& material = w.material_of(shown);
    EXPECT_EQ(glm::vec3(material.base_color), glm::vec3(1.0f)) << "no tint: white";
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Add);
    EXPECT_TRUE(material.unlit);
    EXPECT_TRUE(material.double_sided);
    EXPECT_EQ(material.cull_mode, render::CullMode::None);
    EXPECT_FALSE(material.fog_enabled);
    EXPECT_TRUE(material.base_color_texture.is_valid());
    EXPECT_NE(w.get<render::NoFrustumCulling>(shown), nullptr);
    EXPECT_NE(w.get<render::NotShadowCaster>(shown), nullptr);
    const render::Mesh* mesh = w.stores().meshes.get(b.mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->is_dynamic);
    // 15 segments have 16 points with two vertices each.
    EXPECT_EQ(mesh->positions.size(), 2U * 16U) << "6 m: 15 segments";

    // Moving a unit shows that the ends are read again each frame while the channel lasts.
    w.move(target, {6.0f, 0.0f, 2.0f});
    w.frame();
    EXPECT_EQ(beam(shown).last_ends->second, glm::vec3(6.0f, 1.2f, 2.0f))
        << "it follows the target";
}

TEST_F(Beams, ATintIsTheLinearBaseColour) {
    channel(ray);
    const render::StandardMaterial& material = w.material_of(running().at(caster));
    // The tint goes into the base colour unchanged, with no conversion from sRGB: 0.75 stays 0.75.
    EXPECT_EQ(glm::vec3(material.base_color), glm::vec3(0.75f, 0.95f, 1.0f));
    EXPECT_EQ(beam(running().at(caster)).scroll, 1.0f) << "an ordinary look flows to the target";
}

TEST_F(Beams, ASecondChannelEndsTheFirstWhileTheNewOneFadesIn) {
    channel(drain);
    const ecs::Entity first = running().at(caster);
    // Lets the first beam finish fading in, so that the comparison of alphas further down sees
    // only its fade-out.
    w.frames(20);
    w.step_seconds(0.04);
    channel(ray, other);
    const ecs::Entity second = running().at(caster);
    EXPECT_NE(second, first);
    EXPECT_NE(w.get<EndBeam>(first), nullptr);
    // The frame that ends a beam leaves its ending time at 0; the time counts from the next frame
    // on. Steps of 0.04 s therefore give 0.04, 0.08 and 0.12, and the third one removes it.
    EXPECT_EQ(beam(first).ending, 0.0f);
    EXPECT_EQ(running().size(), 1U);
    w.frames(2);
    EXPECT_TRUE(w.alive(first)) << "0.08 s into its fade";
    // The first beam is down to a third of its strength, while the second has had three steps,
    // 0.12 s of its 0.15 s fade-in.
    EXPECT_LT(alpha(first), alpha(second));
    w.frame();
    EXPECT_FALSE(w.alive(first)) << "gone once 0.12 s have passed";
    EXPECT_TRUE(w.alive(second));
    EXPECT_EQ(beam(second).to, other);
}

TEST_F(Beams, ACastStopFadesTheBeamOutOverATenthAndAHalf) {
    channel(drain);
    w.frames(30);
    const ecs::Entity shown = running().at(caster);
    w.step_seconds(0.04);
    w.send({event::Interrupted{caster, drain, {}}});
    w.frame();
    EXPECT_TRUE(running().empty());
    const Beam& b = beam(shown);
    // The flicker runs between 0.88 and 1. It is worked out from the beam's own age, because the
    // age goes on counting during the fade.
    const float flicker = 1.0f - 0.12f * (0.5f + 0.5f * std::sin(11.0f * b.age));
    EXPECT_NEAR(alpha(shown), 0.9f * flicker, 1e-5f) << "the fade starts from the full beam";
    w.frame();
    // One step into the end, 1 − 0.04 / 0.12 leaves two thirds. The age is fetched again since the
    // flicker has moved on as well.
    EXPECT_NEAR(alpha(shown),
                0.9f * (1.0f - 0.04f / 0.12f) *
                    (1.0f - 0.12f * (0.5f + 0.5f * std::sin(11.0f * beam(shown).age))),
                1e-4f);
    w.frame();
    EXPECT_TRUE(w.alive(shown));
    w.frame();
    EXPECT_FALSE(w.alive(shown)) << "0.12 s after the stop";
}

TEST_F(Beams, AChannelGoingOffStoppingOrItsCasterDyingEndsItsBeam) {
    channel(drain);
    // The entity has to be noted while the channel runs, because the map drops it as soon as the
    // beam ends.
    const ecs::Entity went_off = running().at(caster);
    w.send({event::CasterEvent<2>{caster, drain, target}});
    w.frame();
    EXPECT_NE(w.get<EndBeam>(went_off), nullptr) << "the channel completed";

    channel(drain);
    const ecs::Entity stopped = running().at(caster);
    w.send({event::Refused{caster, drain, {}}});
    w.frame();
    EXPECT_NE(w.get<EndBeam>(stopped), nullptr) << "a stop (tag 6) ends the channel";
    EXPECT_TRUE(running().empty());

    channel(drain);
    const ecs::Entity died = running().at(caster);
    w.frames(5);
    w.send({event::Died{caster, std::nullopt}});
    w.frame();
    EXPECT_NE(w.get<EndBeam>(died), nullptr);
    // A copy, so that it can be compared after the caster is gone and the component has been
    // updated again.
    const std::pair<glm::vec3, glm::vec3> last = *beam(died).last_ends;
    w.remove_unit(caster);
    // These frames use the world's default step and together must stay below the 0.12 s fade, or
    // there would be no beam left to look at.
    w.frames(3);
    ASSERT_TRUE(w.alive(died)) << "it fades where it was";
    EXPECT_EQ(*beam(died).last_ends, last);
    const render::Mesh* mesh = w.stores().meshes.get(beam(died).mesh);
    ASSERT_NE(mesh, nullptr);
    // The ribbon has no width at its start, so the first vertex, a left edge, coincides with the
    // start itself.
    EXPECT_NEAR(mesh->positions.front().x, last.first.x, 1e-5f)
        << "the ribbon still starts at the caster";
}

TEST_F(Beams, ALostUnitFreezesTheBeamAndAMissingOneFromTheStartDespawnsIt) {
    channel(drain);
    const ecs::Entity frozen = running().at(caster);
    w.frames(5);
    w.remove_unit(target);
    w.frame();
    EXPECT_TRUE(running().empty()) << "it leaves Beams";
    ASSERT_TRUE(w.alive(frozen));
    // Losing a unit begins the same fade as a stop does, and the last known ends serve for the
    // rest of it.
    EXPECT_EQ(beam(frozen).ending, 0.0f);
    w.frames(13);
    EXPECT_FALSE(w.alive(frozen));

    // No unit has this id, so the beam never gets any ends to freeze at. It is removed at once and
    // does not fade.
    constexpr std::uint16_t nobody = 9;
    channel(drain, nobody);
    EXPECT_TRUE(w.named("beam").empty()) << "despawned on its first update";
    EXPECT_TRUE(running().empty());
}

TEST_F(Beams, StrikeBeamsFlashFromTheLaunchOrTheGoingOffForAThirdOfASecond) {
    // With this step the frame that creates the strike also ages it to 0.025 s.
    w.step_seconds(0.025);
    w.send({event::CasterEvent<2>{caster, grip, target}});
    w.frame();
    std::vector<ecs::Entity> strikes = w.named("beam");
    ASSERT_EQ(strikes.size(), 1U);
    EXPECT_EQ(beam(strikes[0]).lifetime, strike_seconds);
    EXPECT_TRUE(running().empty()) << "strike beams are never kept";
    // Dividing by the peak and by the flicker at this age leaves the fade alone: 0.025 s is half
    // of a 0.05 s fade-in.
    EXPECT_NEAR(
        alpha(strikes[0]) / (0.9f * (1.0f - 0.12f * (0.5f + 0.5f * std::sin(11.0f * 0.025f)))),
        0.5f, 1e-4f)
        << "fade 0.5 at 0.025 s";
    w.frames(12);
    EXPECT_TRUE(w.alive(strikes[0])) << "0.325 s";
    // Thirteen frames make 0.325 s. The fourteenth would land on 0.35 s, where rounding in the sum
    // could decide either way, so the test goes on to 0.375 s.
    w.frames(2);
    EXPECT_FALSE(w.alive(strikes[0]));

    // Here the launch names a third unit as its origin, and the beam has to start there and not at
    // the caster.
    event::Event8 launched;
    launched.first = 77;
    launched.unit = caster;
    launched.other_unit = target;
    launched.fourth = grip;
    launched.another_unit = other;
    w.send({launched});
    w.frame();
    strikes = w.named("beam");
    ASSERT_EQ(strikes.size(), 1U);
    EXPECT_EQ(beam(strikes[0]).from, other) << "from the launch's origin unit";
    EXPECT_EQ(beam(strikes[0]).to, target);

    launched.fourth = std::nullopt;
    // The launch has lost its spell and the other event has no target. The one beam counted below
    // is the strike from the launch before.
    w.send({launched, event::CasterEvent<2>{caster, grip, std::nullopt}});
    w.frame();
    EXPECT_EQ(w.named("beam").size(), 1U) << "no spell, or no target: nothing";
}

TEST(BeamAlpha, FadesAndFlickersByAge) {
    Beam strike;
    strike.lifetime = strike_seconds;
    // Undoes the peak and the flicker, so that the expectations state the fade only.
    const auto fade_at = [&](float age) {
        strike.age = age;
        return beam_alpha(strike) / (0.9f * (1.0f - 0.12f * (0.5f + 0.5f * std::sin(11.0f * age))));
    };
    EXPECT_NEAR(fade_at(0.025f), 0.5f, 1e-4f);
    EXPECT_NEAR(fade_at(0.2f), 1.0f, 1e-4f);
    // 0.4 fits a fade-out of 0.05 s that ends at 0.35 s, with 0.02 s left to go.
    EXPECT_NEAR(fade_at(0.33f), 0.4f, 1e-3f);

    Beam channel;
    channel.age = (1.5f * std::numbers::pi_v<float> + 2.0f * std::numbers::pi_v<float>) / 11.0f;
    EXPECT_NEAR(beam_alpha(channel), 0.9f, 1e-5f) << "flicker 1 where sin(11 age) = −1";
    // The extra full turn keeps the sine but moves the age to about 0.71 s. Without it the age
    // would be 0.143 s, still inside the 0.15 s fade-in, and the alpha would be lower.
    channel.age = (0.5f * std::numbers::pi_v<float> + 2.0f * std::numbers::pi_v<float>) / 11.0f;
    EXPECT_NEAR(beam_alpha(channel), 0.9f * 0.88f, 1e-5f) << "flicker 0.88 where it is 1";
    channel.ending = 0.06f;
    EXPECT_NEAR(beam_alpha(channel), 0.9f * 0.88f * 0.5f, 1e-5f) << "half way through the end";
}

TEST_F(Beams, AMissingTextureIsWarnedOfOnceAndStartsNothing) {
    channel(drain);
    const ecs::Entity before = running().at(caster);
    // Capturing starts after the good channel, so the count covers the two failing casts only.
    ecs::LogCapture log;
    channel(lost);
    channel(lost);
    EXPECT_EQ(log.count("beam texture gone.blp is not in the manifest"), 1);
    EXPECT_TRUE(running().empty()) << "the earlier beam was ended all the same";
    EXPECT_NE(w.get<EndBeam>(before), nullptr);
    w.frames(13);
    EXPECT_TRUE(w.named("beam").empty());
}

TEST_F(Beams, LeavingTheWorldTakesEveryBeamAndItsAssets) {
    channel(drain);
    w.send({event::CasterEvent<2>{other, grip, target}});
    w.frame();
    const ecs::Entity kept = running().at(caster);
    // The handles are copied before leaving, since the component that holds them goes with the
    // entity.
    const render::Handle<render::StandardMaterial> material = beam(kept).material;
    const render::Handle<render::Mesh> mesh = beam(kept).mesh;
    w.leave();
    EXPECT_TRUE(w.named("beam").empty());
    EXPECT_TRUE(w.app.world().resource<beam::Beams>().by_unit.empty());
    EXPECT_EQ(w.stores().materials.get(material), nullptr) << "its material went with it";
    EXPECT_EQ(w.stores().meshes.get(mesh), nullptr) << "and its mesh";
}

TEST_F(Beams, AssetCountsPlateauOverAThousandBeams) {
    // Each round replaces the caster's channel and adds a strike, so both kinds of beam are made
    // and removed over and over.
    const auto cast = [&](int i) {
        channel(i % 2 == 0 ? ray : drain);
        w.send({event::CasterEvent<2>{caster, grip, target}});
        w.frame();
    };
    for (int i = 0; i < 100; ++i) {
        cast(i);
    }
    // After 100 rounds as many beams are ending as are starting. From here on new beams must reuse
    // the slots that finished ones gave back, or the numbers would grow.
    const auto settled = w.asset_slots();
    for (int i = 100; i < 1000; ++i) {
        cast(i);
    }
    EXPECT_EQ(w.asset_slots(), settled) << "each beam's mesh and material go with it";
}

}  // namespace
}  // namespace vornhall::play::beam
