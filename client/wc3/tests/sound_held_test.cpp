// Held sounds, stopping, fading, volume changes and the listener.

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"

#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/sound_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace sound_held_test {

using namespace vornhall::ecs;
using testing::HeardSound;
using testing::SoundApp;
using transform::Transform;

// Without a position the loop is unplaced and sounds the same wherever its holder is. With one it
// follows the holder, keeping the distance it had when it started.
SoundCue held_loop(std::string name, Entity holder, std::optional<glm::vec3> position = {}) {
    SoundCue cue;
    cue.name = std::move(name);
    cue.looping = true;
    cue.held_by = holder;
    cue.position = position;
    return cue;
}

/// Over the loopback output, so sounds have sinks.
class HeldSounds : public ::testing::Test {
protected:
    HeldSounds() : sounds(true) {}
    void SetUp() override {
        ASSERT_TRUE(sounds.start());
        // With the master and the channels at full, the volumes the tests expect come from the
        // cue, the distance and the fade alone.
        sounds.full_volumes();
    }

    Entity holder_at(glm::vec3 position) {
        return sounds.world().spawn(Transform::from_xyz(position.x, position.y, position.z));
    }
    /// Plays the cues in one frame and waits until they sound; their entities.
    std::vector<Entity> start(std::vector<SoundCue> cues) {
        // The entities already sounding are noted first, so the result holds just the new ones and
        // a test may call this while older sounds still play.
        std::vector<Entity> before;
        for (const HeardSound& heard : sounds.sounds()) {
            before.push_back(heard.entity);
        }
        for (SoundCue& cue : cues) {
            sounds.cue(std::move(cue));
        }
        // The cues are all sent before this one frame, so they start together. Tests index the
        // result in the order of their cues and rely on the sounds being listed that way.
        sounds.frame();
        // EXPECT and not ASSERT, because a gtest ASSERT can only return from a void function.
        EXPECT_TRUE(sounds.until_started());
        std::vector<Entity> added;
        for (const HeardSound& heard : sounds.sounds()) {
            if (std::ranges::find(before, heard.entity) == before.end()) {
                added.push_back(heard.entity);
            }
        }
        return added;
    }
    // The entity must already have its sink, so this is for sounds that start has returned and
    // that have not yet faded out.
    float sink_volume_of(Entity e) { return sounds.world().get<audio::AudioSink>(e)->volume; }
    const PlayingSound& sound_of(Entity e) { return *sounds.world().get<PlayingSound>(e); }
    std::size_t ears_count() { return sounds.world().query<Entity, With<Ears>>().count(); }

    SoundApp sounds;
};

// Both holders stand at the same place, so the loops can be told apart by the holder entity but
// not by position.
TEST_F(HeldSounds, StopHeldFadesEveryLoopOfItsHolderAndNoOther) {
    const Entity holder = holder_at({0, 0, 0});
    const Entity other = holder_at({0, 0, 0});
    const std::vector<Entity> loops =
        start({held_loop("one", holder), held_loop("quiet", holder), held_loop("ramp", other)});
    ASSERT_EQ(loops.size(), 3u);
    // Kept from before the fade, because the later checks are fractions of the volume the loop had
    // when it was stopped.
    const float first = sink_volume_of(loops[0]);

    // A holder that holds nothing changes nothing.
    sounds.stop(sounds.world().spawn_empty());
    sounds.frame(0.06);
    for (Entity e : loops) {
        EXPECT_FALSE(sounds.world().has<Stopping>(e));
    }

    sounds.stop(holder);
    sounds.frame(0.06);
    for (Entity e : {loops[0], loops[1]}) {
        // A stopped loop loses its link to the holder in the same frame as its fade begins, so a
        // later stop of that holder no longer finds it.
        EXPECT_FALSE(sounds.world().has<HeldBy>(e));
        ASSERT_TRUE(sounds.world().has<Stopping>(e));
        EXPECT_FLOAT_EQ(sounds.world().get<Stopping>(e)->total, 0.15f);
    }
    EXPECT_FALSE(sounds.world().has<Stopping>(loops[2]));
    EXPECT_TRUE(sounds.world().has<HeldBy>(loops[2]));
    // A fade of 0.15 s at steps of 0.06 s: 0.6 of the volume, then 0.2, then gone.
    EXPECT_NEAR(sink_volume_of(loops[0]), first * 0.6f, 1e-5f);
    sounds.frame(0.06);
    EXPECT_NEAR(sink_volume_of(loops[0]), first * 0.2f, 1e-5f);
    // The third step brings the fade to 0.18 s, past its total of 0.15 s. The end of a fade
    // despawns the sound instead of leaving it silent, and the other holder's loop lives on.
    sounds.frame(0.06);
    EXPECT_FALSE(sounds.world().is_alive(loops[0]));
    EXPECT_FALSE(sounds.world().is_alive(loops[1]));
    EXPECT_TRUE(sounds.world().is_alive(loops[2]));
}

TEST_F(HeldSounds, ADespawnedHolderFadesItsLoops) {
    const Entity holder = holder_at({0, 0, 0});
    const std::vector<Entity> loops = start({held_loop("one", holder), held_loop("two", holder)});
    ASSERT_EQ(loops.size(), 2u);
    // No stop is sent here: the missing holder alone has to start the fade. The step of 0.05 s is
    // short enough that the loops still exist when they are checked.
    sounds.world().despawn(holder);
    sounds.frame(0.05);
    for (Entity e : loops) {
        EXPECT_TRUE(sounds.world().has<Stopping>(e));
    }
    // A cue naming a holder that is already gone stops in the next frame: it fades, or, when
    // the output has not started it yet, it ends at once.
    const Entity gone = sounds.world().spawn_empty();
    // Spawning and despawning gives an entity value that was once valid, as a cue would carry if
    // its holder died before the cue was handled.
    sounds.world().despawn(gone);
    const std::vector<HeardSound> stale = sounds.play(held_loop("three", gone));
    ASSERT_EQ(stale.size(), 1u);
    sounds.frame(0.05);
    const Entity e = stale[0].entity;
    // Both outcomes are accepted, since it depends on the output whether the sound had started by
    // then.
    EXPECT_TRUE(!sounds.world().is_alive(e) || sounds.world().has<Stopping>(e));
    // Whichever way it ended, no living sound may still be tied to the missing holder.
    EXPECT_FALSE(sounds.world().is_alive(e) && sounds.world().has<HeldBy>(e));
    // Four more steps add 0.2 s, longer than a whole fade of 0.15 s, so nothing may be left.
    for (int i = 0; i < 4; ++i) {
        sounds.frame(0.05);
    }
    EXPECT_TRUE(sounds.sounds().empty());
}

TEST_F(HeldSounds, APlacedLoopKeepsItsOffsetFromItsHolder) {
    // With the listener at the origin, the distance to a sound is simply the length of its
    // position.
    sounds.world().resource<Listener>().position = glm::vec3(0.0f);
    const Entity holder = holder_at({5, 0, 0});
    sounds.frame();
    const Entity e = start({held_loop("near", holder, glm::vec3(7, 0, 0))}).at(0);
    EXPECT_EQ(sound_of(e).placement, SoundPlacement::Following);
    // The offset is the cue's position minus the holder's when the sound starts: 7 - 5 = 2 along
    // x.
    EXPECT_EQ(sound_of(e).offset, glm::vec3(2, 0, 0));
    // 7 m on a row full to 2 m and silent from 10 m.
    EXPECT_NEAR(sound_of(e).volume, 1.0f - 5.0f / 8.0f, 1e-5f);

    // The new place plus the kept offset is (-2 + 2, 0, 3), so the sound is now 3 m away, 1 m past
    // the full range: 7/8.
    sounds.world().get_mut<Transform>(holder)->translation = glm::vec3(-2, 0, 3);
    sounds.frame();
    sounds.frame();
    EXPECT_EQ(sound_of(e).position, glm::vec3(0, 0, 3));
    EXPECT_EQ(sounds.world().get<Transform>(e)->translation, glm::vec3(0, 0, 3));
    EXPECT_NEAR(sound_of(e).volume, 1.0f - 1.0f / 8.0f, 1e-5f);
    // The sink of a placed sound carries an extra factor of 4/3. Straight ahead, the mixer gives
    // each ear 3/4 of the sink's volume, so the two cancel and the mix below is the sample of 0.5
    // times 7/8.
    EXPECT_NEAR(sink_volume_of(e), (1.0f - 1.0f / 8.0f) * 4.0f / 3.0f, 1e-5f);
    const std::vector<float> out = sounds.mix(1);
    EXPECT_NEAR(out[0], 0.5f * (1.0f - 1.0f / 8.0f), 1e-4f) << "straight ahead";
    EXPECT_NEAR(out[1], out[0], 1e-4f);

    // Nothing moves: the sound systems write nothing.
    const FrameWrites steady = count_frame_writes(sounds.model.app, 3);
    EXPECT_EQ(steady.total, 0u) << steady.describe();
}

TEST_F(HeldSounds, WithoutAListenerPlacedSoundsFallSilentAndTheEarsStay) {
    sounds.world().resource<Listener>().position = glm::vec3(1, 2, 3);
    const Entity holder = holder_at({1, 2, 4});
    sounds.frame();
    SoundCue fixed;
    fixed.name = "near";
    fixed.looping = true;
    fixed.position = glm::vec3(1, 2, 3);
    SoundCue plain;
    plain.name = "one";
    plain.looping = true;
    // The three placements follow from the cue: a position without a holder is fixed, a position
    // with a holder follows, and no position is unplaced.
    const std::vector<Entity> loops =
        start({fixed, held_loop("near", holder, glm::vec3(1, 2, 4)), plain});
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(sound_of(loops[0]).placement, SoundPlacement::Fixed);
    EXPECT_EQ(sound_of(loops[1]).placement, SoundPlacement::Following);
    EXPECT_EQ(sound_of(loops[2]).placement, SoundPlacement::Unplaced);
    for (Entity e : loops) {
        // The placed loops are 0 m and 1 m from the listener, within the 2 m where the volume is
        // full, so all three start equal.
        EXPECT_EQ(sound_of(e).volume, 1.0f);
    }
    const auto ears = sounds.world().query<Entity, const Transform&, With<Ears>>();
    ASSERT_EQ(ears.count(), 1u);

    // The listener's position is optional. Without one there is no distance to measure: placed
    // loops go to zero but stay alive, and the unplaced loop goes on at full volume.
    sounds.world().resource<Listener>().position.reset();
    sounds.frame();
    EXPECT_EQ(sound_of(loops[0]).volume, 0.0f);
    EXPECT_EQ(sound_of(loops[1]).volume, 0.0f);
    EXPECT_EQ(sink_volume_of(loops[0]), 0.0f);
    EXPECT_EQ(sound_of(loops[2]).volume, 1.0f);
    EXPECT_EQ(sink_volume_of(loops[2]), 1.0f);
    // The ears keep the last known place instead of being despawned or falling back to the origin.
    for (auto [e, placed] : sounds.world().query<Entity, const Transform&, With<Ears>>()) {
        EXPECT_EQ(placed.translation, glm::vec3(1, 2, 3));
    }
}

TEST_F(HeldSounds, TheEarsAreAtTheListenerTurnedLikeTheCamera) {
    sounds.frame();
    EXPECT_EQ(ears_count(), 0u) << "no listener yet";
    // An inactive camera and an interface camera do not turn the ears.
    render::Camera off;
    off.is_active = false;
    render::Camera interface;
    interface.kind = render::CameraKind::Ui2d;
    Transform turned;
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Transform other;
    other.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    // The two cameras that must be ignored are spawned first and share a different rotation, so
    // taking simply the first camera found would fail the check.
    sounds.world().spawn(off, other);
    sounds.world().spawn(interface, other);
    sounds.world().spawn(render::Camera{}, turned);
    sounds.world().resource<Listener>().position = glm::vec3(4, 1.8f, -2);
    sounds.frame();
    sounds.frame();
    auto ears = sounds.world()
                    .query<Entity, const Name&, const Transform&, const audio::SpatialListener&,
                           With<Ears>>();
    ASSERT_EQ(ears.count(), 1u);
    auto [e, name, placed, listener] = ears.single();
    EXPECT_EQ(name.value, "ears");
    EXPECT_EQ(placed.translation, glm::vec3(4, 1.8f, -2));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped and a value near 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation, turned.rotation)), 1.0f, 1e-5f);
    EXPECT_EQ(placed.scale, glm::vec3(1.0f));
    EXPECT_EQ(listener.left_ear, glm::vec3(-0.5f, 0, 0));
    EXPECT_EQ(listener.right_ear, glm::vec3(0.5f, 0, 0));

    // Moving the listener must move the ears that exist: the same entity is read again and the
    // count stays at one.
    sounds.world().resource<Listener>().position = glm::vec3(0, 0, 0);
    sounds.frame();
    EXPECT_EQ(sounds.world().get<Transform>(e)->translation, glm::vec3(0, 0, 0));
    EXPECT_EQ(ears_count(), 1u);
}

TEST_F(HeldSounds, LoweringTheMasterHalvesEverySoundInTheNextFrame) {
    SoundCue a;
    a.name = "one";
    a.looping = true;
    SoundCue b;
    b.name = "quiet";
    b.looping = true;
    b.channel = SoundChannel::Ambience;
    start({a, b});
    const float before = sounds.mix(1)[0];
    // The two files have samples of 0.5 and 1/32 and add up in the mix to 0.53125. They are on
    // different channels, so halving both shows that the master lies above the channels.
    EXPECT_FLOAT_EQ(before, 0.5f + 1.0f / 32.0f);
    sounds.volumes().master = 0.5f;
    sounds.frame();
    EXPECT_FLOAT_EQ(sounds.mix(1)[0], before / 2.0f);
}

TEST_F(HeldSounds, TheLoadingFadeTakesEverySoundDownAndBackUp) {
    SoundCue a;
    a.name = "one";
    a.looping = true;
    const Entity e = start({a}).at(0);
    // The fade falls by 2 a second, so 0.25 s brings the level from 1 to 0.5, and the sample of
    // 0.5 is heard at 0.25. The next step reaches 0.
    sounds.loading_fade().fading_out = true;
    sounds.frame(0.25);
    EXPECT_FLOAT_EQ(sounds.world().resource<LoadingFade>().level, 0.5f);
    EXPECT_FLOAT_EQ(sink_volume_of(e), 0.5f);
    EXPECT_FLOAT_EQ(sounds.mix(1)[0], 0.25f);
    sounds.frame(0.25);
    EXPECT_EQ(sounds.mix(1)[0], 0.0f);
    sounds.loading_fade().fading_out = false;
    // The way up takes 1.5 s, three times as long as the way down. Five steps make 1.25 s and a
    // level of 5/6, and the sixth reaches 1.
    for (int i = 0; i < 5; ++i) {
        sounds.frame(0.25);
    }
    EXPECT_NEAR(sink_volume_of(e), 5.0f * 0.25f / 1.5f, 1e-5f);
    sounds.frame(0.25);
    EXPECT_FLOAT_EQ(sink_volume_of(e), 1.0f);
    EXPECT_FLOAT_EQ(sounds.mix(1)[0], 0.5f);
}

// Silence wins over a hush and gives no volume at all, which differs from a volume of 0. Without
// either, the volume is 1.
TEST(ModelEventVolume, FollowsHushAndSilent) {
    const Hush hush{0.3f};
    EXPECT_EQ(model_event_volume(nullptr, false), 1.0f);
    EXPECT_EQ(model_event_volume(&hush, false), 0.3f);
    EXPECT_EQ(model_event_volume(nullptr, true), std::nullopt);
    EXPECT_EQ(model_event_volume(&hush, true), std::nullopt);
}

}  // namespace sound_held_test
}  // namespace
}  // namespace vornhall::wc3
