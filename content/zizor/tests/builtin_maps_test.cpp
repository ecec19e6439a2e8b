/*
 * Pins the built-in maps to known measures, so that an accidental edit of a map text fails a test.
 * Most tests parse a text with `read_map`, look items up with `named` and compare the written
 * values, which does not run the geometry checks. The first test assembles the whole pack through
 * those checks, and two later ones spoil a parsed map and compare the exact error text. Maps are
 * addressed by their index in the pack, so reordering the pack breaks the tests here.
 */
#include "content/zizor/builtin_maps.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/zizor/floors.hpp"
#include "content/zizor/tests/builtin_geometry.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {
namespace {

// Parses afresh on each call, so a test may change its copy without affecting others. A text that
// does not parse makes `value()` throw, which fails the test.
ZizorMap read_map(std::size_t index) {
    return read_zizor_map(builtin_map_texts()[index].bytes).value();
}

using testing::builtin_geometries;

// Returns the first item with that name. A miss records a failure but lets the test go on with the
// first item, so the list must not be empty and later mismatches may only follow from the miss.
template <typename T>
const T& named(const std::vector<T>& items, std::string_view name) {
    for (const T& item : items) {
        if (item.name == name) {
            return item;
        }
    }
    ADD_FAILURE() << "nothing named " << name;
    return items.front();
}

TEST(BuiltinMaps, AllEightReadInPackOrderAndPassEveryCheck) {
    auto all = assemble_builtin_maps();
    // Stops the test here on an error, because the lines below read the result; the message then
    // shows which check refused which map.
    ASSERT_TRUE(all) << fmt_content_error(all.error());
    ASSERT_EQ(all->size(), builtin_map_count);
    ASSERT_EQ(builtin_map_texts().size(), builtin_map_count);
    for (std::size_t i = 0; i < builtin_map_count; ++i) {
        EXPECT_EQ(builtin_map_texts()[i].path, std::string(builtin_map_names[i]) + ".ron");
        const std::size_t size = builtin_map_texts()[i].bytes.size();
        // Loose bounds on the text size in bytes, which catch an empty, cut-off or wrongly
        // embedded file rather than a small edit.
        EXPECT_GE(size, 1000u) << builtin_map_names[i];
        EXPECT_LE(size, 6000u) << builtin_map_names[i];
    }
}

// Expected values of ring-shaped stands. `spots` is only a count; the positions are checked in the
// tests of single maps.
struct Ring {
    float inner;
    float outer;
    float elevation;
    std::vector<Gap> gaps;
    std::size_t spots;
};

// One row of expected values per map, mostly list sizes. A map's main area is given either by
// `radius` or by `box`, and its stands either by `ring` or by a nonzero `ledges`.
struct Telling {
    const char* name;
    float radius;
    // Half extents of an unturned box about the origin. When empty, the map must not write an area
    // at all.
    std::optional<Vec2> box;
    std::size_t rooms;
    std::size_t floors;
    std::size_t obstacles;
    std::size_t gates;
    std::size_t dummies;
    std::size_t fishing;
    std::size_t ready_buttons;
    std::optional<Ring> ring;
    std::size_t ledges;
};

TEST(BuiltinMaps, TellingValues) {
    // Row i is compared with map i, so the rows must keep the pack's order and number one per map.
    // The floats are compared exactly, which works because literal and map text round to the same
    // value.
    const Telling table[] = {
        {"Divodod Ivud",
         23.276f,
         {},
         4,
         0,
         4,
         2,
         0,
         0,
         2,
         Ring{25.8f, 30.9f, 3.0f, {{90, 56}, {270, 56}}, 10},
         0},
        {"Ruins of Lordaeron",
         24.0f,
         {},
         4,
         0,
         7,
         2,
         0,
         0,
         2,
         Ring{26.2f, 31.3f, 3.0f, {{90, 48}, {270, 48}}, 10},
         0},
        {"The Crater", 20.0f, {}, 0, 0, 4, 0, 3, 1, 0, {}, 0},
        {"Proving Grounds", 0.0f, Vec2{29.45f, 19.95f}, 0, 3, 2, 0, 0, 0, 0, {}, 0},
        {"Blade's Edge", 0.0f, Vec2{20.0f, 31.45f}, 4, 7, 6, 2, 0, 0, 2, {}, 2},
        {"Dalaran Sewers",
         27.0f,
         {},
         2,
         11,
         2,
         2,
         0,
         0,
         2,
         Ring{31.0f, 36.5f, 11.0f, {{45, 14}, {225, 14}}, 10},
         0},
        {"Ashamane's Fall",
         23.276f,
         {},
         4,
         0,
         3,
         2,
         0,
         0,
         2,
         Ring{25.8f, 30.9f, 3.0f, {{0, 56}, {180, 56}}, 10},
         0},
        {"The Hollow", 50.0f, {}, 0, 0, 17, 0, 3, 0, 0, {}, 0},
    };
    for (std::size_t i = 0; i < builtin_map_count; ++i) {
        const Telling& t = table[i];
        const ZizorMap map = read_map(i);
        SCOPED_TRACE(builtin_map_names[i]);
        EXPECT_EQ(map.name, t.name);
        EXPECT_EQ(map.radius, t.radius);
        if (t.box) {
            EXPECT_EQ(map.area, Shape(shape::Box{{0, 0}, *t.box, 0.0f}));
        } else {
            EXPECT_FALSE(map.area);
        }
        EXPECT_EQ(map.rooms.size(), t.rooms);
        EXPECT_EQ(map.floors.size(), t.floors);
        EXPECT_EQ(map.obstacles.size(), t.obstacles);
        EXPECT_EQ(map.gates.size(), t.gates);
        EXPECT_EQ(map.dummies.size(), t.dummies);
        EXPECT_EQ(map.fishing.size(), t.fishing);
        EXPECT_EQ(map.ready_buttons.size(), t.ready_buttons);
        // Has to be fatal, since the next lines index both teams.
        ASSERT_EQ(map.spawns.size(), 2u);
        EXPECT_EQ(map.spawns[0].size(), 5u);
        EXPECT_EQ(map.spawns[1].size(), 5u);
        // Maps with dummies must have exactly one friendly one among them; maps without any skip
        // the test.
        if (t.dummies > 0) {
            std::size_t friendly = 0;
            for (const Dummy& d : map.dummies) {
                friendly += d.friendly ? 1 : 0;
            }
            EXPECT_EQ(friendly, 1u);
        }
        // Stands must be present exactly when the row expects a ring or ledges, so unexpected
        // stands fail too.
        EXPECT_EQ(map.stands.has_value(), t.ring.has_value() || t.ledges > 0);
        if (t.ring) {
            ASSERT_TRUE(map.stands);
            EXPECT_EQ(map.stands->inner, t.ring->inner);
            EXPECT_EQ(map.stands->outer, t.ring->outer);
            EXPECT_EQ(map.stands->elevation, t.ring->elevation);
            EXPECT_EQ(map.stands->gaps, t.ring->gaps);
            EXPECT_EQ(map.stands->spots.size(), t.ring->spots);
            EXPECT_TRUE(map.stands->ledges.empty());
        }
        if (t.ledges > 0) {
            ASSERT_TRUE(map.stands);
            EXPECT_EQ(map.stands->ledges.size(), t.ledges);
        }
        // Every room and the tunnel beside it lead out at one shared exit in the main area.
        for (const Room& room : map.rooms) {
            ASSERT_TRUE(room.exit) << room.name;
        }
    }
}

TEST(BuiltinMaps, RingMapValues) {
    const ZizorMap map = read_map(0);
    // Pillar centres counter-clockwise from the north-east; the obstacles in the text must come in
    // this same order.
    const Vec2 corners[] = {
        {6.983f, 6.983f}, {-6.983f, 6.983f}, {-6.983f, -6.983f}, {6.983f, -6.983f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Obstacle& pillar = map.obstacles[i];
        EXPECT_EQ(pillar.shape, Shape(shape::Circle{corners[i], 2.037f}));
        EXPECT_TRUE(pillar.blocks_sight);
        EXPECT_EQ(pillar.bottom, 0.0f);
        EXPECT_FALSE(pillar.top);
    }
    // The tunnel runs from y = -33.75 to -20.366, so its inner end reaches into the main disc of
    // radius 23.276.
    EXPECT_EQ(named(map.rooms, "south tunnel").shape,
              Shape(shape::Box{{0.0f, -27.058f}, {3.2f, 6.692f}, 0.0f}));
    for (const Room& room : map.rooms) {
        // The absolute value covers both sides: southern rooms exit at y = -19.203, northern ones
        // at 19.203, each inside the main disc.
        EXPECT_EQ(std::fabs(room.exit->y), 19.203f) << room.name;
        EXPECT_EQ(room.exit->x, 0.0f) << room.name;
    }
    EXPECT_EQ(named(map.rooms, "south room").exit, named(map.rooms, "south tunnel").exit);
    // The gate has the tunnel's half width of 3.2, so it closes it from wall to wall. It spans y =
    // -24.324 to -23.624, just outside the main disc.
    EXPECT_EQ(named(map.gates, "south gate").shape,
              Shape(shape::Box{{0.0f, -23.974f}, {3.2f, 0.35f}, 0.0f}));
    EXPECT_EQ(map.spawns[0], (std::vector<Vec2>{{-1.587f, -35.549f},
                                                {1.587f, -35.549f},
                                                {-3.174f, -37.136f},
                                                {3.174f, -37.136f},
                                                {0.0f, -34.068f}}));
    // The two buttons mirror each other through the origin, which gives both teams the same
    // layout.
    EXPECT_EQ(map.ready_buttons, (std::vector<Vec2>{{4.485f, -35.496f}, {-4.485f, 35.496f}}));
    for (const Vec2 spot : map.stands->spots) {
        // Midway between the ring's radii, (25.8 + 30.9) / 2 = 28.35, which leaves 2.55 m to
        // either edge. The margin allows for coordinates rounded in the text.
        EXPECT_NEAR(length(spot), 28.35f, 0.001f);
    }
    // The turned copy of the ring map keeps its measures.
    const ZizorMap turned = read_map(6);
    EXPECT_EQ(turned.radius, map.radius);
    // The south exit (0, -19.203) turned a quarter clockwise becomes (-19.203, 0), in the west.
    // The same turn moves the gaps from 90° and 270° to 0° and 180°.
    EXPECT_EQ(named(turned.rooms, "west tunnel").exit, (Vec2{-19.203f, 0.0f}));
    for (const Obstacle& o : turned.obstacles) {
        ASSERT_TRUE(std::holds_alternative<shape::Box>(o.shape)) << o.name;
        EXPECT_NE(std::get<shape::Box>(o.shape).rotation_degrees, 0.0f) << o.name;
    }
}

TEST(BuiltinMaps, RuinsAndTownValues) {
    const ZizorMap ruins = read_map(1);
    EXPECT_EQ(named(ruins.obstacles, "tomb").shape, Shape(shape::Box{{0, 0}, {4.4f, 2.0f}, 0.0f}));
    // The map has seven obstacles: the box-shaped tomb and six circles, told apart here by their
    // shape alone.
    std::size_t graves = 0;
    for (const Obstacle& o : ruins.obstacles) {
        graves += std::holds_alternative<shape::Circle>(o.shape) ? 1 : 0;
    }
    EXPECT_EQ(graves, 6u);

    const ZizorMap town = read_map(2);
    // The disc's centre is about 24.2 m from the origin, so its nearest point is about 20.4 m out,
    // beyond the map's radius of 20.
    EXPECT_EQ(town.fishing, (std::vector<Shape>{shape::Circle{{2.41f, 24.08f}, 3.8f}}));
    for (const Obstacle& o : town.obstacles) {
        EXPECT_TRUE(std::holds_alternative<shape::Circle>(o.shape)) << o.name;
    }
    EXPECT_EQ(town.dummies[2], (Dummy{{4.0f, -18.5f}, 90.0f, true}));
}

TEST(BuiltinMaps, BridgeMapValues) {
    const ZizorMap proving = read_map(3);
    const Floor& bridge = named(proving.floors, "bridge");
    EXPECT_EQ(bridge.height, Height(height::Flat{4.5f}));
    // A slab of 0.5 under a deck at 4.5 puts the underside at 4.0, the same height as the pillar
    // tops checked below.
    EXPECT_EQ(bridge.underside, Underside(underside::Slab{0.5f}));
    // The ramp climbs from its first point to its second: height 0 at y = -17 and 4.5 at y = -3.4.
    EXPECT_EQ(named(proving.floors, "west ramp").height,
              Height(height::Ramp{{-13.0f, -17.0f}, {-13.0f, -3.4f}, 0.0f, 4.5f}));
    EXPECT_EQ(std::get<height::Ramp>(named(proving.floors, "east ramp").height).high, 4.5f);
    for (const Obstacle& pillar : proving.obstacles) {
        EXPECT_TRUE(std::holds_alternative<shape::Circle>(pillar.shape));
        EXPECT_EQ(pillar.top, 4.0f);
    }

    const ZizorMap blades = read_map(4);
    EXPECT_EQ(named(blades.floors, "bridge").height, Height(height::Flat{4.7f}));
    EXPECT_EQ(named(blades.floors, "bridge").underside, Underside(underside::Slab{0.5f}));
    EXPECT_EQ(named(blades.floors, "west landing").height, Height(height::Flat{4.7f}));
    EXPECT_EQ(named(blades.floors, "east landing").height, Height(height::Flat{4.7f}));
    EXPECT_EQ(named(blades.floors, "southwest ramp").height,
              Height(height::Ramp{{-17.0f, -24.5f}, {-17.0f, -5.9f}, 0.0f, 4.7f}));
    for (const char* name :
         {"southwest ramp", "northwest ramp", "southeast ramp", "northeast ramp"}) {
        const auto& ramp = std::get<height::Ramp>(named(blades.floors, name).height);
        // 24.5 - 5.9 = 18.6, but the float subtraction may be off in the last bits, so this
        // compares within a few units instead of exactly.
        EXPECT_FLOAT_EQ(length(ramp.to - ramp.from), 18.6f) << name;
        EXPECT_EQ(ramp.low, 0.0f);
        EXPECT_EQ(ramp.high, 4.7f);
    }
    // Again the deck height less the slab: 4.7 - 0.5 = 4.2.
    EXPECT_EQ(named(blades.obstacles, "west pillar").top, 4.2f);
    EXPECT_EQ(named(blades.obstacles, "east pillar").top, 4.2f);
    const Obstacle& spike = named(blades.obstacles, "southwest spike");
    EXPECT_EQ(spike.shape, Shape(shape::Circle{{-14.58f, -3.28f}, 0.55f}));
    for (const char* name :
         {"southwest spike", "northwest spike", "southeast spike", "northeast spike"}) {
        // The spikes start at the bridge's height and rise from there, unlike the pillars that end
        // beneath it.
        EXPECT_EQ(named(blades.obstacles, name).bottom, 4.7f);
        EXPECT_EQ(named(blades.obstacles, name).top, 9.0f);
    }
    ASSERT_TRUE(blades.stands);
    EXPECT_EQ(blades.stands->elevation, 6.5f);
    // The inner faces lie at x = ±21.4 (24.2 - 2.8), 1.4 m beyond the main box's half width of 20.
    EXPECT_EQ(blades.stands->ledges,
              (std::vector<Shape>{shape::Box{{-24.2f, 0.0f}, {2.8f, 22.0f}, 0.0f},
                                  shape::Box{{24.2f, 0.0f}, {2.8f, 22.0f}, 0.0f}}));
    EXPECT_EQ(blades.stands->spots.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // The first five spots stand on the west ledge and the other five on the east one, along
        // each ledge's centre line.
        EXPECT_EQ(blades.stands->spots[i].x, i < 5 ? -24.2f : 24.2f);
    }
}

TEST(BuiltinMaps, SewerValues) {
    const ZizorMap sewer = read_map(5);
    const Floor& platform = named(sewer.floors, "platform");
    EXPECT_EQ(platform.height, Height(height::Flat{1.8f}));
    EXPECT_EQ(std::get<shape::Polygon>(platform.shape).points.size(), 8u);
    // Sorts the floors by kind: ramps are stairs, and flat floors with a flush are beds or mouths.
    // The platform is neither and goes uncounted, so 6 + 2 + 2 and the platform make up the
    // table's 11 floors.
    std::size_t stairs = 0;
    std::size_t beds = 0;
    std::size_t mouths = 0;
    for (const Floor& f : sewer.floors) {
        if (const auto* ramp = std::get_if<height::Ramp>(&f.height)) {
            ++stairs;
            EXPECT_EQ(ramp->low, 0.0f);
            EXPECT_EQ(ramp->high, 1.8f);
        } else if (f.flush) {
            EXPECT_NEAR(length(*f.flush), 12.0f, 0.001f) << f.name;
            // Toward the centre.
            const Vec2 center = std::get<shape::Box>(f.shape).center;
            // Measured from the origin, a push against the floor's own position gives a negative
            // product: (-8.5, -8.5) with a centre of (20, 20) gives -340.
            EXPECT_LT(dot(*f.flush, center), 0.0f) << f.name;
            EXPECT_EQ(f.height, Height(height::Flat{5.0f}));
            // The underside alone separates the two: a flush floor with a slab is a mouth, one
            // with another underside a bed.
            const bool slab = std::holds_alternative<underside::Slab>(f.underside);
            (slab ? mouths : beds) += 1;
        }
    }
    EXPECT_EQ(stairs, 6u);
    EXPECT_EQ(beds, 2u);
    EXPECT_EQ(mouths, 2u);
    for (const Room& pipe : sewer.rooms) {
        // This turn lines the pipes up with the gaps in the stands, which the table puts at 45°
        // and 225°.
        const float turn = std::get<shape::Box>(pipe.shape).rotation_degrees;
        EXPECT_EQ(turn, 45.0f) << pipe.name;
    }
    for (const Obstacle& stack : sewer.obstacles) {
        EXPECT_TRUE(std::holds_alternative<shape::Box>(stack.shape));
        // The stacks stand on the platform, at its height of 1.8, and reach the 5.0 of the flush
        // floors.
        EXPECT_EQ(stack.bottom, 1.8f);
        EXPECT_EQ(stack.top, 5.0f);
    }
}

TEST(BuiltinMaps, ProvingSpawnOnTheRampIsRefused) {
    ZizorMap proving = read_map(3);
    // Exactly halfway up the west ramp, whose y runs from -17 to -3.4, so the spawn would be on a
    // slope at height 2.25.
    proving.spawns[0][0] = {-13.0f, -10.2f};
    auto checked = check_zizor_floors(proving);
    ASSERT_FALSE(checked);
    EXPECT_EQ(fmt_content_error(checked.error()),
              "invalid zizor Proving Grounds team 0 spawn: [-13, -10.2] is on a ramp, west ramp");
}

TEST(BuiltinMaps, StandsOfTheRingMapNeedTheirGaps) {
    ZizorMap nagrand = read_map(0);
    // Without gaps the ring crosses the rooms and tunnels that the gaps at 90° and 270° leave
    // space for.
    nagrand.stands->gaps.clear();
    auto checked = check_zizor_floors(nagrand);
    ASSERT_FALSE(checked);
    // This is the inner circle's sample at 84°: 25.8 times the cosine and sine. The search begins
    // on that circle and goes counter-clockwise from east, so the north side is met before the
    // south.
    EXPECT_EQ(fmt_content_error(checked.error()),
              "invalid zizor Divodod Ivud stands: [2.6968331, 25.658665] is in the arena's "
              "walkable area");
    ZizorMap moved = read_map(0);
    // The point is about 31.6 m from the origin, far outside the main disc of radius 23.276. The
    // error names the room, not the map.
    moved.rooms[0].exit = Vec2{10, 30};
    EXPECT_EQ(fmt_content_error(check_zizor_floors(moved).error()),
              "invalid room south tunnel: exit [10, 30] is outside the walkable area");
}

TEST(BuiltinMaps, ServerMapIndices) {
    for (std::uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(check_map_index(i).value(), i);
    }
    // 255 is accepted as meaning no map, giving an empty optional rather than an error. The two
    // values below, 8 and 254, are the ends of the refused range.
    EXPECT_EQ(check_map_index(255).value(), std::nullopt);
    EXPECT_EQ(check_map_index(8).error(), "map index 8 is not one of the 8 arenas");
    EXPECT_EQ(check_map_index(254).error(), "map index 254 is not one of the 8 arenas");
    EXPECT_EQ(builtin_geometries()[2].name, "The Crater");
}

}  // namespace
}  // namespace vornhall::content
