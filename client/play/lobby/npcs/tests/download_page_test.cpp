// The Download NPC's chatter on a manual clock, spoken through a real town NPC: its timing
// table, the ping line from the game session, a missing NPC and the restart after leaving the
// world.

#include "client/play/lobby/npcs/download_page.hpp"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/base/update_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/shared/town_npc.hpp"
#include "net/connection.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {
namespace download_page_test {

using namespace std::chrono_literals;
using ecs::Entity;

// The two general lines take turns, this one first. Which one comes next hangs on how many lines
// were said so far, ping lines included.
constexpr const char* lag_line =
    "Lag in the browser? The Windows app plays much smoother. Click me to get it!";
constexpr const char* psst_line =
    "Psst! The arena runs best in the Windows app. Click me for the download.";

struct Said {
    double at = 0;
    Entity npc;
    std::string text;
};

/// Every line an NPC said, with the time (resource).
struct SaidLines {
    std::vector<Said> lines;
};

// Runs in `Last`, so a line is noted in the frame it was said and with that frame's time.
void keep_said(ecs::Res<ecs::RealTime> clock, ecs::MessageReader<NpcSays> says,
               ecs::ResMut<SaidLines> said) {
    for (const NpcSays& line : says.read()) {
        said->lines.push_back({clock->elapsed_secs(), line.npc, line.text});
    }
}

/// A town NPC record of `role`.
TownNpc town_npc(content::scenery::NpcRole role) {
    TownNpc npc;
    npc.npc.role = role;
    npc.npc.name = "Gazlowe";
    return npc;
}

// Each test starts in the town with an offer, a Download NPC and no net state. Time moves only
// when a test advances the manual clock, so the waits are counted in frames and not in real
// seconds.
class DownloadChatter : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        add_app_states(app);
        app.add_plugins(DownloadPlugin{});
        app.insert_resource(base::DownloadOffer{"https://x.example/download/Vornhall.exe"})
            .init_resource<SaidLines>()
            .add_systems(ecs::Last, keep_said);
        // NOTE: another role first, so the chatter must look for the Download role itself.
        app.world().spawn(town_npc(content::scenery::NpcRole::Vendor));
        npc = app.world().spawn(town_npc(content::scenery::NpcRole::Download));
        // The clock isn't advanced for this update, so the town is entered at time zero of the
        // timetable.
        go(AppState::Town);
    }

    /// A game session whose measured round trip is `seconds`.
    void measure_round_trip(std::optional<double> seconds) {
        // The session is made by the first call only; later calls change just the measured value.
        // The transport's other ends are kept in the fixture, so they outlive this function.
        if (!app.world().has_resource<online::NetState>()) {
            online::NetState net = online::make_net_state(nullptr);
            net::NewConnection made = net::new_connection();
            ends = std::make_shared<net::TransportEnds>(std::move(made.ends));
            net.session = session::new_session(std::move(made.connection),
                                               online::test::test_content().session,
                                               net::Clock::now());
            app.insert_non_send_resource(std::move(net));
        }
        app.world().resource<online::NetState>().session->stats.rtt = seconds;
    }

    [[nodiscard]] std::vector<Said>& said() { return app.world().resource<SaidLines>().lines; }

    // Setting the next state only asks for the change; the update carries it out, so the caller
    // finds the new state entered.
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }

    /// Runs frames one second apart until `seconds` have passed.
    void run_for(int seconds) {
        // Steps of one second, not one long jump: each line gets a frame of its own near its due
        // time, and a recorded time can be late by up to one step.
        for (int i = 0; i < seconds; ++i) {
            clock->advance(1s);
            app.update();
        }
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    Entity npc;
    std::shared_ptr<net::TransportEnds> ends;
};

// The first line is due after 20 s and the next ones 120 s apart: 20, 140 and 260. The run of 265
// s passes the third and stops far short of a fourth at 380.
TEST_F(DownloadChatter, GeneralLinesAlternateOnTheirTimetable) {
    const double start = app.world().resource<ecs::RealTime>().elapsed_secs();
    run_for(20 + 120 + 120 + 5);
    ASSERT_EQ(said().size(), 3u);
    const std::pair<double, const char*> expected[] = {
        {20, lag_line}, {140, psst_line}, {260, lag_line}};
    for (std::size_t i = 0; i < 3; ++i) {
        // One frame step of 1 s, and a little for rounding.
        EXPECT_NEAR(said()[i].at - start, expected[i].first, 1.01) << i;
        EXPECT_EQ(said()[i].text, expected[i].second) << i;
        EXPECT_EQ(said()[i].npc, npc);
    }
    EXPECT_EQ(app.world().resource<play::Chatter>().lines, 3u);
}

// The limit is 150 ms and belongs to the ping line: 0.15 s gives it, 0.1499 s a general line. The
// number is rounded to whole milliseconds, so 0.4567 s reads 457.
TEST_F(DownloadChatter, HighRoundTripGivesThePingLineSoonerAgain) {
    measure_round_trip(0.15);
    run_for(21);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text,
              "150 ms ping? Ouch! The Windows app usually fixes browser lag. Click me to get it.");
    measure_round_trip(0.1499);
    // The wait follows the line last said, not the ping now measured: 45 s after a ping line,
    // although the round trip has dropped by then.
    run_for(45);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_NEAR(said()[1].at - said()[0].at, 45, 1e-6);
    EXPECT_EQ(said()[1].text, psst_line) << "the ping line counts as a line said";
    measure_round_trip(0.4567);
    // Exactly one more line in 120 s, although the ping is high again: the general line before it
    // brought back the long wait, as waits of 45 s would have given more.
    run_for(120);
    ASSERT_EQ(said().size(), 3u);
    EXPECT_EQ(said()[2].text,
              "457 ms ping? Ouch! The Windows app usually fixes browser lag. Click me to get it.");
}

// Without its speaker a due line is held back and not counted. It was due at 20 s, so after 60 s
// the first frame with a Download NPC says it, here only 100 ms later.
TEST_F(DownloadChatter, WaitsForTheDownloadNpc) {
    app.world().despawn(npc);
    run_for(60);
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(app.world().resource<play::Chatter>().lines, 0u);
    npc = app.world().spawn(town_npc(content::scenery::NpcRole::Download));
    clock->advance(100ms);
    app.update();
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text, lag_line);
    EXPECT_EQ(said()[0].npc, npc);
}

// A measured low round trip and a session with no measurement both count as no lag, so the general
// lines keep their turns.
TEST_F(DownloadChatter, AMeasuredLowRoundTripKeepsTheGeneralLines) {
    measure_round_trip(0.03);
    run_for(21);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text, lag_line);
    measure_round_trip(std::nullopt);
    run_for(120);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[1].text, psst_line) << "a session without a measurement";
}

// Leaving sets the chatter back to its default, so the 20 s wait and the order of the lines begin
// again: silent after 19 s, and after 21 s the first line, not the second.
TEST_F(DownloadChatter, LeavingTheWorldStartsOver) {
    run_for(21);
    ASSERT_EQ(said().size(), 1u);
    go(AppState::Lobby);
    EXPECT_EQ(app.world().resource<play::Chatter>(), play::Chatter{});
    go(AppState::Town);
    run_for(19);
    EXPECT_EQ(said().size(), 1u);
    run_for(2);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[1].text, lag_line);
}

// Two separate reasons for silence, each held for 30 s, longer than the first wait of 20 s: first
// the town without an offer, then an offer outside the town.
TEST_F(DownloadChatter, SilentWithoutAnOfferOrOutsideTheTown) {
    app.world().remove_resource<base::DownloadOffer>();
    run_for(30);
    app.insert_resource(base::DownloadOffer{"x"});
    go(AppState::Match);
    run_for(30);
    EXPECT_TRUE(said().empty());
}

// The last argument picks the side: true puts the text at the cell's end, as for the rating, false
// at its start, as for the name.
TEST(TableCell, FixedWidthCellWithShadowedText) {
    ecs::App app;
    ecs::World& world = app.world();
    const Entity row = world.spawn_empty();
    app.add_systems(ecs::Update, [row](ecs::Commands cmds) {
        spawn_table_cell(cmds, row, "1850", 13.0f, ui::hex(0xffd040), 64.0f, true);
        spawn_table_cell(cmds, row, "Kim", 13.0f, ui::hex(0xffffff), 120.0f, false);
    });
    // The cells are spawned through commands, so they exist only after this update.
    app.update();
    std::vector<std::pair<float, ui::JustifyContent>> cells;
    std::vector<std::string> texts;
    for (auto [node, pickable] : world.query<const ui::Node&, const ui::Pickable&>()) {
        EXPECT_EQ(pickable, ui::Pickable::ignore());
        // Only the cells have a width in pixels; other nodes the query meets are checked for
        // ignoring the pointer and otherwise passed over.
        if (node.width.kind == ui::ValKind::Px) {
            cells.emplace_back(node.width.value, node.justify_content);
        }
    }
    for (auto [text, font, color, shadow] :
         world.query<const ui::Text&, const ui::TextFont&, const ui::TextColor&,
                     const ui::TextShadow&>()) {
        texts.push_back(text.value);
        EXPECT_EQ(font.font_size, 13.0f);
        EXPECT_EQ(font.weight, ui::FontWeight::Normal);
        EXPECT_EQ(shadow, (ui::TextShadow{ui::Color(0.0f, 0.0f, 0.0f, 0.9f), glm::vec2(1.0f)}));
    }
    EXPECT_EQ(cells, (std::vector<std::pair<float, ui::JustifyContent>>{
                         {64.0f, ui::JustifyContent::End}, {120.0f, ui::JustifyContent::Start}}));
    // Sorted, so the check doesn't rest on the order in which the query gives the texts; digits
    // sort before letters.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"1850", "Kim"}));
}

}  // namespace download_page_test
}  // namespace
}  // namespace vornhall::play
