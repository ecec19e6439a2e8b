#include "content/scenery/scenery.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ron/read.hpp"

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::scenery_with;

std::string error_of(const std::expected<Scenery, ContentError>& read) {
    return read ? std::string("no error") : fmt_content_error(read.error());
}

TEST(SceneryReader, SmallestTextTakesEveryDefault) {
    auto scenery = parse_scenery(R"(Scenery(
        tiles: [Tile(id: "dirt", texture: "terrain/dirt.dds")],
        extent: 40.0,
        paint: [Fill("dirt")],
    ))");
    ASSERT_TRUE(scenery) << error_of(scenery);
    EXPECT_EQ(scenery->tiles, (std::vector<Tile>{{"dirt", "terrain/dirt.dds", std::nullopt}}));
    EXPECT_EQ(scenery->extent, 40.0f);
    EXPECT_EQ(scenery->paint, (std::vector<Paint>{paint::Fill{"dirt"}}));
    EXPECT_EQ(scenery->cell_size, 2.0f);
    EXPECT_TRUE(scenery->grid.empty());
    EXPECT_EQ(scenery->variations, 0.25f);
    EXPECT_EQ(scenery->ground_tint, (Color{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(scenery->wet);
    EXPECT_TRUE(scenery->obstacles.empty());
    EXPECT_TRUE(scenery->floors.empty());
    EXPECT_FALSE(scenery->edge);
    EXPECT_TRUE(scenery->walls.empty());
    EXPECT_TRUE(scenery->enclosures.empty());
    EXPECT_TRUE(scenery->gates.empty());
    EXPECT_TRUE(scenery->ready_buttons.empty());
    EXPECT_TRUE(scenery->props.empty());
    EXPECT_TRUE(scenery->spikes.empty());
    EXPECT_TRUE(scenery->tubes.empty());
    EXPECT_TRUE(scenery->decals.empty());
    EXPECT_TRUE(scenery->pools.empty());
    EXPECT_TRUE(scenery->shafts.empty());
    EXPECT_TRUE(scenery->railings.empty());
    EXPECT_TRUE(scenery->ledges.empty());
    // A white sun of 9000 lux at azimuth 304 and elevation 54, a white ambient light of 600.
    EXPECT_EQ(scenery->lighting, (Lighting{Sun{{1.0f, 1.0f, 1.0f}, 9000.0f, 304.0f, 54.0f},
                                           Ambient{{1.0f, 1.0f, 1.0f}, 600.0f}, std::nullopt}));
    EXPECT_FALSE(scenery->grade);
    EXPECT_FALSE(scenery->outskirts);
    EXPECT_TRUE(scenery->scatter.empty());
    EXPECT_FALSE(scenery->sky);
    EXPECT_EQ(scenery->team_color, (Color{0.25f, 0.25f, 0.28f}));
}

TEST(SceneryReader, NameOrderCommasAndCommentsChangeNothing) {
    auto plain = parse_scenery(scenery_with(""));
    ASSERT_TRUE(plain) << error_of(plain);
    for (
        const std::string& text : {
            std::string(
                R"(Scenery(tiles: [(id: "dirt", texture: "dirt.dds")], extent: 40.0, paint: [Fill("dirt")]))"),
            std::string(R"(// proving ground
                 (paint: [Fill("dirt"),], /* extent last */ tiles: [(texture: "dirt.dds", id: "dirt",)],
                  extent: 40,)
                 // nothing after the record but comments)"),
            scenery_with("edge: None, walls: [], gates: [], grid: []"),
        }) {
        auto read = parse_scenery(text);
        ASSERT_TRUE(read) << text << ": " << error_of(read);
        EXPECT_EQ(*read, *plain) << text;
    }
}

TEST(SceneryReader, RefusesMalformedTexts) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        // Required fields are reported in declared order at the closing parenthesis.
        {"(extent: 40.0)",
         "failed to parse scenery: 1:14: Unexpected missing field named `tiles` in `Scenery`"},
        {"(tiles: [])",
         "failed to parse scenery: 1:11: Unexpected missing field named `extent` in `Scenery`"},
        {R"((tiles: [], extent: 56, grid: ["dirt*57"]))",
         "failed to parse scenery: 1:42: Unexpected missing field named `paint` in `Scenery`"},
        {"Arena(tiles: [], extent: 1, paint: [])",
         "failed to parse scenery: 1:1: Expected struct `Scenery` but found `Arena`"},
        {scenery_with("ground_tintt: (1, 1, 1)"),
         "failed to parse scenery: 1:83: Unexpected field named `ground_tintt` in `Scenery`, "
         "expected one "
         "of "
         "`tiles`, `cell_size`, `extent`, `grid`, `paint`, `variations`, `ground_tint`, `wet`, "
         "`obstacles`, `floors`, `edge`, `walls`, `enclosures`, `gates`, `ready_buttons`, `props`, "
         "`spikes`, `tubes`, `decals`, `pools`, `shafts`, `railings`, `ledges`, `lighting`, "
         "`grade`, `outskirts`, `scatter`, `sky`, `team_color`"},
        {scenery_with("Wet: true"),
         "failed to parse scenery: 1:83: Unexpected field named `Wet` in `Scenery`, expected one "
         "of "
         "`tiles`, `cell_size`, `extent`, `grid`, `paint`, `variations`, `ground_tint`, `wet`, "
         "`obstacles`, `floors`, `edge`, `walls`, `enclosures`, `gates`, `ready_buttons`, `props`, "
         "`spikes`, `tubes`, `decals`, `pools`, `shafts`, `railings`, `ledges`, `lighting`, "
         "`grade`, `outskirts`, `scatter`, `sky`, `team_color`"},
        // A repeat fails even when both values are equal.
        {scenery_with("ground_tint: (1, 1, 1), ground_tint: (1, 1, 1)"),
         "failed to parse scenery: 1:107: Unexpected duplicate field named `ground_tint` in "
         "`Scenery`"},
        {scenery_with("paint: []"),
         "failed to parse scenery: 1:83: Unexpected duplicate field named `paint` in `Scenery`"},
        {scenery_with("props: [], props: []"),
         "failed to parse scenery: 1:94: Unexpected duplicate field named `props` in `Scenery`"},
        {scenery_with(") ("),
         "failed to parse scenery: 1:85: Non-whitespace trailing characters, found `(`"},
        {scenery_with("))"),
         "failed to parse scenery: 1:84: Non-whitespace trailing characters, found `)`"},
        {scenery_with("wet: 1"),
         "failed to parse scenery: 1:88: expected `true` or `false`, found `1`"},
        {scenery_with("cell_size: \"2\""),
         "failed to parse scenery: 1:94: expected a number, found a string"},
        {scenery_with("ground_tint: (1, 1)"),
         "failed to parse scenery: 1:96: invalid length 2, expected a tuple of size 3"},
        {scenery_with("grid: [dirt]"),
         "failed to parse scenery: 1:90: Expected string, found `dirt`"},
        {scenery_with("edge: Edge()"),
         "failed to parse scenery: 1:89: Expected option, found `Edge`"},
        {scenery_with("edge: Some(Wall())"),
         "failed to parse scenery: 1:94: Expected struct `Edge` but found `Wall`"},
        {scenery_with("walls: [(points: [], thickness: 1, height: 1)]"),
         "failed to parse scenery: 1:127: Unexpected missing field named `surface` in `WallRun`"},
        {scenery_with("wet: false"
                      "\n"
                      "edge: None"),
         "failed to parse scenery: 2:1: Expected comma, found `edge`"},
        {"",
         "failed to parse scenery: 1:1: Expected opening `(` for struct `Scenery`, found end of "
         "text"},
        {"(tiles: [",
         "failed to parse scenery: 1:10: Expected opening `(` for struct `Tile`, found end of "
         "text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(parse_scenery(c.text)), c.error) << c.text;
    }
}

TEST(SceneryReader, EveryRecordListsItsFieldNamesInDeclaredOrder) {
    // A stray field inside each record of the text names the record and its fields; a field
    // of another record (`height` in a spike, `intensity` in a sun) is as unknown as any.
    struct Case {
        const char* body;
        const char* found;
        const char* record;
        const char* names;
    };
    const Case cases[] = {
        {R"(tiles: [(id: "a", texture: "t", zz: 0)])", "zz", "Tile",
         "one of `id`, `texture`, `grass`"},
        {R"(tiles: [(id: "a", texture: "t", grass: Some((zz: 0)))])", "zz", "Grass",
         "one of `color`, `density`, `height`"},
        {R"(paint: [Circle(zz: 0)])", "zz", "Circle", "one of `tile`, `center`, `radius`"},
        {R"(paint: [Ring(zz: 0)])", "zz", "Ring", "one of `tile`, `center`, `inner`, `outer`"},
        {R"(paint: [Rect(zz: 0)])", "zz", "Rect", "one of `tile`, `min`, `max`"},
        {R"(paint: [Scatter(zz: 0)])", "zz", "Scatter", "one of `tile`, `share`, `seed`, `on`"},
        {R"(obstacles: [(zz: 0)])", "zz", "ObstacleLook",
         "one of `obstacle`, `height`, `surface`, `models`"},
        {R"(floors: [(zz: 0)])", "zz", "FloorLook", "one of `floor`, `surface`, `models`"},
        {R"(edge: Some((zz: 0)))", "zz", "Edge", "one of `wall`, `rings`, `openings`"},
        {R"(edge: Some((wall: Some((zz: 0)))))", "zz", "Wall",
         "one of `radius`, `thickness`, `height`, `surface`"},
        {R"(edge: Some((wall: Some((surface: (zz: 0))))))", "zz", "Surface",
         "one of `side_texture`, `top_texture`, `side_repeat`, `tint`"},
        {R"(edge: Some((rings: [(zz: 0)])))", "zz", "Ring",
         "one of `models`, `radius`, `count`, `scale`, `elevation`, `facing_offset_degrees`, "
         "`angle_offset_degrees`, `light`"},
        {R"(edge: Some((rings: [(light: Some((zz: 0)))])))", "zz", "Light",
         "one of `color`, `intensity`, `range`, `height`, `flame`"},
        {R"(edge: Some((openings: [(zz: 0)])))", "zz", "Opening",
         "`angle_degrees` or `width_degrees`"},
        {R"(walls: [(zz: 0)])", "zz", "WallRun",
         "one of `points`, `thickness`, `height`, `surface`"},
        {R"(enclosures: [(zz: 0)])", "zz", "Enclosure",
         "one of `room`, `height`, `thickness`, `walls`, `ceiling`, `ceiling_texture`"},
        {R"(gates: [(zz: 0)])", "zz", "GateLook",
         "one of `gate`, `model`, `position`, `elevation`, `facing_degrees`, `scale`, "
         "`open_sequence`"},
        {R"(ready_buttons: [(zz: 0)])", "zz", "ReadyButtonLook",
         "one of `team`, `model`, `position`, `facing_degrees`, `scale`, `press_sequence`"},
        {R"(props: [(zz: 0)])", "zz", "Placement",
         "one of `model`, `position`, `elevation`, `facing_degrees`, `scale`, `light`, `npc`, "
         "`bakes`"},
        {R"(props: [(npc: Some((zz: 0)))])", "zz", "Npc",
         "one of `role`, `name`, `title`, `voice`, `plate_height`, `portrait`, `greeting`, "
         "`barks`, `talk_range`, `turns`, `idle`, `talk`, `walk`"},
        {R"(props: [(npc: Some((barks: Some((zz: 0)))))])", "zz", "Barks",
         "one of `lines`, `every`, `hello`"},
        {R"(props: [(npc: Some((voice: Some((zz: 0)))))])", "zz", "NpcVoice", "`name` or `folder`"},
        {R"(props: [(npc: Some((walk: Some(Patrol(zz: 0)))))])", "zz", "Patrol",
         "one of `points`, `back_and_forth`, `speed`, `rest`"},
        {R"(props: [(npc: Some((walk: Some(Patrol(points: [(zz: 0)])))))])", "zz", "Waypoint",
         "one of `at`, `wait`, `face`, `action`"},
        {R"(props: [(npc: Some((walk: Some(Wander(zz: 0)))))])", "zz", "Wander",
         "one of `radius`, `rest`, `speed`"},
        {R"(spikes: [(height: 1)])", "height", "Spike",
         "one of `position`, `elevation`, `length`, `radius`, `point`, `lean_degrees`, "
         "`facing_degrees`, `texture`"},
        {R"(tubes: [(zz: 0)])", "zz", "Tube",
         "one of `from`, `to`, `elevation`, `radius`, `texture`, `rim`"},
        {R"(tubes: [(rim: Some((zz: 0)))])", "zz", "Rim", "one of `width`, `depth`, `texture`"},
        {R"(decals: [(surface: 0)])", "surface", "Decal",
         "one of `shape`, `elevation`, `band`, `texture`, `tint`"},
        {R"(pools: [(zz: 0)])", "zz", "Pool",
         "one of `shape`, `surface`, `depth`, `texture`, `frames`, `tint`, `opacity`"},
        {R"(shafts: [(zz: 0)])", "zz", "Shaft",
         "one of `at`, `elevation`, `azimuth_degrees`, `elevation_degrees`, `length`, `radius`, "
         "`spread`, `color`, `strength`, `light`, `motes`"},
        {R"(railings: [(zz: 0)])", "zz", "Railing",
         "one of `points`, `elevation`, `height`, `spacing`, `color`"},
        {R"(ledges: [(height: 1)])", "height", "Ledge",
         "one of `points`, `width`, `bottom`, `top`, `surface`"},
        {R"(lighting: (suns: ()))", "suns", "Lighting", "one of `sun`, `ambient`, `fog`"},
        {R"(lighting: (sun: (intensity: 100)))", "intensity", "Sun",
         "one of `color`, `illuminance`, `azimuth_degrees`, `elevation_degrees`"},
        {R"(lighting: (ambient: (zz: 0)))", "zz", "Ambient", "`color` or `brightness`"},
        {R"(lighting: (fog: Some((zz: 0))))", "zz", "Fog", "`color` or `visibility`"},
        {R"(grade: Some((zz: 0)))", "zz", "Grade",
         "one of `exposure`, `temperature`, `tint`, `saturation`, `contrast`, `shadows`, "
         "`highlights`"},
        {R"(outskirts: Some((zz: 0)))", "zz", "Outskirts",
         "one of `tile`, `extent`, `hill_height`, `hill_rise`, `hill_size`, `ridge_height`, "
         "`ridge_width`, `crater`"},
        {R"(outskirts: Some((crater: Some((zz: 0)))))", "zz", "Crater",
         "one of `floor`, `rim`, `height`, `walls`"},
        {R"(scatter: [(zz: 0)])", "zz", "Scatter",
         "one of `models`, `count`, `inner`, `outer`, `clear`, `keep_out`, `scale`, `seed`"},
        {R"(scatter: [(keep_out: [(zz: 0)])])", "zz", "KeepOut", "`center` or `radius`"},
        {R"(sky: Some((zz: 0)))", "zz", "Sky", "`texture` or `tint`"},
    };
    for (const Case& c : cases) {
        // The body replaces the required field of the same name where it has one.
        std::string text = R"((tiles: [], extent: 1, paint: [], )";
        const std::string body = c.body;
        for (const char* required : {"tiles: []", "paint: []"}) {
            if (body.starts_with(std::string(required).substr(0, 7))) {
                text.erase(text.find(required), std::string(required).size() + 2);
            }
        }
        EXPECT_EQ(testing::scenery_error(text + body + ")"),
                  "Unexpected field named `" + std::string(c.found) + "` in `" +
                      std::string(c.record) + "`, expected " + c.names)
            << body;
    }
}

TEST(SceneryReader, OptionsAreBareOnlyUnderImplicitSome) {
    const std::string body =
        R"(edge: (wall: Wall(radius: 20, thickness: 1, height: 3, surface: ())))";
    EXPECT_EQ(error_of(parse_scenery(scenery_with(body))),
              "failed to parse scenery: 1:89: Expected option, found `(`");
    auto bare = parse_scenery("#![enable(implicit_some)]\n" + scenery_with(body));
    ASSERT_TRUE(bare) << error_of(bare);
    ASSERT_TRUE(bare->edge);
    ASSERT_TRUE(bare->edge->wall);
    EXPECT_EQ(bare->edge->wall->radius, 20.0f);
}

TEST(SceneryReader, NestingIsLimited) {
    // Every record, list, tuple and option goes one level deeper.
    const std::string text =
        scenery_with("edge: Some((rings: [(models: [\"a\"], radius: 3, count: 4)]))");
    ASSERT_TRUE(parse_scenery(text));
    ron::Reader shallow(text, ron::ReaderOptions{.max_depth = 4});
    auto read = ron::read<Scenery>(shallow);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "exceeded the nesting limit of 4");

    // A text nested far past any record's depth fails cleanly.
    const std::string deep = "(tiles: " + std::string(5000, '[') + std::string(5000, ']') + ")";
    EXPECT_FALSE(parse_scenery(deep));
}

TEST(SceneryReader, VisitSceneryReadsTheFieldsAfterTheName) {
    ron::Reader reader(R"((tiles: [], extent: 1, paint: [],) tail)");
    auto scenery = visit_scenery(reader);
    ASSERT_TRUE(scenery) << scenery.error().message;
    EXPECT_EQ(scenery->extent, 1.0f);
    EXPECT_EQ(reader.peek(), 't');
}

/// The plain surface with one field set.
Surface surface_with(std::optional<std::string> Surface::*field, std::string value) {
    Surface surface;
    surface.*field = std::move(value);
    return surface;
}

/// The record that data/every_record.ron writes, built field by field.
Scenery every_record_scenery() {
    Scenery s;
    s.tiles = {
        {"dirt", "terrain/dirt.dds", std::nullopt},
        {"grass", "terrain/grass.dds", Grass{{0.3f, 0.45f, 0.2f}, 3.5f, 0.18f}},
    };
    s.cell_size = 2.5f;
    s.extent = 5.0f;
    // The grid's texts are kept exactly as written; the ground check reads their words.
    s.grid = {"grass*5", "grass dirt*3 grass", "grass dirt*+3 grass", "grass dirt dirt dirt grass",
              "grass*5"};
    s.paint = {
        paint::Fill{"dirt"},
        paint::Circle{"grass", {1.5f, -1.5f}, 3.026f},
        paint::Ring{"grass", {0.0f, 0.5f}, 2.0f, 4.5f},
        paint::Rect{"dirt", {-3.5f, -4.0f}, {3.5f, -2.5f}},
        paint::Scatter{"dirt", 0.07f, 11, "grass"},
    };
    s.variations = 0.4f;
    s.ground_tint = {1.1f, 1.0f, 0.9f};
    s.wet = true;

    const Npc standings{
        NpcRole::Leaderboard,
        "Zizor Standings",
        "Leaderboard",
        NpcVoice{"Wolf", "Units/Critters/Wolf"},
        1.8f,
        "btnsignpost.dds",
        "The best of the season.",
        Barks{{"Climb the ladder!", "Who leads today?"}, 45.0f, true},
        4.5f,
        false,
        "stand 2",
        "stand talk",
        walk::Patrol{{Waypoint{{3.0f, 4.0f}, 1.0f, 90.0f, "attack"},
                      Waypoint{{-2.0f, 1.5f}, 0.0f, std::nullopt, std::nullopt}},
                     true,
                     1.5f,
                     2.0f},
    };
    s.obstacles = {ObstacleLook{
        "north pillar",
        1.4f,
        Surface{"walls/rock.dds", "walls/rock_top.dds", {4.0f, 0.5f}, {0.9f, 0.85f, 0.8f}},
        {Placement{"war3.w3mod/doodads/signpost/signpost0.mdx",
                   {0.5f, -0.25f},
                   1.4f,
                   135.0f,
                   0.9f,
                   std::nullopt,
                   standings,
                   false}},
    }};
    Placement dog;
    dog.model = "war3.w3mod/units/critters/brownwolf/brownwolf.mdx";
    dog.position = {0.0f, 1.5f};
    dog.npc.emplace();
    dog.npc->role = NpcRole::Townsfolk;
    dog.npc->name = "Wild Dog";
    dog.npc->walk = walk::Wander{6.0f, {2.0f, 5.0f}, 0.8f};
    s.floors = {FloorLook{"bridge", surface_with(&Surface::top_texture, "planks.dds"), {dog}}};
    s.edge = Edge{
        Wall{23.276f, 1.2f, 4.0f, surface_with(&Surface::side_texture, "walls/stone.dds")},
        {Ring{{"banner_a.mdx", "banner_b.mdx"},
              24.5f,
              16,
              1.2f,
              0.5f,
              90.0f,
              11.25f,
              Light{{1.0f, 0.7f, 0.4f}, 40000.0f, 6.0f, 2.5f, 0.8f}}},
        {Opening{90.0f, 16.0f}},
    };
    Surface grey;
    grey.tint = {0.5f, 0.5f, 0.5f};
    s.walls = {{{{-4.0f, -26.0f}, {-4.0f, -40.0f}}, 1.0f, 5.0f, grey}};
    Surface twice;
    twice.side_repeat = {2.0f, 1.0f};
    s.enclosures = {{"south room", 4.0f, 0.8f, twice, true, "roof.dds"}};
    s.gates = {{"south gate", "gate.mdx", {0.0f, 0.5f}, 0.25f, 90.0f, 1.1f, "death"}};
    s.ready_buttons = {{1, "lever.mdx", {1.0f, 0.0f}, 180.0f, 0.9f, "death"}};
    s.props = {Placement{"war3.w3mod/doodads/brazier/brazier.mdx",
                         {6.050249f, 12.78877f},
                         0.2f,
                         270.0f,
                         1.25f,
                         Light{{1.0f, 0.6f, 0.3f}, 120000.0f, 10.0f, 1.6f, 1.5f},
                         std::nullopt,
                         false}};
    s.spikes = {{{-17.5f, 3.0f}, 4.7f, 4.5f, 0.4f, 1.2f, 14.0f, -135.0f, "log.dds"}};
    s.tubes = {
        {{0.0f, 30.0f}, {0.0f, 24.0f}, 3.5f, 3.5f, "pipe.dds", Rim{0.5f, 6.6f, "brick.dds"}}};
    s.decals = {
        {shape::Box{{1.0f, 2.0f}, {3.0f, 1.5f}, 45.0f},
         0.02f,
         0.9f,
         "rune.dds",
         {0.8f, 0.9f, 1.0f}},
        {shape::Polygon{{{0.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, 3.0f}}},
         0.0f,
         0.0f,
         "moss.dds",
         {1.0f, 1.0f, 1.0f}},
    };
    s.pools = {{shape::Circle{{2.45f, 24.6f}, 3.8f},
                -0.25f,
                1.4f,
                "water/water00.dds",
                45,
                {0.55f, 0.8f, 0.85f},
                0.78f}};
    s.shafts = {{{2.45f, 24.6f},
                 -0.25f,
                 264.3f,
                 78.0f,
                 18.0f,
                 2.8f,
                 1.3f,
                 {0.62f, 0.78f, 1.0f},
                 0.16f,
                 Light{{0.62f, 0.78f, 1.0f}, 18000000.0f, 8.0f, 1.0f, std::nullopt},
                 28}};
    s.railings = {
        {{{31.7f, 0.0f}, {31.2f, 5.5f}, {29.8f, 10.8f}}, 11.0f, 1.0f, 0.45f, {0.1f, 0.1f, 0.11f}}};
    s.ledges = {{{{31.7f, 0.0f}, {31.2f, 5.5f}},
                 2.5f,
                 10.0f,
                 11.0f,
                 surface_with(&Surface::top_texture, "ledge.dds")}};
    s.lighting = {Sun{{1.0f, 0.84f, 0.62f}, 6000.0f, 340.0f, 36.0f},
                  Ambient{{0.62f, 0.7f, 0.86f}, 1100.0f}, Fog{{0.8f, 0.84f, 0.9f}, 800.0f}};
    s.grade = Grade{0.2f, 0.1f, -0.05f, 1.1f, 1.05f, -0.1f, 0.95f};
    s.outskirts = Outskirts{"grass", 90.0f, 14.0f, 50.0f,
                            28.0f,   45.0f, 20.0f, Crater{51.0f, 86.0f, 30.0f, CraterWalls::Hills}};
    s.scatter = {{{"tuft_a.mdx", "tuft_b.mdx"},
                  160,
                  32.5f,
                  140.0f,
                  2.0f,
                  {KeepOut{{0.0f, 62.0f}, 20.0f}},
                  {0.9f, 1.6f},
                  4294967295u}};
    s.sky = Sky{"war3.w3mod/environment/sky/lordaeronsummersky/lordaeronsummersky.dds",
                {0.9f, 0.95f, 1.0f}};
    s.team_color = {0.0f, 0.259f, 1.0f};
    return s;
}

TEST(SceneryReader, ReadsATextOfEveryRecord) {
    const std::string text = testing::read_scenery_fixture("every_record.ron");
    ASSERT_FALSE(text.empty()) << "data/every_record.ron is missing";
    auto read = parse_scenery(text);
    ASSERT_TRUE(read) << error_of(read);
    const Scenery& got = *read;
    const Scenery want = every_record_scenery();

    // Field by field, so that a failure names the field.
    EXPECT_EQ(got.tiles, want.tiles);
    EXPECT_EQ(got.cell_size, want.cell_size);
    EXPECT_EQ(got.extent, want.extent);
    EXPECT_EQ(got.grid, want.grid);
    EXPECT_EQ(got.paint, want.paint);
    EXPECT_EQ(got.variations, want.variations);
    EXPECT_EQ(got.ground_tint, want.ground_tint);
    EXPECT_EQ(got.wet, want.wet);
    ASSERT_EQ(got.obstacles.size(), 1u);
    ASSERT_EQ(got.obstacles[0].models.size(), 1u);
    EXPECT_EQ(got.obstacles[0].models[0].npc, want.obstacles[0].models[0].npc);
    EXPECT_EQ(got.obstacles, want.obstacles);
    EXPECT_EQ(got.floors, want.floors);
    EXPECT_EQ(got.edge, want.edge);
    EXPECT_EQ(got.walls, want.walls);
    EXPECT_EQ(got.enclosures, want.enclosures);
    EXPECT_EQ(got.gates, want.gates);
    EXPECT_EQ(got.ready_buttons, want.ready_buttons);
    EXPECT_EQ(got.props, want.props);
    EXPECT_EQ(got.spikes, want.spikes);
    EXPECT_EQ(got.tubes, want.tubes);
    EXPECT_EQ(got.decals, want.decals);
    EXPECT_EQ(got.pools, want.pools);
    EXPECT_EQ(got.shafts, want.shafts);
    EXPECT_EQ(got.railings, want.railings);
    EXPECT_EQ(got.ledges, want.ledges);
    EXPECT_EQ(got.lighting, want.lighting);
    EXPECT_EQ(got.grade, want.grade);
    EXPECT_EQ(got.outskirts, want.outskirts);
    EXPECT_EQ(got.scatter, want.scatter);
    EXPECT_EQ(got.sky, want.sky);
    EXPECT_EQ(got.team_color, want.team_color);
    EXPECT_EQ(got, want);

    // The painted square of this text: 5 corners a side, the grid's first text the north line.
    const PaintedSquare square = painted_square(got.extent, got.cell_size);
    EXPECT_EQ(square.corners_per_side, got.grid.size());
    EXPECT_EQ(corner_position(square, 0, grid_row_line(square, 0)), (Vec2{-5.0f, 5.0f}));
}

}  // namespace
}  // namespace vornhall::content::scenery
