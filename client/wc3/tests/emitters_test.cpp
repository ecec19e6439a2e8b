// The emitters' arithmetic: the budget and distance detail, emission counts in continuous and
// squirt mode, where particles are born and where they head, life-stage colours and sizes,
// texture cells, the quads of heads and tails, and the ribbons' points and strips.

#include "client/wc3/effects/emitters.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/material.hpp"

namespace vornhall::wc3 {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Leaves the track empty, so the value stands alone; tests that need keys assign to the track
// afterwards, as the squirt tests do with emission_rate.track.
AnimatedFloat fixed(float value) { return AnimatedFloat{value, std::nullopt}; }

// The keys stay in the order given and are not sorted here, so callers list their times ascending.
Track<float> keys(std::vector<std::pair<std::uint32_t, float>> times) {
    Track<float> track;
    for (const auto& [time, value] : times) {
        track.keys.push_back(Key<float>{time, value, std::nullopt});
    }
    return track;
}

/// A still, head-only, additive emitter at the node's pivot.
ParticleEmitter plain_emitter() {
    ParticleEmitter emitter;
    // With a lifespan of one second an age in seconds is also the fraction of life spent, so the
    // ages in the look tests read directly as life fractions.
    emitter.lifespan = 1.0f;
    emitter.emission_rate = fixed(10.0f);
    emitter.filter_mode = EmitterFilterMode::Additive;
    emitter.rows = 1;
    emitter.columns = 1;
    emitter.time = 0.5f;
    // Three RGB triples for birth, middle and death: pure red, green and blue, so a blend shows at
    // once which two stages it came from.
    emitter.segment_colors = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    emitter.segment_alphas = {255, 128, 0};
    emitter.segment_scaling = {1.0f, 2.0f, 3.0f};
    return emitter;
}

/// A frame of `dt` seconds at `time` ms in a sequence of [0, 1000].
InstanceFrame frame_at(float dt, std::uint32_t time = 0) {
    // The sequence time is set by the caller and is independent of dt. Repeated calls with the
    // default time simulate passing seconds while the tracks are read at the same moment.
    InstanceFrame frame;
    frame.dt = dt;
    frame.now.time = time;
    frame.now.start = 0;
    frame.now.end = 1000;
    return frame;
}

// Steps the emitter under an identity matrix, so the node's pivot alone places the particles. The
// result is the net growth of the live list in an unsigned type: it equals the births as long as
// nothing expires in the step, which holds where the tests read it, because they use a dt of 0, an
// empty state or a total time far below the lifespan.
std::size_t step(EmitterState& state, const ParticleEmitter& emitter, const InstanceFrame& frame,
                 std::uint64_t& rng, const Node& node = Node{},
                 DistanceFactors factors = DistanceFactors{}) {
    const std::size_t before = state.live.size();
    step_particle_emitter(state, emitter, node, glm::mat4(1.0f), EmitterSpace{}, frame, factors,
                          rng);
    return state.live.size() - before;
}

TEST(ParticleBudget, TheCutoffIsTheDistanceWhereTheWantedSumPassesTheBudget) {
    struct Case {
        const char* what;
        std::vector<float> distances;
        float cutoff;
    };
    // Every request wants 5000 particles and is capped at 2000. Five of them sum to 10000 and fit,
    // while a sixth makes 12000 and passes the budget. Counted from the nearest outwards, the
    // sixth emitter of the first case stands at 60, which becomes the cutoff whatever the order of
    // the requests. In the second case it stands at 6, and the cutoff is held up at 15.
    const std::vector<Case> cases = {
        {"six far emitters", {30, 10, 60, 20, 50, 40}, 60.0f},
        {"six near emitters", {1, 2, 3, 4, 5, 6}, 15.0f},
        {"five emitters stay within the budget", {10, 20, 30, 40, 50}, infinity},
        {"no requests", {}, infinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleBudget budget;
        // A stale cutoff from an earlier frame: settling must replace it even when nothing was
        // requested, or the empty case would still read 3.
        budget.cutoff = 3.0f;
        for (const float distance : c.distances) {
            request(budget, distance, 1.0f, 5000.0f, 1.0f, 0);
        }
        settle_budget(budget);
        EXPECT_EQ(budget.cutoff, c.cutoff);
        // Settling uses up the requests, so the next frame's sum starts from nothing.
        EXPECT_TRUE(budget.requests.empty());
    }
}

TEST(ParticleBudget, AnEmitterAtOrBeyondTheCutoffEmitsNothingUnlessNear) {
    struct Case {
        float distance;
        float cutoff;
        float emission;
    };
    // The 0.49 is the distance detail (35 / 50)². Elsewhere equality with the cutoff already
    // silences an emitter, but up to and including 15 m the cutoff is ignored, even when it is
    // smaller than the distance, as in the last row.
    const std::vector<Case> cases = {
        {60.0f, 60.0f, 0.0f},   // the farthest of the six: silent next frame
        {50.0f, 60.0f, 0.49f},  // the others emit with their detail
        {20.0f, 20.0f, 0.0f},   // exactly at a cutoff beyond 15 m
        {10.0f, 15.0f, 1.0f},   // within 15 m
        {15.0f, 15.0f, 1.0f},
        {12.0f, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const DistanceFactors factors =
            distance_factors(c.distance, 1.0f, {0.01f, 0.01f, 0.01f}, c.cutoff);
        EXPECT_NEAR(factors.emission, c.emission, 1e-6f) << c.distance << " m, cutoff " << c.cutoff;
    }
}

TEST(ParticleBudget, DistanceDetailFallsWithTheSquareOfDistanceButNotForLargeParticles) {
    struct Case {
        const char* what;
        float distance;
        float x_axis;
        float scaling;
        float detail;
    };
    // Detail is (35 / distance)², held between 0.15 and 1: 70 m gives 0.25, and 1000 m would give
    // about 0.001 but stops at 0.15. Particle size is the node axis times the magnitude of the
    // scaling, so 2.5 × −2 counts as 5 m and keeps full detail. An infinite axis times a zero
    // scaling is not a number and must not count as large, hence 0.25 again.
    const std::vector<Case> cases = {
        {"near", 35.0f, 1.0f, 0.01f, 1.0f},
        {"small particles at 70 m", 70.0f, 1.0f, 0.01f, 0.25f},
        {"5 m particles at 70 m", 70.0f, 1.0f, 5.0f, 1.0f},
        {"5 m by a long node axis", 70.0f, 2.5f, -2.0f, 1.0f},
        {"very far", 1000.0f, 1.0f, 0.01f, 0.15f},
        {"not a number", std::nanf(""), 1.0f, 0.01f, 1.0f},
        {"infinitely far", infinity, 1.0f, 0.01f, 0.15f},
        {"an infinite scale", 70.0f, infinity, 0.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One of the three scalings carries the size and the others are zero, so a single large
        // life stage is enough to exempt the emitter from thinning.
        const DistanceFactors factors =
            distance_factors(c.distance, c.x_axis, {c.scaling, 0.0f, 0.0f}, infinity);
        EXPECT_NEAR(factors.detail, c.detail, 1e-6f);
    }
}

TEST(ParticleBudget, ARequestWantsALifespanOfEmissionAtLeastTheLiveCountAtMost2000) {
    struct Case {
        float lifespan;
        float rate;
        float detail;
        std::size_t live;
        std::uint32_t wanted;
    };
    // Wanted is lifespan × rate × detail, so 2 × 10 × 0.25 gives 5 and 0.5 × 3 = 1.5 rounds to 2.
    // Negative and not-a-number products count as nothing, which leaves the live count, 7 and 3
    // here. Huge or infinite products must be capped before they become an integer, since 1e11
    // does not fit in 32 bits.
    const std::vector<Case> cases = {
        {2.0f, 10.0f, 1.0f, 0, 20},       {2.0f, 10.0f, 0.25f, 0, 5},
        {2.0f, 10.0f, 1.0f, 50, 50},      {0.5f, 3.0f, 1.0f, 0, 2},
        {100.0f, 1e9f, 1.0f, 0, 2000},    {-1.0f, 10.0f, 1.0f, 7, 7},
        {1.0f, -10.0f, 1.0f, 0, 0},       {1.0f, std::nanf(""), 1.0f, 3, 3},
        {infinity, infinity, 1.0f, 0, 2000},
    };
    for (const Case& c : cases) {
        ParticleBudget budget;
        request(budget, 1.0f, c.lifespan, c.rate, c.detail, c.live);
        // A request is recorded even when it wants nothing, as with the rate of −10; the assertion
        // also guards the index below.
        ASSERT_EQ(budget.requests.size(), 1u);
        EXPECT_EQ(budget.requests[0].wanted, c.wanted) << c.lifespan << " s at " << c.rate;
    }
}

TEST(ParticleEmission, ContinuousEmissionCarriesFractionsAndDropsThemWhileInvisible) {
    const ParticleEmitter emitter = plain_emitter();
    EmitterState state;
    std::uint64_t rng = 42;
    std::vector<std::size_t> births;
    for (int i = 0; i < 7; ++i) {
        births.push_back(step(state, emitter, frame_at(0.016f), rng));
    }
    // Each step adds 10 × 0.016 = 0.16 of a particle. Six steps reach 0.96 and give no birth; the
    // seventh reaches 1.12, which gives one birth and leaves 0.12 in the carry.
    EXPECT_EQ(births, (std::vector<std::size_t>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_NEAR(state.carry, 0.12f, 1e-5f);

    ParticleEmitter hidden = emitter;
    hidden.visibility = keys({{0, 0.0f}});
    EXPECT_EQ(step(state, hidden, frame_at(0.016f), rng), 0u);
    // Compared exactly because the carry is reset, not run down: neither the old 0.12 nor the
    // hidden step's 0.16 may count towards a birth once the emitter shows again.
    EXPECT_EQ(state.carry, 0.0f);
    // The live particle lives on while the emitter is invisible.
    EXPECT_EQ(state.live.size(), 1u);
}

TEST(ParticleEmission, AnEmitterNeverHoldsMoreThan2000Particles) {
    ParticleEmitter emitter = plain_emitter();
    // The step lasts a full second, which would use up the plain emitter's lifespan; the longer
    // one keeps the particles placed beforehand alive, so that they count against the cap.
    emitter.lifespan = 100.0f;
    emitter.emission_rate = fixed(1e6f);
    // The step asks for a million births, with room for none, one and 2000 in turn.
    for (const std::size_t live : {std::size_t{2000}, std::size_t{1999}, std::size_t{0}}) {
        EmitterState state;
        state.live.assign(live, Particle{});
        std::uint64_t rng = 7;
        step(state, emitter, frame_at(1.0f), rng);
        EXPECT_EQ(state.live.size(), 2000u) << live;
    }
}

TEST(ParticleEmission, ASquirtKeyFiresOnceUntilTheSequenceRestartsOrALaterKeyPasses) {
    ParticleEmitter emitter = plain_emitter();
    emitter.squirt = true;
    emitter.emission_rate.track = keys({{100, 5.0f}, {600, 3.0f}});
    EmitterState state;
    std::uint64_t rng = 9;
    struct Frame {
        std::uint32_t time;
        bool restart;
        std::size_t born;
    };
    // At 50 ms no key has been reached. At 300 ms the key at 100 is in force and fires 5; at 400
    // ms it is still in force but already used. The key at 600 gives 3 at 700 ms. After the
    // restart the first key is fresh again and gives 5 at 200 ms.
    const std::vector<Frame> frames = {
        {50, false, 0},  {300, false, 5}, {400, false, 0}, {700, false, 3},
        {800, false, 0}, {200, true, 5},  {250, false, 0},
    };
    for (const Frame& f : frames) {
        if (f.restart) {
            // The memory of the last fired key lives in the state, and here the caller clears it
            // on a restart; the step itself is not told that the sequence began again.
            state.burst_key.reset();
        }
        // With a dt of 0 a rate would yield nothing, so the births show that a key's value is a
        // count of particles and not a rate per second.
        EXPECT_EQ(step(state, emitter, frame_at(0.0f, f.time), rng), f.born) << f.time << " ms";
    }
    // Without a track a squirt emitter emits nothing.
    ParticleEmitter bare = plain_emitter();
    // The plain rate of 10 would give ten particles in this one-second step in continuous mode; in
    // squirt mode the value without a track is ignored.
    bare.squirt = true;
    EmitterState quiet;
    EXPECT_EQ(step(quiet, bare, frame_at(1.0f, 500), rng), 0u);
}

TEST(ParticleEmission, AThinnedBurstRoundsByChanceAndAnInvisibleOneStillUsesItsKey) {
    ParticleEmitter emitter = plain_emitter();
    emitter.squirt = true;
    emitter.emission_rate.track = keys({{0, 10.0f}});
    std::size_t total = 0;
    std::uint64_t rng = 1234;
    for (int i = 0; i < 200; ++i) {
        // A fresh state each round forgets the fired key, so the burst fires again, while the
        // generator outside the loop moves on and lets the rounding differ between rounds.
        EmitterState state;
        const std::size_t born =
            step(state, emitter, frame_at(0.0f, 10), rng, Node{}, DistanceFactors{0.25f, 0.25f});
        // The key's 10 × 0.25 is 2.5, so a burst has 2 particles or, by an even chance, 3.
        // Dropping the fraction instead would make distant bursts too small on average.
        EXPECT_TRUE(born == 2 || born == 3) << born;
        total += born;
    }
    // The mean of 200 even choices strays by about 0.035, so the tolerance of 0.25 is wide, and
    // the fixed seed makes the outcome repeatable.
    EXPECT_NEAR(static_cast<double>(total) / 200.0, 2.5, 0.25);

    ParticleEmitter hidden = emitter;
    hidden.visibility = keys({{0, 0.0f}});
    EmitterState state;
    EXPECT_EQ(step(state, hidden, frame_at(0.0f, 10), rng), 0u);
    // An empty optional would not equal 0, so this shows the key was recorded as used while
    // hidden: an emitter that becomes visible later under the same key does not fire it late.
    EXPECT_EQ(state.burst_key, 0u);
}

TEST(ParticleSpawning, ParticlesAreBornInTheRectangleAndHeadInsideTheLatitudeCone) {
    ParticleEmitter emitter = plain_emitter();
    emitter.lifespan = 100.0f;
    emitter.emission_rate = fixed(500.0f);
    // Width and length are full extents centred on the pivot, so 4 and 2 allow offsets of 2 along
    // X and 1 along Y.
    emitter.width = fixed(4.0f);
    emitter.length = fixed(2.0f);
    emitter.latitude = fixed(30.0f);
    emitter.speed = fixed(10.0f);
    // Variation is a fraction of the speed either way: 10 ± 20 % gives 8 to 12.
    emitter.variation = fixed(0.2f);
    emitter.gravity = fixed(3.0f);
    const float latitude = glm::radians(30.0f);
    for (const bool line : {false, true}) {
        SCOPED_TRACE(line ? "line emitter" : "plane emitter");
        Node node;
        node.pivot = {1.0f, 2.0f, 3.0f};
        // This flag makes a line emitter, whose particles keep the spread in Y but get no sideways
        // X component.
        node.flags = line ? 0x20000u : 0u;
        EmitterState state;
        std::uint64_t rng = 99;
        step(state, emitter, frame_at(1.0f), rng, node);
        ASSERT_EQ(state.live.size(), 500u);
        for (const Particle& p : state.live) {
            EXPECT_LE(std::fabs(p.position.x - 1.0f), 2.0f);
            EXPECT_LE(std::fabs(p.position.y - 2.0f), 1.0f);
            EXPECT_FLOAT_EQ(p.position.z, 3.0f);
            const float speed = glm::length(p.velocity);
            EXPECT_GE(speed, 8.0f - 1e-4f);
            EXPECT_LE(speed, 12.0f + 1e-4f);
            // The direction is checked as two tilts, each limited to 30 degrees by itself: out of
            // the YZ plane by the arcsine of x, and within that plane away from +Z. The bounds are
            // thus not a round cone; with both tilts at 30 degrees z is 0.866² = 0.75, about 41
            // degrees from +Z.
            const glm::vec3 d = p.velocity / speed;
            EXPECT_LE(std::fabs(std::asin(d.x)), latitude + 1e-5f);
            EXPECT_LE(std::fabs(std::atan2(d.y, d.z)), latitude + 1e-5f);
            if (line) {
                EXPECT_EQ(d.x, 0.0f);
            }
            EXPECT_EQ(p.gravity, 3.0f);
            EXPECT_EQ(p.scale, 1.0f);
            EXPECT_EQ(p.age, 0.0f);
        }
        // The same seed gives the same particles.
        EmitterState again;
        // The step advances the generator in place, so the repeat needs its own copy of the
        // starting seed. Equal end values afterwards show that both runs left the generator in the
        // same state.
        std::uint64_t same = 99;
        step(again, emitter, frame_at(1.0f), same, node);
        EXPECT_EQ(again.live, state.live);
        EXPECT_EQ(same, rng);
    }
}

TEST(ParticleSpawning, TheNodeMatrixPlacesTurnsAndScalesNewParticles) {
    ParticleEmitter emitter = plain_emitter();
    emitter.emission_rate = fixed(1.0f);
    emitter.speed = fixed(5.0f);
    emitter.gravity = fixed(1.0f);
    // Read from the inside out for a point: scaled by 2, turned 90 degrees about X, then moved to
    // x = 10. The scale therefore does not stretch the translation.
    const glm::mat4 placed = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)),
                    glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)),
        glm::vec3(2.0f));
    EmitterState state;
    std::uint64_t rng = 5;
    step_particle_emitter(state, emitter, Node{}, placed, EmitterSpace{}, frame_at(1.0f),
                          DistanceFactors{}, rng);
    ASSERT_EQ(state.live.size(), 1u);
    const Particle& p = state.live[0];
    EXPECT_NEAR(glm::distance(p.position, glm::vec3(10.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    // The node's +Z turned about X points down −Y, twice as fast.
    EXPECT_NEAR(glm::distance(p.velocity, glm::vec3(0.0f, -10.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.scale, 2.0f);
    // Speed, particle size and gravity all take the node's scale at birth, so an enlarged model
    // keeps the same motion in proportion.
    EXPECT_FLOAT_EQ(p.gravity, 2.0f);
}

TEST(ParticleMotion, ParticlesFallAgeAndGoAtTheirLifespan) {
    ParticleEmitter emitter = plain_emitter();
    // No births, so the list afterwards holds just the survivors of the two particles placed by
    // hand.
    emitter.emission_rate = fixed(0.0f);
    EmitterState state;
    // The first has gravity 2 and half its life left after the step; the second goes from age 0.75
    // to 1.25, past the lifespan of 1, and is removed.
    state.live = {Particle{glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 0.0f, 2.0f, 1.0f},
                  Particle{glm::vec3(5.0f), glm::vec3(0.0f), 0.75f, 0.0f, 1.0f}};
    EmitterSpace space;
    space.down = glm::vec3(0.0f, 0.0f, -1.0f);
    std::uint64_t rng = 1;
    step_particle_emitter(state, emitter, Node{}, glm::mat4(1.0f), space, frame_at(0.5f),
                          DistanceFactors{}, rng);
    ASSERT_EQ(state.live.size(), 1u);
    const Particle& p = state.live[0];
    EXPECT_EQ(p.age, 0.5f);
    EXPECT_EQ(p.velocity, glm::vec3(1.0f, 0.0f, -1.0f));
    // Velocity is updated before position: gravity gives −2 × 0.5 = −1 in Z, and that new speed
    // moves the particle −1 × 0.5 = −0.5. Moving first would leave Z at 0 in this step.
    EXPECT_EQ(p.position, glm::vec3(0.5f, 0.0f, -0.5f));
}

TEST(ParticleLook, TheLifeStageFollowsTheMiddleTime) {
    struct Case {
        float middle;
        float age;
        bool first_half;
        float fraction;
    };
    // Age over lifespan is clamped to 0..1 and then measured within its half, so with the middle
    // at 0.5 an age of 0.25 is halfway through the first half. The middle itself belongs to the
    // second half. Middle times are clamped too: −3 acts as 0 and 7 as 1. A middle of 0 or 1
    // leaves one half with no length, which must not lead to a division by zero.
    const std::vector<Case> cases = {
        {0.5f, 0.0f, true, 0.0f},  {0.5f, 0.25f, true, 0.5f}, {0.5f, 0.5f, false, 0.0f},
        {0.5f, 0.75f, false, 0.5f}, {0.5f, 2.0f, false, 1.0f}, {1.0f, 0.0f, true, 0.0f},
        {1.0f, 0.9f, true, 0.9f},  {1.0f, 1.0f, false, 1.0f}, {0.0f, 0.0f, false, 0.0f},
        {0.0f, 0.5f, false, 0.5f}, {-3.0f, 0.5f, false, 0.5f}, {7.0f, 0.5f, true, 0.5f},
    };
    for (const Case& c : cases) {
        ParticleEmitter emitter = plain_emitter();
        emitter.time = c.middle;
        const LifeStage stage = life_stage(emitter, c.age);
        EXPECT_EQ(stage.first_half, c.first_half) << c.middle << " at " << c.age;
        EXPECT_NEAR(stage.fraction, c.fraction, 1e-6f) << c.middle << " at " << c.age;
    }
    ParticleEmitter instant = plain_emitter();
    // A lifespan of zero cannot divide the age: at age 0 the particle counts as newborn, and at
    // any later age tested here as finished.
    instant.lifespan = 0.0f;
    EXPECT_EQ(life_stage(instant, 0.0f).t, 0.0f);
    EXPECT_EQ(life_stage(instant, 1.0f).t, 1.0f);
}

TEST(ParticleLook, HeadQuadsFaceTheCameraWithTheColourAndSizeOfTheirLifeStage) {
    ParticleEmitter emitter = plain_emitter();
    EmitterState state;
    // Birth, middle and three quarters of the way from the middle to death.
    for (const float age : {0.0f, 0.5f, 0.875f}) {
        state.live.push_back(
            Particle{glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f), age, 0.0f, 2.0f});
    }
    EmitterSpace space;
    space.right = glm::vec3(0.0f, 0.0f, 1.0f);
    space.up = glm::vec3(0.0f, 1.0f, 0.0f);
    const ParticleBuffers buffers =
        build_particle_quads(state, emitter, Node{}, space, glm::vec4(1.0f, 1.0f, 1.0f, 0.5f));
    ASSERT_EQ(buffers.positions.size(), 12u);
    // Half the side of each quad: the particle's scale 2 times the stage's scaling 1, 2 and 2.75.
    // The last age is (0.875 − 0.5) / 0.5 = 0.75 of the way from 2 to 3.
    const std::vector<float> sizes = {2.0f, 4.0f, 5.5f};
    // The stages are blended and multiplied first and converted from sRGB afterwards, so the mix
    // of 0.25 green and 0.75 blue is made on the encoded values. Alpha is the byte over 255 times
    // the multiplier's 0.5, hence the 510; three quarters of the way from 128 to 0 leaves 32.
    const std::vector<glm::vec4> colors = {render::srgb_color(1.0f, 0.0f, 0.0f, 0.5f),
                                           render::srgb_color(0.0f, 1.0f, 0.0f, 128.0f / 510.0f),
                                           render::srgb_color(0.0f, 0.25f, 0.75f, 32.0f / 510.0f)};
    for (std::size_t q = 0; q < 3; ++q) {
        const glm::vec3 p(1.0f, 2.0f, 3.0f);
        const glm::vec3 r = space.right * sizes[q];
        const glm::vec3 u = space.up * sizes[q];
        const std::vector<glm::vec3> corners(buffers.positions.begin() + 4 * q,
                                             buffers.positions.begin() + 4 * q + 4);
        // Corners run top left, top right, bottom right, bottom left, the same order as the
        // texture coordinates below; changing one without the other would turn or mirror the
        // picture.
        EXPECT_EQ(corners, (std::vector<glm::vec3>{p - r + u, p + r + u, p + r - u, p - r - u}));
        for (std::size_t v = 0; v < 4; ++v) {
            const glm::vec4 color = buffers.colors[4 * q + v];
            EXPECT_NEAR(glm::distance(color, colors[q]), 0.0f, 1e-5f) << q;
        }
    }
    EXPECT_EQ(std::vector<glm::vec2>(buffers.uvs.begin(), buffers.uvs.begin() + 4),
              (std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST(ParticleLook, TexturePicksTheCellOfTheLifeStageInTheGrid) {
    struct Case {
        std::array<std::uint32_t, 3> intervals;
        float fraction;
        std::uint32_t rows;
        std::uint32_t columns;
        std::uint32_t cell;
    };
    // The first two numbers are the first and last cell. Halfway from 0 to 3 is 1.5, which drops
    // to cell 1. With two repeats, 0.75 of the stage is halfway through the second pass, cell 2. A
    // range that runs backwards stays on its first cell, and cell 5 wraps to 1 in a grid of four.
    // The 65536 × 65536 grid has 2^32 cells, which would become zero in 32-bit arithmetic, and the
    // last cell index is beyond what a float holds exactly.
    const std::vector<Case> cases = {
        {{0, 3, 1}, 0.0f, 2, 2, 0},        {{0, 3, 1}, 0.5f, 2, 2, 1},
        {{0, 3, 1}, 1.0f, 2, 2, 3},        {{0, 4, 2}, 0.75f, 2, 2, 2},
        {{2, 1, 1}, 0.9f, 2, 2, 2},        {{5, 5, 1}, 0.5f, 2, 2, 1},
        {{0, 3, 1}, 0.7f, 0, 0, 0},        {{7, 7, 1}, 0.0f, 65536, 65536, 7},
        {{0, 4294967295u, 1}, 1.0f, 65536, 65536, 4294967295u},
        {{0, 9, 1}, std::nanf(""), 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texture_cell(c.intervals, c.fraction, c.rows, c.columns), c.cell)
            << c.intervals[0] << ".." << c.intervals[1] << " x" << c.intervals[2] << " at "
            << c.fraction;
    }
}

TEST(ParticleLook, BothShapesDrawTheHeadFirstAndATailAtTheCameraIsDropped) {
    ParticleEmitter emitter = plain_emitter();
    emitter.head_or_tail = HeadOrTail::Both;
    emitter.tail_length = 0.5f;
    EmitterSpace space;
    space.camera = glm::vec3(0.0f, 0.0f, 10.0f);
    EmitterState state;
    // The first particle flies across the view. The second flies straight at the camera, so its
    // tail is parallel to the line of sight and their cross product is zero; there is no sideways
    // direction to normalise, and the tail is left out.
    state.live = {Particle{glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f},
                  Particle{glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), 0.0f, 0.0f,
                           1.0f}};
    const ParticleBuffers buffers =
        build_particle_quads(state, emitter, Node{}, space, glm::vec4(1.0f));
    // Two quads for the first, only the head for the one flying at the camera.
    ASSERT_EQ(buffers.positions.size(), 12u);
    const glm::vec3 p(0.0f);
    EXPECT_EQ(buffers.positions[0], p - space.right + space.up);
    // The tail trails behind the motion by velocity × tail length: 0 − 2 × 0.5 = −1 along X.
    const glm::vec3 end(-1.0f, 0.0f, 0.0f);
    const glm::vec3 s = glm::normalize(glm::cross(end - p, space.camera - p));
    EXPECT_EQ(std::vector<glm::vec3>(buffers.positions.begin() + 4, buffers.positions.begin() + 8),
              (std::vector<glm::vec3>{p + s, p - s, end - s, end + s}));
    // The second particle's head follows the first particle's tail, so quads are grouped by
    // particle rather than with the heads together in front.
    EXPECT_EQ(buffers.positions[8], glm::vec3(0.0f, 0.0f, 5.0f) - space.right + space.up);

    emitter.head_or_tail = HeadOrTail::Tail;
    EXPECT_EQ(build_particle_quads(state, emitter, Node{}, space, glm::vec4(1.0f)).positions.size(),
              4u);
}

TEST(ParticleLook, FlatQuadsLieInTheGroundPlaneAndBlendedOnesComeFarToNear) {
    ParticleEmitter emitter = plain_emitter();
    emitter.filter_mode = EmitterFilterMode::Blend;
    EmitterSpace space;
    space.camera = glm::vec3(0.0f);
    space.flat_right = glm::vec3(0.0f, 0.0f, 1.0f);
    space.flat_up = glm::vec3(1.0f, 0.0f, 0.0f);
    Node node;
    // This flag lays the quads along flat_right and flat_up instead of the camera's axes.
    node.flags = 0x100000;
    for (const std::size_t count : {std::size_t{5}, std::size_t{40}}) {
        EmitterState state;
        for (std::size_t i = 0; i < count; ++i) {
            // Shuffles the distances without repeats: 7 shares no factor with 5 or 40, so each
            // value from 1 to count comes once. With 5 particles the order is 1, 3, 5, 2, 4. The
            // strict comparison below relies on there being no ties.
            const float distance = static_cast<float>((i * 7) % count) + 1.0f;
            state.live.push_back(
                Particle{glm::vec3(0.0f, distance, 0.0f), glm::vec3(0.0f), 0.0f, 0.0f, 1.0f});
        }
        const ParticleBuffers buffers =
            build_particle_quads(state, emitter, node, space, glm::vec4(1.0f));
        ASSERT_EQ(buffers.positions.size(), 4 * count);
        for (std::size_t q = 1; q < count; ++q) {
            // Both flat axes have no Y part, so a corner's Y is the particle's own distance from
            // the camera.
            EXPECT_GT(buffers.positions[4 * (q - 1)].y, buffers.positions[4 * q].y) << count;
        }
        // Read after the build for a reason: live[0] began as the nearest particle, yet the first
        // quad belongs to the farthest. They match because the build reorders the state's list
        // itself, so callers must not keep indices into it across this call.
        const glm::vec3 p = state.live[0].position;
        EXPECT_EQ(buffers.positions[0], p - space.flat_right + space.flat_up);
    }
}

TEST(ParticleLook, BuffersStopAt16000Vertices) {
    ParticleEmitter emitter = plain_emitter();
    emitter.head_or_tail = HeadOrTail::Both;
    emitter.tail_length = 1.0f;
    EmitterSpace space;
    space.camera = glm::vec3(0.0f, 0.0f, 10.0f);
    struct Case {
        std::size_t particles;
        std::size_t vertices;
    };
    // 2000 particles with tails make 4000 quads: after 3999 the last one still fits.
    for (const Case& c : std::vector<Case>{{2000, 16000}, {2001, 16000}, {1000, 8000}}) {
        EmitterState state;
        // The velocity runs across the view from the camera above, so each tail has a width and is
        // counted.
        state.live.assign(c.particles, Particle{glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f),
                                                0.0f, 0.0f, 1.0f});
        const ParticleBuffers buffers =
            build_particle_quads(state, emitter, Node{}, space, glm::vec4(1.0f));
        EXPECT_EQ(buffers.positions.size(), c.vertices) << c.particles;
        EXPECT_EQ(buffers.uvs.size(), c.vertices);
        EXPECT_EQ(buffers.colors.size(), c.vertices);
    }
}

TEST(ParticleLook, BoundsGrowByTheLargestReach) {
    ParticleEmitter emitter = plain_emitter();
    emitter.segment_scaling = {1.0f, -8.0f, 2.0f};
    EmitterState state;
    // With no particles there is no box, which keeps an empty emitter from being given one at the
    // origin.
    EXPECT_FALSE(particle_bounds(state, emitter));
    state.live = {Particle{glm::vec3(0.0f), glm::vec3(3.0f, 4.0f, 0.0f), 0.0f, 0.0f, 1.0f},
                  Particle{glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(0.0f), 0.0f, 0.0f, 0.5f}};
    const render::Aabb heads = *particle_bounds(state, emitter);
    EXPECT_EQ(heads.center, glm::vec3(1.0f, 0.0f, 0.0f));
    // The centres span 0 to 2, half of which is 1. The reach comes on top: a corner of a quad with
    // half side 2 lies 2√2 from its centre, whichever way the quad faces.
    EXPECT_NEAR(heads.half_extents.x, 1.0f + std::sqrt(2.0f) * 2.0f, 1e-5f);
    emitter.head_or_tail = HeadOrTail::Tail;
    emitter.tail_length = -2.0f;
    const render::Aabb tails = *particle_bounds(state, emitter);
    // Both particles have y = 0, so this is reach alone. The speed is 5, and 5 × |−2| gives a tail
    // of 10; with the size of 2 that makes 12, times √2. The sign of the tail length does not
    // matter.
    EXPECT_NEAR(tails.half_extents.y, std::sqrt(2.0f) * 12.0f, 1e-4f);
}

// --- Ribbons ---

RibbonEmitter plain_ribbon() {
    RibbonEmitter ribbon;
    ribbon.height_above = fixed(1.0f);
    // A positive distance downwards: the ribbon's lower edge lies at −2 in the node's Y, as the
    // heads below show.
    ribbon.height_below = fixed(2.0f);
    ribbon.alpha = fixed(1.0f);
    ribbon.color = {1.0f, 1.0f, 1.0f};
    ribbon.lifespan = 10.0f;
    ribbon.emission_rate = 30;
    ribbon.rows = 1;
    ribbon.columns = 1;
    return ribbon;
}

TEST(RibbonEmitters, PointsComeAtTheRateAndTheNewestFirst) {
    const RibbonEmitter ribbon = plain_ribbon();
    RibbonState state;
    std::vector<std::size_t> added;
    for (int i = 0; i < 6; ++i) {
        const std::size_t before = state.points.size();
        const glm::mat4 placed =
            glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
        const std::optional<RibbonHead> head =
            step_ribbon(state, ribbon, Node{}, placed, frame_at(0.05f));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->above, glm::vec3(static_cast<float>(i), 1.0f, 0.0f));
        EXPECT_EQ(head->below, glm::vec3(static_cast<float>(i), -2.0f, 0.0f));
        added.push_back(state.points.size() - before);
        // The newest point sits where the live head is, so the strip joins the head to its points
        // without a gap.
        EXPECT_EQ(state.points.front().above, head->above);
    }
    // A step brings 30 × 0.05 = 1.5 points: one with half carried over, then two with nothing
    // left.
    EXPECT_EQ(added, (std::vector<std::size_t>{1, 2, 1, 2, 1, 2}));
}

TEST(RibbonEmitters, AnInvisibleRibbonKeepsItsPointsButDrawsNoLiveHead) {
    RibbonEmitter ribbon = plain_ribbon();
    ribbon.emission_rate = 20;
    RibbonState state;
    ASSERT_TRUE(step_ribbon(state, ribbon, Node{}, glm::mat4(1.0f), frame_at(0.05f)));
    ASSERT_EQ(state.points.size(), 1u);
    const std::optional<RibbonHead> live = RibbonHead{};
    EXPECT_TRUE(ribbon_bounds(state, live));
    // The head and the one point are two cross-sections, which make a single quad.
    EXPECT_EQ(build_ribbon_strip(state, ribbon, live, frame_at(0.0f)).positions.size(), 4u);

    ribbon.visibility = keys({{0, 0.0f}});
    // Nearly a whole point is waiting, so a step that counted on while hidden would add one here;
    // instead the carry is dropped.
    state.carry = 0.9f;
    const std::optional<RibbonHead> head =
        step_ribbon(state, ribbon, Node{}, glm::mat4(1.0f), frame_at(0.05f));
    EXPECT_FALSE(head);
    EXPECT_EQ(state.points.size(), 1u);
    EXPECT_EQ(state.carry, 0.0f);
    // One point without a head has nothing to join to, so there is neither a strip nor a box,
    // although the point remains stored.
    EXPECT_FALSE(ribbon_bounds(state, head));
    EXPECT_TRUE(build_ribbon_strip(state, ribbon, head, frame_at(0.0f)).positions.empty());
}

TEST(RibbonEmitters, PointsFallAlongWorldDownWhateverTheTurnAndExpire) {
    RibbonEmitter ribbon = plain_ribbon();
    ribbon.gravity = 4.0f;
    ribbon.lifespan = 0.3f;
    const glm::mat4 turned =
        glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)),
                   glm::vec3(0.5f));
    RibbonState state;
    state.points.push_back(RibbonPoint{glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), 0.0f, 0.0f});
    // No new points, so the size and positions below concern just the point placed by hand.
    ribbon.emission_rate = 0;
    step_ribbon(state, ribbon, Node{}, turned, frame_at(0.1f));
    ASSERT_EQ(state.points.size(), 1u);
    // Fall speed 4 × |Z| 0.5 × 0.1 = 0.2 m/s, then 0.02 m down in the frame.
    EXPECT_NEAR(state.points[0].fall_speed, 0.2f, 1e-6f);
    EXPECT_NEAR(glm::distance(state.points[0].above, glm::vec3(0.0f, 0.98f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(state.points[0].below, glm::vec3(0.0f, -0.02f, 0.0f)), 0.0f, 1e-6f);

    ribbon.gravity = 0.0f;
    RibbonState still;
    still.points.push_back(RibbonPoint{glm::vec3(3.0f), glm::vec3(1.0f), 0.0f, 0.0f});
    step_ribbon(still, ribbon, Node{}, turned, frame_at(0.1f));
    // Without gravity a stored point keeps its world position exactly; the node's turn and scale
    // do not move points already laid.
    EXPECT_EQ(still.points[0].above, glm::vec3(3.0f));

    // The ages 0.1 and 0.2 add up to the lifespan of 0.3, and a point goes when it reaches it.
    step_ribbon(state, ribbon, Node{}, turned, frame_at(0.2f));
    EXPECT_TRUE(state.points.empty());
}

TEST(RibbonEmitters, AtMost1000PointsAreKeptTheOldestDropped) {
    RibbonEmitter ribbon = plain_ribbon();
    ribbon.emission_rate = 1;
    RibbonState state;
    for (int i = 0; i < 1000; ++i) {
        // The list runs from newest to oldest, so x = 999 is the oldest point. One new point goes
        // in at the front and pushes it out, leaving 998 at the back.
        state.points.push_back(RibbonPoint{glm::vec3(static_cast<float>(i)), glm::vec3(0.0f),
                                           0.0f, 0.0f});
    }
    step_ribbon(state, ribbon, Node{}, glm::mat4(1.0f), frame_at(1.0f));
    ASSERT_EQ(state.points.size(), 1000u);
    EXPECT_EQ(state.points.back().above, glm::vec3(998.0f));
    EXPECT_EQ(state.points.front().above, glm::vec3(0.0f, 1.0f, 0.0f));
    // A huge step adds no more than the cap either.
    ribbon.emission_rate = 4000000000u;
    // The step asks for 4 × 10^12 points, more than 32 bits can count, so the number must be
    // limited before points are made. It also outlasts the lifespan of 10, so the old points
    // expire and new ones fill the list.
    step_ribbon(state, ribbon, Node{}, glm::mat4(1.0f), frame_at(1000.0f));
    EXPECT_EQ(state.points.size(), 1000u);
}

TEST(RibbonEmitters, TheStripSpansTheTextureCellByAgeAndTakesTheSlotKeyInForce) {
    RibbonEmitter ribbon = plain_ribbon();
    ribbon.rows = 2;
    ribbon.columns = 2;
    ribbon.lifespan = 2.0f;
    // Alpha above 1 is clamped before the multiplier applies: 3 becomes 1, and times 0.5 gives the
    // expected 0.5.
    ribbon.alpha = fixed(3.0f);
    ribbon.color = {0.5f, 0.5f, 0.5f};
    Track<std::uint32_t> slots;
    // A slot is a cell number and is held until the next key, not blended: 499 ms still shows cell
    // 0, and 500 ms shows cell 3, the second row and second column of the 2 × 2 grid.
    slots.keys = {Key<std::uint32_t>{0, 0, std::nullopt}, Key<std::uint32_t>{500, 3, std::nullopt}};
    ribbon.texture_slot_track = slots;
    RibbonState state;
    // The second point is older than the lifespan of 2. Points are removed when the ribbon steps,
    // not when the strip is built, so its age is clamped and it lands on the cell's far edge.
    state.points = {RibbonPoint{glm::vec3(1.0f), glm::vec3(0.0f), 1.0f, 0.0f},
                    RibbonPoint{glm::vec3(2.0f), glm::vec3(0.0f), 4.0f, 0.0f}};
    const std::optional<RibbonHead> head = RibbonHead{glm::vec3(5.0f), glm::vec3(4.0f)};
    struct Case {
        std::uint32_t time;
        float left;
        float top;
    };
    for (const Case& c : std::vector<Case>{{499, 0.0f, 0.0f}, {500, 0.5f, 0.5f}}) {
        InstanceFrame frame = frame_at(0.0f, c.time);
        frame.multiplier = glm::vec4(1.0f, 1.0f, 1.0f, 0.5f);
        const ParticleBuffers buffers = build_ribbon_strip(state, ribbon, head, frame);
        // Three cross-sections make two quads with four vertices each; the middle section is
        // written twice, once for each neighbour.
        ASSERT_EQ(buffers.positions.size(), 8u) << c.time;
        EXPECT_EQ(std::vector<glm::vec3>(buffers.positions.begin(), buffers.positions.begin() + 4),
                  (std::vector<glm::vec3>{glm::vec3(5.0f), glm::vec3(1.0f), glm::vec3(0.0f),
                                          glm::vec3(4.0f)}));
        // Ages 0, 1 and 4 (past the lifespan) over a cell half the texture wide.
        const std::vector<glm::vec2> uvs = {{c.left, c.top},
                                            {c.left + 0.25f, c.top},
                                            {c.left + 0.25f, c.top + 0.5f},
                                            {c.left, c.top + 0.5f},
                                            {c.left + 0.25f, c.top},
                                            {c.left + 0.5f, c.top},
                                            {c.left + 0.5f, c.top + 0.5f},
                                            {c.left + 0.25f, c.top + 0.5f}};
        // The coordinate across is age over lifespan within the cell: 0, 1 / 2 and the clamped 1
        // of a cell 0.5 wide give offsets of 0, 0.25 and 0.5.
        EXPECT_EQ(buffers.uvs, uvs) << c.time;
        EXPECT_EQ(buffers.colors[0], render::srgb_color(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

}  // namespace
}  // namespace vornhall::wc3
