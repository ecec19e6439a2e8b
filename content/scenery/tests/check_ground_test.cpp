/*
 * Runs check_ground on small hand-built sceneries and compares what it reports, either the error
 * text or the checked result. Tables of cases pass through expect_ground_outcomes, which gives
 * each case a fresh copy of a base scenery, so a change never leaks into the next case. Several
 * cases carry two faults at once, and their expected text pins down which check runs first. Where
 * the result itself matters, a test calls check_ground directly, asserts success before
 * dereferencing, and then reads corner tile indices, pool frame names or ground heights. The base
 * sceneries come from small_scenery, whose tile order (dirt 0, rock 1, grass 2) gives the index
 * numbers in the expectations their meaning.
 */
#include "content/scenery/check_ground.hpp"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;
using testing::small_scenery;

using content::testing::inf;
using content::testing::nan;

// Reduces the checked result to "ok" or its error text, so a table case can't see the values
// inside a success. Tests that need those call check_ground themselves.
void expect_ground_outcomes(const Scenery& base,
                            std::initializer_list<testing::SceneryCase> cases) {
    testing::expect_outcomes(
        base, [](Scenery scenery) { return outcome(check_ground(scenery)); }, cases);
}

// Gives ids t0, t1 and so on, which are distinct and valid, so a test on the number of tiles can't
// fail over an id. A count of 0 gives an empty list.
std::vector<Tile> numbered_tiles(std::size_t count) {
    std::vector<Tile> tiles;
    for (std::size_t i = 0; i < count; ++i) {
        tiles.push_back(Tile{fmt::format("t{}", i), "t.dds", std::nullopt});
    }
    return tiles;
}

TEST(SceneryGroundCheck, TilesAndTheirGrass) {
    // Lies within the limits in all its values, so a case that changes one value fails for that
    // value alone.
    const Grass lawn{{0.3f, 0.5f, 0.2f}, 6.0f, 0.2f};
    // Returns a change that puts an altered copy of the lawn on tile 2. Both captures are by value
    // because the returned lambda runs after this call has ended. Tile 2 has the id "grass", hence
    // the doubled word in the expected messages.
    const auto with_grass = [lawn](std::function<void(Grass&)> change) {
        return [lawn, change](Scenery& s) {
            Grass grass = lawn;
            change(grass);
            s.tiles[2].grass = grass;
        };
    };
    // Is a run-time string and not a constant format, so each use below has to wrap it in
    // fmt::runtime. The placeholder takes the refused id as written, which leaves two spaces in
    // the message for an empty id.
    const std::string tile_id = "invalid scenery tiles: tile id {} (one word, without '*')";
    expect_ground_outcomes(
        small_scenery(),
        {
            {"255 tiles",
             [](Scenery& s) {
                 s.tiles = numbered_tiles(255);
                 // The base Fill names "dirt", which is no longer among t0 to t254 and would fail
                 // as an unknown tile. The 256-tile and no-tile cases keep that Fill and still
                 // expect the count error, so the count is checked before paint.
                 s.paint.clear();
             },
             "ok"},
            {"256 tiles", [](Scenery& s) { s.tiles = numbered_tiles(256); },
             "invalid scenery tiles: 256 tiles (1 to 255 allowed)"},
            {"no tiles", [](Scenery& s) { s.tiles.clear(); },
             "invalid scenery tiles: 0 tiles (1 to 255 allowed)"},
            {"id with a space", [](Scenery& s) { s.tiles[1].id = "red rock"; },
             fmt::format(fmt::runtime(tile_id), "red rock")},
            {"id with an ideographic space", [](Scenery& s) { s.tiles[1].id = "red\u3000rock"; },
             fmt::format(fmt::runtime(tile_id), "red\u3000rock")},
            {"id with a star", [](Scenery& s) { s.tiles[1].id = "rock*2"; },
             fmt::format(fmt::runtime(tile_id), "rock*2")},
            {"empty id", [](Scenery& s) { s.tiles[1].id.clear(); },
             fmt::format(fmt::runtime(tile_id), "")},
            // Ids are checked for every tile before any grass.
            {"bad grass before a bad id",
             [&](Scenery& s) {
                 with_grass([](Grass& g) { g.height = 1.0f; })(s);
                 s.tiles[2].id = "x y";
             },
             fmt::format(fmt::runtime(tile_id), "x y")},
            {"grass at its limits", with_grass([](Grass& g) {
                 // Both limits are themselves allowed: 12 passes here while 12.5 fails below, and
                 // the lowest height of 0.05 passes too.
                 g.density = 12.0f;
                 g.height = 0.05f;
             }),
             "ok"},
            {"tall grass", with_grass([](Grass& g) { g.height = 0.5f; }),
             "invalid scenery tile grass grass: height 0.5 (0.05 to 0.35 m)"},
            {"dense grass", with_grass([](Grass& g) { g.density = 12.5f; }),
             "invalid scenery tile grass grass: density 12.5 (above 0, up to 12 a square meter)"},
            {"no grass", with_grass([](Grass& g) { g.density = 0.0f; }),
             "invalid scenery tile grass grass: density 0 (above 0, up to 12 a square meter)"},
            {"NaN grass channel", with_grass([](Grass& g) { g.color.g = nan; }),
             "invalid scenery tile grass grass: color [0.3, NaN, 0.2] (0 to 1 per channel)"},
        });
}

// Each case breaks or touches one setting of a scenery that otherwise passes. NaN and infinity are
// included because a plain comparison written the wrong way round would let NaN through.
TEST(SceneryGroundCheck, SettingsBoundTheSquare) {
    expect_ground_outcomes(
        small_scenery(),
        {
            {"cell 0.25", [](Scenery& s) { s.cell_size = 0.25f; }, "ok"},
            {"cell 0.2", [](Scenery& s) { s.cell_size = 0.2f; }, "invalid scenery: cell size 0.2"},
            {"infinite cell", [](Scenery& s) { s.cell_size = inf; },
             "invalid scenery: cell size inf"},
            {"extent 1100", [](Scenery& s) { s.extent = 1100.0f; }, "invalid scenery: extent 1100"},
            {"no extent", [](Scenery& s) { s.extent = 0.0f; }, "invalid scenery: extent 0"},
            {"negative extent", [](Scenery& s) { s.extent = -3.0f; }, "invalid scenery: extent -3"},
            {"NaN extent", [](Scenery& s) { s.extent = nan; }, "invalid scenery: extent NaN"},
            {"variations past 1", [](Scenery& s) { s.variations = 1.5f; },
             "invalid scenery: variations 1.5 (0 to 1 allowed)"},
            {"team colour past 1",
             [](Scenery& s) {
                 // One channel out of range is enough to refuse the colour, and the message shows
                 // all three channels.
                 s.team_color = {1.0f, 2.0f, 0.0f};
             },
             "invalid scenery: team color [1.0, 2.0, 0.0] (0 to 1 per channel)"},
            {"ground tint 4",
             [](Scenery& s) {
                 // The ground tint may go above 1, unlike the team colour, and 4 itself is still
                 // allowed.
                 s.ground_tint = {4.0f, 4.0f, 0.0f};
             },
             "ok"},
            {"ground tint past 4",
             [](Scenery& s) {
                 s.ground_tint = {4.5f, 1.0f, 1.0f};
             },
             "invalid scenery: ground tint [4.5, 1.0, 1.0] (0 to 4 per channel)"},
        });

    // 512 cells each way is the largest square: 1025 corners a side.
    Scenery largest = small_scenery();
    // The extent is half the side: 2048 m across at 2 m a cell makes 1024 cells, and one more
    // corner than cells.
    largest.extent = 1024.0f;
    auto checked = check_ground(largest);
    ASSERT_TRUE(checked) << outcome(checked);
    EXPECT_EQ(checked->ground.corners_per_side, 1025u);
    // The corners are one flat list with a tile index for each corner of the square.
    EXPECT_EQ(checked->corners.size(), 1025u * 1025u);

    // A part cell counts as a whole one: 69.828 gives 139.656 m across, or 69.828 cells of 2 m,
    // which becomes 70 cells and 71 corners. The other two divide evenly, as 56 cells give 57
    // corners.
    const std::pair<float, std::uint32_t> sizes[] = {{56.0f, 57}, {69.828f, 71}, {104.0f, 105}};
    for (const auto& [extent, corners] : sizes) {
        Scenery scenery = small_scenery();
        scenery.extent = extent;
        auto sized = check_ground(scenery);
        ASSERT_TRUE(sized) << outcome(sized);
        EXPECT_EQ(sized->ground.corners_per_side, corners) << extent;
    }
}

// A 57-corner square laid by a grid of 57 rows of "rock*57", with row 4 replaced.
Scenery grid_scenery(std::string row_four) {
    Scenery scenery = small_scenery();
    scenery.extent = 56.0f;
    // Leaves the grid as the sole source of tile names, so an unknown tile reported in these tests
    // comes from a grid row even though the message says paint.
    scenery.paint.clear();
    scenery.grid.assign(57, "rock*57");
    // Rows count from 0, in the error messages as well, so "row 4" is the fifth string of the
    // grid.
    scenery.grid[4] = std::move(row_four);
    return scenery;
}

// A row is a list of runs parted by white space, tabs and the ideographic space included. A run is
// a tile id with an optional star and count, and without a star it covers one corner.
TEST(SceneryGroundCheck, GridRowsAndRuns) {
    struct RowCase {
        std::string row;
        std::string expected;
    };
    // The counts of a row must add up to 57: "rock*55 dirt*0 dirt grass" is 55 + 0 + 1 + 1, so a
    // count of 0 is allowed. "rock*-3 rock*60" would also add up to 57 but fails on its negative
    // run. A count too big for 64 bits is a bad run, while the largest 64-bit number parses and
    // fails only on the row's total.
    const RowCase cases[] = {
        {"rock*57", "ok"},
        {"rock*+57", "ok"},
        {"rock*55 dirt*0 dirt grass", "ok"},
        {"  rock*56\u3000rock\t", "ok"},
        {"rock*x", "invalid scenery grid: run rock*x in row 4"},
        {"rock*-3 rock*60", "invalid scenery grid: run rock*-3 in row 4"},
        {"rock*", "invalid scenery grid: run rock* in row 4"},
        {"rock*+", "invalid scenery grid: run rock*+ in row 4"},
        {"rock*3.0", "invalid scenery grid: run rock*3.0 in row 4"},
        {"rock*99999999999999999999",
         "invalid scenery grid: run rock*99999999999999999999 in row 4"},
        {"rock*56", "invalid scenery grid: row 4 has 56 corners, not 57"},
        {"rock*57 dirt", "invalid scenery grid: row 4 has 58 corners, not 57"},
        {" \t ", "invalid scenery grid: row 4 has 0 corners, not 57"},
        // A sum past 64 bits shows the largest 64-bit number.
        {"rock*5 rock*18446744073709551615",
         "invalid scenery grid: row 4 has 18446744073709551615 corners, not 57"},
        {"moss*57", "invalid scenery paint: unknown tile moss"},
        // Split at the last star: the id is "rock*2".
        {"rock*2*3", "invalid scenery paint: unknown tile rock*2"},
    };
    for (const RowCase& c : cases) {
        EXPECT_EQ(outcome(check_ground(grid_scenery(c.row))), c.expected) << c.row;
    }

    Scenery short_grid = grid_scenery("rock*57");
    // The remaining rows are each 57 corners long, so the number of rows is what fails here.
    short_grid.grid.pop_back();
    EXPECT_EQ(outcome(check_ground(short_grid)),
              "invalid scenery grid: 56 rows for a painted square 57 corners a side");
}

TEST(SceneryGroundCheck, GridRowsRunNorthToSouthThenPaintGoesOver) {
    // Three corners a side: rows name the north, middle and south lines.
    Scenery scenery = small_scenery();
    // With 2 m cells the corners lie at -2, 0 and 2 on each axis.
    scenery.extent = 2.0f;
    scenery.grid = {"rock dirt*2", "grass*3", "dirt*2 rock"};
    // Covers just the corner at (2, 2), the last of the nine. The grid laid dirt (0) there and the
    // paint turns it to grass (2), which shows that paint goes on after the grid.
    scenery.paint = {paint::Rect{"grass", {1.5f, 1.5f}, {2.5f, 2.5f}}};
    auto checked = check_ground(scenery);
    ASSERT_TRUE(checked) << outcome(checked);
    // The grid is written north line first but the result is stored south line first, so the rows
    // appear here in reverse order. Within a row the order stays the same.
    EXPECT_EQ(checked->corners, (std::vector<std::uint8_t>{0, 0, 1,     // south line
                                                           2, 2, 2,     // middle
                                                           1, 0, 2}));  // north, then painted

    // Paint alone: a Fill, a Circle drawn over it, an inverted Ring that paints nothing.
    Scenery painted = small_scenery();
    painted.extent = 2.0f;
    // A circle of radius 0 still paints the corner exactly at its centre, so the edge counts as
    // inside. That is index 4, the middle of the nine. The ring comes last, so anything it painted
    // would show over the others.
    painted.paint = {paint::Fill{"grass"}, paint::Circle{"rock", {0, 0}, 0.0f},
                     paint::Ring{"dirt", {0, 0}, 3.0f, 1.0f}};
    auto laid = check_ground(painted);
    ASSERT_TRUE(laid) << outcome(laid);
    EXPECT_EQ(laid->corners, (std::vector<std::uint8_t>{2, 2, 2, 2, 1, 2, 2, 2, 2}));
    // Textures keep the order of the tiles, so a corner's index also picks its texture.
    EXPECT_EQ(laid->tile_textures, (std::vector<std::string>{"dirt.dds", "rock.dds", "grass.dds"}));
    // There is an entry for each tile even though none of these tiles has grass, which keeps the
    // list in step with the tile indices.
    EXPECT_EQ(laid->tile_grass.size(), 3u);
}

TEST(SceneryGroundCheck, PaintNamesKnownTilesAndShares) {
    // Adds the scatter after the base Fill of dirt. The inner lambda copies its captures because
    // it outlives this call.
    const auto scatter = [](float share, std::optional<std::string> on, std::string tile) {
        return [=](Scenery& s) { s.paint.push_back(paint::Scatter{tile, share, 11, on}); };
    };
    // The cases with several faults fix the order of the checks: a share of 1.5 is reported before
    // its unknown tiles, and with two unknown names the `on` tile (moss) is reported before the
    // painted one (sand).
    expect_ground_outcomes(
        small_scenery(),
        {
            {"unknown fill", [](Scenery& s) { s.paint.push_back(paint::Fill{"moss"}); },
             "invalid scenery paint: unknown tile moss"},
            {"scatter share 1", scatter(1.0f, "dirt", "rock"), "ok"},
            {"scatter share 1.5", scatter(1.5f, "moss", "moss"),
             "invalid scenery scatter: share 1.5"},
            {"scatter on an unknown tile", scatter(0.5f, "moss", "sand"),
             "invalid scenery paint: unknown tile moss"},
            {"scatter of an unknown tile", scatter(0.5f, std::nullopt, "sand"),
             "invalid scenery paint: unknown tile sand"},
        });

    // Two tiles may share an id; names find the first.
    Scenery twins = small_scenery();
    twins.tiles[2].id = "rock";
    twins.paint = {paint::Fill{"rock"}};
    auto checked = check_ground(twins);
    ASSERT_TRUE(checked) << outcome(checked);
    EXPECT_EQ(checked->corners.front(), 1);

    // A share of 1 paints every corner that is the `on` tile; 0 paints none.
    Scenery shares = small_scenery();
    // No Fill comes first, so the scatter relies on unpainted corners being tile 0, dirt. The
    // first scatter turns them all to rock (1), and the second may paint on any tile but has a
    // share of 0.
    shares.paint = {paint::Scatter{"rock", 1.0f, 3, std::string("dirt")},
                    paint::Scatter{"grass", 0.0f, 3, std::nullopt}};
    auto shared = check_ground(shares);
    ASSERT_TRUE(shared) << outcome(shared);
    // 81 is 9 corners a side squared, from the base extent of 8 with 2 m cells.
    EXPECT_EQ(shared->corners, std::vector<std::uint8_t>(81, 1));
}

TEST(SceneryGroundCheck, PoolsAndTheirFrames) {
    const Pool water{
        shape::Circle{{2.0f, 3.0f}, 4.0f}, -0.25f, 1.4f, "water/water00.dds", 45, {1, 1, 1}, 0.8f};
    // Returns a change that appends an altered copy of the water. It adds and does not replace, so
    // applying it twice to one scenery gives two pools in that order.
    const auto with_pool = [water](std::function<void(Pool&)> change) {
        return [water, change](Scenery& s) {
            Pool pool = water;
            change(pool);
            s.pools.push_back(pool);
        };
    };
    expect_ground_outcomes(small_scenery(),
                           {
                               {"45 frames", with_pool([](Pool&) {}), "ok"},
                               {"bad shape", with_pool([](Pool& p) {
                                    p.shape = shape::Circle{{0, 0}, -1.0f};
                                }),
                                "invalid pool: radius -1"},
                               {"no depth", with_pool([](Pool& p) { p.depth = 0.0f; }),
                                "invalid pool: a surface height and a depth over 0 m"},
                               {"infinite surface", with_pool([](Pool& p) { p.surface = inf; }),
                                "invalid pool: a surface height and a depth over 0 m"},
                               {"opacity past 1", with_pool([](Pool& p) { p.opacity = 1.2f; }),
                                "invalid pool: opacity and tint channels run from 0 to 1"},
                               {"no frames", with_pool([](Pool& p) { p.frames = 0; }),
                                "invalid pool: at least one frame"},
                               {"frames without 00", with_pool([](Pool& p) {
                                    // More than one frame needs a texture ending in 00.dds, since
                                    // the other names are counted up from it. A single frame takes
                                    // any name that isn't empty, as the last two cases show.
                                    p.frames = 2;
                                    p.texture = "water.dds";
                                }),
                                "invalid pool: frames count up from a texture ending 00.dds"},
                               {"one empty frame", with_pool([](Pool& p) {
                                    p.frames = 1;
                                    p.texture.clear();
                                }),
                                "invalid pool: no texture"},
                               {"one frame of any name", with_pool([](Pool& p) {
                                    p.frames = 1;
                                    p.texture = "still.dds";
                                }),
                                "ok"},
                           });

    Scenery scenery = small_scenery();
    with_pool([](Pool&) {})(scenery);
    // Asking for 150 frames is not an error: the check passes and the list is cut short.
    with_pool([](Pool& p) { p.frames = 150; })(scenery);
    auto checked = check_ground(scenery);
    ASSERT_TRUE(checked) << outcome(checked);
    ASSERT_EQ(checked->pools.size(), 2u);
    const std::vector<std::string>& frames = checked->pools[0].frames;
    // Stops the test on a wrong size, as front() and back() on an empty vector are undefined.
    ASSERT_EQ(frames.size(), 45u);
    EXPECT_EQ(frames.front(), "water/water00.dds");
    // Numbering starts at 00, so the 45th frame is 44.
    EXPECT_EQ(frames.back(), "water/water44.dds");
    // At most 100 frames, 00 to 99.
    EXPECT_EQ(checked->pools[1].frames.size(), 100u);
    EXPECT_EQ(checked->pools[1].frames.back(), "water/water99.dds");
    // The ground height reads the same basins.
    ASSERT_EQ(checked->ground.pools.size(), 2u);
    EXPECT_EQ(checked->ground.pools[0].depth, 1.4f);
    // The centre of the pool, where a depth of 1.4 m must bring the ground below -1 m.
    EXPECT_LT(outskirts_height_at(checked->ground, {2.0f, 3.0f}), -1.0f);
    // About 13.5 m from the pool's centre, well past its radius of 4 m, so the ground stays level.
    EXPECT_EQ(outskirts_height_at(checked->ground, {-7.0f, -7.0f}), 0.0f);
}

TEST(SceneryGroundCheck, PoolFrameNames) {
    // The range is half open: 0 to 3 names frames 00, 01 and 02. An end at or before the start
    // gives no names.
    EXPECT_EQ(pool_frame_names("w", 0, 3),
              (std::vector<std::string>{"w00.dds", "w01.dds", "w02.dds"}));
    // Numbers are padded to at least two digits and not cut to two, so 100 comes out with three.
    EXPECT_EQ(pool_frame_names("w", 99, 101), (std::vector<std::string>{"w99.dds", "w100.dds"}));
    EXPECT_TRUE(pool_frame_names("w", 5, 5).empty());
    EXPECT_TRUE(pool_frame_names("w", 6, 5).empty());
}

// The town's ground: 57 corners at 2 m (half side 56), outskirts in a crater out to 90 m.
Scenery town_ground() {
    Scenery scenery = small_scenery();
    scenery.extent = 56.0f;
    // The crater's floor ends at 22 m and its rim is at 45 m, inside the painted half side of 56,
    // so a rim need not lie in the outskirts band.
    scenery.outskirts =
        Outskirts{"rock", 90.0f, 0.0f, 10.0f,
                  30.0f,  0.0f,  1.0f, Crater{22.0f, 45.0f, 38.0f, CraterWalls::Cliffs}};
    return scenery;
}

TEST(SceneryGroundCheck, OutskirtsAndCrater) {
    const std::string outskirts_error =
        "invalid scenery outskirts: an extent past the painted ground (at most 1024 cells), "
        "heights of at least 0, a positive rise and hill size, and a ridge narrower than the "
        "outskirts";
    const std::string crater_error =
        "invalid scenery crater: a floor, a rim past it within the outskirts, and a height up to "
        "200 m";
    // Dereferences the optional outskirts, so these changes fit only a base that has them, such as
    // town_ground. The crater helper below needs the crater set as well.
    const auto outskirts = [](std::function<void(Outskirts&)> change) {
        return [change](Scenery& s) { change(*s.outskirts); };
    };
    const auto crater = [](std::function<void(Crater&)> change) {
        return [change](Scenery& s) { change(*s.outskirts->crater); };
    };
    // Many cases sit right on a limit. The band is 90 - 56 = 34 m, and a ridge must be narrower
    // than that, so 34 fails and 33.9 passes. The rim must be more than 2 m past the floor, so 22
    // + 2 = 24 fails, and it must be less than the extent of 90. Negative zero passes because it
    // compares equal to 0.
    expect_ground_outcomes(
        town_ground(),
        {
            {"the town's", [](Scenery&) {}, "ok"},
            // The band beyond the painted square is exactly 34 m wide.
            {"ridge as wide as the band", outskirts([](Outskirts& o) { o.ridge_width = 34.0f; }),
             outskirts_error},
            {"ridge just narrower", outskirts([](Outskirts& o) { o.ridge_width = 33.9f; }), "ok"},
            {"extent at the painted half", outskirts([](Outskirts& o) { o.extent = 56.0f; }),
             outskirts_error},
            {"infinite extent", outskirts([](Outskirts& o) { o.extent = inf; }), outskirts_error},
            {"NaN extent", outskirts([](Outskirts& o) { o.extent = nan; }), outskirts_error},
            {"no hill rise", outskirts([](Outskirts& o) { o.hill_rise = 0.0f; }), outskirts_error},
            {"NaN ridge", outskirts([](Outskirts& o) { o.ridge_height = nan; }), outskirts_error},
            {"negative zero hills", outskirts([](Outskirts& o) { o.hill_height = -0.0f; }), "ok"},
            {"unknown tile before numbers", outskirts([](Outskirts& o) {
                 // Two faults, with the tile name reported first, so the name is looked up before
                 // the numbers are checked.
                 o.tile = "lava";
                 o.hill_rise = -1.0f;
             }),
             "invalid scenery paint: unknown tile lava"},
            {"outskirts before crater", outskirts([](Outskirts& o) {
                 // The ridge is wider than the 34 m band and the crater has no floor. The
                 // outskirts error wins, so the crater is checked after them.
                 o.ridge_width = 40.0f;
                 o.crater->floor = 0.0f;
             }),
             outskirts_error},
            {"rim just floor + 2", crater([](Crater& c) { c.rim = 24.0f; }), crater_error},
            {"rim at the extent", crater([](Crater& c) { c.rim = 90.0f; }), crater_error},
            {"rim inside the painted square", crater([](Crater& c) { c.rim = 30.0f; }), "ok"},
            {"height 200", crater([](Crater& c) { c.height = 200.0f; }), "ok"},
            {"height 200.5", crater([](Crater& c) { c.height = 200.5f; }), crater_error},
            {"floor 0", crater([](Crater& c) { c.floor = 0.0f; }), crater_error},
        });

    // 1024 cells of outskirts each way is the most.
    Scenery widest = town_ground();
    widest.outskirts->crater.reset();
    // 2048 m from the centre at 2 m a cell is exactly 1024 cells. The 2050 m below makes 1025, one
    // too many.
    widest.outskirts->extent = 2048.0f;
    EXPECT_EQ(outcome(check_ground(widest)), "ok");
    widest.outskirts->extent = 2050.0f;
    EXPECT_EQ(outcome(check_ground(widest)), outskirts_error);

    auto checked = check_ground(town_ground());
    ASSERT_TRUE(checked) << outcome(checked);
    ASSERT_TRUE(checked->outskirts);
    // The tile id "rock" has been turned into its index in the tile list.
    EXPECT_EQ(checked->outskirts->tile, 1);
    ASSERT_TRUE(checked->outskirts->shape.crater);
    EXPECT_EQ(checked->outskirts->shape.crater->rim, 45.0f);
    // The ground height reads the same outskirts: flat crater floor, a raised rim.
    ASSERT_TRUE(checked->ground.outskirts);
    // The centre lies within the 22 m floor, which is level at 0.
    EXPECT_EQ(outskirts_height_at(checked->ground, {0.0f, 0.0f}), 0.0f);
    // 60 m out is past the rim at 45 and the painted edge at 56 but within the extent of 90, so
    // the height here comes from the raised ground around the crater.
    EXPECT_GT(outskirts_height_at(checked->ground, {0.0f, 60.0f}), 10.0f);
}

}  // namespace
}  // namespace vornhall::content::scenery
