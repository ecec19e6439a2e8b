// The floating labels' settling as a pure rule: the farther of two labels that meet rises
// clear of the nearer, or sinks where rising would take it over the top edge or under a
// ceiling, and a label that meets a kept-clear box gives way without moving another, its framed
// art counting there; one apart meets only the kept-clear boxes.

#include "client/play/shared/floating_labels.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {
namespace floating_labels_test {

ui::Rect box(float x, float y, float w, float h) { return ui::Rect{{x, y}, {x + w, y + h}}; }

TEST(FloatingLabels, TheFartherOfTwoThatMeetGivesWayAndAKeptClearBoxHidesOne) {
    struct Case {
        std::string what;
        std::vector<ui::Rect> boxes;
        std::vector<int> ranks;
        std::vector<ui::Rect> ceilings;
        std::vector<ui::Rect> kept_clear;
        std::vector<Settled> wanted;
    };
    const std::vector<Case> cases = {
        {"apart, both keep their places",
         {box(0, 100, 50, 20), box(100, 100, 50, 20)},
         {-5, -9},
         {},
         {},
         {{0.0f, false}, {0.0f, false}}},
        {"the farther rises to stand 2 px over the nearer",
         {box(0, 100, 50, 20), box(20, 110, 50, 20)},
         {-5, -9},
         {},
         {},
         {{0.0f, false}, {32.0f, false}}},
        {"the nearer keeps its place whichever comes first",
         {box(20, 110, 50, 20), box(0, 100, 50, 20)},
         {-9, -5},
         {},
         {},
         {{32.0f, false}, {0.0f, false}}},
        {"rising over the top edge, the farther sinks below instead",
         {box(0, 10, 50, 20), box(20, 15, 50, 20)},
         {-5, -9},
         {},
         {},
         {{0.0f, false}, {-17.0f, false}}},
        {"rising under a ceiling, the farther sinks below instead",
         {box(0, 100, 50, 20), box(20, 110, 50, 20)},
         {-5, -9},
         {box(0, 60, 200, 30)},
         {},
         {{0.0f, false}, {-12.0f, false}}},
        {"one meeting a kept-clear box hides and moves no other",
         {box(0, 100, 50, 20), box(20, 110, 50, 20)},
         {-5, -9},
         {},
         {box(0, 95, 10, 10)},
         {{0.0f, true}, {0.0f, false}}},
        {"three at one place make a tower, the nearest lowest",
         {box(50, 260, 100, 40), box(50, 260, 100, 40), box(50, 260, 100, 40)},
         {-300, -301, -299},
         {},
         {},
         {{42.0f, false}, {84.0f, false}, {0.0f, false}}},
        {"a rise into another label rises again",
         {box(50, 260, 100, 40), box(110, 218, 100, 40), box(70, 260, 100, 40)},
         {-10, -20, -30},
         {},
         {},
         {{0.0f, false}, {0.0f, false}, {84.0f, false}}},
        {"beside a ceiling, the farther rises",
         {box(50, 160, 100, 40), box(50, 160, 100, 40)},
         {-10, -20},
         {box(300, 10, 340, 170)},
         {},
         {{0.0f, false}, {42.0f, false}}},
        {"one that rises into a kept-clear box hides there",
         {box(0, 100, 50, 20), box(20, 110, 50, 20)},
         {-5, -9},
         {},
         {box(60, 70, 20, 10)},
         {{0.0f, false}, {32.0f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Settled> got = settle_labels(c.boxes, c.ranks, c.ceilings, c.kept_clear, 2.0f);
        ASSERT_EQ(got.size(), c.wanted.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].lift, c.wanted[i].lift, 0.01f) << "label " << i;
            EXPECT_EQ(got[i].gives_way, c.wanted[i].gives_way) << "label " << i;
        }
    }
}

TEST(FloatingLabels, ALabelApartMeetsNoOtherAndGivesWayOnlyToAKeptClearBox) {
    // The second label lies over the first and ranks lower: apart, it stays where it is and
    // neither rises nor raises; the third, of lower rank still, rises over the first alone.
    const std::vector<ui::Rect> boxes = {box(0, 100, 50, 20), box(20, 110, 50, 20),
                                         box(30, 105, 50, 20)};
    const std::vector<int> ranks = {-5, -9, -12};
    const std::vector<bool> apart = {false, true, false};
    std::vector<Settled> got = settle_labels(boxes, ranks, {}, {}, 2.0f, apart);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lift, 0.0f);
    EXPECT_EQ(got[1].lift, 0.0f);
    EXPECT_FALSE(got[1].gives_way);
    EXPECT_NEAR(got[2].lift, 27.0f, 0.01f);
    // A kept-clear box under it hides it, and the others settle as before.
    got = settle_labels(boxes, ranks, {}, {box(60, 125, 5, 5)}, 2.0f, apart);
    EXPECT_TRUE(got[1].gives_way);
    EXPECT_FALSE(got[0].gives_way);
    EXPECT_NEAR(got[2].lift, 27.0f, 0.01f);
}

TEST(FloatingLabels, ALabelsFramedArtCountsWhereItMeetsAKeptClearBoxAlone) {
    // The label's box stands 3 px clear of the kept-clear box; its art, drawn 4 px past its
    // box, meets it.
    const std::vector<ui::Rect> boxes = {box(0, 100, 50, 20)};
    EXPECT_FALSE(settle_labels(boxes, {-5}, {}, {box(53, 100, 20, 20)}, 2.0f)[0].gives_way);
    EXPECT_TRUE(
        settle_labels(boxes, {-5}, {}, {box(53, 100, 20, 20)}, 2.0f, {}, {4.0f})[0].gives_way);
    // Between two labels only the gap counts: 3 px apart, neither moves.
    const std::vector<Settled> got = settle_labels({box(0, 100, 50, 20), box(53, 100, 50, 20)},
                                                   {-5, -9}, {}, {}, 2.0f, {}, {4.0f, 4.0f});
    EXPECT_EQ(got[0].lift, 0.0f);
    EXPECT_EQ(got[1].lift, 0.0f);
}

TEST(FloatingLabels, RanksTheNearerHigher) {
    EXPECT_EQ(label_rank(0.0f), -2);
    EXPECT_EQ(label_rank(12.34f), -125);
    EXPECT_GT(label_rank(5.0f), label_rank(6.0f));
    EXPECT_EQ(label_rank(std::nanf("")), -2);
}

}  // namespace floating_labels_test
}  // namespace
}  // namespace vornhall::play
