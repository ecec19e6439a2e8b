// The graphs: the analysis fitted to the final score, segments blended byte for byte, the
// axis texts, the hero colours, and the panel in the scoreboard's graphs view: its note while
// the match is read, its labels, its one picture redrawn only when the choice or the data
// change, the legend and the cursor.

#include "client/play/scoreboard/graphs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/assets.hpp"

#include "client/play/replay/analysis.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "session/delay.hpp"

namespace vornhall::play::scoreboard::test {
namespace {

// Makes a hero with the given damage, no healing and full health throughout. Tests that need other
// healing or health overwrite those series afterwards and have to keep the lengths equal.
replay::HeroSeries series(std::uint16_t unit, std::string name, std::vector<float> damage,
                          bool ally = false, bool own = false) {
    replay::HeroSeries made;
    made.unit = unit;
    made.name = std::move(name);
    // The other two series take their length from damage, so they must be filled before it is
    // moved away below.
    made.healing.assign(damage.size(), 0.0f);
    made.health.assign(damage.size(), 1.0f);
    made.damage = std::move(damage);
    made.ally = ally;
    made.own = own;
    return made;
}

// --- Drawing ---

using Canvas = std::vector<std::uint8_t>;

// Four bytes a pixel, row after row from the top, which is the layout the drawing works on. The
// default fill is fully clear.
Canvas canvas_of(std::uint32_t w, std::uint32_t h, Rgba fill = {0, 0, 0, 0}) {
    Canvas made;
    for (std::uint32_t i = 0; i < w * h; ++i) {
        made.insert(made.end(), fill.begin(), fill.end());
    }
    return made;
}

Rgba pixel(const Canvas& c, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    // Widened before multiplying. In a canvas 5 wide, pixel (1, 2) begins at (2 × 5 + 1) × 4 = 44.
    // Coordinates aren't checked, so callers must stay inside the canvas.
    const std::size_t at = (std::size_t{y} * w + x) * 4;
    return {c[at], c[at + 1], c[at + 2], c[at + 3]};
}

TEST(DrawSegment, ADotCoversItsPixelAndFadesAtItsRim) {
    Canvas c = canvas_of(5, 5);
    // Start and end are the same point, the centre of pixel (2, 2), so the direction has no length
    // and the drawing has to treat it as a dot.
    draw_segment(c, 5, 5, 2.5f, 2.5f, 2.5f, 2.5f, 1.0f, {255, 0, 0, 255});
    // NOTE: centres 1 px away are half covered, those √2 px away 8.6 %.
    const Rgba full{255, 0, 0, 255}, half{255, 0, 0, 128}, rim{255, 0, 0, 22}, none{0, 0, 0, 0};
    // The values follow from a coverage of radius + 0.5 - distance, held between 0 and 1. With
    // radius 1 that is 1 at the centre, 0.5 at distance 1 (128), about 0.086 at √2 (22) and
    // nothing from 1.5 on, so the outer ring at 2 px and more stays clear.
    const std::array<std::array<Rgba, 5>, 5> expected = {{
        {none, none, none, none, none},
        {none, rim, half, rim, none},
        {none, half, full, half, none},
        {none, rim, half, rim, none},
        {none, none, none, none, none},
    }};
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(pixel(c, 5, x, y), expected[y][x]) << x << ", " << y;
        }
    }
}

TEST(DrawSegment, AHorizontalAndADiagonalCoverTheirPixels) {
    Canvas row = canvas_of(5, 3);
    // Runs through the pixel centres of the middle row. With radius 0.5 the rows above and below
    // lie at distance 1, where the coverage has just fallen to 0, so the line is exactly one pixel
    // thick.
    draw_segment(row, 5, 3, 0.5f, 1.5f, 4.5f, 1.5f, 0.5f, {0, 255, 0, 255});
    for (std::uint32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(pixel(row, 5, x, 0), (Rgba{0, 0, 0, 0}));
        EXPECT_EQ(pixel(row, 5, x, 1), (Rgba{0, 255, 0, 255}));
        EXPECT_EQ(pixel(row, 5, x, 2), (Rgba{0, 0, 0, 0}));
    }

    Canvas diagonal = canvas_of(3, 3);
    draw_segment(diagonal, 3, 3, 0.5f, 0.5f, 2.5f, 2.5f, 0.5f, {0, 0, 255, 255});
    // A pixel beside the diagonal has its centre √2/2, about 0.707 px, away from the line.
    // Coverage 1 - 0.707 = 0.293 times 255 gives 75. The far corners lie 1.41 px away and get
    // nothing.
    const Rgba on{0, 0, 255, 255}, side{0, 0, 255, 75}, off{0, 0, 0, 0};
    const std::array<std::array<Rgba, 3>, 3> expected = {{
        {on, side, off},
        {side, on, side},
        {off, side, on},
    }};
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(pixel(diagonal, 3, x, y), expected[y][x]) << x << ", " << y;
        }
    }
}

TEST(DrawSegment, BlendsOverOpaqueAndTranslucentPixels) {
    Canvas opaque = canvas_of(5, 5, {0, 0, 255, 255});
    draw_segment(opaque, 5, 5, 2.5f, 2.5f, 2.5f, 2.5f, 1.0f, {255, 0, 0, 255});
    EXPECT_EQ(pixel(opaque, 5, 2, 2), (Rgba{255, 0, 0, 255}));
    // Half covered: red and blue each give 127.5, rounded to 128, and the alpha stays at 255, so
    // an opaque ground can't become see-through at a line's rim.
    EXPECT_EQ(pixel(opaque, 5, 1, 2), (Rgba{128, 0, 128, 255}));
    EXPECT_EQ(pixel(opaque, 5, 0, 0), (Rgba{0, 0, 255, 255}));

    Canvas clear = canvas_of(3, 3);
    // Over a clear pixel the colour stays pure white and only the alpha is 128. The bytes hold
    // colour that isn't multiplied by its alpha, so a clear ground must not darken the line.
    draw_segment(clear, 3, 3, 1.5f, 1.5f, 1.5f, 1.5f, 0.5f, {255, 255, 255, 128});
    EXPECT_EQ(pixel(clear, 3, 1, 1), (Rgba{255, 255, 255, 128}));
    // NOTE: half over half: alpha 1 - 0.5 × 0.5, the colour weighted by what each adds.
    draw_segment(clear, 3, 3, 1.5f, 1.5f, 1.5f, 1.5f, 0.5f, {0, 0, 0, 128});
    // The white below still adds 0.5 × 0.5 = 0.25 of a total alpha of 0.75, a third, and 255 / 3 =
    // 85. The alpha 0.75 comes to 192.
    EXPECT_EQ(pixel(clear, 3, 1, 1), (Rgba{85, 85, 85, 192}));
}

TEST(DrawSegment, DrawsNothingOffTheCanvas) {
    Canvas c = canvas_of(4, 4);
    // Ends at x = -6 with radius 2, so it reaches no further than -4 and a bit. The next one lies
    // at y = 9 and reaches up to about 7, below the last row. Both must leave every byte alone and
    // write nothing outside the buffer.
    draw_segment(c, 4, 4, -10.0f, 1.0f, -6.0f, 3.0f, 2.0f, {255, 255, 255, 255});
    draw_segment(c, 4, 4, 1.0f, 9.0f, 3.0f, 9.0f, 2.0f, {255, 255, 255, 255});
    EXPECT_EQ(c, canvas_of(4, 4));
}

TEST(Graphs, AmountAndEndTexts) {
    struct Case {
        float amount;
        const char* text;
    };
    // Millions get two decimals and thousands one, but 9000 is still written out in full, so the
    // short form begins somewhere above it.
    for (const Case& c : {Case{2'500'000.0f, "2.50M"}, Case{1'250'000.0f, "1.25M"},
                          Case{48'000.0f, "48.0K"}, Case{24'000.0f, "24.0K"},
                          Case{9'000.0f, "9000"}, Case{4'500.0f, "4500"}, Case{0.0f, "0"}}) {
        EXPECT_EQ(graph_amount_text(c.amount), c.text) << c.amount;
    }
    // 187.4 s is three minutes and 7.4 s. A negative length is held at zero and doesn't yield a
    // negative clock.
    EXPECT_EQ(axis_end_text(187.4), "3:07");
    EXPECT_EQ(axis_end_text(0.0), "0:00");
    EXPECT_EQ(axis_end_text(-3.0), "0:00");
    EXPECT_EQ(axis_end_text(23.9), "0:23") << "the part of a second is cut";
}

TEST(Graphs, ScaleLabelsAboveTheZeroLineNeverReadZero) {
    struct Case {
        float amount;
        const char* text;
    };
    // Small amounts keep a fraction so that half of a top of 1 reads 0.5 and not 0. 7.0000005 is a
    // float just above 7 and must not gain a needless decimal, and at 12.5 the fraction is dropped
    // altogether. Larger amounts read the same as in the legend.
    for (const Case& c : {Case{0.5f, "0.5"}, Case{1.0f, "1"}, Case{1.5f, "1.5"}, Case{0.0f, "0"},
                          Case{7.0000005f, "7"}, Case{12.5f, "12"}, Case{4'500.0f, "4500"},
                          Case{24'000.0f, "24.0K"}, Case{1'250'000.0f, "1.25M"}}) {
        EXPECT_EQ(scale_label_text(c.amount), c.text) << c.amount;
    }
}

TEST(Graphs, TheTimeAxisEndsAtTheMatchLengthTheScoreboardGives) {
    // NOTE: the fight's length as the graphs fit it, from the final score's ticks.
    for (std::uint64_t ticks = 0; ticks <= 4 * 60 * 30; ++ticks) {
        const double seconds = static_cast<double>(ticks) * session::default_tick_interval;
        const std::string title = length_text(ticks, {});
        // An assertion and not an expectation, so a mismatch stops at the first tick instead of
        // repeating itself thousands of times.
        ASSERT_EQ("Match length " + axis_end_text(seconds), title) << ticks << " ticks";
    }
}

TEST(Graphs, ColoursCountAlliesAndOthersApartModFive) {
    std::vector<replay::HeroSeries> heroes;
    // Six heroes that aren't allies, one more than there are colours in a group, to reach the
    // wrap-around: index 5 mod 5 is 0 again.
    for (int i = 0; i < 6; ++i) {
        heroes.push_back(series(static_cast<std::uint16_t>(i), "Warm", {}));
    }
    heroes.push_back(series(10, "Cool", {}, true));
    EXPECT_EQ(hero_colour(heroes, 0), (Rgba{255, 70, 60, 255}));
    EXPECT_EQ(hero_colour(heroes, 4), (Rgba{255, 205, 130, 255}));
    EXPECT_EQ(hero_colour(heroes, 5), hero_colour(heroes, 0)) << "the sixth takes the first again";
    // The ally at index 6 is the first of its own group and takes the first cool colour. Counting
    // over the whole list would give it the second, as 6 mod 5 is 1.
    EXPECT_EQ(hero_colour(heroes, 6), (Rgba{80, 150, 255, 255}));
}

TEST(Graphs, TheAxisTopIsTheLargestSampleAndAtLeastOne) {
    // The NaN stands before the 7 to show that a sample that isn't a number neither becomes the
    // top nor spoils the search.
    std::vector<replay::HeroSeries> heroes{series(1, "A", {0.0f, 5.0f, 12.0f}),
                                           series(2, "B", {0.0f, NAN, 7.0f})};
    EXPECT_EQ(axis_top(heroes, graph_choice::damage), 12.0f);
    // All healing is zero here. The top is held at 1 so that scaling the samples never divides by
    // zero.
    EXPECT_EQ(axis_top(heroes, graph_choice::healing), 1.0f);
    EXPECT_EQ(axis_top(heroes, graph_choice::health), 1.0f);
}

TEST(Graphs, ALengthOfZeroPutsEverySampleButTheFirstAtTheRightEdge) {
    // With no length there is no meaningful ratio of time to width. The samples must still land on
    // the canvas and not at a NaN or infinite position.
    std::vector<replay::HeroSeries> heroes{series(1, "A", {0.0f, 0.0f})};
    const Canvas plot = plot_canvas(heroes, 0.0, graph_choice::damage);
    // NOTE: along the bottom (y = 397 with r = 2): a dot at x = 0, then one long segment to 1039.
    const auto alpha_at = [&](std::uint32_t x) { return pixel(plot, plot_width, x, 397)[3]; };
    EXPECT_EQ(alpha_at(0), 255);
    EXPECT_EQ(alpha_at(520), 255);
    EXPECT_EQ(alpha_at(1039), 255);
    // Well above the baseline the plot stays clear, so the long segment along the bottom is all
    // there is in this column.
    EXPECT_EQ(pixel(plot, plot_width, 520, 150)[3], 0);
}

TEST(Graphs, AHealthGapBreaksTheLine) {
    // Nine samples at half-second steps span exactly the 4 s given to the plot, so sample 8 falls
    // on the right edge at x = 1039 and sample 2, at 1 s, on a quarter of it.
    replay::HeroSeries hero = series(1, "A", std::vector<float>(9, 0.0f));
    hero.health = {1.0f, 1.0f, 1.0f, std::nullopt, std::nullopt, std::nullopt, 1.0f, 1.0f, 1.0f};
    const Canvas plot = plot_canvas(std::vector{hero}, 4.0, graph_choice::health);
    // NOTE: at full health the line runs along y = 2; samples 2 and 6 are at x = 259.75 and
    // 779.25, so the middle of the gap stays clear.
    EXPECT_EQ(pixel(plot, plot_width, 100, 2)[3], 255);
    // x = 520 is about 260 px from the last sample before the gap and from the first one after it.
    // Only a line drawn across the missing samples could colour it.
    EXPECT_EQ(pixel(plot, plot_width, 520, 2)[3], 0);
    EXPECT_EQ(pixel(plot, plot_width, 900, 2)[3], 255);
}

// --- Fitting ---

class FitTest : public testing::Test {
protected:
    // The graphs keep their picture in an image store, which the plain scoreboard app doesn't set
    // up by itself.
    ScoreboardApp s{[](ecs::App& app) { app.init_resource<asset::Assets<asset::Image>>(); }};

    // Puts in a new analysis or replaces the one that is there, as when a recording has been read.
    // The length is a fixed 10 s, and tests that care about time overwrite it before the next
    // frame.
    void analyse(std::vector<replay::HeroSeries> heroes) {
        replay::Analysis analysis;
        analysis.heroes = std::move(heroes);
        analysis.length = 10.0;
        s.world().insert_resource(std::move(analysis));
    }
    // Null while there is nothing fitted. The pointer leads into the resource, so it has to be
    // fetched again after each frame that may fit anew.
    const replay::Analysis* fitted() {
        const std::optional<replay::Analysis>& held = s.res<Fitted>().analysis;
        return held ? &*held : nullptr;
    }
};

TEST_F(FitTest, ScalesEachHerosTotalsToTheFinalScore) {
    s.enter_world();
    // Each hero stands for one case: Ana can be scaled, Bo has only zeros and Cy will be missing
    // from the final score.
    analyse({series(1, "Ana", {0.0f, 1000.0f, 3000.0f}), series(2, "Bo", {0.0f, 0.0f}),
             series(3, "Cy", {0.0f, 50.0f})});
    s.frame();
    ASSERT_NE(fitted(), nullptr);
    EXPECT_EQ(fitted()->heroes[0].damage, (std::vector<float>{0.0f, 1000.0f, 3000.0f}))
        << "without an outcome the copy is unscaled";

    // Ana's series ends at 3000 and her total is 3300, a factor of 1.1, which turns 1000 into
    // 1100. Bo has a total of 700 over a series ending in 0, a factor that can't be formed, so his
    // line is left as it is.
    s.send(final_score(result_of({totals(1, 3300), totals(2, 700)}, 0)));
    s.frame();
    ASSERT_NE(fitted(), nullptr);
    const std::vector<float>& ana = fitted()->heroes[0].damage;
    EXPECT_FLOAT_EQ(ana[1], 1100.0f);
    EXPECT_FLOAT_EQ(ana[2], 3300.0f);
    EXPECT_EQ(fitted()->heroes[1].damage, (std::vector<float>{0.0f, 0.0f})) << "zero stays flat";
    EXPECT_EQ(fitted()->heroes[2].damage, (std::vector<float>{0.0f, 50.0f}))
        << "a hero without totals is unchanged";
    // Health is a share and not a sum, so the final score has no say in it.
    EXPECT_EQ(fitted()->heroes[0].health, s.res<replay::Analysis>().heroes[0].health);

    s.change<FinalScore>()->outcome.reset();
    s.frame();
    // Back at exactly 3000, which shows that each fit starts from the untouched analysis. Scaling
    // the fitted copy again would let the factors pile up.
    EXPECT_FLOAT_EQ(fitted()->heroes[0].damage[2], 3000.0f);

    s.world().remove_resource<replay::Analysis>();
    s.frame();
    // Without an analysis the fitted copy goes too, so the graphs of an earlier match can't
    // linger.
    EXPECT_EQ(fitted(), nullptr);
}

// --- Panel ---

class PanelTest : public FitTest {
protected:
    // Brings the scoreboard to the graphs view while the match is still being read. The score has
    // to be taken in a frame of its own before the view is switched, and the frames after that let
    // the panel appear before a test looks at it.
    PanelTest() {
        s.enter_world();
        s.seat(1, {hero(1, 0, "Ana", 0), hero(2, 1, "Bo", 1)});
        s.world().insert_resource(replay::Reading{});
        // Ana's 48000 damage and 2000 healing are what her series will be fitted to. Her damage
        // series already ends at 48000 and stays as it is, while her healing ends at 1000 and is
        // doubled.
        protocol::MatchResult result = result_of({totals(1, 48000, 2000), totals(2, 9000)}, 0);
        // NOTE: the 187.4 s the analysis below reads.
        result.length = 5622;
        s.send(final_score(result));
        s.frame();
        s.change<Shown>()->view = Shown::graphs;
        // NOTE: the table spawns the panel, the panel its tree, a frame each.
        s.frame();
        s.frame();
        s.frame();
    }

    template <class Marker>
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::Text& text : s.world().query<const ui::Text&, ecs::With<Marker>>()) {
            out.push_back(text.value);
        }
        return out;
    }
    std::vector<std::string> scale_texts() {
        std::vector<std::pair<float, std::string>> found;
        for (auto [scale, text] : s.world().query<const Scale&, const ui::Text&>()) {
            found.emplace_back(scale.fraction, text.value);
        }
        // A query promises no order, so the labels are sorted by their height, largest first: the
        // top of the axis, then its middle.
        std::ranges::sort(found, std::greater{});
        std::vector<std::string> out;
        for (auto& [fraction, text] : found) {
            out.push_back(text);
        }
        return out;
    }
    /// The legend's values in hero order.
    std::vector<std::string> legend_texts() {
        std::vector<std::pair<std::size_t, std::string>> found;
        for (auto [value, text] : s.world().query<const LegendValue&, const ui::Text&>()) {
            found.emplace_back(value.hero, text.value);
        }
        std::ranges::sort(found);
        std::vector<std::string> out;
        for (auto& [hero, text] : found) {
            out.push_back(text);
        }
        return out;
    }
    // Looks at the first note only and answers false when there is none, so a hidden note and a
    // missing one read the same.
    bool note_shown() {
        for (const transform::Visibility& v :
             s.world().query<const transform::Visibility&, ecs::With<ReadingNote>>()) {
            return v.mode != transform::Visibility::Mode::Hidden;
        }
        return false;
    }
    /// The picture's changes so far.
    std::size_t modified_events() {
        std::vector<asset::AssetEvent<asset::Image>> events;
        // Taking the events empties the store's list, so the count is added to a member that lives
        // as long as the test. Two calls without a change between them return the same number, and
        // tests compare differences.
        s.world().resource<asset::Assets<asset::Image>>().take_events(events);
        for (const asset::AssetEvent<asset::Image>& event : events) {
            modified_ += event.kind == asset::AssetEventKind::Modified ? 1 : 0;
        }
        return modified_;
    }
    std::size_t modified_ = 0;
    // Finds the button for a choice, or gives a null entity when the panel hasn't been built or
    // has no such button.
    ecs::Entity pick(std::uint8_t choice) {
        for (auto [e, p] : s.world().query<ecs::Entity, const GraphPick&>()) {
            if (p.choice == choice) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
    const asset::Image* picture() {
        return s.world().resource<asset::Assets<asset::Image>>().get(s.res<PlotImage>().image);
    }
    void finish_reading() {
        // Ends the reading and supplies its result in the same step, before a frame runs, so no
        // frame sees a match that is neither being read nor available.
        s.world().remove_resource<replay::Reading>();
        std::vector<replay::HeroSeries> heroes{
            series(1, "Ana", {0.0f, 24000.0f, 48000.0f}, true, true),
            series(2, "Bo", {0.0f, 3000.0f, 9000.0f})};
        heroes[0].healing = {0.0f, 500.0f, 1000.0f};
        analyse(std::move(heroes));
        // Replaces the 10 s from the helper before a system can see it. 187.4 s matches the 5622
        // ticks of the final score.
        s.world().resource<replay::Analysis>().length = 187.4;
        // NOTE: the legend's rows are spawned in the first frame, their values written in the
        // next.
        s.frame();
        s.frame();
    }
};

TEST_F(PanelTest, ShowsTheNoteWhileTheMatchIsRead) {
    EXPECT_TRUE(note_shown());
    // The labels exist already but stay empty, since there is no top to name before the data
    // arrives.
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(texts<AxisEnd>(), std::vector<std::string>{""});
    EXPECT_EQ(legend_texts().size(), 0u) << "the legend waits for the data";
    ASSERT_NE(picture(), nullptr);
    // 1040 × 400 pixels of four bytes. The picture has its full size from the start, before
    // anything is plotted.
    EXPECT_EQ(picture()->data->size(), 1'664'000u);
    // Holds the choice last drawn, and 255 as long as nothing has been.
    EXPECT_EQ(s.res<PlotImage>().drawn, 255);
}

TEST_F(PanelTest, DrawsOnceTheDataCameAndLabelsTheAxes) {
    finish_reading();
    EXPECT_FALSE(note_shown());
    // The largest damage sample is 48000, so the top line reads 48.0K and the middle one half of
    // it. Bo's smaller series shares this scale.
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"48.0K", "24.0K"}));
    EXPECT_EQ(texts<AxisEnd>(), std::vector<std::string>{"3:07"});
    EXPECT_EQ(s.res<PlotImage>().drawn, graph_choice::damage);
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"48.0K", "9000"}))
        << "the end-of-match values while the mouse is away";
    ASSERT_NE(picture(), nullptr);
    // The picture must match a fresh drawing of the fitted series byte for byte, so neither the
    // raw analysis nor another choice can have been used.
    EXPECT_EQ(*picture()->data,
              plot_canvas(s.res<Fitted>().analysis->heroes, s.res<Fitted>().analysis->length,
                          graph_choice::damage));
}

TEST_F(PanelTest, AwayFromThePlotTheLegendTellsHowTheMatchEnded) {
    s.world().remove_resource<replay::Reading>();
    // NOTE: a fight of 1.3 s ends between its samples of 1 s and 1.5 s: the last sample, just
    // past its length, holds the killing blow.
    std::vector<replay::HeroSeries> heroes{series(1, "Ana", {0.0f, 16000.0f, 24000.0f, 48000.0f}),
                                           series(2, "Bo", {0.0f, 3000.0f, 6000.0f, 9000.0f})};
    // Samples are half a second apart, so these lie at 0, 0.5, 1 and 1.5 s. Reading Bo's health at
    // 1.3 s, between 0.26 and 0, would show him alive. The legend has to take the last sample to
    // read 0%.
    heroes[1].health = {1.0f, 0.6f, 0.26f, 0.0f};
    analyse(std::move(heroes));
    s.world().resource<replay::Analysis>().length = 1.3;
    s.frame();
    s.frame();
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"48.0K", "9000"}));
    // Only the choice changes, without a press, and one frame has to be enough for the legend to
    // follow.
    s.world().resource<Graph>().choice = graph_choice::health;
    s.frame();
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"100%", "0%"})) << "Bo lies dead";
}

TEST_F(PanelTest, PressingAPickRedrawsOnceAndAgainChangesNothing) {
    finish_reading();
    // Lets the first drawing settle, so the count taken next is a baseline and any later change
    // comes from the presses.
    s.frame();
    const std::size_t before = modified_events();
    s.world().trigger_target(Clicked{}, pick(graph_choice::healing));
    s.frame();
    EXPECT_EQ(s.res<Graph>().choice, graph_choice::healing);
    EXPECT_EQ(modified_events(), before + 1);
    // The healing series ends at 1000 but the final score says 2000, so the fitted top is 2000 and
    // the middle 1000. The labels thus follow the fitted copy and not the raw analysis.
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"2000", "1000"}));
    EXPECT_TRUE(s.world().get<Carved>(pick(graph_choice::healing))->lit);
    EXPECT_FALSE(s.world().get<Carved>(pick(graph_choice::damage))->lit);

    // Pressing the lit button again leaves the choice as it is. Two frames are run so that a late
    // redraw would be counted as well.
    s.world().trigger_target(Clicked{}, pick(graph_choice::healing));
    s.frame();
    s.frame();
    EXPECT_EQ(modified_events(), before + 1);

    s.world().trigger_target(Clicked{}, pick(graph_choice::health));
    s.frame();
    // Health has a fixed top of 1 and reads in percent, so its labels don't depend on the totals.
    // Both legend values are 100% because the helper fills health with 1.
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"100%", "50%"}));
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"100%", "100%"}));
    s.change<Graph>()->choice = graph_choice::damage;
    s.frame();
}

TEST_F(PanelTest, AnEmptyHealingGraphLabelsItsMiddleLineByItsValue) {
    s.world().remove_resource<replay::Reading>();
    // Neither hero has any healing samples above zero. The final score's 2000 can't lift a flat
    // line, so the top of the axis falls back to 1 and its middle to 0.5, which must not be cut to
    // 0.
    analyse({series(1, "Ana", {0.0f, 24000.0f, 48000.0f}, true, true),
             series(2, "Bo", {0.0f, 3000.0f, 9000.0f})});
    s.world().resource<Graph>().choice = graph_choice::healing;
    s.frame();
    s.frame();
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"1", "0.5"}))
        << "the middle gridline lies halfway to the top of 1, over the zero at the bottom";
}

TEST_F(PanelTest, ANewPanelReusesThePictureAndOnlyRewritesItsLabels) {
    finish_reading();
    s.frame();
    const asset::AssetId<asset::Image> first = s.res<PlotImage>().image.id();
    // Taken after an extra frame, so the drawing after the reading is already counted and only the
    // closing and reopening can add to it.
    const std::size_t before = modified_events();
    // Leaving the view and coming back builds a new panel with new, empty labels, while the
    // picture is held outside the panel. The three frames after reopening cover the steps from the
    // table to the filled labels.
    s.change<Shown>()->view = 0;
    s.frame();
    s.change<Shown>()->view = Shown::graphs;
    s.frame();
    s.frame();
    s.frame();
    EXPECT_EQ(s.res<PlotImage>().image.id(), first);
    // The choice and the data are the same as before, so the new panel has nothing to redraw,
    // though its labels have to be written again.
    EXPECT_EQ(modified_events(), before);
    EXPECT_EQ(scale_texts(), (std::vector<std::string>{"48.0K", "24.0K"}));
    // One picture in the store also shows that the new panel didn't add a second one next to the
    // old.
    EXPECT_EQ(s.world().resource<asset::Assets<asset::Image>>().size(), 1u);
}

}  // namespace
}  // namespace vornhall::play::scoreboard::test
