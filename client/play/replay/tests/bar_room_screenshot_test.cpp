// The room the replay bar leaves, drawn for real under a display: in a replay's preparation
// the ready notices stand centred below the bar, and the damage meter with its rows stands
// below the bar's left end, its frame clear of the bar's. Compared with a reference picture
// and kept as "bar_room_screen.png" in the build folder for a look.

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/play/hover/hover.hpp"
#include "client/play/input/cast_feedback.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/own_pets.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/replay/tests/replay_picture_fixture.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/settings/settings.hpp"
#include "client/play/shared.hpp"
#include "client/play/top_bar.hpp"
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

TEST(ReplayBarRoomScreenshot, TheReadyNoticesAndAMeterWithRowsStandBelowTheBar) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    ReplayPainter painter;
    ASSERT_TRUE(painter.open(&why)) << why;
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    ReplayUiApp ui(300.0, true, [&](ecs::App& app) {
        add_replay_art(app);
        // NOTE: spawned first, so it lies under every layer of the match.
        spawn_dark_ground(app.world());
        app.add_message<online::ServerEvent>()
            .insert_resource(Content{pack})
            .insert_resource(Settings{})
            .insert_resource(content::visuals::Visuals{})
            .init_resource<OwnPets>()
            .init_resource<Icons>()
            .init_resource<CastFeedback>()
            .init_resource<WorldCursor>();
        app.add_plugins(meter::MeterPlugin{}, ReadyPlugin{});
    });
    ecs::World& world = ui.world();
    const net::Clock::time_point now{std::chrono::seconds(100)};
    ui.net().clocks.monotonic = [now] { return now; };
    ui.net().session = session::new_session(net::new_connection().connection,
                                            std::make_shared<session::SessionContent>(), now);
    protocol::server::EnterWorld entry;
    entry.seat = protocol::HeroSeat{1, std::nullopt, {}};
    ui.net().session->match.world = entry;

    ui.watching().playback.time = 20.0;
    ui.watching().paused = true;
    world.insert_resource(first_minute(*pack));
    for (const char* notice : {"You are ready", "Zed is ready", "Pim is ready"}) {
        push_notice(world.resource<Notices>(), notice, now);
    }
    for (int i = 0; i < 6; ++i) {
        ui.step();
    }
    // NOTE: the picture's tolerance would let a few lines of text slip under the bar.
    const TopBar& bar = world.resource<TopBar>();
    ASSERT_GT(bar.bottom, 0.0f) << "the bar shows";
    int lines = 0;
    for (auto [line, text, laid_out] :
         world.query<const NoticeLine&, const ui::Text&, const ui::ComputedNode&>()) {
        if (text.value.empty()) {
            continue;
        }
        ++lines;
        EXPECT_GE(laid_out.rect().min.y, bar.bottom) << text.value;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_GE(ui.rect(ui.only<meter::MeterPanel>()).min.y - 0.36f * 22.0f, bar.bottom)
        << "the meter's frame below the bar's";
    painter.expect_picture(world, screen_size, "bar_room_screen.png",
                           "client/play/replay/tests/data/bar_room.png");
}

}  // namespace
}  // namespace vornhall::play::replay::test
