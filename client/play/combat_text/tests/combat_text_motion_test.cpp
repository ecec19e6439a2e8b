// How floating texts age, rise, drift, pop, shake, fade, stack and go.

#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/combat_text/combat_text.hpp"
#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::combat_text {
namespace {

using test::hit;
using test::TextApp;
namespace ev = protocol::event;

// Takes the text by value, so the caller's copy keeps its age and one text can be sampled at many
// moments.
Floating aged(Floating text, float age) {
    text.age = age;
    return text;
}

TEST(CombatTextMotion, AnOutgoingHitFadesRisesDriftsAndShrinksOnTime) {
    Floating text;
    // A side of -0.55 makes the drift negative, ending at -0.55 × 34 = -18.7 UI px.
    text.side = -0.55f;
    EXPECT_FLOAT_EQ(lifetime(false, false), 1.1f);
    EXPECT_FLOAT_EQ(fade_of(aged(text, 0.85f)), 0.0f);
    EXPECT_GT(fade_of(aged(text, 0.87f)), 0.0f);
    // A straight fade that is half done at 0.979 s and over at 1.1 s starts at 2 × 0.979 − 1.1 =
    // 0.858 s, which lies between the two samples above.
    EXPECT_NEAR(fade_of(aged(text, 0.979f)), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(fade_of(aged(text, 1.1f)), 1.0f);
    const glm::vec2 end = rise_and_drift(aged(text, 1.1f));
    EXPECT_NEAR(end.x, 80.0f, 1e-3f);
    EXPECT_NEAR(end.y, -0.55f * 34.0f, 1e-3f);
    // Half linear, half ease-out: at a quarter of the life 0.25 + 0.5 × (0.4375 − 0.25).
    EXPECT_NEAR(rise_and_drift(aged(text, 0.275f)).x, 80.0f * 0.34375f, 1e-3f);
    // The pop shrinks from 1.7 to 1 within 0.09 s and then holds; the sample at 0.05 s catches it
    // on the way.
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.0f)), 1.7f);
    EXPECT_GT(scale_of(aged(text, 0.05f)), 1.0f);
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.09f)), 1.0f);
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.5f)), 1.0f);
    EXPECT_FLOAT_EQ(shake_of(aged(text, 0.05f)), 0.0f);
    text.from_aura = true;
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.0f)), 1.0f) << "aura texts never pop";
}

// Compares channel by channel with a tolerance, since a blended colour need not come out exactly
// equal.
void expect_color(ui::Color got, ui::Color want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "channel " << i;
    }
}

TEST(CombatTextMotion, AnIncomingCriticalHealFlashesShakesAndLivesLonger) {
    Floating text;
    text.incoming = true;
    text.crit = true;
    text.color = look::healed;
    EXPECT_FLOAT_EQ(lifetime(true, true), 2.6f);
    // An incoming text rises evenly by 150 UI px over its life, so 1.3 s of 2.6 s gives 75, and it
    // does not drift.
    EXPECT_NEAR(rise_and_drift(aged(text, 1.3f)).x, 75.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rise_and_drift(aged(text, 1.3f)).y, 0.0f);
    expect_color(color_of(aged(text, 0.0f)), ui::white);
    // The flash runs from white to the text's colour in 0.12 s. Halfway through, red must lie
    // strictly between the two.
    const ui::Color halfway = color_of(aged(text, 0.06f));
    EXPECT_LT(halfway.r, 1.0f);
    EXPECT_GT(halfway.r, look::healed.r);
    expect_color(color_of(aged(text, 0.12f)), look::healed);
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.0f)), 2.4f);
    EXPECT_FLOAT_EQ(scale_of(aged(text, 0.11f)), 1.0f);
    // Early on the shake must be nonzero but within 4 px either way; by 0.2 s it has stopped.
    EXPECT_NE(shake_of(aged(text, 0.01f)), 0.0f);
    EXPECT_LE(std::abs(shake_of(aged(text, 0.01f))), 4.0f);
    EXPECT_FLOAT_EQ(shake_of(aged(text, 0.2f)), 0.0f);
}

TEST(CombatTextMotion, AnEarlyFadeTakesAFifthOfASecond) {
    Floating text;
    // The fade starts at 0.3 s, long before an outgoing text would fade by itself, so the values
    // here come from the early fade alone.
    text.fade_from = 0.3f;
    EXPECT_FLOAT_EQ(fade_of(aged(text, 0.3f)), 0.0f);
    EXPECT_NEAR(fade_of(aged(text, 0.4f)), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(fade_of(aged(text, 0.5f)), 1.0f);
}

// Boxes are 40 × 20 at the same height and over target 2, so two of them overlap when their x
// values are less than 40 apart.
Stacked box(std::uint32_t id, float age, float x, bool incoming = false) {
    return Stacked{ecs::Entity{id, 0}, age, incoming, 2, {x, 300.0f}, {40.0f, 20.0f}, 0.0f};
}

TEST(CombatTextStacking, OlderOverlappingTextsStepUpAboveYoungerOnes) {
    // Equal ages: the higher entity id is the older in the order and is pushed.
    std::vector<Stacked> texts{box(9, 0.1f, 100.0f), box(4, 0.1f, 110.0f)};
    float wanted = 0.0f;
    // 200 steps of 0.016 s are 3.2 s, ample for the lane to settle before the final checks.
    for (int frame = 0; frame < 200; ++frame) {
        // The first call swaps the two boxes, so this first reading belongs to the other box. It
        // does no harm to the speed check because both lanes start at 0.
        const float before = texts.back().lane;
        stack_texts(texts, 0.016f);
        EXPECT_EQ(texts.front().entity.index, 4u);
        EXPECT_LE(texts.back().lane - before, 400.0f * 0.016f + 1e-3f) << "speed cap";
        wanted = texts.back().lane;
    }
    EXPECT_FLOAT_EQ(texts.front().lane, 0.0f);
    // The younger box is 20 high and the gap is 2, so the older one settles at lane 22.
    EXPECT_NEAR(wanted, 22.0f, 0.01f) << "its bottom 2 px over the other's top";

    // One big step is capped at 400 UI px a second.
    std::vector<Stacked> far{box(1, 0.0f, 100.0f), box(2, 0.5f, 100.0f)};
    // Putting the younger text 1000 up leaves the older one much further to go than a 0.1 s step
    // allows, so the cap decides: 400 × 0.1 = 40.
    far[0].lane = 1000.0f;
    stack_texts(far, 0.1f);
    EXPECT_FLOAT_EQ(far[1].lane, 40.0f);
}

TEST(CombatTextStacking, OnlyOverlappingTextsOfOneDirectionPush) {
    std::vector<Stacked> texts{box(1, 0.0f, 100.0f), box(2, 0.1f, 600.0f),
                               box(3, 0.2f, 110.0f, true), box(4, 0.3f, 130.0f)};
    // At this point index 3 is the box with id 4. After stacking, the incoming box with id 3 takes
    // that index and id 4 moves to index 2.
    texts[3].target = 7;
    stack_texts(texts, 0.016f);
    ASSERT_EQ(texts[3].entity.index, 3u) << "incoming texts come after outgoing ones";
    EXPECT_FLOAT_EQ(texts[1].lane, 0.0f) << "far apart";
    // Boxes 1 and 4 are 30 apart and 40 wide, so they overlap although their targets differ.
    EXPECT_GT(texts[2].lane, 0.0f) << "outgoing texts over another unit still push";
    EXPECT_FLOAT_EQ(texts[3].lane, 0.0f) << "the only incoming text";
}

// The nine boxes share x and target, with ids rising with age, so after sorting the two oldest sit
// at indexes 7 and 8.
TEST(CombatTextStacking, TheEighthAndOlderOfAStackFadeEarly) {
    std::vector<Stacked> texts;
    for (std::uint32_t i = 0; i < 9; ++i) {
        texts.push_back(box(i, 0.01f * static_cast<float>(i), 100.0f));
    }
    texts.push_back(box(20, 0.5f, 100.0f, true));
    // This is the oldest outgoing text and lies at the same x, yet it must not fade: crowding is
    // counted per target, whereas pushing crosses targets.
    Stacked elsewhere = box(21, 0.9f, 100.0f);
    elsewhere.target = 9;
    texts.push_back(elsewhere);
    stack_texts(texts, 0.016f);
    const std::vector<bool> fading = crowded(texts);
    const std::vector<bool> want{false, false, false, false, false, false, false,
                                 true,  true,  false, false};
    EXPECT_EQ(fading, want);
}

/// The combat text app with a world camera looking at the origin from 10 m south, a 1280 ×
/// 720 surface and unit entities for the player and a foe.
struct Placed {
    // The camera looks down the negative z axis, so the player at x = -2 appears left of the
    // screen's middle and the foe at x = 2 right of it.
    Placed() {
        t.go(AppState::Match);
        t.seat(me);
        t.world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        t.world().insert_resource(ui::UiScale{1.0f});
        transform::Transform eye = transform::Transform::from_xyz(0.0f, 2.0f, 10.0f);
        t.world().spawn(WorldCamera{}, render::Camera{}, eye);
        mine = t.world().spawn(transform::Transform::from_xyz(-2.0f, 0.0f, 0.0f));
        theirs = t.world().spawn(transform::Transform::from_xyz(2.0f, 0.0f, 0.0f));
        t.world().insert_resource(UnitEntities{{{me, mine}, {foe, theirs}}});
    }
    /// Gives every text a laid-out size of 60 × 24.
    void lay_out() {
        // The app is built without the UI plugin, so nothing lays texts out. Without a size set
        // here they would stay at their off-screen start.
        for (ecs::Entity e : t.all()) {
            ui::ComputedNode computed;
            computed.size = {60.0f, 24.0f};
            t.world().insert(e, computed);
        }
    }
    // Returns the top left corner, which for a centred 60 px wide text is 30 px left of its
    // anchor.
    glm::vec2 at(ecs::Entity e) {
        const ui::UiTransform& placed = *t.world().get<ui::UiTransform>(e);
        return {placed.translation.x.value, placed.translation.y.value};
    }

    static constexpr std::uint16_t me = 1;
    static constexpr std::uint16_t foe = 2;
    TextApp t;
    ecs::Entity mine;
    ecs::Entity theirs;
};

TEST(MoveCombatText, TextsFollowTheirUnitAndGoWithIt) {
    Placed p;
    p.t.send({hit(Placed::me, Placed::foe, 10), hit(Placed::foe, Placed::me, 20)});
    p.t.frame();
    // Sizes can be given only once the texts exist, so one frame spawns them and the next one
    // places them.
    p.lay_out();
    p.t.frame();
    const std::vector<ecs::Entity> texts = p.t.all();
    ASSERT_EQ(texts.size(), 2u);
    const glm::vec2 outgoing = p.at(texts[0]);
    const glm::vec2 incoming = p.at(texts[1]);
    EXPECT_GT(outgoing.x, 640.0f) << "over the foe on the right";
    EXPECT_LT(incoming.x, 640.0f) << "over the player on the left";
    EXPECT_GT(outgoing.x, -100.0f);
    EXPECT_EQ(outgoing.x, std::floor(outgoing.x)) << "whole pixels";

    // Removing the foe from the map ends the outgoing text. The incoming one is anchored to the
    // player and stays.
    p.t.world().resource<UnitEntities>().units.erase(Placed::foe);
    p.t.frame();
    EXPECT_EQ(p.t.all().size(), 1u) << "the foe's text went with it";
}

TEST(MoveCombatText, IncomingTextsRiseFromTheMiddleWithoutALocalUnit) {
    Placed p;
    // The hit is sent while the player still has a unit, as no text is spawned without one; only
    // then is the seat given up.
    p.t.send({hit(Placed::foe, Placed::me, 20)});
    p.t.frame();
    p.lay_out();
    p.t.seat(std::nullopt);
    p.t.frame();
    const ecs::Entity text = p.t.all().front();
    const Floating& floating = *p.t.world().get<Floating>(text);
    // A plain incoming text lives 2 s, so its rise is 150 × age / 2.
    const float rise = 150.0f * floating.age / 2.0f;
    EXPECT_NEAR(p.at(text).x, 640.0f - 30.0f, 0.5f);
    EXPECT_NEAR(p.at(text).y, 720.0f * 0.42f - rise, 0.5f);
}

TEST(MoveCombatText, OffsetsAreInUiPixelsAtAnInterfaceScaleOfTwo) {
    Placed a;
    Placed b;
    b.t.world().insert_resource(ui::UiScale{2.0f});
    // Both apps go through the same frames, so their texts have the same age and one rise and
    // drift value serves for both.
    for (Placed* p : {&a, &b}) {
        p->t.send({hit(Placed::me, Placed::foe, 10)});
        p->t.frame();
        p->lay_out();
        p->t.frame();
    }
    const ecs::Entity first = a.t.all().front();
    const ecs::Entity second = b.t.all().front();
    const glm::vec2 moved = rise_and_drift(*a.t.world().get<Floating>(first));
    // top = projected / scale − 48 − rise and left = projected / scale + drift − 30: the
    // projected point is halved, the lift, rise, drift and width stay UI pixels.
    const glm::vec2 one = a.at(first) + glm::vec2(30.0f - moved.y, 48.0f + moved.x);
    const glm::vec2 two = b.at(second) + glm::vec2(30.0f - moved.y, 48.0f + moved.x);
    EXPECT_NEAR(two.x, one.x / 2.0f, 1.0f);
    EXPECT_NEAR(two.y, one.y / 2.0f, 1.0f);
}

TEST(MoveCombatText, TextsEndAtTheirLifetimeAndCrowdsFadeEarly) {
    Placed p;
    std::vector<protocol::SimEvent> many;
    for (int i = 0; i < 9; ++i) {
        many.push_back(hit(Placed::me, Placed::foe, 10 + i));
    }
    p.t.send({hit(Placed::me, Placed::foe, 1)});
    p.t.frame(100);
    p.t.send(many);
    p.t.frame();
    p.lay_out();
    p.t.frame();
    p.t.frame(160);
    p.t.frame(100);
    // Ten texts were spawned, and the eighth and older are three: the first hit and two of the
    // later nine, whose equal ages are ordered by entity id. The last two frames add 0.26 s, more
    // than the 0.2 s fade.
    EXPECT_EQ(p.t.all().size(), 7u) << "the older three faded out within 0.2 s";
    // 70 frames of 16 ms are 1.12 s, which alone outlasts the 1.1 s life of an outgoing hit.
    for (int i = 0; i < 70; ++i) {
        p.t.frame();
    }
    EXPECT_TRUE(p.t.all().empty()) << "gone after 1.1 s";
}

}  // namespace
}  // namespace vornhall::play::combat_text
