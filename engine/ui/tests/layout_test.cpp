/*
 * Checks the flexbox and grid layout against hand-computed rectangles. A case builds a small named
 * tree through Tree, which wraps a LayoutTree, runs the layout on a 400 by 300 surface and
 * compares boxes in surface coordinates. Most of the rules sit in one table run by a single
 * parameterised test; scale, extreme grid placements and the reported scroll figures have tests of
 * their own. Text is replaced by a measuring function over fixed word widths, so no font affects
 * the numbers. Scroll offsets have to be set before the layout is computed.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

namespace vornhall::ui {
namespace {

/// A node style set up by `edit`.
template <class F>
Node style(F edit) {
    Node n;
    edit(n);
    return n;
}

/// x, y, width, height on the surface.
struct Box {
    // Compared with exact float equality, so the cases use lengths whose results come out as whole
    // numbers.
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool operator==(const Box&) const = default;
};

// Lets a failed comparison print both rectangles as numbers.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

/// Builds a named tree; the first node is the root.
class Tree {
public:
    // The parent must have been added earlier, or the lookup throws. Adding a name twice makes it
    // refer to the later node.
    std::uint32_t add(const std::string& name, Node style, const std::string& parent = "",
                      MeasureFunc measure = {}) {
        const std::uint32_t id = tree_.add(style, std::move(measure));
        ids_[name] = id;
        // Ids index this vector, which relies on LayoutTree numbering its nodes 0, 1, 2 in the
        // order they are added. UINT32_MAX marks a node without a parent and ends the walk in
        // box().
        parents_.push_back(UINT32_MAX);
        if (!parent.empty()) {
            tree_.add_child(ids_.at(parent), id);
            parents_[id] = ids_.at(parent);
        }
        return id;
    }
    void scroll(const std::string& name, glm::vec2 offset) {
        tree_.set_scroll(ids_.at(name), offset);
    }
    // Lays out from node 0, so the root has to be the first node added.
    void compute(glm::vec2 viewport, float scale = 1.0f) { tree_.compute(0, viewport, scale); }
    // A result's location is relative to the parent, so the locations are summed up to the root.
    // In the nested content case "b" is at 16, 4 inside a box at 0, 0, which gives 16, 4 on the
    // surface.
    Box box(const std::string& name) const {
        const std::uint32_t id = ids_.at(name);
        glm::vec2 at(0.0f);
        for (std::uint32_t i = id; i != UINT32_MAX; i = parents_[i]) {
            at += tree_.result(i).location;
        }
        const glm::vec2 size = tree_.result(id).size;
        return {at.x, at.y, size.x, size.y};
    }
    const LayoutResult& result(const std::string& name) const {
        return tree_.result(ids_.at(name));
    }

private:
    LayoutTree tree_;
    std::map<std::string, std::uint32_t> ids_;
    std::vector<std::uint32_t> parents_;
};

// Sets width and height and leaves the rest at its default, so such an item can still shrink along
// the main axis.
Node sized(float w, float h) {
    Node n;
    n.width = px(w);
    n.height = px(h);
    return n;
}

/// A leaf measured as words of these widths, 10 high a line, broken as a text is: at spaces,
/// one word a line when there is no room.
MeasureFunc words(std::vector<float> widths) {
    // The lambda keeps its own copy of the widths, as the layout calls it after words() has
    // returned. A known width wins over the available one, and with neither the words stay on one
    // line. Widths 50 and 50 measure 100 by 10 in a room of 100, and 50 by 20 in a room of 50.
    return [widths](MaybeSize known, MaybeSize available) {
        const std::optional<float> room = known.width ? known.width : available.width;
        float widest = 0.0f;
        float line = 0.0f;
        int lines = 1;
        for (float word : widths) {
            // A line takes its first word even if that is too wide, so a room of 0 gives the
            // longest word as the width and no empty first line.
            if (line > 0.0f && room && line + word > *room) {
                ++lines;
                line = 0.0f;
            }
            line += word;
            widest = std::max(widest, line);
        }
        return glm::vec2(widest, 10.0f * static_cast<float>(lines));
    };
}

// One row of the table. The expected list may leave out nodes whose place doesn't matter to the
// rule under test.
struct LayoutCase {
    const char* name;
    std::function<void(Tree&)> build;
    std::vector<std::pair<std::string, Box>> expected;
};

// GoogleTest finds this by its name and prints the case's title instead of the raw bytes of the
// struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCases, GiveExactRectangles) {
    const LayoutCase& c = GetParam();
    Tree tree;
    c.build(tree);
    tree.compute(glm::vec2(400.0f, 300.0f));
    // EXPECT lets the loop go on after a mismatch, so one run shows all the wrong boxes of a case.
    // A name that the tree lacks throws from box().
    for (const auto& [name, box] : c.expected) {
        EXPECT_EQ(tree.box(name), box) << c.name << ": " << name;
    }
}

const LayoutCase layout_cases[] = {
    {"row with gaps stretches the cross axis",
     [](Tree& t) {
         // The second item starts at 50 + 10 = 60 and the third at 120. None has a height, so they
         // stretch to the row's 100.
         Node root = sized(300, 100);
         root.column_gap = px(10);
         t.add("root", root);
         t.add("a", style([](Node& n) { n.width = px(50); }), "root");
         t.add("b", style([](Node& n) { n.width = px(50); }), "root");
         t.add("c", style([](Node& n) { n.width = px(50); }), "root");
     },
     {{"a", {0, 0, 50, 100}}, {"b", {60, 0, 50, 100}}, {"c", {120, 0, 50, 100}}}},
    {"column with padding, border and row gap",
     [](Tree& t) {
         // Border and padding put the content at 2 + 10 = 12 and leave 300 - 24 = 276 across. The
         // second item follows at 12 + 20 + 5 = 37.
         Node root = sized(300, 200);
         root.flex_direction = FlexDirection::Column;
         root.padding = UiRect::all(px(10));
         root.border = UiRect::all(px(2));
         root.row_gap = px(5);
         t.add("root", root);
         t.add("a", style([](Node& n) { n.height = px(20); }), "root");
         t.add("b", style([](Node& n) { n.height = px(20); }), "root");
     },
     {{"a", {12, 12, 276, 20}}, {"b", {12, 37, 276, 20}}}},
    {"negative gap overlaps items",
     [](Tree& t) {
         Node root = sized(300, 100);
         // The second item starts at 50 - 10 = 40, over the end of the first.
         root.column_gap = px(-10);
         t.add("root", root);
         t.add("a", sized(50, 50), "root");
         t.add("b", sized(50, 50), "root");
     },
     {{"b", {40, 0, 50, 50}}}},
    {"grow shares free space by factor",
     [](Tree& t) {
         t.add("root", sized(300, 100));
         // With both bases at 0 the whole 300 is free space, and the factors 1 and 2 split it into
         // 100 and 200.
         t.add("a", style([](Node& n) {
                   n.flex_grow = 1;
                   n.flex_basis = px(0);
               }),
               "root");
         t.add("b", style([](Node& n) {
                   n.flex_grow = 2;
                   n.flex_basis = px(0);
               }),
               "root");
     },
     {{"a", {0, 0, 100, 100}}, {"b", {100, 0, 200, 100}}}},
    {"shrink by basis, min and max sizes clamp",
     [](Tree& t) {
         t.add("root", sized(300, 100));
         // The maximum holds "a" at 100 although it may grow, and the minimum lifts "c" from 10 to
         // 50. "b" takes what is left, 300 - 100 - 50 = 150.
         t.add("a", style([](Node& n) {
                   n.width = px(200);
                   n.max_width = px(100);
                   n.flex_grow = 1;
               }),
               "root");
         t.add("b", style([](Node& n) { n.flex_grow = 1; }), "root");
         t.add("c", style([](Node& n) {
                   n.width = px(10);
                   n.min_width = px(50);
                   n.flex_shrink = 0;
               }),
               "root");
     },
     {{"a", {0, 0, 100, 100}}, {"b", {100, 0, 150, 100}}, {"c", {250, 0, 50, 100}}}},
    {"a row's item does not shrink below its longest word",
     [](Tree& t) {
         // On one line the text is 100 wide, so the row overflows by 80 and the text alone can
         // give way. It stops at 50, its longest word, and wraps to two lines; the box then runs
         // past the row's end. Start alignment keeps the text's height at the measured 20.
         Node root = sized(200, 100);
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("text", Node{}, "root", words({50, 50}));
         t.add("box", style([](Node& n) {
                   n.width = px(180);
                   n.height = px(10);
                   n.flex_shrink = 0;
               }),
               "root");
     },
     {{"text", {0, 0, 50, 20}}, {"box", {50, 0, 180, 10}}}},
    {"shrinking items stop at their longest words and the rest shrink on",
     [](Tree& t) {
         // The row is 100 too long. Shared by basis, the text would drop to about 67, so it is
         // held at its 90 px word and the box shrinks on to 200 - 90 = 110.
         Node root = sized(200, 100);
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("text", Node{}, "root", words({90, 10}));
         t.add("box", style([](Node& n) {
                   n.width = px(200);
                   n.height = px(10);
               }),
               "root");
     },
     {{"text", {0, 0, 90, 20}}, {"box", {90, 0, 110, 10}}}},
    {"a minimum width, clipping or a set width let an item shrink past its words",
     [](Tree& t) {
         // The fixed box leaves 30 px for three items that each want 50, so they end at 10 each.
         // The word of 50 would stop them if the minimum, the clipping and the set width did not
         // lift that floor.
         Node root = sized(120, 100);
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("min", style([](Node& n) { n.min_width = px(10); }), "root", words({50}));
         t.add("clipped", style([](Node& n) { n.overflow = Overflow::clip(); }), "root",
               words({50}));
         t.add("set", style([](Node& n) { n.width = px(50); }), "root", words({50}));
         t.add("box", style([](Node& n) {
                   n.width = px(90);
                   n.flex_shrink = 0;
               }),
               "root");
     },
     {{"min", {0, 0, 10, 10}}, {"clipped", {10, 0, 10, 10}}, {"set", {20, 0, 10, 10}}}},
    {"a zero basis grows from no less than its longest word",
     [](Tree& t) {
         t.add("root", sized(200, 100));
         // The word's 150 counts as the starting size, so just 50 px are free and both items gain
         // 25. Sharing the full 200 first and clamping afterwards would give 150 and 50 instead.
         t.add("text", style([](Node& n) {
                   n.flex_basis = px(0);
                   n.flex_grow = 1;
               }),
               "root", words({150}));
         t.add("other", style([](Node& n) {
                   n.flex_basis = px(0);
                   n.flex_grow = 1;
               }),
               "root");
     },
     {{"text", {0, 0, 175, 100}}, {"other", {175, 0, 25, 100}}}},
    {"a column's items still shrink below their content",
     [](Tree& t) {
         // The text needs two lines, 20 high, so text and box want 40 in a column of 30. Their
         // bases are equal and each gives up 5. The longest-word floor concerns widths and does
         // not hold heights.
         Node root = sized(100, 30);
         root.flex_direction = FlexDirection::Column;
         t.add("root", root);
         t.add("text", Node{}, "root", words({60, 60}));
         t.add("box", sized(100, 20), "root");
     },
     {{"text", {0, 0, 100, 15}}, {"box", {0, 15, 100, 15}}}},
    {"a column's text wraps within the room its container has",
     [](Tree& t) {
         // On one line the text would be 120 wide. The room of 100 has to reach it through the
         // inner box, which then closes around the two lines at 60 by 20.
         Node root = sized(100, 300);
         root.flex_direction = FlexDirection::Column;
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("box", style([](Node& n) { n.flex_direction = FlexDirection::Column; }), "root");
         t.add("text", Node{}, "box", words({60, 60}));
     },
     {{"box", {0, 0, 60, 20}}, {"text", {0, 0, 60, 20}}}},
    {"a wrapping row with only a maximum width is measured in lines",
     [](Tree& t) {
         Node root = sized(400, 300);
         root.flex_direction = FlexDirection::Column;
         root.align_items = AlignItems::Start;
         t.add("root", root);
         // The maximum of 200 sets the break, though the parent has 400: two items take 160 and a
         // third would make 240. "after" shows that the parent counted both lines of the row when
         // it placed the next item.
         t.add("row", style([](Node& n) {
                   n.flex_wrap = FlexWrap::Wrap;
                   n.max_width = px(200);
                   n.align_content = AlignContent::Start;
               }),
               "root");
         t.add("a", sized(80, 30), "row");
         t.add("b", sized(80, 30), "row");
         t.add("c", sized(80, 30), "row");
         t.add("after", sized(10, 10), "root");
     },
     {{"row", {0, 0, 160, 60}}, {"c", {0, 30, 80, 30}}, {"after", {0, 60, 10, 10}}}},
    {"a wrapping row breaks its lines at the room its parent has",
     [](Tree& t) {
         // Here the limit comes from the parent's 170 px: 160 fits and 240 does not. The row is as
         // wide as its longest line, not as the room.
         Node root = sized(170, 300);
         root.flex_direction = FlexDirection::Column;
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("row", style([](Node& n) { n.flex_wrap = FlexWrap::Wrap; }), "root");
         t.add("a", sized(80, 30), "row");
         t.add("b", sized(80, 30), "row");
         t.add("c", sized(80, 30), "row");
     },
     {{"row", {0, 0, 160, 60}}, {"c", {0, 30, 80, 30}}}},
    {"wrap starts new lines",
     [](Tree& t) {
         Node root = sized(200, 100);
         root.flex_wrap = FlexWrap::Wrap;
         // Keeps the lines at their own height, so "c" starts at 30. Stretched lines would share
         // the 40 px left over and move it down.
         root.align_content = AlignContent::Start;
         t.add("root", root);
         t.add("a", sized(80, 30), "root");
         t.add("b", sized(80, 30), "root");
         t.add("c", sized(80, 30), "root");
     },
     {{"a", {0, 0, 80, 30}}, {"b", {80, 0, 80, 30}}, {"c", {0, 30, 80, 30}}}},
    {"wrapped lines stretch to the container",
     [](Tree& t) {
         Node root = sized(200, 100);
         root.flex_wrap = FlexWrap::Wrap;
         t.add("root", root);
         // Two items of 120 don't fit in 200, so there are two lines. They have no height of their
         // own and split the 100 into 50 each, which the items fill.
         t.add("a", style([](Node& n) { n.width = px(120); }), "root");
         t.add("b", style([](Node& n) { n.width = px(120); }), "root");
     },
     {{"a", {0, 0, 120, 50}}, {"b", {0, 50, 120, 50}}}},
    {"justify space between and centre alignment",
     [](Tree& t) {
         Node root = sized(300, 100);
         // The 150 px left over make two gaps of 75, so "b" starts at 50 + 75 = 125. Across the
         // row, heights of 20 and 40 are centred at 40 and 30.
         root.justify_content = JustifyContent::SpaceBetween;
         root.align_items = AlignItems::Center;
         t.add("root", root);
         t.add("a", sized(50, 20), "root");
         t.add("b", sized(50, 40), "root");
         t.add("c", sized(50, 20), "root");
     },
     {{"a", {0, 40, 50, 20}}, {"b", {125, 30, 50, 40}}, {"c", {250, 40, 50, 20}}}},
    {"justify space evenly and end",
     [](Tree& t) {
         Node root = sized(300, 100);
         // The free 180 px are split into three equal spaces of 60, before, between and after the
         // items. "b" therefore starts at 60 + 60 + 60 = 180.
         root.justify_content = JustifyContent::SpaceEvenly;
         root.align_items = AlignItems::End;
         t.add("root", root);
         t.add("a", sized(60, 20), "root");
         t.add("b", sized(60, 20), "root");
     },
     {{"a", {60, 80, 60, 20}}, {"b", {180, 80, 60, 20}}}},
    {"row reverse starts at the right",
     [](Tree& t) {
         Node root = sized(300, 100);
         // The first item in tree order ends at the right edge, 300, and the next one is placed to
         // its left.
         root.flex_direction = FlexDirection::RowReverse;
         t.add("root", root);
         t.add("a", sized(50, 50), "root");
         t.add("b", sized(50, 50), "root");
     },
     {{"a", {250, 0, 50, 50}}, {"b", {200, 0, 50, 50}}}},
    {"auto margins centre and push",
     [](Tree& t) {
         t.add("root", sized(300, 100));
         Node centred = sized(100, 20);
         // Auto margins take equal shares of the free space on both axes: 200 / 2 = 100 across and
         // 80 / 2 = 40 down.
         centred.margin = UiRect::all(Val::automatic());
         t.add("centred", centred, "root");
     },
     {{"centred", {100, 40, 100, 20}}}},
    {"auto margin pushes the last item to the end",
     [](Tree& t) {
         t.add("root", sized(300, 100));
         t.add("a", sized(50, 50), "root");
         Node b = sized(50, 50);
         // A single auto margin takes all 200 free pixels, which moves "b" from 50 to 250.
         b.margin.left = Val::automatic();
         t.add("b", b, "root");
     },
     {{"a", {0, 0, 50, 50}}, {"b", {250, 0, 50, 50}}}},
    {"absolute with percent and negative insets",
     [](Tree& t) {
         Node root = sized(200, 100);
         // The border makes the containing block of the absolute nodes 190 by 90, starting at 5,
         // 5. Insets and percentages are measured from that.
         root.border = UiRect::all(px(5));
         t.add("root", root);
         Node a;
         a.position_type = PositionType::Absolute;
         // Left is 5 - 10 = -5, top is 5 + 9 = 14 as 10% of 90 is 9, and the width is half of 190.
         a.left = px(-10);
         a.top = percent(10);
         a.width = percent(50);
         a.height = px(20);
         t.add("a", a, "root");
         Node b = sized(20, 20);
         b.position_type = PositionType::Absolute;
         // A negative right inset pushes the node outwards: its right edge is at 195 + 5 = 200, so
         // it starts at 180.
         b.right = px(-5);
         b.bottom = px(0);
         t.add("b", b, "root");
         Node c;
         c.position_type = PositionType::Absolute;
         // With opposite insets and no size, the size follows from them: 190 - 20 = 170 wide and
         // 90 - 45 = 45 high.
         c.left = px(10);
         c.right = px(10);
         c.top = px(0);
         c.bottom = percent(50);
         t.add("c", c, "root");
         // Added last, yet it starts at the content's corner, because the absolute nodes take no
         // room in the flow.
         t.add("flow", sized(30, 30), "root");
     },
     {{"a", {-5, 14, 95, 20}},
      {"b", {180, 75, 20, 20}},
      {"c", {15, 5, 170, 45}},
      {"flow", {5, 5, 30, 30}}}},
    {"display none takes no room",
     [](Tree& t) {
         t.add("root", sized(300, 100));
         t.add("a", sized(50, 50), "root");
         Node hidden = sized(50, 50);
         // The hidden node and the child inside it get empty boxes at 0, 0, and "c" follows "a"
         // directly at 50.
         hidden.display = Display::None;
         t.add("hidden", hidden, "root");
         t.add("inside", sized(10, 10), "hidden");
         t.add("c", sized(50, 50), "root");
     },
     {{"c", {50, 0, 50, 50}}, {"hidden", {0, 0, 0, 0}}, {"inside", {0, 0, 0, 0}}}},
    {"percent, viewport units and aspect ratio",
     [](Tree& t) {
         // A root without a size fills the 400 by 300 viewport, so 50% is 200, 10 vh is 30 and 25
         // vw is 100. The aspect ratio of 2 then gives "wide" a height of 50.
         Node root;
         root.flex_direction = FlexDirection::Column;
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("half", style([](Node& n) {
                   n.width = percent(50);
                   n.height = Val::vh(10);
               }),
               "root");
         Node wide;
         wide.width = Val::vw(25);
         wide.aspect_ratio = 2.0f;
         t.add("wide", wide, "root");
     },
     {{"root", {0, 0, 400, 300}}, {"half", {0, 0, 200, 30}}, {"wide", {0, 30, 100, 50}}}},
    {"content sizes nest",
     [](Tree& t) {
         Node root;
         root.align_items = AlignItems::Start;
         t.add("root", root);
         // The box takes its size from its children: 4 + 10 + 2 + 20 + 4 = 40 wide, and 4 + 30 + 4
         // = 38 high from the taller one.
         Node box;
         box.padding = UiRect::all(px(4));
         box.column_gap = px(2);
         t.add("box", box, "root");
         t.add("a", sized(10, 10), "box");
         t.add("b", sized(20, 30), "box");
     },
     {{"box", {0, 0, 40, 38}}, {"a", {4, 4, 10, 10}}, {"b", {16, 4, 20, 30}}}},
    {"scroll offset is clamped to the content",
     [](Tree& t) {
         Node root = sized(100, 100);
         root.flex_direction = FlexDirection::Column;
         root.overflow = Overflow::scroll_y();
         t.add("root", root);
         t.add("a", style([](Node& n) {
                   n.height = px(60);
                   // Without shrinking, the three items keep their 60 px and the content is 180
                   // high.
                   n.flex_shrink = 0;
               }),
               "root");
         t.add("b", style([](Node& n) {
                   n.height = px(60);
                   n.flex_shrink = 0;
               }),
               "root");
         t.add("c", style([](Node& n) {
                   n.height = px(60);
                   n.flex_shrink = 0;
               }),
               "root");
         // The content can move by 180 - 100 = 80 at most, so 500 becomes 80: "a" goes to -80 and
         // "c" to 120 - 80 = 40.
         t.scroll("root", glm::vec2(0.0f, 500.0f));
     },
     {{"a", {0, -80, 100, 60}}, {"c", {0, 40, 100, 60}}}},
    {"grid tracks in px and fr with gaps and placement",
     [](Tree& t) {
         Node root = sized(360, 200);
         root.display = Display::Grid;
         // The fixed track and two gaps use 60 of the 360 px, and the remaining 300 are split into
         // 100 and 200. The columns start at 0, 55 and 160.
         root.grid_template_columns = {GridTrack::px(50), GridTrack::fr(1), GridTrack::fr(2)};
         root.column_gap = px(5);
         root.row_gap = px(10);
         root.align_items = AlignItems::Start;
         t.add("root", root);
         t.add("a", style([](Node& n) { n.height = px(20); }), "root");
         t.add("b", style([](Node& n) { n.height = px(20); }), "root");
         // The tallest item sets the first row's height, so the second row starts at 25 + 10 = 35.
         t.add("c", style([](Node& n) { n.height = px(25); }), "root");
         t.add("d", style([](Node& n) { n.height = px(20); }), "root");
         Node e;
         e.height = px(10);
         // Starts in the second column and covers two, with the gap between them: 100 + 5 + 200 =
         // 305.
         e.grid_column = GridPlacement{2, 2};
         t.add("e", e, "root");
     },
     {{"a", {0, 0, 50, 20}},
      {"b", {55, 0, 100, 20}},
      {"c", {160, 0, 200, 25}},
      {"d", {0, 35, 50, 20}},
      {"e", {55, 35, 305, 10}}}},
};

INSTANTIATE_TEST_SUITE_P(Table, LayoutCases, ::testing::ValuesIn(layout_cases));

TEST(Layout, FarGridLinesArePulledBack) {
    Tree tree;
    Node root = sized(100, 100);
    root.display = Display::Grid;
    root.grid_template_columns = {GridTrack::fr(1)};
    tree.add("root", root);
    Node far = sized(10, 10);
    // Start and span add up to 4,000,000,000, more than a signed 32-bit integer holds. The item
    // still has to end up at the top with its own width.
    far.grid_row = GridPlacement{2'000'000'000, 2'000'000'000};
    tree.add("far", far, "root");
    tree.compute(glm::vec2(400.0f, 300.0f));
    EXPECT_EQ(tree.box("far").y, 0.0f);
    EXPECT_EQ(tree.box("far").w, 10.0f);
}

TEST(Layout, ScaleMultipliesPixelLengthsNotPercentages) {
    Tree tree;
    Node root;
    root.align_items = AlignItems::Start;
    tree.add("root", root);
    tree.add("a", style([](Node& n) {
                 n.width = px(10);
                 n.height = percent(50);
             }),
             "root");
    // The scale doubles the 10 px width to 20. The viewport is not scaled, so 50% of its 300
    // height is 150.
    tree.compute(glm::vec2(400.0f, 300.0f), 2.0f);
    EXPECT_EQ(tree.box("a"), (Box{0, 0, 20, 150}));
}

TEST(Layout, ContentSizeAndScrollAreReported) {
    Tree tree;
    Node root = sized(100, 100);
    root.overflow = Overflow::scroll_y();
    root.flex_direction = FlexDirection::Column;
    // The bar takes its 8 px from the width, which leaves 92 for the content.
    root.scrollbar_width = 8;
    tree.add("root", root);
    tree.add("a", style([](Node& n) {
                 n.height = px(150);
                 n.flex_shrink = 0;
             }),
             "root");
    // The content is 50 px higher than the box, so an offset of 20 is in range and is reported
    // unchanged.
    tree.scroll("root", glm::vec2(0.0f, 20.0f));
    tree.compute(glm::vec2(400.0f, 300.0f));
    const LayoutResult& result = tree.result("root");
    EXPECT_EQ(result.content_size, glm::vec2(92.0f, 150.0f));
    EXPECT_EQ(result.scroll, glm::vec2(0.0f, 20.0f));
    EXPECT_EQ(result.scrollbar_size, glm::vec2(8.0f, 0.0f));
    EXPECT_EQ(tree.box("a"), (Box{0, -20, 92, 150}));
}

}  // namespace
}  // namespace vornhall::ui
