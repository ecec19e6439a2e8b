// Bows and flinches in a whole scripted arena match, through the headless app over the
// socket-free outlet: the server's emote line makes the speaking priest bow, and the rogue's
// heavy melee hit flinches the player's hunter when the rogue's swing lands, not before.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "client/play/scene/scene.hpp"
#include "client/play/scene/tests/scripted_scene_match.hpp"
#include "client/play/unit_motion/flinch.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "content/pack/build.hpp"

namespace vornhall::play {
namespace {

constexpr std::uint16_t hunter = 1, priest = 2, rogue = 4;

TEST(BowFlinchMatch, AnEmoteLineBowsItsSpeakerAndAHeavyBlowFlinchesOnImpact) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    auto pack = std::make_shared<content::Pack>(std::move(*built));

    scripted::ArenaOptions options;
    options.preparation = 60;
    const std::uint64_t g = options.preparation;
    protocol::ChatLine bow_line;
    bow_line.channel = protocol::ChatChannel::Plain;
    bow_line.sender = "Priest";
    bow_line.speaker_unit = priest;
    bow_line.text = "bows";
    // NOTE: the hunter has 4800 health: a quarter of it flinches fully.
    const std::shared_ptr<const scripted::Scenario> scenario =
        *scripted::arena_scenario(pack, options)
             .send(20, protocol::ServerMessage{bow_line})
             .damage(g + 40, rogue, hunter, 1200, std::nullopt)
             .build();
    test::ScriptedSceneMatch match(pack, scenario);
    ASSERT_TRUE(match.enter());
    ecs::World& world = match.world();
    const auto units = [&]() -> UnitEntities& { return match.units(); };

    bool bowed = false;
    std::optional<int> swung_at;
    std::optional<int> flinched_at;
    while (match.frames++ < 3000 && match.app.state() == AppState::Match && !flinched_at) {
        match.step();
        if (units().units.empty()) {
            continue;
        }
        const ecs::Entity cleric = units().units.at(priest);
        if (const wc3::Gesture* bow = world.get<wc3::Gesture>(cleric); bow != nullptr && !bowed) {
            bowed = true;
            EXPECT_EQ(bow->pose, wc3::BOW);
            EXPECT_NE(world.get<wc3::Bend>(cleric), nullptr);
        }
        const Blows& blows = world.resource<Blows>();
        if (!swung_at && blows.at.contains(rogue)) {
            swung_at = match.frames;
            EXPECT_EQ(world.get<Flinch>(units().units.at(hunter)), nullptr)
                << "no flinch before the blow lands";
        }
        if (swung_at && world.get<Flinch>(units().units.at(hunter)) != nullptr) {
            flinched_at = match.frames;
            EXPECT_GT(world.get<Flinch>(units().units.at(hunter))->strength, 0.99f);
        }
    }
    EXPECT_TRUE(bowed) << "the priest bowed on its emote line";
    ASSERT_TRUE(swung_at.has_value()) << "the rogue's swing recorded its blow";
    ASSERT_TRUE(flinched_at.has_value()) << "the hunter flinched";
    // The blow lands 150 ms into the swing: nine frames of 1/60 s.
    EXPECT_NEAR(*flinched_at - *swung_at, 9, 1);
}

}  // namespace
}  // namespace vornhall::play
