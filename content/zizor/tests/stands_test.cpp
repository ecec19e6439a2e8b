/*
 * These tests pass hand-built spectator stands to check_stands with an arena and compare either
 * the exact error text or the geometry that comes back. Stands come in two kinds, a ring with gaps
 * cut into it or a set of ledges, and both must keep off the arena's walkable area and leave room
 * around their spots. The table tests run through stands_outcome, which folds success and failure
 * into one string. The geometry tests look inside the result, where the deck is itself a
 * ZizorGeometry built from an area, rooms and obstacles.
 */
#include "content/zizor/stands.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/tests/support/float_limits.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "content/zizor/floors.hpp"

namespace vornhall::content {
namespace {

using testing::nan;

/// The ring arena of the first built-in map, without its stands.
const ZizorGeometry& ring_arena() {
    // Built on first use and then shared as a const reference, so the map text is read and checked
    // once for the ring tests. A failed read makes value() throw instead of handing on a broken
    // arena.
    static const ZizorGeometry arena = [] {
        ZizorMap map = read_zizor_map(builtin_map_texts()[0].bytes).value();
        map.stands.reset();
        return check_zizor_floors(std::move(map)).value();
    }();
    return arena;
}

/// A plain disc arena of radius 10 without rooms.
ZizorGeometry disc_arena() {
    ZizorGeometry arena;
    arena.name = "Disc";
    arena.area = make_circle({0, 0}, 10.0f);
    return arena;
}

// The default spot is midway between the usual radii, (25.8 + 30.9) / 2 = 28.35, in the direction
// of 270°. A gap there swallows it, so a test that needs valid stands must replace the spots.
Stands ring(float inner, float outer, std::vector<Gap> gaps = {}) {
    return Stands{.inner = inner,
                  .outer = outer,
                  .elevation = 3.0f,
                  .gaps = std::move(gaps),
                  .spots = {{0, -28.35f}}};
}

// The subject "zizor A" comes back inside the messages, as in "invalid zizor A stands: ...", so
// changing it here breaks the expected texts in the tables.
std::string stands_outcome(const Stands& stands, const ZizorGeometry& arena) {
    auto checked = check_stands(stands, arena, "zizor A");
    return checked ? std::string("passes") : fmt_content_error(checked.error());
}

TEST(CheckStands, RingCases) {
    const ZizorGeometry& arena = ring_arena();
    // Angles run from the x axis towards y: 90° points to +y and 270° to -y. A width of 56° takes
    // away 28° on either side of that direction.
    const std::vector<Gap> tunnels = {{90, 56}, {270, 56}};
    struct Case {
        const char* what;
        Stands stands;
        const char* result;
    };
    // Minus zero is not below zero, so this case gets past the elevation test and ends at the
    // spot, whereas -0.5 is refused for its elevation.
    Stands negative_zero = ring(25.8f, 30.9f, tunnels);
    negative_zero.elevation = -0.0f;
    Stands sunken = ring(25.8f, 30.9f, tunnels);
    sunken.elevation = -0.5f;
    Stands nan_elevation = ring(25.8f, 30.9f, tunnels);
    nan_elevation.elevation = nan;
    Stands no_spots = ring(25.8f, 30.9f, tunnels);
    no_spots.spots.clear();
    Stands cramped = ring(25.8f, 30.9f, tunnels);
    cramped.spots = {{0, 26.0f}};
    Stands in_a_gap = ring(25.8f, 30.9f, tunnels);
    in_a_gap.spots = {{0, -28.35f}, {28.35f, 0.0f}};
    // Without ledges the stands are taken for a ring, so the complaint is about radii 0 to 0.
    Stands none = Stands{.elevation = 3.0f, .spots = {{0, 0}}};
    // Many cases keep the default spot inside the 270° gap, so an error about radii or elevation
    // there also shows that those tests come before the spot test. The gap width bounds are
    // exclusive: 0° and 180° are both refused. Directions wrap, so 450° and -90° act as 90° and
    // 270°. Without gaps the reported point [2.6968331, 25.658665] is on the inner circle, 25.8
    // from the centre at about 84°, where a tunnel gap would have been.
    const Case cases[] = {
        {"ring with tunnel gaps", ring(25.8f, 30.9f, tunnels),
         "invalid zizor A stands: spot [0, -28.35] has no room on the stands"},
        {"the first map's own stands",
         read_zizor_map(builtin_map_texts()[0].bytes).value().stands.value(), "passes"},
        {"no gaps", ring(25.8f, 30.9f),
         "invalid zizor A stands: [2.6968331, 25.658665] is in the arena's walkable area"},
        {"inner equals outer", ring(26, 26, tunnels),
         "invalid zizor A stands: radii 26 to 26: the inner must be smaller"},
        {"no inner", ring(0, 5), "invalid zizor A stands: radii 0 to 5: the inner must be smaller"},
        {"neither ring nor ledges", none,
         "invalid zizor A stands: radii 0 to 0: the inner must be smaller"},
        {"infinite radius", ring(25.8f, std::numeric_limits<float>::infinity()),
         "invalid zizor A stands: non-finite radius or elevation"},
        {"gap too wide", ring(25.8f, 30.9f, {{90, 180}}),
         "invalid zizor A stands: gap of 180° at 90°: 0 to 180° wide"},
        {"gap without width", ring(25.8f, 30.9f, {{90, 0}}),
         "invalid zizor A stands: gap of 0° at 90°: 0 to 180° wide"},
        {"gap without direction", ring(25.8f, 30.9f, {{nan, 10}}),
         "invalid zizor A stands: gap of 10° at NaN°: 0 to 180° wide"},
        {"gaps written past the turn", ring(25.8f, 30.9f, {{450, 56}, {-90, 56}}),
         "invalid zizor A stands: spot [0, -28.35] has no room on the stands"},
        {"elevation -0", negative_zero,
         "invalid zizor A stands: spot [0, -28.35] has no room on the stands"},
        {"sunken", sunken, "invalid zizor A stands: elevation -0.5"},
        {"nan elevation", nan_elevation, "invalid zizor A stands: non-finite radius or elevation"},
        {"no spots", no_spots, "invalid zizor A stands: no spots for spectators"},
        {"spot at the inner edge", cramped,
         "invalid zizor A stands: spot [0, 26] has no room on the stands"},
        {"spot in a gap", in_a_gap,
         "invalid zizor A stands: spot [0, -28.35] has no room on the stands"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stands_outcome(c.stands, arena), c.result) << c.what;
    }
}

TEST(CheckStands, RingGeometry) {
    Stands stands = ring(25.8f, 30.9f, {{90, 56}, {-90, 56}});
    // Both spots are on the x axis, 90° from the gap centres and so 62° clear of the gap edges.
    stands.spots = {{28.35f, 0.0f}, {-28.35f, 0.0f}};
    auto checked = check_stands(stands, ring_arena(), "zizor A");
    ASSERT_TRUE(checked) << fmt_content_error(checked.error());
    EXPECT_EQ(checked->inner, 25.8f);
    EXPECT_EQ(checked->outer, 30.9f);
    EXPECT_EQ(checked->elevation, 3.0f);
    ASSERT_EQ(checked->gaps.size(), 2u);
    // A checked gap is stored in radians as direction and half width: 90° becomes about 1.5708 and
    // 56° becomes 28°, about 0.4887.
    EXPECT_FLOAT_EQ(checked->gaps[0].x, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(checked->gaps[0].y, 28.0f * 0.017453292f);
    const ZizorGeometry& deck = *checked->geometry;
    EXPECT_EQ(deck.name, "Divodod Ivud stands");
    EXPECT_EQ(deck.area, ConvexShape(convex::Circle{{0, 0}, 30.9f}));
    // The deck starts as a full disc of the outer radius. One obstacle fills the inside and one
    // more is cut for each gap, in the order the gaps were given.
    ASSERT_EQ(deck.obstacles.size(), 3u);
    EXPECT_EQ(deck.obstacles[0].name, "inside the stands");
    EXPECT_EQ(deck.obstacles[1].name, "gap 0");
    EXPECT_EQ(deck.obstacles[2].name, "gap 1");
    EXPECT_FALSE(deck.obstacles[1].blocks_sight);
    // 56° in steps of at most 3°: 19 steps, 20 arc points and the two inner corners.
    EXPECT_EQ(std::get<convex::Polygon>(deck.obstacles[1].shape).points.size(), 22u);
    // The wedge reaches 1 m past the outer radius and 10 % inside the inner one.
    EXPECT_LT(shape_distance(deck.obstacles[1].shape, {0.0f, 31.8f}), 0.0f);
    // The limits are 30.9 + 1 = 31.9 and 25.8 × 0.9 = 23.22, so the probes at 31.8 and 23.3 are
    // just within them. A negative distance means inside the shape.
    EXPECT_LT(shape_distance(deck.obstacles[1].shape, {0.0f, 23.3f}), 0.0f);
    EXPECT_EQ(deck.spawns, (std::vector<std::vector<Vec2>>{stands.spots}));
    EXPECT_EQ(checked->spots, stands.spots);
}

TEST(CheckStands, SpotExactlyAtTheClearance) {
    ZizorGeometry arena = disc_arena();
    // The ring is 1.2 wide, so its middle at 24.6 has 0.6 on both sides, which still counts as
    // room. At 24.59 the inner side has 0.59 left and the spot is refused.
    Stands stands{.inner = 24.0f, .outer = 25.2f, .elevation = 1.0f, .spots = {{24.6f, 0.0f}}};
    EXPECT_EQ(stands_outcome(stands, arena), "passes");
    stands.spots = {{24.59f, 0.0f}};
    EXPECT_EQ(stands_outcome(stands, arena),
              "invalid zizor A stands: spot [24.59, 0] has no room on the stands");
}

TEST(CheckStands, LedgeCases) {
    const ZizorGeometry arena = disc_arena();
    // The box spans x 12 to 16 and y -5 to 5, which leaves 2 m between it and the disc of radius
    // 10.
    const Shape east = shape::Box{{14, 0}, {2, 5}, 0.0f};
    const Shape west = shape::Box{{-14, 0}, {2, 5}, 0.0f};
    struct Case {
        const char* what;
        Stands stands;
        const char* result;
    };
    // Written zero radii, even -0, count as no ring, while NaN or a lone gap counts as one and
    // clashes with the ledges. The box at 11.5 has its corners outside the disc, yet [9.5, 3] on
    // its edge is 9.96 from the centre, so corners alone would not reveal the overlap. The box
    // around the arena has an outline at least 30 m from the centre, and its overlap shows at [0,
    // 0]. Spot [-14, 4] is 1 m from the ledge's end and passes; at 4.5 only 0.5 m is left.
    const Case cases[] = {
        {"two ledges",
         Stands{.elevation = 6.5f, .ledges = {east, west}, .spots = {{14, 0}, {-14, 4}}}, "passes"},
        {"zero radii written",
         Stands{.inner = 0.0f,
                .outer = -0.0f,
                .elevation = 6.5f,
                .ledges = {east},
                .spots = {{14, 0}}},
         "passes"},
        {"with a gap",
         Stands{.elevation = 6.5f, .gaps = {{90, 10}}, .ledges = {east}, .spots = {{14, 0}}},
         "invalid zizor A stands: both ledges and a ring's radii or gaps"},
        {"with a radius",
         Stands{.outer = nan, .elevation = 6.5f, .ledges = {east}, .spots = {{14, 0}}},
         "invalid zizor A stands: both ledges and a ring's radii or gaps"},
        {"nan elevation", Stands{.elevation = nan, .ledges = {east}, .spots = {{14, 0}}},
         "invalid zizor A stands: elevation NaN"},
        {"sunken", Stands{.elevation = -0.5f, .ledges = {east}, .spots = {{14, 0}}},
         "invalid zizor A stands: elevation -0.5"},
        {"bad second ledge",
         Stands{
             .elevation = 1.0f, .ledges = {east, shape::Circle{{20, 20}, 0}}, .spots = {{14, 0}}},
         "invalid zizor A stands ledge 1: radius 0"},
        {"ledge over the arena",
         Stands{.elevation = 1.0f,
                .ledges = {shape::Box{{11.5f, 0}, {2, 5}, 0.0f}},
                .spots = {{12, 0}}},
         "invalid zizor A stands: [9.5, 3] is in the arena's walkable area"},
        {"ledge around the arena",
         Stands{.elevation = 1.0f,
                .ledges = {shape::Box{{0, 0}, {30, 30}, 0.0f}},
                .spots = {{20, 20}}},
         "invalid zizor A stands: [0, 0] is in the arena's walkable area"},
        {"spot off the ledges",
         Stands{.elevation = 6.5f, .ledges = {east, west}, .spots = {{14, 0}, {-14, 4.5f}}},
         "invalid zizor A stands: spot [-14, 4.5] has no room on the stands"},
        {"no spots", Stands{.elevation = 6.5f, .ledges = {east}},
         "invalid zizor A stands: no spots for spectators"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stands_outcome(c.stands, arena), c.result) << c.what;
    }
}

TEST(CheckStands, CircularLedgeIsTestedAlongItsOctagon) {
    // The circle reaches 0.1 m into the arena between two of its octagon's corners; the
    // octagon's edge there stays 0.7 m outside.
    const Vec2 center = Vec2{std::cos(0.39269908f), std::sin(0.39269908f)} * 20.5f;
    // The nearest point of the circle is 20.5 - 10.6 = 9.9 from the arena's centre. The octagon's
    // edge is 10.6 × cos 22.5° = 9.79 from the ledge's centre, so it stays about 10.71 away and
    // the stands pass.
    Stands stands{.elevation = 1.0f, .ledges = {shape::Circle{center, 10.6f}}, .spots = {center}};
    EXPECT_EQ(stands_outcome(stands, disc_arena()), "passes");
}

TEST(CheckStands, LedgeGeometry) {
    const std::vector<ZizorGeometry> maps = assemble_builtin_maps().value();
    const ZizorGeometry& blades = maps[4];
    ASSERT_TRUE(blades.stands);
    const CheckedStands& stands = *blades.stands;
    EXPECT_EQ(stands.elevation, 6.5f);
    EXPECT_EQ(stands.inner, 0.0f);
    EXPECT_EQ(stands.outer, 0.0f);
    EXPECT_TRUE(stands.gaps.empty());
    const ZizorGeometry& deck = *stands.geometry;
    EXPECT_EQ(deck.name, "Blade's Edge stands");
    // The first ledge becomes the deck's area and later ones become rooms, named by their index
    // from 0. Two ledges therefore give a single room called "ledge 1".
    ASSERT_EQ(deck.rooms.size(), 1u);
    EXPECT_EQ(deck.rooms[0].name, "ledge 1");
    EXPECT_TRUE(deck.obstacles.empty());
    // A spot on the second ledge stands there through its room.
    EXPECT_GT(shape_distance(deck.area, stands.spots[5]), 0.0f);
    // The spot must be at least the 0.6 clearance deep in the room, the same margin that ring
    // spots need.
    EXPECT_LE(shape_distance(deck.rooms[0].shape, stands.spots[5]), -0.6f);
}

}  // namespace
}  // namespace vornhall::content
