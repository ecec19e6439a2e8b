// Which combat events give which floating texts, how they look, when held-back hits appear,
// and the drift sides over one unit.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/combat_text/combat_text.hpp"
#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/replay/replay.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::combat_text {
namespace {
namespace combat_text_spawn_test {

using namespace std::chrono_literals;
using test::heal;
using test::hit;
using test::TextApp;
namespace ev = protocol::event;

// Unit ids used throughout. `me` is the local unit whenever one is set, and `wolf` counts as its
// pet only where a viewer lists it, as the first test does.
constexpr std::uint16_t me = 1;
constexpr std::uint16_t foe = 2;
constexpr std::uint16_t other = 3;
constexpr std::uint16_t wolf = 4;

// Rewrites a hit as one dealt by an aura. The school is cleared, so the colour has to come from
// the aura's entry in the pack. `d` is a copy, so the caller's hit stays as it was.
ev::Damage from_aura(ev::Damage d, content::AuraId aura, bool crit) {
    d.school.reset();
    d.aura = aura;
    d.crit = crit;
    return d;
}

// `how` is a variant, and only its `Payload<3, ...>` alternative names the unit that interrupted.
// Without it a text could not tell whose interrupt it was.
ev::Interrupted interrupt_by(std::uint16_t by, std::uint16_t unit) {
    ev::Interrupted e;
    e.unit = unit;
    e.how = protocol::Payload<3, std::uint16_t>{by};
    return e;
}

// Runs one table through `text_of` with both directions switched on. A row whose text is `nullopt`
// says the event shows nothing, and its remaining fields are then not compared.
TEST(CombatTextOf, EventsGiveTheirTexts) {
    const std::uint16_t pets[] = {wolf};
    const Viewer viewer{me, pets, true, true};
    ev::Damage fire = hit(me, foe, 90);
    fire.school = protocol::School::Fire;
    // The same event on two units: it reads "Resist" over the viewer's own unit and gives nothing
    // over another.
    ev::Event17 stopped_on_me{me, 1, {}};
    ev::Event17 stopped_on_foe{foe, 1, {}};
    // Starts as the interrupt that does give a text and swaps only the `how` alternative, so a
    // missing text can have no other cause.
    ev::Interrupted other_kind = interrupt_by(me, foe);
    other_kind.how = protocol::Empty<1>{};
    struct Case {
        const char* what;
        protocol::SimEvent event;
        std::optional<std::string> text;
        std::string suffix{};
        ui::Color color{};
        bool incoming{};
        std::uint16_t target{};
        float font{};
    };
    // In the `hit` rows the last two numbers are the damage dealt and the amount absorbed: 300 and
    // 120 give "300" with the suffix " (120 absorbed)", 0 and 120 give "Absorb", and 0 and 0 give
    // no text. Texts over the viewer's own unit use size 24, those over others 26, and a pet's hit
    // 26 × 0.8 = 20.8. Reflect and Ground list the unit that carries the text first, while Dodge
    // lists it second.
    const Case cases[] = {
        {"nothing got through", hit(me, foe, 0, 0), std::nullopt},
        {"all absorbed", hit(me, foe, 0, 120), "Absorb", "", look::plain, false, foe, 26.0f},
        {"partly absorbed", hit(me, foe, 300, 120), "300", " (120 absorbed)", look::physical,
         false, foe, 26.0f},
        {"fire", fire, "90", "", look::magic, false, foe, 26.0f},
        {"taken", hit(other, me, 250), "-250", "", look::taken, true, me, 24.0f},
        {"overheal only", heal(me, me, 0, 80), "+80", "", look::healed, true, me, 24.0f},
        {"empty heal", heal(me, foe, 0, 0), std::nullopt},
        {"between others", hit(other, foe, 500), std::nullopt},
        {"pet hit", hit(wolf, foe, 40), "40", "", look::pet, false, foe, 26.0f * 0.8f},
        {"pet hits me", hit(wolf, me, 40), "-40", "", look::taken, true, me, 24.0f},
        {"interrupt", interrupt_by(me, foe), "Interrupted!", "", look::turned, false, foe, 26.0f},
        {"other interrupt", other_kind, std::nullopt},
        {"dodged", ev::Dodge{me, foe, std::nullopt}, "Dodge", "", look::plain, false, foe,
         26.0f},
        {"immune", ev::Event13{me, foe}, "Immune", "", look::plain, false, foe, 26.0f},
        {"reflected", ev::Reflect{foe, me, 7}, "Reflect", "", look::turned, false, foe, 26.0f},
        {"grounded", ev::Ground{foe, me, 7}, "Grounded", "", look::turned, false, foe, 26.0f},
        {"resisted", stopped_on_me, "Resist", "", look::plain, true, me, 24.0f},
        {"stopped elsewhere", stopped_on_foe, std::nullopt},
        {"died", ev::Died{me}, std::nullopt},
    };
    const auto pack = scripted::builtin_pack();
    UnknownAuras unknown;
    for (const Case& c : cases) {
        const std::optional<TextLook> got = text_of(c.event, viewer, *pack, unknown);
        // Has to be an ASSERT: it stops the test before `*c.text` or `got->` could read an empty
        // optional. The row's `what` tells which case failed.
        ASSERT_EQ(got.has_value(), c.text.has_value()) << c.what;
        if (!got) {
            continue;
        }
        EXPECT_EQ(got->text, *c.text) << c.what;
        EXPECT_EQ(got->suffix, c.suffix) << c.what;
        EXPECT_EQ(got->color, c.color) << c.what;
        EXPECT_EQ(got->incoming, c.incoming) << c.what;
        EXPECT_EQ(got->target, c.target) << c.what;
        EXPECT_FLOAT_EQ(got->font_size, c.font) << c.what;
    }
}

// The factors multiply: an aura's hit has 26 × 0.8 = 20.8, and a critical one 20.8 × 1.5 = 31.2.
TEST(CombatTextOf, CriticalAndAuraSizesAndPops) {
    const Viewer viewer{me, {}, true, true};
    const auto pack = scripted::builtin_pack();
    const content::AuraId aura{0};
    UnknownAuras unknown;
    const std::optional<TextLook> crit = text_of(from_aura(hit(me, foe, 50), aura, true), viewer,
                                                 *pack, unknown);
    ASSERT_TRUE(crit);
    EXPECT_FLOAT_EQ(crit->font_size, 31.2f);
    EXPECT_FLOAT_EQ(crit->pop, 2.4f);
    const std::optional<TextLook> plain = text_of(from_aura(hit(me, foe, 50), aura, false),
                                                  viewer, *pack, unknown);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->font_size, 20.8f);
    EXPECT_FLOAT_EQ(plain->pop, 1.0f);
    // Direct hits pop by direction, 1.7 going out and 1.3 coming in. An aura's plain hit stays at
    // 1.0, which is no pop at all, and a critical one reaches 2.4.
    EXPECT_FLOAT_EQ(text_of(hit(me, foe, 5), viewer, *pack, unknown)->pop, 1.7f);
    EXPECT_FLOAT_EQ(text_of(hit(foe, me, 5), viewer, *pack, unknown)->pop, 1.3f);
}

// An aura id missing from the pack must still give a text. It falls back to the physical colour,
// and the id is noted in `unknown` as already told.
TEST(CombatTextOf, AnAuraOutsideThePackCountsAsPhysical) {
    const Viewer viewer{me, {}, true, true};
    const auto pack = scripted::builtin_pack();
    UnknownAuras unknown;
    const std::optional<TextLook> got =
        text_of(from_aura(hit(me, foe, 50), 60000, false), viewer, *pack, unknown);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->color, look::physical);
    EXPECT_TRUE(unknown.warned.has_told(60000));
}

TEST(CombatTextOf, SwitchesHideTheirDirectionOnly) {
    const auto pack = scripted::builtin_pack();
    UnknownAuras unknown;
    // The last two fields of `Viewer` switch outgoing and incoming texts. Each viewer here has one
    // of them off and is tried in both directions, so a switch that hid too much would fail as
    // well.
    const Viewer no_outgoing{me, {}, false, true};
    EXPECT_FALSE(text_of(hit(me, foe, 5), no_outgoing, *pack, unknown));
    EXPECT_TRUE(text_of(hit(foe, me, 5), no_outgoing, *pack, unknown));
    const Viewer no_incoming{me, {}, true, false};
    EXPECT_TRUE(text_of(hit(me, foe, 5), no_incoming, *pack, unknown));
    EXPECT_FALSE(text_of(hit(foe, me, 5), no_incoming, *pack, unknown));
}

// `blow_key` gives the attacker whose blow a text waits for, or nothing when the text may appear
// at once. The attacker is the first unit of the event, here `foe`, not the unit being hit.
TEST(CombatTextOf, OnlyHitsWithoutAuraOfPhysicalAndDodgesWaitForBlows) {
    ev::Damage fire = hit(foe, me, 5);
    fire.school = protocol::School::Fire;
    // A hit with neither school nor aura is not taken for a physical one, so it does not wait
    // either.
    ev::Damage no_school = hit(foe, me, 5);
    no_school.school.reset();
    EXPECT_EQ(blow_key(hit(foe, me, 5)), foe);
    EXPECT_EQ(blow_key(ev::Dodge{foe, me, std::nullopt}), foe);
    EXPECT_EQ(blow_key(from_aura(hit(foe, me, 5), 1, false)), std::nullopt);
    EXPECT_EQ(blow_key(fire), std::nullopt);
    EXPECT_EQ(blow_key(no_school), std::nullopt);
    EXPECT_EQ(blow_key(heal(foe, me, 5)), std::nullopt);
}

TEST(SpawnCombatText, SpawnsTheTextWithItsLookAndAbsorbedSpan) {
    TextApp t;
    t.go(AppState::Match);
    t.seat(me);
    // Critical and partly absorbed at once, to cover both the larger font, 26 × 1.5 = 39, and the
    // child span, 39 × 0.6 = 23.4.
    ev::Damage crit = hit(me, foe, 300, 120);
    crit.crit = true;
    t.send({crit});
    t.frame();
    const std::vector<ecs::Entity> shown = t.all();
    ASSERT_EQ(shown.size(), 1u);
    const ecs::Entity text = shown.front();
    EXPECT_EQ(t.world().get<ui::Text>(text)->value, "300");
    EXPECT_FLOAT_EQ(t.world().get<ui::TextFont>(text)->font_size, 39.0f);
    // The text is spawned white, while the colour of its look is kept in `Floating`, so the two
    // are checked apart.
    EXPECT_EQ(t.world().get<ui::TextColor>(text)->color, ui::white);
    EXPECT_EQ(t.world().get<ui::UiTransform>(text)->scale, glm::vec2(2.4f));
    EXPECT_NE(t.world().get<ShownWithoutHud>(text), nullptr);
    const Floating& floating = *t.world().get<Floating>(text);
    EXPECT_EQ(floating.color, look::physical);
    EXPECT_FALSE(floating.incoming);
    EXPECT_FLOAT_EQ(floating.side, 1.0f);
    // The absorbed part is a child entity with its own font, not part of the parent's string. The
    // ASSERTs keep `front()` from running on a missing or empty list.
    const ecs::Children* children = t.world().get<ecs::Children>(text);
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->list.size(), 1u);
    const ecs::Entity span = children->list.front();
    EXPECT_EQ(t.world().get<ui::TextSpan>(span)->value, " (120 absorbed)");
    EXPECT_FLOAT_EQ(t.world().get<ui::TextFont>(span)->font_size, 39.0f * 0.6f);
}

TEST(SpawnCombatText, APhysicalHitWaitsForItsBlowAndComesAfterEarlierDueTexts) {
    TextApp t;
    t.go(AppState::Match);
    t.seat(me);
    t.blow_in(foe, 400ms);
    ev::Damage fire = hit(foe, me, 7);
    fire.school = protocol::School::Fire;
    // Three hits by the same attacker in one batch. Only the physical one is held for the blow due
    // in 400 ms; the fire hit and the aura's hit show in the first frame.
    t.send({hit(foe, me, 250), fire, from_aura(hit(foe, me, 9), 1, false)});
    t.frame();
    EXPECT_EQ(t.texts(), (std::vector<std::string>{"-7", "-9"}));
    // With the blow gone from `Blows`, the held hit must still come out on time, so its due time
    // has to be fixed when the event is read.
    t.res<Blows>().at.clear();
    // `passed` starts at 16 for the frame already run and ends at 384 after 23 more, just short of
    // the 400 ms.
    for (int passed = 16; passed < 400 - 16; passed += 16) {
        t.frame();
    }
    EXPECT_EQ(t.texts().size(), 2u) << "the hit waits for its blow";
    // This attacker has no blow pending, so its hit is due at once. The long frame makes both hits
    // due together, and the held one was due earlier, so "-250" comes before "-11".
    t.send({hit(other, me, 11)});
    t.frame(48);
    EXPECT_EQ(t.texts(), (std::vector<std::string>{"-7", "-9", "-250", "-11"}));
}

TEST(SpawnCombatText, AReplayJumpRemovesTextsAndHeldHits) {
    TextApp t;
    t.go(AppState::Match);
    t.seat(me);
    t.send({hit(foe, me, 5)});
    t.frame();
    // The first hit is already on screen; this blow holds back the second, so the jump meets one
    // shown text and one waiting hit.
    t.blow_in(foe, 300ms);
    t.send({hit(foe, me, 6)});
    t.frame();
    ASSERT_EQ(t.texts().size(), 1u);
    t.world().write_message(replay::Jumped{});
    t.frame();
    EXPECT_TRUE(t.texts().empty());
    t.res<Blows>().at.clear();
    // Runs well past the 300 ms, when a hit that was still held would have appeared.
    for (int i = 0; i < 40; ++i) {
        t.frame();
    }
    EXPECT_TRUE(t.texts().empty()) << "the held hit was dropped";
}

TEST(SpawnCombatText, EventsWithoutALocalUnitAreDropped) {
    TextApp t;
    t.go(AppState::Match);
    t.seat(std::nullopt);
    t.send({hit(foe, me, 5)});
    t.frame();
    // Seating the unit afterwards shows that the earlier event was consumed, not kept until a
    // local unit exists.
    t.seat(me);
    t.frame();
    EXPECT_TRUE(t.texts().empty());
}

TEST(SpawnCombatText, DriftSidesAlternateAndRestartWithEveryWorld) {
    TextApp t;
    t.go(AppState::Match);
    t.seat(me);
    const auto sides = [&t] {
        std::vector<float> found;
        for (ecs::Entity e : t.all()) {
            found.push_back(t.world().get<Floating>(e)->side);
        }
        return found;
    };
    for (int i = 0; i < 7; ++i) {
        t.send({hit(me, foe, 10)});
        t.frame();
    }
    // Six sides make a round: right and left at 1, then at 0.55, then at 1.45. The seventh hit
    // starts the round again at 1.
    EXPECT_EQ(sides(), (std::vector<float>{1.0f, -1.0f, 0.55f, -0.55f, 1.45f, -1.45f, 1.0f}));
    t.send({hit(me, other, 10)});
    t.frame();
    EXPECT_EQ(sides().back(), 1.0f) << "each unit alternates on its own";

    t.res<Settings>().interface.outgoing_numbers = false;
    // The whole resource is compared, so a hidden text may not advance the count of any unit.
    const Sides before = t.res<Sides>();
    t.send({hit(me, foe, 10)});
    t.frame();
    EXPECT_EQ(t.res<Sides>(), before) << "a hidden text takes no side";
    t.res<Settings>().interface.outgoing_numbers = true;

    t.go(AppState::Town);
    t.seat(me);
    EXPECT_TRUE(t.all().empty()) << "leaving the world removes the texts";
    // The eighth hit on `foe` would have drifted to -1 in the old world; getting 1 shows that the
    // count started afresh.
    t.send({hit(me, foe, 10)});
    t.frame();
    EXPECT_EQ(sides(), (std::vector<float>{1.0f}));
}

}  // namespace combat_text_spawn_test
}  // namespace
}  // namespace vornhall::play::combat_text
