// Every angler's line as the server's fishing events drive it: the bobber's landing point on
// the water, its throw, float, dips and bite, the ripples, the line between the hand and the
// cap, the splashes and the sounds only the angler hears, and the caught fish leaping into the
// angler's hands.

#include "client/play/fishing/lines.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::fishing::test {
namespace {
namespace lines_test {

using namespace std::chrono_literals;
using transform::Transform;
using Mode = transform::Visibility::Mode;
namespace step = protocol::fishing;
namespace cs = content::sounds;

/// Where the local hero stands (world): by the town's water, south of it.
constexpr glm::vec3 hero_at{2.0f, 0.0f, -19.0f};
/// Where the other angler stands.
constexpr glm::vec3 other_at{5.0f, 0.0f, -20.0f};

/// Every act asked of the scene so far (resource).
using HeardActs = vornhall::test::MessageLog<Act>;

/// A sounds record with every fishing sound set, each at its own volume.
std::shared_ptr<cs::ResolvedSounds> every_fishing_sound() {
    // Each volume is different, so a cue made from the wrong sound fails on its volume as well as
    // on its name.
    auto sounds = std::make_shared<cs::ResolvedSounds>();
    sounds->fishing.cast = cs::FileSound{"Sound\\Fishing\\Cast.wav", 0.5f};
    sounds->fishing.nibble = cs::FileSound{"Sound\\Fishing\\Nibble.wav", 0.6f};
    sounds->fishing.bite = cs::FileSound{"Sound\\Fishing\\Bite.wav", 0.7f};
    sounds->fishing.escape = cs::FileSound{"Sound\\Fishing\\Escape.wav", 0.8f};
    sounds->fishing.eat = cs::FileSound{"Sound\\Fishing\\Eat.wav", 0.3f};
    return sounds;
}

/// A pool of the given circle and surface.
content::scenery::CheckedPool pool(content::Vec2 centre, float radius, float surface) {
    content::scenery::CheckedPool made;
    made.basin.shape = content::convex::Circle{centre, radius};
    made.basin.surface = surface;
    return made;
}

// Two anglers stand in the town, the local one and another, and the clock waits at 3.75 s. Tests
// feed a unit's server events through step, which also runs a frame, and then read the line's
// entities straight from the world. Map points such as the seat (2, 19) have their y along the
// world's -z, which makes that seat the same spot as hero_at.
class AnglersLine : public ::testing::Test {
protected:
    AnglersLine()
        : f([](ecs::App& app) {
              app.add_plugins(transform::TransformPlugin{})
                  .add_message<Act>()
                  .init_resource<HeardActs>()
                  .add_systems(ecs::Last, vornhall::test::log_messages<Act>);
          }) {
        f.res<Sounds>().record = every_fishing_sound();
        f.enter_town();
        f.seat({2.0f, 19.0f});
        hero = f.angler(me, hero_at);
        f.angler(other, other_at);
        f.frame();
        // NOTE: a landing taken in a frame of 0.25 s from here comes at 4 s, an instant from
        // which 0.55 s end exactly on the frame clock's single-precision seconds.
        f.frame_until(3750ms);
    }
    /// The unit's line entities, or none.
    std::optional<LineEntities> line_of(std::uint16_t unit) {
        // The entry is copied out, so a test can keep the old entities and ask about them after a
        // later landing or clear has changed the map.
        const auto found = f.res<Lines>().units.find(unit);
        if (found == f.res<Lines>().units.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    const Bobber& bobber_of(std::uint16_t unit) {
        // The unit must have a line whose bobber still carries its Bobber; neither is checked
        // here.
        return *f.world().get<Bobber>(line_of(unit)->bobber);
    }
    /// The entity's transform, to read or change.
    Transform& placed(ecs::Entity entity) { return *f.world().get_mut<Transform>(entity); }
    /// The entities named `name`.
    std::vector<ecs::Entity> named(std::string_view name) {
        std::vector<ecs::Entity> out;
        for (auto [entity, called] : f.world().query<ecs::Entity, const ecs::Name&>()) {
            if (called.value == name) {
                out.push_back(entity);
            }
        }
        return out;
    }
    /// The sound cues heard so far.
    std::vector<wc3::SoundCue>& heard() { return f.res<HeardCues>().items; }
    /// The town's scenery with `pools` in this order.
    void use_pools(std::vector<content::scenery::CheckedPool> pools, std::uint8_t arena) {
        // The order matters: of the pools that hold a point, the first decides the height. The
        // arena index matters too, as scenery of another map is passed over. Inserting replaces
        // the scenery of an earlier call.
        content::scenery::CheckedScenery checked;
        checked.pools = std::move(pools);
        f.world().insert_resource(scenery::WorldScenery{arena, true, std::move(checked)});
    }
    /// Lands unit's bobber at (x, y) centimetres and lets the throw end.
    void land(std::int16_t x, std::int16_t y, std::uint16_t unit = me) {
        // The event starts the throw, and frames of 50 ms carry it on. A throw lasts 0.55 s, so
        // about 11 of the 20 frames are used; the bound keeps a throw that does not end from
        // hanging the test. The loop asks for the line before the flight because bobber_of needs
        // one.
        f.step(step::Landed{x, y}, unit);
        for (int i = 0; i < 20 && line_of(unit) && bobber_of(unit).flight; ++i) {
            f.frame(50ms);
        }
        ASSERT_TRUE(line_of(unit));
        ASSERT_FALSE(bobber_of(unit).flight);
    }

    FishingApp f;
    ecs::Entity hero;
};

// Each landing is checked right after its event, while the bobber is still in the air, because the
// target is fixed when the landing is taken. The target lies 0.04 m above the pool's surface, so a
// surface at -0.25 gives -0.21, and without a pool the ground at 0 gives 0.04.
TEST_F(AnglersLine, TheBobberLandsOnTheFirstPoolThatHoldsThePoint) {
    const std::uint8_t town = f.res<MatchMap>().index;
    struct Case {
        const char* what;
        std::optional<std::uint8_t> scenery_of;
        std::vector<content::scenery::CheckedPool> pools;
        float y;
    };
    // The point (-3.5, 1.27) is 0.57 m from the centre (-3, 1), so both pools of the second case
    // hold it and the order alone picks -0.5 + 0.04 = -0.46. The other map's case uses index 0 and
    // so needs the town's index to be something else.
    const std::vector<Case> cases{
        {"one pool", town, {pool({-3.5f, 1.27f}, 2.0f, -0.25f)}, -0.21f},
        {"two pools: the first",
         town,
         {pool({-3.0f, 1.0f}, 2.0f, -0.5f), pool({-3.5f, 1.27f}, 2.0f, -0.25f)},
         -0.46f},
        {"outside every pool: the ground", town, {pool({10.0f, 10.0f}, 1.0f, -0.25f)}, 0.04f},
        {"another map's scenery", std::uint8_t{0}, {pool({-3.5f, 1.27f}, 2.0f, -0.25f)}, 0.04f},
        {"no scenery", std::nullopt, {}, 0.04f},
    };
    for (const Case& c : cases) {
        if (c.scenery_of) {
            use_pools(c.pools, *c.scenery_of);
        } else {
            f.world().remove_resource<scenery::WorldScenery>();
        }
        // Landings come in centimetres of map space: -350 is x = -3.5, and 127 becomes z = -1.27
        // with the sign turned.
        f.step(step::Landed{-350, 127});
        ASSERT_TRUE(line_of(me)) << c.what;
        const glm::vec3 target = bobber_of(me).target;
        EXPECT_FLOAT_EQ(target.x, -3.5f) << c.what;
        EXPECT_NEAR(target.y, c.y, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(target.z, -1.27f) << c.what;
    }
}

TEST_F(AnglersLine, TheThrowArcsOverItsPathAndLandsWithoutABob) {
    // Sent without a frame, so that the 250 ms frame below is the one that takes the landing; step
    // would run a frame of its own first and miss the instant of 4 s.
    f.send(fishing_event(me, step::Landed{241, 2100}));
    f.frame(250ms);
    ASSERT_EQ(f.seconds(), 4.0f);
    const LineEntities line = *line_of(me);
    const Bobber& thrown = bobber_of(me);
    ASSERT_TRUE(thrown.flight);
    const glm::vec3 from = hero_at + glm::vec3(0.0f, 1.3f, 0.0f);
    EXPECT_EQ(thrown.flight->from, from);
    // An infinite time keeps ripples from coming while the bobber flies; the landing puts a real
    // time in its place.
    EXPECT_TRUE(std::isinf(thrown.next_ripple));
    ASSERT_EQ(f.res<HeardActs>().items.size(), 1u);
    EXPECT_EQ(f.res<HeardActs>().items[0].unit, me);
    EXPECT_EQ(f.res<HeardActs>().items[0].act, 0u);

    // 0.25 + 0.025 = 0.275 s is half of the 0.55 s flight. There the bobber is midway between
    // start and target, and the arc adds its full 1.4 m.
    f.frame(250ms);
    f.frame(25ms);
    const glm::vec3 middle = (from + thrown.target) * 0.5f + glm::vec3(0.0f, 1.4f, 0.0f);
    const glm::vec3 at = placed(line.bobber).translation;
    EXPECT_NEAR(at.x, middle.x, 1e-4f);
    EXPECT_NEAR(at.y, middle.y, 1e-4f);
    EXPECT_NEAR(at.z, middle.z, 1e-4f);

    f.frame(250ms);
    EXPECT_TRUE(bobber_of(me).flight) << "0.525 s: still in the air";
    // The flight ends at exactly 0.55 s and not a frame later, which is why the clock had to be at
    // 4 s when the landing was taken.
    f.frame(25ms);
    const Bobber& landed = bobber_of(me);
    EXPECT_FALSE(landed.flight) << "0.55 s: on the water";
    EXPECT_EQ(landed.landed_at, f.seconds());
    EXPECT_EQ(landed.next_ripple, f.seconds() + ripple_seconds);
    // The float is a sine of the time since the landing, so at that instant it is zero and the
    // bobber does not jump at the end of its arc.
    EXPECT_EQ(placed(line.bobber).translation, landed.target) << "a zero bob";
}

TEST_F(AnglersLine, ANibbleRestartsTheDipsAndABitePullsTheBobberUnder) {
    land(241, 2100);
    f.step(step::Nibble{});
    const float first = f.seconds();
    EXPECT_EQ(bobber_of(me).nibble, first);
    f.frame_until(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(first + 10.0)));
    f.step(step::Nibble{});
    const Bobber& again = bobber_of(me);
    ASSERT_TRUE(again.nibble);
    EXPECT_GT(*again.nibble, first + 9.9f);
    // A quarter of the dips' period after the second nibble the envelope is at its full
    // 0.045 m again, less only its own quick decay.
    const float quarter = std::numbers::pi_v<float> / 52.0f;
    const float bob = 0.015f * std::sin(2.4f * (*again.nibble + quarter - again.landed_at));
    // The slow float, 0.015 m at 2.4 radians a second from the landing, goes on under the dips.
    // The dips run at 26 radians a second, so a quarter period is pi / 52, about 0.060 s. The
    // decay has then left e^-0.36, about 0.70, and the dip is 0.045 * 0.70 = 0.031 m below the
    // float.
    EXPECT_NEAR(bobber_pose(again, *again.nibble + quarter).offset.y,
                bob - 0.045f * std::exp(-6.0f * quarter), 1e-6f);

    // A bite takes the pose over: the float and the dips no longer count, though the nibble's time
    // is kept.
    f.step(bite());
    const Bobber& bitten = bobber_of(me);
    ASSERT_TRUE(bitten.bite);
    EXPECT_TRUE(bitten.nibble) << "a bite leaves the nibble";
    struct Case {
        float after;
        glm::vec3 offset;
        float scale;
    };
    // The shake runs at 31 radians a second, so it first peaks at pi / 62, about 0.051 s. By then
    // it is 0.028 m along x and 0.6 of that along z, the bobber has sunk 0.056 of its 0.11 m, and
    // the swelling has dropped from 1.4 to 1.33.
    const float peak = std::numbers::pi_v<float> / 62.0f;
    const float shake = 0.03f * std::exp(-1.5f * peak);
    const std::vector<Case> cases{
        {0.0f, {0.0f, 0.0f, 0.0f}, 1.4f},
        {peak,
         {shake, -0.11f * (1.0f - std::exp(-14.0f * peak)), 0.6f * shake},
         1.0f + 0.4f * std::exp(-4.0f * peak)},
        {20.0f, {0.0f, -0.11f, 0.0f}, 1.0f},
    };
    // At the bite's own instant the offset is zero, whatever the float was just before; after 20 s
    // the shake and the swelling have died away and the 0.11 m pull is left.
    for (const Case& c : cases) {
        const BobberPose pose = bobber_pose(bitten, *bitten.bite + c.after);
        EXPECT_NEAR(pose.offset.x, c.offset.x, 1e-5f) << c.after;
        EXPECT_NEAR(pose.offset.y, c.offset.y, 1e-5f) << c.after;
        EXPECT_NEAR(pose.offset.z, c.offset.z, 1e-5f) << c.after;
        EXPECT_NEAR(pose.scale, c.scale, 1e-5f) << c.after;
    }
    f.frame();
    const Transform& under = placed(line_of(me)->bobber);
    const BobberPose now = bobber_pose(bitten, f.seconds());
    EXPECT_EQ(under.translation, bitten.target + now.offset);
    EXPECT_EQ(under.scale, glm::vec3(now.scale));
}

TEST_F(AnglersLine, SplashesMarkEachOccasionWithTheirModelScaleAndLook) {
    // Collects the model and scale of the splashes and rings in the world, checks each one's look
    // on the way, and then removes them, so the next call sees only what has come since.
    const auto splashes = [&] {
        std::vector<std::pair<std::string, float>> out;
        std::vector<ecs::Entity> seen;
        for (auto [entity, called, at] :
             f.world().query<ecs::Entity, const ecs::Name&, const Transform&>()) {
            if (called.value != splash_model && called.value != ring_model) {
                continue;
            }
            seen.push_back(entity);
            const bool is_ring = called.value == ring_model;
            EXPECT_EQ(f.world().has<wc3::Opacity>(entity), is_ring) << called.value;
            if (is_ring) {
                EXPECT_EQ(f.world().get<wc3::Opacity>(entity)->value, 0.4f);
            }
            EXPECT_EQ(f.world().has<wc3::Silent>(entity), !is_ring) << called.value;
            EXPECT_EQ(at.scale.x, at.scale.z);
            out.emplace_back(called.value, at.scale.x);
        }
        for (const ecs::Entity entity : seen) {
            f.world().despawn(entity);
        }
        // The query promises no order, so the pairs are sorted by name and then by scale. The
        // expected lists put the splash first, which holds while splash_model sorts before
        // ring_model.
        std::sort(out.begin(), out.end());
        return out;
    };
    using Seen = std::vector<std::pair<std::string, float>>;
    const std::string splash(splash_model);
    const std::string ring(ring_model);
    land(241, 2100);
    EXPECT_EQ(splashes(), (Seen{{splash, 0.35f}, {ring, 0.75f}})) << "the landing";
    f.frame_until(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(bobber_of(me).next_ripple)));
    EXPECT_EQ(splashes(), (Seen{{ring, 0.75f}})) << "a ripple";
    f.step(step::Nibble{});
    EXPECT_EQ(splashes(), (Seen{{ring, 0.75f}})) << "a nibble";
    f.step(bite());
    EXPECT_EQ(splashes(), (Seen{{splash, 0.6f}})) << "a bite";
    f.step(step::GotAway{});
    EXPECT_EQ(splashes(), (Seen{{splash, 0.45f}})) << "an escape";
    land(241, 2100);
    (void)splashes();
    f.step(step::Caught{"barrens_carp", 1850});
    EXPECT_EQ(splashes(), (Seen{{splash, 0.9f}})) << "a catch";
}

// The other angler goes first, while the log is still empty, so that any cue at all would be that
// angler's.
TEST_F(AnglersLine, OnlyTheAnglerHearsTheLineAtTheBobber) {
    land(241, 2100, other);
    f.step(step::Nibble{}, other);
    f.step(bite(), other);
    f.step(step::Caught{"barrens_carp", 1850}, other);
    // Sixty frames outlast the 0.9 s leap, at whose end the eating sound would play.
    for (int i = 0; i < 60; ++i) {
        f.frame();
    }
    EXPECT_TRUE(heard().empty()) << "another player's line is silent";

    land(241, 2100);
    const glm::vec3 target = bobber_of(me).target;
    f.step(step::Nibble{});
    f.step(bite());
    f.step(step::Caught{"barrens_carp", 1850});
    // Four and not five: the fish is still in the air, so the eating sound has not come. The catch
    // plays the bite's sound a second time.
    ASSERT_EQ(heard().size(), 4u);
    const std::vector<std::pair<std::string, float>> wanted{
        {"sound/fishing/cast.wav", 0.5f},
        {"sound/fishing/nibble.wav", 0.6f},
        {"sound/fishing/bite.wav", 0.7f},
        {"sound/fishing/bite.wav", 0.7f},
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(heard()[i].name, wanted[i].first);
        EXPECT_EQ(heard()[i].volume, wanted[i].second);
        EXPECT_EQ(heard()[i].position, target);
        EXPECT_FALSE(heard()[i].looping);
        EXPECT_EQ(heard()[i].channel, wc3::SoundChannel::Effects);
    }
    land(241, 2100);
    heard().clear();
    f.step(step::GotAway{});
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].name, "sound/fishing/escape.wav");
}

TEST_F(AnglersLine, ANewLandingReplacesTheLineAndTheEndsGoWithIt) {
    land(241, 2100);
    const LineEntities first = *line_of(me);
    f.step(step::Landed{241, 2100});
    const LineEntities second = *line_of(me);
    for (const ecs::Entity gone : {first.bobber, first.line, first.hand}) {
        EXPECT_FALSE(f.world().is_alive(gone));
    }
    for (const ecs::Entity made : {second.bobber, second.line, second.hand}) {
        EXPECT_TRUE(f.world().is_alive(made));
    }
    EXPECT_EQ(named("bobber").size(), 1u);
    EXPECT_EQ(named("fishing line").size(), 1u);
    EXPECT_EQ(named("angler's hand").size(), 1u);
    const wc3::AttachedTo* hand = f.world().get<wc3::AttachedTo>(second.hand);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->point, "hand right");
    EXPECT_EQ(hand->target, hero);

    f.step(step::Cleared{});
    EXPECT_FALSE(line_of(me));
    EXPECT_TRUE(named("bobber").empty());
    EXPECT_TRUE(named("fishing line").empty());

    // Without a map a landing only takes the old line away.
    land(241, 2100);
    f.res<MatchMap>().index = MatchMap::none;
    f.step(step::Landed{241, 2100});
    EXPECT_FALSE(line_of(me));
    EXPECT_TRUE(named("bobber").empty());
}

TEST_F(AnglersLine, LeavingTheWorldTakesEveryLineAway) {
    land(241, 2100);
    land(241, 2100, other);
    f.leave_world();
    EXPECT_TRUE(f.res<Lines>().units.empty());
    EXPECT_TRUE(named("bobber").empty());
    EXPECT_TRUE(named("fishing line").empty());
    EXPECT_TRUE(named("angler's hand").empty());
    f.go(AppState::Town);
    EXPECT_TRUE(f.res<Lines>().units.empty()) << "a new stay starts with no lines";
}

TEST_F(AnglersLine, WithoutTackleNothingIsShown) {
    f.world().remove_resource<Tackle>();
    f.step(step::Landed{241, 2100});
    EXPECT_FALSE(line_of(me));
    EXPECT_TRUE(named("bobber").empty());
    f.world().insert_resource(Tackle{});
    f.step(step::Landed{241, 2100});
    EXPECT_TRUE(line_of(me));
}

// No hero was made for unit 40, so there is neither a start for the throw nor anything to attach
// the hand to; the landing point serves for both.
TEST_F(AnglersLine, AnAnglerWithoutAnEntityThrowsFromTheLandingPoint) {
    constexpr std::uint16_t stranger = 40;
    f.step(step::Landed{241, 2100}, stranger);
    ASSERT_TRUE(line_of(stranger)) << "its line is shown all the same";
    const LineEntities line = *line_of(stranger);
    const glm::vec3 target = bobber_of(stranger).target;
    ASSERT_TRUE(bobber_of(stranger).flight.has_value());
    EXPECT_EQ(bobber_of(stranger).flight->from, target) << "thrown from where it lands";
    EXPECT_EQ(f.world().get<wc3::AttachedTo>(line.hand), nullptr);
    EXPECT_EQ(placed(line.hand).translation, target) << "the hand is put at the target";
    f.frame();
    f.frame();
    EXPECT_EQ(f.world().get<transform::Visibility>(line.line)->mode, Mode::Hidden)
        << "a hand on no hero holds no line";
    f.step(step::Caught{"barrens_carp", 1850}, stranger);
    EXPECT_FALSE(line_of(stranger));
}

TEST_F(AnglersLine, TheLineRunsFromTheAttachedHandToTheCap) {
    land(241, 2100);
    const LineEntities line = *line_of(me);
    f.frame();
    EXPECT_EQ(f.world().get<transform::Visibility>(line.line)->mode, Mode::Hidden)
        << "the hand is not attached yet";
    // NOTE: no model here; the hand hangs on the hero itself, 1.5 m up, as attaching would.
    placed(line.hand).translation = glm::vec3(0.0f, 1.5f, 0.0f);
    ASSERT_TRUE(f.world().set_parent(line.hand, hero).has_value());
    // Two frames: the first places the hand under its new parent, and the second draws the line
    // with that place.
    f.frame();
    f.frame();
    const glm::vec3 hand = hero_at + glm::vec3(0.0f, 1.5f, 0.0f);
    // NOTE: the line follows the ends as the last propagation placed them, before this frame.
    const glm::vec3 cap = f.world().get<transform::GlobalTransform>(line.bobber)->translation() +
                          glm::vec3(0.0f, cap_top, 0.0f);
    // The bobber floats, so the cap moves a little in each frame. The cap read above is the one
    // this frame's line is drawn to; read after the frame, it would be one step ahead.
    f.frame();
    const Transform& drawn = placed(line.line);
    EXPECT_EQ(f.world().get<transform::Visibility>(line.line)->mode, Mode::Inherited);
    const glm::vec3 d = cap - hand;
    // The line is one unit long along y and centred on its origin before it is placed. Its middle
    // therefore goes to the midpoint of hand and cap, its y scale is their distance, and its
    // rotation turns y along d. The x scale stays 1, so the line does not thicken with its length.
    EXPECT_NEAR(glm::distance(drawn.translation, hand + d * 0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(drawn.scale.y, glm::length(d), 1e-5f);
    EXPECT_EQ(drawn.scale.x, 1.0f);
    const glm::vec3 along = drawn.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(glm::distance(along, glm::normalize(d)), 0.0f, 1e-5f);

    f.world().despawn(line.bobber);
    f.frame();
    EXPECT_EQ(f.world().get<transform::Visibility>(line.line)->mode, Mode::Hidden)
        << "an end is gone";
}

TEST_F(AnglersLine, AHandJustHungDrawsTheLineFromTheAnglerNotTheWorldsMiddle) {
    land(241, 2100);
    const LineEntities line = *line_of(me);
    f.frame();
    // NOTE: hung as attaching hangs it; the line of the next frame is drawn before the
    // propagation has placed the hand on its new parent.
    placed(line.hand).translation = glm::vec3(0.0f, 1.5f, 0.0f);
    ASSERT_TRUE(f.world().set_parent(line.hand, hero).has_value());
    // One frame only. The line is drawn from the hand's last placed position, which is still the
    // throw's start 1.3 m above the hero. The new local offset (0, 1.5, 0), read as a world
    // position, would put the end near the world's origin instead.
    f.frame();
    ASSERT_EQ(f.world().get<transform::Visibility>(line.line)->mode, Mode::Inherited);
    const Transform& drawn = placed(line.line);
    const glm::vec3 hand_end =
        drawn.translation - drawn.rotation * glm::vec3(0.0f, drawn.scale.y * 0.5f, 0.0f);
    EXPECT_LT(glm::distance(hand_end, hero_at + glm::vec3(0.0f, 1.3f, 0.0f)), 1e-4f)
        << "from the throw's start, where the hand waited";
}

TEST_F(AnglersLine, ALineWhoseEndsMeetIsHidden) {
    // The hand's world place is (1, 0, 2) + (0, 1, 0) = (1, 1, 2), and the cap is cap_top above
    // the bobber, which makes up the 0.15 m from 0.85 to 1. A line of no length has no direction
    // to turn to.
    const ecs::Entity bobber = f.world().spawn(Transform::from_xyz(1.0f, 0.85f, 2.0f));
    const ecs::Entity hand = f.world().spawn(Transform::from_xyz(0.0f, 1.0f, 0.0f));
    // The hand needs a parent, or the line would be hidden for that reason and prove nothing here.
    const ecs::Entity holder = f.world().spawn(Transform::from_xyz(1.0f, 0.0f, 2.0f));
    ASSERT_TRUE(f.world().set_parent(hand, holder).has_value());
    const ecs::Entity line = f.world().spawn(Transform{}, transform::Visibility{Mode::Inherited},
                                             fishing::FishingLine{bobber, hand});
    f.frame();
    f.frame();
    EXPECT_EQ(f.world().get<transform::Visibility>(line)->mode, Mode::Hidden);
}

TEST_F(AnglersLine, ACaughtFishLeapsIntoTheWalkingAnglersHands) {
    land(241, 2100);
    const glm::vec3 from = bobber_of(me).target;
    f.step(step::Caught{"barrens_carp", 1850});
    const float started = f.seconds();
    const std::vector<ecs::Entity> leaping = named("caught barrens_carp");
    ASSERT_EQ(leaping.size(), 1u);
    const ecs::Entity fish = leaping[0];
    const content::fishing::FishContent& stock = *f.res<FishStock>().content;
    const content::fishing::Fish& carp = *content::fishing::fish_by_id(stock, "barrens_carp");
    const float scale = content::fishing::family_by_id(stock, carp.family)->scale;
    EXPECT_EQ(f.world().get<wc3::Wc3Model>(fish)->path,
              content::fishing::family_by_id(stock, carp.family)->model);
    EXPECT_EQ(f.world().get<wc3::PlaySequence>(fish)->name, "stand");
    EXPECT_EQ(f.world().get<wc3::Tint>(fish)->color,
              glm::vec3(carp.tint.r, carp.tint.g, carp.tint.b));
    EXPECT_TRUE(f.world().has<wc3::Silent>(fish));
    const glm::vec3 hands = hero_at + glm::vec3(0.0f, 1.1f, 0.0f);

    // 0.45 s of the 0.9 s leap is the middle, where the arc adds its full 2.2 m.
    f.frame(250ms);
    f.frame(200ms);
    const float t = (f.seconds() - started) / leap_seconds;
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    const Transform& mid = placed(fish);
    const glm::vec3 top = (from + hands) * 0.5f + glm::vec3(0.0f, 2.2f, 0.0f);
    EXPECT_NEAR(glm::distance(mid.translation, top), 0.0f, 1e-3f);
    EXPECT_NEAR(mid.scale.x, scale, 1e-6f);
    // At the top the arc neither climbs nor falls, so the heading is that of the straight way from
    // the water to the hands.
    const glm::vec3 heading = mid.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_GT(glm::dot(heading, glm::normalize(hands - from)), 0.99f) << "+x along the path";

    // The angler walks 2 m east: the fish follows.
    placed(hero).translation += glm::vec3(2.0f, 0.0f, 0.0f);
    // 0.45 + 0.27 = 0.72 s, which is t = 0.8. The leap's end is taken from the hero anew during
    // the flight, so to.x goes from 2 to 4.
    f.frame(150ms);
    f.frame(120ms);
    EXPECT_NEAR(f.world().get<Leap>(fish)->to.x, hands.x + 2.0f, 1e-5f);
    EXPECT_NEAR((f.seconds() - started) / leap_seconds, 0.8f, 1e-5f);
    EXPECT_NEAR(placed(fish).scale.x, scale, 1e-4f) << "full size until t = 0.8";
    // The fish shrinks over the last fifth of the leap as (1 - t) / 0.2: at 0.81 s, t = 0.9 gives
    // half.
    f.frame(90ms);
    EXPECT_NEAR((f.seconds() - started) / leap_seconds, 0.9f, 1e-5f);
    EXPECT_NEAR(placed(fish).scale.x, 0.5f * scale, 1e-4f) << "half at t = 0.9";
    heard().clear();
    f.frame_until(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(started + leap_seconds)));
    EXPECT_FALSE(f.world().is_alive(fish));
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].name, "sound/fishing/eat.wav");
    EXPECT_NEAR(heard()[0].volume, 0.3f * 2.5f, 1e-6f);
    // Heard at the hands of the moved angler, (4, 1.1, -19), and not where the leap was first
    // aimed.
    EXPECT_NEAR(glm::distance(*heard()[0].position, hands + glm::vec3(2.0f, 0.0f, 0.0f)), 0.0f,
                1e-5f);
}

TEST_F(AnglersLine, TwoQuickCatchesLeapApartAndAnUnknownFishLeapsNot) {
    const glm::vec3 from{0.0f, 0.0f, 0.0f};
    const glm::vec3 to{4.0f, 0.0f, 0.0f};
    EXPECT_NEAR(leap_point(from, to, 0.5f).y, 2.2f, 1e-6f);
    EXPECT_NEAR(leap_point(from, to, 0.5f).x, 2.0f, 1e-6f);

    land(241, 2100);
    f.step(step::Caught{"barrens_carp", 1850});
    // The catch took the line away, so the second one needs its own landing. That throw of 0.55 s
    // ends before the first leap's 0.9 s, which is why both fish are in the air together.
    land(241, 2100);
    f.step(step::Caught{"barrens_carp", 1850});
    EXPECT_EQ(named("caught barrens_carp").size(), 2u) << "two quick catches, two leaps";

    // A catch the content does not know splashes without a leap.
    land(241, 2100);
    f.step(step::Caught{"no_such_fish", 100});
    EXPECT_TRUE(named("caught no_such_fish").empty());
}

}  // namespace lines_test
}  // namespace
}  // namespace vornhall::play::fishing::test
