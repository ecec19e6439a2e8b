// The scrub row: presses and drags on the bar jump the replay (spaced while the button is
// held), the clip marks are dragged within their bounds, and the fill, span, marks, hover
// label and clock show the state, writing nothing while nothing changes.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/replay/ui_internal.hpp"

namespace vornhall::play::replay::test {
namespace {
namespace scrub_test {

using namespace std::chrono_literals;

/// A replay of 100 s with its scrub bar laid out.
class ScrubTest : public testing::Test {
protected:
    ReplayUiApp ui{100.0};
    ecs::Entity bar = ui.only<Scrub>();

    /// The point on the bar at `fraction` of its width (its vertical middle).
    glm::vec2 at(float fraction) {
        const ui::Rect box = ui.rect(bar);
        return {box.min.x + fraction * (box.max.x - box.min.x), (box.min.y + box.max.y) / 2.0f};
    }
    /// The time the bar shows at `fraction` of its width (as the cursor lands on pixels).
    double time_at(glm::vec2 point) {
        const ui::Rect box = ui.rect(bar);
        return std::clamp((point.x - box.min.x) / (box.max.x - box.min.x), 0.0f, 1.0f) * 100.0;
    }
    ui::Val node_val(ecs::Entity e, ui::Val ui::Node::*field) {
        return ui.world().get<ui::Node>(e)->*field;
    }
    bool shown(ecs::Entity e) {
        return ui.world().get<transform::Visibility>(e)->mode !=
               transform::Visibility::Mode::Hidden;
    }
    ecs::Entity mark(bool is_end) {
        for (auto [e, m] : ui.world().query<ecs::Entity, const ClipEnd&>()) {
            if (m.is_end == is_end) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
};

TEST_F(ScrubTest, APressAtEitherEdgeJumpsToTheStartOrTheEnd) {
    ASSERT_FALSE(bar.is_null());
    ui.move_to(at(0.0f));
    ui.button(true);
    EXPECT_EQ(ui.watching().jump_to, 0.0);
    EXPECT_EQ(ui.world().resource<Drag>().target, DragTarget::Playhead);
    ui.button(false);
    EXPECT_EQ(ui.world().resource<Drag>(), Drag{});

    ui.move_to(at(0.9999f));
    ui.button(true);
    EXPECT_NEAR(*ui.watching().jump_to, 100.0, 0.5);
    // Dragged beyond the bar's end, the time stays at the end.
    ui.watching().jump_to.reset();
    ui.move_to(at(1.0f) + glm::vec2(50.0f, 0.0f));
    ui.step(200ms);
    EXPECT_EQ(ui.watching().jump_to, 100.0);
    ui.button(false);
}

TEST_F(ScrubTest, DraggingJumpsAtMostEveryTenthOfASecondAndReleaseJumpsToTheLastPlace) {
    ui.move_to(at(0.2f));
    ui.button(true);
    const double first = *ui.watching().jump_to;
    ui.watching().jump_to.reset();
    // Moves within 0.1 s of the jump do not jump.
    ui.move_to(at(0.3f));
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    ui.step(50ms);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    ui.step(50ms);
    EXPECT_EQ(ui.watching().jump_to, time_at(at(0.3f)));
    ui.watching().jump_to.reset();
    // A still cursor does not jump again however long the button is held.
    ui.step(500ms);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    ui.move_to(at(0.35f));
    ASSERT_EQ(ui.watching().jump_to, time_at(at(0.35f)));
    ui.watching().jump_to.reset();
    // A short pause in a new place, then release: the release jumps there.
    ui.move_to(at(0.4f));
    ui.step(50ms);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    ui.button(false);
    EXPECT_EQ(ui.watching().jump_to, time_at(at(0.4f)));
    EXPECT_NE(first, *ui.watching().jump_to);
}

TEST_F(ScrubTest, ReleasingOutsideTheWindowEndsTheDragWithoutAJump) {
    ui.move_to(at(0.5f));
    ui.button(true);
    ui.watching().jump_to.reset();
    ui.send(input::CursorLeft{});
    ui.step(200ms);
    ui.button(false);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    EXPECT_EQ(ui.world().resource<Drag>(), Drag{});
}

TEST_F(ScrubTest, MarksAreDraggedWithinTheirBoundsAndAPressOnAMarkDoesNotJump) {
    ui.choice().clip_start = 20.0;
    ui.choice().clip_end = 60.0;
    ui.step();
    ui.step();
    // The start mark, dragged past the end, stops 0.2 s before it.
    ui.move_to(ui.centre(mark(false)));
    ui.button(true);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
    EXPECT_EQ(ui.world().resource<Drag>().target, DragTarget::StartMark);
    ui.move_to(at(0.9f));
    EXPECT_DOUBLE_EQ(*ui.choice().clip_start, 60.0 - 0.2);
    ui.move_to(at(0.0f) - glm::vec2(40.0f, 0.0f));
    EXPECT_EQ(ui.choice().clip_start, 0.0);
    ui.button(false);
    EXPECT_EQ(ui.choice().span, export_span::clip);

    // The end mark, dragged before the start, stops 0.2 s after it; without a start it
    // reaches 0.
    ui.choice().clip_start = 30.0;
    ui.choice().span = export_span::whole_match;
    ui.step();
    ui.step();
    ui.move_to(ui.centre(mark(true)));
    ui.button(true);
    ui.move_to(at(0.1f));
    EXPECT_DOUBLE_EQ(*ui.choice().clip_end, 30.2);
    EXPECT_EQ(ui.choice().span, export_span::clip);
    ui.choice().clip_start.reset();
    ui.move_to(at(0.0f));
    EXPECT_EQ(ui.choice().clip_end, 0.0);
    ui.button(false);
    EXPECT_FALSE(ui.watching().jump_to.has_value());
}

TEST_F(ScrubTest, APressOnTheFillOrTheSpanJumps) {
    ui.watching().playback.time = 50.0;
    ui.choice().clip_start = 10.0;
    ui.choice().clip_end = 90.0;
    ui.step();
    ui.step();
    ui.move_to(at(0.25f));
    ui.button(true);
    EXPECT_EQ(ui.watching().jump_to, time_at(at(0.25f)));
    ui.button(false);
}

TEST_F(ScrubTest, TheSpanAndMarksShowWhatIsSet) {
    struct Case {
        const char* name;
        std::optional<double> start;
        std::optional<double> end;
        bool span_shown;
        float left;
        float width;
    };
    const std::vector<Case> cases = {
        {"neither", std::nullopt, std::nullopt, false, 0.0f, 100.0f},
        {"only a start", 25.0, std::nullopt, true, 25.0f, 75.0f},
        {"only an end", std::nullopt, 40.0, true, 0.0f, 40.0f},
        {"both", 10.0, 30.0, true, 10.0f, 20.0f},
        {"an end past the recording", 99.9, 100.1, true, 99.9f, 0.1f},
    };
    const ecs::Entity span = ui.only<ClipSpan>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.choice().clip_start = c.start;
        ui.choice().clip_end = c.end;
        ui.step();
        EXPECT_EQ(shown(span), c.span_shown);
        EXPECT_EQ(shown(mark(false)), c.start.has_value());
        EXPECT_EQ(shown(mark(true)), c.end.has_value());
        EXPECT_NEAR(node_val(span, &ui::Node::left).value, c.left, 1e-3);
        EXPECT_NEAR(node_val(span, &ui::Node::width).value, c.width, 1e-3);
        if (c.end) {
            EXPECT_NEAR(node_val(mark(true), &ui::Node::left).value,
                        std::min(*c.end, 100.0), 1e-3);
        }
    }
}

TEST_F(ScrubTest, TheFillHoverLabelAndClockFollowAndAStillPausedReplayWritesNothing) {
    ui.watching().playback.time = 59.9;
    ui.step();
    EXPECT_NEAR(node_val(ui.only<Played>(), &ui::Node::width).value, 59.9f, 1e-3);
    EXPECT_EQ(ui.world().get<ui::Text>(ui.only<Clock>())->value, "0:59 / 1:40");
    const ecs::Entity hover = ui.only<HoverTime>();
    EXPECT_FALSE(shown(hover));
    ui.move_to(at(0.5f));
    EXPECT_TRUE(shown(hover));
    const ecs::Entity hover_text = ui.world().get<ecs::Children>(hover)->list.front();
    EXPECT_EQ(ui.world().get<ui::Text>(hover_text)->value, clock_text(time_at(at(0.5f))));
    ui.move_to(at(0.5f) + glm::vec2(0.0f, 200.0f));
    EXPECT_FALSE(shown(hover));

    ui.watching().paused = true;
    ui.step();
    // NOTE: picking settles a frame after the cursor left the bar.
    ui.step();
    const ecs::FrameWrites writes = ecs::count_idle_writes(ui.app, 3);
    EXPECT_TRUE(writes.by_type.empty()) << writes.describe();
}

TEST(ScrubEmpty, ARecordingOfLengthZeroShowsFullFillAfterTheStart) {
    EXPECT_EQ(bar_percent(0.0, 0.0), 0.0f);
    EXPECT_EQ(bar_percent(0.5, 0.0), 100.0f);
    EXPECT_EQ(bar_percent(-1.0, 50.0), 0.0f);
    EXPECT_EQ(bar_percent(25.0, 50.0), 50.0f);
}

}  // namespace scrub_test
}  // namespace
}  // namespace vornhall::play::replay::test
