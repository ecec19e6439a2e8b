// The timeline: the analysis' marks become ticks on the scrub bar at their share of the
// length, hovering lists the hovered ticks in a label that flips sides past 60 %, and a press
// on a tick jumps two seconds before its mark without reaching the bar.

#include "client/play/replay/timeline.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/replay/analysis.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/replay/ui_internal.hpp"

namespace vornhall::play::replay::test {
namespace {

/// A replay of 100 s whose analysis holds `marks`; the timeline on its scrub bar.
class TimelineTest : public testing::Test {
protected:
    // With a length of 100 s a mark's time in seconds equals its percentage on the bar, so 61.0
    // sits at 61 %. The default marks each serve an edge: 0.5 lies less than two seconds after the
    // start, 30.0 and 30.2 overlap, and 60.0 and 61.0 stand on either side of the label's flip.
    explicit TimelineTest(std::vector<Mark> marks = {{"The gates open", 0.5, MarkKind::GatesOpen},
                                                     {"Bo dies", 30.0, MarkKind::Death},
                                                     {"Ana dies", 30.2, MarkKind::Death},
                                                     {"Late", 61.0, MarkKind::BigHit},
                                                     {"Sixty", 60.0, MarkKind::Interrupt}})
        : ui(100.0, true, [marks](ecs::App& app) {
              app.add_plugins(TimelinePlugin{});
              Analysis analysis;
              analysis.marks = marks;
              analysis.length = 100.0;
              analysis.end = 100.0;
              app.world().insert_resource(std::move(analysis));
          }) {
        // The ticks are made in a frame, not on insertion, so one step runs before any test body
        // looks for them.
        ui.step();
    }

    // Matches the end of the label because the tick's text starts with its time, as in "0:30 · Bo
    // dies". The first match wins, so mark texts in a test need distinct endings. Without a match
    // the null entity comes back, which callers that dereference a component must not pass on.
    ecs::Entity tick_of(std::string_view text) {
        for (auto [e, tick] : ui.world().query<ecs::Entity, const Tick&>()) {
            if (tick.label.ends_with(text)) {
                return e;
            }
        }
        return ecs::Entity::null();
    }
    ecs::Entity label() { return ui.only<TickLabel>(); }
    std::string label_text() {
        const ecs::Children* children = ui.world().get<ecs::Children>(label());
        if (children == nullptr || children->list.empty()) {
            return "<none>";
        }
        return ui.world().get<ui::Text>(children->list.front())->value;
    }
    // Looks only at the entity's own mode: a value that inherits from the parent counts as shown
    // too.
    bool is_shown(ecs::Entity e) {
        return ui.world().get<transform::Visibility>(e)->mode !=
               transform::Visibility::Mode::Hidden;
    }
    const ui::Node& node(ecs::Entity e) { return *ui.world().get<ui::Node>(e); }

    ReplayUiApp ui;
};

TEST_F(TimelineTest, PutsATickForEveryMarkAtItsShareOfTheLength) {
    const ecs::Entity bar = ui.only<Scrub>();
    EXPECT_NE(ui.world().get<Ticked>(bar), nullptr);
    const ecs::Entity gates = tick_of("The gates open");
    ASSERT_FALSE(gates.is_null());
    // The time is cut to whole seconds: 0.5 s reads 0:00.
    EXPECT_EQ(ui.world().get<Tick>(gates)->label, "0:00 · The gates open");
    EXPECT_EQ(node(gates).left, ui::percent(0.5f));
    EXPECT_EQ(node(tick_of("Late")).left, ui::percent(61.0f));
    EXPECT_EQ(ui.world().get<ecs::Parent>(gates)->entity, bar);
    // NOTE: the gates' and deaths' lines are 3 px wide, the others 2 px.
    const ecs::Entity gates_line = ui.world().get<ecs::Children>(gates)->list.front();
    const ecs::Entity late_line = ui.world().get<ecs::Children>(tick_of("Late"))->list.front();
    EXPECT_EQ(node(gates_line).width, ui::px(3));
    EXPECT_EQ(node(late_line).width, ui::px(2));
    EXPECT_FALSE(is_shown(label()));
    // NOTE: a bar gets its ticks once.
    ui.step();
    // The fixture has already stepped once, so ticks made afresh each frame would count more than
    // the five marks here.
    int ticks = 0;
    for (const Tick& tick : ui.world().query<const Tick&>()) {
        (void)tick;
        ++ticks;
    }
    EXPECT_EQ(ticks, 5);
}

TEST_F(TimelineTest, APressOnATickJumpsTwoSecondsBeforeItsMarkButNotBeforeTheStart) {
    ui.move_to(ui.centre(tick_of("The gates open")));
    ui.button(true);
    ASSERT_TRUE(ui.watching().jump_to.has_value());
    // 0.5 - 2 would be -1.5, so the jump is held at the start of the replay.
    EXPECT_EQ(*ui.watching().jump_to, 0.0);
    // NOTE: the bar never saw the press: no drag started.
    EXPECT_EQ(ui.world().resource<Drag>().target, DragTarget::Nothing);
    // The button is released and the first jump cleared, so that the second press is a new one and
    // its jump cannot be mistaken for the one before.
    ui.button(false);

    ui.watching().jump_to.reset();
    ui.move_to(ui.centre(tick_of("Late")));
    ui.button(true);
    ASSERT_TRUE(ui.watching().jump_to.has_value());
    EXPECT_DOUBLE_EQ(*ui.watching().jump_to, 59.0);
    EXPECT_EQ(ui.world().resource<Drag>().target, DragTarget::Nothing);
}

TEST_F(TimelineTest, OverlappingTicksAreListedInTimeOrderAnchoredAtTheEarlier) {
    // NOTE: 0.2 s apart on a bar of a few hundred pixels, the two deaths overlap.
    const glm::vec2 between =
        (ui.centre(tick_of("Bo dies")) + ui.centre(tick_of("Ana dies"))) / 2.0f;
    ui.move_to(between);
    EXPECT_TRUE(is_shown(label()));
    EXPECT_EQ(label_text(), "0:30 · Bo dies\n0:30 · Ana dies");
    // The hovered point lies between the ticks, near 30.1 %, yet the label stands at the earlier
    // mark's 30 %. Both times read 0:30 because 30.2 s loses its fraction.
    EXPECT_EQ(node(label()).left, ui::percent(30.0f));
    EXPECT_TRUE(node(label()).right.is_auto());
}

TEST_F(TimelineTest, TheLabelExtendsLeftPastSixtyPercentAndRightAtSixty) {
    ui.move_to(ui.centre(tick_of("Late")));
    EXPECT_EQ(label_text(), "1:01 · Late");
    EXPECT_TRUE(node(label()).left.is_auto());
    EXPECT_EQ(node(label()).right.kind, ui::ValKind::Percent);
    // The right edge is measured from the bar's other end: 100 - 61 = 39. The comparison allows
    // for float rounding.
    EXPECT_NEAR(node(label()).right.value, 39.0f, 1e-4f);

    ui.move_to(ui.centre(tick_of("Sixty")));
    EXPECT_EQ(label_text(), "1:00 · Sixty");
    // Exactly 60 % still anchors on the left; the flip needs a share above it. Coming from "Late",
    // this also shows that the right anchor is set back to auto, since a leftover one would stay
    // beside the new left one.
    EXPECT_EQ(node(label()).left, ui::percent(60.0f));
    EXPECT_TRUE(node(label()).right.is_auto());
}

TEST_F(TimelineTest, TheLabelHidesOffTheTicksAndKeepsItsText) {
    ui.move_to(ui.centre(tick_of("Late")));
    ASSERT_TRUE(is_shown(label()));
    ui.move_to(glm::vec2(5.0f, 5.0f));
    EXPECT_FALSE(is_shown(label()));
    // Hiding changes the visibility alone, so the old text is still there and must not be taken as
    // a sign that a tick is hovered.
    EXPECT_EQ(label_text(), "1:01 · Late");
}

class EmptyTimelineTest : public TimelineTest {
protected:
    EmptyTimelineTest() : TimelineTest(std::vector<Mark>{}) {}
};

TEST_F(EmptyTimelineTest, AnAnalysisWithoutMarksStillGivesTheBarItsLabel) {
    EXPECT_NE(ui.world().get<Ticked>(ui.only<Scrub>()), nullptr);
    ASSERT_FALSE(label().is_null());
    EXPECT_FALSE(is_shown(label()));
    EXPECT_EQ(label_text(), "");
}

// Builds its own app because the fixture inserts an analysis during set-up. The bar must stay
// unmarked until the analysis arrives: it gets its ticks once, so marking it early would leave a
// later analysis without ticks.
TEST(Timeline, NoAnalysisMeansNoTicksYet) {
    ReplayUiApp ui(100.0, true, [](ecs::App& app) { app.add_plugins(TimelinePlugin{}); });
    ui.step();
    const ecs::Entity bar = ui.only<Scrub>();
    EXPECT_EQ(ui.world().get<Ticked>(bar), nullptr);
    Analysis analysis;
    analysis.marks = {{"Ana dies", 10.0, MarkKind::Death}};
    analysis.length = 100.0;
    ui.world().insert_resource(std::move(analysis));
    ui.step();
    EXPECT_NE(ui.world().get<Ticked>(bar), nullptr);
    EXPECT_FALSE(ui.only<Tick>().is_null());
}

}  // namespace
}  // namespace vornhall::play::replay::test
