#include "content/scenery/scenery.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ron/read.hpp"

namespace vornhall::content::scenery {
namespace {

std::string error_of(const std::expected<Scenery, ContentError>& read) {
    return read ? std::string("no error") : fmt_content_error(read.error());
}

/// A scenery text with the three required fields and `body` after them.
std::string scenery_with(const std::string& body) {
    return R"((tiles: [(id: "dirt", texture: "dirt.dds")], extent: 40.0, paint: [Fill("dirt")], )" +
           body + ")";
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
        {"(extent: 40.0)", "failed to parse scenery: 1:14: missing field `tiles` in `Scenery`"},
        {"(tiles: [])", "failed to parse scenery: 1:11: missing field `extent` in `Scenery`"},
        {R"((tiles: [], extent: 56, grid: ["dirt*57"]))",
         "failed to parse scenery: 1:42: missing field `paint` in `Scenery`"},
        {"Arena(tiles: [], extent: 1, paint: [])",
         "failed to parse scenery: 1:1: wrong record name `Arena`, expected `Scenery`"},
        {scenery_with("ground_tintt: (1, 1, 1)"),
         "failed to parse scenery: 1:83: unknown field `ground_tintt` in `Scenery`, expected one "
         "of "
         "`tiles`, `cell_size`, `extent`, `grid`, `paint`, `variations`, `ground_tint`, `wet`, "
         "`obstacles`, `floors`, `edge`, `walls`, `enclosures`, `gates`, `ready_buttons`, `props`, "
         "`spikes`, `tubes`, `decals`, `pools`, `shafts`, `railings`, `ledges`, `lighting`, "
         "`grade`, `outskirts`, `scatter`, `sky`, `team_color`"},
        {scenery_with("Wet: true"),
         "failed to parse scenery: 1:83: unknown field `Wet` in `Scenery`, expected one of "
         "`tiles`, `cell_size`, `extent`, `grid`, `paint`, `variations`, `ground_tint`, `wet`, "
         "`obstacles`, `floors`, `edge`, `walls`, `enclosures`, `gates`, `ready_buttons`, `props`, "
         "`spikes`, `tubes`, `decals`, `pools`, `shafts`, `railings`, `ledges`, `lighting`, "
         "`grade`, `outskirts`, `scatter`, `sky`, `team_color`"},
        // A repeat fails even when both values are equal.
        {scenery_with("ground_tint: (1, 1, 1), ground_tint: (1, 1, 1)"),
         "failed to parse scenery: 1:107: duplicate field `ground_tint` in `Scenery`"},
        {scenery_with("paint: []"),
         "failed to parse scenery: 1:83: duplicate field `paint` in `Scenery`"},
        {scenery_with("props: [], props: []"),
         "failed to parse scenery: 1:94: duplicate field `props` in `Scenery`"},
        {scenery_with(") ("),
         "failed to parse scenery: 1:85: trailing characters after the value: `(`"},
        {scenery_with("))"),
         "failed to parse scenery: 1:84: trailing characters after the value: `)`"},
        {scenery_with("wet: 1"),
         "failed to parse scenery: 1:88: expected `true` or `false`, found `1`"},
        {scenery_with("cell_size: \"2\""),
         "failed to parse scenery: 1:94: expected a number, found a string"},
        {scenery_with("ground_tint: (1, 1)"),
         "failed to parse scenery: 1:96: invalid length 2, expected a tuple of size 3"},
        {scenery_with("grid: [dirt]"),
         "failed to parse scenery: 1:90: expected a string, found `dirt`"},
        {scenery_with("edge: Edge()"),
         "failed to parse scenery: 1:89: expected `None` or `Some(...)`, found `Edge`"},
        {scenery_with("edge: Some(Wall())"),
         "failed to parse scenery: 1:94: wrong record name `Wall`, expected `Edge`"},
        {scenery_with("walls: [(points: [], thickness: 1, height: 1)]"),
         "failed to parse scenery: 1:127: missing field `surface` in `WallRun`"},
        {scenery_with("wet: false"
                      "\n"
                      "edge: None"),
         "failed to parse scenery: 2:1: expected `,` or `)`, found `edge`"},
        {"", "failed to parse scenery: 1:1: expected `(`, found end of text"},
        {"(tiles: [", "failed to parse scenery: 1:10: expected `(`, found end of text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(parse_scenery(c.text)), c.error) << c.text;
    }
}

TEST(SceneryReader, EveryRecordListsItsFieldNamesInDeclaredOrder) {
    // A stray field `zz` inside each record of the text names the record and its fields.
    struct Case {
        const char* body;
        const char* record;
        const char* names;
    };
    const Case cases[] = {
        {R"(tiles: [(id: "a", texture: "t", zz: 0)])", "Tile", "one of `id`, `texture`, `grass`"},
        {R"(tiles: [(id: "a", texture: "t", grass: Some((zz: 0)))])", "Grass",
         "one of `color`, `density`, `height`"},
        {R"(paint: [Circle(zz: 0)])", "Circle", "one of `tile`, `center`, `radius`"},
        {R"(paint: [Ring(zz: 0)])", "Ring", "one of `tile`, `center`, `inner`, `outer`"},
        {R"(paint: [Rect(zz: 0)])", "Rect", "one of `tile`, `min`, `max`"},
        {R"(paint: [Scatter(zz: 0)])", "Scatter", "one of `tile`, `share`, `seed`, `on`"},
        {R"(obstacles: [(zz: 0)])", "ObstacleLook",
         "one of `obstacle`, `height`, `surface`, `models`"},
        {R"(floors: [(zz: 0)])", "FloorLook", "one of `floor`, `surface`, `models`"},
        {R"(edge: Some((zz: 0)))", "Edge", "one of `wall`, `rings`, `openings`"},
        {R"(edge: Some((wall: Some((zz: 0)))))", "Wall",
         "one of `radius`, `thickness`, `height`, `surface`"},
        {R"(edge: Some((wall: Some((surface: (zz: 0))))))", "Surface",
         "one of `side_texture`, `top_texture`, `side_repeat`, `tint`"},
        {R"(edge: Some((rings: [(zz: 0)])))", "Ring",
         "one of `models`, `radius`, `count`, `scale`, `elevation`, `facing_offset_degrees`, "
         "`angle_offset_degrees`, `light`"},
        {R"(edge: Some((openings: [(zz: 0)])))", "Opening", "`angle_degrees` or `width_degrees`"},
        {R"(walls: [(zz: 0)])", "WallRun", "one of `points`, `thickness`, `height`, `surface`"},
        {R"(enclosures: [(zz: 0)])", "Enclosure",
         "one of `room`, `height`, `thickness`, `walls`, `ceiling`, `ceiling_texture`"},
        {R"(gates: [(zz: 0)])", "GateLook",
         "one of `gate`, `model`, `position`, `elevation`, `facing_degrees`, `scale`, "
         "`open_sequence`"},
        {R"(ready_buttons: [(zz: 0)])", "ReadyButtonLook",
         "one of `team`, `model`, `position`, `facing_degrees`, `scale`, `press_sequence`"},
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
        auto read = parse_scenery(text + body + ")");
        ASSERT_FALSE(read) << body;
        const std::string& detail = read.error().detail;
        EXPECT_EQ(detail.substr(detail.find(": ") + 2),
                  "unknown field `zz` in `" + std::string(c.record) + "`, expected " + c.names)
            << body;
    }
}

TEST(SceneryReader, FieldsNotReadYetAcceptOnlyNothing) {
    // Empty lists and `None` hold nothing, so nothing is lost by accepting them.
    auto empty = parse_scenery(scenery_with(
        "props: [], spikes: [ ], tubes: [], decals: [], pools: [], shafts: [], railings: [], "
        "ledges: [], grade: None, outskirts: None, scatter: [], sky: None"));
    ASSERT_TRUE(empty) << error_of(empty);
    EXPECT_EQ(*empty, parse_scenery(scenery_with("")).value());

    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {R"(props: [(model: "tower.mdx", position: (0, 0))])",
         "this field's records are not read yet; only `[]` is accepted"},
        {R"(sky: Some((texture: "sky.dds")))",
         "this field's record is not read yet; only `None` is accepted"},
        {"lighting: ()", "this field is not read yet"},
        {"team_color: (0.25, 0.25, 0.28)", "this field is not read yet"},
    };
    for (const Case& c : cases) {
        auto read = parse_scenery(scenery_with(c.body));
        ASSERT_FALSE(read) << c.body;
        EXPECT_EQ(read.error().detail.substr(read.error().detail.find(": ") + 2), c.error)
            << c.body;
    }
}

TEST(SceneryReader, OptionsAreBareOnlyUnderImplicitSome) {
    const std::string body =
        R"(edge: (wall: Wall(radius: 20, thickness: 1, height: 3, surface: ())))";
    EXPECT_EQ(error_of(parse_scenery(scenery_with(body))),
              "failed to parse scenery: 1:89: expected `None` or `Some(...)`, found `(`");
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

TEST(SceneryReader, ReadsEveryRecordOfThisReader) {
    auto scenery = parse_scenery(R"(
        Scenery(
            tiles: [
                Tile(id: "dirt", texture: "terrain/dirt.dds"),
                Tile(id: "grass", texture: "terrain/grass.dds",
                     grass: Some(Grass(color: (0.30, 0.45, 0.20), density: 3.5, height: 0.18))),
            ],
            cell_size: 2.5,
            extent: 4.0,
            grid: [
                "grass*5",
                "grass dirt*3 grass",
                "grass dirt*+3 grass",
                "grass dirt dirt dirt grass",
                "grass*5",
            ],
            paint: [
                Circle(tile: "dirt", center: (6.983, 6.983), radius: 3.026),
                Scatter(tile: "dirt", share: 0.07, seed: 11, on: Some("grass")),
            ],
            variations: 0.4,
            ground_tint: (1.1, 1.0, 0.9),
            wet: true,
            obstacles: [ObstacleLook(obstacle: "pillar", height: 1.4, surface: (top_texture: Some("top.dds")))],
            floors: [FloorLook(floor: "bridge")],
            edge: Some(Edge(
                wall: Some(Wall(radius: 23.276, thickness: 1.0, height: 4.0, surface: ())),
                rings: [Ring(models: ["torch.mdx"], radius: 24.0, count: 16, angle_offset_degrees: 11.25)],
                openings: [Opening(angle_degrees: 90.0, width_degrees: 16.0)],
            )),
            walls: [WallRun(points: [(0, 0), (4, 0)], thickness: 1.0, height: 5.0, surface: ())],
            enclosures: [Enclosure(room: "south room", height: 4.0, ceiling: true)],
            gates: [GateLook(gate: "south gate", model: "gate.mdx", open_sequence: "death")],
            ready_buttons: [ReadyButtonLook(team: 0, model: "lever.mdx", press_sequence: "death")],
        )
    )");
    ASSERT_TRUE(scenery) << error_of(scenery);

    Scenery expected;
    expected.tiles = {
        {"dirt", "terrain/dirt.dds", std::nullopt},
        {"grass", "terrain/grass.dds", Grass{{0.30f, 0.45f, 0.20f}, 3.5f, 0.18f}},
    };
    expected.cell_size = 2.5f;
    expected.extent = 4.0f;
    // The grid's texts are kept exactly as written; the ground check reads their words.
    expected.grid = {"grass*5", "grass dirt*3 grass", "grass dirt*+3 grass",
                     "grass dirt dirt dirt grass", "grass*5"};
    expected.paint = {paint::Circle{"dirt", {6.983f, 6.983f}, 3.026f},
                      paint::Scatter{"dirt", 0.07f, 11, "grass"}};
    expected.variations = 0.4f;
    expected.ground_tint = {1.1f, 1.0f, 0.9f};
    expected.wet = true;
    expected.obstacles = {{"pillar", 1.4f, Surface{.top_texture = "top.dds"}}};
    expected.floors = {{"bridge", Surface{}}};
    expected.edge = Edge{
        Wall{23.276f, 1.0f, 4.0f, Surface{}},
        {Ring{
            .models = {"torch.mdx"}, .radius = 24.0f, .count = 16, .angle_offset_degrees = 11.25f}},
        {Opening{90.0f, 16.0f}}};
    expected.walls = {{{{0, 0}, {4, 0}}, 1.0f, 5.0f, Surface{}}};
    expected.enclosures = {{"south room", 4.0f, 1.0f, Surface{}, true, std::nullopt}};
    expected.gates = {{"south gate", "gate.mdx", {0, 0}, 0.0f, 0.0f, 1.0f, "death"}};
    expected.ready_buttons = {{0, "lever.mdx", {0, 0}, 0.0f, 1.0f, "death"}};
    EXPECT_EQ(*scenery, expected);

    // The painted square of this text: 5 corners a side, the grid's first text the north line.
    const PaintedSquare square = painted_square(scenery->extent, scenery->cell_size);
    EXPECT_EQ(square.corners_per_side, scenery->grid.size());
    EXPECT_EQ(corner_position(square, 0, grid_row_line(square, 0)), (Vec2{-5.0f, 5.0f}));
}

}  // namespace
}  // namespace vornhall::content::scenery
