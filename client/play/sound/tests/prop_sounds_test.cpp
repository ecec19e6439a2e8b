// Prop loops: placed models whose model the sounds content gives a loop sound where they
// stand, once each time a new arena's scenery is ready.

#include "client/play/sound/prop_sounds.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/sound/tests/sound_fixture.hpp"

namespace vornhall::play::sound::test {
namespace {

/// A prop of `model` at (x, y) metres, `elevation` above the ground.
content::scenery::Placement prop(std::string model, float x, float y, float elevation) {
    content::scenery::Placement made;
    made.model = std::move(model);
    made.position = {x, y};
    made.elevation = elevation;
    return made;
}

/// The fixture with the prop loops, a torch that loops and a scenery of two torches and a
/// rock on flat ground for map 4.
class PropLoops : public ::testing::Test {
protected:
    PropLoops() {
        f.app.init_resource<scenery::WorldScenery>().add_plugins(PropSoundsPlugin{});
        f.sounds().prop_loops["doodads/torch/torch.mdx"] =
            content::sounds::FileSound{"Sound/Torch.OGG", 0.6f};
        checked.props = {prop("Doodads/Torch/TORCH.mdx", 2.0f, 3.0f, 0.0f),
                         prop("doodads/rock.mdx", 0.0f, 0.0f, 0.0f),
                         prop("doodads/torch/torch.mdx", -4.0f, 1.0f, -0.3f)};
    }
    void at_map(std::uint8_t index) { f.app.world().resource<MatchMap>().index = index; }
    void parse(std::uint8_t index, bool valid = true) {
        scenery::WorldScenery& world = f.app.world().resource<scenery::WorldScenery>();
        world.arena = index;
        world.is_parsed = true;
        world.scenery = valid ? std::optional(checked) : std::nullopt;
    }
    std::uint8_t looping() { return f.app.world().resource<Looping>().map; }
    std::size_t holders() {
        std::size_t n = 0;
        for (auto [e, name] :
             f.app.world().query<ecs::Entity, const ecs::Name&, ecs::With<PropLoop>>()) {
            EXPECT_EQ(name.value, "prop loop");
            ++n;
        }
        return n;
    }
    content::scenery::CheckedScenery checked;
    SoundFixture f;
};

TEST_F(PropLoops, TwoLoopingPropsSoundAMetreAboveTheirBases) {
    f.manifest();
    f.go(AppState::Match);
    at_map(4);
    parse(4);
    f.frame();
    EXPECT_EQ(looping(), 4);
    EXPECT_EQ(holders(), 2u);
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "sound/torch.ogg");
    EXPECT_EQ(heard[0].position, (glm::vec3{2.0f, 1.0f, -3.0f}));
    EXPECT_FLOAT_EQ(heard[1].position->y, 0.7f);
    for (const wc3::SoundCue& cue : heard) {
        EXPECT_TRUE(cue.looping);
        EXPECT_TRUE(cue.held_by);
        EXPECT_FLOAT_EQ(cue.volume, 0.6f);
        EXPECT_EQ(cue.channel, wc3::SoundChannel::Ambience);
    }
    f.frames(3);
    EXPECT_TRUE(f.cues().empty());
}

TEST_F(PropLoops, WaitsForTheManifestAndTheNewMapsScenery) {
    f.go(AppState::Match);
    at_map(4);
    parse(4);
    f.frames(2);
    EXPECT_EQ(looping(), 255);
    f.manifest();
    parse(1);
    f.frame();
    EXPECT_EQ(looping(), 255);
    EXPECT_EQ(holders(), 0u);
    parse(4);
    f.frame();
    EXPECT_EQ(holders(), 2u);
    f.cues();
    // A new map whose scenery is not ready keeps the old loops until it is.
    at_map(5);
    f.frame();
    EXPECT_EQ(holders(), 2u);
    parse(5, false);
    f.frame();
    EXPECT_EQ(looping(), 5);
    EXPECT_EQ(holders(), 0u);
    EXPECT_TRUE(f.cues().empty());
}

TEST_F(PropLoops, ReenteringTheSameMapStartsTheLoopsAgainWithoutDoubles) {
    f.manifest();
    f.go(AppState::Match);
    at_map(4);
    parse(4);
    f.frame();
    f.cues();
    f.go(AppState::Lobby);
    EXPECT_EQ(looping(), 255);
    EXPECT_EQ(holders(), 0u);
    at_map(255);
    f.frames(2);
    f.go(AppState::Match);
    at_map(4);
    f.frame();
    EXPECT_EQ(holders(), 2u);
    EXPECT_EQ(f.cues().size(), 2u);
}

TEST_F(PropLoops, WithoutLoopingModelsNoHolderIsSpawnedYetTheMapIsFollowed) {
    f.sounds().prop_loops.clear();
    f.manifest();
    f.go(AppState::Match);
    at_map(4);
    parse(4);
    f.frame();
    EXPECT_EQ(looping(), 4);
    EXPECT_EQ(holders(), 0u);
    EXPECT_TRUE(f.cues().empty());
}

}  // namespace
}  // namespace vornhall::play::sound::test
