// Trophy swimmers: the fish of a Legendary Well Fed aura circling its hero, kept in step with
// the newest snapshot of a scripted town, and its lap around the hero.

#include "client/play/fishing/trophy.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "client/play/overlays/trails.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::fishing::test {
namespace {
namespace trophy_test {

using namespace std::chrono_literals;
using transform::Transform;

/// The Legendary fish the town's heroes eat, and an Epic one.
constexpr std::string_view gnasher = "old_gnasher";
constexpr std::string_view king = "the_crater_king";
constexpr std::string_view epic = "abyssal_gulper";

std::string well_fed_of(std::string_view fish) {
    return std::string("zizor.well_fed_").append(fish);
}

TEST(TrophySwimmer, StartsAtTheGoldenAngleOfItsUnit) {
    EXPECT_FLOAT_EQ(swimmer_start_angle(1), 2.399963f);
    EXPECT_NEAR(swimmer_start_angle(3), 0.916703f, 1e-5f);
    EXPECT_NE(swimmer_start_angle(1), swimmer_start_angle(2));
    const glm::vec3 p = swimmer_circle_point(std::numbers::pi_v<float> / 4.0f);
    EXPECT_NEAR(p.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(p.y, 1.35f, 1e-6f) << "the top of its bob, an eighth of a lap on";
    EXPECT_NEAR(p.z, std::sqrt(0.5f), 1e-6f);
}

TEST(TrophySwimmer, GoesAQuarterLapIn0875SecondsAndIsHomeAfter35) {
    FishingApp f([](ecs::App& app) { app.add_plugins(transform::TransformPlugin{}); });
    f.enter_town();
    const glm::vec3 hero{3.0f, 0.5f, -7.0f};
    f.angler(5, hero);
    f.frame_until(1s);
    const float a0 = swimmer_start_angle(5);
    const ecs::Entity swimmer =
        f.world().spawn(Transform::from_xyz(0.0f, 0.0f, 0.0f), Swimmer{a0, f.seconds(), 5});
    const auto at = [&] { return f.world().get<Transform>(swimmer)->translation - hero; };

    f.frame(250ms);
    f.frame(250ms);
    f.frame(250ms);
    f.frame(125ms);
    const glm::vec3 quarter = swimmer_circle_point(a0 + std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(glm::distance(at(), quarter), 0.0f, 1e-5f);
    // Turned along the circle: its +x follows the way it goes round.
    const glm::vec3 heading = f.world().get<Transform>(swimmer)->rotation * glm::vec3(1, 0, 0);
    const glm::vec3 ahead = swimmer_circle_point(a0 + std::numbers::pi_v<float> / 2.0f + 0.02f);
    EXPECT_GT(glm::dot(heading, glm::normalize(ahead - quarter)), 0.999f);
    EXPECT_EQ(f.world().get<Transform>(swimmer)->scale, glm::vec3(1.0f)) << "scale untouched";

    f.frame_until(4500ms);
    EXPECT_NEAR(glm::distance(at(), swimmer_circle_point(a0)), 0.0f, 1e-4f);
}

/// The scripted town with its heroes well fed: 1 on Old Gnasher, 3 on the Crater King (whose
/// aura lasts `king_ticks` here), 2 on an Epic fish.
class TrophyTown : public ::testing::Test {
protected:
    explicit TrophyTown(std::uint32_t king_ticks = 150) : c(scenario(king_ticks), add_input) {}

    static std::shared_ptr<const scripted::Scenario> scenario(std::uint32_t king_ticks) {
        // NOTE: a pack of its own (packs are not copied), the same ids as the client's.
        content::Pack pack = std::move(*content::assemble_builtin_content());
        const content::AuraId aura = *content::find_aura_by_name(pack, well_fed_of(king));
        pack.auras[aura].duration = king_ticks;
        scripted::ScenarioBuilder b =
            scripted::town_scenario(std::make_shared<const content::Pack>(std::move(pack)));
        b.aura(10, 1, well_fed_of(gnasher), 1).aura(10, 3, well_fed_of(king), 3);
        b.aura(10, 2, well_fed_of(epic), 2);
        return *b.build();
    }
    static void add_input(ecs::App& made) { made.add_plugins(input::InputPlugin{}); }

    /// Plays into the town until every hero is shown and its auras are in the snapshots.
    void enter() {
        c.app.go(AppState::Lobby);
        ASSERT_TRUE(c.app.settle());
        ASSERT_TRUE(c.play_until([&] {
            return c.app.state() == AppState::Town && units().size() >= 3 && !swimmers().empty();
        }));
    }
    const std::unordered_map<std::uint16_t, ecs::Entity>& units() {
        return c.world().resource<UnitEntities>().units;
    }
    /// Each swimmer's entity by the unit it circles.
    std::map<std::uint16_t, ecs::Entity> swimmers() {
        std::map<std::uint16_t, ecs::Entity> out;
        for (auto [entity, swimmer] : c.world().query<ecs::Entity, const Swimmer&>()) {
            EXPECT_FALSE(out.contains(swimmer.owner)) << "one swimmer a hero";
            out[swimmer.owner] = entity;
        }
        return out;
    }
    /// Whether the newest snapshot gives `unit` the King's aura.
    bool wears_the_king(std::uint16_t unit) {
        const session::GameSession* live = online::live_session(c.app.net());
        if (live == nullptr || live->match.snapshots.empty()) {
            return false;
        }
        const protocol::UnitState* state =
            protocol::find_snapshot_unit(live->match.snapshots.back(), unit);
        const content::AuraId aura =
            *content::find_aura_by_name(*scripted::builtin_pack(), well_fed_of(king));
        return state != nullptr &&
               std::any_of(state->auras.begin(), state->auras.end(),
                           [&](const protocol::UnitAura& a) { return a.aura == aura; });
    }

    online::test::ScriptedClient c;
};

TEST_F(TrophyTown, EachLegendaryHeroIsCircledByItsFish) {
    enter();
    ASSERT_TRUE(c.play_until([&] { return swimmers().size() == 2; }, 10));
    const std::map<std::uint16_t, ecs::Entity> shown = swimmers();
    ASSERT_TRUE(shown.contains(1));
    ASSERT_TRUE(shown.contains(3));
    EXPECT_FALSE(shown.contains(2)) << "an Epic fish gives none";

    const content::fishing::FishContent& stock = *c.world().resource<FishStock>().content;
    const content::fishing::Fish& fish = *content::fishing::fish_by_id(stock, gnasher);
    const content::fishing::Family& family = *content::fishing::family_by_id(stock, fish.family);
    const ecs::World& w = c.world();
    const ecs::Entity one = shown.at(1);
    EXPECT_EQ(w.get<ecs::Name>(one)->value, "old_gnasher swimming");
    EXPECT_EQ(w.get<ecs::Name>(shown.at(3))->value, "the_crater_king swimming");
    EXPECT_EQ(w.get<wc3::Wc3Model>(one)->path, family.model);
    EXPECT_EQ(w.get<wc3::Tint>(one)->color, glm::vec3(fish.tint.r, fish.tint.g, fish.tint.b));
    EXPECT_FLOAT_EQ(w.get<Transform>(one)->scale.x, family.scale * swimmer_growth);
    EXPECT_TRUE(w.has<wc3::Silent>(one));
    EXPECT_EQ(w.get<trails::Trail>(one)->color, trails::swimmer_color);
    EXPECT_EQ(*w.get<trails::PuffStyle>(one), trails::swimmer_puffs);
    EXPECT_FLOAT_EQ(w.get<Swimmer>(one)->start_angle, 2.399963f);
    EXPECT_NEAR(w.get<Swimmer>(shown.at(3))->start_angle, 0.916703f, 1e-5f);

    // It circles its own hero, 1 m out.
    c.step();
    const glm::vec3 hero = w.get<Transform>(units().at(1))->translation;
    const glm::vec3 at = w.get<Transform>(one)->translation - hero;
    EXPECT_NEAR(std::hypot(at.x, at.z), 1.0f, 1e-4f);
}

TEST_F(TrophyTown, TheSwimmerGoesWithTheAuraAndWhileItsHeroIsHidden) {
    enter();
    ASSERT_TRUE(c.play_until([&] { return swimmers().contains(3); }, 10));
    // Hidden (as a stealthed hero out of sight is), the hero loses its swimmer; seen again, it
    // gets a new one.
    const ecs::Entity hero = units().at(3);
    const ecs::Entity first = swimmers().at(3);
    // NOTE: the headless client propagates no visibility; the hero is hidden as propagation
    // would leave it.
    c.world().get_mut<transform::Visibility>(hero)->mode = transform::Visibility::Mode::Hidden;
    c.world().get_mut<transform::InheritedVisibility>(hero)->visible = false;
    ASSERT_TRUE(c.play_until([&] { return !swimmers().contains(3); }, 5));
    EXPECT_FALSE(c.world().is_alive(first));
    c.world().get_mut<transform::Visibility>(hero)->mode = transform::Visibility::Mode::Inherited;
    c.world().get_mut<transform::InheritedVisibility>(hero)->visible = true;
    ASSERT_TRUE(c.play_until([&] { return swimmers().contains(3); }, 5));
    EXPECT_NE(swimmers().at(3), first);

    // The King's aura of hero 3 runs out: the swimmer goes in the frame the snapshot drops it.
    const ecs::Entity second = swimmers().at(3);
    ASSERT_TRUE(c.play_until([&] { return !wears_the_king(3); }));
    EXPECT_FALSE(c.world().is_alive(second));
    EXPECT_FALSE(swimmers().contains(3));
    EXPECT_TRUE(swimmers().contains(1)) << "hero 1's aura lasts";
}

}  // namespace trophy_test
}  // namespace
}  // namespace vornhall::play::fishing::test
