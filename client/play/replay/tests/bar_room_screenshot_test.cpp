// The room the replay bar leaves to the parts under it: in a replay's preparation the ready
// notices stand centred below the bar, and the damage meter with its rows below the bar's
// left end, its frame clear of the bar's, from the very frame the bar shows again after
// hiding; and the same drawn for real under a display, compared with a reference picture and
// kept as "bar_room_screen.png" in the build folder for a look.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/hover/hover.hpp"
#include "client/play/input/cast_feedback.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/own_pets.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/replay/tests/replay_picture_fixture.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/settings/settings.hpp"
#include "client/play/shared.hpp"
#include "client/src/net/net_plugin.hpp"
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
    meter.last_tick = 300 + 30 * 61;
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

/// A replay's preparation at 1280 x 720 with the bar, three ready notices and the meter's
/// rows; with `art` the interface's art and a dark ground, to be drawn.
class BarRoomScene {
public:
    explicit BarRoomScene(bool art)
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
                  .init_resource<WorldCursor>();
              app.add_plugins(meter::MeterPlugin{}, ReadyPlugin{});
          }) {
        ui.net().clocks.monotonic = [this] { return now; };
        ui.net().session = session::new_session(net::new_connection().connection,
                                                std::make_shared<session::SessionContent>(), now);
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{1, std::nullopt, {}};
        ui.net().session->match.world = entry;
        ui.watching().playback.time = 20.0;
        ui.world().insert_resource(first_minute(*pack));
        for (const char* notice : {"You are ready", "Zed is ready", "Pim is ready"}) {
            push_notice(ui.world().resource<Notices>(), notice, now);
        }
    }

    /// What is under the bar's frame as laid out: the notice lines and the meter's frame;
    /// empty while the bar does not show.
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
        const ui::Rect meter = ui.rect(ui.only<meter::MeterPanel>());
        if (meter.min.y - 0.36f * 22.0f < bar->max.y) {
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
    // NOTE: the picture's tolerance would let a few lines of text slip under the bar.
    ASSERT_TRUE(scene.shown_bar());
    EXPECT_EQ(scene.shown_lines(), 3u);
    EXPECT_EQ(scene.under_the_bar(), std::vector<std::string>{});
    painter.expect_picture(scene.ui.world(), screen_size, "bar_room_screen.png",
                           "client/play/replay/tests/data/bar_room.png");
}

}  // namespace
}  // namespace vornhall::play::replay::test
