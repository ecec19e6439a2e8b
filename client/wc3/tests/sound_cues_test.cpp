/*
 * Checks what becomes of a sound cue: whether it is dropped, and which file, volume, speed and
 * placement the sound entity it spawns is given. The tests write cues as messages, step a frame
 * and read the entities back; no audio output is present, so one-shots do not end by themselves
 * and pile up unless despawned. Several limits act at once (repeats, bursts, the count of
 * one-shots), so tests vary names, positions or time to meet only the one they are about. The last
 * two tests cover the manifest's arrival and the loading of files.
 */
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/sound_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace sound_cues_test {

using namespace vornhall::ecs;
using testing::HeardSound;
using testing::path_of;
using testing::SoundApp;

SoundCue cue_named(std::string name, float volume = 1.0f) {
    SoundCue cue;
    cue.name = std::move(name);
    cue.volume = volume;
    return cue;
}

SoundCue cue_at(std::string name, glm::vec3 position, float volume = 1.0f) {
    SoundCue cue = cue_named(std::move(name), volume);
    cue.position = position;
    return cue;
}

// Takes the cue by value, so the helpers can be nested around one another without changing a cue
// the test keeps.
SoundCue loop(SoundCue cue) {
    cue.looping = true;
    return cue;
}

/// Without an audio output: the sound entities are what the tests read.
class SoundCues : public ::testing::Test {
protected:
    // Cues are dropped until the manifest has loaded, so it is loaded here. A fatal failure in
    // SetUp also skips the test body, which would otherwise fail for the wrong reason.
    void SetUp() override { ASSERT_TRUE(sounds.start()); }
    SoundApp sounds;
};

// In order: no such row, a row without files, a file the file table lacks, a file that is a model,
// and a name that differs from a real row only in case, since names are matched exactly.
TEST_F(SoundCues, NamesWithNothingToPlayAreDroppedSilently) {
    LogCapture log;
    for (const char* name : {"nowhere", "empty", "lost", "model", "One"}) {
        EXPECT_TRUE(sounds.play(cue_named(name)).empty()) << name;
    }
    EXPECT_EQ(log.text(), "");
    // Shows that the silence above comes from the names and not from an app that plays nothing.
    EXPECT_EQ(sounds.play(cue_named("one")).size(), 1u);
}

TEST_F(SoundCues, ASoundEntityCarriesItsRowCueAndFile) {
    // With all levels at 1, the volumes expected below hold only the factors of row, cue, distance
    // and placement.
    sounds.full_volumes();
    sounds.world().resource<Listener>().position = glm::vec3(0.0f);
    SoundCue cue = cue_at("near", {3.0f, 0.0f, 0.0f}, 2.0f);
    cue.channel = SoundChannel::Voice;
    const std::vector<HeardSound> heard = sounds.play(cue);
    ASSERT_EQ(heard.size(), 1u);
    const HeardSound& one = heard[0];
    EXPECT_EQ(sounds.world().get<Name>(one.entity)->value, "sound near");
    EXPECT_EQ(one.path, path_of(sounds.pack, "level.wav"));
    // 3 m on a row full to 2 m and silent from 10 m: 7/8 of its volume.
    EXPECT_EQ(one.sound, (PlayingSound{.placement = SoundPlacement::Unplaced,
                                       .offset = glm::vec3(0.0f),
                                       .position = {3.0f, 0.0f, 0.0f},
                                       .near = 128.0f,
                                       .far = 640.0f,
                                       .base_volume = 2.0f,
                                       .volume = 2.0f * 7.0f / 8.0f,
                                       .one_shot = true,
                                       .channel = SoundChannel::Voice}));
    EXPECT_EQ(one.settings.mode, audio::PlaybackMode::Despawn);
    EXPECT_TRUE(one.settings.spatial);
    // The distance gives (10 - 3) / (10 - 2) = 7/8, the cue doubles it to 1.75, and a spatial
    // sound is raised by 4/3 to about 2.33. That last factor is in the playback settings but not
    // in `PlayingSound::volume`.
    EXPECT_FLOAT_EQ(one.settings.volume, 2.0f * 7.0f / 8.0f * 4.0f / 3.0f);
    EXPECT_EQ(one.settings.speed, 1.0f);
    EXPECT_EQ(one.at, glm::vec3(3.0f, 0.0f, 0.0f));
    // The global transform must be right in the very frame the sound appears, not one propagation
    // later.
    EXPECT_EQ(sounds.world().get<transform::GlobalTransform>(one.entity)->translation(),
              glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sounds.world().has<HeldBy>(one.entity));

    const Entity holder = sounds.world().spawn_empty();
    SoundCue held = loop(cue_named("one"));
    held.held_by = holder;
    const std::vector<HeardSound> looped = sounds.play(held);
    ASSERT_EQ(looped.size(), 1u);
    EXPECT_EQ(looped[0].settings.mode, audio::PlaybackMode::Loop);
    EXPECT_FALSE(looped[0].sound.one_shot);
    EXPECT_FALSE(looped[0].settings.spatial);
    // A cue without a place gives an entity without a transform.
    EXPECT_FALSE(looped[0].at);
    EXPECT_EQ(sounds.world().get<HeldBy>(looped[0].entity)->holder, holder);
}

TEST_F(SoundCues, RepeatsAtTheSamePlaceWithinFiftyMillisecondsAreDropped) {
    // Plain rows play at full volume without a listener, placed or not.
    sounds.cue(cue_at("one", {0, 0, 0}));
    // Half a metre from the one before still counts as the same place, so this one is dropped; the
    // next, at 2 m, plays.
    sounds.cue(cue_at("one", {0.5f, 0, 0}));
    sounds.cue(cue_at("one", {2, 0, 0}));
    // Having no place differs from having one, so this plays after the placed cue; its twin on the
    // next line is the repeat.
    sounds.cue(cue_named("one"));
    sounds.cue(cue_named("one"));
    sounds.frame();
    std::vector<HeardSound> heard = sounds.sounds();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].sound.position, glm::vec3(0, 0, 0));
    EXPECT_EQ(heard[1].sound.position, glm::vec3(2, 0, 0));
    // The filter compares with the last sound played: here the one without a place. A
    // play takes one more frame of 1/60 s.
    sounds.frame(0.02);
    // 0.02 + 1/60 is about 0.037 s after the last play, still within 0.05 s.
    EXPECT_TRUE(sounds.play(cue_named("one")).empty());
    sounds.frame(0.02);
    // About 0.073 s after the last play, but only 0.037 s after the dropped cue. It plays because
    // a dropped cue does not restart the wait.
    EXPECT_EQ(sounds.play(cue_named("one")).size(), 1u);
}

TEST_F(SoundCues, ABurstPlaysTwiceFullTwiceQuietThenNothingUntilANewWindow) {
    for (int i = 0; i < 6; ++i) {
        // Two metres apart, so the repeat filter lets all six through and the burst limit alone
        // decides: two at 1, two at 0.35 and two dropped.
        sounds.cue(cue_at("one", {2.0f * static_cast<float>(i), 0, 0}));
    }
    sounds.frame();
    std::vector<float> volumes;
    for (const HeardSound& heard : sounds.sounds()) {
        volumes.push_back(heard.sound.volume);
    }
    EXPECT_EQ(volumes, (std::vector<float>{1.0f, 1.0f, 0.35f, 0.35f}));
    // Together with the frame that `play` steps, about 0.098 s pass, enough for a new window in
    // which the count starts again at full volume.
    sounds.frame(0.081);
    const std::vector<HeardSound> later = sounds.play(cue_at("one", {40, 0, 0}));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].sound.volume, 1.0f);
    // Loops are not limited.
    for (int i = 0; i < 6; ++i) {
        sounds.cue(loop(cue_at("one", {100.0f + 2.0f * static_cast<float>(i), 0, 0})));
    }
    sounds.frame();
    // Four from the burst, one from the new window and all six loops. Nothing has ended, as there
    // is no output.
    EXPECT_EQ(sounds.sounds().size(), 5u + 6u);
}

TEST_F(SoundCues, ThirtyTwoOneShotsGiveWayOnlyToALouderOne) {
    for (int i = 0; i < 31; ++i) {
        // A row name of its own for each cue keeps the repeat and burst limits out, although all
        // these rows play the same file.
        sounds.cue(cue_named(fmt::format("voice{}", i)));
    }
    sounds.cue(cue_named("voice31", 0.5f));
    // Loops and stopping sounds do not count.
    sounds.cue(loop(cue_named("voice32")));
    sounds.frame();
    ASSERT_EQ(sounds.sounds().size(), 33u);
    // Sounds are listed oldest first, so index 31 is the 32nd cue, "voice31" at 0.5. The loop
    // comes after it.
    const Entity quietest = sounds.sounds()[31].entity;
    // NOTE: a stopping sound leaves the count at once; without an output it also ends.
    sounds.world().insert(sounds.sounds()[0].entity, Stopping{10.0f, 10.0f});

    // One sound is stopping, so 31 count and this one takes the free place; nothing has to give
    // way. The count is back at 32 for the lines below.
    EXPECT_EQ(sounds.play(cue_named("voice33", 0.55f)).size(), 1u) << "one stopping: 31 count";
    // A new sound must be strictly louder than the quietest: 0.5 against 0.5 is dropped, while
    // 0.51 below takes its place.
    EXPECT_TRUE(sounds.play(cue_named("voice34", 0.5f)).empty()) << "as quiet as the quietest";
    EXPECT_TRUE(sounds.world().is_alive(quietest));
    EXPECT_EQ(sounds.play(cue_named("voice35", 0.51f)).size(), 1u);
    EXPECT_FALSE(sounds.world().is_alive(quietest));
    // From 33, the stopped sound and the quietest have gone and two have come: 32 one-shots and
    // the loop.
    EXPECT_EQ(sounds.sounds().size(), 33u);
}

TEST_F(SoundCues, VariantsNeverRepeatAndShareTheRest) {
    std::map<std::string, std::string> letter{{path_of(sounds.pack, "a.wav"), "a"},
                                              {path_of(sounds.pack, "b.wav"), "b"},
                                              {path_of(sounds.pack, "c.wav"), "c"}};
    // Plays the row `count` times and returns one letter for each file picked, so a whole run can
    // be compared as a string. A path that is not in the map shows up as "?".
    const auto picks = [&](const std::string& name, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            const std::vector<HeardSound> heard = sounds.play(cue_named(name));
            EXPECT_EQ(heard.size(), 1u);
            if (!heard.empty()) {
                out += letter.count(heard[0].path) ? letter[heard[0].path] : "?";
                // NOTE: without an output nothing ends; this keeps the limit of 32 away.
                sounds.world().despawn(heard[0].entity);
            }
            // A tenth of a second between plays is past both the repeat filter and the burst
            // window, so no pick is lost to them.
            sounds.frame(0.1);
        }
        return out;
    };
    const std::string two = picks("two", 12);
    // With two files and no repeats the picks must alternate; only the first one is open.
    EXPECT_TRUE(two == "abababababab" || two == "babababababa") << two;
    // A row with a single file has no other choice and must repeat it, not fall silent.
    EXPECT_EQ(picks("one", 3).size(), 3u);

    // A fixed generator state gives the same 300 picks on each run, so the counts below cannot
    // fail by chance.
    sounds.world().resource<SoundState>().random = 12345;
    const std::string three = picks("three", 300);
    std::map<char, int> counts;
    for (std::size_t i = 0; i < three.size(); ++i) {
        ++counts[three[i]];
        if (i > 0) {
            EXPECT_NE(three[i], three[i - 1]) << "at " << i;
        }
    }
    for (char c : {'a', 'b', 'c'}) {
        // An even share is 100 of 300. The bound leaves room for chance but catches a variant that
        // is hardly ever picked.
        EXPECT_GT(counts[c], 70) << c;
    }
}

TEST_F(SoundCues, SpeedComesFromTheCueOrTheRowsPitchAboveAFloor) {
    // The asset store hands out a const row table, so the cast lets the test edit the loaded row
    // in place. The edit works because a cue reads its row when it is played.
    ManifestAsset& manifest =
        const_cast<ManifestAsset&>(*sounds.world().resource<asset::Assets<ManifestAsset>>().get(
            sounds.world().resource<ManifestHandle>().handle));
    manifest.sounds["one"].pitch = 1.5f;
    manifest.sounds["one"].pitch_variance = 0.2f;
    // Both start outside the possible speeds, so the first play replaces them.
    float lowest = 10.0f;
    float highest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        const std::vector<HeardSound> heard = sounds.play(cue_named("one"));
        ASSERT_EQ(heard.size(), 1u);
        lowest = std::min(lowest, heard[0].settings.speed);
        highest = std::max(highest, heard[0].settings.speed);
        // Fifty plays would run into the limit of 32 one-shots, and an equally loud sound does not
        // displace another.
        sounds.world().despawn(heard[0].entity);
        sounds.frame(0.1);
    }
    // Pitch 1.5 with a variance of 0.2 spans 1.2 to 1.8, with the upper end excluded. Seeing more
    // than 0.3 of that 0.6 shows that the speed really varies.
    EXPECT_GE(lowest, 1.5f * 0.8f);
    EXPECT_LT(highest, 1.5f * 1.2f);
    EXPECT_GT(highest - lowest, 0.3f);

    struct Case {
        float pitch;
        float speed;
    };
    // A pitch in the cue is used as it stands, except that nothing goes below 0.1: 0.05 becomes
    // 0.1 and 2.5 stays 2.5.
    for (const Case c : {Case{0.05f, 0.1f}, Case{0.1f, 0.1f}, Case{2.5f, 2.5f}}) {
        SoundCue cue = cue_named("two");
        cue.pitch = c.pitch;
        const std::vector<HeardSound> heard = sounds.play(cue);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].settings.speed, c.speed) << c.pitch;
        sounds.frame(0.1);
    }
}

// One cue with the listener at the origin or absent, and what should come of it. The volume is
// that of `PlayingSound`, before the raise for spatial sounds.
struct PlaceCase {
    const char* what;
    bool listener;
    SoundCue cue;
    /// None: dropped.
    std::optional<float> volume;
    SoundPlacement placement = SoundPlacement::Unplaced;
};

// Six metres on "near" gives (10 - 6) / (10 - 2) = 0.5. A one-shot that would be silent is
// dropped, while a loop is kept at 0. Without a listener a placed sound on a positional row counts
// as silent. "flat" has its far distance below its near one, so it has no slope: full at 4.5 m,
// silent at 5.5 m. Cue volumes are held between 0 and 16.
TEST_F(SoundCues, PlacementFollowsTheRowAndTheListener) {
    const glm::vec3 six_metres{0, 0, 6};
    const PlaceCase cases[] = {
        {"placed one-shot, no listener", false, cue_at("near", six_metres), std::nullopt},
        {"plain row placed, no listener", false, cue_at("one", six_metres), 1.0f},
        {"placed loop, no listener", false, loop(cue_at("near", six_metres)), 0.0f,
         SoundPlacement::Fixed},
        {"no place, no listener", false, cue_named("near"), 1.0f},
        {"placed one-shot", true, cue_at("near", six_metres), 0.5f},
        {"plain row placed", true, cue_at("one", six_metres), 1.0f},
        {"placed loop", true, loop(cue_at("near", six_metres)), 0.5f, SoundPlacement::Fixed},
        {"beyond far", true, cue_at("near", {0, 0, 12}), std::nullopt},
        {"looping beyond far", true, loop(cue_at("near", {0, 0, 12})), 0.0f, SoundPlacement::Fixed},
        {"near not below far, within near", true, cue_at("flat", {0, 0, 4.5f}), 1.0f},
        {"near not below far, beyond near", true, cue_at("flat", {0, 0, 5.5f}), std::nullopt},
        {"a volume of 20 is 16", false, cue_named("one", 20.0f), 16.0f},
        {"no negative volumes", false, cue_named("one", -1.0f), std::nullopt},
    };
    for (const PlaceCase& c : cases) {
        const SoundCue& cue = c.cue;
        sounds.world().resource<Listener>().position =
            c.listener ? std::optional(glm::vec3(0.0f)) : std::nullopt;
        // NOTE: a tenth of a second apart, the repeat filter and the bursts stay out of it.
        sounds.frame(0.1);
        // Sounds of earlier cases are still alive, but `play` returns only those that this cue
        // added.
        const std::vector<HeardSound> heard = sounds.play(cue);
        if (!c.volume) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_NEAR(heard[0].sound.volume, *c.volume, 1e-5f) << c.what;
        EXPECT_EQ(heard[0].sound.placement, c.placement) << c.what;
    }
}

// At 6 m the distance gives 0.5. In stereo the entity has a place and is raised by 4/3 to about
// 0.67; with stereo off it has neither, but the fall with distance remains.
TEST_F(SoundCues, StereoOffNeitherPansNorRaises) {
    sounds.world().resource<Listener>().position = glm::vec3(0.0f);
    for (const bool stereo : {true, false}) {
        sounds.volumes().stereo = stereo;
        sounds.frame(0.1);
        const std::vector<HeardSound> heard = sounds.play(cue_at("near", {0, 0, 6}));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].settings.spatial, stereo);
        EXPECT_EQ(heard[0].at.has_value(), stereo);
        EXPECT_FLOAT_EQ(heard[0].settings.volume, stereo ? 0.5f * 4.0f / 3.0f : 0.5f);
    }
}

TEST_F(SoundCues, InaudibleOneShotsAreDroppedAndTheFadeLowersTheRest) {
    // Effects are at 0.8: 0.006 gives 0.0048, below 0.005.
    EXPECT_TRUE(sounds.play(cue_named("one", 0.006f)).empty());
    // 0.007 × 0.8 = 0.0056 is just above the floor. The test takes another row for almost every
    // cue, so that the repeat filter does not swallow one.
    EXPECT_EQ(sounds.play(cue_named("two", 0.007f)).size(), 1u);
    sounds.volumes().master = 0.0f;
    EXPECT_TRUE(sounds.play(cue_named("three")).empty());
    // A loop goes on and can be heard again once the volume is raised, so silence now is no reason
    // to drop it.
    EXPECT_EQ(sounds.play(loop(cue_named("quiet"))).size(), 1u) << "loops are kept";

    sounds.volumes().master = 1.0f;
    sounds.world().resource<LoadingFade>() = LoadingFade{0.5f, 200, false};
    const std::vector<HeardSound> heard = sounds.play(cue_named("big"));
    ASSERT_EQ(heard.size(), 1u);
    // The fade halves the volume in the playback settings and leaves the sound's own volume at 1,
    // so the fade can change later without losing the original value.
    EXPECT_FLOAT_EQ(heard[0].settings.volume, 0.5f);
    EXPECT_FLOAT_EQ(heard[0].sound.volume, 1.0f);
}

TEST(SoundCuesWithoutManifest, AreDroppedWhilePreloadsWait) {
    SoundApp sounds;
    // Keeps the manifest from arriving until the gate is opened below, so the cue and the preload
    // are both sent without one.
    sounds.model.source().hold("manifest.bin");
    // With the general preload off, the handles counted at the end can come only from the message
    // for "two".
    sounds.world().resource<PreloadSounds>().enabled = false;
    sounds.frame();
    sounds.cue(cue_named("one"));
    sounds.world().resource<Messages<PreloadSound>>().write({"two"});
    // Several frames, so that the cue is read and dropped while the manifest is still missing.
    for (int i = 0; i < 5; ++i) {
        sounds.frame();
    }
    sounds.model.source().open_gate();
    ASSERT_TRUE(sounds.start());
    sounds.frame();
    // The cue is not kept for later: a sound that started only after loading would come too late
    // for its event.
    EXPECT_TRUE(sounds.sounds().empty());
    const SoundState& state = sounds.world().resource<SoundState>();
    // The files of row "two" and no others; "level.wav" of the dropped cue was not loaded.
    EXPECT_EQ(state.handles.size(), 2u);
    EXPECT_TRUE(state.handles.contains(path_of(sounds.pack, "a.wav")));
    EXPECT_TRUE(state.handles.contains(path_of(sounds.pack, "b.wav")));
}

TEST(SoundCuesPreload, LoadsEverySmallFileOnceAndEachFileAtMostOnce) {
    for (const bool preload : {true, false}) {
        SCOPED_TRACE(preload ? "preloading" : "not preloading");
        SoundApp sounds;
        sounds.world().resource<PreloadSounds>().enabled = preload;
        ASSERT_TRUE(sounds.start());
        sounds.frame();
        const SoundState& state = sounds.world().resource<SoundState>();
        EXPECT_EQ(state.preloaded, preload);
        // The six are level, quiet, a, b, c and ramp. "big.wav" has 270000 frames of 2 bytes,
        // 540000 bytes, above the limit of 524288.
        EXPECT_EQ(state.handles.size(), preload ? 6u : 0u) << "every file but the big one";
        EXPECT_FALSE(state.handles.contains(path_of(sounds.pack, "big.wav")));
        // Ten rounds ask for the same files again and again. The kept handles must prevent a
        // second read, whether a file was preloaded or first loaded by a cue.
        for (int i = 0; i < 10; ++i) {
            sounds.cue(cue_named("big"));
            sounds.cue(cue_named("three"));
            sounds.frame(0.1);
        }
        asset::AssetServer& server = sounds.world().resource<asset::AssetServer>();
        // Reads may still be under way after the last frame, so the counts are taken once no kept
        // handle is loading.
        ASSERT_TRUE(asset::testing::update_until(sounds.model.app, [&] {
            return std::ranges::none_of(state.handles, [&](const auto& kept) {
                return server.load_state(kept.second).is_loading();
            });
        }));
        for (const char* file : {"big.wav", "a.wav", "b.wav", "c.wav", "level.wav"}) {
            // At most one and not exactly one: without the preload "level.wav" is never asked for,
            // and which of a, b and c are picked is up to chance.
            EXPECT_LE(sounds.model.source().reads(path_of(sounds.pack, file)), 1) << file;
        }
        // The big file is never preloaded, so this one read comes from its first cue in both
        // modes.
        EXPECT_EQ(sounds.model.source().reads(path_of(sounds.pack, "big.wav")), 1);
    }
}

}  // namespace sound_cues_test
}  // namespace
}  // namespace vornhall::wc3
