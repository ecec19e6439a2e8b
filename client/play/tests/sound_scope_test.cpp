// Sounds are tied to the screen or world they started in.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/tests/sound_app.hpp"

namespace vornhall::play {
namespace {
namespace sound_scope_test {

using namespace vornhall::ecs;
using wc3::testing::SoundApp;

/// The play plugin over the sound module and the loopback output.
class SoundScope : public ::testing::Test {
protected:
    SoundScope() : sounds(true) {
        sounds.model.app.insert_resource(base::LaunchOptions{});
        sounds.model.app.add_plugins(PlayPlugin{});
    }
    // The start is asserted here and not in the constructor, because a fatal gtest assertion
    // returns from its function and needs one that returns void.
    void SetUp() override { ASSERT_TRUE(sounds.start()); }

    // Requests the state and runs one frame, so callers can check the effects of the transition
    // right away. That frame also counts towards any running fade.
    void go(AppState state) {
        sounds.world().resource<NextState<AppState>>().set(state);
        sounds.frame();
    }
    /// Plays a cue on `channel` and waits until it sounds.
    Entity play(const char* name, wc3::SoundChannel channel) {
        wc3::SoundCue cue;
        cue.name = name;
        cue.channel = channel;
        // A looping cue does not run out by itself, so a later disappearance comes from its scope.
        cue.looping = true;
        const std::vector<wc3::testing::HeardSound> heard = sounds.play(cue);
        EXPECT_EQ(heard.size(), 1u);
        EXPECT_TRUE(sounds.until_started());
        // The size check above does not stop the test, so an empty result must not be indexed.
        return heard.empty() ? Entity{} : heard[0].entity;
    }
    bool alive(Entity e) { return sounds.world().is_alive(e); }

    SoundApp sounds;
};

TEST_F(SoundScope, WorldMusicFadesOutWhenTheWorldIsLeftAndEffectsEndWithIt) {
    go(AppState::Town);
    const Entity music = play("one", wc3::SoundChannel::Music);
    const Entity ambience = play("two", wc3::SoundChannel::Ambience);
    const Entity effect = play("three", wc3::SoundChannel::Effects);
    const Entity click = play("quiet", wc3::SoundChannel::Interface);
    // Music and ambience carry the backdrop marker, which lets them outlive the transition; the
    // other two channels are despawned by it.
    EXPECT_TRUE(sounds.world().has<WorldBackdrop>(music));
    EXPECT_TRUE(sounds.world().has<WorldBackdrop>(ambience));
    EXPECT_FALSE(sounds.world().has<DespawnOnExit<InWorld>>(music));
    EXPECT_TRUE(sounds.world().has<DespawnOnExit<InWorld>>(effect));
    EXPECT_TRUE(sounds.world().has<DespawnOnExit<InWorld>>(click));
    // Already fading: not given a second fade.
    sounds.world().insert(ambience, wc3::Stopping{5.0f, 5.0f});
    sounds.frame();

    go(AppState::Match);
    EXPECT_FALSE(alive(effect));
    EXPECT_FALSE(alive(click));
    // Fatal, since the fade is dereferenced below.
    ASSERT_TRUE(alive(music));
    EXPECT_FALSE(sounds.world().has<WorldBackdrop>(music));
    const wc3::Stopping fading = *sounds.world().get<wc3::Stopping>(music);
    EXPECT_NEAR(fading.total, 0.6f, 1e-6f);
    EXPECT_LT(fading.left, 0.6f) << "the fade began in the frame the world was left";
    // A second fade would have replaced the total of 5 with 0.6.
    EXPECT_GT(sounds.world().get<wc3::Stopping>(ambience)->total, 1.0f);
    // The transition frame left under 0.6 s; these four take off another 0.4 s, and the two after
    // them use up the rest.
    for (int i = 0; i < 4; ++i) {
        sounds.frame(0.1);
    }
    EXPECT_TRUE(alive(music)) << "half a second into 0.6 s";
    sounds.frame(0.1);
    sounds.frame(0.1);
    EXPECT_FALSE(alive(music));
}

TEST_F(SoundScope, MusicOfTheLobbyEndsWithTheLobby) {
    go(AppState::Lobby);
    const Entity music = play("one", wc3::SoundChannel::Music);
    EXPECT_FALSE(sounds.world().has<WorldBackdrop>(music));
    // Outside the world, music is bound to the one state it started in, so it goes with the
    // transition frame, without a fade.
    ASSERT_TRUE(sounds.world().has<DespawnOnExit<AppState>>(music));
    EXPECT_EQ(sounds.world().get<DespawnOnExit<AppState>>(music)->value, AppState::Lobby);
    go(AppState::Town);
    EXPECT_FALSE(alive(music));

    // An interface cue on another screen ends the same way.
    go(AppState::SignIn);
    const Entity signing_in = play("two", wc3::SoundChannel::Interface);
    go(AppState::Lobby);
    EXPECT_FALSE(alive(signing_in));
}

}  // namespace sound_scope_test
}  // namespace
}  // namespace vornhall::play
