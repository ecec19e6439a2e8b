// The alert band through the whole app in a scripted arena match: a stun on the player's hero
// shows "Stunned" with the stun's icon and an emptying bar, and an interrupt that locks a
// school shows "Interrupted" with the interrupter's spell icon.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/control/control.hpp"
#include "client/play/net_content.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace scripted_control_test {

using namespace std::chrono_literals;
using online::test::NetApp;

constexpr std::uint16_t mage = 1;
constexpr std::uint16_t warrior = 2;

constexpr std::string_view storm_bolt_icon =
    "wow/interface/icons/warrior_talent_icon_stormbolt.blp";
constexpr std::string_view pummel_icon = "wow/interface/icons/inv_gauntlets_04.blp";
constexpr std::uint32_t storm_bolt_image = 21;
constexpr std::uint32_t pummel_image = 22;

/// A frost mage (the player) against a warrior who stuns the mage at tick 60 and pummels its
/// Frostbolt at tick 320, locking Frost for 4 s.
std::shared_ptr<const scripted::Scenario> bout() {
    const std::shared_ptr<const content::Pack>& pack = scripted::builtin_pack();
    const content::SpellId pummel = *content::find_spell_id(*pack, "warrior.pummel");
    scripted::ScenarioBuilder b(pack, "bout");
    b.arena("nagrand")
        .match(30)
        .hero({mage, 0, "mage", "frost", "Ana", false})
        .hero({warrior, 1, "warrior", "arms", "Bo", false})
        .play_as(mage)
        .aura(60, mage, "warrior.storm_bolt", warrior)
        .cast(300, mage, "mage.frostbolt", warrior)
        .emit(320, protocol::event::CasterEvent<2>{warrior, pummel, mage})
        .interrupt(320, mage, warrior, 120);
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> built =
        b.build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    return built ? *built : nullptr;
}

class ScriptedControl : public ::testing::Test {
protected:
    ScriptedControl()
        : server(bout()),
          app(online::test::test_account(), NetApp::default_options(), false, [](ecs::App& made) {
              auto icons = std::make_shared<toolkit::test::TableIcons>();
              icons->ready(storm_bolt_icon, storm_bolt_image);
              icons->ready(pummel_icon, pummel_image);
              made.add_plugins(input::InputPlugin{})
                  .insert_resource(net_content(*scripted::builtin_pack()))
                  .insert_resource(IconSource{icons});
          }) {
        app.net().connector = server.connector();
        // NOTE: the band's fades run on the real-time clock; frames here last 16 ms of it.
        toolkit::test::use_fixed_step(app.app(), std::chrono::milliseconds(16));
    }

    void frame() {
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
    }
    bool frames_until(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    template <class Marker, class C>
    [[nodiscard]] const C* part() {
        for (auto [marker, value] : app.app().world().query<const Marker&, const C&>()) {
            (void)marker;
            return &value;
        }
        return nullptr;
    }
    [[nodiscard]] std::string title() {
        const ui::Text* text = part<AlertTitle, ui::Text>();
        return text != nullptr ? text->value : "";
    }
    [[nodiscard]] bool is_shown() {
        const transform::Visibility* band = part<Alert, transform::Visibility>();
        return band != nullptr && band->mode != transform::Visibility::Mode::Hidden;
    }
    [[nodiscard]] float fill() { return part<AlertFill, ui::Node>()->width.value; }
    [[nodiscard]] std::optional<std::uint32_t> icon() {
        if (part<AlertIcon, ui::Node>()->display == ui::Display::None) {
            return std::nullopt;
        }
        return part<AlertIcon, ui::ImageNode>()->image.index;
    }

    scripted::LocalServer server;
    NetApp app;
};

TEST_F(ScriptedControl, AStunAndAnInterruptShowInTheAlertBand) {
    app.go(AppState::Lobby);
    // NOTE: the connect attempt runs on the network's own thread; wait for it in real time.
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(frames_until([&] { return app.state() == AppState::Match; }));
    EXPECT_FALSE(is_shown());

    ASSERT_TRUE(frames_until([&] { return is_shown() && title() == "Stunned"; }));
    EXPECT_EQ(icon(), std::optional(storm_bolt_image));
    const float early = fill();
    EXPECT_GT(early, 80.0f);
    frames_until([] { return false; }, 60);
    ASSERT_EQ(title(), "Stunned");
    EXPECT_LT(fill(), early - 15.0f);
    EXPECT_GT(fill(), 0.0f);

    // The stun ends and the band fades out.
    ASSERT_TRUE(frames_until([&] { return !is_shown(); }, 300));

    ASSERT_TRUE(frames_until([&] { return is_shown() && title() == "Interrupted"; }));
    EXPECT_EQ(icon(), std::optional(pummel_image));
    const ui::Text* detail = part<AlertDetail, ui::Text>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->value.starts_with("Frost spells locked · ")) << detail->value;
    EXPECT_EQ(app.app().world().resource<Lockouts>().schools[3]->spell,
              content::find_spell_id(*scripted::builtin_pack(), "warrior.pummel"));
    ASSERT_TRUE(frames_until([&] { return !is_shown(); }, 400));
}

}  // namespace scripted_control_test
}  // namespace
}  // namespace vornhall::play
