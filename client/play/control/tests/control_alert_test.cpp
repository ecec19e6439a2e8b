// The alert band in a headless match: filled from the local hero's control effect or the
// school lockouts the tick events reported, fading out when nothing controls the hero, and
// hidden without a word when the session cannot tell.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/control/control.hpp"
#include "client/play/control/tests/support/control_fixture.hpp"

namespace vornhall::play {
namespace {

using Mode = transform::Visibility::Mode;
using test::ControlApp;
using test::ControlPack;
namespace units = test::units;

// The readers find each entity by its marker on every call, so they need an alert that is in the
// world. `band` tells hidden from not hidden only: during a fade-out it still reads `Inherited`,
// and `Appear::shown` tells which way the fade goes.
class ControlAlert : public ::testing::Test {
protected:
    [[nodiscard]] Mode band(ControlApp& app) {
        return app.get<transform::Visibility>(app.the<Alert>()).mode;
    }
    [[nodiscard]] std::string title(ControlApp& app) {
        return app.get<ui::Text>(app.the<AlertTitle>()).value;
    }
    [[nodiscard]] std::string detail(ControlApp& app) {
        return app.get<ui::Text>(app.the<AlertDetail>()).value;
    }
    [[nodiscard]] ui::Val fill(ControlApp& app) {
        return app.get<ui::Node>(app.the<AlertFill>()).width;
    }
    /// The icon's image index, or none while the icon is out of the layout.
    [[nodiscard]] std::optional<std::uint32_t> icon(ControlApp& app) {
        const ecs::Entity e = app.the<AlertIcon>();
        // The display is checked first because a node taken out of the layout may still hold an
        // earlier image.
        if (app.get<ui::Node>(e).display == ui::Display::None) {
            return std::nullopt;
        }
        return app.get<ui::ImageNode>(e).image.index;
    }
    /// Gives the hero an aura from tick `start` to `end`, replacing its others.
    void control(ControlPack& p, content::AuraId aura, std::uint32_t start, std::uint32_t end) {
        // Changes the match only; the app sees it after `publish`.
        p.match.unit(units::me).auras = {test::on(aura, start, end)};
    }
};

// Follows one stun through the whole life of the band: hidden, shown, counting down, fading and
// hidden again. Times are in ticks, 30 to the second, so 1000 to 1120 is 4 s.
TEST_F(ControlAlert, AStunShowsWithItsIconAndAnEmptyingBarThenFadesOut) {
    ControlPack p;
    ControlApp app(p);
    ASSERT_FALSE(app.the<Alert>().is_null());
    EXPECT_EQ(band(app), Mode::Hidden);

    // A 4 s stun started at tick 1000, now.
    control(p, p.stun, 1000, 1120);
    app.publish();
    app.frames();
    EXPECT_EQ(band(app), Mode::Inherited);
    EXPECT_EQ(title(app), "Stunned");
    EXPECT_EQ(detail(app), "4 sec");
    EXPECT_EQ(icon(app), std::optional(test::icon_images::stun));
    EXPECT_EQ(fill(app), ui::percent(100));
    // NOTE: the hue only: the band's fade-in owns the alphas for now.
    EXPECT_EQ(glm::vec3(app.get<ui::BackgroundColor>(app.the<AlertFill>()).color),
              glm::vec3(control_look::alert));

    // A second later the bar has emptied by a quarter.
    p.match.advance(1.0);
    // Nothing is published here: the clock alone moves the countdown. 90 of 120 ticks are left,
    // hence 75 percent.
    app.frames();
    EXPECT_EQ(detail(app), "3 sec");
    EXPECT_EQ(fill(app), ui::percent(75));

    // The stun goes: the band fades out, keeping what it showed, and is then hidden.
    p.match.unit(units::me).auras.clear();
    app.publish();
    app.frames();
    // `shown` turns false as soon as the fade-out starts, while the mode stays `Inherited` so that
    // the fade can be seen.
    EXPECT_FALSE(app.get<Appear>(app.the<Alert>()).shown);
    EXPECT_EQ(band(app), Mode::Inherited);
    app.frames(10);
    EXPECT_EQ(band(app), Mode::Hidden);
    // Hiding does not clear the text, so the title still reads as it did before the fade.
    EXPECT_EQ(title(app), "Stunned");
}

// Turns the band round in the middle of its fade-out and checks that it ends fully shown, not
// hidden by the fade it had begun.
TEST_F(ControlAlert, AControlWhileTheBandFadesOutShowsItAgain) {
    ControlPack p;
    ControlApp app(p);
    control(p, p.stun, 1000, 1120);
    app.publish();
    // Enough frames for the fade-in to settle, so that the fade-out below starts from a fully
    // shown band.
    app.frames(10);
    ASSERT_TRUE(app.get<Appear>(app.the<Alert>()).settled);

    p.match.unit(units::me).auras.clear();
    app.publish();
    // Two frames begin the fade-out without giving it the ten that the test above allows for
    // finishing one.
    app.frames(2);
    ASSERT_FALSE(app.get<Appear>(app.the<Alert>()).shown);

    control(p, p.polymorph, 1000, 1090);
    app.publish();
    app.frames();
    EXPECT_TRUE(app.get<Appear>(app.the<Alert>()).shown);
    EXPECT_EQ(title(app), "Polymorphed");
    // Well past the length of a fade: had the fade-out gone on, the band would be hidden by now.
    app.frames(20);
    EXPECT_NE(band(app), Mode::Hidden);
    EXPECT_TRUE(app.get<Appear>(app.the<Alert>()).settled);
    // Settled, the title and the bar have their own alphas back.
    EXPECT_EQ(app.get<ui::TextColor>(app.the<AlertTitle>()).color, control_look::alert);
    EXPECT_EQ(app.get<ui::BackgroundColor>(app.the<AlertFill>()).color, control_look::alert);
}

// Each case starts from a band that shows a lockout and then takes away one thing the alert needs.
// The band must fade out and hide, with no crash on the absent part.
TEST_F(ControlAlert, WhatTheSessionCannotTellHidesTheBand) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the app as
        // their argument.
        void (*spoil)(ControlApp&);
    };
    const Case cases[] = {
        {"no session", [](ControlApp& app) { app.net().session.reset(); }},
        {"no snapshot", [](ControlApp& app) { app.net().session->match.snapshots.clear(); }},
        {"a spectator",
         [](ControlApp& app) { app.net().session->match.world->seat = protocol::BystanderSeat{}; }},
        {"the hero missing from the snapshot",
         [](ControlApp& app) {
             // Edits a copy of the newest snapshot and pushes it, which makes the copy the newest
             // one.
             protocol::Snapshot latest = app.net().session->match.snapshots.back();
             std::erase_if(latest.units,
                           [](const protocol::UnitState& u) { return u.id == units::me; });
             app.net().session->match.snapshots.push(latest);
         }},
        {"the hero dead",
         [](ControlApp& app) {
             protocol::Snapshot latest = app.net().session->match.snapshots.back();
             // Relies on the hero being the first unit of the snapshot.
             latest.units[0].health = 0;
             app.net().session->match.snapshots.push(latest);
         }},
    };
    for (const Case& c : cases) {
        ControlPack p;
        // Set before the app is built, so the first snapshot already carries it and no `publish`
        // is needed. The hero has no control effect, so the lockout is what shows.
        p.match.own().lockouts[3] = 1100;
        ControlApp app(p);
        app.frames();
        // Without these two checks a band that never appeared would pass the check for a hidden
        // one.
        ASSERT_EQ(title(app), "Interrupted") << c.name;
        ASSERT_EQ(band(app), Mode::Inherited) << c.name;
        c.spoil(app);
        app.frames(12);
        EXPECT_EQ(band(app), Mode::Hidden) << c.name;
    }
}

// Builds an interrupt that names its interrupter `by`. The case without an interrupter builds the
// event by hand with the empty alternative instead.
protocol::event::Interrupted interrupted(std::uint16_t unit, content::SpellId spell,
                                         std::uint16_t by) {
    return protocol::event::Interrupted{unit, spell, protocol::Payload<3, std::uint16_t>{by}};
}

protocol::event::CasterEvent<2> went_off(std::uint16_t caster, content::SpellId spell,
                                         std::optional<std::uint16_t> target) {
    return protocol::event::CasterEvent<2>{caster, spell, target};
}

// `school` is an index from 0 to 6, and `end` is the server tick at which the lockout is over.
protocol::event::Event20 locked(std::uint16_t unit, std::uint8_t school, std::uint64_t end) {
    return protocol::event::Event20{unit, protocol::Choice<7>{school}, end};
}

// The index of Frost in the lockout arrays and in `control_look::schools`.
constexpr std::uint8_t frost = 3;

// Checks which spell a lockout is recorded with. It is the spell the interrupter sent at the hero
// in the same batch, wherever it stands there; failing that, the spell named by the interrupt
// event; and none when no interrupter of the hero is known.
TEST_F(ControlAlert, LockoutsRememberTheInterruptersSpell) {
    ControlPack p;
    const content::SpellId bolt = p.bolt;
    const content::SpellId kick = p.kick;
    struct Case {
        const char* name;
        std::vector<protocol::SimEvent> batch;
        std::optional<content::SpellId> spell;
    };
    const std::vector<Case> cases = {
        {"no interrupt in the batch", {locked(units::me, frost, 2090)}, std::nullopt},
        {"the interrupter's spell went off in the batch, even after the lockout",
         {interrupted(units::me, bolt, units::enemy), locked(units::me, frost, 2090),
          went_off(units::enemy, kick, units::me)},
         kick},
        {"the interrupter's spell went off at another unit",
         {went_off(units::enemy, kick, units::ally), interrupted(units::me, bolt, units::enemy),
          locked(units::me, frost, 2090)},
         bolt},
        {"another caster's spell went off at the hero",
         {went_off(units::ally, kick, units::me), interrupted(units::me, bolt, units::enemy),
          locked(units::me, frost, 2090)},
         bolt},
        {"a cast stopped without an interrupter",
         {protocol::event::Interrupted{units::me, bolt, protocol::Empty<0>{}},
          locked(units::me, frost, 2090)},
         std::nullopt},
        {"another unit interrupted",
         {interrupted(units::enemy, bolt, units::me), locked(units::me, frost, 2090)},
         std::nullopt},
    };
    // Each case gets its own app, so no recorded lockout carries over. The events were built with
    // ids from `p`, which works because each `ControlPack` gives the same ids.
    for (const Case& c : cases) {
        ControlPack q;
        ControlApp app(q);
        // The batch's tick becomes the start of the lockout: 2000 to 2090, which is 3 s.
        app.tick(2000, c.batch);
        const Lockouts& lockouts = app.world().resource<Lockouts>();
        ASSERT_TRUE(lockouts.schools[frost]) << c.name;
        EXPECT_EQ(*lockouts.schools[frost], (SchoolLockout{2000, 2090, c.spell})) << c.name;
    }

    // Another unit's lockout is not the hero's; the next batch forgets the interrupt.
    ControlApp app(p);
    app.tick(2000, {interrupted(units::me, bolt, units::enemy), locked(units::enemy, frost, 2090)});
    EXPECT_EQ(app.world().resource<Lockouts>(), Lockouts{});
    // The interrupt of tick 2000 named `bolt`, yet this lockout gets no spell, since only its own
    // batch is searched.
    app.tick(2001, {locked(units::me, frost, 2091)});
    EXPECT_EQ(app.world().resource<Lockouts>().schools[frost],
              std::optional(SchoolLockout{2001, 2091, std::nullopt}));
}

// Takes one lockout from the snapshot alone, to the recorded events that add its icon and full
// length, to a stun that covers it, and last to leaving the world.
TEST_F(ControlAlert, AnInterruptShowsTheInterruptersIconAndLeavingTheWorldForgetsIt) {
    ControlPack p;
    // The hero's clock reads tick 1000; Frost is locked until 1090 by the snapshot.
    p.match.own().lockouts[frost] = 1090;
    ControlApp app(p);
    app.frames();
    EXPECT_EQ(title(app), "Interrupted");
    EXPECT_EQ(detail(app), "Frost spells locked · 3 sec");
    // The snapshot gives only the end of the lockout. With no event recorded there is no spell and
    // so no icon.
    EXPECT_EQ(icon(app), std::nullopt);
    EXPECT_EQ(glm::vec3(app.get<ui::TextColor>(app.the<AlertTitle>()).color),
              glm::vec3(control_look::schools[frost]));

    // The batch's tick lies before the clock's 1000, so the lockout began a second ago: 970 to
    // 1090 is 120 ticks, with 90 left. The end must equal the snapshot's 1090, or the alert would
    // not use the recorded slot.
    app.tick(970, {interrupted(units::me, p.bolt, units::enemy),
                   went_off(units::enemy, p.kick, units::me), locked(units::me, frost, 1090)});
    EXPECT_EQ(icon(app), std::optional(test::icon_images::kick));
    // Locked for 4 s, 3 s of it left.
    EXPECT_EQ(fill(app), ui::percent(75));

    // A stun hides the lockout.
    p.match.unit(units::me).auras = {test::on(p.stun, 1000, 1060)};
    app.publish();
    app.frames();
    EXPECT_EQ(title(app), "Stunned");

    // Setting the next state only asks for the change; the frames after it carry it out.
    app.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    app.frames();
    EXPECT_EQ(app.world().resource<Lockouts>(), Lockouts{});
    // The alert entity is gone, not just hidden, so the fixture's readers must not be called from
    // here on.
    EXPECT_TRUE(app.the<Alert>().is_null());
}

}  // namespace
}  // namespace vornhall::play
