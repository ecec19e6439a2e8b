// Ambience and music: one ambience loop per stay, and a playlist that never repeats the
// track just played and loads the next track while the current one plays.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/sound/tests/sound_fixture.hpp"
#include "client/wc3/sound/sound_names.hpp"

namespace vornhall::play::sound::test {
namespace {

/// The fixture with the general and Nagrand's ambience and three tracks, the manifest
/// loaded unless a test holds it back.
class AmbienceAndMusic : public ::testing::Test {
protected:
    // The seed fixes the sequence of draws, so the tests can name exact tracks.
    explicit AmbienceAndMusic(std::uint32_t seed = 1) : f(quiet_plugin(seed)) {
        f.sounds().ambience = "Sound/Ambient/BarrensDay.ogg";
        // Only map 0 gets a row of its own; the other maps fall back to the general ambience set
        // above.
        f.sounds().map_ambience[0] = "Sound/Ambient/Nagrand.ogg";
        f.sounds().music = {"Music/One.mp3", "Music/Two.mp3", "Music/Three.mp3"};
        // Starts without an outcome, which is the state in which new tracks may start.
        f.app.init_resource<scoreboard::FinalScore>();
    }
    // Call it before entering a stay: the ambience is chosen once, when the backdrop starts.
    void at_map(std::uint8_t index) { f.app.world().resource<MatchMap>().index = index; }
    /// Ends the playing track: no music sound is left.
    void end_track() {
        // The entities are gathered first because despawning changes the storage that the query is
        // walking. `frame` spawns no playing sound but music, so the channel is not checked.
        std::vector<ecs::Entity> music;
        for (auto [e, sound] : f.app.world().query<ecs::Entity, const wc3::PlayingSound&>()) {
            music.push_back(e);
        }
        for (const ecs::Entity e : music) {
            f.app.world().despawn(e);
        }
    }
    /// Plays the frame's music cue as the sound player would (a music sound appears).
    std::vector<wc3::SoundCue> frame() {
        f.frame();
        std::vector<wc3::SoundCue> heard = f.cues();
        for (const wc3::SoundCue& cue : heard) {
            if (cue.channel == wc3::SoundChannel::Music) {
                wc3::PlayingSound playing;
                playing.channel = wc3::SoundChannel::Music;
                // This entity is what tells the music system that a track is on. Without it the
                // system would find silence on the next frame and start another track.
                f.app.world().spawn(playing);
            }
        }
        return heard;
    }
    /// Enters `state` with `frame`.
    std::vector<wc3::SoundCue> enter(AppState state) {
        // Only asks for the change; the frame that follows carries it out, so the returned cues
        // include those of the first frame of the stay.
        f.app.world().resource<ecs::NextState<AppState>>().set(state);
        return frame();
    }
    /// The music cues among `cues`.
    static std::vector<wc3::SoundCue> music_of(const std::vector<wc3::SoundCue>& cues) {
        std::vector<wc3::SoundCue> music;
        for (const wc3::SoundCue& cue : cues) {
            if (cue.channel == wc3::SoundChannel::Music) {
                music.push_back(cue);
            }
        }
        return music;
    }
    /// The track indices started over `count` tracks, and the ones preloaded before each.
    std::vector<std::size_t> play_tracks(int count, std::vector<std::size_t>* preloaded = nullptr) {
        std::vector<std::size_t> started;
        for (int i = 0; i < count; ++i) {
            // Each round ends the track and runs a single frame, so a round normally adds one
            // start and one preload.
            end_track();
            for (const wc3::SoundCue& cue : frame()) {
                if (cue.channel == wc3::SoundChannel::Music) {
                    started.push_back(index_of(cue.name));
                }
            }
            if (preloaded != nullptr) {
                // Read after the frame, so these are the tracks announced while the one just
                // started plays, that is, the next round's.
                for (const wc3::PreloadSound& preload : f.preloads()) {
                    preloaded->push_back(index_of(preload.name));
                }
            }
        }
        return started;
    }
    std::size_t index_of(const std::string& name) {
        for (std::size_t i = 0; i < f.sounds().music.size(); ++i) {
            // Cues carry the asset path, not the record's spelling, so the record's name is
            // converted before the two are compared.
            if (wc3::to_asset_path(f.sounds().music[i]) == name) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        // No valid index, so a comparison that follows fails too instead of passing by luck as
        // track 0.
        return 99;
    }
    SoundFixture f;
};

TEST_F(AmbienceAndMusic, EachPlaceHasItsAmbienceOncePerStay) {
    f.manifest();
    const struct {
        std::uint8_t map;
        const char* file;
    } places[] = {{0, "sound/ambient/nagrand.ogg"},
                  {2, "sound/ambient/barrensday.ogg"},
                  {3, "sound/ambient/barrensday.ogg"}};
    for (const auto& place : places) {
        at_map(place.map);
        std::vector<wc3::SoundCue> ambience;
        std::vector<wc3::SoundCue> heard = enter(AppState::Match);
        // Looks at the entry frame and the two after it, so a loop started again on a later frame
        // would raise the count above one.
        for (int i = 0; i < 3; ++i) {
            for (const wc3::SoundCue& cue : heard) {
                if (cue.channel == wc3::SoundChannel::Ambience) {
                    ambience.push_back(cue);
                }
            }
            heard = frame();
        }
        // The map is cast to int because a `std::uint8_t` would be printed as a character.
        ASSERT_EQ(ambience.size(), 1u) << int(place.map);
        EXPECT_EQ(ambience[0].name, place.file);
        EXPECT_TRUE(ambience[0].looping);
        EXPECT_EQ(ambience[0].position, std::nullopt);
        // Leaving the world resets the backdrop; otherwise the next map in the table would count
        // as already started and stay silent.
        f.go(AppState::Lobby);
    }
}

// Worked from seed 1: the first draw is 270,369, and with no previous track 270,369 % 3 = 0. The
// second is 67,634,689, which is odd, so the pick is (0 + 1 + 1) % 3 = 2.
TEST_F(AmbienceAndMusic, FromStateOneTrackZeroStartsAndTrackTwoIsLoadedNext) {
    f.manifest();
    const std::vector<wc3::SoundCue> first = music_of(enter(AppState::Town));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(index_of(first[0].name), 0u);
    EXPECT_FALSE(first[0].looping);
    EXPECT_EQ(first[0].position, std::nullopt);
    const std::vector<wc3::PreloadSound> preloaded = f.preloads();
    ASSERT_EQ(preloaded.size(), 1u);
    EXPECT_EQ(index_of(preloaded[0].name), 2u);
    // The preload is a promise: once track 0 ends, the track that starts is the one already
    // loaded.
    EXPECT_EQ(play_tracks(1), std::vector<std::size_t>{2});
    EXPECT_EQ(f.app.world().resource<Playlist>().last_track, 2u);
}

TEST_F(AmbienceAndMusic, ThreeTracksNeverRepeatAndEachPreloadIsTheNextTrack) {
    f.manifest();
    enter(AppState::Match);
    // Throws away the preload made on entry. It names the first track of the loop, and keeping it
    // would shift the pairs compared below by one.
    f.preloads();
    std::vector<std::size_t> preloaded;
    const std::vector<std::size_t> started = play_tracks(40, &preloaded);
    ASSERT_EQ(started.size(), 40u);
    ASSERT_EQ(preloaded.size(), 40u);
    std::set<std::size_t> seen;
    for (std::size_t i = 0; i < started.size(); ++i) {
        seen.insert(started[i]);
        if (i > 0) {
            EXPECT_NE(started[i], started[i - 1]) << i;
            // The preload of round i - 1 belongs to the start of round i; the last preload has no
            // start to be compared with.
            EXPECT_EQ(preloaded[i - 1], started[i]) << i;
        }
    }
    // Two tracks taking turns would also never repeat, so the set makes sure that the third is
    // reached.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AmbienceAndMusic, OneTrackRepeatsAndAPlayingTrackIsNotInterrupted) {
    f.sounds().music = {"Music/Only.mp3"};
    f.manifest();
    EXPECT_EQ(music_of(enter(AppState::Match)).size(), 1u);
    // With one track the rule against repeats cannot hold, and `pick_track` falls back to state %
    // 1, which is 0.
    EXPECT_EQ(play_tracks(3), (std::vector<std::size_t>{0, 0, 0}));
    // The last track of `play_tracks` has not been ended, so it still plays during these frames
    // and must hold back any new one.
    for (int i = 0; i < 3; ++i) {
        for (const wc3::SoundCue& cue : frame()) {
            EXPECT_NE(cue.channel, wc3::SoundChannel::Music);
        }
    }
}

TEST_F(AmbienceAndMusic, NoNewTrackAfterTheFinalScoreUntilTheNextStay) {
    f.manifest();
    enter(AppState::Match);
    EXPECT_EQ(play_tracks(1).size(), 1u);
    // An outcome marks the match as decided. The three rounds below end in silence each time, yet
    // nothing new starts.
    f.app.world().resource<scoreboard::FinalScore>().outcome = scoreboard::MatchOutcome{};
    EXPECT_TRUE(play_tracks(3).empty());
    // Cleared by hand, so that the next stay is not held back by the old score.
    f.app.world().resource<scoreboard::FinalScore>() = scoreboard::FinalScore{};
    f.go(AppState::Lobby);
    end_track();
    EXPECT_EQ(music_of(enter(AppState::Town)).size(), 1u);
}

TEST_F(AmbienceAndMusic, WaitsForTheManifestAndStartsAfreshAfterReturning) {
    // The entry frame and the eight below make nine silent ones, hence the name `tenth` further
    // down.
    EXPECT_TRUE(enter(AppState::Match).empty());
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(frame().empty());
        // The flag has to stay false while the manifest is missing; if it were set early, the
        // backdrop would count as begun and its ambience would never be heard.
        EXPECT_FALSE(f.app.world().resource<Backdrop>().started);
    }
    f.manifest();
    const std::vector<wc3::SoundCue> tenth = frame();
    ASSERT_EQ(tenth.size(), 2u);
    EXPECT_EQ(tenth[0].channel, wc3::SoundChannel::Ambience);
    EXPECT_EQ(tenth[1].channel, wc3::SoundChannel::Music);
    EXPECT_TRUE(f.app.world().resource<Backdrop>().started);
    // Read before leaving, to show that the playlist outlives the stay while the backdrop does
    // not.
    const std::optional<std::uint64_t> last = f.app.world().resource<Playlist>().last_track;
    f.go(AppState::Lobby);
    end_track();
    const std::vector<wc3::SoundCue> again = enter(AppState::Town);
    std::size_t ambience = 0;
    for (const wc3::SoundCue& cue : again) {
        ambience += cue.channel == wc3::SoundChannel::Ambience ? 1 : 0;
        if (cue.channel == wc3::SoundChannel::Music) {
            // Holds because `last_track` is kept across the lobby, so even the first pick of a new
            // stay avoids it.
            EXPECT_NE(index_of(cue.name), *last);
        }
    }
    EXPECT_EQ(ambience, 1u);
}

TEST_F(AmbienceAndMusic, NoFilesNoSounds) {
    f.sounds().ambience.reset();
    f.sounds().map_ambience.clear();
    f.sounds().music.clear();
    f.manifest();
    f.go(AppState::Match);
    f.frames(3);
    EXPECT_TRUE(f.cues().empty());
    // The flag means that the start was dealt with, not that something is heard; with no files it
    // is set all the same.
    EXPECT_TRUE(f.app.world().resource<Backdrop>().started);
}

TEST(Playlist, PicksFromTheSpecsState) {
    std::uint32_t state = 1;
    EXPECT_EQ(step_xorshift(state), 270'369u);
    EXPECT_EQ(pick_track(state, 3, std::nullopt), 0u);
    EXPECT_EQ(step_xorshift(state), 67'634'689u);
    // The same state without a previous track would give 67,634,689 % 3 = 1; with track 0 before
    // it, the pick moves 1 + 1 places on, to 2.
    EXPECT_EQ(pick_track(state, 3, 0), 2u);
    // A single track is allowed to follow itself.
    EXPECT_EQ(pick_track(5, 1, 0), 0u);
}

}  // namespace
}  // namespace vornhall::play::sound::test
