// A bout of fishing by the town's water through the whole client, against the scripted game
// server: the prompt, the cast, the bobber landing, the bite, the hook and the landing
// attempt as the server hears them, and the card with the catch; and another angler's line
// and catch in the town, seen but not heard.

#include <chrono>
#include <memory>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/fishing/bar.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/fishing/toast.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::fishing {
namespace {
namespace scripted_fishing_test {

using namespace std::chrono_literals;
using Mode = transform::Visibility::Mode;
namespace step = protocol::fishing;

// The whole client runs against the scripted server, and the tests steer it by key events and by
// waiting for a state to come. The input plugin is added on top so that keys can be pushed as
// pending events.
class ScriptedFishing : public ::testing::Test {
protected:
    ScriptedFishing()
        : c(*scripted::fishing_scenario(scripted::builtin_pack()).build(),
            [](ecs::App& made) { made.add_plugins(input::InputPlugin{}); }) {}

    void frame() { c.step(); }
    void press_jump() {
        // The press is taken by the frame run here; the release is only queued and goes into the
        // next frame, whoever runs it. The frames between two presses are therefore counted after
        // the first press's own frame.
        auto& pending = c.world().resource<input::PendingInput>().events;
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Space, {}, input::ButtonState::Pressed});
        frame();
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Space, {}, input::ButtonState::Released});
    }
    /// The fishing requests the server heard, in order.
    std::vector<protocol::FishingAction> heard() {
        std::vector<protocol::FishingAction> out;
        if (c.server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& h : c.server.newest()->run().log().heard) {
            // The log holds other requests too, so each entry passes two checks: that it is a
            // client message at all, and that this message is a fishing one.
            const auto* message = std::get_if<protocol::ClientMessage>(&h.request);
            const auto* fishing =
                message != nullptr ? std::get_if<protocol::client::Fishing>(message) : nullptr;
            if (fishing != nullptr) {
                out.push_back(fishing->action);
            }
        }
        return out;
    }
    template <class T>
    T& res() {
        return c.world().resource<T>();
    }
    // The first entity with the marker answers. With none at all the result is Visible, a value
    // the tests here do not expect, so a missing element fails them.
    template <class Marker>
    Mode mode_of() {
        for (const transform::Visibility& visibility :
             c.world().query<const transform::Visibility&, ecs::With<Marker>>()) {
            return visibility.mode;
        }
        return Mode::Visible;
    }

    online::test::ScriptedClient c;
};

TEST_F(ScriptedFishing, ABoutByTheWaterEndsWithACatchCard) {
    c.app.go(AppState::Lobby);
    // NOTE: the connect attempt runs on the network's own thread; wait for it in real time.
    ASSERT_TRUE(c.app.settle());
    // The wait also asks for water near the hero, as the prompt checked next belongs to it and not
    // to the town as such.
    ASSERT_TRUE(c.play_until(
        [&] { return c.app.state() == AppState::Town && res<ByTheWater>().water.has_value(); }));
    EXPECT_EQ(mode_of<FishPrompt>(), Mode::Inherited);

    // The same key casts, hooks and makes the landing attempt; which of them it does follows from
    // the state of the line.
    press_jump();
    ASSERT_NE(res<MyLine>().out(), nullptr);
    EXPECT_EQ(mode_of<FishPrompt>(), Mode::Hidden);
    // The bobber lands, then the fish bites.
    ASSERT_TRUE(c.play_until([&] {
        const line::Out* out = res<MyLine>().out();
        return out != nullptr && out->bite_at.has_value();
    }));
    EXPECT_TRUE(res<MyLine>().out()->landed);
    press_jump();
    EXPECT_EQ(mode_of<FishBar>(), Mode::Inherited);
    // Twenty frames and the frame of the next press make 21 since the hook. At 60 frames a second
    // that is 21 * 1000 / 60 = 350 ms, the time the landing attempt is expected to report below.
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    press_jump();
    EXPECT_TRUE(std::holds_alternative<line::Reeled>(res<MyLine>().state));
    ASSERT_TRUE(c.play_until([&] { return res<toast::Toast>().shown.has_value(); }, 30));
    EXPECT_TRUE(res<MyLine>().is_idle());
    const auto* caught = std::get_if<toast::card::Catch>(&res<toast::Toast>().shown->card);
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->name, "Barrens Carp");
    EXPECT_EQ(caught->grams, 1850u);
    EXPECT_EQ(mode_of<toast::Card>(), Mode::Inherited);

    const std::vector<protocol::FishingAction> requests = heard();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], protocol::FishingAction{step::Cast{0}});
    // Asserted before std::get, which throws on another kind of action. The hook was pressed in
    // the frame after the bite was seen, about 17 ms at 60 frames a second, hence the bound of 20.
    ASSERT_TRUE(std::holds_alternative<step::Hook>(requests[1]));
    EXPECT_LE(std::get<step::Hook>(requests[1]).millis, 20u);
    ASSERT_TRUE(std::holds_alternative<step::Land>(requests[2]));
    EXPECT_NEAR(std::get<step::Land>(requests[2]).millis, 21 * 1000 / 60, 2);
}

TEST(ScriptedTown, AnotherAnglersLineAndCatchAreSeenButNotHeard) {
    using Heard = vornhall::test::MessageLog<wc3::SoundCue>;
    // Sound cues are logged from the start and compared at the very end, so a cue from any step of
    // the other angler's bout is caught.
    online::test::ScriptedClient c(
        *scripted::town_scenario(scripted::builtin_pack()).build(), [](ecs::App& made) {
            made.add_plugins(input::InputPlugin{})
                .init_resource<Heard>()
                .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>);
        });
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    // Hero 3 casts by the water; its bobber is thrown and floats.
    const auto line_of_3 = [&] { return c.world().resource<Lines>().units.contains(3); };
    ASSERT_TRUE(c.play_until(line_of_3));
    const LineEntities line = c.world().resource<Lines>().units.at(3);
    const Bobber* bobber = c.world().get<Bobber>(line.bobber);
    ASSERT_NE(bobber, nullptr);
    EXPECT_FALSE(bobber->mine);
    // The scripted landing is in centimetres of map space, so it is divided by 100 and its y turns
    // into -z.
    EXPECT_FLOAT_EQ(bobber->target.x, scripted::angler_landing.first / 100.0f);
    EXPECT_FLOAT_EQ(bobber->target.z, -scripted::angler_landing.second / 100.0f);
    // It catches a Barrens Carp, which leaps into its hands.
    const auto leaping = [&] {
        for (const ecs::Name& name : c.world().query<const ecs::Name&, ecs::With<Leap>>()) {
            return name.value == "caught barrens_carp";
        }
        return false;
    };
    ASSERT_TRUE(c.play_until(leaping));
    EXPECT_FALSE(line_of_3());
    // The eating sound would come at the leap's end, so the sounds are judged only after no leap
    // is left.
    ASSERT_TRUE(c.play_until([&] { return c.world().query<const Leap&>().count() == 0; }, 60));

    const content::sounds::FishingSounds& fishing = c.world().resource<Sounds>().record->fishing;
    for (const wc3::SoundCue& cue : c.world().resource<Heard>().items) {
        // Other sounds may be in the log, so each cue is held against the fishing sounds instead
        // of asking for an empty log. A sound the record leaves unset is skipped, and the file is
        // turned into an asset path first because cue names have that form.
        for (const auto* sound :
             {&fishing.cast, &fishing.nibble, &fishing.bite, &fishing.escape, &fishing.eat}) {
            if (*sound) {
                EXPECT_NE(cue.name, wc3::to_asset_path((*sound)->file)) << "heard another's line";
            }
        }
    }
}

}  // namespace scripted_fishing_test
}  // namespace
}  // namespace vornhall::play::fishing
