/*
 * Runs trails in a started test world, frame by frame, and checks how often puffs appear, how they
 * look, how they shrink and when they are gone. A test spawns an entity with `trail_at`, sets the
 * time step where the timing matters, runs frames and reads the puffs' components and materials
 * back. The expected counts follow from the 0.04 s interval and the chosen step. The last test
 * needs no world: it checks the dot texture and the bubbles' random numbers on their own.
 */
#include "client/play/overlays/trails.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <gtest/gtest.h>

#include "client/play/overlays/tests/overlay_world.hpp"

namespace vornhall::play::trails {
namespace {

using overlay::test::OverlayWorld;

/// A started world and a way to put trails on entities.
class Trails : public ::testing::Test {
protected:
    void SetUp() override { w.start(); }

    ecs::Entity trail_at(glm::vec3 at, glm::vec3 color = {1.0f, 0.5f, 0.1f}) {
        return w.app.world().spawn(transform::Transform::from_xyz(at.x, at.y, at.z),
                                   Trail{color, 0.0f});
    }
    [[nodiscard]] std::size_t puffs() { return w.named("trail puff").size(); }
    /// The puffs that were not there when this was last asked.
    [[nodiscard]] int newborn() {
        int count = 0;
        for (auto [entity, puff] : w.app.world().query<ecs::Entity, const Puff&>()) {
            (void)puff;
            // `insert` reports true only for an entity not yet in the set, and the set is never
            // emptied, so births are counted even when old puffs vanish in the same frame.
            count += seen_.insert(entity).second ? 1 : 0;
        }
        return count;
    }

    OverlayWorld w;
    std::unordered_set<ecs::Entity> seen_;
};

TEST_F(Trails, EmitEveryFourHundredthsCarryingTheRemainderAndCatchingUpAfterSlowFrames) {
    trail_at({0.0f, 1.0f, 0.0f});
    w.step(std::chrono::nanoseconds(16'666'667));
    std::vector<int> per_frame;
    // NOTE: the first frame and 59 more: a second, short of the frame at 1 s where the 26th
    // puff is due.
    for (int i = 0; i < 60; ++i) {
        w.frame();
        per_frame.push_back(newborn());
    }
    // Sixty steps of 1/60 s and 25 intervals of 0.04 s both come to 1 s, so rounding alone would
    // decide whether the last frame emits.
    per_frame.pop_back();
    EXPECT_EQ(per_frame.front(), 1) << "a new trail emits in its first frame";
    int total = 0;
    for (const int n : per_frame) {
        total += n;
    }
    EXPECT_EQ(total, 25) << "25 a second at 60 frames a second";
    int in_twelve = 0;
    // Twelve frames last 0.2 s, which is five intervals; an interval is 2.4 frames long, so the
    // gaps between puffs are two or three frames.
    for (int i = 12; i < 24; ++i) {
        in_twelve += per_frame[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(in_twelve, 5) << "on 5 frames of 12";
}

TEST_F(Trails, TenFramesASecondEmitEveryFrameAndTheTimerFallsBehind) {
    const ecs::Entity missile = trail_at({0.0f, 1.0f, 0.0f});
    w.step_seconds(0.1);
    for (int i = 0; i < 10; ++i) {
        w.frame();
    }
    EXPECT_NEAR(w.get<Trail>(missile)->timer, 10 * (0.04f - 0.1f), 1e-4f)
        << "one puff a frame, never more";
    w.step(std::chrono::nanoseconds(16'666'667));
    // NOTE: the timer stands at −0.6 s; at 60 fps each frame gains 0.04 − 1/60 s on it, so it
    // is above 0 again after 27 frames.
    std::vector<bool> emits;
    for (int i = 0; i < 28; ++i) {
        const float before = w.get<Trail>(missile)->timer;
        w.frame();
        // An emitting frame adds 0.04 s and takes off only 0.017 s, so the timer rises; a frame
        // without a puff lowers it. The comparison works only while the step is below 0.04 s.
        emits.push_back(w.get<Trail>(missile)->timer > before);
    }
    EXPECT_EQ(std::count(emits.begin(), emits.begin() + 27, true), 27)
        << "every frame while behind";
    // The 27th frame leaves the timer at about 0.03 s, and the 28th only takes it down to 0.013 s.
    EXPECT_FALSE(emits.back()) << "then at the usual pace";
    EXPECT_GT(w.get<Trail>(missile)->timer, 0.0f);
}

TEST_F(Trails, AGlowIsAFlatDotThatShrinksAwayInAQuarterSecond) {
    const ecs::Entity missile = trail_at({3.0f, 1.0f, -2.0f});
    // With a step of zero the timer of 0 still counts as run out, so a puff appears, but its age
    // stays 0 and it can be measured at full size.
    w.step_seconds(0.0);
    w.frame();
    const std::vector<ecs::Entity> shown = w.named("trail puff");
    ASSERT_EQ(shown.size(), 1U);
    const ecs::Entity puff = shown[0];
    EXPECT_EQ(w.get<transform::Transform>(puff)->translation, glm::vec3(3.0f, 1.0f, -2.0f));
    EXPECT_FLOAT_EQ(w.get<transform::Transform>(puff)->scale.x, 0.45f);
    const TrailArt& art = w.app.world().resource<TrailArt>();
    EXPECT_EQ(w.get<render::Mesh3d>(puff)->mesh, art.quad);
    const render::StandardMaterial& material = w.material_of(puff);
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Add);
    EXPECT_TRUE(material.unlit);
    EXPECT_EQ(material.base_color_texture, art.dot);
    EXPECT_NEAR(material.base_color.a, 0.5f, 1e-6f);
    EXPECT_NEAR(material.base_color.g, render::srgb_color(1.0f, 0.5f, 0.1f).g * 0.5f, 1e-6f);

    w.app.world().despawn(missile);
    w.step_seconds(0.125);
    w.frame();
    EXPECT_NEAR(w.get<transform::Transform>(puff)->scale.x, 0.225f, 1e-5f) << "half after 0.125 s";
    // 0.125 + 0.125 is exact in binary, so the age meets the 0.25 s life precisely and the puff
    // goes in this frame, not the next.
    w.frame();
    EXPECT_FALSE(w.alive(puff)) << "gone at 0.25 s";
}

TEST_F(Trails, BubblesVaryInSizeSpreadAroundTheTrailAndRise) {
    const ecs::Entity fish = trail_at({1.0f, 0.5f, 1.0f}, swimmer_color);
    w.app.world().insert(fish, swimmer_puffs);
    w.step_seconds(0.04);
    w.frames(40);
    std::size_t seen = 0;
    for (auto [entity, puff, placed] :
         w.app.world().query<ecs::Entity, const Puff&, const transform::Transform&>()) {
        (void)entity;
        ++seen;
        // `puff.size` is the starting scale, which fading leaves alone, so these bounds hold for a
        // puff of any age. The random part runs from 0 to 1: the size is 0.5 to 1 times 0.16, and
        // the offset at most half of 1.2 sizes.
        EXPECT_GE(puff.size, 0.5f * 0.16f);
        EXPECT_LE(puff.size, 0.16f);
        EXPECT_LE(std::abs(placed.translation.x - 1.0f), 0.6f * puff.size + 1e-6f);
        EXPECT_LE(std::abs(placed.translation.z - 1.0f), 0.6f * puff.size + 1e-6f);
        EXPECT_NEAR(placed.translation.y, 0.5f + 0.6f * puff.age, 1e-4f) << "rising 0.6 m a second";
        EXPECT_FLOAT_EQ(puff.rise, 0.6f);
        EXPECT_FLOAT_EQ(puff.life, 0.6f);
    }
    EXPECT_GE(seen, 14U) << "about 15 alive";
    const render::StandardMaterial& material = w.material_of(w.named("trail puff").front());
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Blend);
    EXPECT_FALSE(material.unlit);
    EXPECT_FLOAT_EQ(material.base_color.a, 0.45f);
    EXPECT_FLOAT_EQ(material.perceptual_roughness, 0.08f);
    EXPECT_EQ(material.cull_mode, render::CullMode::Back);
    EXPECT_TRUE(material.fog_enabled);
}

TEST_F(Trails, LooksThatQuantiseAlikeShareAMaterialAndGlowsAndBubblesDoNot) {
    const ecs::Entity a = trail_at({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    // 0.5 and 0.5015 are 127.5 and 127.9 of 255 and end on the same byte.
    const ecs::Entity b = trail_at({2.0f, 0.0f, 0.0f}, {0.5015f, 0.5f, 0.501f});
    const ecs::Entity c = trail_at({4.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    w.app.world().insert(c, PuffStyle{Bubble{0.45f}, 0.2f, 0.5f});
    w.frames(20);
    (void)a;
    (void)b;
    EXPECT_EQ(w.app.world().resource<TrailArt>().materials.size(), 2U);
    EXPECT_EQ(puff_key({0.5f, 0.5f, 0.5f}, Glow{}), puff_key({0.5015f, 0.5f, 0.501f}, Glow{}));
    EXPECT_NE(puff_key({0.5f, 0.5f, 0.5f}, Glow{}), puff_key({0.5f, 0.5f, 0.5f}, Bubble{0.45f}));
    EXPECT_NE(puff_key({0.5f, 0.5f, 0.5f}, Bubble{0.45f}),
              puff_key({0.5f, 0.5f, 0.5f}, Bubble{0.5f}));
    // Both looks have their material by now, so further puffs must find it in the map instead of
    // adding assets.
    const auto slots = w.asset_slots();
    w.frames(500);
    EXPECT_EQ(w.asset_slots(), slots) << "a trail of one look makes one material";
}

TEST_F(Trails, RemovingTheTrailStopsNewPuffsAndTheOldOnesFinish) {
    const ecs::Entity missile = trail_at({0.0f, 1.0f, 0.0f});
    w.frames(10);
    const std::size_t out = puffs();
    ASSERT_GT(out, 0U);
    w.app.world().remove<Trail>(missile);
    w.frame();
    EXPECT_LE(puffs(), out);
    w.frames(30);
    EXPECT_EQ(puffs(), 0U);
    w.app.world().insert(missile, Trail{});
    w.leave();
    EXPECT_EQ(puffs(), 0U);
}

TEST(TrailArt, TheDotFadesFromItsCentreAndTheBubbleNumbersStayInRange) {
    const render::Image dot = overlay::radial_alpha_image(64, dot_alpha);
    ASSERT_EQ(dot.data->size(), 64U * 64U * 4U);
    const auto alpha = [&](int x, int y) {
        return (
            *dot.data)[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4 + 3];
    };
    // The centre of texel 32 is 0.5 off the middle on both axes, 0.707 in all: (1 − 0.707 / 32)² ×
    // 255 is 243.9.
    EXPECT_EQ(alpha(32, 32), 244);
    EXPECT_EQ(alpha(63, 32), 0) << "nothing at the middle of an edge";
    EXPECT_EQ(alpha(48, 32), 60);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (std::uint32_t n = 1; n < 2000; ++n) {
        const float r = bubble_random(n, 0x9E3779B9U);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

}  // namespace
}  // namespace vornhall::play::trails
