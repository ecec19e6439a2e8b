// The frame systems in a match: texts, bars, shields, presses, visibility, shades and pet bars
// as the frame chain writes them from the newest snapshot.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/frames/frame_presses.hpp"
#include "client/play/frames/frame_shades.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/ticks.hpp"
#include "tests/scripted_server/session_state.hpp"

namespace vornhall::play::test {
namespace {
namespace frame_systems_test {

using namespace subjects;
using ecs::Entity;

constexpr std::uint16_t stranger = 17;

/// A 2v2 around the hero (unit 1, a mage): an allied warrior (3), two enemy rogues (2, 5),
/// the hero's pet wolf (4) and the first enemy's pet imp (6).
class FramesInMatch : public ::testing::Test {
protected:
    void SetUp() override {
        MatchFixture& match = m.match;
        match.roster.units[0].name = "Ana";
        match.add_unit(units::ally, {2.0f, 0.0f}, 0, classes::warrior);
        match.roster.units.back().name = "Cy";
        match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::rogue);
        match.roster.units.back().name = "Bo";
        match.add_unit(5, {9.0f, 3.0f}, 1, classes::rogue);
        match.roster.units.back().name = "Di";
        match.add_pet(units::pet, {1.0f, 1.0f});
        match.roster.units.back().name = "Wolf";
        match.add_unit(6, {9.0f, 1.0f}, 1);
        match.roster.units.back().name = "Imp";
        match.roster.units.back().owner = protocol::RosterOwner{units::enemy, 0, false};
        dot = match.add_aura({content::checked_modifier::Periodic{30, 40.0f}});
        m.start();
    }
    void press(Entity entity, ui::PointerButton button) {
        m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{button}}, entity);
    }
    /// A child deep inside the frame of `subject`: presses reach the root from there.
    Entity inside(FrameSubject subject) { return m.of<FrameHealthText>(subject); }
    std::optional<std::uint16_t> targeted() { return m.world().resource<Target>().unit; }

    FramesMatch m;
    content::AuraId dot = 0;
};

TEST_F(FramesInMatch, HealthAndResourceTextsFollowTheSnapshot) {
    m.match.unit(units::me).health = 750;
    m.match.unit(units::me).resource = 12000;
    m.match.unit(units::enemy).target = units::me;
    m.match.add_unit(stranger, {5.0f, 5.0f}, 1);
    m.match.roster.units.pop_back();
    m.target(units::enemy);
    m.world().resource<Focus>().unit = stranger;
    m.frame();
    EXPECT_EQ(m.text_of<FrameHealthText>(player), "750 / 1000");
    EXPECT_EQ(m.text_of<FrameHealthText>(target_of_target), "75%");
    EXPECT_EQ(m.text_of<FrameName>(player), "Ana");
    EXPECT_EQ(m.text_of<FrameName>(target_of_target), "\u203a Ana");
    EXPECT_EQ(m.text_of<FrameName>(focus), "Focus: Unit 17");
    EXPECT_FLOAT_EQ(m.get<Smooth>(m.of<FrameHealth>(player)).target, 75.0f);

    m.match.unit(units::me).health = 0;
    m.frame();
    EXPECT_EQ(m.text_of<FrameHealthText>(player), "Dead");
    EXPECT_FLOAT_EQ(m.get<Smooth>(m.of<FrameResource>(player)).target, 0.0f)
        << "the dead have no mana";
    EXPECT_EQ(m.text_of<FrameResourceText>(player), "");
    EXPECT_EQ(m.get<ui::ImageNode>(m.of<FramePortrait>(player)).color,
              ui::srgba(0.35f, 0.35f, 0.35f, 1.0f));
}

TEST_F(FramesInMatch, ShieldSitsAfterHealthAndDoomedShareInsideIt) {
    protocol::UnitState& enemy = m.match.unit(units::enemy);
    enemy.health = 300;
    protocol::UnitAura shield;
    shield.sixth = 500;
    enemy.auras.push_back(shield);
    shield.sixth = 400;
    enemy.auras.push_back(shield);
    protocol::UnitAura burning;
    burning.aura = dot;
    burning.start = 1000;
    burning.fourth = 1000;
    burning.end = 1000 + content::tick_rate * 100;
    burning.eighth = 15;
    enemy.auras.push_back(burning);
    m.match.newest.tick = 1000;
    m.target(units::enemy);
    m.frame();
    const Entity fill = m.of<FrameHealth>(target);
    EXPECT_FLOAT_EQ(m.get<Smooth>(fill).target, 30.0f);
    for (Entity e : m.below<Shielded>(m.parent_of(fill))) {
        EXPECT_FLOAT_EQ(m.get<ui::Node>(e).left.value, 10.0f);
        EXPECT_FLOAT_EQ(m.width_of(e), 90.0f);
    }
    for (Entity e : m.below<Doomed>(fill)) {
        EXPECT_FLOAT_EQ(m.width_of(e), 100.0f) << "100 ticks of 15 take more than 300";
    }
}

TEST_F(FramesInMatch, AFrameThatChangesUnitJumpsInsteadOfEasing) {
    m.match.unit(units::enemy).health = 300;
    m.target(units::ally);
    m.frame();
    m.frame();
    m.target(units::enemy);
    m.frame();
    EXPECT_FLOAT_EQ(m.get<Smooth>(m.of<FrameHealth>(target)).current, 30.0f);

    m.match.unit(units::enemy).health = 900;
    m.frame();
    const float easing = m.get<Smooth>(m.of<FrameHealth>(target)).current;
    EXPECT_GT(easing, 30.0f);
    EXPECT_LT(easing, 90.0f) << "the same unit's bar eases";
}

TEST_F(FramesInMatch, PressesTargetInspectOrDoNothing) {
    std::vector<std::string> played;
    const auto press_heard = [&](FrameSubject subject, ui::PointerButton button) {
        auto& cues = m.world().resource<ecs::Messages<wc3::SoundCue>>();
        const std::uint64_t before = cues.next_id();
        press(inside(subject), button);
        const auto [older, newer] = cues.since(before);
        for (const wc3::SoundCue& cue : newer) {
            EXPECT_EQ(cue.channel, wc3::SoundChannel::Interface);
            EXPECT_FLOAT_EQ(cue.volume, 1.0f);
            played.push_back(cue.name);
        }
        EXPECT_TRUE(older.empty());
    };
    auto record = std::make_shared<content::sounds::ResolvedSounds>();
    record->click = "click";
    m.world().insert_resource(Sounds{record});
    press_heard(enemy(1), ui::PointerButton::Primary);
    EXPECT_EQ(m.world().resource<PressedFrame>().subject, enemy(1));
    EXPECT_EQ(targeted(), std::nullopt) << "applied at the start of the next frames run";
    m.frame();
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{5});
    EXPECT_EQ(m.world().resource<PressedFrame>().subject, std::nullopt);

    press_heard(party(0), ui::PointerButton::Secondary);
    m.frame();
    EXPECT_EQ(m.world().resource<Inspecting>().frame_request, party(0));
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{5}) << "inspecting does not target";

    press_heard(party(0), ui::PointerButton::Middle);
    m.frame();
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{5});
    EXPECT_EQ(played, (std::vector<std::string>{"click", "click"}))
        << "primary and secondary click, middle is silent";
}

TEST_F(FramesInMatch, PressesWaitForTheCameraAndTheWheel) {
    m.world().insert_resource(Orbit{});
    m.world().resource<Orbit>().right_drag = 3.0f;
    press(inside(enemy(0)), ui::PointerButton::Primary);
    m.frame();
    m.world().resource<Orbit>().right_drag.reset();
    m.frame();
    EXPECT_EQ(targeted(), std::nullopt) << "dropped while the camera turned, not applied later";

    CalloutWheel open;
    open.is_open = true;
    m.world().insert_resource(open);
    press(inside(enemy(0)), ui::PointerButton::Primary);
    m.frame();
    EXPECT_EQ(targeted(), std::nullopt);
    CalloutWheel releasing;
    releasing.holding_mouse = true;
    m.world().insert_resource(releasing);
    press(inside(enemy(0)), ui::PointerButton::Primary);
    m.frame();
    EXPECT_EQ(targeted(), std::nullopt) << "the wheel's release is still in use";
    m.world().insert_resource(CalloutWheel{});
    press(inside(enemy(0)), ui::PointerButton::Primary);
    m.frame();
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{units::enemy});
}

TEST_F(FramesInMatch, ADeadPlayersPartyPressSwitchesTheWatchedTeammate) {
    m.match.add_unit(7, {3.0f, 0.0f}, 0, classes::mage);
    m.match.unit(units::me).health = 0;
    m.world().insert_resource(Spectating{});
    m.world().resource<Spectating>().died_at = 1.0f;
    m.world().resource<Spectating>().watched = units::ally;
    m.frame();
    press(inside(party(1)), ui::PointerButton::Primary);
    m.frame();
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{7});
    EXPECT_EQ(m.world().resource<Spectating>().watched, std::optional<std::uint16_t>{7});
    press(inside(enemy(0)), ui::PointerButton::Primary);
    m.frame();
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{units::enemy});
    EXPECT_EQ(m.world().resource<Spectating>().watched, std::optional<std::uint16_t>{7})
        << "an arena frame only targets";
}

TEST_F(FramesInMatch, PetBarsShowNameAndTargetThePet) {
    m.frame();
    const Entity bar = m.of<PetBar>(enemy(0));
    EXPECT_FALSE(m.is_hidden(bar));
    EXPECT_TRUE(m.is_hidden(m.of<PetBar>(enemy(1)))) << "the second enemy has no pet";
    EXPECT_EQ(m.text_of<PetBarName>(enemy(0)), "Imp");
    press(bar, ui::PointerButton::Primary);
    EXPECT_EQ(targeted(), std::optional<std::uint16_t>{6});
    EXPECT_EQ(m.world().resource<PressedFrame>().subject, std::nullopt)
        << "the press stops at the pet bar";

    m.match.unit(6).health = 0;
    m.frame();
    EXPECT_EQ(m.text_of<PetBarName>(enemy(0)), "Imp (dead)");
    m.match.newest.units.erase(m.match.newest.units.begin() + 5);
    m.frame();
    EXPECT_TRUE(m.is_hidden(bar)) << "the pet left the snapshot";
}

TEST_F(FramesInMatch, PartyFramesLeaveWithTheirUnitStealthedEnemiesStay) {
    m.frame();
    EXPECT_FALSE(m.is_hidden(m.root_of(party(0))));
    EXPECT_FALSE(m.is_hidden(m.root_of(enemy(1))));
    EXPECT_TRUE(m.is_hidden(m.root_of(party(1)))) << "one teammate only";
    EXPECT_TRUE(m.is_hidden(m.root_of(target))) << "no target";
    auto& units = m.match.newest.units;
    std::erase_if(units, [](const protocol::UnitState& u) { return u.id == 3 || u.id == 5; });
    m.frame();
    EXPECT_TRUE(m.is_hidden(m.root_of(party(0))));
    EXPECT_FALSE(m.is_hidden(m.root_of(enemy(1)))) << "an enemy out of sight keeps its frame";
    EXPECT_EQ(m.text_of<FrameShadeLabel>(enemy(1)), "Stealth");
    const float early = m.get<FrameShade>(m.of<FrameShade>(enemy(1))).level;
    EXPECT_NEAR(early, 0.6f * (1.0f / 60.0f) / 0.4f, 1e-4f) << "eases up over 0.4 s";
    for (int i = 0; i < 30; ++i) {
        m.frame();
    }
    EXPECT_FLOAT_EQ(m.get<FrameShade>(m.of<FrameShade>(enemy(1))).level, 0.6f);
    EXPECT_EQ(m.get<ui::BackgroundColor>(m.of<FrameShade>(enemy(1))).color,
              ui::srgba(0.0f, 0.0f, 0.0f, 0.6f));
}

TEST_F(FramesInMatch, TargetingFlashesOnceAndRingsTheFrame) {
    m.frame();
    m.target(units::ally);
    m.frame(0.05);
    const Entity shade = m.of<FrameShade>(party(0));
    EXPECT_NEAR(m.get<FrameShade>(shade).flash, 1.0f - 0.05f / 0.15f, 1e-4f);
    EXPECT_FALSE(m.is_hidden(m.of<FrameRing>(party(0))));
    EXPECT_TRUE(m.is_hidden(m.of<FrameRing>(target))) << "the target frame never rings";
    m.frame(0.2);
    EXPECT_FLOAT_EQ(m.get<FrameShade>(shade).flash, 0.0f);
    m.frame();
    EXPECT_FLOAT_EQ(m.get<FrameShade>(shade).flash, 0.0f) << "no second flash";
}

TEST_F(FramesInMatch, CastLinksSkipTheOwnUnitWhilePlaying) {
    m.target(units::enemy);
    m.frame();
    EXPECT_EQ(m.get<CastOf>(m.of<FrameCast>(target)).unit,
              std::optional<std::uint16_t>{units::enemy});
    EXPECT_EQ(m.get<CastOf>(m.of<FrameCast>(player)).unit, std::nullopt);
    EXPECT_EQ(m.get<CastOf>(m.of<FrameCast>(party(0))).unit,
              std::optional<std::uint16_t>{units::ally});
}

TEST_F(FramesInMatch, ASecondIdenticalFrameChangesNothing) {
    m.target(units::enemy);
    m.match.unit(units::enemy).health = 400;
    for (int i = 0; i < 90; ++i) {
        m.frame();
    }
    const ecs::FrameWrites idle = ecs::count_idle_writes(m.app, 2);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

TEST(FrameSides, SpectatorsSeeTeamsPlayersSeeSides) {
    const session::GameSession watching =
        scripted::SessionState{}.watching().hero(1, 0, "Ana").hero(2, 1, "Bo").build();
    const FrameView spectator = frame_view(&watching, std::nullopt, std::nullopt);
    EXPECT_EQ(side_health_color(spectator, spectator.entry(1)), frame_colors::health_blue);
    EXPECT_EQ(side_health_color(spectator, spectator.entry(2)), frame_colors::health_red);
    EXPECT_EQ(side_health_color(spectator, nullptr), frame_colors::health_green);

    const session::GameSession playing =
        scripted::SessionState{}.playing(2).hero(1, 0, "Ana").hero(2, 1, "Bo").hero(3, 1, "Cy")
            .build();
    const FrameView player_view = frame_view(&playing, std::nullopt, std::nullopt);
    EXPECT_EQ(side_health_color(player_view, player_view.entry(1)), frame_colors::health_red);
    EXPECT_EQ(side_health_color(player_view, player_view.entry(3)), frame_colors::health_green);
    EXPECT_EQ(player_view.reference_team(), std::optional<std::uint8_t>{1});
    EXPECT_EQ(spectator.reference_team(), std::optional<std::uint8_t>{0});
}

}  // namespace frame_systems_test
}  // namespace
}  // namespace vornhall::play::test
