// The scenery's small pieces: the tube's segments, depth and facing, its rim, the tile
// rectangles of atlas textures, decal bands (mitred, inward for counter-clockwise outlines),
// ledge end walls, railing posts and heights, pool fans, the water's frame clock, and the
// names and materials the pieces are spawned with.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <variant>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/app/testing.hpp"

#include "client/play/scenery/obstacles.hpp"
#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"

namespace vornhall::play::scenery {
namespace {
namespace pieces_test {

using namespace vornhall::ecs;
using content::Vec2;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

// The tube starts at the origin and its mouth is at x = `length`. With the default numbers its
// axis is at 7.449 m and its lowest line at 7.449 − 3.5 = 3.949 m.
[[nodiscard]] content::scenery::Tube tube_along_x(float length, float radius = 3.5f,
                                                  float elevation = 7.449f) {
    content::scenery::Tube tube;
    tube.from = {0.0f, 0.0f};
    tube.to = {length, 0.0f};
    tube.radius = radius;
    tube.elevation = elevation;
    tube.texture = "textures/metal.dds";
    return tube;
}

// The result refers into `mesh`, which therefore has to outlive it. A mesh that holds some other
// kind of index gives the static empty list, so `triangles` reports 0 for it.
[[nodiscard]] const std::vector<std::uint32_t>& indices_of(const render::Mesh& mesh) {
    static const std::vector<std::uint32_t> none;
    const auto* wide = std::get_if<std::vector<std::uint32_t>>(&mesh.indices);
    return wide != nullptr ? *wide : none;
}

// `triangle` has to be below `triangles(mesh)`, as nothing here checks the range.
[[nodiscard]] std::array<glm::vec3, 3> corners(const render::Mesh& mesh, std::size_t triangle) {
    const std::vector<std::uint32_t>& at = indices_of(mesh);
    return {mesh.positions[at[3 * triangle]], mesh.positions[at[3 * triangle + 1]],
            mesh.positions[at[3 * triangle + 2]]};
}

// Not normalised: its direction comes from the winding of the corners and its length is twice the
// triangle's area. The facing tests need only the sign of a product with it, and the filled
// decal's test sums the lengths.
[[nodiscard]] glm::vec3 face_normal(const render::Mesh& mesh, std::size_t triangle) {
    const auto [a, b, c] = corners(mesh, triangle);
    return glm::cross(b - a, c - a);
}

// The centre tells which part of a piece a triangle belongs to, since it lies strictly between
// corners that a neighbouring part may share.
[[nodiscard]] glm::vec3 face_centre(const render::Mesh& mesh, std::size_t triangle) {
    const auto [a, b, c] = corners(mesh, triangle);
    return (a + b + c) / 3.0f;
}

[[nodiscard]] std::size_t triangles(const render::Mesh& mesh) {
    return indices_of(mesh).size() / 3;
}

// Half of 7.6 is 3.8, rounded to 4 segments; 1.5 and 2.5 round up to 2 and 3. Half of 0.9 would
// round to 0, so at least one segment is kept. Each segment has 12 quads, or 24 triangles, and the
// cap adds 12 once: 4 × 24 + 12 = 108.
TEST(TubeMesh, HasRoundedHalfOfItsLengthInSegmentsOfTwelveQuadsAndACap) {
    struct Case {
        float length;
        std::size_t segments;
    };
    for (const Case c :
         {Case{7.6f, 4}, Case{0.9f, 1}, Case{0.2f, 1}, Case{3.0f, 2}, Case{5.0f, 3}}) {
        const std::optional<render::Mesh> mesh = tube_mesh(tube_along_x(c.length), std::nullopt);
        ASSERT_TRUE(mesh.has_value()) << c.length;
        EXPECT_EQ(triangles(*mesh), c.segments * 24 + 12) << c.length;
        // No vertex is shared between triangles, so each triangle can have its own normal and
        // texture coordinates.
        EXPECT_EQ(mesh->positions.size(), 3 * triangles(*mesh)) << c.length;
    }
    // 4 segments of 1.9 m: the trough's vertices stand only at multiples of 1.9 along x.
    const render::Mesh four = *tube_mesh(tube_along_x(7.6f), std::nullopt);
    EXPECT_EQ(triangles(four), 108u);
    EXPECT_EQ(four.positions.size(), 324u);
    std::set<int> stations;
    for (const glm::vec3 p : four.positions) {
        // Whole thousandths of a segment merge positions that differ only by float rounding: x =
        // 3.8 gives 2000. A vertex between two stations would add an unexpected number to the set.
        stations.insert(static_cast<int>(std::lround(p.x / 1.9f * 1000.0f)));
    }
    EXPECT_EQ(stations, (std::set<int>{0, 1000, 2000, 3000, 4000}));
}

// Checks the profile in three steps: the lowest and highest points, the width at one height, then
// the facing of each triangle.
TEST(TubeMesh, IsATroughFromTheAxisDownToItsRadiusSeenFromInside) {
    const render::Mesh mesh = *tube_mesh(tube_along_x(7.6f), std::nullopt);
    float low = 1e9f;
    float high = -1e9f;
    for (const glm::vec3 p : mesh.positions) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_NEAR(low, 3.949f, 1e-4f);
    EXPECT_NEAR(high, 7.449f, 1e-4f);
    // At 5.0 m the wall stands about 2.5 m either side of the axis (on the chords of the ring).
    std::vector<float> sides;
    const glm::vec3 axis_at_zero(0.0f, 7.449f, 0.0f);
    std::vector<glm::vec3> ring;
    for (const glm::vec3 p : mesh.positions) {
        // Keeps the vertices of the start's arc. The distance test drops vertices at or near the
        // axis, which belong to the cap and would give false chords below.
        if (std::abs(p.x) < 1e-5f && glm::length(p - axis_at_zero) > 1.0f) {
            ring.push_back(p);
        }
    }
    for (const glm::vec3 a : ring) {
        for (const glm::vec3 b : ring) {
            // Picks chords that cross the height of 5 m. Neighbours on the arc are 15° apart, a
            // chord of 2 · 3.5 · sin 7.5° ≈ 0.91 m, while the next but one are about 1.81 m apart,
            // so the limit of 1 m admits neighbours only.
            if (a.y < 5.0f && b.y > 5.0f && glm::length(a - b) < 1.0f) {
                // Finds z where the straight chord reaches 5 m, by linear interpolation. The
                // condition above puts `b` higher than `a`, so the divisor can't be zero.
                sides.push_back(a.z + (b.z - a.z) * (5.0f - a.y) / (b.y - a.y));
            }
        }
    }
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(sides.empty());
    for (const float z : sides) {
        // The circle itself gives √(3.5² − 2.449²) ≈ 2.50. The chords run up to about 0.03 m
        // inside it, which the tolerance of 0.05 covers.
        EXPECT_NEAR(std::abs(z), 2.5f, 0.05f);
    }
    EXPECT_TRUE(std::ranges::any_of(sides, [](float z) { return z > 0.0f; }));
    EXPECT_TRUE(std::ranges::any_of(sides, [](float z) { return z < 0.0f; }));
    // Every trough face looks toward the axis; the cap at the start looks along the tube.
    for (std::size_t t = 0; t < triangles(mesh); ++t) {
        const glm::vec3 centre = face_centre(mesh, t);
        const glm::vec3 n = face_normal(mesh, t);
        // Only the cap has centres at x = 0: a trough triangle of the first segment has at least
        // one corner at 1.9 m, so its centre is at 0.63 m or more.
        if (std::abs(centre.x) < 1e-5f) {
            EXPECT_GT(n.x, 0.0f) << t;
            continue;
        }
        // Taken at the triangle's own x, so this vector has no part along the tube and measures
        // only whether the face looks inward.
        const glm::vec3 to_axis = glm::vec3(centre.x, 7.449f, 0.0f) - centre;
        EXPECT_GT(glm::dot(n, to_axis), 0.0f) << t;
    }
}

// With both ends in one place the axis has no direction to build along. The rim takes its
// direction from the same two points, so it has no mesh either.
TEST(TubeMesh, EndsThatCoincideMakeNoMesh) {
    content::scenery::Tube tube = tube_along_x(0.0f);
    tube.rim = content::scenery::Rim{0.5f, 1.0f, "textures/brick.dds"};
    EXPECT_FALSE(tube_mesh(tube, std::nullopt).has_value());
    EXPECT_FALSE(rim_mesh(tube, *tube.rim, std::nullopt).has_value());
}

// The mouth is at x = 10 and the rim reaches 1.5 m back from it, so no triangle's centre may lie
// before 8.5. Centres at 10 belong to the face around the mouth, and the others to the outer
// surface.
TEST(RimMesh, FacesOutOfTheMouthAndAwayFromTheAxisOverItsDepth) {
    content::scenery::Tube tube = tube_along_x(10.0f, 2.0f, 3.0f);
    const content::scenery::Rim rim{0.5f, 1.5f, "textures/brick.dds"};
    const render::Mesh mesh = *rim_mesh(tube, rim, std::nullopt);
    EXPECT_EQ(triangles(mesh), 48u);
    for (std::size_t t = 0; t < triangles(mesh); ++t) {
        const glm::vec3 centre = face_centre(mesh, t);
        const glm::vec3 n = glm::normalize(face_normal(mesh, t));
        EXPECT_GE(centre.x, 8.5f - 1e-4f);
        if (std::abs(centre.x - 10.0f) < 1e-4f) {
            EXPECT_NEAR(n.x, 1.0f, 1e-4f) << t;
        } else {
            // Measured from the axis at the triangle's own x. Lengths above 2 m show that this
            // surface lies outside the tube's radius.
            const glm::vec3 from_axis = centre - glm::vec3(centre.x, 3.0f, 0.0f);
            EXPECT_GT(glm::length(from_axis), 2.0f) << t;
            EXPECT_GT(glm::dot(n, from_axis), 0.0f) << t;
        }
    }
}

// A test fills `scenery` first and then calls `spawn`, once; pieces added to `scenery` afterwards
// would not appear in the app.
class Pieces : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    void spawn() {
        // The tests look entities up straight after this returns, so they count on `with_context`
        // having applied the queued commands.
        app.with_context([&](PieceContext& context, Commands& cmds) {
            spawn_scenery_pieces(scenery, context, cmds);
        });
    }
    [[nodiscard]] std::vector<glm::vec2> uvs_of(std::string_view name) {
        // `at` throws when no entity has the name, so a piece that wasn't spawned fails the test
        // instead of being read out of bounds.
        return app.mesh_of(app.named(name).at(0)).uv0;
    }

    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 2);
    SceneryApp app;
};

TEST_F(Pieces, TerrainAtlasesShowTheirPlainTileAndOtherTexturesRepeatWithTheWorld) {
    // A 512 × 256 atlas: t = 64, inner = 42, m = 10, x0 = 196.
    const TileRect wide{196.0f / 512.0f, 196.0f / 256.0f, 238.0f / 512.0f, 238.0f / 256.0f};
    struct Case {
        std::string texture;
        std::optional<TileRect> tile;
    };
    const std::vector<Case> cases{
        {std::string(art::scenery_wide_atlas_path), wide},
        // Under "/terrainart/" and in the manifest, but a cliff: mapped with the world.
        {std::string(art::scenery_cliff_path), std::nullopt},
        {"fixtures/terrainart/missing.dds", std::nullopt},
        {std::string(art::scenery_sky_path), std::nullopt},
    };
    for (const Case& c : cases) {
        // One tube for each case, so the case's index is also the number in the tube's name.
        content::scenery::Tube tube = tube_along_x(7.6f);
        tube.texture = c.texture;
        scenery.tubes.push_back(tube);
    }
    spawn();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<glm::vec2> uvs = uvs_of(fmt::format("tube {}", i));
        float max_u = 0.0f;
        for (const glm::vec2 uv : uvs) {
            max_u = std::max(max_u, uv.x);
        }
        if (cases[i].tile) {
            const TileRect tile = *cases[i].tile;
            // Coordinates beyond the rectangle would show the atlas's neighbouring tiles, so every
            // vertex has to stay within it.
            for (const glm::vec2 uv : uvs) {
                EXPECT_GE(uv.x, tile.min_u - 1e-6f) << cases[i].texture;
                EXPECT_LE(uv.x, tile.max_u + 1e-6f) << cases[i].texture;
                EXPECT_GE(uv.y, tile.min_v - 1e-6f) << cases[i].texture;
                EXPECT_LE(uv.y, tile.max_v + 1e-6f) << cases[i].texture;
            }
            // The bounds above would also hold for a mapping squeezed into part of the tile.
            // Reaching the upper edge rules that out on u.
            EXPECT_NEAR(max_u, tile.max_u, 1e-6f);
        } else {
            // One repeat every 2 m along the 7.6 m axis.
            EXPECT_NEAR(max_u, 3.8f, 1e-4f) << cases[i].texture;
        }
    }
}

TEST_F(Pieces, SpawnInOrderWithTheirNamesAndPlainMaterials) {
    content::scenery::Tube plain = tube_along_x(4.0f);
    content::scenery::Tube rimmed = tube_along_x(6.0f);
    rimmed.rim = content::scenery::Rim{0.5f, 2.0f, std::string(art::scenery_cliff_path)};
    // Takes place 1 in the list with a rim of its own, to show that neither is spawned and that
    // the next tube is still number 2.
    content::scenery::Tube pointless = tube_along_x(0.0f);
    pointless.rim = rimmed.rim;
    scenery.tubes = {plain, pointless, rimmed};
    // One piece of each other kind, so the list of names below also fixes the order of the kinds:
    // tubes, decals, ledges, railings, pools.
    scenery.decals = {{.shape = content::convex::Circle{{0.0f, 0.0f}, 2.0f},
                       .texture = std::string(art::scenery_cliff_path),
                       .tint = {0.7f, 0.6f, 1.0f},
                       .elevation = 1.0f}};
    content::scenery::Ledge ledge;
    ledge.points = {{0.0f, 5.0f}, {4.0f, 5.0f}};
    ledge.width = 1.0f;
    ledge.bottom = 0.0f;
    ledge.top = 1.0f;
    ledge.surface.top_texture = std::string(art::scenery_wide_atlas_path);
    ledge.surface.side_texture = std::string(art::scenery_cliff_path);
    scenery.ledges = {ledge};
    scenery.railings = {{.points = {{0.0f, 6.0f}, {4.0f, 6.0f}},
                         .height = 1.0f,
                         .spacing = 0.5f,
                         .color = {0.1f, 0.1f, 0.11f}}};
    scenery.pools = {{.basin = {content::convex::Circle{{-4.0f, 0.0f}, 1.5f}, -0.2f, 1.0f},
                      .frames = {std::string(art::scenery_water_path)},
                      .tint = {0.5f, 0.8f, 0.9f},
                      .opacity = 0.75f}};
    spawn();
    // The tube whose ends coincide spawns nothing, not even its rim; numbers keep list places.
    EXPECT_EQ(app.mesh_names(),
              (std::vector<std::string>{"tube 0", "tube 2", "tube 2 rim", "decal 0", "ledge 0 top",
                                        "ledge 0 sides", "railing 0", "pool 0"}));
    World& world = app.world();
    // One entity for each kind of piece. They're marked to match the scenery, don't block the
    // camera and take no lightmap, unlike the outskirts, which do both of the latter.
    for (const std::string name : {"tube 0", "decal 0", "ledge 0 top", "railing 0", "pool 0"}) {
        const Entity e = app.named(name).at(0);
        EXPECT_TRUE(world.has<MatchScenery>(e)) << name;
        EXPECT_FALSE(world.has<BlocksCamera>(e)) << name;
        EXPECT_FALSE(app.material_of(e).lightmap.is_valid()) << name;
    }
    EXPECT_TRUE(app.last_baked.empty());
    // Tubes and rims in white, decals in their tint, all with the surface material's finish.
    const render::StandardMaterial& tube = app.material_of(app.named("tube 2 rim").at(0));
    EXPECT_EQ(tube.base_color, glm::vec4(1.0f));
    // The rim's texture is in the manifest and the tube's own is not, so the two checks cover both
    // outcomes: a piece whose texture isn't found is still spawned, without one.
    EXPECT_TRUE(tube.base_color_texture.is_valid());
    EXPECT_FLOAT_EQ(tube.perceptual_roughness, 0.95f);
    EXPECT_FALSE(app.material_of(app.named("tube 0").at(0)).base_color_texture.is_valid());
    // The tint is given in sRGB and the material holds the converted colour, so the expected value
    // has to go through the same conversion.
    EXPECT_EQ(app.material_of(app.named("decal 0").at(0)).base_color,
              render::srgb_color(0.7f, 0.6f, 1.0f));
    // The railing's metal.
    const render::StandardMaterial& rail = app.material_of(app.named("railing 0").at(0));
    EXPECT_EQ(rail.base_color, render::srgb_color(0.1f, 0.1f, 0.11f));
    EXPECT_FLOAT_EQ(rail.perceptual_roughness, 0.55f);
    EXPECT_FLOAT_EQ(rail.metallic, 0.5f);
    EXPECT_FLOAT_EQ(rail.reflectance, 0.5f);
    EXPECT_FLOAT_EQ(rail.lightmap_exposure, 1.0f);
    // The pool's water: blended, its first frame shown, its `Water` on the same material.
    const Entity pool = app.named("pool 0").at(0);
    const render::StandardMaterial& water = app.material_of(pool);
    EXPECT_EQ(water.alpha_mode.kind, render::AlphaModeKind::Blend);
    // The pool's opacity becomes the alpha of the base colour; it shows only because the
    // material's mode is `Blend`.
    EXPECT_EQ(water.base_color, render::srgb_color(0.5f, 0.8f, 0.9f, 0.75f));
    EXPECT_FLOAT_EQ(water.perceptual_roughness, 0.1f);
    EXPECT_FLOAT_EQ(water.reflectance, 0.6f);
    const Water* frames = world.get<Water>(pool);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->frames.size(), 1u);
    EXPECT_EQ(water.base_color_texture, frames->frames[0]);
    // `Water` has to name the very material the entity is drawn with, or a new frame would be set
    // on a material that isn't on screen.
    EXPECT_EQ(frames->material, world.get<render::MeshMaterial3d>(pool)->material);
}

// Frames that aren't found are dropped and the rest close up, so an index into `Water::frames`
// isn't an index into the pool's own list: here water08 moves from place 2 to place 1.
TEST_F(Pieces, APoolKeepsOnlyTheFramesTheManifestHasInOrder) {
    content::scenery::CheckedPool pool{
        .basin = {content::convex::Circle{{0.0f, 0.0f}, 2.0f}, 0.0f, 1.0f}, .frames = {}};
    pool.frames = {"fixtures/water/water06.dds", "fixtures/water/water07.dds",
                   "fixtures/water/water08.dds", std::string(art::scenery_sky_path)};
    content::scenery::CheckedPool dry{.basin = pool.basin, .frames = {"fixtures/water/none.dds"}};
    scenery.pools = {pool, dry};
    spawn();
    // Frame 07 is missing from the fixture pack; the sky image is a texture too.
    EXPECT_EQ(app.world().get<Water>(app.named("pool 0").at(0))->frames.size(), 3u);
    const Entity none = app.named("pool 1").at(0);
    // A pool without any frame is still spawned, with an untextured material. `water_frame`
    // returns 0 for a count of zero, which is no valid index into this empty list.
    EXPECT_TRUE(app.world().get<Water>(none)->frames.empty());
    EXPECT_FALSE(app.material_of(none).base_color_texture.is_valid());
}

// The outline is a polygon of 48 corners, so the inset is measured from its straight edges and not
// from the circle. An edge's middle is 5 · cos 3.75° ≈ 4.989 m from the centre; 0.6 m less is
// 4.389, and the inset's corners are at 4.389 ÷ cos 3.75° ≈ 4.399 m.
TEST(DecalMesh, ACircleBandIsARingItsWidthInsideTheCircle) {
    const content::scenery::CheckedDecal decal{
        .shape = content::convex::Circle{{3.0f, -2.0f}, 5.0f},
        .texture = "",
        .elevation = 1.82f,
        .band = 0.6f};
    EXPECT_EQ(obstacle_outline(decal.shape).size(), 48u);
    const render::Mesh mesh = decal_mesh(decal, std::nullopt);
    ASSERT_GT(triangles(mesh), 0u);
    // The inset's corners lie 0.6 m inside each edge: at 0.6 ÷ cos(3.75°) from the corners.
    const float half_step = 3.14159265f / 48.0f;
    const float inner = (5.0f * std::cos(half_step) - 0.6f) / std::cos(half_step);
    float nearest = 1e9f;
    float farthest = 0.0f;
    for (const glm::vec3 p : mesh.positions) {
        // The decal is drawn 0.03 m above its elevation of 1.82, so that it doesn't share a plane
        // with the surface there.
        EXPECT_NEAR(p.y, 1.85f, 1e-5f);
        // The centre's y of −2 is z = 2 in the mesh, so −z + 2 is the distance from the centre
        // along y.
        const float r = glm::length(glm::vec2(p.x - 3.0f, -p.z + 2.0f));
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    EXPECT_NEAR(nearest, inner, 1e-3f);
    EXPECT_NEAR(farthest, 5.0f, 1e-3f);
    for (const glm::vec3 n : mesh.normals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    }
}

TEST(DecalMesh, BandsAreMitredInsideCounterClockwiseOutlinesAndOutsideClockwiseOnes) {
    const std::vector<Vec2> square{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    // Mitred: the corners move 0.25 m along both axes, not 0.25 m along the diagonal.
    const std::vector<Vec2> inward = band_inset(square, 0.25f);
    const std::vector<Vec2> want_in{
        {-0.75f, -0.75f}, {0.75f, -0.75f}, {0.75f, 0.75f}, {-0.75f, 0.75f}};
    // The inset goes to the left of the direction of travel. Reversing the points therefore turns
    // inward into outward, and the corners go to 1.25 instead of 0.75.
    std::vector<Vec2> clockwise(square.rbegin(), square.rend());
    const std::vector<Vec2> outward = band_inset(clockwise, 0.25f);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(inward[i].x, want_in[i].x, 1e-5f);
        EXPECT_NEAR(inward[i].y, want_in[i].y, 1e-5f);
        EXPECT_NEAR(std::abs(outward[i].x), 1.25f, 1e-5f);
        EXPECT_NEAR(std::abs(outward[i].y), 1.25f, 1e-5f);
    }
    // A repeated point has a zero-length edge and still gets a finite offset.
    const std::vector<Vec2> repeated{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}};
    // The edge between the two equal points has no direction, and dividing by its length of zero
    // would give coordinates that aren't finite.
    for (const Vec2 p : band_inset(repeated, 0.25f)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // The clockwise decal's faces still look up.
    const render::Mesh mesh = decal_mesh({.shape = content::convex::Polygon{clockwise},
                                          .texture = "",
                                          .elevation = 0.0f,
                                          .band = 0.25f},
                                         std::nullopt);
    float farthest = 0.0f;
    for (std::size_t t = 0; t < triangles(mesh); ++t) {
        // Here the band's second outline lies outside the first, which would reverse the winding
        // unless the mesh allowed for it.
        EXPECT_GT(face_normal(mesh, t).y, 0.0f);
    }
    for (const glm::vec3 p : mesh.positions) {
        farthest = std::max(farthest, std::abs(p.x));
    }
    // The outline's 1 m plus the band of 0.25 m, now on the outside.
    EXPECT_NEAR(farthest, 1.25f, 1e-5f);
}

// The outline is 4 by 3 m. A total area of 12 m² with either mapping shows that cutting the decal
// into cells neither loses a part of it nor draws one twice.
TEST(DecalMesh, AFilledDecalCoversItsOutlineOnceAndAtlasCellsEachShowTheTile) {
    const content::scenery::CheckedDecal decal{
        .shape = content::convex::Polygon{{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 3.0f}, {0.0f, 3.0f}}},
        .texture = "",
        .elevation = 0.5f};
    const TileRect tile{0.25f, 0.5f, 0.5f, 0.75f};
    for (const std::optional<TileRect> mapping : {std::optional<TileRect>{}, std::optional(tile)}) {
        const render::Mesh mesh = decal_mesh(decal, mapping);
        float area = 0.0f;
        for (std::size_t t = 0; t < triangles(mesh); ++t) {
            // Half the length of the cross product is the triangle's area.
            area += glm::length(face_normal(mesh, t)) * 0.5f;
        }
        EXPECT_NEAR(area, 12.0f, 1e-4f);
        if (mapping) {
            // 2 × 2 cells: the two cells at x 0 to 2 and y 0 to 2 show the whole rectangle.
            EXPECT_GT(triangles(mesh), 2u);
            // The second row of cells is cut off at y = 3, so it shows only part of the tile, but
            // its coordinates still have to stay inside the rectangle.
            for (const glm::vec2 uv : mesh.uv0) {
                EXPECT_GE(uv.x, tile.min_u - 1e-6f);
                EXPECT_LE(uv.x, tile.max_u + 1e-6f);
            }
        }
    }
}

// Three sides of a square, then a fourth that ends at `last`. With `last` at the origin the ring
// is closed; a small offset there tests how near the ends have to be to count as joined.
[[nodiscard]] content::scenery::Ledge ring_ledge(Vec2 last) {
    content::scenery::Ledge ledge;
    ledge.points = {{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 6.0f}, {0.0f, 6.0f}, last};
    ledge.width = 1.0f;
    ledge.bottom = 10.0f;
    ledge.top = 11.0f;
    return ledge;
}

// Each edge has a wall on both sides, two triangles each: 4 edges give 16. An open line adds an
// end wall of two triangles at both ends, so 20, and a single edge gives 4 + 4 = 8. The top has
// two triangles for each edge, and there's one edge fewer than points.
TEST(LedgeMeshes, AClosedRingHasNoEndWallsAndAnOpenLineHasTwo) {
    struct Case {
        const char* what;
        content::scenery::Ledge ledge;
        std::size_t side_triangles;
    };
    const std::vector<Case> cases{
        {"closed within 1e-4 m", ring_ledge({0.0f, 0.00005f}), 4 * 4},
        {"open by 1 cm", ring_ledge({0.0f, 0.01f}), 4 * 4 + 4},
        {"a short open line", [] {
             // Only the width and heights are kept from the ring; its points are replaced.
             content::scenery::Ledge l = ring_ledge({});
             l.points = {{0.0f, 0.0f}, {4.0f, 0.0f}};
             return l;
         }(), 4 + 4},
    };
    for (const Case& c : cases) {
        const LedgeMeshes meshes = ledge_meshes(c.ledge, std::nullopt, std::nullopt);
        EXPECT_EQ(triangles(meshes.sides), c.side_triangles) << c.what;
        EXPECT_EQ(triangles(meshes.top), 2 * (c.ledge.points.size() - 1)) << c.what;
        for (std::size_t t = 0; t < triangles(meshes.top); ++t) {
            EXPECT_GT(face_normal(meshes.top, t).y, 0.0f) << c.what;
            EXPECT_NEAR(face_centre(meshes.top, t).y, 11.0f, 1e-5f) << c.what;
        }
        for (const glm::vec3 p : meshes.sides.positions) {
            // The walls have vertices at the bottom and the top only, with none in between.
            EXPECT_TRUE(std::abs(p.y - 10.0f) < 1e-5f || std::abs(p.y - 11.0f) < 1e-5f) << c.what;
        }
    }
    // The open line's walls face away from it: the long walls across it, the ends along it.
    const LedgeMeshes line = ledge_meshes(cases[2].ledge, std::nullopt, std::nullopt);
    for (std::size_t t = 0; t < triangles(line.sides); ++t) {
        const glm::vec3 c = face_centre(line.sides, t);
        const glm::vec3 n = face_normal(line.sides, t);
        // A long wall's triangles have their centres a third or two thirds along the 4 m, so a
        // centre at x = 0 or 4 can only be an end wall.
        if (c.x < 1e-5f || c.x > 4.0f - 1e-5f) {
            // The line's middle is at x = 2, so the product is positive when the normal points
            // away from it at either end.
            EXPECT_GT(n.x * (c.x - 2.0f), 0.0f) << t;
            continue;
        }
        // The line runs along z = 0, so a wall faces outward when its normal's z has the sign of
        // its own position.
        EXPECT_GT(n.z * c.z, 0.0f) << t;
    }
}

// A single point has no edge to give the ledge a direction, and both meshes come out empty.
TEST(LedgeMeshes, OnePointGivesEmptyMeshes) {
    content::scenery::Ledge ledge = ring_ledge({});
    ledge.points = {{1.0f, 1.0f}};
    const LedgeMeshes meshes = ledge_meshes(ledge, std::nullopt, std::nullopt);
    EXPECT_TRUE(meshes.top.positions.empty());
    EXPECT_TRUE(meshes.sides.positions.empty());
}

/// The posts of a railing mesh: the distinct apexes of its caps, the highest vertices.
[[nodiscard]] std::vector<glm::vec3> post_tops(const render::Mesh& mesh) {
    // Finds the greatest height first, then gathers the vertices at that height. This relies on
    // the caps standing above the rails. An empty mesh gives an empty list.
    float high = -1e9f;
    for (const glm::vec3 p : mesh.positions) {
        high = std::max(high, p.y);
    }
    std::vector<glm::vec3> tops;
    for (const glm::vec3 p : mesh.positions) {
        // Several triangles of a cap meet at its apex, each possibly with its own copy, so a point
        // within 0.1 mm of one already found is the same post.
        if (p.y > high - 1e-5f &&
            std::ranges::none_of(tops, [&](glm::vec3 t) { return glm::length(t - p) < 1e-4f; })) {
            tops.push_back(p);
        }
    }
    return tops;
}

// A stretch has at least one interval, even when it's shorter than the spacing or has no length.
// Posts number one more than the intervals: 10 + 1 = 11 for one stretch, and 3 × 10 + 1 = 31 for
// three, because the post at a joint is counted once.
TEST(RailingMesh, PostsStandAtEveryIntervalAndNoJointGetsTwo) {
    EXPECT_EQ(post_intervals(4.5f, 0.45f), 10u);
    EXPECT_EQ(post_intervals(0.2f, 0.45f), 1u);
    EXPECT_EQ(post_intervals(0.0f, 0.45f), 1u);
    struct Case {
        std::vector<Vec2> points;
        std::size_t posts;
    };
    const std::vector<Case> cases{
        {{{0.0f, 0.0f}, {4.5f, 0.0f}}, 11},
        {{{0.0f, 0.0f}, {4.5f, 0.0f}, {4.5f, 4.5f}, {0.0f, 4.5f}}, 31},
        {{{0.0f, 0.0f}, {0.2f, 0.0f}}, 2},
    };
    for (const Case& c : cases) {
        const render::Mesh mesh = railing_mesh(
            {.points = c.points, .elevation = 0.0f, .height = 1.0f, .spacing = 0.45f, .color = {}});
        EXPECT_EQ(post_tops(mesh).size(), c.posts) << c.points.size();
    }
}

TEST(RailingMesh, ATinySpacingIsCappedWithAWarningNamingTheRailing) {
    // Has to exist before the mesh is built, since the warning is logged during the call.
    ecs::LogCapture log;
    // The two stretches total 80 m, so a spacing of a millionth of a metre would ask for about 80
    // million posts.
    const render::Mesh mesh = railing_mesh({.points = {{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 40.0f}},
                                            .height = 1.0f,
                                            .spacing = 1e-6f,
                                            .color = {}},
                                           "railing 3");
    const std::size_t posts = post_tops(mesh).size();
    EXPECT_LE(posts, max_railing_posts);
    // The lower bound shows that the cap widens the spacing just enough, rather than dropping to a
    // handful of posts.
    EXPECT_GE(posts, max_railing_posts - 2);
    EXPECT_EQ(log.count("railing 3 would have "), 1) << log.text();
    // A railing within the cap is built as its spacing says, without a word.
    const render::Mesh fine = railing_mesh(
        {.points = {{0.0f, 0.0f}, {4.5f, 0.0f}}, .height = 1.0f, .spacing = 0.45f, .color = {}},
        "railing 4");
    EXPECT_EQ(post_tops(fine).size(), 11u);
    EXPECT_EQ(log.count("railing 4"), 0);
}

// The line is slanted, which shows that the heights don't depend on its direction. They're
// compared in whole centimetres to absorb float rounding, and the set fails on any height that
// isn't expected.
TEST(RailingMesh, RailsAndCapsStandAtTheirHeightsAndFaceOutward) {
    const render::Mesh mesh = railing_mesh({.points = {{0.0f, 0.0f}, {3.0f, 1.0f}},
                                            .elevation = 11.0f,
                                            .height = 1.0f,
                                            .spacing = 0.45f,
                                            .color = {}});
    std::set<int> heights;
    for (const glm::vec3 p : mesh.positions) {
        heights.insert(static_cast<int>(std::lround(p.y * 100.0f)));
    }
    // Foot, bottom rail 11.12–11.18, top rail 11.94–12.0, caps up to 12.16.
    EXPECT_EQ(heights, (std::set<int>{1100, 1112, 1118, 1194, 1200, 1216}));
    for (const glm::vec3 top : post_tops(mesh)) {
        EXPECT_NEAR(top.y, 12.16f, 1e-4f);
    }
    // No points and a single point both leave nothing to build between, so not even a lone post is
    // made.
    for (const std::vector<Vec2>& points : {std::vector<Vec2>{}, std::vector<Vec2>{{1.0f, 1.0f}}}) {
        EXPECT_TRUE(railing_mesh({.points = points, .height = 1.0f, .spacing = 0.45f, .color = {}})
                        .positions.empty());
    }
}

// A fan has one vertex for the mean and one for each corner, and one triangle for each edge: 48 +
// 1 = 49 vertices and 48 triangles for a circle.
TEST(PoolMesh, IsAFanFromTheMeanFacingUpWithArenaUvs) {
    const render::Mesh circle = pool_mesh(content::convex::Circle{{2.0f, 3.0f}, 1.0f}, -0.25f);
    EXPECT_EQ(circle.positions.size(), 49u);
    EXPECT_EQ(triangles(circle), 48u);
    // The mean comes first in the list. The pool's y of 3 is z = −3 in the mesh, and its texture
    // coordinates there equal 2 ÷ 4 and 3 ÷ 4.
    EXPECT_NEAR(circle.positions[0].x, 2.0f, 1e-5f);
    EXPECT_NEAR(circle.positions[0].z, -3.0f, 1e-5f);
    EXPECT_NEAR(circle.uv0[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(circle.uv0[0].y, 0.75f, 1e-6f);
    for (const glm::vec3 p : circle.positions) {
        EXPECT_FLOAT_EQ(p.y, -0.25f);
    }
    // The same outline in both directions: the fan has to face up whichever way the points run, or
    // a clockwise pool would be seen only from below.
    const std::vector<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const std::vector<Vec2>& outline :
         {square, std::vector<Vec2>(square.rbegin(), square.rend())}) {
        const render::Mesh mesh = pool_mesh(content::convex::Polygon{outline}, 0.0f);
        EXPECT_EQ(triangles(mesh), 4u);
        for (std::size_t t = 0; t < triangles(mesh); ++t) {
            EXPECT_GT(face_normal(mesh, t).y, 0.0f);
        }
        for (const glm::vec3 n : mesh.normals) {
            EXPECT_EQ(n, glm::vec3(0.0f, 1.0f, 0.0f));
        }
    }
}

// The frame is the whole part of elapsed × 15, modulo the count: 2.99 s gives 44.85, so 44, and
// 6.5 s gives 97, so 97 − 90 = 7 of 45.
TEST(WaterFrame, CountsFifteenFramesASecondRoundItsFrames) {
    struct Case {
        float elapsed;
        std::size_t count;
        std::size_t frame;
    };
    // The last cases are the edges. A negative time gives frame 0, and a count of zero gives 0
    // rather than dividing by it. At 1e30 s the product is beyond 64 bits, and since C++ doesn't
    // define such a conversion from float, the number is held at the largest 64-bit value, which
    // modulo 45 is 15.
    for (const Case c :
         {Case{1.0f, 45, 15}, Case{3.0f, 45, 0}, Case{2.99f, 45, 44}, Case{6.5f, 45, 97 % 45},
          Case{3.0f, 43, 45 % 43}, Case{0.0f, 1, 0}, Case{-2.0f, 45, 0}, Case{5.0f, 0, 0},
          Case{1e30f, 45, 18446744073709551615ull % 45}}) {
        EXPECT_EQ(water_frame(c.elapsed, c.count), c.frame) << c.elapsed << " " << c.count;
    }
}

}  // namespace pieces_test
}  // namespace
}  // namespace vornhall::play::scenery
