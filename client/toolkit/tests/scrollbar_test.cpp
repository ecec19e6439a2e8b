/*
 * Checks the scroll indicators in two layers. A table first tests the pure placement sum, which
 * turns view height, content height and offset into a thumb and a fade. The fixture then runs the
 * plugin on real UI nodes, where an offset written directly or by the wheel becomes a target that
 * the shown offset glides towards frame by frame. Both layers share one convention: indicators are
 * children of the scrolled list, so their tops are measured in content pixels and grow with the
 * offset. The time step is fixed, which lets tests count frames.
 */
#include "client/toolkit/scrollbar.hpp"

#include <chrono>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::toolkit {
namespace {
namespace scrollbar_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;

// --- Placement ---

struct PlacementCase {
    // Rows fill the fields by position, so their order matters, and numbers left off at the end
    // are zero. The name also becomes part of the gtest name, so it must be unique and free of
    // spaces.
    std::string name;
    float visible = 0.0f;
    float content = 0.0f;
    float offset = 0.0f;
    bool shows_thumb = false;
    bool shows_fade = false;
    float thumb_top = 0.0f;
    float thumb_length = 0.0f;
    float fade_top = 0.0f;
};

// gtest finds this by argument-dependent lookup and prints the name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ScrollbarPlacing : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ScrollbarPlacing, MatchesTheTable) {
    const PlacementCase& c = GetParam();
    const ScrollbarPlacement got = place_scrollbar(c.visible, c.content, c.offset);
    EXPECT_EQ(got.shows_thumb, c.shows_thumb);
    EXPECT_EQ(got.shows_fade, c.shows_fade);
    // Positions are compared only for parts that show, so the numbers a row gives for a hidden
    // part have no effect.
    if (c.shows_thumb) {
        EXPECT_FLOAT_EQ(got.thumb_top, c.thumb_top);
        EXPECT_FLOAT_EQ(got.thumb_length, c.thumb_length);
    }
    if (c.shows_fade) {
        EXPECT_FLOAT_EQ(got.fade_top, c.fade_top);
    }
}

// Worked example, half way: view 200, content 400, offset 100. The thumb is 200 × 200 / 400 = 100
// long and has 100 to travel; half of that plus the offset gives a top of 150. The fade is 22 tall
// and ends at the view's lower edge: 100 + 200 - 22 = 278. For 100000 px of content the sum would
// give 0.4, so the shortest length, 18, applies, and at the end the top is 99800 + 182 = 99982.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollbarPlacing,
    ::testing::Values(
        PlacementCase{"HalfShownAtTheTop", 200, 400, 0, true, true, 0, 100, 178},
        PlacementCase{"HalfShownAtTheEnd", 200, 400, 200, true, false, 300, 100, 378},
        PlacementCase{"HalfShownHalfWay", 200, 400, 100, true, true, 150, 100, 278},
        PlacementCase{"HugeListKeepsTheShortestThumb", 200, 100000, 0, true, true, 0, 18, 178},
        PlacementCase{"HugeListAtTheEnd", 200, 100000, 99800, true, false, 99982, 18, 0},
        PlacementCase{"OnePixelTallerShowsNothing", 200, 201, 0, false, false},
        PlacementCase{"FitsShowsNothing", 200, 150, 0, false, false},
        PlacementCase{"EmptyShowsNothing", 200, 0, 0, false, false},
        PlacementCase{"WithinOnePixelOfTheEndHidesTheFade", 200, 400, 199.5f, true, false,
                      299.25f, 100, 0},
        PlacementCase{"OnePixelAndABitFromTheEndKeepsTheFade", 200, 400, 198.5f, true, true,
                      297.75f, 100, 376.5f},
        PlacementCase{"OffsetPastTheEndIsClamped", 200, 400, 500, true, false, 300, 100, 0},
        PlacementCase{"NegativeOffsetIsClamped", 200, 400, -30, true, true, 0, 100, 178},
        PlacementCase{"NotANumberCountsAsTheTop", 200, 400, std::numeric_limits<float>::quiet_NaN(),
                      true, true, 0, 100, 178}),
    [](const auto& info) { return info.param.name; });

// --- Scroll areas on the UI layer ---

/// A 100 × 200 px scroll area on a 400 × 300 surface, at 60 frames a second.
class ScrollAreas : public ::testing::Test {
protected:
    ScrollAreas() {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, transform::TransformPlugin{},
                        ui::UiPlugin{}, ScrollbarPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        // A fixed step makes the glide the same on every run; the expected offsets per frame rely
        // on it.
        world().insert_resource(TimeStep{std::chrono::duration_cast<Duration>(
            std::chrono::nanoseconds(1'000'000'000 / 60))});
        root = world().spawn(ui::Node{}, ui::Pickable::ignore());
    }
    World& world() { return app.world(); }

    /// Spawns a list `content` px tall in a new scroll area and lets it settle.
    Entity spawn_list(float content, bool with_position = true) {
        ui::Node area;
        area.width = ui::px(100);
        area.height = ui::px(200);
        area.flex_direction = ui::FlexDirection::Column;
        area.overflow = ui::Overflow::scroll_y();
        Entity list = world().spawn(area);
        // Leaving the position out lets a test see that the plugin supplies one.
        if (with_position) {
            world().insert(list, ui::ScrollPosition{});
        }
        EXPECT_TRUE(world().set_parent(list, root));
        ui::Node rows;
        rows.height = ui::px(content);
        // Without this the flex column would squeeze the rows into the 200 px area and nothing
        // would be left to scroll.
        rows.flex_shrink = 0.0f;
        Entity body = world().spawn(rows);
        EXPECT_TRUE(world().set_parent(body, list));
        frames(3);
        return list;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    }
    /// The child of `list` carrying `Marker`.
    template <class Marker>
    Entity child_with(Entity list) {
        // Gives the first match, so it cannot reveal duplicates; tests that care count the
        // children themselves. The null entity means that there is none.
        for (auto [e, parent] : world().query<Entity, const Parent&, With<Marker>>()) {
            if (parent.entity == list) {
                return e;
            }
        }
        return Entity::null();
    }
    // Anything but `Hidden` counts as shown, including a mode that follows the parent. `e` must
    // carry a visibility, so check for the null entity first where a part may be absent.
    bool shown(Entity e) { return world().get<transform::Visibility>(e)->mode != Mode::Hidden; }
    // The styled top in content pixels, not the place on screen, which also depends on how far the
    // list is scrolled.
    float top(Entity e) { return world().get<ui::Node>(e)->top.value; }
    float offset(Entity list) { return world().get<ui::ScrollPosition>(list)->offset.y; }
    const Easing& easing(Entity list) { return *world().get<Easing>(list); }
    void scroll_over(Entity list, float lines) {
        // The cursor is moved onto the list before the wheel event, since the wheel acts on what
        // lies under it. Negative lines scroll down, 20 px each, and both events wait for the next
        // update.
        const ui::ComputedNode& node = *world().get<ui::ComputedNode>(list);
        auto& pending = world().resource<input::PendingInput>().events;
        pending.push_back(input::CursorMoved{node.position});
        pending.push_back(input::MouseWheel{input::ScrollUnit::Line, glm::vec2(0.0f, lines)});
    }

    App app;
    Entity root;
};

TEST_F(ScrollAreas, EveryScrollAreaGetsOneHiddenThumbAndFade) {
    // 150 px of content fit in the 200 px view, so the parts are created but stay hidden.
    Entity list = spawn_list(150);
    Entity thumb = child_with<Thumb>(list);
    Entity fade = child_with<Fade>(list);
    ASSERT_FALSE(thumb.is_null());
    ASSERT_FALSE(fade.is_null());
    EXPECT_EQ(easing(list), Easing{});
    EXPECT_FALSE(shown(thumb));
    EXPECT_FALSE(shown(fade));
    EXPECT_EQ(*world().get<ui::Pickable>(thumb), ui::Pickable::ignore());
    // The thumb is drawn above the fade, so the shade does not dim it where the two overlap near
    // the bottom.
    EXPECT_EQ(world().get<ui::ZIndex>(thumb)->value, 10);
    EXPECT_EQ(world().get<ui::ZIndex>(fade)->value, 9);
    EXPECT_EQ(world().get<ui::Node>(fade)->height, ui::px(22));
    const ui::BackgroundGradient& shade = *world().get<ui::BackgroundGradient>(fade);
    ASSERT_EQ(shade.gradients.size(), 1u);
    // The shade runs from fully transparent to nearly opaque, so the content seems to sink away
    // towards the edge.
    EXPECT_EQ(shade.gradients[0].stops.front().color.a, 0.0f);
    EXPECT_FLOAT_EQ(shade.gradients[0].stops.back().color.a, 0.85f);
    int thumbs = 0;
    for (auto [e, parent] : world().query<Entity, const Parent&, With<Thumb>>()) {
        thumbs += parent.entity == list ? 1 : 0;
    }
    EXPECT_EQ(thumbs, 1);
}

TEST_F(ScrollAreas, AVerticallyScrollingNodeIsAScrollAreaBeforeAnyWheel) {
    Entity list = spawn_list(400, false);
    EXPECT_NE(world().get<ui::ScrollPosition>(list), nullptr);
    EXPECT_TRUE(shown(child_with<Thumb>(list)));
    // A node that only clips is no scroll area.
    ui::Node clipped;
    clipped.overflow = ui::Overflow::clip();
    Entity plain = world().spawn(clipped);
    frames(2);
    // Neither the easing state nor a thumb may appear on a node that clips without scrolling.
    EXPECT_EQ(world().get<Easing>(plain), nullptr);
    EXPECT_TRUE(child_with<Thumb>(plain).is_null());
}

TEST_F(ScrollAreas, ALongListShowsAThumbSizedToTheView) {
    Entity list = spawn_list(400);
    Entity thumb = child_with<Thumb>(list);
    Entity fade = child_with<Fade>(list);
    EXPECT_TRUE(shown(thumb));
    EXPECT_TRUE(shown(fade));
    // Half of the content is in view, so the thumb takes half of the 200 px height. The fade
    // starts at 200 - 22 = 178.
    EXPECT_FLOAT_EQ(world().get<ui::Node>(thumb)->height.value, 100.0f);
    EXPECT_FLOAT_EQ(top(thumb), 0.0f);
    EXPECT_FLOAT_EQ(top(fade), 178.0f);
    // The thumb is laid out on the area's right edge, 3 px wide, 1 px in.
    const ui::ComputedNode& area = *world().get<ui::ComputedNode>(list);
    const ui::ComputedNode& bar = *world().get<ui::ComputedNode>(thumb);
    EXPECT_FLOAT_EQ(bar.size.x, 3.0f);
    EXPECT_FLOAT_EQ(bar.rect().max.x, area.rect().max.x - 1.0f);
    const ui::ComputedNode& shade = *world().get<ui::ComputedNode>(fade);
    EXPECT_FLOAT_EQ(shade.rect().max.y, area.rect().max.y);
}

TEST_F(ScrollAreas, AListOnePixelTooLongShowsNoIndicators) {
    Entity list = spawn_list(201);
    EXPECT_FALSE(shown(child_with<Thumb>(list)));
    EXPECT_FALSE(shown(child_with<Fade>(list)));
}

TEST_F(ScrollAreas, AListRebuiltWithItsAreasChildrenKeepsOneThumbAndFade) {
    Entity list = spawn_list(400);
    // Written as a template lambda; the marker cannot be deduced from arguments, which is why the
    // calls spell out `operator()`.
    const auto count = [&]<class Marker>() {
        int found = 0;
        for (auto [e, parent] : world().query<Entity, const Parent&, With<Marker>>()) {
            found += parent.entity == list ? 1 : 0;
        }
        return found;
    };
    // A screen's rebuild despawns every child of the list, the indicators among them.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        // The list itself survives with its own components, so its easing state is no proof that
        // the indicators still exist. Going round twice would show parts that are not made again
        // as well as parts that pile up.
        world().despawn_descendants(list);
        ui::Node rows;
        rows.height = ui::px(400);
        rows.flex_shrink = 0.0f;
        EXPECT_TRUE(world().set_parent(world().spawn(rows), list));
        frames(3);
        ASSERT_EQ(count.operator()<Thumb>(), 1) << "rebuild " << rebuild;
        ASSERT_EQ(count.operator()<Fade>(), 1) << "rebuild " << rebuild;
        EXPECT_TRUE(shown(child_with<Thumb>(list)));
        EXPECT_TRUE(shown(child_with<Fade>(list)));
    }
}

TEST_F(ScrollAreas, AJumpGlidesSixteenFramesAndSnapsOnTheSeventeenth) {
    Entity list = spawn_list(1000);
    // Writing the offset directly sets where to go, not what is shown: the next frame starts from
    // the old 0 and moves towards 120.
    world().get_mut<ui::ScrollPosition>(list)->offset.y = 120.0f;
    std::vector<float> seen;
    for (int i = 0; i < 17; ++i) {
        app.update();
        seen.push_back(offset(list));
    }
    EXPECT_EQ(easing(list).target, 120.0f);
    // 36 is 30 % of 120. With that share of the rest covered on each frame, 120 × 0.7^16, about
    // 0.4, is left after the sixteenth, which fits the bounds below. The seventeenth lands on
    // exactly 120 instead of creeping closer for ever.
    EXPECT_NEAR(seen[0], 36.0f, 1e-3f);
    for (int i = 1; i < 16; ++i) {
        EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i + 1;
    }
    EXPECT_LT(seen[15], 120.0f);
    EXPECT_GT(seen[15], 119.5f);
    EXPECT_EQ(seen[16], 120.0f);
    // Settled: the offset is written no more.
    EXPECT_EQ(count_frame_writes(app, 3).describe().find("ScrollPosition"), std::string::npos);
}

TEST_F(ScrollAreas, TheWheelGlidesAndClampsAtTheEnd) {
    Entity list = spawn_list(400);
    scroll_over(list, -3.0f);  // 60 px down
    frames(1);
    // The target takes the whole 60 px at once while the shown offset is still on its way.
    EXPECT_EQ(easing(list).target, 60.0f);
    EXPECT_LT(offset(list), 60.0f);
    frames(30);
    EXPECT_EQ(offset(list), 60.0f);
    scroll_over(list, -50.0f);  // far past the end
    frames(40);
    // Fifty lines would be 1000 px, but the furthest offset is 400 - 200 = 200. The target itself
    // is clamped, not just the shown offset.
    EXPECT_EQ(easing(list).target, 200.0f);
    EXPECT_EQ(offset(list), 200.0f);
    EXPECT_FALSE(shown(child_with<Fade>(list)));
    EXPECT_TRUE(shown(child_with<Thumb>(list)));
    // At the end the top is the offset 200 plus the full travel of 100.
    EXPECT_FLOAT_EQ(top(child_with<Thumb>(list)), 300.0f);
    // On screen the thumb moved with the content into the bottom 100 px of the view.
    frames(1);
    const ui::Rect view = world().get<ui::ComputedNode>(list)->rect();
    const ui::Rect bar = world().get<ui::ComputedNode>(child_with<Thumb>(list))->rect();
    EXPECT_FLOAT_EQ(bar.max.y, view.max.y);
    EXPECT_FLOAT_EQ(bar.min.y, view.max.y - 100.0f);
    // Another turn at the end must not store up distance past it, or scrolling back would first
    // have to use that up.
    scroll_over(list, -5.0f);
    frames(1);
    EXPECT_EQ(easing(list).target, 200.0f);
    EXPECT_EQ(offset(list), 200.0f);
}

TEST_F(ScrollAreas, AFittingListKeepsItsOffsetAtZero) {
    Entity list = spawn_list(120);
    world().get_mut<ui::ScrollPosition>(list)->offset.y = 50.0f;
    frames(5);
    // Content shorter than the view has a furthest offset of 0, so the written 50 is clamped away.
    EXPECT_EQ(easing(list).target, 0.0f);
    EXPECT_EQ(offset(list), 0.0f);
}

TEST_F(ScrollAreas, ANonFiniteOffsetIsPutBack) {
    Entity list = spawn_list(400);
    // Settles on a known good offset first, because that is the value the bad ones must be
    // replaced with.
    world().get_mut<ui::ScrollPosition>(list)->offset.y = 60.0f;
    frames(30);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        world().get_mut<ui::ScrollPosition>(list)->offset.y = bad;
        frames(1);
        EXPECT_EQ(offset(list), 60.0f) << bad;
        // Both numbers of the easing state must be clean; a NaN kept in either would spread
        // through each later step of the glide.
        EXPECT_EQ(easing(list), (Easing{60.0f, 60.0f})) << bad;
        // Offset 60 plus 100 × 60 / 200 = 30 of travel gives 90.
        EXPECT_FLOAT_EQ(top(child_with<Thumb>(list)), 90.0f) << bad;
    }
    // NaN never equals itself, so one left behind would look like a change on every frame; the
    // empty map shows that the list has come to rest.
    FrameWrites idle = count_frame_writes(app, 3);
    idle.by_type.erase("InputState");
    EXPECT_EQ(idle.by_type, (std::map<std::string_view, std::uint64_t>{}));
}

TEST_F(ScrollAreas, AnIdleListWritesNothing) {
    spawn_list(400);
    // Lets what follows from spawning finish, so that only writes of an idle list are counted.
    frames(2);
    FrameWrites idle = count_frame_writes(app, 5);
    // NOTE: the input plugin starts every frame by writing the input state.
    idle.by_type.erase("InputState");
    // Comparing with an empty map, not a total of zero, makes a failure name the types that were
    // written.
    EXPECT_EQ(idle.by_type, (std::map<std::string_view, std::uint64_t>{}));
}

}  // namespace scrollbar_test
}  // namespace
}  // namespace vornhall::toolkit
