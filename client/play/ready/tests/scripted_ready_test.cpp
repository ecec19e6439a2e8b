// The ready check and the combat recap through the whole client against the scripted arena:
// the player's hero stands by its team's ready button, the pointer goes over the button and a
// click sends the ready request; the server answers with every hero's readiness and the gates'
// tick, which the notices and the plates show. After the gates the hero takes a Frostbolt and
// dies, which freezes the recap with that blow, and is healed back to life, which clears it.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/death/recap.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/ready/tests/ready_fixture.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/pack.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {
namespace {

/// Ticks from the entry to the gates.
constexpr std::uint64_t preparation = 600;
/// Where the hero waits: 1.5 m west of its team's button at (4.485, -35.496).
constexpr sim::Vec2 by_the_button{3.0f, -35.5f};
constexpr glm::vec2 screen{1280.0f, 720.0f};

std::shared_ptr<const scripted::Scenario> ready_arena() {
    scripted::ScenarioBuilder b =
        scripted::arena_scenario(scripted::builtin_pack(), {.preparation = preparation});
    // NOTE: the stock fight hits the hero with a Frostbolt at G + 80.
    b.stand(1, by_the_button)
        .die(preparation + 85, 1, 3)
        .heal(preparation + 130, 2, 1, 4000, "priest.penance");
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        b.build();
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    return made ? *made : nullptr;
}

class ScriptedReady : public ::testing::Test {
protected:
    ScriptedReady()
        : c(ready_arena(), [](ecs::App& made) {
              made.add_plugins(input::InputPlugin{});
              made.insert_resource(ui::UiSurface{screen, 1.0f});
          }) {}

    ecs::World& world() { return c.world(); }
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// The ready buttons of the arena, as the arena's scenery marks them.
    void place_buttons() {
        const content::Pack& pack = *scripted::builtin_pack();
        const std::uint8_t map = world().resource<MatchMap>().index;
        ASSERT_LT(map, pack.maps.size());
        const std::vector<content::Vec2>& points = pack.maps[map].ready_buttons;
        ASSERT_EQ(points.size(), 2u);
        for (std::uint8_t team = 0; team < 2; ++team) {
            buttons.push_back(world().spawn(ReadyButton{"death", points[team], 0.0f, team}));
        }
    }
    /// Where the middle of `button` shows on the screen, if in front of the camera.
    std::optional<glm::vec2> on_screen(ecs::Entity button) {
        const ReadyButton& at = *world().get<ReadyButton>(button);
        for (auto [marker, placed, lens] :
             world()
                 .query<const WorldCamera&, const transform::Transform&, const render::Camera&>()) {
            return render::world_to_viewport(lens, placed.to_matrix(), glm::ivec2(screen),
                                             plan_to_world(at.point, at.elevation + 0.6f));
        }
        return std::nullopt;
    }
    std::size_t ready_requests() {
        std::size_t count = 0;
        for (const scripted::Heard& h : c.server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&h.request);
            count += message != nullptr && std::holds_alternative<protocol::client::Ready>(*message)
                         ? 1
                         : 0;
        }
        return count;
    }
    /// The hint of the plate over `button`, and whether the plate shows.
    std::pair<std::string, bool> plate_of(ecs::Entity button) {
        for (auto [root, plate, visibility] :
             world()
                 .query<ecs::Entity, const ready::ButtonPlate&, const transform::Visibility&>()) {
            if (plate.button != button) {
                continue;
            }
            std::string hint;
            for (const ecs::Entity part : world().children_of(root)) {
                if (world().has<ready::PlateHint>(part)) {
                    hint = world().get<ui::Text>(part)->value;
                }
            }
            return {hint, visibility.mode != transform::Visibility::Mode::Hidden};
        }
        return {"(no plate)", false};
    }
    const Recap& recap() { return world().resource<Recap>(); }

    online::test::ScriptedClient c;
    std::vector<ecs::Entity> buttons;
};

TEST_F(ScriptedReady, AClickByTheButtonReadiesTheHeroAndTheRecapFollowsItsDeath) {
    ASSERT_TRUE(c.enter_match());
    ASSERT_TRUE(c.play_until([&] {
        const auto& session = c.app.net().session;
        return session && session->match.roster && !session->match.snapshots.empty() &&
               session::local_unit_state(*session, c.app.now());
    }));
    place_buttons();
    c.step();
    EXPECT_EQ(plate_of(buttons[0]), (std::pair<std::string, bool>{"<Click when ready>", true}));
    EXPECT_FALSE(plate_of(buttons[1]).second) << "the other team's button";

    // The pointer over the own button until the hover takes it.
    ASSERT_TRUE(c.play_until(
        [&] {
            if (const std::optional<glm::vec2> at = on_screen(buttons[0])) {
                send(input::CursorMoved{*at});
            }
            return world().resource<Readiness>().hovered == buttons[0];
        },
        120));
    EXPECT_EQ(ready_requests(), 0u);
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    c.step();
    send(input::MouseButtonInput{input::mouse_buttons::left, false});
    c.step();

    ASSERT_TRUE(c.play_until([&] { return world().resource<Readiness>().everyone; }, 120));
    EXPECT_EQ(ready_requests(), 1u);
    EXPECT_EQ(world().resource<Readiness>().ready, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(world().resource<Readiness>().hovered, std::nullopt);
    const std::vector<std::string> lines = test::notice_texts(world());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Cleric is ready") << "the fifth notice pushed out the first";
    EXPECT_EQ(lines[1], "Bo is ready");
    EXPECT_EQ(lines[2], "Shade is ready");
    EXPECT_EQ(lines[3].rfind("Everyone is ready: the gates open in ", 0), 0u) << lines[3];
    EXPECT_EQ(plate_of(buttons[0]), (std::pair<std::string, bool>{"<Everyone is ready>", true}));

    ASSERT_TRUE(c.play_until([&] { return recap().frozen; }));
    ASSERT_FALSE(recap().lines.empty());
    EXPECT_EQ(recap().lines.back().text, "Frostbolt · Bo  -1,500");
    EXPECT_FALSE(plate_of(buttons[0]).second) << "the gates are open";
    for (int frame = 0; frame < 30; ++frame) {
        c.step();
        ASSERT_TRUE(recap().frozen) << "the death's own snapshot keeps it";
    }
    ASSERT_TRUE(c.play_until([&] { return !recap().frozen; }));
    EXPECT_TRUE(recap().lines.empty());
}

}  // namespace
}  // namespace vornhall::play
