// The NPCs' barks in a headless town on a manual frame clock: the timing and order of timed
// barks, the hello latch as the player's unit walks in and out against the scripted town,
// no unit counting as far away, and different seeds for NPCs added together.

#include "client/play/lobby/barks.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/tests/support/message_log.hpp"

#include "client/play/chat/chat.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"

namespace vornhall::play::test {
namespace {

using ecs::Entity;

/// A line said, with the frame time it came at.
struct SaidLine {
    double at = 0.0;
    Entity npc;
    std::string text;
};

/// Every line said (resource).
struct HeardLines {
    std::vector<SaidLine> lines;
};

// Registered in ecs::Last by the fixture below. It stamps each line with the elapsed time of the
// frame that reads it, so a recorded time is only as fine as one frame, and the tests widen their
// ranges a little for that.
void hear(ecs::Res<ecs::Time> time, ecs::MessageReader<NpcSays> says,
          ecs::ResMut<HeardLines> heard) {
    for (const NpcSays& line : says.read()) {
        heard->lines.push_back({time->elapsed_secs(), line.npc, line.text});
    }
}

/// A townsfolk with barks.
Npc barking(std::vector<std::string> lines, float every, bool hello = false) {
    Npc npc = npc_record(NpcRole::Townsfolk, "Crier");
    npc.barks = content::scenery::Barks{std::move(lines), every, hello};
    // The walk in the hello test is laid out around this 6 m range: 5 m and 5.5 m lie inside it, 8
    // m and 10 m outside.
    npc.talk_range = 6.0f;
    return npc;
}

class Barks : public ::testing::Test {
protected:
    // HeardLines has to exist before the first frame, because hear takes it as a mutable resource
    // and heard() reads it straight from the world.
    Barks()
        : t([](ecs::App& app) {
              app.add_plugins(BarksPlugin{})
                  .init_resource<HeardLines>()
                  .add_systems(ecs::Last, hear);
          }) {}

    [[nodiscard]] std::vector<SaidLine>& heard() { return t.res<HeardLines>().lines; }

    TownNpcs t;
};

TEST(Barker, TimedBarksComeInOrderWithTheirSpread) {
    // The seeds include both ends of the range. With ~0 the sum expected below wraps around, which
    // is well defined for unsigned numbers.
    for (const std::uint64_t seed : {0ull, 1ull, 0x1234'5678'9abc'def0ull, ~0ull}) {
        Barker barker = make_barker(seed, 10.0f);
        EXPECT_EQ(barker.rng, seed + 0x9E3779B97F4A7C15ull) << "one draw made";
        // The first wait is 0.2 to 0.8 of the mean, so a mean of 10 s gives 2 s up to, but not
        // including, 8 s.
        EXPECT_GE(barker.timer, 2.0f);
        EXPECT_LT(barker.timer, 8.0f);
        std::vector<double> at;
        std::vector<std::uint64_t> lines;
        // The cap of 10000 frames is 100 s. Six barks need at most 8 + 5 * 12.5 = 70.5 s, so it
        // only ends the loop when barks fail to come.
        for (int frame = 1; frame <= 10000 && at.size() < 6; ++frame) {
            if (auto line = step_barker(barker, BarkZone::Far, false, 10.0f, 0.01f)) {
                at.push_back(frame * 0.01);
                lines.push_back(*line);
            }
        }
        ASSERT_EQ(at.size(), 6u) << seed;
        EXPECT_GE(at[0], 2.0);
        EXPECT_LE(at[0], 8.01);
        for (std::size_t i = 1; i < at.size(); ++i) {
            // Later waits are 0.75 to 1.25 of the mean, here 7.5 to 12.5 s. The margin is one
            // frame of 0.01 s plus a little rounding.
            EXPECT_GE(at[i] - at[i - 1], 7.5 - 0.011) << seed;
            EXPECT_LE(at[i] - at[i - 1], 12.5 + 0.011) << seed;
        }
        // step_barker isn't told how many lines there are, so its number keeps counting up. The
        // wrap back to the first line shows only in the plugin test below.
        EXPECT_EQ(lines, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    }
}

TEST_F(Barks, NpcsBarkTheirLinesInOrderAndWrapAround) {
    const Entity npc = t.npc(barking({"One.", "Two.", "Three."}, 10.0f), {0.0f, 6.0f});
    t.npc(npc_record(NpcRole::Vendor, "Quiet"), {3.0f, 6.0f});
    t.enter_town();
    const double start = t.res<ecs::Time>().elapsed_secs();
    // The fourth bark comes at the latest after 8 + 3 * 12.5 = 45.5 s, so 50 s always holds the
    // wrap to "One.".
    t.run_for(50.0);
    ASSERT_GE(heard().size(), 4u);
    EXPECT_GE(heard()[0].at - start, 2.0 - 0.02);
    EXPECT_LE(heard()[0].at - start, 8.0 + 0.02);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < heard().size(); ++i) {
        // The vendor has no barks, so a line from anyone but the crier fails here.
        EXPECT_EQ(heard()[i].npc, npc);
        texts.push_back(heard()[i].text);
        if (i > 0) {
            EXPECT_GE(heard()[i].at - heard()[i - 1].at, 7.5 - 0.02);
            EXPECT_LE(heard()[i].at - heard()[i - 1].at, 12.5 + 0.02);
        }
    }
    // Between four and seven lines fit into 50 s, depending on the seed, so the extra ones are cut
    // before comparing.
    texts.resize(4);
    EXPECT_EQ(texts, (std::vector<std::string>{"One.", "Two.", "Three.", "One."}));
}

TEST_F(Barks, HelloOnlyAfterThePlayerWasFarAway) {
    // NOTE: a mean of 1000 s keeps the timed barks out of the walk.
    const Entity npc = t.npc(barking({"Hail!", "Again!"}, 1000.0f, true), {0.0f, 0.0f});
    t.enter_town();
    // Starting at 20 m counts as far away, which arms the hello for the first approach.
    t.seat({0.0f, 20.0f});
    t.run_for(0.2);
    EXPECT_TRUE(heard().empty());
    // Each step gives a distance and the total of lines heard by then. 8 m is out of range but not
    // far enough to arm the hello again, so the return to 5 m is silent; 10 m is far enough, so
    // the next approach says the second line.
    const std::pair<float, std::size_t> walk[] = {
        {5.0f, 1}, {8.0f, 1}, {5.0f, 1}, {10.0f, 1}, {5.0f, 2}, {5.5f, 2},
    };
    for (const auto& [distance, barks] : walk) {
        t.stand({0.0f, distance});
        t.run_for(0.1);
        EXPECT_EQ(heard().size(), barks) << "at " << distance << " m";
    }
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0].text, "Hail!");
    EXPECT_EQ(heard()[1].text, "Again!");
    EXPECT_EQ(heard()[1].npc, npc);
    const Barker& barker = *t.world().get<Barker>(npc);
    // The wait drawn after a hello is at least 0.75 * 1000 = 750 s; the 1 s allows for the frames
    // run since.
    EXPECT_GE(barker.timer, 750.0f - 1.0f) << "a hello restarts the timer";
}

TEST_F(Barks, WithoutAUnitEveryoneIsFarAndTimedBarksGoOn) {
    t.npc(barking({"Hail!"}, 5.0f, true), {0.0f, 0.0f});
    t.enter_town();
    t.run_for(0.5);
    // With a mean of 5 s the first timed bark comes after 1 s at the earliest, so a line heard by
    // now could only be a hello.
    EXPECT_TRUE(heard().empty()) << "no hello without a unit";
    t.run_for(5.0);
    EXPECT_GE(heard().size(), 1u) << "the timer still runs";
}

TEST_F(Barks, NpcsAddedTogetherGetTheirOwnSeeds) {
    const Entity a = t.npc(barking({"A."}, 10.0f), {0.0f, 6.0f});
    const Entity b = t.npc(barking({"B."}, 10.0f), {2.0f, 6.0f});
    const Entity silent = t.npc(npc_record(NpcRole::Vendor, "Quiet"), {4.0f, 6.0f});
    t.enter_town();
    t.frame();
    ASSERT_NE(t.world().get<Barker>(a), nullptr);
    ASSERT_NE(t.world().get<Barker>(b), nullptr);
    EXPECT_EQ(t.world().get<Barker>(silent), nullptr);
    EXPECT_NE(t.world().get<Barker>(a)->rng, t.world().get<Barker>(b)->rng);
    // With the same first argument, two seeds differ in exactly the bits in which the entities
    // differ, so two distinct entities can't share one.
    EXPECT_EQ(bark_seed(0, a) ^ bark_seed(0, b), a.to_bits() ^ b.to_bits());
}

}  // namespace
}  // namespace vornhall::play::test
