/*
 * Checks two ground effects that a spell shows when it goes off: a ring spreading around the
 * caster and a fan sweeping out where the caster faces. For each, the first tests take the
 * textures, meshes and growth curves as pure functions of position or age. The fixture tests then
 * send cast events through a world, with a step length chosen so that whole frames land on telling
 * ages. An effect is created and aged within the same frame, so one frame of 0.1 s already shows
 * it at 0.1 s. Meshes are shared between effects, while each effect has a material of its own to
 * fade.
 */
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "client/play/effects/effects.hpp"
#include "client/play/overlays/cone.hpp"
#include "client/play/overlays/nova.hpp"
#include "client/play/overlays/tests/overlay_world.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {

using overlay::test::OverlayWorld;
namespace event = protocol::event;

constexpr std::uint16_t caster = 1;

/// The alpha of an image's texel (x, y).
std::uint8_t alpha_at(const render::Image& image, int x, int y) {
    // A texel has four bytes and alpha is the last, hence times 4 and plus 3. For (255, 128) in an
    // image 256 wide that is (128 × 256 + 255) × 4 + 3 = 132095.
    return (
        *image.data)[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4 +
                     3];
}

TEST(NovaArt, TheRingIsBrightAtNinetyFivePercentAndEmptyBeyondTheHalfSize) {
    const render::Image image = overlay::radial_alpha_image(256, nova::nova_ring_alpha);
    ASSERT_EQ(image.data->size(), 256U * 256U * 4U);
    EXPECT_EQ((*image.data)[0], 255) << "white";
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8UnormSrgb);
    EXPECT_EQ(image.sampler->address_u, render::AddressMode::ClampToEdge);
    const auto ring_texel = [&](int x, int y) { return alpha_at(image, x, y); };
    // Here d is the distance of the texel's centre from the middle, in half sizes. For (247, 150)
    // the offsets are 119.5 / 128 and 22.5 / 128, which gives 0.95.
    EXPECT_EQ(ring_texel(247, 150), 255) << "d ≈ 0.9500: the line";
    EXPECT_EQ(ring_texel(249, 128), 250) << "d ≈ 0.9492";
    EXPECT_EQ(ring_texel(255, 128), 51) << "d ≈ 0.996: the fill's 0.2 out to the edge";
    // Both offsets are 0.996, so d is about 1.41. The corners of the square have to stay clear or
    // its outline would show.
    EXPECT_EQ(ring_texel(255, 255), 0) << "beyond the half size";
    EXPECT_EQ(ring_texel(128, 128), 0) << "the centre is clear";
    EXPECT_EQ(ring_texel(242, 128), 31) << "d ≈ 0.895: the fill rising";
    EXPECT_EQ(ring_texel(223, 128), 2) << "d ≈ 0.746";
}

TEST(NovaGrowth, SweepsOutInAThirdOfASecondThenFades) {
    // NOTE: the ring's line lies at 0.95 of the plane's half size, which is the scale / 2.
    const auto line = [](float age) { return nova::nova_scale(8.0f, age) / 2.0f * 0.95f; };
    // The full line lies at 8 × 0.95 = 7.6 m. A third of the way through the 0.3 s growth the ring
    // has 1 − (2/3)³ = 0.704 of that, a cubic ease-out.
    EXPECT_NEAR(line(0.1f), 5.35f, 0.01f);
    EXPECT_NEAR(line(0.3f), 7.6f, 1e-4f);
    EXPECT_NEAR(nova::nova_scale(8.0f, 0.0f), 0.16f, 1e-6f) << "at least 0.02 × the radius";
    EXPECT_FLOAT_EQ(nova::nova_alpha(0.3f), 0.35f);
    // 0.425 s is halfway between the end of the growth at 0.3 s and the end of the ring at 0.55 s,
    // so half of 0.35 is left.
    EXPECT_NEAR(nova::nova_alpha(0.425f), 0.175f, 1e-5f);
}

/// A caster on a floor 2 m up and a nova spell of reach 8 m.
class Novas : public ::testing::Test {
protected:
    void SetUp() override {
        blast = w.add_spell("blast", content::School::Frost);
        w.looks(blast).nova = 8.0f;
        plain = w.add_spell("plain", content::School::Frost);
        w.start();
        // The last argument is the body's height above the floor: 3.5 − 1.5 puts the floor at 2 m.
        w.add_unit(caster, {1.0f, 3.5f, -2.0f}, 1.5f);
    }
    OverlayWorld w;
    content::SpellId blast = 0;
    content::SpellId plain = 0;
};

TEST_F(Novas, ARingGrowsUnderTheCasterAtTheFloorAndFadesAway) {
    w.step_seconds(0.1);
    w.send({event::CasterEvent<2>{caster, blast, std::nullopt},
            event::CasterEvent<2>{caster, plain, std::nullopt}});
    w.frame();
    const std::vector<ecs::Entity> novas = w.named("nova");
    ASSERT_EQ(novas.size(), 1U) << "a spell without a nova reach shows none";
    const ecs::Entity ring = novas[0];
    const transform::Transform* placed = w.get<transform::Transform>(ring);
    EXPECT_NEAR(placed->translation.y, 2.04f, 1e-5f) << "0.04 m above the floor, not at the body";
    EXPECT_EQ(placed->translation.x, 1.0f);
    EXPECT_NEAR(placed->scale.x / 2.0f * 0.95f, 5.35f, 0.01f) << "0.1 s in";
    const render::StandardMaterial& material = w.material_of(ring);
    // The colour channels are converted to linear, while the alpha of 0.35 is taken as it is. It
    // is at its full value because the ring is still growing.
    const glm::vec4 frost = render::srgb_color(0.45f, 0.78f, 1.0f, 0.35f);
    EXPECT_NEAR(glm::distance(material.base_color, frost), 0.0f, 1e-5f)
        << "the school's colour, linear";
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Add);
    EXPECT_EQ(w.get<nova::Nova>(ring)->color, glm::vec4(0.45f, 0.78f, 1.0f, 1.0f));
    // Four more steps of 0.1 s reach 0.5 s; the fifth makes 0.6 s, past the end at 0.55 s.
    w.frames(4);
    EXPECT_TRUE(w.alive(ring)) << "0.5 s";
    w.frame();
    EXPECT_FALSE(w.alive(ring)) << "gone at 0.55 s";
}

TEST_F(Novas, AFirstStepOfNoTimeShowsTheSmallestRingAndTwoInATickFadeApart) {
    w.send({event::CasterEvent<2>{caster, blast, std::nullopt},
            event::CasterEvent<2>{caster, blast, std::nullopt}});
    // With a step of zero the age stays 0, so the scale is the lower limit of 0.02 × 8 = 0.16 and
    // not nothing.
    w.app.world().resource<ecs::TimeStep>().fixed = std::chrono::nanoseconds(0);
    w.frame();
    const std::vector<ecs::Entity> novas = w.named("nova");
    ASSERT_EQ(novas.size(), 2U);
    EXPECT_NEAR(w.get<transform::Transform>(novas[0])->scale.x, 0.16f, 1e-6f);
    // Rings of different ages need different alphas, so a shared material would make them fade
    // together. The square is the same for both and can be shared.
    EXPECT_NE(w.get<render::MeshMaterial3d>(novas[0])->material,
              w.get<render::MeshMaterial3d>(novas[1])->material);
    EXPECT_EQ(w.get<render::Mesh3d>(novas[0])->mesh, w.get<render::Mesh3d>(novas[1])->mesh);
}

TEST_F(Novas, NoEntityNoRingAndLeavingTakesThemAll) {
    // No unit with id 7 was added, so there is nowhere to place a ring.
    w.send({event::CasterEvent<2>{7, blast, std::nullopt}});
    w.frame();
    EXPECT_TRUE(w.named("nova").empty());
    w.send({event::CasterEvent<2>{caster, blast, std::nullopt}});
    w.frame();
    w.leave();
    EXPECT_TRUE(w.named("nova").empty());
    // The rings go with the world state, but the resource stays and can serve the next time the
    // world is entered.
    EXPECT_TRUE(w.app.world().has_resource<nova::NovaArt>());
}

TEST(ConeArt, TheFanShowsItsRimEdgesAndFill) {
    const std::vector<std::uint8_t> alpha = cone::cone_fan_alpha();
    ASSERT_EQ(alpha.size(), 128U * 128U);
    const auto at = [&](int x, int y) {
        return alpha[static_cast<std::size_t>(y) * 128 + static_cast<std::size_t>(x)];
    };
    // Columns run from the apex at x = 0 to the rim, rows from one straight edge of the fan to the
    // other. Texel centres count: (122 + 0.5) / 128 = 0.957.
    EXPECT_EQ(at(122, 64), 236) << "u ≈ 0.957: the rim";
    EXPECT_EQ(at(20, 0), 161) << "the first row: an edge at 70 %";
    EXPECT_EQ(at(20, 127), 161) << "the last row too";
    // 0.12 × 255 = 30.6, rounded to 31.
    EXPECT_EQ(at(0, 64), 31) << "the fill at the apex: 0.12";
    EXPECT_EQ(at(100, 64), 71) << "the fill at u ≈ 0.785";
}

TEST(ConeMesh, TwentyFourSlicesAroundPlusXKeyedByTheCosine) {
    const float cosine = std::cos(glm::radians(45.0f));
    // The key is the cosine times 1000 as an integer, 0.7071 giving 707, so that nearly equal
    // angles share a mesh. Converting a NaN or a value out of range to an integer is undefined in
    // C++, so both get a fixed result.
    EXPECT_EQ(cone::cone_key(cosine), 707);
    EXPECT_EQ(cone::cone_key(std::nanf("")), 0);
    EXPECT_EQ(cone::cone_key(1e12f), std::numeric_limits<std::int32_t>::max());
    const render::Mesh mesh = cone::make_cone_mesh(cosine);
    // 24 slices need 25 rim vertices, 0 to 24, and one apex vertex each, 25 to 48. The apex is not
    // shared because every slice gives it another v.
    ASSERT_EQ(mesh.positions.size(), 49U);
    const auto& indices = std::get<std::vector<std::uint32_t>>(mesh.indices);
    EXPECT_EQ(indices.size(), 72U) << "24 triangles";
    // Slice 0 joins its own apex vertex, 25, to rim vertices 1 and 0.
    EXPECT_EQ((std::vector<std::uint32_t>(indices.begin(), indices.begin() + 3)),
              (std::vector<std::uint32_t>{25, 1, 0}));
    EXPECT_NEAR(mesh.positions[0].x, cosine, 1e-5f);
    EXPECT_NEAR(mesh.positions[0].z, -cosine, 1e-5f) << "−45°";
    EXPECT_NEAR(mesh.positions[12].x, 1.0f, 1e-6f) << "the middle of the rim on +X";
    EXPECT_NEAR(mesh.positions[24].z, cosine, 1e-5f) << "+45°";
    EXPECT_EQ(mesh.uv0[24], glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(mesh.positions[30], glm::vec3(0.0f));
    // An apex vertex takes the v of the middle of its slice, here half of 1/24. One v for all of
    // them would skew the texture near the point.
    EXPECT_NEAR(mesh.uv0[25].y, 0.5f / 24.0f, 1e-6f);
}

TEST(ConeGrowth, ReachesItsRadiusInAQuarterSecondThenFades) {
    // Halfway through the growth of 0.25 s a cubic ease-out gives 1 − 0.5³ = 0.875 of the 10 m.
    EXPECT_NEAR(cone::cone_scale(10.0f, 0.125f), 8.75f, 1e-4f);
    EXPECT_NEAR(cone::cone_scale(10.0f, 0.25f), 10.0f, 1e-5f);
    EXPECT_NEAR(cone::cone_scale(10.0f, 0.0f), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(cone::cone_alpha(0.25f), 0.6f);
    // 0.425 s is the middle of the fade from 0.25 s to 0.6 s, so half of 0.6 is left.
    EXPECT_NEAR(cone::cone_alpha(0.425f), 0.3f, 1e-5f);
}

/// A caster on a floor 1.5 m up facing north (−Z), with two 45° cone spells of radius 10
/// and 15, one with a tinted rider.
class Cones : public ::testing::Test {
protected:
    void SetUp() override {
        content::visuals::SpellCone narrow;
        narrow.radius = 10.0f;
        narrow.half_angle_degrees = 45.0f;
        narrow.cos_half_angle = std::cos(glm::radians(45.0f));
        breath = w.add_spell("breath", content::School::Fire);
        w.looks(breath).cone = narrow;
        content::visuals::CheckedGroundLook rider;
        rider.model = "tornado.mdx";
        rider.tint = content::visuals::Color{0.2f, 0.4f, 1.0f};
        w.looks(breath).rider = rider;
        wave = w.add_spell("wave", content::School::Frost);
        // The same look with another radius: the angle stays equal, which lets the tests check
        // that both spells use one mesh.
        narrow.radius = 15.0f;
        w.looks(wave).cone = narrow;
        w.start();
        const ecs::Entity unit = w.add_unit(caster, {2.0f, 1.7f, 0.0f}, 0.2f);
        transform::Transform turned = *w.get<transform::Transform>(unit);
        // A quarter turn about +Y takes +X, the middle of the fan's mesh, to −Z. The scale of 1.3
        // is there to show that a caster's size does not reach the fan.
        turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        turned.scale = glm::vec3(1.3f);
        // The world matrix is written directly, so the facing is in place for the first cast. It
        // carries turn and scale together, and the cone code has to separate them.
        w.app.world().get_mut<transform::GlobalTransform>(unit)->matrix = turned.to_matrix();
    }
    OverlayWorld w;
    content::SpellId breath = 0;
    content::SpellId wave = 0;
};

TEST_F(Cones, AFanSweepsOutWhereTheCasterFacesAndSharesItsMeshByAngle) {
    w.step_seconds(0.125);
    w.send({event::CasterEvent<2>{caster, breath, std::nullopt},
            event::CasterEvent<2>{caster, wave, std::nullopt}});
    w.frame();
    const std::vector<ecs::Entity> cones = w.named("cone");
    ASSERT_EQ(cones.size(), 2U);
    EXPECT_EQ(w.get<render::Mesh3d>(cones[0])->mesh, w.get<render::Mesh3d>(cones[1])->mesh);
    // Two cones of 45° but different radii add one entry, since the radius is applied by the
    // transform's scale.
    EXPECT_EQ(w.app.world().resource<cone::ConeArt>().meshes.size(), 1U);
    EXPECT_TRUE(w.app.world().resource<cone::ConeArt>().meshes.contains(707));
    EXPECT_NE(w.get<render::MeshMaterial3d>(cones[0])->material,
              w.get<render::MeshMaterial3d>(cones[1])->material);
    const transform::Transform& fan = *w.get<transform::Transform>(cones[0]);
    EXPECT_NEAR(fan.translation.y, 1.55f, 1e-5f) << "0.05 m above the raised floor";
    EXPECT_NEAR(fan.scale.x, 8.75f, 1e-3f) << "0.875 × 10";
    EXPECT_NEAR(w.get<transform::Transform>(cones[1])->scale.x, 0.875f * 15.0f, 1e-3f);
    const glm::vec3 axis = fan.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(axis.z, -1.0f, 1e-5f) << "turned as the caster, its scale left out";
    // A rotation read from a matrix that still holds the scale would not have length 1 and would
    // stretch the fan.
    EXPECT_NEAR(glm::length(fan.rotation), 1.0f, 1e-5f);
    w.frame();
    EXPECT_NEAR(w.material_of(cones[0]).base_color.a, 0.6f, 1e-6f) << "full at 0.25 s";
    const glm::vec3 fire = glm::vec3(render::srgb_color(1.0f, 0.5f, 0.12f));
    EXPECT_NEAR(glm::distance(glm::vec3(w.material_of(cones[0]).base_color), fire), 0.0f, 1e-5f);
    // Four steps of 0.125 s make 0.5 s and the fifth 0.625 s, past the end at 0.6 s.
    w.frames(2);
    EXPECT_TRUE(w.alive(cones[0])) << "0.5 s";
    w.frame();
    EXPECT_FALSE(w.alive(cones[0])) << "gone at 0.6 s";
}

TEST_F(Cones, ARiderSlidesToTheEdgeUnturnedAndThenEnds) {
    w.step_seconds(0.4);
    w.send({event::CasterEvent<2>{caster, breath, std::nullopt}});
    w.frame();
    const std::vector<ecs::Entity> riders = w.named("tornado.mdx");
    ASSERT_EQ(riders.size(), 1U);
    const ecs::Entity rider = riders[0];
    ASSERT_NE(w.get<cone::Rider>(rider), nullptr);
    EXPECT_EQ(w.get<wc3::Tint>(rider)->color, glm::vec3(0.2f, 0.4f, 1.0f)) << "the rider's tint";
    EXPECT_EQ(w.get<EffectLife>(rider)->birth_speed, 5.0f);
    const transform::Transform* placed = w.get<transform::Transform>(rider);
    // The rider covers the cone's 10 m at an even speed in 0.8 s, so one step of 0.4 s brings it 5
    // m along −Z.
    EXPECT_NEAR(placed->translation.z, -5.0f, 1e-4f) << "halfway at 0.4 s";
    EXPECT_NEAR(placed->translation.x, 2.0f, 1e-4f);
    EXPECT_NEAR(placed->translation.y, 1.55f, 1e-5f);
    // Only the path follows the caster's quarter turn; the model keeps the identity rotation.
    EXPECT_EQ(placed->rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "never turned";
    w.frame();
    EXPECT_NEAR(w.get<transform::Transform>(rider)->translation.z, -10.0f, 1e-4f)
        << "at the edge at 0.8 s";
    // On arrival the rider stops being moved and is handed to the effect code to end. The entity
    // is still there in this frame, so its components can be checked.
    EXPECT_EQ(w.get<cone::Rider>(rider), nullptr);
    EXPECT_NE(w.get<fx::EndEffect>(rider), nullptr);
    EXPECT_TRUE(w.named("cone").empty()) << "the cone went before it";
}

TEST_F(Cones, NoEntityNoConeAndAssetsPlateauOverAThousandCasts) {
    w.send({event::CasterEvent<2>{5, breath, std::nullopt}});
    w.frame();
    EXPECT_TRUE(w.named("cone").empty());
    const auto cast = [&] {
        w.send({event::CasterEvent<2>{caster, wave, std::nullopt}});
        w.frame();
    };
    for (int i = 0; i < 100; ++i) {
        cast();
    }
    // By now finished cones have given their materials back and new casts take those slots, so 900
    // further casts must not add any.
    const auto settled = w.asset_slots();
    for (int i = 100; i < 1000; ++i) {
        cast();
    }
    EXPECT_EQ(w.asset_slots(), settled);
    w.leave();
    EXPECT_TRUE(w.named("cone").empty());
}

}  // namespace
}  // namespace vornhall::play
