/*
 * Checks spikes and light shafts twice: as geometry worked out from plain values, then as the
 * entities a scenery build makes of them. The geometry tests call the mesh, frame, glow and mote
 * functions directly, the shaft ones on what shaft_at returns. The ShaftPieces tests put spikes
 * and shafts into a flat scenery, build it through SceneryApp and find the results by entity name.
 * A map point (x, y) stands at world (x, height, -y), which is why expected z values carry the
 * opposite sign.
 */
#include "client/play/scenery/shafts.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/hash.hpp"
#include "engine/render/light.hpp"

#include "client/play/scenery/tests/scenery_fixture.hpp"

namespace vornhall::play::scenery {
namespace {
namespace shafts_test {

using namespace vornhall::ecs;
using content::scenery::CheckedShaft;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

// Tight enough for values of a few units. Positions worked out along the 12-unit beam collect more
// rounding and are compared within 1e-4 instead.
constexpr float shaft_tolerance = 1e-5f;

// The checks are non-fatal, so one call can report a miss on each axis. A failure names a line in
// here rather than the caller's, so a loop over cases needs a SCOPED_TRACE to tell which one
// missed.
void expect_shaft_near(glm::vec3 got, glm::vec3 want, float within = shaft_tolerance) {
    EXPECT_NEAR(got.x, want.x, within);
    EXPECT_NEAR(got.y, want.y, within);
    EXPECT_NEAR(got.z, want.z, within);
}

// Takes both angles in degrees. The direction is a unit vector in map axes with z up: azimuth 0
// points along +x, azimuth 90 along +y, and elevation 90 straight up. The tests below repeat these
// numbers in their expected values, such as the length 12, the spread 1.6 and the strength 0.4, so
// a change here has to be carried over there.
[[nodiscard]] CheckedShaft shaft_at(float azimuth, float elevation) {
    CheckedShaft shaft;
    const float a = glm::radians(azimuth);
    const float e = glm::radians(elevation);
    shaft.at = {2.0f, 3.0f};
    shaft.elevation = 0.5f;
    shaft.direction = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    shaft.length = 12.0f;
    shaft.radius = 1.0f;
    shaft.spread = 1.6f;
    shaft.color = {1.0f, 0.9f, 0.7f};
    shaft.strength = 0.4f;
    shaft.motes = 3;
    return shaft;
}

TEST(Spike, ItsRimAndTipStandWhereThePointSays) {
    // The point takes the last 1.2 of the 4.5 length, so the rim where it meets the wall stands at
    // 4.5 - 1.2 = 3.3.
    const content::scenery::Spike spike{
        .length = 4.5f, .radius = 0.2f, .point = 1.2f, .texture = "x"};
    const render::Mesh mesh = spike_mesh(spike);
    // 22 wall vertices, then 10 triangles of three.
    ASSERT_EQ(mesh.positions.size(), 22u + 30u);
    EXPECT_TRUE(mesh.uv1.empty());
    // The point's triangles share no vertices, and the tip is the middle one of each three:
    // vertices 23, 26, 29 and so on. The texture's u follows the height as a share of the whole
    // length, so the rim has 3.3 / 4.5, about 0.733, and the tip 1.
    for (std::size_t i = 22; i < mesh.positions.size(); ++i) {
        const bool tip = (i - 22) % 3 == 1;
        EXPECT_NEAR(mesh.positions[i].y, tip ? 4.5f : 3.3f, shaft_tolerance);
        EXPECT_NEAR(mesh.uv0[i].x, tip ? 1.0f : 3.3f / 4.5f, shaft_tolerance);
    }
    EXPECT_NEAR(mesh.positions[1].y, 3.3f, shaft_tolerance);
    // Every triangle faces outward.
    const auto& indices = std::get<std::vector<std::uint32_t>>(mesh.indices);
    // The cross product of two edges gives the side a triangle faces by its winding. Its dot
    // product with the horizontal direction from the spike's axis to the triangle's centre is
    // positive when that side looks away from the axis. A swapped pair of indices would turn the
    // sign.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions[indices[t]];
        const glm::vec3 turn = glm::cross(mesh.positions[indices[t + 1]] - a,
                                          mesh.positions[indices[t + 2]] - a);
        const glm::vec3 centre =
            (a + mesh.positions[indices[t + 1]] + mesh.positions[indices[t + 2]]) / 3.0f;
        EXPECT_GT(glm::dot(turn, glm::vec3(centre.x, 0.0f, centre.z)), 0.0f)
            << "triangle " << t / 3;
    }
}

TEST(Spike, LeansTowardItsFacing) {
    // Without a lean the facing must not matter: up stays up.
    for (const float facing : {0.0f, 90.0f, 217.0f}) {
        expect_shaft_near(spike_lean(0.0f, facing) * glm::vec3(0, 1, 0), {0, 1, 0});
    }
    // Facing 90 is +y on the map and so -z in the world, hence the negative sine.
    const glm::vec3 tip = spike_lean(14.0f, 90.0f) * glm::vec3(0, 1, 0);
    expect_shaft_near(tip, {0, std::cos(glm::radians(14.0f)), -std::sin(glm::radians(14.0f))});
    // Facing 0 leans toward +x, by sin 30° = 0.5 for a spike of length one.
    const glm::vec3 east = spike_lean(30.0f, 0.0f) * glm::vec3(0, 1, 0);
    EXPECT_GT(east.x, 0.4f);
}

TEST(Shaft, ItsFrameIsOrthonormalAboutTheBeam) {
    // The vertical beam is the special case: it has no horizontal direction to build the sides
    // from, yet they must still come out at unit length and square to it.
    for (const auto& [azimuth, elevation] : std::vector<std::pair<float, float>>{
             {0.0f, 60.0f}, {135.0f, 78.0f}, {250.0f, 20.0f}, {0.0f, 90.0f}}) {
        SCOPED_TRACE(::testing::Message() << azimuth << ", " << elevation);
        const ShaftFrame frame = shaft_frame(shaft_at(azimuth, elevation));
        expect_shaft_near(frame.start, {2.0f, 0.5f, -3.0f});
        EXPECT_NEAR(glm::length(frame.axis), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(frame.side_a), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(frame.side_b), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(frame.axis, frame.side_a), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(frame.axis, frame.side_b), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(frame.side_a, frame.side_b), 0.0f, 1e-5f);
    }
}

// The stretch is 1 / sin(elevation), held at 2. At 78° it is about 1.02; at 20° it would be about
// 2.92 and is cut to 2. The long half-axis a lies along (u, v), the beam's horizontal direction,
// while b stays at 1.7 whatever the elevation.
TEST(Shaft, TheGlowStretchesAlongALowBeamUpToTwice) {
    struct Case {
        float elevation;
        float stretch;
        glm::vec2 along;
    };
    const std::vector<Case> cases = {
        {78.0f,
         1.0f / std::sin(glm::radians(78.0f)),
         {std::cos(glm::radians(30.0f)), std::sin(glm::radians(30.0f))}},
        {20.0f, 2.0f, {std::cos(glm::radians(30.0f)), std::sin(glm::radians(30.0f))}},
        {90.0f, 1.0f, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        CheckedShaft shaft = shaft_at(30.0f, c.elevation);
        // The cosine of 90° in floats isn't exactly zero, so shaft_at would leave a tiny
        // horizontal part pointing along azimuth 30. The exact vector has none, and the glow must
        // then fall back to (1, 0).
        if (c.elevation == 90.0f) {
            shaft.direction = {0.0f, 0.0f, 1.0f};
        }
        const GlowShape glow = glow_shape(shaft);
        EXPECT_NEAR(glow.b, 1.7f, shaft_tolerance);
        EXPECT_NEAR(glow.a, 1.7f * c.stretch, 1e-4f);
        EXPECT_NEAR(glow.u, c.along.x, 1e-4f);
        EXPECT_NEAR(glow.v, c.along.y, 1e-4f);
    }
}

TEST(Shaft, TheBeamFadesInAndOutAcrossFourPlanes) {
    const CheckedShaft shaft = shaft_at(0.0f, 60.0f);
    const render::Mesh beam = beam_mesh(shaft, shaft_frame(shaft));
    // Each plane is a grid of 17 rows by 5 columns, numbered row by row, so vertex row * 5 +
    // column belongs to the first plane. Its 16 by 4 quads take six indices each.
    ASSERT_EQ(beam.positions.size(), 4u * 17 * 5);
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(beam.indices).size(), 4u * 16 * 4 * 6);
    // The first and last rows are transparent, the middle column of row 8 is not.
    for (std::size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(beam.colors[c].a, 0.0f);
        EXPECT_NEAR(beam.colors[16 * 5 + c].a, 0.0f, shaft_tolerance);
    }
    // Row 8 of 16 is halfway along, where the fade is 0.5 to the power 1.4, about 0.379. The
    // column beside the middle keeps 0.55 of that, about 0.208.
    EXPECT_NEAR(beam.colors[8 * 5 + 2].a, std::pow(0.5f, 1.4f), shaft_tolerance);
    EXPECT_NEAR(beam.colors[8 * 5 + 1].a, std::pow(0.5f, 1.4f) * 0.55f, shaft_tolerance);
    // The far row is spread wider, centred on the axis at the full length.
    const ShaftFrame frame = shaft_frame(shaft);
    const glm::vec3 far_centre = frame.start + frame.axis * 12.0f;
    expect_shaft_near(beam.positions[16 * 5 + 2], far_centre, 1e-4f);
    EXPECT_NEAR(glm::distance(beam.positions[16 * 5 + 4], far_centre), 1.6f, 1e-4f);
}

// The two shafts differ in place and direction but are given the same numbers, 3 and 7, so equal
// draws show that neither the position nor the frame feeds the generator.
TEST(Shaft, AMotesValuesDependOnItsShaftAndNumberAlone) {
    const CheckedShaft near = shaft_at(0.0f, 60.0f);
    CheckedShaft far = shaft_at(120.0f, 30.0f);
    far.at = {-40.0f, 12.0f};
    const Mote a = make_mote(near, shaft_frame(near), 3, 7);
    const Mote b = make_mote(far, shaft_frame(far), 3, 7);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.reach, b.reach);
    EXPECT_EQ(a.pace, b.pace);
    const Mote other = make_mote(near, shaft_frame(near), 3, 8);
    EXPECT_NE(a.phase, other.phase);
    // The values as the generator draws them for state (3 × step) XOR 7.
    SplitMix64 draws{(3 * SplitMix64::step) ^ 7};
    EXPECT_EQ(a.phase, draws.next_f32());
    EXPECT_EQ(a.angle, 2.0f * 3.14159265f * draws.next_f32());
    EXPECT_EQ(a.reach, std::sqrt(draws.next_f32()) * 0.85f);
    EXPECT_EQ(a.pace, 0.7f + 0.6f * draws.next_f32());
    EXPECT_GE(a.phase, 0.0f);
    EXPECT_LT(a.reach, 0.85f);
    // It starts at most 70 % up the beam.
    const glm::vec3 start = mote_at(a, 0.0f).translation;
    const float along = glm::dot(start - a.foot, a.along);
    // A phase of 0 starts the mote at the full 70 % of the length, a phase of 0.5 at 35 %.
    EXPECT_NEAR(along, 0.7f * (1.0f - a.phase) * a.length, 1e-4f);
}

class ShaftPieces : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test's body, so no build runs without the
    // manifest.
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 3);
    SceneryApp app;
};

TEST_F(ShaftPieces, SpikesAndShaftsAreSpawnedWithTheirParts) {
    scenery.spikes = {content::scenery::Spike{.position = {1, 2}, .length = 3.0f, .radius = 0.2f,
                                              .point = 1.0f, .texture = "doodads/wood.blp"},
                      content::scenery::Spike{.position = {-1, 2}, .length = 3.0f, .radius = 0.2f,
                                              .point = 1.0f, .texture = "doodads/wood.blp"}};
    CheckedShaft lit = shaft_at(0.0f, 60.0f);
    lit.light = content::scenery::Light{.color = {1, 1, 0.8f}, .intensity = 500.0f, .range = 9.0f,
                                        .height = 4.0f};
    CheckedShaft plain = shaft_at(90.0f, 70.0f);
    plain.motes = 0;
    scenery.shafts = {lit, plain};
    app.build(scenery);
    World& world = app.world();
    EXPECT_EQ(app.named("spike 0").size(), 1u);
    EXPECT_EQ(app.named("spike 1").size(), 1u);
    expect_shaft_near(world.get<transform::Transform>(app.named("spike 1").at(0))->translation,
                      {-1, 0, -2});
    EXPECT_FALSE(world.has<BlocksCamera>(app.named("spike 0").at(0)));

    EXPECT_EQ(app.named("shaft 0 mote").size(), 3u);
    EXPECT_EQ(app.named("shaft 1 mote").size(), 0u);
    EXPECT_EQ(app.named("shaft 1").size(), 1u);
    EXPECT_EQ(app.named("shaft 1 glow").size(), 1u);
    EXPECT_TRUE(app.named("shaft 1 light").empty());
    const Entity light = app.named("shaft 0 light").at(0);
    EXPECT_EQ(world.get<ShaftLamp>(light)->intensity, 500.0f);
    EXPECT_EQ(world.get<render::PointLight>(light)->range, 9.0f);
    // The lamp's height counts from the shaft's own elevation: 0.5 + 4 = 4.5.
    expect_shaft_near(world.get<transform::Transform>(light)->translation, {2.0f, 4.5f, -3.0f});

    const Entity beam = app.named("shaft 1").at(0);
    const ShaftLook& look = *world.get<ShaftLook>(beam);
    EXPECT_NEAR(look.phase, 2.4f, shaft_tolerance);
    // The first part carries the shaft's strength of 0.4 and the second 0.7 of it, 0.28. The third
    // is not scaled by the strength.
    EXPECT_NEAR(look.parts[0].full_alpha, 0.4f, shaft_tolerance);
    EXPECT_NEAR(look.parts[1].full_alpha, 0.28f, shaft_tolerance);
    EXPECT_EQ(look.parts[2].full_alpha, 1.0f);
    const render::StandardMaterial& material = app.material_of(beam);
    // The beam is made of flat planes, so without culling turned off each would vanish when seen
    // from behind.
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Add);
    EXPECT_TRUE(material.unlit);
    EXPECT_EQ(material.cull_mode, render::CullMode::None);
    EXPECT_NEAR(material.base_color.a, 0.4f, shaft_tolerance);
    EXPECT_TRUE(world.has<render::NotShadowCaster>(beam));
    expect_shaft_near(world.get<transform::Transform>(app.named("shaft 1 glow").at(0))->translation,
                {2.0f, 0.54f, -3.0f});
    const Entity mote = app.named("shaft 0 mote").at(0);
    // The motes draw with the very material that the shaft's third part holds, so a change made
    // through ShaftLook reaches them.
    EXPECT_EQ(world.get<render::MeshMaterial3d>(mote)->material,
              world.get<ShaftLook>(app.named("shaft 0").at(0))->parts[2].material);
}

TEST_F(ShaftPieces, TheMoteMeshIsMadeEvenWithoutShafts) {
    // Stays 0 when the build leaves no SceneryKeep, which fails the check below. The count is
    // copied out because the app and its world end with the inner scope.
    std::size_t without = 0;
    {
        SceneryApp bare;
        bare.build(scenery);
        for (const SceneryKeep& keep : bare.world().query<const SceneryKeep&>()) {
            without = keep.meshes.size();
        }
    }
    // The ground's layer and the shared mote disc.
    EXPECT_EQ(without, 2u);
}

}  // namespace shafts_test
}  // namespace
}  // namespace vornhall::play::scenery
