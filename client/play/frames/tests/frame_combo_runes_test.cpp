// The frames' combo-point pips and rune rows: which points count, how a gained pip pops, the
// pulse at five points, the fade and the row that hides after it; the runes' colours or
// textures, their sweeps and the row that hides without runes.

#include <algorithm>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/frames/frame_combo_runes.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {
namespace {
namespace frame_combo_runes_test {

using namespace subjects;
using ecs::Entity;

// Points show when there is a target and they either lie on it or the hero has an aura that
// carries them. Without a target even carried points give 0.
TEST(ShownComboPoints, CountOnTheTargetOrAnywhereWhileCarried) {
    content::Pack pack;
    // Aura ids index this list, so id 0 is an aura without modifiers and id 1 the one that carries
    // points.
    pack.auras.resize(2);
    const content::AuraId carries = 1;
    pack.auras[carries].modifiers.push_back(content::checked_modifier::CarriesPoints{});
    protocol::Snapshot newest;
    newest.units.resize(1);
    newest.units[0].id = units::me;
    newest.own = protocol::OwnState{};
    newest.own->fourteenth = protocol::OwnExtra{units::enemy, 3};
    struct Case {
        const char* what;
        std::optional<std::uint16_t> target;
        bool is_carried;
        std::uint8_t shown;
    };
    const Case cases[] = {
        {"points on the target", units::enemy, false, 3},
        {"points on another unit", units::ally, false, 0},
        {"carried to another unit", units::ally, true, 3},
        {"no target", std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        // The snapshot is reused, so the auras are rebuilt for each case. The plain aura comes
        // first to show that the carrying one is found further down the list as well.
        newest.units[0].auras.clear();
        protocol::UnitAura plain;
        newest.units[0].auras.push_back(plain);
        if (c.is_carried) {
            protocol::UnitAura carried;
            carried.aura = carries;
            newest.units[0].auras.push_back(carried);
        }
        EXPECT_EQ(shown_combo_points(pack, newest, units::me, c.target, nullptr), c.shown)
            << c.what;
    }
    // The aura from an earlier case plays no part here: the hero has no aura that carries points
    // after the last case's set-up unless that case added it, and without a points record the
    // answer is 0 either way.
    newest.own->fourteenth.reset();
    EXPECT_EQ(shown_combo_points(pack, newest, units::me, units::enemy, nullptr), 0)
        << "no points at all";
}

/// The hero (a rogue) with an enemy knight (unit 2) as target.
class ComboAndRunes : public ::testing::Test {
protected:
    ComboAndRunes() : m(classes::rogue) {}

    // The knight's class gets rune rules with a refresh of 300 ticks, the length the sweeps are
    // measured against. The rogue gets none, so the hero's own rune row must stay away.
    void SetUp() override {
        m.match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::knight);
        m.match.pack.classes[classes::knight].runes =
            std::pair<content::Ticks, content::Ticks>{300, 0};
    }
    // Replaces the whole record, so the points lie on the enemy again whatever a test set before.
    // The frames show the change after the next m.frame().
    void points(std::uint8_t count) {
        m.match.own().fourteenth = protocol::OwnExtra{units::enemy, count};
    }
    // Searches by the marker's index, as query order says nothing about a pip's place in the row.
    // Gives the null entity if no pip has that index.
    Entity pip(std::size_t index) {
        for (auto [entity, marker] : m.world().query<Entity, const ComboPip&>()) {
            if (marker.index == index) {
                return entity;
            }
        }
        return Entity::null();
    }
    float scale_of(std::size_t index) { return m.get<ui::UiTransform>(pip(index)).scale.x; }
    float fill_of(std::size_t index) { return m.get<PipGlow>(pip(index)).fill; }
    bool is_row_hidden() { return m.is_hidden(m.all_with<ComboRow>().front()); }
    // The subject is compared too, because the player and target frames each have a rune row with
    // the same indices.
    template <class Marker>
    Entity rune(FrameSubject subject, std::size_t index) {
        for (auto [entity, marker] : m.world().query<Entity, const Marker&>()) {
            if (marker.subject == subject && marker.index == index) {
                return entity;
            }
        }
        return Entity::null();
    }
    // The server tick with its fraction, which the sweep test needs to work out the same share
    // left as the frame does.
    double now() { return session::server_tick_now(*m.net().session, m.match.now).second; }

    FramesMatch m;
};

TEST_F(ComboAndRunes, AGainedPipPopsAloneAndSpentPipsFadeBeforeTheRowHides) {
    points(2);
    m.start();
    m.target(units::enemy);
    // The first frame takes in the snapshot and target without passing time; the half second after
    // it lets the first two pips finish their pop.
    m.frame(0.0);
    m.frame(0.5);
    EXPECT_FALSE(is_row_hidden());
    EXPECT_FLOAT_EQ(scale_of(1), 1.0f) << "the pop is over";

    points(3);
    m.frame(0.0);
    // The pop starts at 1.4 and falls evenly to 1 in 0.12 s, so after 0.06 s it stands at 1.2.
    EXPECT_FLOAT_EQ(scale_of(2), 1.4f);
    EXPECT_FLOAT_EQ(scale_of(0), 1.0f) << "lit pips do not pop again";
    EXPECT_FLOAT_EQ(scale_of(1), 1.0f);
    m.frame(0.06);
    EXPECT_NEAR(scale_of(2), 1.2f, 1e-4f);
    m.frame(0.06);
    EXPECT_NEAR(scale_of(2), 1.0f, 1e-4f);
    EXPECT_EQ(m.get<ui::BackgroundColor>(pip(2)).color, combo_look::plain_lit)
        << "without the knob a lit pip is plain red";
    EXPECT_EQ(m.get<ui::BackgroundColor>(pip(3)).color, combo_look::plain_unlit);

    points(0);
    // Half the fill is gone after 0.1 s, so the whole fade takes 0.2 s. The next step of 0.11 s
    // goes past that end, and the row may hide.
    m.frame(0.1);
    EXPECT_NEAR(fill_of(0), 0.5f, 1e-4f);
    EXPECT_FALSE(is_row_hidden()) << "the row waits for the fade";
    // A fading pip blends its two colours by its fill, so at 0.5 each channel, alpha included,
    // lies halfway.
    const ui::Color half = (combo_look::plain_unlit + combo_look::plain_lit) * 0.5f;
    const ui::Color shown = m.get<ui::BackgroundColor>(pip(0)).color;
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(shown[channel], half[channel], 1e-4f);
    }
    m.frame(0.11);
    EXPECT_FLOAT_EQ(fill_of(0), 0.0f);
    EXPECT_TRUE(is_row_hidden());
}

TEST_F(ComboAndRunes, FivePointsPulseTheLitPipsAndOnlyThen) {
    points(4);
    m.start();
    m.target(units::enemy);
    m.frame(0.5);
    // Both start beyond the values a pulse reaches, so the first sample replaces them.
    float low = 2.0f;
    float high = 0.0f;
    for (int i = 0; i < 120; ++i) {
        m.frame(1.0 / 60.0);
        EXPECT_FLOAT_EQ(scale_of(0), 1.0f) << "four points do not pulse";
    }
    points(5);
    // Lets the fifth pip's pop finish first; its 1.4 would otherwise be taken for the top of the
    // pulse.
    m.frame(0.5);
    // Two seconds in steps of 1/60 s. A frame need not fall exactly on a turning point, hence the
    // tolerance below. The low is read from the first pip and the high from the last, so old and
    // new points both have to pulse.
    for (int i = 0; i < 120; ++i) {
        m.frame(1.0 / 60.0);
        low = std::min(low, scale_of(0));
        high = std::max(high, scale_of(4));
    }
    EXPECT_NEAR(low, 0.94f, 0.002f);
    EXPECT_NEAR(high, 1.06f, 0.002f);
}

TEST_F(ComboAndRunes, PointsOffTheTargetShowNothingAndTheKnobTakesOverTheColours) {
    const std::string_view knob = combo_look::knob;
    m.icons->ready(knob, 7);
    points(2);
    // Only the unit is changed; the count of 2 stays, so the row is hidden because of where the
    // points lie.
    m.match.own().fourteenth->first = units::ally;
    m.start();
    m.target(units::enemy);
    m.frame(0.5);
    EXPECT_TRUE(is_row_hidden()) << "the points lie on another unit";

    m.match.own().fourteenth->first = units::enemy;
    m.frame(0.5);
    EXPECT_FALSE(is_row_hidden());
    const ui::ImageNode& lit = m.get<ui::ImageNode>(pip(0));
    EXPECT_EQ(lit.image, m.icons->answers[std::string(knob)].image);
    // White leaves the picture's own colours as they are, and the flat colour behind it is cleared
    // so it does not show around the knob. An unlit pip uses the same picture with a tint.
    EXPECT_EQ(lit.color, ui::white);
    EXPECT_EQ(m.get<ui::BackgroundColor>(pip(0)).color, ui::transparent);
    EXPECT_EQ(m.get<ui::ImageNode>(pip(4)).color, combo_look::knob_unlit);
}

TEST_F(ComboAndRunes, RunesShowTheirKindReadinessAndSweep) {
    // Frost is the one rune texture made ready, so the other kinds fall back to flat colours and
    // both ways are seen in one row.
    m.icons->ready(rune_look::textures[1], 11);
    // A reference into the match, so later changes to the runes reach the row with the next frame.
    protocol::UnitState& knight = m.match.unit(units::enemy);
    // NOTE: blood ready, blood coming back (half of 300 ticks left at tick 1000), frost
    // coming back through its texture, an unholy rune that is a death rune, ready.
    knight.runes = {{protocol::RuneKind::Blood, false, 900},
                    {protocol::RuneKind::Blood, false, 1150},
                    {protocol::RuneKind::Frost, false, 1400},
                    {protocol::RuneKind::Unholy, true, 0}};
    m.start();
    m.target(units::enemy);
    m.frame(0.0);
    const Entity row = m.of<RuneRow>(target);
    EXPECT_EQ(m.get<ui::Node>(row).display, ui::Display::Flex);
    EXPECT_FALSE(m.is_hidden(row));
    // Display None takes the row out of the layout, so it leaves no gap; being hidden alone would
    // keep its space.
    EXPECT_EQ(m.get<ui::Node>(m.of<RuneRow>(player)).display, ui::Display::None)
        << "the hero has no runes";
    EXPECT_TRUE(m.is_hidden(m.of<RuneRow>(player)));

    // Both lambdas look the rune up again on each call, so they give the state after the latest
    // frame.
    const auto background = [&](std::size_t index) {
        return m.get<ui::BackgroundColor>(rune<RuneIcon>(target, index)).color;
    };
    const auto sweep = [&](std::size_t index) {
        return m.get<ui::BackgroundGradient>(rune<RuneSweep>(target, index)).gradients;
    };
    EXPECT_EQ(background(0), rune_look::colors[0]);
    EXPECT_TRUE(sweep(0).empty()) << "a ready rune has no sweep";
    ui::Color faint = rune_look::colors[0];
    faint.a = rune_look::recharging_alpha;
    EXPECT_EQ(background(1), faint);
    // The share left is the ticks until the rune is back over the refresh: about 150 / 300, half a
    // disc.
    EXPECT_TRUE(is_cooldown_sweep(sweep(1), static_cast<float>((1150.0 - now()) / 300.0),
                                  sweep_look::dark_tint));
    EXPECT_EQ(background(2), ui::transparent) << "the frost texture is there";
    const ui::ImageNode& frost = m.get<ui::ImageNode>(rune<RuneIcon>(target, 2));
    EXPECT_EQ(frost.image, m.icons->answers[std::string(rune_look::textures[1])].image);
    EXPECT_EQ(frost.color, rune_look::recharging);
    // Here 400 ticks are left of a refresh of 300, and the share is held at 1.
    EXPECT_TRUE(is_cooldown_sweep(sweep(2), 1.0f, sweep_look::dark_tint))
        << "more than the refresh left: a full disc";
    // The death flag decides the colour and not the rune's kind, which is Unholy here.
    EXPECT_EQ(background(3), rune_look::colors[3]) << "a death rune has its own colour";
    // The knight has four runes, so the place at index 4 exists but stays empty.
    EXPECT_TRUE(sweep(4).empty());

    // A time that has passed, such as 0, means the rune is ready, so the faint colour, the tint
    // and the sweep must all go.
    knight.runes[1].third = 0;
    knight.runes[2].third = 0;
    m.frame(0.0);
    EXPECT_EQ(background(1), rune_look::colors[0]) << "a rune back at once is full colour";
    EXPECT_TRUE(sweep(1).empty());
    EXPECT_EQ(m.get<ui::ImageNode>(rune<RuneIcon>(target, 2)).color, ui::white);

    // The row stays for the two runes left, while the places behind them must drop both colour and
    // picture.
    knight.runes.resize(2);
    m.frame(0.0);
    EXPECT_EQ(background(3), ui::transparent) << "a rune the unit no longer has is cleared";
    EXPECT_EQ(m.get<ui::ImageNode>(rune<RuneIcon>(target, 2)).image,
              render::Handle<render::Image>{});

    knight.runes.clear();
    m.frame(0.0);
    EXPECT_EQ(m.get<ui::Node>(row).display, ui::Display::None);
    EXPECT_TRUE(m.is_hidden(row));
    EXPECT_TRUE(sweep(1).empty());
}

// Classes are searched in order. Class 0 has no rules and is passed over, and class 1 wins with
// 300 before the 120 of class 2 is reached.
TEST(RuneRefreshTicks, FirstClassWithRulesElseTheDefault) {
    content::Pack pack;
    pack.classes.resize(3);
    EXPECT_EQ(rune_refresh_ticks(pack), rune_look::default_refresh);
    pack.classes[1].runes = std::pair<content::Ticks, content::Ticks>{300, 10};
    pack.classes[2].runes = std::pair<content::Ticks, content::Ticks>{120, 10};
    EXPECT_EQ(rune_refresh_ticks(pack), 300u);
}

TEST_F(ComboAndRunes, ASteadyFrameWritesNothing) {
    // Three points stay below the five that pulse; a pulse would write a new scale each frame.
    points(3);
    m.match.unit(units::enemy).runes = {{protocol::RuneKind::Blood, false, 1200},
                                        {protocol::RuneKind::Frost, false, 0}};
    m.start();
    m.target(units::enemy);
    // These frames let the first writes and the pops settle, so what is counted afterwards is
    // repeated work on unchanged input.
    for (int i = 0; i < 20; ++i) {
        m.frame();
    }
    const ecs::FrameWrites idle = ecs::count_idle_writes(m.app, 2);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace frame_combo_runes_test
}  // namespace
}  // namespace vornhall::play::test
