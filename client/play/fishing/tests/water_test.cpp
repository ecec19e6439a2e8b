// The fishing waters' murmur: one looping, held sound per water of the map being shown, at the
// middle of the water and the height of its surface, replaced when the map changes once the
// new map's scenery is ready.

#include "client/play/fishing/water.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/assets.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/scenery/check.hpp"
#include "content/scenery/scenery.hpp"

namespace vornhall::play::fishing::test {
namespace {

namespace cs = content::sounds;

/// The water loop of the murmur tests' sounds record.
constexpr std::string_view water_file = "Sound\\Ambient\\Water\\Lake.wav";

/// The built-in scenery of `arena`, checked against the built-in pack.
std::optional<content::scenery::CheckedScenery> builtin_scenery(std::uint8_t arena) {
    const auto texts = content::scenery::builtin_scenery_texts();
    auto read = content::scenery::parse_scenery(texts[arena].bytes);
    if (!read) {
        return std::nullopt;
    }
    auto checked =
        content::scenery::check_scenery(std::move(*read), scripted::builtin_pack()->maps[arena]);
    if (!checked) {
        return std::nullopt;
    }
    return std::move(*checked);
}

// Starts in the town with a water sound on record but with an unparsed scenery and no manifest
// handle. Murmurs need both, so each test opens those gates itself through `parsed` and
// `load_manifest`.
class WaterMurmur : public ::testing::Test {
protected:
    WaterMurmur() {
        auto sounds = std::make_shared<cs::ResolvedSounds>();
        sounds->fishing.water = cs::FileSound{std::string(water_file), 0.35f};
        // The record and both resources are in place before the town is entered, so a frame run on
        // the way in already finds them.
        f.res<Sounds>().record = std::move(sounds);
        f.world().init_resource<scenery::WorldScenery>();
        f.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        f.enter_town();
        // The town's index is read back from the match rather than written down, so the tests hold
        // if the pack's maps are reordered.
        town = f.res<MatchMap>().index;
    }
    /// The murmur entities.
    std::vector<ecs::Entity> murmurs() {
        std::vector<ecs::Entity> out;
        for (auto [entity, name] :
             f.world().query<ecs::Entity, const ecs::Name&, ecs::With<Murmur>>()) {
            EXPECT_EQ(name.value, "fishing water murmur");
            out.push_back(entity);
        }
        return out;
    }
    std::vector<wc3::SoundCue>& heard() { return f.res<HeardCues>().items; }
    /// The asset manifest has loaded.
    void load_manifest() {
        // The manifest is empty: what the murmurs wait for is that it has loaded, not that it
        // lists the water file.
        f.world().insert_resource(wc3::ManifestHandle{
            f.res<asset::Assets<wc3::ManifestAsset>>().add(wc3::ManifestAsset{})});
    }
    /// `WorldScenery` holds a parse of `arena`: `scenery`, or a failed one.
    void parsed(std::uint8_t arena, std::optional<content::scenery::CheckedScenery> scenery) {
        // An empty `scenery` here is a finished parse that failed, which still lets murmurs be
        // built. The default resource from the constructor is the state that holds them back.
        f.world().insert_resource(scenery::WorldScenery{arena, true, std::move(scenery)});
    }

    FishingApp f;
    std::uint8_t town = 0;
};

TEST_F(WaterMurmur, TheTownsWaterMurmursAtItsSurfaceOnTheAmbienceChannel) {
    f.frame();
    EXPECT_TRUE(murmurs().empty()) << "the scenery is not ready";
    EXPECT_EQ(f.res<Murmuring>().map, MatchMap::none);

    // Opens the first gate alone; the manifest is still missing, so the next frame must build
    // nothing.
    parsed(town, builtin_scenery(town));
    ASSERT_TRUE(f.res<scenery::WorldScenery>().scenery);
    f.frame();
    EXPECT_TRUE(murmurs().empty()) << "the manifest has not loaded: a cue would be dropped";
    load_manifest();
    f.frame();
    const std::vector<ecs::Entity> held = murmurs();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(f.res<Murmuring>().map, town);
    ASSERT_EQ(heard().size(), 1u);
    const wc3::SoundCue& cue = heard()[0];
    // The record's path comes out in lower case with forward slashes, the form asset names take.
    EXPECT_EQ(cue.name, "sound/ambient/water/lake.wav");
    ASSERT_TRUE(cue.position);
    // The map's second coordinate becomes minus z, so this water's middle lies at (2.41, 24.08) on
    // the map, and its surface is a quarter unit below zero.
    EXPECT_FLOAT_EQ(cue.position->x, 2.41f);
    EXPECT_FLOAT_EQ(cue.position->y, -0.25f);
    EXPECT_FLOAT_EQ(cue.position->z, -24.08f);
    // The cue is tied to the murmur entity, which is how the loop belongs to the water it stands
    // for.
    EXPECT_EQ(cue.held_by, held[0]);
    EXPECT_EQ(cue.volume, 0.35f);
    EXPECT_TRUE(cue.looping);
    EXPECT_EQ(cue.channel, wc3::SoundChannel::Ambience);
    EXPECT_FALSE(cue.pitch);

    f.frame();
    // Heard cues pile up until a test clears them, so a count still at one proves the second frame
    // wrote no new cue.
    EXPECT_EQ(heard().size(), 1u) << "placed once a map";
}

TEST_F(WaterMurmur, ASwitchKeepsTheOldMurmursUntilTheNewSceneryIsReady) {
    load_manifest();
    // One water of each shape. The polygon's mean corner is ((0 + 4 + 4) / 3, (0 + 0 + 2) / 3),
    // that is (8/3, 2/3), which lands at z = -2/3.
    f.use_waters({content::convex::Circle{{1.0f, 2.0f}, 3.0f},
                  content::convex::Polygon{{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}}}});
    // A scenery without contents still counts as ready; with no water surface in it, the murmurs
    // stand at height 0.
    parsed(town, content::scenery::CheckedScenery{});
    f.frame();
    const std::vector<ecs::Entity> old = murmurs();
    ASSERT_EQ(old.size(), 2u);
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(*heard()[0].position, glm::vec3(1.0f, 0.0f, -2.0f)) << "the circle's centre";
    EXPECT_NEAR(heard()[1].position->x, 8.0f / 3.0f, 1e-6f) << "the polygon's mean corner";
    EXPECT_NEAR(heard()[1].position->z, -2.0f / 3.0f, 1e-6f);

    // The pack's maps before the town have no waters; the scenery of map 0 is not parsed yet.
    f.res<MatchMap>().index = 0;
    // `WorldScenery` still names the town while the match is on map 0. The second frame shows that
    // the wait holds and is not just one frame late.
    f.frame();
    f.frame();
    EXPECT_EQ(murmurs(), old) << "the old murmurs go on";
    parsed(0, content::scenery::CheckedScenery{});
    f.frame();
    EXPECT_TRUE(murmurs().empty()) << "replaced in one frame: a map without waters has none";
    EXPECT_EQ(f.res<Murmuring>().map, 0u);

    // Back to the town, whose scenery failed: the murmurs stand at height 0.
    parsed(town, std::nullopt);
    // Scenery and index both change before the next frame, so there is no waiting this time, and
    // with the cues cleared the indices below mean the new ones.
    f.res<MatchMap>().index = town;
    heard().clear();
    f.frame();
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0].position->y, 0.0f);
}

TEST_F(WaterMurmur, NoMapOrAnUnknownMapSilencesTheWaters) {
    load_manifest();
    parsed(town, builtin_scenery(town));
    f.frame();
    ASSERT_EQ(murmurs().size(), 1u);
    // Neither index gets a scenery of its own here, yet the murmurs must stop: waiting for scenery
    // is for maps the pack has.
    for (const std::uint8_t index : {std::uint8_t{MatchMap::none}, std::uint8_t{8}}) {
        // Each round first returns to the town, whose parse is still held, so one frame brings the
        // murmur back and the silence that follows is caused by the index.
        f.res<MatchMap>().index = town;
        f.frame();
        ASSERT_EQ(murmurs().size(), 1u);
        f.res<MatchMap>().index = index;
        f.frame();
        // A second frame checks that the silence lasts and nothing is rebuilt from the town's
        // scenery.
        f.frame();
        EXPECT_TRUE(murmurs().empty()) << int{index};
        EXPECT_EQ(f.res<Murmuring>().map, MatchMap::none) << int{index};
    }
}

TEST_F(WaterMurmur, AMissingWaterSoundBuildsNoneAndIsNotRetried) {
    load_manifest();
    // Swaps in a record without a water sound before the first frame in which the murmurs could be
    // built.
    f.res<Sounds>().record = std::make_shared<cs::ResolvedSounds>();
    parsed(town, builtin_scenery(town));
    f.frame();
    EXPECT_TRUE(murmurs().empty());
    EXPECT_EQ(f.res<Murmuring>().map, town) << "the map is recorded all the same";
    // The sound turns up later, but the town is already recorded as handled, so this must change
    // nothing.
    auto sounds = std::make_shared<cs::ResolvedSounds>();
    sounds->fishing.water = cs::FileSound{std::string(water_file), 0.35f};
    f.res<Sounds>().record = std::move(sounds);
    f.frame();
    EXPECT_TRUE(murmurs().empty()) << "not retried for the same map";
}

TEST_F(WaterMurmur, LeavingTheWorldAndComingBackRebuildsTheMurmurs) {
    load_manifest();
    parsed(town, builtin_scenery(town));
    f.frame();
    ASSERT_EQ(murmurs().size(), 1u);
    f.leave_world();
    EXPECT_TRUE(murmurs().empty());
    // Clearing the recorded map is what allows the rebuild below: the town comes back under the
    // same index and would otherwise count as already placed.
    EXPECT_EQ(f.res<Murmuring>().map, MatchMap::none);
    heard().clear();
    f.go(AppState::Town);
    f.frame();
    EXPECT_EQ(murmurs().size(), 1u);
    EXPECT_EQ(heard().size(), 1u);
}

}  // namespace
}  // namespace vornhall::play::fishing::test
