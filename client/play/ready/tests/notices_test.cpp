// The ready notices: the queue of four, the lines' fade and the column's life.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/callouts/callouts.hpp"
#include "client/play/ready/tests/ready_fixture.hpp"
#include "client/play/shared/top_bar.hpp"

namespace vornhall::play {
namespace {

using test::ReadyWorld;

/// The lines' opacities, top to bottom.
std::vector<float> opacities(ReadyWorld& r) {
    std::vector<std::pair<std::uint64_t, float>> found;
    for (auto [line, colour] : r.w.world().query<const NoticeLine&, const ui::TextColor&>()) {
        found.emplace_back(line.slot, colour.color.a);
    }
    // Pairs compare by slot first, so the sort gives the lines from top to bottom whatever order
    // the query visited them in.
    std::sort(found.begin(), found.end());
    std::vector<float> out;
    for (const auto& [slot, alpha] : found) {
        out.push_back(alpha);
    }
    return out;
}

// Counts the columns rather than looking for one, so that a second column left over from an
// earlier world fails a test just as a missing one does.
std::size_t columns(ReadyWorld& r) {
    std::size_t count = 0;
    for (const BannerColumn& column : r.w.world().query<const BannerColumn&>()) {
        (void)column;
        ++count;
    }
    return count;
}

TEST(ReadyNotices, FivePushesKeepTheLastFourOldestOnTop) {
    Notices notices;
    const net::Clock::time_point t{std::chrono::seconds(50)};
    // The queue is tried by itself first, with no app around it. The pushes are 100 ms apart and
    // the fifth drops the oldest, so "notice 1" is gone and "notice 2" stands in front.
    for (int n = 1; n <= 5; ++n) {
        push_notice(notices, "notice " + std::to_string(n), t + std::chrono::milliseconds(100 * n));
    }
    ASSERT_EQ(notices.entries.size(), 4u);
    EXPECT_EQ(notices.entries.front().text, "notice 2");
    EXPECT_EQ(notices.entries.back().text, "notice 5");

    ReadyWorld r;
    r.start();
    // All five are pushed at the same instant here, so the first can only go because of the count,
    // not because of its age. The lines take the queue's texts in the next frame.
    for (int n = 1; n <= 5; ++n) {
        push_notice(r.notices(), "notice " + std::to_string(n), r.w.m.now);
    }
    r.w.frame();
    EXPECT_EQ(r.lines(),
              (std::vector<std::string>{"notice 2", "notice 3", "notice 4", "notice 5"}));
}

TEST(ReadyNotices, ALineIsOpaqueForFourSecondsAndFadesOutInItsFifth) {
    ReadyWorld r;
    r.start();
    push_notice(r.notices(), "Cleric is ready", r.w.m.now);
    // A frame of no length shows the notice at age 0.
    r.w.frame(0.0);
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"Cleric is ready", "", "", ""}));
    EXPECT_EQ(opacities(r), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}))
        << "the empty lines stay opaque";
    // At exactly 4 s the line is still fully opaque; the fade starts after this moment.
    r.w.frame(4.0);
    EXPECT_FLOAT_EQ(opacities(r)[0], 1.0f);
    r.w.frame(0.25);
    r.w.frame(0.25);
    // The age is 4.0 + 0.25 + 0.25 = 4.5 s, half way through the fifth second, so the opacity is 5
    // - 4.5 = 0.5. The text stays until the end of the fade.
    EXPECT_NEAR(opacities(r)[0], 0.5f, 1e-4f);
    EXPECT_EQ(r.lines()[0], "Cleric is ready");
    r.w.frame(0.25);
    r.w.frame(0.249);
    EXPECT_EQ(r.notices().entries.size(), 1u) << "4.999 s old";
    // This brings the age from 4.999 s to 5 s, where the entry is dropped. The emptied line is
    // opaque again at once, so the next notice in it does not begin half faded.
    r.w.frame(0.001);
    EXPECT_TRUE(r.notices().entries.empty()) << "5 s old";
    EXPECT_EQ(r.lines()[0], "");
    EXPECT_FLOAT_EQ(opacities(r)[0], 1.0f);
}

TEST(ReadyNotices, ASteadyFrameOfTheReadyCheckWritesNothing) {
    ReadyWorld r;
    r.button(0, {4.0f, 0.0f});
    r.start();
    r.hear({protocol::event::Ready{ReadyWorld::teammate}});
    r.w.frame();
    r.w.frame();
    // The two frames before this let the teammate's notice reach its line. A single write in the
    // three counted frames fails the test, and the message names the types written.
    const ecs::FrameWrites writes = ecs::count_idle_writes(r.w.app(), 3);
    EXPECT_TRUE(writes.by_type.empty()) << writes.describe();
}

TEST(ReadyNotices, TheColumnIsTheMatchsBannerColumnAndGoesWithTheWorld) {
    ReadyWorld r;
    r.start();
    EXPECT_EQ(columns(r), 1u);
    // A notice is still queued when the match is left, so the empty queue below shows that leaving
    // clears it.
    push_notice(r.notices(), "You are ready", r.w.m.now);
    r.w.go(AppState::Lobby);
    EXPECT_EQ(columns(r), 0u);
    EXPECT_TRUE(r.lines().empty());
    EXPECT_TRUE(r.notices().entries.empty());
    r.w.go(AppState::Match);
    EXPECT_EQ(columns(r), 1u);
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"", "", "", ""}));
    // Town follows the match directly and the match follows the town, without the lobby between
    // them. The count of 1 at the end also rules out two columns side by side.
    r.w.go(AppState::Town);
    EXPECT_EQ(columns(r), 0u) << "no notices in the town";
    r.w.go(AppState::Match);
    EXPECT_EQ(columns(r), 1u) << "the town's world ends as the match's begins";
}

TEST(ReadyNotices, TheColumnGoesBelowABarAcrossTheTopAndBackWhenItIsGone) {
    ReadyWorld r;
    r.start();
    ecs::Entity column = ecs::Entity::null();
    for (auto [entity, parent] :
         r.w.world().query<ecs::Entity, const ecs::Parent&, ecs::With<BannerColumn>>()) {
        column = entity;
    }
    // The query leaves `column` null if no column has a parent, and the reads below need a real
    // entity.
    ASSERT_NE(column, ecs::Entity::null());
    const ecs::Entity layer = r.w.world().get<ecs::Parent>(column)->entity;
    // Reads the node afresh at each call, because the frames in the loop change it.
    const auto top = [&] { return r.w.world().get<ui::Node>(column)->top; };
    EXPECT_EQ(top(), ui::percent(8)) << "no bar in a live match";

    // NOTE: this app lays nothing out: the layer is given the screen's size by hand.
    const struct {
        const char* what;
        // In physical pixels; `inverse_scale` turns it into logical ones, so 2560 x 1440 at 0.5
        // counts as 1280 x 720.
        glm::vec2 layer;
        float inverse_scale;
        TopBar bar;
        // A bar in the way puts the column 6 px under its lower edge: 96 + 6 = 102. The usual 8
        // percent is 57.6 px on a height of 720, already clear of a bar ending at 50 (50 + 6 =
        // 56), and 86.4 px on 1080, clear of one ending at 78 (78 + 6 = 84) but not of one ending
        // at 96.
        ui::Val top;
    } cases[] = {
        {"the replay bar", {1280.0f, 720.0f}, 1.0f, TopBar{96.0f, 226.0f, 1054.0f},
         ui::px(102.0f)},
        {"a bar across the whole width", {1280.0f, 720.0f}, 1.0f, TopBar{96.0f}, ui::px(102.0f)},
        {"a narrow bar over the lines", {1280.0f, 720.0f}, 1.0f, TopBar{96.0f, 600.0f, 680.0f},
         ui::px(102.0f)},
        {"a bar ending above the column", {1280.0f, 720.0f}, 1.0f, TopBar{50.0f},
         ui::percent(8)},
        {"the replay bar on a window of scale 2", {2560.0f, 1440.0f}, 0.5f, TopBar{96.0f},
         ui::px(102.0f)},
        {"a taller screen's column already clear", {1920.0f, 1080.0f}, 1.0f, TopBar{78.0f},
         ui::percent(8)},
        {"a taller screen's column under the bar", {1920.0f, 1080.0f}, 1.0f, TopBar{96.0f},
         ui::px(102.0f)},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends the mutable access to the node before the world is changed and
            // the frame runs.
            ecs::Mut<ui::ComputedNode> laid_out = r.w.world().get_mut<ui::ComputedNode>(layer);
            laid_out->size = c.layer;
            // A node's position is its centre, so half the size puts the layer's corner at the
            // screen's origin.
            laid_out->position = c.layer / 2.0f;
            laid_out->inverse_scale_factor = c.inverse_scale;
        }
        r.w.world().insert_resource(c.bar);
        r.w.frame();
        EXPECT_EQ(top(), c.top) << c.what;
        // The bar hidden (idle, or a video being saved): the lines go back to their place.
        r.w.world().insert_resource(TopBar{});
        // Each case ends with the column back at 8 percent, so the next one cannot pass on a
        // position left by this one.
        r.w.frame();
        EXPECT_EQ(top(), ui::percent(8)) << c.what << ", the bar gone";
    }
}

}  // namespace
}  // namespace vornhall::play
