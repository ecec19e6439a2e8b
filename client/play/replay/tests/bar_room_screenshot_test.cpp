// The room the replay bar leaves to the parts under it: in a replay's preparation the ready
// notices stand centred below the bar, and the damage meter with its rows below the bar's
// left end, its frame clear of the bar's and of the teammates' frames beneath it, from the
// very frame the bar shows again after hiding, at every window size the interface is drawn
// at; and the same drawn for real under a display, compared with a reference picture and
// kept as "bar_room_screen.png" in the build folder for a look.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/online/net_plugin.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/frames/frame_body.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/replay/tests/replay_picture_fixture.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/own_pets.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "content/ticks.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::replay::test {
namespace {

constexpr glm::ivec2 screen_size{1280, 720};

/// The damage of a recorded hero's first minute: more abilities than the match's six rows.
meter::Meter first_minute(const content::Pack& pack) {
    const auto spell = [&](std::size_t i) { return content::SpellId(i % pack.spells.size()); };
    meter::Meter meter;
    meter.first_tick = 300;
    meter.last_tick = 300 + content::tick_rate * 61;
    meter.damage = {
        {"Attack", meter::MeterEntry{{}, 48200, 41, 9}},
        {pack.spells[spell(1)].name, meter::MeterEntry{{spell(1), std::nullopt}, 31050, 12, 4}},
        {pack.spells[spell(2)].name, meter::MeterEntry{{spell(2), std::nullopt}, 17400, 6, 1}},
        {pack.auras[0].name, meter::MeterEntry{{std::nullopt, content::AuraId{0}}, 9800, 0, 0}},
        {"Wolf: Attack", meter::MeterEntry{{}, 7300, 30, 3}},
        {pack.spells[spell(3)].name, meter::MeterEntry{{spell(3), std::nullopt}, 2100, 2, 2}},
        {pack.spells[spell(4)].name, meter::MeterEntry{{spell(4), std::nullopt}, 400, 1, 0}},
    };
    return meter;
}

/// The recorded hero (unit 1) and `teammates` heroes of its side, in the roster and in the
/// newest snapshot, so that as many teammates' frames show.
void seat_team(session::GameSession& session, const content::Pack& pack, std::size_t teammates) {
    static constexpr const char* names[] = {"Ana", "Aria", "Zed", "Pim", "Cy"};
    protocol::server::UnitRoster roster;
    protocol::Snapshot snapshot;
    snapshot.tick = 600;
    for (std::uint16_t unit = 1; unit <= 1 + teammates && unit <= 5; ++unit) {
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.class_id = content::ClassId(unit % pack.classes.size());
        entry.name = names[unit - 1];
        roster.units.push_back(entry);
        protocol::UnitState state;
        state.id = unit;
        state.health = 3600;
        state.max_health = 4800;
        snapshot.units.push_back(state);
    }
    session.match.roster = std::move(roster);
    session.match.snapshots.clear();
    session.match.snapshots.push(std::move(snapshot));
}

/// A replay's preparation at 1280 x 720 with the bar, three ready notices, the meter's rows
/// and the frames of `teammates` of the recorded hero; with `art` the interface's art and a
/// dark ground, to be drawn.
class BarRoomScene {
public:
    explicit BarRoomScene(bool art, std::size_t teammates = 4)
        : pack(scripted::builtin_pack()), ui(300.0, true, [this, art](ecs::App& app) {
              if (art) {
                  add_replay_art(app);
                  // NOTE: spawned first, so it lies under every layer of the match.
                  spawn_dark_ground(app.world());
              }
              app.add_message<online::ServerEvent>()
                  .insert_resource(Content{pack})
                  .insert_resource(Settings{})
                  .insert_resource(content::visuals::Visuals{})
                  .init_resource<OwnPets>()
                  .init_resource<Icons>()
                  .init_resource<CastFeedback>()
                  .init_resource<WorldCursor>()
                  .init_resource<Target>()
                  .init_resource<Focus>();
              app.add_plugins(meter::MeterPlugin{}, ReadyPlugin{}, FramesPlugin{});
          }) {
        ui.net().clocks.monotonic = [this] { return now; };
        ui.net().session = session::new_session(net::new_connection().connection,
                                                std::make_shared<session::SessionContent>(), now);
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{1, std::nullopt, {}};
        ui.net().session->match.world = entry;
        seat_team(*ui.net().session, *pack, teammates);
        ui.watching().playback.time = 20.0;
        ui.world().insert_resource(first_minute(*pack));
        for (const char* notice : {"You are ready", "Zed is ready", "Pim is ready"}) {
            push_notice(ui.world().resource<Notices>(), notice, now);
        }
    }

    /// The meter's frame as drawn.
    [[nodiscard]] ui::Rect meter_frame() {
        const ecs::Entity panel = ui.only<meter::MeterPanel>();
        const glm::vec2 centre = ui.world().get<ui::UiGlobalTransform>(panel)->translation;
        const glm::vec2 half = ui.world().get<ui::ComputedNode>(panel)->size * 0.5f;
        const float outset = 0.36f * 22.0f * scale();
        return ui::Rect{centre - half - outset, centre + half + outset};
    }
    /// Physical pixels per logical pixel of the interface (its art is drawn at that size).
    [[nodiscard]] float scale() {
        return ui.world().resource<ui::UiScale>().value *
               ui.world().resource<ui::UiSurface>().scale_factor;
    }
    /// The names of the teammates whose shown frame the meter's frame comes within 6 px of.
    [[nodiscard]] std::vector<std::string> teammates_under_the_meter() {
        std::vector<std::string> under;
        const ui::Rect meter = meter_frame();
        const float outset = 0.36f * body_sizes(FrameKind::Party).edge * scale();
        for (auto [entity, root, laid_out] :
             ui.world().query<ecs::Entity, const FrameRoot&, const ui::ComputedNode&>()) {
            if (root.subject.kind != FrameKind::Party || !laid_out.is_visible) {
                continue;
            }
            const ui::UiGlobalTransform& at = *ui.world().get<ui::UiGlobalTransform>(entity);
            const glm::vec2 centre = at.translation;
            // NOTE: a column short of room is drawn shrunk.
            const glm::vec2 half = ui.world().get<ui::ComputedNode>(entity)->size * 0.5f *
                                   glm::vec2(glm::length(at.x_axis), glm::length(at.y_axis));
            const ui::Rect frame{centre - half - outset, centre + half + outset};
            const bool is_near =
                meter.min.x < frame.max.x + 6.0f && frame.min.x < meter.max.x + 6.0f &&
                meter.min.y < frame.max.y + 6.0f && frame.min.y < meter.max.y + 6.0f;
            if (is_near) {
                under.push_back(
                    fmt::format("teammate {} at ({}, {})-({}, {}), the meter at "
                                "({}, {})-({}, {})",
                                root.subject.index, frame.min.x, frame.min.y, frame.max.x,
                                frame.max.y, meter.min.x, meter.min.y, meter.max.x, meter.max.y));
            }
        }
        return under;
    }
    [[nodiscard]] std::size_t shown_teammates() {
        std::size_t shown = 0;
        for (auto [root, laid_out] :
             ui.world().query<const FrameRoot&, const ui::ComputedNode&>()) {
            shown += root.subject.kind == FrameKind::Party && laid_out.is_visible ? 1 : 0;
        }
        return shown;
    }
    [[nodiscard]] std::size_t meter_rows() {
        return ui.world().children_of(ui.only<meter::MeterBody>()).size();
    }

    /// What is under the bar's frame as laid out: the notice lines and the meter's frame as
    /// drawn; empty while the bar does not show.
    [[nodiscard]] std::vector<std::string> under_the_bar() {
        std::vector<std::string> under;
        const std::optional<ui::Rect> bar = shown_bar();
        if (!bar) {
            return under;
        }
        for (auto [line, text, laid_out] :
             ui.world().query<const NoticeLine&, const ui::Text&, const ui::ComputedNode&>()) {
            if (!text.value.empty() && laid_out.rect().min.y < bar->max.y) {
                under.push_back(text.value);
            }
        }
        // NOTE: on a wide window the bar ends short of the meter, which then stays beside it.
        const ui::Rect meter = meter_frame();
        if (meter.min.y < bar->max.y && meter.min.x < bar->max.x && bar->min.x < meter.max.x) {
            under.push_back("the meter");
        }
        return under;
    }
    /// The bar's box with its frame while it shows, as laid out this frame.
    [[nodiscard]] std::optional<ui::Rect> shown_bar() {
        if (ui.world().get<transform::Visibility>(ui.only<BarRoot>())->mode ==
            transform::Visibility::Mode::Hidden) {
            return std::nullopt;
        }
        const ui::Rect panel = ui.rect(ui.only<BarPanel>());
        return ui::Rect{panel.min - 0.36f * 22.0f, panel.max + 0.36f * 22.0f};
    }
    [[nodiscard]] std::size_t shown_lines() {
        std::size_t shown = 0;
        for (auto [line, text] : ui.world().query<const NoticeLine&, const ui::Text&>()) {
            shown += text.value.empty() ? 0 : 1;
        }
        return shown;
    }

    net::Clock::time_point now{std::chrono::seconds(100)};
    std::shared_ptr<const content::Pack> pack;
    ReplayUiApp ui;
};

TEST(ReplayBarRoom, TheNoticesAndTheMeterStandBelowTheBarFromTheFrameItShows) {
    BarRoomScene scene(false);
    ReplayUiApp& ui = scene.ui;
    for (int i = 0; i < 3; ++i) {
        ui.step();
    }
    ASSERT_TRUE(scene.shown_bar());
    ASSERT_EQ(scene.shown_lines(), 3u);
    EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{});
    // Left idle, the bar hides; the first stir of the mouse brings it back.
    ui.step(std::chrono::milliseconds(2600));
    ui.step();
    ASSERT_FALSE(scene.shown_bar());
    EXPECT_EQ(ui.world().get<ui::Node>(ui.only<BannerColumn>())->top, ui::percent(8))
        << "the notices back in their place";
    ui.move_to({640.0f, 300.0f});
    ASSERT_TRUE(scene.shown_bar());
    EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{}) << "on the frame it shows";
}

TEST(ReplayBarRoom, AMeterPushedBelowTheBarKeepsClearOfTheTeammatesFramesAtEveryWindowSize) {
    // The interface's window sizes: the smallest, the pictures' and a full-HD screen.
    for (const glm::vec2 size :
         {glm::vec2(960.0f, 540.0f), glm::vec2(1280.0f, 720.0f), glm::vec2(1920.0f, 1080.0f)}) {
        for (const std::size_t teammates : {1u, 4u}) {
            for (const std::size_t entries : {0u, 1u, 7u}) {
                SCOPED_TRACE(fmt::format("{}x{}, {} teammates, {} entries", size.x, size.y,
                                         teammates, entries));
                BarRoomScene scene(false, teammates);
                ReplayUiApp& ui = scene.ui;
                ui.world().insert_resource(ui::UiSurface{size, 1.0f});
                // NOTE: the interface scale the client gives a window of this size.
                ui.world().insert_resource(ui::UiScale{window_fit(size)});
                meter::Meter meter = first_minute(*scene.pack);
                while (meter.damage.size() > entries) {
                    meter.damage.erase(meter.damage.begin());
                }
                meter.cleared = entries == 0;
                ui.world().insert_resource(std::move(meter));
                for (int i = 0; i < 3; ++i) {
                    ui.step();
                }
                ASSERT_EQ(scene.shown_teammates(), teammates);
                ASSERT_TRUE(scene.shown_bar());
                EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{});
                EXPECT_EQ(scene.teammates_under_the_meter(), std::vector<std::string>{});
                EXPECT_GE(scene.meter_rows(), 1u) << "the pushed meter keeps a row";
                // Idle, the bar hides and the meter stands at its place with all its rows; the
                // first stir brings the bar back.
                ui.step(std::chrono::milliseconds(2600));
                ui.step();
                ASSERT_FALSE(scene.shown_bar());
                EXPECT_EQ(scene.meter_rows(),
                          std::min<std::size_t>(std::max<std::size_t>(entries, 1), 6));
                EXPECT_EQ(scene.teammates_under_the_meter(), std::vector<std::string>{})
                    << "at its place";
                ui.move_to(size * 0.5f);
                ASSERT_TRUE(scene.shown_bar());
                EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{})
                    << "on the frame it shows";
                EXPECT_EQ(scene.teammates_under_the_meter(), std::vector<std::string>{})
                    << "on the frame it shows";
            }
        }
    }
}

TEST(ReplayBarRoomScreenshot, TheReadyNoticesAndAMeterWithRowsStandBelowTheBar) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    ReplayPainter painter;
    ASSERT_TRUE(painter.open(&why)) << why;
    BarRoomScene scene(true);
    scene.ui.watching().paused = true;
    for (int i = 0; i < 6; ++i) {
        scene.ui.step();
    }
    // NOTE: the picture's tolerance would let a few lines of text slip under the bar, or the
    // meter's last rows over the first teammate's frame; at 720 px high the pushed meter has
    // room for its largest row only.
    ASSERT_TRUE(scene.shown_bar());
    EXPECT_EQ(scene.shown_lines(), 3u);
    EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{});
    EXPECT_EQ(scene.shown_teammates(), 4u);
    EXPECT_EQ(scene.teammates_under_the_meter(), std::vector<std::string>{});
    painter.expect_picture(scene.ui.world(), screen_size, "bar_room_screen.png",
                           "client/play/replay/tests/data/bar_room.png");
}

}  // namespace
}  // namespace vornhall::play::replay::test
