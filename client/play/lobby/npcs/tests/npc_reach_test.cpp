// How a talk ends (walking away, joining a queue at the battlemaster, a close request), the
// NPCs' clock and ground, and the talked-to NPC turning to the player.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"

namespace vornhall::play {
namespace {

using test::battlemaster;
using test::npc_record;
using content::scenery::NpcRole;
using test::TownNpcs;

/// A town with the player at the origin talking to `record` standing 2 m north.
struct Talk {
    // The click lands on an NPC 2 m away, inside its talk range, so the talk starts without a walk
    // and a test that makes a Talk begins already talking.
    explicit Talk(content::scenery::Npc record = battlemaster())
        : npc(t.meet(std::move(record), 2.0f)) {
        t.click_on(npc);
        EXPECT_EQ(t.talking().talking_to, npc);
    }
    [[nodiscard]] bool is_talking() { return t.talking().talking_to == npc; }
    // Declared before npc: members are initialised in declaration order, and npc's initialiser
    // already calls t.meet.
    TownNpcs t;
    ecs::Entity npc;
};

// The limit is 1.5 times the NPC's talk range: 4 m gives 6 m, and the default 6 m gives 9 m. The
// cases sit 0.1 m on either side of it.
TEST(CheckTalkReach, WalkingBeyondOneAndAHalfRangesEndsTheTalk) {
    struct Case {
        const char* what;
        std::optional<float> range;
        float walked_to;
        bool keeps;
    };
    const Case cases[] = {
        {"range 4, 5.9 m away", 4.0f, 5.9f, true},
        {"range 4, 6.1 m away", 4.0f, 6.1f, false},
        {"the default range, 8.9 m away", std::nullopt, 8.9f, true},
        {"the default range, 9.1 m away", std::nullopt, 9.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::scenery::Npc record = battlemaster();
        record.talk_range = c.range;
        Talk talk(record);
        talk.t.frame();
        EXPECT_EQ(talk.t.res<menu::WorldDialog>().open, 1);
        // The NPC stands at y = 2, so subtracting the distance puts the player that far due south
        // of it: 5.9 m gives y = -3.9.
        talk.t.stand({0.0f, 2.0f - c.walked_to});
        talk.t.frame();
        EXPECT_EQ(talk.is_talking(), c.keeps);
        EXPECT_EQ(talk.t.res<menu::WorldDialog>().open, c.keeps ? 1 : 0);
    }
}

TEST(CheckTalkReach, LosingTheSessionEndsTheTalk) {
    Talk talk;
    talk.t.disconnect();
    talk.t.frame();
    EXPECT_FALSE(talk.is_talking());
}

TEST(CheckTalkReach, JoiningAQueueClosesOnlyTheBattlemastersTalk) {
    for (const NpcRole role : {NpcRole::Battlemaster, NpcRole::Vendor}) {
        SCOPED_TRACE(static_cast<int>(role));
        Talk talk(npc_record(role));
        talk.t.frame();
        talk.t.res<QueueState>().state = queue_state::Queued{};
        talk.t.frame();
        EXPECT_EQ(talk.is_talking(), role != NpcRole::Battlemaster);

        // NOTE: only the frame the queue is joined; a talk begun while queued stays.
        talk.t.click_on(talk.npc);
        // The state is still Queued here. A rule that tested the state instead of the change into
        // it would close the battlemaster's talk again.
        talk.t.frame();
        EXPECT_TRUE(talk.is_talking());
    }
}

TEST(CheckTalkReach, ACloseRequestEndsTheTalkAndIsCleared) {
    Talk talk;
    talk.t.res<menu::WorldDialog>().close_request = 1;
    talk.t.frame();
    EXPECT_FALSE(talk.is_talking());
    // Comparing with a default-made value covers the open flag and the request together: the
    // window is closed and the request is used up.
    EXPECT_EQ(talk.t.res<menu::WorldDialog>(), menu::WorldDialog{});

    // NOTE: a request while nobody is talked to is dropped.
    talk.t.res<menu::WorldDialog>().close_request = 1;
    talk.t.frame();
    // A request left standing could close the next talk as soon as it began.
    EXPECT_EQ(talk.t.res<menu::WorldDialog>().close_request, 0);
}

TEST(FeedNpcMotion, TheClockIsTheServersTicksInSeconds) {
    TownNpcs t;
    t.enter_town();
    EXPECT_EQ(t.res<NpcClock>().seconds, std::nullopt) << "no session";
    t.seat({0.0f, 0.0f});
    t.frame();
    EXPECT_EQ(t.res<NpcClock>().seconds, std::nullopt) << "a clock not synced yet";
    t.at_tick(3000.0);
    t.frame();
    ASSERT_TRUE(t.res<NpcClock>().seconds.has_value());
    // 3000 ticks make 100 s, so the server runs 30 ticks a second. at_tick fixes the clock at the
    // present moment and the frame then advances 16 ms before it updates, which adds the 0.016.
    EXPECT_NEAR(*t.res<NpcClock>().seconds, 100.0 + 0.016, 1e-6);
}

TEST(FeedNpcMotion, TheGroundIsTheTownMapsFloorsAndIsRebuiltOnReturn) {
    TownNpcs t;
    t.enter_town();
    const std::uint8_t town = t.res<MatchMap>().index;
    const content::Pack& pack = *t.res<Content>().pack;
    // enter_town sets the map index after its own frame, so the ground needs one more frame to be
    // built from it.
    t.frame();
    ASSERT_TRUE(t.res<NpcGround>().height_at);
    for (const glm::vec2 at : {glm::vec2(0.0f, 0.0f), glm::vec2(-6.5f, -10.4f)}) {
        EXPECT_EQ(t.res<NpcGround>().height_at(at), npc_ground_height(pack, town, at));
    }
    EXPECT_EQ(t.res<NpcGround>().height_at({500.0f, 500.0f}), 0.0f) << "no floor out there";

    t.go(AppState::Lobby);
    EXPECT_FALSE(t.res<NpcGround>().height_at) << "cleared on leaving the town";
    EXPECT_EQ(t.res<NpcClock>().seconds, std::nullopt);
    // The map index is the same as before, so a rebuild that waited for a changed index would
    // leave the ground empty here.
    t.enter_town();
    t.frame();
    EXPECT_TRUE(t.res<NpcGround>().height_at) << "rebuilt on the same map";

    t.res<MatchMap>().index = MatchMap::none;
    t.frame();
    EXPECT_FALSE(t.res<NpcGround>().height_at) << "no map";
    t.res<MatchMap>().index = 200;
    t.frame();
    t.frame();
    EXPECT_FALSE(t.res<NpcGround>().height_at) << "a map outside the pack";
}

TEST(NpcGroundHeight, ARampIsProjectedOntoItsAxisAndClamped) {
    content::Pack pack;
    pack.maps.resize(1);
    content::CheckedFloor ramp;
    // The shape runs from x = 0 to 10 while the ramp's axis runs from 2 to 6, which leaves floor
    // beyond both ends where the height must be clamped.
    ramp.shape = content::convex::Polygon{{{0, -2}, {10, -2}, {10, 2}, {0, 2}}};
    ramp.height = content::height::Ramp{{2, 0}, {6, 0}, 1.0f, 3.0f};
    content::CheckedFloor deck;
    deck.shape = content::convex::Circle{{20, 0}, 2.0f};
    deck.height = content::height::Flat{4.0f};
    pack.maps[0].floors = {ramp, deck};
    struct Case {
        glm::vec2 at;
        float height;
    };
    // At x = 4 the point is (4 - 2) / 4 = 0.5 along the axis, so the height is 1 + 0.5 × 2 = 2,
    // and a sideways step to y = 1.5 changes nothing. x = 1 clamps to 1, x = 9 clamps to 3, and a
    // point on no floor gives 0.
    const Case cases[] = {
        {{4, 0}, 2.0f}, {{4, 1.5f}, 2.0f}, {{1, 0}, 1.0f},  {{9, 0}, 3.0f},
        {{5, -1}, 2.5f}, {{20, 1}, 4.0f},  {{30, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(npc_ground_height(pack, 0, c.at), c.height) << c.at.x << ", " << c.at.y;
    }
    EXPECT_EQ(npc_ground_height(pack, 1, {4, 0}), 0.0f) << "a map outside the pack";
}

TEST(TurnNpcsToTalker, TheNpcTalkedToFacesThePlayerAndStartsItsTalkOncePerNpc) {
    TownNpcs t;
    const ecs::Entity samuro = t.npc(battlemaster(), {0.0f, 2.0f});
    const ecs::Entity other = t.npc(npc_record(NpcRole::Vendor, "Vendor"), {1.5f, 2.0f});
    t.enter_town();
    t.seat({0.0f, 0.0f});
    t.click_on(samuro);
    t.frame();
    EXPECT_EQ(t.world().get<NpcMotion>(samuro)->look_at, glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(t.world().get<NpcMotion>(samuro)->talk_started);
    EXPECT_EQ(t.world().get<NpcMotion>(other)->look_at, std::nullopt);

    t.stand({0.5f, -1.0f});
    // Cleared by hand so that a second start would show: clicking the NPC already talked to must
    // leave it false.
    t.world().get_mut<NpcMotion>(samuro)->talk_started = false;
    t.click_on(samuro);
    t.frame();
    EXPECT_EQ(t.world().get<NpcMotion>(samuro)->look_at, glm::vec2(0.5f, -1.0f))
        << "the player's place now";
    EXPECT_FALSE(t.world().get<NpcMotion>(samuro)->talk_started) << "the same NPC again";

    // From (0.5, -1) to (1.5, 2) is about 3.2 m, within the default 6 m, so this click moves the
    // talk over without a walk.
    t.click_on(other);
    t.frame();
    EXPECT_EQ(t.world().get<NpcMotion>(samuro)->look_at, std::nullopt);
    EXPECT_TRUE(t.world().get<NpcMotion>(other)->talk_started);
}

TEST(ResetTalking, LeavingTheWorldEndsTheTalkAndTheWindowsFlags) {
    // NOTE: a match is another world: going there from the town leaves the town's world and
    // enters the arena's.
    for (const AppState to : {AppState::Match, AppState::Lobby}) {
        SCOPED_TRACE(static_cast<int>(to));
        Talk talk;
        talk.t.frame();
        ASSERT_EQ(talk.t.res<menu::WorldDialog>().open, 1);
        talk.t.go(to);
        EXPECT_EQ(talk.t.talking(), Talking{});
        EXPECT_EQ(talk.t.res<menu::WorldDialog>(), menu::WorldDialog{});
        EXPECT_EQ(talk.t.count<NpcDialog>(), 0u);
    }
}

}  // namespace
}  // namespace vornhall::play
