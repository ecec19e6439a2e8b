/*
 * Checks which sequences plant feet, on which bones and at what times, then that a running world
 * sends a FootPlant message when an animation passes such a time. Small models come from walker,
 * which fixes the node order the expectations count on: the root at 0, the bones from 1 up, the
 * event nodes after them. The first tests call is_walk, is_footprint_event, is_plant_passed and
 * find_plants directly on such data. The PlantFeet fixture instead adds a model to the app, sets
 * an entity's animation, runs a frame and gathers the new messages through a cursor shared by its
 * helpers.
 */
#include "client/wc3/animation/feet.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/figure.hpp"
#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;

/// A bone that walks over the 1000 ms cycle: back at `stride` / 2, forward at 500 ms, its
/// height rising to `lift` at `phase` + 250 ms and down again at `phase` + 500 ms.
Node walking_bone(std::string name, Vec3 pivot, float stride, float lift, std::uint32_t phase) {
    Node node;
    node.name = std::move(name);
    // Index 0 is the root that walker puts in front of the bones, so a bone made here only makes
    // sense inside such a model.
    node.parent = 0;
    node.pivot = pivot;
    Track<Vec3> moves;
    moves.interpolation = Interpolation::Linear;
    // The phase is added to the key time, so a bone with phase 500 reads at key 0 what one with
    // phase 0 reads at key 500. Two such bones step in turn.
    const auto at = [&](std::uint32_t t) { return (t + phase) % 1000; };
    // Height: 0, up to `lift` a quarter in, 0 again halfway; x swings back and forth.
    std::vector<std::pair<std::uint32_t, Vec3>> keys;
    // Steps of 125 ms put keys exactly on the turning points 0, 250 and 500, as long as the phase
    // is a multiple of 125 too. Linear interpolation then reproduces the triangle without cutting
    // its peak.
    for (std::uint32_t t = 0; t < 1000; t += 125) {
        const std::uint32_t local = at(t);
        float z = 0.0f;
        if (local <= 500) {
            z = lift * (1.0f - std::abs(static_cast<float>(local) - 250.0f) / 250.0f);
        }
        // With a stride of 20, x is 10 at local time 0, 0 at 250 and -10 at 500, so the full swing
        // equals the stride.
        const float x = stride * (std::abs(static_cast<float>(local) - 500.0f) / 500.0f - 0.5f);
        keys.push_back({t, Vec3{x, 0.0f, z}});
    }
    // The end repeats the first key, so the loop closes without a jump whatever the phase.
    keys.push_back({1000, keys.front().second});
    for (const auto& [t, value] : keys) {
        moves.keys.push_back({t, value, std::nullopt});
    }
    node.translation = moves;
    return node;
}

// The effect is a default Splat, which makes the event a decal; a test that wants another kind
// replaces it. The node given here is the index of a bone, which walker later swaps for that of
// the event's own node.
EventObject print(std::uint16_t node, std::string name, std::vector<std::uint32_t> times = {0}) {
    return EventObject{node, std::move(name), std::move(times), std::nullopt, Splat{}};
}

/// A walker: a root, then the given bones; one looping "Walk" of 1000 ms (speed 0) and a
/// "Stand" after it.
ModelAsset walker(std::vector<Node> bones, std::vector<EventObject> events) {
    ModelAsset model;
    model.name = "walker.mdx";
    Node root;
    root.name = "Bone_Root";
    model.nodes.push_back(root);
    for (Node& bone : bones) {
        model.nodes.push_back(std::move(bone));
    }
    for (EventObject& event : events) {
        Node at;
        at.name = event.name;
        at.kind = NodeKind::EventObject;
        at.parent = 0;
        // NOTE: an event at a bone the walker lacks sits at the root.
        at.pivot = model.nodes[event.node < model.nodes.size() ? event.node : 0].pivot;
        model.nodes.push_back(at);
        // With two bones, events given at nodes 1 and 2 end up at nodes 3 and 4. The pivot has to
        // be read before this line, while the event still points at its bone.
        event.node = static_cast<std::uint16_t>(model.nodes.size() - 1);
        model.events.push_back(std::move(event));
    }
    // Tests address these by position: 0 is the walk, 1 the stand. The gap from 1000 to 1100 keeps
    // their time ranges apart.
    model.sequences.push_back(Sequence{"Walk", 0, 1000, true, 0.0f});
    model.sequences.push_back(Sequence{"Stand", 1100, 2100, true, 0.0f});
    return model;
}

TEST(FootPlanting, WalksAreLoopingMovingOrNamedSequencesOfSomeLength) {
    struct Case {
        Sequence sequence;
        bool is_walk;
    };
    // Looping and an end after the start are both required. Beyond that either a name beginning
    // with "walk" in upper or lower case or a speed above 0 is enough: a looping "Stand" at speed
    // 150 counts, a "Walk" at 270 that plays once does not.
    const Case cases[] = {
        {{"Walk", 0, 1000, true, 0.0f}, true},
        {{"Stand", 0, 1000, true, 0.0f}, false},
        {{"Stand", 0, 1000, true, 150.0f}, true},
        {{"Walk Fast", 0, 800, true, 0.0f}, true},
        {{"WALK", 0, 800, true, 0.0f}, true},
        {{"Walk", 0, 1000, false, 270.0f}, false},
        {{"Walk", 500, 500, true, 270.0f}, false},
        {{"Walk", 900, 500, true, 270.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_walk(c.sequence), c.is_walk)
            << c.sequence.name << " " << c.sequence.start << ".." << c.sequence.end
            << (c.sequence.looping ? " loops" : " once");
    }
}

TEST(FootPlanting, FootprintEventsAreDecalsNamedFptWithASideFromTheFifthByte) {
    // These two carry a valid footprint name, so what rejects them is the global sequence in one
    // and the sound effect in the other.
    EventObject global = print(0, "FPT1L");
    global.global_sequence = 0;
    EventObject sound = print(0, "FPT1L");
    sound.effect = event_effect::Sound{"step"};
    // The side letter may come later than the fifth byte, as the R in "FPTxxR2" does, but not
    // earlier, as in "FPTL1". In the accented name the L follows too, yet the fifth byte is the
    // second half of a two-byte UTF-8 character, and the name is refused. Letter case matters.
    const std::pair<EventObject, bool> cases[] = {
        {print(0, "FPT1L"), true},
        {print(0, "FPT1R"), true},
        {print(0, "FPTxxR2"), true},
        {print(0, "FPTL1"), false},
        {print(0, "FPT1"), false},
        {print(0, "fpt1L"), false},
        {print(0, "FPT1l"), false},
        {print(0, "FPT\xC3\xA9L"), false},
        {print(3, "FPT1L"), false},
        {std::move(global), false},
        {std::move(sound), false},
    };
    for (const auto& [event, is_print] : cases) {
        // The 3 acts as the number of nodes: an event at node 0 passes, one at node 3 points past
        // the end and is refused.
        EXPECT_EQ(is_footprint_event(event, 3), is_print) << event.name;
    }
}

TEST(FootPlanting, APlantFiresWhenTheMoveFromLastFramePassesItEitherWay) {
    struct Case {
        float from;
        float to;
        float rate;
        float plant;
        bool fires;
    };
    // The start of a move is excluded and its end included, so a plant hit exactly by one frame is
    // not sent again by the next. The sign of the rate decides what a move means: 30 to 10 at rate
    // -1 is a short step back, while at rate 1 it would run through the end of the cycle.
    const Case cases[] = {
        {990.0f, 30.0f, 1.0f, 20.0f, true},   // forward through the end
        {10.0f, 20.0f, 1.0f, 20.0f, true},    // up to and including the plant
        {20.0f, 30.0f, 1.0f, 20.0f, false},   // from the plant on
        {990.0f, 30.0f, 1.0f, 500.0f, false}, // skipped middle of a wrap
        {30.0f, 10.0f, -1.0f, 20.0f, true},   // backward
        {30.0f, 10.0f, -1.0f, 30.0f, false},  // backward from the plant
        {30.0f, 10.0f, -1.0f, 10.0f, true},   // backward down to the plant
        {10.0f, 990.0f, -1.0f, 5.0f, true},   // backward through the start
        {10.0f, 990.0f, -1.0f, 995.0f, true},
        {10.0f, 990.0f, -1.0f, 500.0f, false},
        {20.0f, 20.0f, 1.0f, 20.0f, false},   // standing still
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_plant_passed(c.from, c.to, c.rate, c.plant), c.fires)
            << c.from << " to " << c.to << " at rate " << c.rate << ", plant " << c.plant;
    }
}

TEST(FootPlanting, ANodeMustStrideAndLiftToBeAFoot) {
    struct Case {
        float stride;
        float lift;
        bool plants;
    };
    // Both limits are inclusive, a swing of 4 and a lift of 2, and missing either one is enough to
    // be refused. The last row is an ordinary foot well above both.
    const Case cases[] = {{3.9f, 10.0f, false}, {4.0f, 2.0f, true}, {4.0f, 1.9f, false},
                          {20.0f, 10.0f, true}};
    for (const Case& c : cases) {
        const ModelAsset model = walker({walking_bone("Foot", {0, 10, 0}, c.stride, c.lift, 0)},
                                        {print(1, "FPT1L")});
        const std::vector<Plant> plants = find_plants(model, 0);
        EXPECT_EQ(!plants.empty(), c.plants) << c.stride << " × " << c.lift;
    }
}

TEST(FootPlanting, AFootComesDownOncePerCycleWhereItsHeightFallsThroughAQuarter) {
    const ModelAsset model =
        walker({walking_bone("Foot_L", {0, 10, 0}, 20.0f, 10.0f, 0),
                walking_bone("Foot_R", {0, -10, 0}, 20.0f, 10.0f, 500)},
               {print(1, "FPT1L"), print(2, "FPT1R")});
    const std::vector<Plant> plants = find_plants(model, 0);
    ASSERT_EQ(plants.size(), 2u);
    // Falling from 10 at 250 ms to 0 at 500 ms, the left foot passes 2.5 at 437.5 ms; the
    // right foot half a cycle later. Between the 72 poses the crossing is interpolated.
    EXPECT_EQ(plants[0].node, 1u);
    // The event is an index into model.events, whereas the node is that of the bone that comes
    // down, not of the event's own node.
    EXPECT_EQ(plants[0].event, 0u);
    EXPECT_NEAR(plants[0].time, 437.5f, 1.0f);
    EXPECT_EQ(plants[1].node, 2u);
    EXPECT_EQ(plants[1].event, 1u);
    EXPECT_NEAR(plants[1].time, 937.5f, 1.0f);
}

TEST(FootPlanting, EventsGoToTheNearerFreeFoot) {
    struct Case {
        std::string_view what;
        Vec3 left_print;
        Vec3 right_print;
        std::size_t left_print_foot;
        std::size_t right_print_foot;
    };
    // Prints and feet are compared by pivot, with the feet at y 10 and -10. In the last row the
    // prints lie 5 and 1 from the left foot, so the closer second print takes it and the first is
    // left with the right foot. Handing out feet in event order would fail there.
    const Case cases[] = {
        {"each to its own side", {0, 9, 0}, {0, -9, 0}, 1, 2},
        {"both nearest the left foot: the second gets the right", {0, 9, 0}, {0, 5, 0}, 1, 2},
        {"both nearest the left foot, the second nearer", {0, 5, 0}, {0, 9, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        ModelAsset model = walker({walking_bone("Foot_L", {0, 10, 0}, 20.0f, 10.0f, 0),
                                   walking_bone("Foot_R", {0, -10, 0}, 20.0f, 10.0f, 500)},
                                  {print(1, "FPT1L"), print(2, "FPT1R")});
        // Nodes 3 and 4 are the event nodes, after the root and two bones. Moving their pivots
        // separates the prints from the bones they were made at.
        model.nodes[3].pivot = c.left_print;
        model.nodes[4].pivot = c.right_print;
        const std::vector<Plant> plants = find_plants(model, 0);
        ASSERT_EQ(plants.size(), 2u) << c.what;
        for (const Plant& plant : plants) {
            EXPECT_EQ(plant.node, plant.event == 0 ? c.left_print_foot : c.right_print_foot)
                << c.what;
        }
    }
}

TEST(FootPlanting, OnlyLowFeetAndNamedOnesFirstArePlanted) {
    struct Case {
        std::string_view what;
        std::vector<Node> bones;
        // The node index of the expected bone, 1 for the first in the list, or empty when nothing
        // may be planted.
        std::optional<std::size_t> planted;
    };
    std::vector<Case> cases;
    // A swinging hand high above the feet, right over the print, is never a foot.
    cases.push_back({"a high hand",
                     {walking_bone("Foot", {0, 20, 0}, 20.0f, 10.0f, 0),
                      walking_bone("Hand", {0, 10, 100}, 20.0f, 10.0f, 0)},
                     1});
    // Near the ground a named foot beats an unnamed bone that is nearer the print.
    cases.push_back({"a named foot",
                     {walking_bone("Toes", {0, 20, 0}, 20.0f, 10.0f, 0),
                      walking_bone("Bone_Leg", {0, 10, 10}, 20.0f, 10.0f, 0)},
                     1});
    // Without named ones, every low bone counts.
    cases.push_back({"unnamed bones",
                     {walking_bone("Bone_A", {0, 20, 0}, 20.0f, 10.0f, 0),
                      walking_bone("Bone_B", {0, 10, 10}, 20.0f, 10.0f, 0)},
                     2});
    // The print names node 1, which does not exist here, so walker places it at the root.
    cases.push_back({"no bone moves", {}, std::nullopt});
    for (Case& c : cases) {
        const ModelAsset model = walker(std::move(c.bones), {print(1, "FPT1L")});
        ModelAsset pointed = model;
        // The event node is the last one. Its pivot was copied from the first bone, at y 20, and
        // has to move to y 10. In three dimensions both unnamed bones are then 10 away; only seen
        // from above is Bone_B nearer, at 0 against 10.
        pointed.nodes.back().pivot = {0, 10, 0};
        const std::vector<Plant> plants = find_plants(pointed, 0);
        if (!c.planted) {
            EXPECT_TRUE(plants.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(plants.size(), 1u) << c.what;
        EXPECT_EQ(plants[0].node, *c.planted) << c.what;
    }
}

TEST(FootPlanting, SequencesWithoutWalkingOrPrintsHaveNoPlants) {
    const auto feet = [] {
        return std::vector<Node>{walking_bone("Foot_L", {0, 10, 0}, 20.0f, 10.0f, 0)};
    };
    const ModelAsset plain = walker(feet(), {print(1, "FPT1L")});
    EXPECT_FALSE(find_plants(plain, 0).empty()) << "the walk itself plants";
    EXPECT_TRUE(find_plants(plain, 1).empty()) << "a stand";
    // The model has two sequences, so index 2 must give an empty list instead of reading out of
    // range.
    EXPECT_TRUE(find_plants(plain, 2).empty()) << "past the list";
    // The print time 1500 falls in the stand, which runs from 1100 to 2100, so the walk itself has
    // no footprint.
    EXPECT_TRUE(find_plants(walker(feet(), {print(1, "FPT1L", {1500})}), 0).empty())
        << "a print outside the walk";
    EXPECT_TRUE(find_plants(walker(feet(), {print(1, "Sound1")}), 0).empty()) << "no print";
    EXPECT_TRUE(find_plants(walker(feet(), {}), 0).empty()) << "no events";
}

TEST(FootPlanting, ThePlaceholderFigurePlantsEachFootOncePerWalkOnItsOwnSide) {
    const ModelAsset figure = art::build_figure("figure", art::class_figures()[0].shape);
    // The position is fixed by the figure's sequence list; the name check below stops the test if
    // that order changes.
    const std::size_t walk = 6;
    ASSERT_EQ(figure.sequences[walk].name, "Walk");
    const std::vector<Plant> plants = find_plants(figure, walk);
    ASSERT_EQ(plants.size(), 2u);
    for (const Plant& plant : plants) {
        const std::string& event = figure.events[plant.event].name;
        const std::string& foot = figure.nodes[plant.node].name;
        EXPECT_EQ(foot, event == "FPT1L" ? "Bone_Foot_Left" : "Bone_Foot_Right") << event;
    }
    // Two plants alone would not show that both feet are used.
    EXPECT_NE(plants[0].node, plants[1].node);
    EXPECT_TRUE(find_plants(figure, 0).empty()) << "Stand";
}

/// The plant system over a hand-made instance whose sequence times the test sets.
class PlantFeet : public ::testing::Test {
protected:
    PlantFeet() {
        app.add_plugin();
        app.serve(art::minimal_pack());
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failure here is recorded and the test goes on.
        EXPECT_TRUE(app.settle_manifest());
        model = add(walker({walking_bone("Foot_L", {0, 10, 0}, 20.0f, 10.0f, 0)},
                           {print(1, "FPT1L")}));
    }

    ecs::World& world() { return app.world(); }
    asset::Handle<ModelAsset> add(ModelAsset asset) {
        return world().resource<asset::Assets<ModelAsset>>().add(std::move(asset));
    }
    // FootClock is not passed in, yet tests read it from the entity, so it has to come along with
    // these components. An empty handle stands for a model that has not loaded.
    Entity spawn(asset::Handle<ModelAsset> handle, std::uint64_t sequence = 0) {
        ModelInstance instance;
        instance.model = std::move(handle);
        Wc3Animation animation;
        animation.sequence = sequence;
        return world().spawn(std::move(instance), animation, PlantedFeet{});
    }
    /// Sets the entity's animation, runs a frame that moves no clock and answers the number
    /// of plants sent.
    std::size_t step(Entity e, float time, float rate = 1.0f, bool paused = false,
                     std::uint64_t sequence = 0) {
        // The entity must be alive and have an animation, as the pointer is used unchecked. All
        // four fields are written on every call, so nothing carries over from the step before.
        Wc3Animation& animation = *world().get_mut<Wc3Animation>(e);
        animation.time = time;
        animation.rate = rate;
        animation.paused = paused;
        animation.sequence = sequence;
        app.frame(0.0);
        return collect();
    }
    /// Keeps the plants sent since the last call and answers their number.
    std::size_t collect() {
        const auto& messages = world().resource<ecs::Messages<FootPlant>>();
        const auto [older, newer] = messages.since(cursor);
        // Moving the cursor to the next id keeps a later call from counting these messages twice.
        cursor = messages.next_id();
        for (const auto* part : {&older, &newer}) {
            for (const FootPlant& plant : *part) {
                sent.push_back(plant);
            }
        }
        return older.size() + newer.size();
    }

    // Declared before the handle so that it is destroyed after it, and the handle is released
    // while the app still exists.
    testing::ModelApp app;
    asset::Handle<ModelAsset> model;
    std::uint64_t cursor = 0;
    std::vector<FootPlant> sent;
};

// The list is put in before the first frame, under the key the system looks up. Event 3 does not
// exist in the model, so seeing it in a message proves that the stored list was used and not a
// fresh search.
TEST_F(PlantFeet, FiresEachPlantTheFramePassedInEitherDirection) {
    // One plant at 20 ms of a 1000 ms walk.
    world().resource<Plants>().by_sequence[{model.id(), 0}] =
        std::make_shared<const std::vector<Plant>>(std::vector<Plant>{{3, 1, 20.0f}});
    const Entity e = spawn(model);
    struct Frame {
        float time;
        float rate;
        bool paused;
        std::uint64_t sequence;
        std::size_t fired;
    };
    // The paused rows move 10 to 30 to 40, past the plant, and the row after them stays silent
    // only if the remembered time does not stay at 10 during the pause. Four rows fire in all.
    const Frame frames[] = {
        {990.0f, 1.0f, false, 0, 0},  // the first frame only remembers
        {30.0f, 1.0f, false, 0, 1},   // wrapped past 20
        {10.0f, 1.0f, false, 0, 0},   // 30 → 10 wraps through the end, short of 20
        {20.0f, 1.0f, false, 0, 1},   // 10 → 20
        {30.0f, 1.0f, false, 0, 0},   // 20 → 30
        {10.0f, -1.0f, false, 0, 1},  // backward 30 → 10
        {30.0f, 1.0f, true, 0, 0},    // paused
        {40.0f, 1.0f, true, 0, 0},
        {50.0f, 1.0f, false, 0, 0},   // no catching up after the pause
        {10.0f, 1.0f, false, 1, 0},   // a sequence change never fires
        {30.0f, 1.0f, false, 1, 0},   // the stand has no plants
        {10.0f, 1.0f, false, 0, 0},   // back to the walk: the change frame again
        {30.0f, 1.0f, false, 0, 1},
    };
    std::size_t row = 0;
    for (const Frame& f : frames) {
        EXPECT_EQ(step(e, f.time, f.rate, f.paused, f.sequence), f.fired) << "frame " << row;
        ++row;
    }
    for (const FootPlant& plant : sent) {
        EXPECT_EQ(plant.entity, e);
        EXPECT_EQ(plant.event, 3u);
        EXPECT_EQ(plant.node, 1u);
    }
    // The clock ends on sequence 0 at the last time given, 30, with the flag set because that
    // sequence has plants.
    EXPECT_EQ(*world().get<FootClock>(e),
              (FootClock{std::pair<std::size_t, float>{0, 30.0f}, true}));
}

TEST_F(PlantFeet, FindsEachModelsPlantsOnceAndWaitsForTheModel) {
    const Entity a = spawn(model);
    const Entity b = spawn(model);
    const Entity standing = spawn(model, 1);
    const Entity loading = spawn(asset::Handle<ModelAsset>{});
    app.frame(0.0);
    const Plants& plants = world().resource<Plants>();
    // Two walkers share one entry, the stand gets an empty one and the entity without a model adds
    // none. Keeping the empty list means a sequence without plants need not be searched again.
    ASSERT_EQ(plants.by_sequence.size(), 2u) << "the walk and the stand";
    EXPECT_EQ(plants.by_sequence.at({model.id(), 0})->size(), 1u);
    EXPECT_TRUE(plants.by_sequence.at({model.id(), 1})->empty());
    EXPECT_TRUE(world().get<FootClock>(a)->planting);
    EXPECT_TRUE(world().get<FootClock>(b)->planting);
    EXPECT_FALSE(world().get<FootClock>(standing)->planting);
    // Without a model the clock keeps its default value, so nothing is remembered before there is
    // something to plant.
    EXPECT_EQ(*world().get<FootClock>(loading), FootClock{});
}

TEST_F(PlantFeet, ThePlaceholderFigurePlantsEachFootOncePerCycleAsItWalks) {
    const asset::Handle<ModelAsset> figure =
        add(art::build_figure("figure", art::class_figures()[0].shape));
    spawn(figure, 6);
    // The first frame only remembers; the next 60 frames walk one whole cycle of 1000 ms.
    app.frame(1.0 / 60.0);
    EXPECT_EQ(collect(), 0u);
    // Sixty steps of a sixtieth of a second cover 1000 ms. Since a move excludes its start and
    // includes its end, the steps join without gap or overlap, and each foot must come up exactly
    // once.
    for (int i = 0; i < 60; ++i) {
        app.frame(1.0 / 60.0);
        collect();
    }
    const ModelAsset& shown = *world().resource<asset::Assets<ModelAsset>>().get(figure);
    std::size_t left = 0;
    std::size_t right = 0;
    for (const FootPlant& plant : sent) {
        const std::string& foot = shown.nodes[plant.node].name;
        const std::string& event = shown.events[plant.event].name;
        EXPECT_EQ(foot, event == "FPT1L" ? "Bone_Foot_Left" : "Bone_Foot_Right");
        (foot == "Bone_Foot_Left" ? left : right) += 1;
    }
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(right, 1u);
}

}  // namespace
}  // namespace vornhall::wc3
