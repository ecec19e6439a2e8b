// The scoreboard window's controls: the leave row of a player, a spectator and a replay, what
// each button asks for, Queue Again following the recorded choice, the Graphs tab following
// the analysis, the tabs' carving, closing, and a kept match's place above the history window.

#include "client/toolkit/window.hpp"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/replay/analysis.hpp"

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace window_test {

using namespace test;

/// The label of a button (its one text child).
std::string label_of(ecs::World& world, ecs::Entity button) {
    // Buttons are told apart by their wording here. No children, or no Text among the direct
    // children, gives an empty string instead of a failure.
    const ecs::Children* children = world.get<ecs::Children>(button);
    if (children == nullptr) {
        return {};
    }
    for (ecs::Entity child : *children) {
        if (const ui::Text* text = world.get<ui::Text>(child)) {
            return text->value;
        }
    }
    return {};
}

/// The labels of the leave row's buttons, in order.
std::vector<std::string> leave_row(ScoreboardApp& s) {
    std::vector<std::string> labels;
    // The order of the children is kept, so comparing the result with an exact vector catches a
    // missing, an extra and a misplaced button alike.
    const ecs::Children* children = s.world().get<ecs::Children>(s.first<LeaveButtons>());
    if (children != nullptr) {
        for (ecs::Entity button : *children) {
            labels.push_back(label_of(s.world(), button));
        }
    }
    return labels;
}

/// The button labelled `words`, or null.
ecs::Entity button_labelled(ScoreboardApp& s, std::string_view words) {
    // The search takes in hidden buttons too, since nothing here looks at Display, and it returns
    // the first match, so a wording has to be unique to be looked up this way.
    for (ecs::Entity button : s.world().query<ecs::Entity, ecs::With<UiButton>>()) {
        if (label_of(s.world(), button) == words) {
            return button;
        }
    }
    return ecs::Entity::null();
}

// Raises Clicked on the entity directly, so no pointer position is involved. The frame afterwards
// lets systems that follow the changed resources run before the test looks at them.
void click(ScoreboardApp& s, ecs::Entity button) {
    s.world().trigger_target(Clicked{}, button);
    s.frame();
}

// The Node is dereferenced unchecked, so the entity must be alive and carry one.
ui::Display display_of(ScoreboardApp& s, ecs::Entity entity) {
    return s.world().get<ui::Node>(entity)->display;
}

TEST(ScoreboardWindow, TheLeaveRowFitsTheSeat) {
    ScoreboardApp player;
    player.seat(1, {hero(1, 0, "Ana")});
    player.enter_world();
    EXPECT_EQ(leave_row(player),
              (std::vector<std::string>{"Queue Again", "Watch Replay", "Leave Zizor"}));

    ScoreboardApp spectator;
    // Without a seat there is no own match to repeat, and the row shrinks to the one button.
    spectator.seat(std::nullopt, {hero(1, 0, "Ana")});
    spectator.enter_world();
    EXPECT_EQ(leave_row(spectator), (std::vector<std::string>{"Leave Zizor"}));

    ScoreboardApp viewer;
    viewer.seat(1, {hero(1, 0, "Ana")});
    // The seat is still 1, as for the player above, so the single button proves that Watching
    // outweighs the seat. It is inserted before the world is entered, so it is there from the
    // window's first frame.
    viewer.world().insert_resource(replay::Watching{});
    viewer.enter_world();
    EXPECT_EQ(leave_row(viewer), (std::vector<std::string>{"Leave Replay"}));
}

TEST(ScoreboardWindow, ButtonsRaiseTheirRequests) {
    ScoreboardApp s;
    s.seat(1, {hero(1, 0, "Ana")});
    s.enter_world();

    click(s, button_labelled(s, "Watch Replay"));
    EXPECT_TRUE(s.res<replay::WatchRequested>().is_requested);
    EXPECT_FALSE(s.res<LeaveRequested>().is_requested);

    click(s, button_labelled(s, "Leave Zizor"));
    EXPECT_TRUE(s.res<LeaveRequested>().is_requested);
    EXPECT_FALSE(s.res<QueueAgain>().again);

    // The request from the last click is still raised. Without this reset the next check would
    // pass even if Queue Again did nothing.
    s.res<LeaveRequested>() = LeaveRequested{};
    click(s, button_labelled(s, "Queue Again"));
    EXPECT_TRUE(s.res<LeaveRequested>().is_requested);
    EXPECT_TRUE(s.res<QueueAgain>().again);

    s.res<LeaveRequested>() = LeaveRequested{};
    // Both halves matter: again was raised by the click before and would fail the last check, and
    // rated is the recorded choice being taken away. No frame runs before the click, so the press
    // arrives before the window can react to the missing choice.
    s.res<QueueAgain>() = QueueAgain{false, std::nullopt};
    click(s, button_labelled(s, "Queue Again"));
    EXPECT_TRUE(s.res<LeaveRequested>().is_requested) << "no choice recorded: only leaves";
    EXPECT_FALSE(s.res<QueueAgain>().again);
}

TEST(ScoreboardWindow, QueueAgainShowsOnceAChoiceIsRecorded) {
    ScoreboardApp s;
    s.res<QueueAgain>().rated = std::nullopt;
    s.seat(1, {hero(1, 0, "Ana")});
    s.enter_world();
    // The entity is looked up once and reused after the choice is recorded, so the test also
    // requires that the button is shown and hidden in place rather than spawned anew.
    const ecs::Entity again = s.first<QueueAgainButton>();
    EXPECT_EQ(display_of(s, again), ui::Display::None);
    EXPECT_EQ(display_of(s, button_labelled(s, "Watch Replay")), ui::Display::Flex);
    // False is a recorded choice as well. Whether rated holds a value must decide, not the value
    // itself, or this button would stay hidden.
    s.res<QueueAgain>().rated = false;
    s.frame();
    EXPECT_EQ(display_of(s, again), ui::Display::Flex);
}

TEST(ScoreboardWindow, TheGraphsTabFollowsTheAnalysisAndFallsBackInTheSameFrame) {
    ScoreboardApp s;
    s.enter_world();
    const ecs::Entity graphs = s.first<GraphsTab>();
    EXPECT_EQ(display_of(s, graphs), ui::Display::None);

    s.world().insert_resource(replay::Reading{});
    s.frame();
    EXPECT_EQ(display_of(s, graphs), ui::Display::Flex) << "offered while reading";
    // The change from Reading to Analysis happens between two frames, so no frame finds both
    // missing; such a frame would hide the tab.
    s.world().insert_resource(replay::Analysis{});
    s.world().remove_resource<replay::Reading>();
    s.frame();
    EXPECT_EQ(display_of(s, graphs), ui::Display::Flex) << "offered once read";
    click(s, graphs);
    EXPECT_EQ(s.res<Shown>().view, Shown::graphs);

    // Shown still names the graphs when the next frame starts. That one frame has to hide the tab
    // and move the view back to 0, or the panel would be left on a tab that is no longer offered.
    s.world().remove_resource<replay::Analysis>();
    s.frame();
    EXPECT_EQ(display_of(s, graphs), ui::Display::None);
    EXPECT_EQ(s.res<Shown>().view, 0) << "back to Damage Done in the same frame";

    // Analysis is put back first, so its absence cannot explain the hidden tab below; the kept
    // score has to outweigh it.
    s.world().insert_resource(replay::Analysis{});
    s.change<FinalScore>()->outcome = MatchOutcome{};
    s.change<FinalScore>()->kept = ScoreRoster{};
    s.frame();
    EXPECT_EQ(display_of(s, graphs), ui::Display::None) << "never for a kept match";
}

TEST(ScoreboardWindow, ExactlyTheShownTabIsCarved) {
    ScoreboardApp s;
    s.enter_world();
    s.world().insert_resource(replay::Analysis{});
    // Gathers the view of each lit tab instead of asking about the expected one, so an old tab
    // left lit after a switch fails the comparison too.
    const auto carved = [&s] {
        std::vector<std::uint8_t> views;
        for (auto [tab, flag] : s.world().query<const MeterTab&, const Carved&>()) {
            if (flag.lit) {
                views.push_back(tab.view);
            }
        }
        return views;
    };
    s.frame();
    EXPECT_EQ(carved(), std::vector<std::uint8_t>{0});
    // The view number is the index into the labels: 3 clicks "Interrupts", 4 "Killing Blows" and 1
    // "Healing Done". The sequence moves both up and down.
    for (std::uint8_t view : {3, 4, 1}) {
        click(s, button_labelled(s, std::array{"Damage Done", "Healing Done", "Damage Taken",
                                               "Interrupts", "Killing Blows"}[view]));
        EXPECT_EQ(s.res<Shown>().view, view);
        EXPECT_EQ(carved(), std::vector<std::uint8_t>{view});
    }
    click(s, s.first<GraphsTab>());
    EXPECT_EQ(carved(), std::vector<std::uint8_t>{Shown::graphs});
    // Nothing is clicked during these frames, so a system that assigned Carved without comparing
    // first would show up in the count even though the look stays the same.
    const ecs::FrameWrites writes = ecs::count_frame_writes(s.app(), 5);
    EXPECT_EQ(writes.by_type.count("Carved"), 0u) << "unchanged tabs are not written";
}

TEST(ScoreboardWindow, AKeptMatchStandsAboveTheHistoryAndClosingEmptiesTheScore) {
    ScoreboardApp s;
    s.seat(1, {hero(1, 0, "Ana")});
    s.enter_world();
    const ecs::Entity root = s.first<ScoreboardRoot>();
    const ecs::Entity row = s.first<LeaveButtons>();
    s.send(final_score(result_of({totals(1, 10)}, 0)));
    s.frame();
    // The live result sets the baseline: layer 10, no Dismissable and a visible leave row.
    EXPECT_EQ(s.world().get<ui::GlobalZIndex>(root)->value, 10);
    EXPECT_EQ(s.world().get<Dismissable>(root), nullptr);
    EXPECT_EQ(display_of(s, row), ui::Display::Flex);

    // Only kept changes here, so the new layer, the added Dismissable and the hidden leave row all
    // hang on it.
    s.change<FinalScore>()->kept = ScoreRoster{};
    s.frame();
    EXPECT_EQ(s.world().get<ui::GlobalZIndex>(root)->value, 40);
    EXPECT_NE(s.world().get<Dismissable>(root), nullptr);
    EXPECT_EQ(display_of(s, row), ui::Display::None);

    // Dismiss is aimed at the root because that is the entity carrying Dismissable. The comparison
    // with a default FinalScore shows that outcome is emptied along with kept.
    s.world().trigger_target(Dismiss{}, root);
    s.frame();
    EXPECT_EQ(s.res<FinalScore>(), FinalScore{}) << "the live result is not restored";
    EXPECT_EQ(s.world().get<ui::GlobalZIndex>(root)->value, 10);
    EXPECT_EQ(s.world().get<Dismissable>(root), nullptr);

    s.send(final_score(result_of({totals(1, 10)}, 0, 77)));
    s.frame();
    // An assertion rather than an expectation: if no new result had arrived, the score would
    // already be empty and the check after the click would prove nothing.
    ASSERT_TRUE(s.res<FinalScore>().outcome.has_value());
    ecs::Entity close = ecs::Entity::null();
    for (ecs::Entity entity : s.world().query<ecs::Entity, ecs::With<CloseX>>()) {
        close = entity;
    }
    click(s, close);
    EXPECT_EQ(s.res<FinalScore>(), FinalScore{});
}

TEST(ScoreboardWindow, TheLeaveRowWaitsWhileASoloShuffleGoesOn) {
    ScoreboardApp s;
    s.seat(1, {hero(1, 0, "Ana")});
    s.enter_world();
    const ecs::Entity row = s.first<LeaveButtons>();
    protocol::MatchResult round = result_of({totals(1, 10)}, 0, 100);
    round.shuffle = standing_of(2, 6, {});
    s.send(final_score(round));
    s.frame();
    EXPECT_EQ(display_of(s, row), ui::Display::None);
    // The second result differs from the first only in its match_id and in over, and the row
    // appears once over is set.
    round.match_id = 200;
    round.shuffle->over = true;
    s.send(final_score(round));
    s.frame();
    EXPECT_EQ(display_of(s, row), ui::Display::Flex);
}

TEST(ScoreboardWindow, ToastsHangAboveThePanelOnlyWhileItShows) {
    ScoreboardApp s([](ecs::App& app) { app.init_resource<ToastPlace>(); });
    s.seat(1, {hero(1, 0, "Ana")});
    s.enter_world();
    s.send(final_score(result_of({totals(1, 10)}, 0)));
    s.frame();
    EXPECT_EQ(s.res<ToastPlace>(), ToastPlace{}) << "the banner leaves the top band alone";

    // The banner comes first and the panel follows. Right after the result the place is still the
    // default one; two seconds later the panel has set its own.
    s.run_for(2.0f);
    const ToastPlace above{.top = 4.0f, .max_width = 420.0f};
    EXPECT_EQ(s.res<ToastPlace>(), above) << "the title is not covered by a notice";

    ecs::Entity close = ecs::Entity::null();
    for (ecs::Entity entity : s.world().query<ecs::Entity, ecs::With<CloseX>>()) {
        close = entity;
    }
    click(s, close);
    s.frame();
    EXPECT_EQ(s.res<ToastPlace>(), ToastPlace{}) << "closed, the notices hang where they did";

    // The window may take back only the place it set itself. Writing the default in every frame
    // without a panel would wipe this value and fail the check.
    const ToastPlace elsewhere{.top = 30.0f, .max_width = 600.0f};
    *s.change<ToastPlace>() = elsewhere;
    s.frame();
    EXPECT_EQ(s.res<ToastPlace>(), elsewhere) << "another screen's place stands";

    s.send(final_score(result_of({totals(1, 10)}, 0, 77)));
    s.run_for(2.0f);
    ASSERT_EQ(s.res<ToastPlace>(), above);
    // The place goes back to the default, not to the one set by the other screen before the panel
    // came up: the overwritten value is not remembered.
    s.go(AppState::Lobby);
    EXPECT_EQ(s.res<ToastPlace>(), ToastPlace{}) << "leaving the world gives the place back";
}

TEST(ScoreboardWindow, ThePanelAndTheBannerAppearFromTheirFirstShowingOn) {
    ScoreboardApp s;
    s.enter_world();
    // No result has been sent yet, so Appear is examined as it was spawned. A panel spawned with
    // shown set would have no change from hidden to shown to animate.
    const Appear* panel = s.world().get<Appear>(s.first<ScoreboardPanel>());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->kind, AppearKind{appear_kind::Slide{28.0f}});
    EXPECT_EQ(panel->fade_in, 0.35f);
    EXPECT_EQ(panel->fade_out, 0.12f);
    EXPECT_FALSE(panel->shown) << "so that the first showing slides in too";
    const Appear* banner = s.world().get<Appear>(s.first<Banner>());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->kind, AppearKind{appear_kind::Scale{1.25f}});
    EXPECT_EQ(banner->fade_in, 0.25f);
    EXPECT_EQ(banner->fade_out, 0.35f);
    EXPECT_FALSE(banner->shown);
}

TEST(ScoreboardWindow, TheCloseButtonShowsACrossOnlyWhenItsArtIsMissing) {
    const auto cross_shown = [](ScoreboardApp& s) {
        const ecs::Entity close = [&] {
            for (ecs::Entity entity : s.world().query<ecs::Entity, ecs::With<CloseX>>()) {
                return entity;
            }
            return ecs::Entity::null();
        }();
        // Relies on the cross being the first child of the close button; a child spawned before it
        // would be examined in its place.
        const ecs::Entity cross = (*s.world().get<ecs::Children>(close))[0];
        return s.world().get<transform::Visibility>(cross)->mode !=
               transform::Visibility::Mode::Hidden;
    };
    ScoreboardApp missing([](ecs::App& app) { app.add_plugins(SkinPlugin{}); });
    missing.enter_world();
    missing.frame();
    EXPECT_TRUE(cross_shown(missing));

    // The same path has to be known twice: to the icon source as ready, and to the manifest with
    // its size. The first app has neither, so the cross must stand in for the art there.
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    icons->ready("wow/interface/buttons/ui-panel-minimizebutton-up.blp", 7);
    ScoreboardApp ready([&icons](ecs::App& app) {
        app.add_plugins(SkinPlugin{});
        app.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        toolkit::test::load_manifest(
            app.world(),
            toolkit::test::manifest_with(
                {{"wow/interface/buttons/ui-panel-minimizebutton-up.blp", glm::uvec2(32, 32)}}));
        app.world().insert_resource(IconSource{icons});
    });
    ready.enter_world();
    ready.frame();
    EXPECT_FALSE(cross_shown(ready)) << "the art draws its own cross";
}

}  // namespace window_test
}  // namespace
}  // namespace vornhall::play::scoreboard
