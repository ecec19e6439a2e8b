/*
 * Pins the built-in scenery texts to known values, so that an unintended change to a text, its
 * generator, the reader or the checks shows up as a failing test. The helpers turn an arena's file
 * name into its index and that index into a freshly parsed `Scenery`; tests about placed rings or
 * map fit go on to the checks with the assembled maps. One table test covers the counts of the
 * arenas, and later tests look closer at single ones. Those later tests index lists and loop over
 * them relying partly on the counts pinned there.
 */
#include "content/scenery/builtin_scenery.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/check.hpp"
#include "content/scenery/check_lighting.hpp"
#include "content/scenery/generate/scenery_texts.hpp"
#include "content/scenery/scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::scenery {
namespace {

// Parses one text afresh, so a test may change or move from its copy. A failure is recorded
// without stopping the test, and the empty `Scenery` returned in its place lets the caller run on;
// the error message is built only when the expectation fails.
Scenery parsed(std::size_t arena) {
    auto scenery = parse_scenery(builtin_scenery_texts()[arena].bytes);
    EXPECT_TRUE(scenery) << builtin_map_names[arena] << ": " << fmt_content_error(scenery.error());
    return scenery ? std::move(*scenery) : Scenery{};
}

// Gives the index shared by the maps, their names and the scenery texts. The name must be that of
// a built-in map, since the lookup's result is dereferenced directly.
std::size_t arena_of(std::string_view name) { return *zizor_map_by_file_name(name); }

// Counts the props that carry an NPC record; these are part of `props`, so the town's 236 props
// include its 7 NPCs.
std::size_t npcs(const Scenery& scenery) {
    return static_cast<std::size_t>(std::ranges::count_if(
        scenery.props, [](const Placement& p) { return p.npc.has_value(); }));
}

// Ties position to name: text i must be called after map i. `parsed` and the other tests use one
// index for both lists, so a swapped pair would otherwise check a scenery against the wrong map.
TEST(BuiltinScenery, EveryTextIsTheArenasOwnInPackOrderAndPassesItsMapsChecks) {
    const auto maps = assemble_builtin_maps();
    ASSERT_TRUE(maps) << fmt_content_error(maps.error());
    // Asserted before the loop because the loop indexes the texts up to the number of maps.
    ASSERT_EQ(builtin_scenery_texts().size(), builtin_map_count);
    for (std::size_t i = 0; i < builtin_map_count; ++i) {
        EXPECT_EQ(builtin_scenery_texts()[i].path, std::string(builtin_map_names[i]) + ".ron");
    }
    // Runs the texts through the checks against their maps, where names of obstacles, floors and
    // gates are resolved; parsing alone would accept a name that the map lacks.
    const auto checked = assemble_builtin_scenery(*maps);
    ASSERT_TRUE(checked) << fmt_content_error(checked.error());
    EXPECT_EQ(checked->size(), builtin_map_count);
}

// Keeps the stored texts and the generator in step: a change to either one alone fails here.
TEST(BuiltinScenery, RegeneratingTheTextsGivesTheSameBytes) {
    for (std::size_t i = 0; i < builtin_map_count; ++i) {
        const auto text = generate_scenery_text(builtin_map_names[i]);
        // Stops before the dereference below if the generator does not know a map.
        ASSERT_TRUE(text) << builtin_map_names[i];
        // NOTE: compared whole; on a difference, rerun vornhall-scenery-texts.
        EXPECT_TRUE(*text == builtin_scenery_texts()[i].bytes)
            << builtin_map_names[i] << ".ron differs from what vornhall-scenery-texts writes";
    }
    // A name outside the built-in maps must give no text rather than an empty or default one.
    EXPECT_FALSE(generate_scenery_text("arathi"));
}

// One row of expected values per arena. The rows are filled by position, so the order of these
// members must match the rows of the table; many neighbours have the same type, and swapping two
// of them would still compile.
struct Telling {
    std::string_view arena;
    std::size_t tiles, paint, grid_rows;
    float extent;
    std::size_t obstacles, floors, walls, gates, ready_buttons, props, npcs, spikes, tubes,
        decals, railings, ledges, pools, shafts;
    // Set together or left empty together: empty means that the arena has no edge at all, while 0
    // rings means an edge without rings, as in ashamane.
    std::optional<std::size_t> edge_rings, edge_openings;
    // `team_color_written` tells a colour written out from one left to the default. Dalaran writes
    // the default grey itself, so the parsed value alone could not show the difference.
    bool sky, wet, team_color_written;
    Color team_color;
};

TEST(BuiltinScenery, EachTextHoldsItsTellingCounts) {
    constexpr Color grey = default_team_color;
    const Telling table[] = {
        // arena, tiles, paint, grid, extent, obstacles, floors, walls, gates, buttons, props,
        // npcs, spikes, tubes, decals, railings, ledges, pools, shafts, rings, openings,
        // sky, wet, team colour written, team colour
        {"nagrand", 4, 12, 0, 69.828f, 4, 0, 6, 2,    2,     16,    0,   0,
         0,         0, 0,  0, 0,       0, 2, 2, true, false, false, grey},
        {"ruins", 7, 20, 0, 60.0f, 7, 0, 7, 2,    2,     12,    0,   0,
         0,       0, 0,  0, 0,     0, 2, 2, true, false, false, grey},
        {"town", 11,   0,     57,   56.0f,
         4,      0,    0,     0,    0,
         236,    7,    0,     0,    0,
         0,      0,    1,     1,    {},
         {},     true, false, true, {0.0f, 0.259f, 1.0f}},
        {"proving", 1, 1, 0, 40.0f, 0, 0,  0,  0,     0,     0,     0,   0,
         0,         0, 0, 0, 0,     0, {}, {}, false, false, false, grey},
        {"bladesedge", 5,  11,   0,     50.0f, 2,   7, 14, 2, 2, 18, 0, 4, 0, 0, 0, 0, 0, 0,
         {},           {}, true, false, false, grey},
        {"dalaran", 3, 5, 0, 44.0f, 2, 11, 10, 2,     2,    37,   0,   0,
         2,         4, 4, 2, 0,     0, {}, {}, false, true, true, grey},
        {"ashamane", 8, 0, 71, 70.0f, 3, 0, 12, 2,    2,     504,  0,   0,
         0,          0, 0, 0,  0,     0, 0, 2,  true, false, true, grey},
        {"hollow", 28, 0, 105, 104.0f, 17, 0,  0,  0,    0,     154,  7,   0,
         0,        0,  0, 0,   0,      0,  {}, {}, true, false, true, grey},
    };
    for (const Telling& t : table) {
        SCOPED_TRACE(t.arena);
        const std::size_t arena = arena_of(t.arena);
        const Scenery s = parsed(arena);
        EXPECT_EQ(s.tiles.size(), t.tiles);
        EXPECT_EQ(s.paint.size(), t.paint);
        // The number of rows follows from the extent and the 2 m cells: a half side of 56 gives
        // 112 / 2 = 56 cells and so 57 lines of corners. Likewise 70 gives 71 and 104 gives 105.
        EXPECT_EQ(s.grid.size(), t.grid_rows);
        // Floats are compared exactly here: the decimal in the text must read as the same float as
        // the literal in the table.
        EXPECT_EQ(s.extent, t.extent);
        EXPECT_EQ(s.cell_size, 2.0f);
        EXPECT_EQ(s.obstacles.size(), t.obstacles);
        EXPECT_EQ(s.floors.size(), t.floors);
        EXPECT_EQ(s.walls.size(), t.walls);
        EXPECT_TRUE(s.enclosures.empty());
        EXPECT_EQ(s.gates.size(), t.gates);
        EXPECT_EQ(s.ready_buttons.size(), t.ready_buttons);
        EXPECT_EQ(s.props.size(), t.props);
        EXPECT_EQ(npcs(s), t.npcs);
        EXPECT_EQ(s.spikes.size(), t.spikes);
        EXPECT_EQ(s.tubes.size(), t.tubes);
        EXPECT_EQ(s.decals.size(), t.decals);
        EXPECT_EQ(s.railings.size(), t.railings);
        EXPECT_EQ(s.ledges.size(), t.ledges);
        EXPECT_EQ(s.pools.size(), t.pools);
        EXPECT_EQ(s.shafts.size(), t.shafts);
        // Must hold before the block below, which dereferences the expected counts whenever the
        // scenery has an edge.
        ASSERT_EQ(s.edge.has_value(), t.edge_openings.has_value());
        if (s.edge) {
            EXPECT_TRUE(s.edge->wall.has_value());
            EXPECT_EQ(s.edge->rings.size(), *t.edge_rings);
            EXPECT_EQ(s.edge->openings.size(), *t.edge_openings);
        }
        EXPECT_EQ(s.sky.has_value(), t.sky);
        EXPECT_EQ(s.wet, t.wet);
        EXPECT_EQ(s.team_color, t.team_color);
        // Searches the raw text, because after parsing a default and a written value look alike.
        const std::string_view text = builtin_scenery_texts()[arena].bytes;
        EXPECT_EQ(text.find("team_color:") != std::string_view::npos, t.team_color_written);
        for (const std::string& row : s.grid) {
            // Each row of the big grids names one corner per column: 57, 71 or 105.
            std::size_t corners = 0;
            // Walks the runs of a row, split at single spaces; a run is a tile, or a tile, a star
            // and a repeat count. For "a*3 b" the first run adds 3 and the second 1, so the row
            // names 4 corners.
            for (std::size_t at = 0; at < row.size();) {
                // For the last run `find` gives `npos`, which `min` cuts to the row's length; `at`
                // then passes the end and the loop stops.
                const std::size_t end = std::min(row.find(' ', at), row.size());
                const std::string_view run = std::string_view(row).substr(at, end - at);
                const std::size_t star = run.find('*');
                corners += star == std::string_view::npos
                               ? 1
                               : std::stoul(std::string(run.substr(star + 1)));
                at = end + 1;
            }
            // The painted area is square, so a row has as many corners as there are rows.
            EXPECT_EQ(corners, t.grid_rows);
        }
    }
}

/// Every point light a text writes: on edge rings, props, look models and shafts.
std::vector<Light> lights_of(const Scenery& s) {
    // Lights are collected as written, before any ring is laid out: a ring of sixteen torches adds
    // its light once. Duplicates stay in, and the caller removes them.
    std::vector<Light> out;
    const auto add = [&](const std::optional<Light>& light) {
        if (light) {
            out.push_back(*light);
        }
    };
    if (s.edge) {
        for (const Ring& ring : s.edge->rings) {
            add(ring.light);
        }
    }
    for (const Placement& p : s.props) {
        add(p.light);
    }
    for (const ObstacleLook& look : s.obstacles) {
        for (const Placement& p : look.models) {
            add(p.light);
        }
    }
    for (const FloorLook& look : s.floors) {
        for (const Placement& p : look.models) {
            add(p.light);
        }
    }
    for (const Shaft& shaft : s.shafts) {
        add(shaft.light);
    }
    return out;
}

// Compares the distinct intensities of each arena with a fixed list, then checks the one light far
// above the rest by its effect on the floor.
TEST(BuiltinScenery, FiresAndLampsShineWithinTheirSpanAndOneGlobeLightsTheSewer) {
    const std::pair<std::string_view, std::vector<float>> table[] = {
        // arena, the lumens its lights use, lowest first
        {"nagrand", {45000.0f, 90000.0f}},         // edge torches, braziers
        {"ruins", {50000.0f, 60000.0f}},           // glowing pools, lamp posts
        {"town", {60000.0f, 80000.0f, 90000.0f}},  // lamp posts, the shaft, braziers
        {"proving", {}},
        {"bladesedge", {45000.0f, 90000.0f}},  // ledge torches, landing braziers
        {"dalaran",
         {40000.0f, 60000.0f, 120000.0f, 18000000.0f}},  // lanterns, lamps, great lamp, globe
        {"ashamane", {40000.0f}},                        // terrace lanterns
        {"hollow", {60000.0f}},                          // lamp posts
    };
    std::size_t beyond_fires = 0;
    for (const auto& [name, lumens] : table) {
        SCOPED_TRACE(name);
        std::vector<float> used;
        for (const Light& light : lights_of(parsed(arena_of(name)))) {
            used.push_back(light.intensity);
            // Adds 1 for a light above the limit. The comparison is strict, so the great lamp at
            // exactly 120000 does not count, and the sum runs over all arenas and before
            // duplicates are dropped, so a second globe of equal strength would be noticed.
            beyond_fires += light.intensity > 120000.0f;
        }
        // `unique` drops only equal neighbours, so the sort has to come first; it also puts the
        // values in the table's order.
        std::ranges::sort(used);
        used.erase(std::unique(used.begin(), used.end()), used.end());
        EXPECT_EQ(used, lumens);
    }
    EXPECT_EQ(beyond_fires, 1u);
    // The globe hangs so high over the platform that the floor under it gets no more light than
    // the sewer's sun gives, and reaches out to the walls.
    const Scenery dalaran = parsed(arena_of("dalaran"));
    const auto globe = std::ranges::find_if(dalaran.props, [](const Placement& p) {
        return p.light && p.light->intensity > 120000.0f;
    });
    // The globe is sought among the props only, and must be found before the lines below
    // dereference it.
    ASSERT_NE(globe, dalaran.props.end());
    // A light's height is counted from its model's elevation, so the two add up to the height
    // above the ground.
    const float height = globe->elevation + globe->light->height;
    const float platform_top = 1.8f;
    // Illuminance straight below a point light is lumens / (4 pi d^2). With 18000000 lumens and
    // the sewer sun's 3800 lux, d must exceed about 19.4 m, so the globe has to hang higher than
    // about 21.2 m over a platform top at 1.8 m.
    const float lux_on_platform =
        globe->light->intensity /
        (4.0f * std::numbers::pi_v<float> * (height - platform_top) * (height - platform_top));
    EXPECT_LT(lux_on_platform, dalaran.lighting.sun.illuminance);
    EXPECT_GT(globe->light->range, 40.0f);
}

TEST(BuiltinScenery, NagrandPaintsItsRingsPathsAndPillarsAndLightsTheAfternoon) {
    const Scenery s = parsed(arena_of("nagrand"));
    // Paint entries are applied in order, so the test pins their places in the list as well as
    // their values: the same entries in another order would paint another ground.
    ASSERT_EQ(s.paint.size(), 12u);
    EXPECT_EQ(s.paint[0], Paint(paint::Fill{"dirt"}));
    EXPECT_EQ(s.paint[1], Paint(paint::Circle{"rough", {6.983f, 6.983f}, 3.026f}));
    EXPECT_EQ(s.paint[5], Paint(paint::Ring{"rough", {0.0f, 0.0f}, 25.022f, 69.828f}));
    EXPECT_EQ(s.paint[6], Paint(paint::Ring{"grass", {0.0f, 0.0f}, 30.682f, 92.0f}));
    EXPECT_EQ(s.paint[7], Paint(paint::Scatter{"rough", 0.07f, 11, std::string("grass")}));
    EXPECT_EQ(s.paint[8],
              Paint(paint::Rect{"flagstones", {-3.491f, -31.423f}, {3.491f, -15.129f}}));
    for (const ObstacleLook& pillar : s.obstacles) {
        EXPECT_EQ(pillar.height, 1.4f);
        ASSERT_FALSE(pillar.models.empty());
        EXPECT_EQ(pillar.models[0].position, (Vec2{0.0f, 0.0f}));
    }
    ASSERT_TRUE(s.edge && s.edge->wall);
    EXPECT_EQ(s.edge->wall->radius, 23.276f);
    EXPECT_EQ(s.edge->openings, (std::vector<Opening>{{90.0f, 16.0f}, {270.0f, 16.0f}}));
    // Spread evenly, sixteen torches stand 22.5 degrees apart, and an offset of 11.25 is half a
    // step. The openings at 90 and 270 degrees then fall midway between two torches, such as those
    // at 78.75 and 101.25.
    const Ring& torches = s.edge->rings[1];
    EXPECT_EQ(torches.count, 16u);
    EXPECT_EQ(torches.angle_offset_degrees, 11.25f);
    // The level is computed from the lighting rather than read from the text, so it gets a
    // tolerance.
    EXPECT_NEAR(lighting_level(s.lighting), 2691.48f, 0.01f);
    EXPECT_EQ(s.lighting.sun.azimuth_degrees, 340.0f);
    EXPECT_EQ(s.lighting.sun.elevation_degrees, 36.0f);
    ASSERT_TRUE(s.lighting.fog);
    EXPECT_EQ(s.lighting.fog->visibility, 800.0f);
    ASSERT_EQ(s.scatter.size(), 3u);
    // Bundles the numbers of a group so that one comparison covers them; the models and the
    // keep-out circles are left out.
    const auto group = [](const scenery::Scatter& g) {
        return std::tuple(g.count, g.inner, g.outer, g.clear, g.scale, g.seed);
    };
    EXPECT_EQ(group(s.scatter[0]), std::tuple(160u, 32.5f, 140.0f, 2.0f, Vec2{0.9f, 1.6f}, 1u));
    EXPECT_EQ(std::get<0>(group(s.scatter[1])), 70u);
    EXPECT_EQ(std::tuple(s.scatter[1].inner, s.scatter[1].outer, s.scatter[1].seed),
              std::tuple(33.0f, 140.0f, 2u));
    EXPECT_EQ(std::tuple(s.scatter[2].count, s.scatter[2].inner, s.scatter[2].outer,
                         s.scatter[2].clear, s.scatter[2].seed),
              std::tuple(22u, 70.0f, 130.0f, 12.0f, 3u));
    ASSERT_TRUE(s.outskirts);
    EXPECT_EQ(s.outskirts->tile, "grass");
    // The outskirts reach 160 m to each side, so the scatter rings above, which end at 140 m or
    // less, lie within them.
    EXPECT_EQ(
        std::tuple(s.outskirts->extent, s.outskirts->hill_height, s.outskirts->hill_rise,
                   s.outskirts->hill_size, s.outskirts->ridge_height, s.outskirts->ridge_width),
        std::tuple(160.0f, 14.0f, 50.0f, 28.0f, 45.0f, 50.0f));
    EXPECT_FALSE(s.outskirts->crater);
}

TEST(BuiltinScenery, TheRuinsFenceStandsFiftyOfItsFiftyFourAndTheHousesKeepOutOfTheGates) {
    const auto maps = assemble_builtin_maps();
    ASSERT_TRUE(maps);
    const std::size_t arena = arena_of("ruins");
    Scenery s = parsed(arena);
    ASSERT_TRUE(s.edge);
    // Copied, not referenced: `s` is moved into the checks below, and the fence's model is still
    // needed after that.
    const Ring fence = s.edge->rings[0];
    EXPECT_EQ(fence.count, 54u);
    EXPECT_EQ(fence.angle_offset_degrees, 0.0f);
    for (const ObstacleLook& look : s.obstacles) {
        // These looks raise no block of their own, so each must bring at least one model to be
        // seen.
        EXPECT_EQ(look.height, 0.0f) << look.obstacle;
        EXPECT_FALSE(look.models.empty()) << look.obstacle;
    }
    const std::vector<KeepOut> gates = {{{0.0f, 62.0f}, 20.0f}, {{0.0f, -62.0f}, 20.0f}};
    EXPECT_EQ(s.scatter[0].keep_out, gates);
    // The checks take the scenery together with the map of the same index and turn the edge rings
    // into placed props, which is why the fence posts can be counted there.
    const auto checked = check_scenery(std::move(s), (*maps)[arena]);
    ASSERT_TRUE(checked) << fmt_content_error(checked.error());
    // Four of the 54 posts are left out of the ring. Props are told apart by model path alone, so
    // the count also relies on no other prop using the fence's first model.
    EXPECT_EQ(std::ranges::count_if(checked->props,
                                    [&](const Placement& p) { return p.model == fence.models[0]; }),
              50);
}

TEST(BuiltinScenery, TheTownsPoolShaftAndCraterAndTheSecondCraterInTheHollow) {
    const Scenery town = parsed(arena_of("town"));
    ASSERT_EQ(town.pools.size(), 1u);
    const Pool& pool = town.pools[0];
    EXPECT_EQ(pool.shape, Shape(shape::Circle{{2.41f, 24.08f}, 3.8f}));
    EXPECT_EQ(std::tuple(pool.surface, pool.depth, pool.frames, pool.tint, pool.opacity),
              std::tuple(-0.25f, 1.4f, 45u, Color{0.55f, 0.8f, 0.85f}, 0.78f));
    EXPECT_TRUE(pool.texture.ends_with("00.dds"));
    const Shaft& shaft = town.shafts[0];
    // The shaft starts at -0.25, the height of the pool's surface, and its foot at (2.45, 24.6)
    // lies about half a metre from the pool's centre, well within the radius of 3.8.
    EXPECT_EQ(std::tuple(shaft.at, shaft.elevation, shaft.azimuth_degrees, shaft.elevation_degrees,
                         shaft.length, shaft.radius, shaft.spread, shaft.color, shaft.strength,
                         shaft.motes),
              std::tuple(Vec2{2.45f, 24.6f}, -0.25f, 264.3f, 78.0f, 18.0f, 2.8f, 1.3f,
                         Color{0.62f, 0.78f, 1.0f}, 0.16f, 28u));
    EXPECT_TRUE(shaft.light);
    ASSERT_TRUE(town.outskirts && town.outskirts->crater);
    EXPECT_EQ(std::tuple(town.outskirts->tile, town.outskirts->extent, town.outskirts->hill_height,
                         town.outskirts->hill_rise, town.outskirts->hill_size,
                         town.outskirts->ridge_width),
              std::tuple(std::string("rock"), 90.0f, 0.0f, 10.0f, 30.0f, 1.0f));
    EXPECT_EQ(*town.outskirts->crater, (Crater{22.0f, 45.0f, 38.0f, CraterWalls::Cliffs}));
    // The rocks standing on the crater's slope, past its floor, are left out of the baking.
    std::size_t unbaked = 0;
    for (const Placement& p : town.props) {
        const bool is_rock = p.model.contains("/rocks/");
        // Holds in both directions: rocks up to 22 m from the origin bake, rocks beyond do not,
        // and any other model bakes wherever it stands. A rock at (20, 9) is 21.9 m out and bakes;
        // one at (20, 10) is 22.4 m out and does not.
        EXPECT_EQ(p.bakes, !is_rock || length(p.position) <= town.outskirts->crater->floor)
            << p.model;
        unbaked += !p.bakes;
    }
    // Without this the loop would also pass on a town that has no rocks past the floor.
    EXPECT_GT(unbaked, 0u);

    const Scenery hollow = parsed(arena_of("hollow"));
    ASSERT_TRUE(hollow.outskirts && hollow.outskirts->crater);
    EXPECT_EQ(*hollow.outskirts->crater, (Crater{51.0f, 86.0f, 30.0f, CraterWalls::Hills}));
    for (const ObstacleLook& look : hollow.obstacles) {
        EXPECT_EQ(look.height, 0.0f) << look.obstacle;
    }
    // Both towns place the same seven by role, model and name.
    const auto seven = [](const Scenery& s) {
        // Sorted by role, then model, then name, so the order of the props in either text does not
        // matter. Positions are left out because the two towns may place the same NPC differently.
        std::vector<std::tuple<NpcRole, std::string, std::string>> out;
        for (const Placement& p : s.props) {
            if (p.npc) {
                out.emplace_back(p.npc->role, p.model, p.npc->name);
            }
        }
        std::ranges::sort(out);
        return out;
    };
    EXPECT_EQ(seven(town), seven(hollow));
    ASSERT_EQ(seven(town).size(), 7u);
    EXPECT_EQ(seven(town)[0],
              std::tuple(NpcRole::Battlemaster,
                         std::string("war3.w3mod/units/orc/heroblademaster/heroblademaster.mdx"),
                         std::string("Samuro")));
}

TEST(BuiltinScenery, BladesEdgeSpikesLeanOutFromTheBridgeCorners) {
    const Scenery s = parsed(arena_of("bladesedge"));
    ASSERT_EQ(s.spikes.size(), 4u);
    // Facings point away from the bridge's middle: the corner with both coordinates negative has
    // -135 degrees, whose cosine and sine are both negative too, and the other three match their
    // quadrants in the same way.
    const std::pair<Vec2, float> corners[] = {{{-14.58f, -3.28f}, -135.0f},
                                              {{-14.58f, 3.28f}, 135.0f},
                                              {{14.58f, -3.28f}, -45.0f},
                                              {{14.58f, 3.28f}, 45.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Spike& spike = s.spikes[i];
        EXPECT_EQ(spike.position, corners[i].first);
        EXPECT_EQ(spike.facing_degrees, corners[i].second);
        EXPECT_EQ(std::tuple(spike.elevation, spike.length, spike.radius, spike.point,
                             spike.lean_degrees),
                  std::tuple(4.7f, 4.5f, 0.4f, 1.2f, 14.0f));
    }
    // The log bridge is three bridge models end to end, 4.7 m up, with no surface of its own.
    ASSERT_EQ(s.floors[0].floor, "bridge");
    // Equal to a default `Surface` means no textures and no tint, so the bridge's look comes from
    // its models.
    EXPECT_EQ(s.floors[0].surface, Surface{});
    ASSERT_EQ(s.floors[0].models.size(), 3u);
    for (const Placement& section : s.floors[0].models) {
        EXPECT_NE(section.model.find("logbridge"), std::string::npos) << section.model;
        EXPECT_EQ(section.elevation, 4.7f);
        EXPECT_EQ(section.position.y, 0.0f);
    }
}

TEST(BuiltinScenery, DalaranHasItsHighSunTubesRailingsAndLedgesAndNoSky) {
    const Scenery s = parsed(arena_of("dalaran"));
    EXPECT_EQ(s.lighting.sun.illuminance, 3800.0f);
    EXPECT_EQ(s.lighting.sun.elevation_degrees, 70.0f);
    ASSERT_TRUE(s.lighting.fog);
    EXPECT_EQ(s.lighting.fog->visibility, 100.0f);
    // Taking the largest channel bounds all three at once: the fog is nearly black.
    EXPECT_LT(std::max({s.lighting.fog->color.r, s.lighting.fog->color.g, s.lighting.fog->color.b}),
              0.05f);
    for (const Tube& tube : s.tubes) {
        EXPECT_EQ(std::tuple(tube.radius, tube.elevation), std::tuple(3.5f, 7.449f));
        ASSERT_TRUE(tube.rim);
        EXPECT_EQ(std::tuple(tube.rim->width, tube.rim->depth), std::tuple(0.5f, 6.6f));
        EXPECT_NE(tube.rim->texture.find("brick"), std::string::npos);
    }
    std::vector<float> elevations;
    for (const Railing& railing : s.railings) {
        elevations.push_back(railing.elevation);
        EXPECT_EQ(std::tuple(railing.height, railing.spacing, railing.color),
                  std::tuple(1.0f, 0.45f, Color{0.1f, 0.1f, 0.11f}));
    }
    // Sorted so that the order of the railings in the text is free; what counts is two at 3 m and
    // two at 11 m, the latter level with the top of the ledges.
    std::ranges::sort(elevations);
    EXPECT_EQ(elevations, (std::vector<float>{3.0f, 3.0f, 11.0f, 11.0f}));
    for (const Ledge& ledge : s.ledges) {
        EXPECT_EQ(std::tuple(ledge.width, ledge.bottom, ledge.top), std::tuple(2.5f, 10.0f, 11.0f));
        for (const Vec2 p : ledge.points) {
            // The points lie on a circle about the origin, with a centimetre of tolerance for
            // rounded coordinates. The loop says nothing about how many ledges there are; the
            // table of counts pins two.
            EXPECT_NEAR(length(p), 31.7f, 0.01f);
        }
    }
    EXPECT_FALSE(s.sky);
}

}  // namespace
}  // namespace vornhall::content::scenery
