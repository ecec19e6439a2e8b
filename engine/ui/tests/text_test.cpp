#include "engine/ui/text.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/core/unicode.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace text_test {

using namespace vornhall::ecs;

class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutTest() {
        regular = *engine.load_face(embedded_font(FontWeight::Normal));
        bold = *engine.load_face(embedded_font(FontWeight::Bold));
    }
    TextLayoutInfo lay_out(std::string_view text, std::optional<float> width,
                           TextLayout layout = {}, float size = 16.0f) {
        const TextSection section{text, regular, size, false};
        return break_lines(shape_text(engine, {&section, 1}), width, layout);
    }

    TextEngine engine;
    FontId regular;
    FontId bold;
};

TEST_F(TextLayoutTest, MeasuresKnownStrings) {
    // DejaVu Sans advances (units of 2048): H 1540, e 1260, l 569, o 1253; line 2384 high.
    const TextLayoutInfo hello = lay_out("Hello", std::nullopt);
    EXPECT_EQ(hello.size, glm::vec2(41.0f, 19.0f));
    EXPECT_EQ(hello.line_count, 1u);
    EXPECT_EQ(hello.glyphs.size(), 5u);
    EXPECT_NEAR(hello.glyphs[1].pen.x, 1540.0f * 16.0f / 2048.0f, 1e-3f);

    const TextLayoutInfo empty = lay_out("", std::nullopt);
    EXPECT_EQ(empty.size, glm::vec2(0.0f, 19.0f));
    const TextLayoutInfo two_lines = lay_out("Hello\nHello", std::nullopt);
    EXPECT_EQ(two_lines.size, glm::vec2(41.0f, 38.0f));
    EXPECT_EQ(two_lines.line_count, 2u);
    EXPECT_NEAR(two_lines.glyphs[5].pen.y - two_lines.glyphs[0].pen.y, 18.625f, 1e-3f);
}

TEST_F(TextLayoutTest, WrapsBetweenWordsWithinTheWidth) {
    const TextLayoutInfo one = lay_out("Hello Hello Hello", std::nullopt);
    EXPECT_EQ(one.line_count, 1u);
    const TextLayoutInfo wrapped = lay_out("Hello Hello Hello", 100.0f);
    EXPECT_EQ(wrapped.line_count, 2u);
    EXPECT_LE(wrapped.size.x, 100.0f);
    // The third word starts the second line at the left edge.
    EXPECT_NEAR(wrapped.glyphs[10].pen.x, 0.0f, 1e-3f);
    const TextLayoutInfo kept =
        lay_out("Hello Hello Hello", 100.0f, TextLayout{Justify::Left, LineBreak::NoWrap});
    EXPECT_EQ(kept.line_count, 1u);
    // A word longer than the line breaks between characters.
    const TextLayoutInfo long_word = lay_out("HelloHelloHello", 50.0f);
    EXPECT_EQ(long_word.line_count, 3u);
    EXPECT_LE(long_word.size.x, 50.0f);
}

/// Glyphs drawn on each line, top to bottom (spaces are not drawn).
std::vector<int> glyphs_per_line(const TextLayoutInfo& info) {
    std::vector<int> counts;
    float baseline = -1.0f;
    for (const PositionedGlyph& glyph : info.glyphs) {
        if (counts.empty() || glyph.pen.y != baseline) {
            counts.push_back(0);
            baseline = glyph.pen.y;
        }
        ++counts.back();
    }
    return counts;
}

TEST_F(TextLayoutTest, BreaksInsideAWordOnlyWhenItAloneIsWiderThanTheLine) {
    struct Case {
        const char* text;
        /// The line is as wide as this text.
        const char* width_of;
        LineBreak linebreak;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"Hello Hello Hello", "Hello Hello", LineBreak::WordBoundary, {10, 5}},
        // The long word goes down whole first, then breaks where it overflows.
        {"ab WWWWWWWW", "WWWW", LineBreak::WordBoundary, {2, 4, 4}},
        // A word moved down that is wider than the line must not overfill it.
        {"i WWWWW", "i WWWW", LineBreak::WordBoundary, {1, 4, 1}},
        {"Hello Hello", "Hello Hel", LineBreak::AnyCharacter, {8, 2}},
    };
    for (const Case& c : cases) {
        const float width = lay_out(c.width_of, std::nullopt).size.x;
        const TextLayoutInfo info = lay_out(c.text, width, TextLayout{Justify::Left, c.linebreak});
        EXPECT_EQ(glyphs_per_line(info), c.lines) << c.text;
        EXPECT_LE(info.size.x, width) << c.text;
    }
}

TEST_F(TextLayoutTest, JustifiesLinesInTheWidth) {
    const TextLayoutInfo centred =
        lay_out("Hello", 101.0f, TextLayout{Justify::Center, LineBreak::WordBoundary});
    EXPECT_NEAR(centred.glyphs[0].pen.x, 30.0f, 1e-3f);
    const TextLayoutInfo right =
        lay_out("Hello", 101.0f, TextLayout{Justify::Right, LineBreak::WordBoundary});
    EXPECT_NEAR(right.glyphs[0].pen.x, 60.0f, 1e-3f);
}

TEST_F(TextLayoutTest, SpansKeepTheirSizeAndUnderline) {
    const TextSection sections[] = {{"Big ", regular, 32.0f, false}, {"small", bold, 12.0f, true}};
    const TextLayoutInfo info = break_lines(shape_text(engine, sections), std::nullopt, {});
    ASSERT_EQ(info.underlines.size(), 1u);
    EXPECT_EQ(info.underlines[0].section, 1u);
    // One line as high as the big run; both runs share its baseline.
    EXPECT_EQ(info.line_count, 1u);
    EXPECT_EQ(info.glyphs.front().pen.y, info.glyphs.back().pen.y);
    EXPECT_GT(info.size.y, 32.0f);
}

TEST_F(TextLayoutTest, DefaultFontsCoverTheTypographicCharacters) {
    // NOTE: U+FFFD stands for a character of outside text that can't be shown.
    const std::string characters =
        "–—…·×±−°‹›•¼½→‘’“”àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿÀÉÑÖÜßœŒšžŁł\uFFFD";
    for (const Utf8Step& step : code_points(characters)) {
        EXPECT_TRUE(engine.has_glyph(regular, step.code_point))
            << "U+" << std::hex << static_cast<std::uint32_t>(step.code_point);
        EXPECT_TRUE(engine.has_glyph(bold, step.code_point))
            << "U+" << std::hex << static_cast<std::uint32_t>(step.code_point);
    }
}

TEST_F(TextLayoutTest, AtlasKeepsEachGlyphOnce) {
    std::vector<ShapedGlyph> glyphs;
    engine.shape(regular, 20.0f, "abcabc", glyphs);
    for (const ShapedGlyph& g : glyphs) {
        (void)engine.glyph(regular, g.glyph, 20.0f);
    }
    EXPECT_EQ(engine.atlas_glyph_count(), 3u);
    const AtlasGlyph a = engine.glyph(regular, glyphs[0].glyph, 20.0f);
    EXPECT_GT(a.size.x, 0);
    // Some texel of the glyph has coverage.
    const GlyphAtlasImage& atlas = engine.atlas();
    int covered = 0;
    for (int y = 0; y < a.size.y; ++y) {
        for (int x = 0; x < a.size.x; ++x) {
            covered +=
                atlas.rgba[((a.position.y + y) * atlas.width + a.position.x + x) * 4 + 3] > 128;
        }
    }
    EXPECT_GT(covered, 10);
}

TEST(UiText, NodesAreSizedByTheirTextAndWrapInTheirWidth) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    World& world = app.world();
    world.insert_resource(UiSurface{glm::vec2(800.0f, 600.0f), 1.0f});
    Node column;
    column.flex_direction = FlexDirection::Column;
    column.align_items = AlignItems::Start;
    Entity root = world.spawn(column);
    Entity label = world.spawn(Text{"Hello"});
    ASSERT_TRUE(world.set_parent(label, root));
    Node narrow;
    narrow.width = px(100);
    Entity block = world.spawn(Text{"Hello Hello"}, narrow);
    ASSERT_TRUE(world.set_parent(block, root));
    Entity span = world.spawn(TextSpan{" Hello"}, TextColor{srgba(1, 0, 0)});
    ASSERT_TRUE(world.set_parent(span, block));
    app.update();
    EXPECT_EQ(world.get<ComputedNode>(label)->size, glm::vec2(41.0f, 19.0f));
    EXPECT_EQ(world.get<ComputedNode>(block)->size, glm::vec2(100.0f, 38.0f));
    const TextLayoutInfo& info = *world.get<TextLayoutInfo>(block);
    EXPECT_EQ(info.line_count, 2u);
    EXPECT_EQ(info.sections, (std::vector<Entity>{block, span}));

    world.increment_change_tick();
    world.get_mut<TextSpan>(span)->value = "";
    app.update();
    EXPECT_EQ(world.get<ComputedNode>(block)->size, glm::vec2(100.0f, 19.0f));
}

TEST(UiText, ARowsTextKeepsItsLongestWordWhole) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    World& world = app.world();
    world.insert_resource(UiSurface{glm::vec2(800.0f, 600.0f), 1.0f});
    Node row;
    row.width = px(200);
    row.align_items = AlignItems::Start;
    Entity root = world.spawn(row);
    Entity label = world.spawn(Text{"Hi Unbreakable"});
    ASSERT_TRUE(world.set_parent(label, root));
    Node wide;
    wide.width = px(180);
    wide.height = px(10);
    wide.flex_shrink = 0;
    Entity box = world.spawn(wide);
    ASSERT_TRUE(world.set_parent(box, root));
    app.update();

    TextEngine engine;
    const TextSection word{"Unbreakable", *engine.load_face(embedded_font(FontWeight::Normal)),
                           16.0f, false};
    const float word_width = break_lines(shape_text(engine, {&word, 1}), std::nullopt, {}).size.x;
    const ComputedNode& text_node = *world.get<ComputedNode>(label);
    EXPECT_EQ(text_node.size.x, word_width);
    EXPECT_EQ(world.get<TextLayoutInfo>(label)->line_count, 2u);
    // The box sits after the text, overflowing the row, instead of over it.
    EXPECT_EQ(world.get<ComputedNode>(box)->position.x, word_width + 90.0f);
}

TEST(UiText, TheDefaultFontIsAReplaceableAsset) {
    App app;
    // The UI plugin may come before the asset plugin: the fonts go in before the first frame.
    app.add_plugins(input::InputPlugin{}, UiPlugin{}, asset::AssetPlugin{});
    World& world = app.world();
    Entity label = world.spawn(Text{"Hello"});
    app.update();
    auto& fonts = world.resource<asset::Assets<asset::FontBytes>>();
    ASSERT_NE(fonts.get(default_font_id), nullptr);
    EXPECT_EQ(fonts.get(default_font_id)->bytes, embedded_font(FontWeight::Normal));
    EXPECT_EQ(world.get<TextLayoutInfo>(label)->size.x, 41.0f);
    // The bold face stands in for the default: every text is laid out again with it.
    world.resource<asset::Assets<asset::FontBytes>>().insert(
        default_font_id, asset::FontBytes{embedded_font(FontWeight::Bold)});
    world.increment_change_tick();
    app.update();
    EXPECT_GT(world.get<TextLayoutInfo>(label)->size.x, 41.0f);
}

TEST(UiText, AFontThatCantBeReadIsSaidOnceAndTheDefaultStandsIn) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{}, asset::AssetPlugin{});
    World& world = app.world();
    Entity label = world.spawn(Text{"Hello"});
    app.update();
    // A cut-off copy of the default font replaces it.
    const std::shared_ptr<const std::vector<std::uint8_t>> whole =
        embedded_font(FontWeight::Normal);
    auto cut = std::make_shared<const std::vector<std::uint8_t>>(whole->begin(),
                                                                 whole->begin() + 40);
    LogCapture log;
    world.resource<asset::Assets<asset::FontBytes>>().insert(default_font_id,
                                                              asset::FontBytes{cut});
    for (int i = 0; i < 30; ++i) {
        world.increment_change_tick();
        world.get_mut<Text>(label)->value = "Hello " + std::to_string(i);
        app.update();
    }
    EXPECT_EQ(log.count("couldn't use a font"), 1);
    EXPECT_GT(world.get<TextLayoutInfo>(label)->size.x, 41.0f) << "laid out in the default font";
}

}  // namespace text_test
}  // namespace
}  // namespace vornhall::ui
