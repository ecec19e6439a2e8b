// Model events: which keys a move of the animation passes, where an animation stands on the
// timeline, and the events of a served model played through the model plugin: sounds with
// their place, volume and gap, catching up after the model was away, events on missing
// nodes, silent models, planted feet and one-shot models that stay where they were spawned.

#include "client/wc3/effects/model_events.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/wc3/tests/event_model.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using testing::EventApp;
using testing::foot_node;
using testing::hand_node;
using testing::sound_event;
using testing::splat_event;
using testing::stand;
using testing::walk;

using testing::puff_path;

// With a previous time the window is open at that time and closed at now, so a key fires once when
// frames follow each other. Without one, it runs from the sequence start to now, both included.
// When now lies before the previous time the animation has wrapped, and the window is the rest of
// the sequence plus its beginning up to now.
TEST(ModelEventKeys, AKeyFiresInsideTheWindowTheMovePassed) {
    struct Case {
        const char* what;
        std::uint32_t key;
        TimelinePlace place;
        std::optional<std::uint32_t> previous;
        bool fires;
    };
    const TimelinePlace at_start{0, 1000, 0};
    const TimelinePlace walk_at{1100, 2100, 1500};
    // Now is 30 and the cases pass 950 as the previous time, so keys from 951 to 1000 and from 0
    // to 30 fire, while 500 was skipped.
    const TimelinePlace wrapped{0, 1000, 30};
    const Case cases[] = {
        {"a key at the sequence start on its first frame", 0, at_start, std::nullopt, true},
        {"a walk's first key from its start", 1100, walk_at, std::nullopt, true},
        {"a walk's key up to now", 1500, walk_at, std::nullopt, true},
        {"a walk's key after now", 1501, walk_at, std::nullopt, false},
        {"a key before the sequence", 50, walk_at, std::nullopt, false},
        {"a key at the previous time", 1400, walk_at, 1400, false},
        {"a key just after the previous time", 1401, walk_at, 1400, true},
        {"a key at now after the previous time", 1500, walk_at, 1400, true},
        {"a key before the previous time", 1300, walk_at, 1400, false},
        {"a steady time passes nothing", 1500, walk_at, 1500, false},
        {"wrapped: after the previous time", 960, wrapped, 950, true},
        {"wrapped: at the sequence's end", 1000, wrapped, 950, true},
        {"wrapped: at the start", 0, wrapped, 950, true},
        {"wrapped: at now", 30, wrapped, 950, true},
        {"wrapped: just after now", 31, wrapped, 950, false},
        {"wrapped: at the previous time", 950, wrapped, 950, false},
        {"wrapped: the skipped middle", 500, wrapped, 950, false},
        {"wrapped: past the sequence's end", 1001, wrapped, 950, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_key_passed(c.key, c.place, c.previous), c.fires) << c.what;
    }
}

TEST(ModelEventKeys, TheTimelinePlaceIsTheWholeMillisecondWithinTheSequence) {
    ModelAsset model = testing::event_model({});
    struct Case {
        std::uint64_t sequence;
        float time;
        TimelinePlace place;
    };
    // A float this large fits no integer type used here, and converting it directly would be
    // undefined, so the time must be limited to the sequence first.
    constexpr float huge = std::numeric_limits<float>::max();
    // The place is the start plus the time without its fraction, kept between start and end: 399.9
    // in the walk gives 1100 + 399 = 1499. Negative and NaN times give the start, times past the
    // end give the end, and a sequence the model lacks gives all zeros.
    const Case cases[] = {
        {walk, 0.0f, {1100, 2100, 1100}},
        {walk, 399.9f, {1100, 2100, 1499}},
        {walk, -20.0f, {1100, 2100, 1100}},
        {walk, std::nanf(""), {1100, 2100, 1100}},
        {walk, 5000.0f, {1100, 2100, 2100}},
        {walk, huge, {1100, 2100, 2100}},
        {7, 300.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Wc3Animation animation;
        animation.sequence = c.sequence;
        animation.time = c.time;
        EXPECT_EQ(timeline_place(model, animation), c.place) << c.sequence << " at " << c.time;
    }
    // NOTE: a start near the top of the range saturates instead of wrapping round.
    model.sequences[walk].start = std::numeric_limits<std::uint32_t>::max() - 10;
    model.sequences[walk].end = std::numeric_limits<std::uint32_t>::max();
    Wc3Animation late;
    late.sequence = walk;
    // Adding 100 to a start ten below the maximum would wrap round to 89 in 32 bits.
    late.time = 100.0f;
    EXPECT_EQ(timeline_place(model, late).now, std::numeric_limits<std::uint32_t>::max());
}

TEST(ModelEvents, TheFirstFramePlaysFromTheStartAndOneKeyAnEventAFrame) {
    EventApp events({sound_event("swing", {0, 200, 300}), sound_event("late", {900})});
    const Entity e = events.spawn();
    EXPECT_EQ(events.take_cue_names(), std::vector<std::string>{"swing"})
        << "the key at the start fires on the first frame, once";
    // The cursor stood at 0, so the window is 1 to 350: it holds both 200 and 300 of the same
    // event, while 900 is still ahead.
    events.show(e, stand, 350.0f);
    EXPECT_EQ(events.take_cue_names(), std::vector<std::string>{"swing"})
        << "two keys passed in one frame give one sound";
    events.show(e, stand, 350.0f);
    // Both 350.0 and 350.4 fall on millisecond 350. The window from 350 to 350 is empty, so the
    // key at 300 cannot sound again.
    events.show(e, stand, 350.4f);
    EXPECT_TRUE(events.take_cue_names().empty()) << "the cursor stands still within a millisecond";
}

TEST(ModelEvents, ALoopPlaysTheKeysAfterTheCursorAndFromTheStart) {
    EventApp events({sound_event("start", {0, 30}), sound_event("middle", {500}),
                     sound_event("end", {960, 1000}), sound_event("after", {31})});
    const Entity e = events.spawn();
    events.show(e, stand, 950.0f);
    // Moving to 950 passed the keys at 30, 31 and 500. Those cues are thrown away so that the next
    // check sees the wrap alone.
    events.take_cues();
    events.show(e, stand, 30.0f);
    // From 950 to 30 the loop passes 960, 1000, 0 and 30, but each event gives one cue. The names
    // come in the order of the events in the model, not in the order the keys were passed. The
    // keys at 500 and 31 lie outside the window.
    EXPECT_EQ(events.take_cue_names(), (std::vector<std::string>{"start", "end"}));
    // Time 0 of the walk is 1100 on the timeline, and no event here has a key there. Keys of the
    // stand must not leak into it when the sequence changes.
    events.show(e, walk, 0.0f);
    EXPECT_TRUE(events.take_cue_names().empty()) << "the walk has keys of its own only";
}

TEST(ModelEvents, AModelAwayIsRetriedAndPlaysTheKeysPassedMeanwhile) {
    EventApp events({sound_event("swing", {400})});
    const Entity e = events.spawn();
    events.take_cues();
    auto& models = events.world().resource<asset::Assets<ModelAsset>>();
    // The id is kept so that the model can be put back under it, where the instance's handle finds
    // it again.
    const asset::AssetId<ModelAsset> id = events.world().get<ModelInstance>(e)->model.id();
    std::optional<ModelAsset> away = models.remove(id);
    ASSERT_TRUE(away);
    events.show(e, stand, 600.0f);
    EXPECT_TRUE(events.take_cue_names().empty());
    // The cursor pairs the sequence with the last millisecond handled, here the 0 of the first
    // frame.
    const std::pair<std::uint64_t, std::uint32_t> at_start{stand, 0};
    EXPECT_EQ(events.world().get<EventCursor>(e)->last, at_start)
        << "the cursor waits with the model";
    models.insert(id, std::move(*away));
    // The time is the same 600 as before, yet the key at 400 fires because the cursor still stands
    // at 0. Had it moved on while the model was away, the window would be empty and the sound
    // lost.
    events.show(e, stand, 600.0f);
    EXPECT_EQ(events.take_cue_names(), std::vector<std::string>{"swing"});
}

TEST(ModelEvents, EventsOnANodeTheInstanceLacksAreIgnored) {
    EventApp events({sound_event("step", {1100})});
    const Entity e = events.spawn();
    ModelAsset& model = *events.world().resource<asset::Assets<ModelAsset>>().get_mut(
        events.world().get<ModelInstance>(e)->model);
    // The event on the missing node 99 goes first and shares its key with the valid one, so giving
    // up at the bad event would lose the step as well. The model is changed after the instance was
    // built.
    model.events.insert(model.events.begin(), sound_event("ghost", {1100}, 99));
    events.show(e, walk, 10.0f);
    EXPECT_EQ(events.take_cue_names(), std::vector<std::string>{"step"});
}

TEST(ModelEvents, ASoundCarriesItsKeyPlaceAndHushAndWaitsOutItsGap) {
    EventApp events({sound_event("step", {100})});
    transform::Transform at = transform::Transform::from_xyz(5.0f, 0.0f, -2.0f);
    const Entity e = events.spawn(at);
    events.world().insert(e, Hush{0.4f}, EventSoundGap{0.5f});
    // Shows an animation time at an absolute clock time by passing on the difference from the
    // current one. Calls must therefore come with seconds that do not go back.
    const auto to = [&](float time, double seconds) {
        const double now = events.world().resource<ecs::Time>().elapsed_secs();
        events.show(e, stand, time, seconds - now);
    };
    // Puts the cursor at 50, so that the move to 150 passes the key at 100 at exactly 10.0 s.
    to(50.0f, 9.9);
    events.take_cues();
    to(150.0f, 10.0);
    const std::vector<SoundCue> cues = events.take_cues();
    ASSERT_EQ(cues.size(), 1u) << "played at 10.0 s";
    EXPECT_EQ(cues[0].name, "step");
    ASSERT_TRUE(cues[0].position);
    // The hand is 192 model units (3 m) up; the instance stands at (5, 0, −2).
    EXPECT_NEAR(glm::distance(*cues[0].position, glm::vec3(5.0f, 3.0f, -2.0f)), 0.0f, 1e-4f);
    // The volume is the value of the Hush on the instance.
    EXPECT_EQ(cues[0].volume, 0.4f);
    EXPECT_FALSE(cues[0].held_by);
    EXPECT_FALSE(cues[0].looping);
    // Going from 150 back to 50 counts as a wrap and passes the rest of the stand and 0 to 50, but
    // not the key at 100. The next move to 150 can then pass it again.
    to(50.0f, 10.0);
    to(150.0f, 10.3);
    EXPECT_TRUE(events.take_cue_names().empty()) << "not again at 10.3 s";
    to(50.0f, 10.3);
    // Half a second after the sound at 10.0 s the gap is over. The pass at 10.3 s made no sound
    // and must not restart the gap, or the wait would last until 10.8 s.
    to(150.0f, 10.5);
    EXPECT_EQ(events.take_cue_names(), std::vector<std::string>{"step"}) << "again at 10.5 s";
    // Two plays of the same sound leave one entry, so the list does not grow with each repeat.
    EXPECT_EQ(events.world().get<EventCursor>(e)->sound_times.size(), 1u);
}

TEST(ModelEvents, ASilentModelStillLeavesDecalsAndSpawnsModels) {
    EventApp events({sound_event("swing", {0}), splat_event("SPLblood", {0}),
                     EventObject{hand_node, "SPNpuff", {0}, std::nullopt,
                                 event_effect::Spawn{std::string(puff_path)}}});
    Wc3Animation held;
    // The model takes several frames to load. Pausing holds the time at 0 meanwhile, so the keys
    // at 0 are still to be passed when the instance appears.
    held.paused = true;
    const Entity e = events.world().spawn(Wc3Model{std::string(testing::event_model_path)},
                                          transform::Transform{}, held, Silent{});
    ASSERT_TRUE(asset::testing::update_until(events.app.app, [&] {
        return events.world().has<ModelInstance>(e);
    }));
    // Runs one more frame without moving the clock, so that the events are handled with the
    // instance in place.
    events.app.frame(0.0);
    EXPECT_TRUE(events.take_cue_names().empty());
    EXPECT_EQ(events.decals().size(), 1u);
    std::size_t spawned = 0;
    // The spawned model is recognised by its name, which is "spawned " followed by the path.
    for (auto [name, model] : events.world().query<const ecs::Name&, const Wc3Model&>()) {
        if (name.value == "spawned fixtures/puff.mdx") {
            ++spawned;
        }
    }
    EXPECT_EQ(spawned, 1u);
}

TEST(ModelEvents, PlantedFeetLeaveTheirSidedPrintsToTheFootsteps) {
    // Two names end in a side, L or R, and the third does not. With planted feet the sided prints
    // are left out and the unsided one stays.
    const std::vector<EventObject> prints = {splat_event("FPT1L", {0}, foot_node),
                                             splat_event("FPTRR", {0}, foot_node),
                                             splat_event("FPTX2", {0}, foot_node)};
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "planted" : "free");
        // A new app for each pass keeps the decals of the first from being counted in the second.
        EventApp events(prints);
        Wc3Animation held;
        held.paused = true;
        const Entity e = events.world().spawn(Wc3Model{std::string(testing::event_model_path)},
                                              transform::Transform{}, held);
        if (planted) {
            // Has to be in place before the instance plays its first frame, since the prints have
            // their key at 0.
            events.world().insert(e, PlantedFeet{});
        }
        ASSERT_TRUE(asset::testing::update_until(events.app.app, [&] {
            return events.world().has<ModelInstance>(e);
        }));
        events.app.frame(0.0);
        std::vector<std::string> names;
        for (const Entity decal : events.decals()) {
            names.push_back(events.world().get<ecs::Name>(decal)->value);
        }
        // The expected names are listed in sorted order, so the result does not depend on the
        // order in which the decals are found.
        std::ranges::sort(names);
        const std::vector<std::string> expected =
            planted ? std::vector<std::string>{"decal FPTX2"}
                    : std::vector<std::string>{"decal FPT1L", "decal FPTRR", "decal FPTX2"};
        EXPECT_EQ(names, expected);
    }
}

TEST(ModelEvents, AOneShotStaysWhereItWasSpawnedAndGoesAfterItsSequence) {
    testing::ModelApp app;
    app.add_plugin();
    // The files must be served before the manifest is awaited, because the app reads its assets
    // from this source.
    app.serve(testing::event_pack({EventObject{hand_node, "SPNpuff", {1200}, std::nullopt,
                                          event_effect::Spawn{std::string(puff_path)}}}));
    ASSERT_TRUE(app.settle_manifest());
    transform::Transform at = transform::Transform::from_xyz(5.0f, 0.0f, -2.0f);
    at.rotation = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    at.scale = glm::vec3(2.0f);
    Wc3Animation held;
    held.paused = true;
    const Entity unit =
        app.world().spawn(Wc3Model{std::string(testing::event_model_path)}, at, held);
    ASSERT_TRUE(asset::testing::update_until(app.app,
                                             [&] { return app.world().has<ModelInstance>(unit); }));
    app.world().get_mut<Wc3Animation>(unit)->sequence = walk;
    // 150 ms into the walk is 1250 on the timeline. The sequence has just changed, so the window
    // opens at its start, 1100, and takes in the key at 1200.
    app.world().get_mut<Wc3Animation>(unit)->time = 150.0f;
    app.frame(0.0);
    std::optional<Entity> puff;
    for (auto [e, shot] : app.world().query<Entity, const OneShot&>()) {
        puff = e;
    }
    ASSERT_TRUE(puff);
    // A copy, not a reference, since the later checks compare the puff with where it stood at this
    // moment.
    const transform::Transform spawned = *app.world().get<transform::Transform>(*puff);
    // The hand is 3 m up, twice that on a model scaled by 2.
    EXPECT_NEAR(glm::distance(spawned.translation, glm::vec3(5.0f, 6.0f, -2.0f)), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(spawned.rotation, at.rotation)), 1.0f, 1e-5f);
    // The unit's scale of 2 moves the spawn point further up but does not enlarge the puff.
    EXPECT_EQ(spawned.scale, glm::vec3(1.0f));
    EXPECT_EQ(app.world().get<Wc3Model>(*puff)->path, puff_path);
    // With no parent the puff does not inherit the unit's later movement, which the next steps
    // check by moving and turning the unit.
    EXPECT_FALSE(app.world().has<ecs::Parent>(*puff));
    // NOTE: the puff's own model loads on the asset threads; its sequence only counts once it has.
    ASSERT_TRUE(asset::testing::update_until(
        app.app, [&] { return app.world().has<ModelInstance>(*puff); }));

    transform::Transform& moved = *app.world().get_mut<transform::Transform>(unit);
    moved.translation = {20.0f, 0.0f, 4.0f};
    moved.rotation = glm::angleAxis(2.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    app.frame(0.1);
    EXPECT_EQ(app.world().get<transform::Transform>(*puff)->translation, spawned.translation);
    EXPECT_EQ(app.world().get<transform::Transform>(*puff)->rotation, spawned.rotation);
    // Its 0.5 s sequence, then two seconds.
    for (int i = 0; i < 60 && app.world().is_alive(*puff); ++i) {
        // At most 60 steps of 0.1 s, 6 s in all, are allowed for a lifetime of about 2.5 s. A puff
        // that never went away would fail the check below instead of looping forever.
        app.frame(0.1);
    }
    EXPECT_FALSE(app.world().is_alive(*puff));
}

}  // namespace
}  // namespace vornhall::wc3
