// The fishing spot by the water, the hero's facing while a line is out, the prompt naming the
// fishing key, and the plugin's resources starting each visit to the world afresh.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::play::fishing::test {
namespace {

using Mode = transform::Visibility::Mode;
namespace step = protocol::fishing;

/// Two waters on the town's map whose distances come out exact: A at (0, 10) and B at (0, 15),
/// both of radius 2.
std::vector<content::ConvexShape> two_waters() {
    return {content::make_circle({0.0f, 10.0f}, 2.0f), content::make_circle({0.0f, 15.0f}, 2.0f)};
}

std::string prompt_text(FishingApp& f) {
    return f.world().get<ui::Text>(f.first<FishPrompt>())->value;
}

TEST(FishingSpot, FindsTheFirstWaterWithinThreeMetres) {
    struct Case {
        const char* name;
        content::Vec2 at;
        std::optional<std::size_t> water;
    };
    const Case cases[] = {
        {"exactly 3 m from A's edge", {0.0f, 5.0f}, 0},
        {"3.1 m from A's edge", {0.0f, 4.9f}, std::nullopt},
        {"inside A", {0.0f, 10.0f}, 0},
        {"within reach of both: the first", {0.0f, 12.5f}, 0},
        {"inside B, out of A's reach", {0.0f, 16.0f}, 1},
        {"far from both", {10.0f, -10.0f}, std::nullopt},
    };
    FishingApp f;
    f.use_waters(two_waters());
    f.enter_town();
    f.seat({10.0f, -10.0f});
    for (const Case& c : cases) {
        f.stand(c.at);
        f.frame();
        EXPECT_EQ(f.res<ByTheWater>().water, c.water) << c.name;
    }
}

TEST(FishingSpot, NoMapSessionOrHeroMeansNoWaterAndNoPrompt) {
    FishingApp f;
    f.enter_town();
    f.seat({2.41f, 18.9f});
    f.frame();
    ASSERT_EQ(f.res<ByTheWater>().water, std::optional<std::size_t>(0));
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Inherited);

    // No map shown.
    f.res<MatchMap>().index = MatchMap::none;
    f.frame();
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);

    // A map index past the pack's maps counts as none, with one warning.
    ecs::LogCapture log;
    f.res<MatchMap>().index = 9;
    f.frame();
    f.frame();
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);
    EXPECT_EQ(log.count("no arena map 9"), 1) << log.text();

    // No hero: a session watching from the stands.
    f.res<MatchMap>().index = *content::zizor_map_by_file_name("town");
    f.net().session->match.world->seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
    f.frame();
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);

    // No session.
    f.disconnect();
    f.frame();
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
}

TEST(FishingSpot, IdleFramesWriteNothing) {
    FishingApp f;
    f.enter_town();
    f.seat({2.41f, 18.9f});
    f.frame();
    // The hero shuffles about within reach of the water: nothing changes, nothing is written.
    for (int i = 0; i < 10; ++i) {
        f.stand({2.41f + 0.01f * static_cast<float>(i), 18.9f});
        const ecs::FrameWrites writes = ecs::count_idle_writes(f.app());
        EXPECT_EQ(writes.total, 0u) << writes.describe();
    }
}

TEST(FishingPrompt, NamesTheJumpKeyAndFollowsARebinding) {
    FishingApp f;
    f.enter_town();
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    f.seat({2.41f, 18.9f});
    f.frame();
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Inherited);
    EXPECT_EQ(prompt_text(f), "Press [Space] to fish");

    f.res<Settings>().keys.jump = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    f.frame();
    EXPECT_EQ(prompt_text(f), "Press [Q] to fish");
}

TEST(FishingPrompt, HidesWhileTheLineIsOutReeledOrFlashing) {
    FishingApp f;
    f.enter_town();
    f.seat({2.41f, 18.9f});
    f.frame();
    ASSERT_EQ(f.mode_of<FishPrompt>(), Mode::Inherited);

    // A cast hides it in the frame of the press.
    f.press_jump();
    ASSERT_NE(f.out(), nullptr);
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    f.step(step::Landed{241, 2100});
    f.step(bite());
    f.press_jump();
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    // The attempt: reeled in, the flash starts.
    f.frame(500ms);
    f.press_jump();
    ASSERT_TRUE(std::holds_alternative<line::Reeled>(f.line().state));
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    // The catch idles the line at once, but the flash still holds the prompt back.
    f.step(step::Caught{"barrens_carp", 1200});
    ASSERT_TRUE(f.line().is_idle());
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    f.frame(450ms);
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Inherited);
}

TEST(FishingFacing, FollowsTheLineAndClearsWhenItLeavesOut) {
    FishingApp f;
    f.enter_town();
    f.seat({2.41f, 18.9f});
    f.frame();
    EXPECT_FALSE(f.res<FacingTheWater>().direction);
    f.press_jump();
    // Toward the water's centre, straight north of the hero.
    ASSERT_TRUE(f.res<FacingTheWater>().direction);
    EXPECT_FLOAT_EQ(f.res<FacingTheWater>().direction->x, 0.0f);
    EXPECT_FLOAT_EQ(f.res<FacingTheWater>().direction->y, 1.0f);
    // Then toward the bobber, 3 m east and 4 m north of the cast.
    f.step(step::Landed{541, 2290});
    ASSERT_TRUE(f.res<FacingTheWater>().direction);
    EXPECT_NEAR(f.res<FacingTheWater>().direction->x, 0.6f, 1e-4f);
    EXPECT_NEAR(f.res<FacingTheWater>().direction->y, 0.8f, 1e-4f);
    // Striking before a bite reels the line in: no facing any more.
    f.press_jump();
    EXPECT_FALSE(f.res<FacingTheWater>().direction);
}

TEST(FishingPlugin, LeavingTheWorldResetsEverythingAndReturningSpawnsAFreshPrompt) {
    FishingApp f;
    f.enter_town();
    f.seat({2.41f, 18.9f});
    f.frame();
    f.press_jump();
    f.step(step::Landed{241, 2100});
    f.press_jump();
    ASSERT_TRUE(f.res<Spooked>().is_spooked);
    f.res<Haul>().catches.emplace();
    f.res<Haul>().requested = true;
    const ecs::Entity prompt = f.first<FishPrompt>();
    const std::size_t requests = f.heard().size();

    f.leave_world();
    EXPECT_TRUE(f.line().is_idle());
    EXPECT_FALSE(f.res<Spooked>().is_spooked);
    EXPECT_EQ(f.res<ByTheWater>().water, std::nullopt);
    EXPECT_FALSE(f.res<FacingTheWater>().direction);
    EXPECT_FALSE(f.res<Haul>().catches);
    EXPECT_FALSE(f.res<Haul>().requested);
    EXPECT_FALSE(f.world().is_alive(prompt));
    EXPECT_EQ(f.first<FishPrompt>(), ecs::Entity::null());
    // Leaving never sends a cancel.
    EXPECT_EQ(f.heard().size(), requests);

    // NOTE: the world's map is named by the server after the entry.
    f.res<MatchMap>().index = MatchMap::none;
    f.go(AppState::Town);
    ASSERT_NE(f.first<FishPrompt>(), ecs::Entity::null());
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Hidden);
    f.res<MatchMap>().index = *content::zizor_map_by_file_name("town");
    f.frame();
    EXPECT_EQ(f.mode_of<FishPrompt>(), Mode::Inherited);
}

TEST(FishingPlugin, ReadsTheBuiltInFish) {
    FishingApp f;
    ASSERT_TRUE(f.res<FishStock>().content.has_value());
    EXPECT_NE(content::fishing::fish_by_id(*f.res<FishStock>().content, "the_crater_king"),
              nullptr);
}

}  // namespace
}  // namespace vornhall::play::fishing::test
