// Clicking the town's NPCs in a scripted town session: talking within reach, walking there
// by itself from farther out, giving a walk up, the support NPC's page, and the three world
// windows that never stay open together.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/account_actions.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"

namespace vornhall::play {
namespace {

using test::battlemaster;
using test::npc_record;
using content::scenery::NpcRole;
using test::TownNpcs;

/// A town with the player at the origin and `record` `distance` metres north of it.
struct Square {
    // Places the NPC without clicking it. The default 6 m is the farthest distance at which the
    // default range still talks without a walk.
    explicit Square(content::scenery::Npc record = battlemaster(), float distance = 6.0f)
        : npc(t.meet(std::move(record), distance)) {}
    TownNpcs t;
    ecs::Entity npc;
};

// A walk stops inside the talk range, so arriving is enough to talk. Ranges 6 and 10 stop 1.5 m
// short of their edge, at 4.5 and 8.5, while range 2 stops at 1.5 and not at 0.5.
TEST(ClickTownNpc, TalksWithinTheRangeAndWalksThereFromFartherOut) {
    struct Case {
        const char* what;
        std::optional<float> range;
        float distance;
        /// The walk's stop distance; none: the talk starts at once.
        std::optional<float> stops_at;
    };
    const Case cases[] = {
        {"6 m, the default range", std::nullopt, 6.0f, std::nullopt},
        {"6.01 m", std::nullopt, 6.01f, 4.5f},
        {"range 2, at 2", 2.0f, 2.0f, std::nullopt},
        {"range 2, at 3", 2.0f, 3.0f, 1.5f},
        {"range 10, at 12", 10.0f, 12.0f, 8.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::scenery::Npc record = battlemaster();
        record.talk_range = c.range;
        Square s(record, c.distance);
        s.t.click_on(s.npc);
        const Talking& talking = s.t.talking();
        if (!c.stops_at) {
            EXPECT_EQ(talking.talking_to, s.npc);
            EXPECT_EQ(talking.approaching, std::nullopt);
            EXPECT_FALSE(s.t.walk().walking);
            // An ASSERT, because front() on an empty list is undefined.
            ASSERT_EQ(s.t.cues().size(), 1u);
            const wc3::SoundCue& cue = s.t.cues().front();
            EXPECT_EQ(cue.name, "BlademasterWhat");
            EXPECT_EQ(cue.channel, wc3::SoundChannel::Voice);
            // North on the ground is -z in world axes, so an NPC at y = 6 sounds from z = -6.
            EXPECT_EQ(cue.position, glm::vec3(0.0f, 1.6f, -c.distance)) << "at its head";
            EXPECT_EQ(cue.volume, 1.0f);
            continue;
        }
        EXPECT_EQ(talking.talking_to, std::nullopt);
        EXPECT_EQ(talking.approaching, s.npc);
        // The distance at the click is the first mark that later progress is measured against.
        EXPECT_NEAR(talking.closest, c.distance, 1e-4f);
        EXPECT_TRUE(s.t.walk().walking);
        EXPECT_EQ(s.t.walk().point, (sim::Vec2{0.0f, c.distance}));
        EXPECT_FLOAT_EQ(s.t.walk().radius, *c.stops_at);
        EXPECT_TRUE(s.t.cues().empty());

        // NOTE: the hero walks in; the talk starts where the walk stops.
        s.t.stand({0.0f, c.distance - *c.stops_at + 0.01f});
        s.t.frame();
        EXPECT_EQ(s.t.talking().talking_to, s.npc);
        EXPECT_EQ(s.t.talking().approaching, std::nullopt);
        EXPECT_FALSE(s.t.walk().walking);
        EXPECT_EQ(s.t.cues().size(), 1u) << "the voice on arrival";
    }
}

TEST(ClickTownNpc, AGroundClickEndsAWalkButLeavesOtherWalksAlone) {
    Square s(battlemaster(), 10.0f);
    s.t.click_on(s.npc);
    ASSERT_TRUE(s.t.walk().walking);
    s.t.click_ground();
    EXPECT_EQ(s.t.talking().approaching, std::nullopt);
    EXPECT_FALSE(s.t.walk().walking);

    // NOTE: a walk that is not to an NPC (started elsewhere) is not the ground click's.
    s.t.walk() = AutoWalk{true, sim::Vec2{3.0f, 3.0f}, 1.0f, std::nullopt};
    s.t.click_ground();
    EXPECT_TRUE(s.t.walk().walking);
}

TEST(ApproachTownNpc, TheWalkFollowsAWalkingNpcAndKeepsGoing) {
    Square s(battlemaster(), 10.0f);
    s.t.click_on(s.npc);
    // This changes the position in NpcMotion, while the point in TownNpc stays at y = 10, so the
    // walk's target has to come from the motion. The NPC is now about 11.2 m away, still out of
    // reach.
    s.t.move_npc(s.npc, {2.0f, 11.0f});
    s.t.frame();
    EXPECT_EQ(s.t.walk().point, (sim::Vec2{2.0f, 11.0f}));
    EXPECT_FLOAT_EQ(s.t.walk().radius, 4.5f);

    // NOTE: something else stopped the hero; the walk to the NPC picks up again.
    s.t.walk().walking = false;
    // From (0, 2) the NPC is about 9.2 m away: nearer than the 10 m at the click, but still beyond
    // the 6 m range, so the walk resumes and no talk begins.
    s.t.stand({0.0f, 2.0f});
    s.t.frame();
    EXPECT_TRUE(s.t.walk().walking);
    EXPECT_EQ(s.t.talking().approaching, s.npc);

    s.t.world().despawn(s.npc);
    s.t.frame();
    EXPECT_EQ(s.t.talking().approaching, std::nullopt) << "the NPC is gone";
    EXPECT_TRUE(s.t.walk().walking) << "the walk keeps its last target";
}

TEST(ApproachTownNpc, AStalledOrEndlessWalkIsGivenUp) {
    {
        SCOPED_TRACE("stuck against a wall");
        Square s(battlemaster(), 10.0f);
        s.t.click_on(s.npc);
        // run_for rounds up to whole 16 ms frames: 47 frames make 0.752 s, just under the limit,
        // and the later 0.1 s adds 7 more to reach 0.864 s.
        s.t.run_for(0.75);
        EXPECT_EQ(s.t.talking().approaching, s.npc) << "within 0.8 s";
        // If this small step counted as progress, the stall time would start over and the walk
        // would go on.
        s.t.stand({0.0f, 0.04f});
        s.t.run_for(0.1);
        EXPECT_EQ(s.t.talking().approaching, std::nullopt) << "0.04 m is no progress";
        EXPECT_FALSE(s.t.walk().walking);
        EXPECT_EQ(s.t.refusal(), "You are too far away");
        EXPECT_EQ(s.t.talking().talking_to, std::nullopt);
    }
    {
        SCOPED_TRACE("20 s of slow progress");
        Square s(battlemaster(), 30.0f);
        s.t.click_on(s.npc);
        float y = 0.0f;
        // 1300 frames are 20.8 s, so the loop ends even if the walk is never given up, and the
        // check after it then fails.
        for (int frame = 0; frame < 1300 && s.t.talking().approaching; ++frame) {
            // 0.0035 m a frame is about 0.17 m in 0.8 s, enough to escape the stall limit, and
            // about 4.4 m in 20 s, which leaves the hero far out of reach of an NPC 30 m away.
            y += 0.0035f;
            s.t.stand({0.0f, y});
            s.t.frame();
        }
        EXPECT_EQ(s.t.talking().approaching, std::nullopt);
        EXPECT_EQ(s.t.refusal(), "You are too far away");
        EXPECT_NEAR(y, 20.0f * 0.0035f / 0.016f, 0.1f) << "given up after about 20 s";
    }
}

TEST(ClickTownNpc, WithoutTheOwnUnitNpcsAreTooFarAway) {
    TownNpcs t;
    // 3 m from the origin would be within range, but seat is not called, so there is no session
    // and no hero to measure from. The click is refused and starts no walk.
    const ecs::Entity npc = t.npc(battlemaster(), {0.0f, 3.0f});
    t.enter_town();
    t.click_on(npc);
    EXPECT_EQ(t.refusal(), "You are too far away");
    EXPECT_EQ(t.talking().talking_to, std::nullopt);
    EXPECT_FALSE(t.walk().walking);
}

TEST(ClickTownNpc, NothingHappensWhileTheMenuIsOpen) {
    Square s;
    // Pointing comes first, while the menu is closed, so the NPC is already under the pointer and
    // the open menu is what stops the click. At 6 m the click would otherwise start a talk.
    s.t.point_at(s.npc);
    s.t.res<toolkit::menu::MenuState>().open = true;
    s.t.click();
    EXPECT_EQ(s.t.talking().talking_to, std::nullopt);
    EXPECT_TRUE(s.t.cues().empty());
}

TEST(ClickTownNpc, TheSupportNpcOpensTheDonationPageAndOpensNoDialog) {
    content::scenery::Npc dog = npc_record(NpcRole::Support, "Wild Dog");
    dog.voice = content::scenery::NpcVoice{"Wolf", "Units/Critters/Wolf"};
    dog.talk_range = 4.0f;
    {
        SCOPED_TRACE("clicked within reach");
        Square s(dog, 4.0f);
        s.t.click_on(s.npc);
        EXPECT_EQ(s.t.opened(), std::vector<std::string>{std::string(donation_link)});
        EXPECT_EQ(s.t.talking().talking_to, std::nullopt);
        ASSERT_EQ(s.t.cues().size(), 1u);
        EXPECT_EQ(s.t.cues().front().name, "WolfWhat");
        EXPECT_EQ(s.t.count<NpcDialog>(), 0u);
    }
    {
        SCOPED_TRACE("reached by walking");
        Square s(dog, 8.0f);
        s.t.click_on(s.npc);
        // This leaves 2 m to the dog, within its range of 4. Arriving plays the voice but opens no
        // page; that takes a click within reach.
        s.t.stand({0.0f, 6.0f});
        s.t.frame();
        EXPECT_EQ(s.t.talking().approaching, std::nullopt);
        EXPECT_TRUE(s.t.opened().empty());
        EXPECT_EQ(s.t.talking().talking_to, std::nullopt);
        EXPECT_EQ(s.t.cues().size(), 1u) << "only its voice";
    }
}

TEST(KeepOneWorldWindow, TheWindowOpenedLastAsksTheOthersToClose) {
    struct Open {
        bool dialog = false;
        bool sheet = false;
        bool inspect = false;
    };
    struct Case {
        const char* what;
        Open before;
        Open after;
        /// The close requests expected: dialog, sheet, inspect window.
        Open closing;
    };
    const Case cases[] = {
        {"the sheet over the dialog",
         {true, false, false},
         {true, true, false},
         {true, false, false}},
        {"the dialog over the sheet",
         {false, true, false},
         {true, true, false},
         {false, true, false}},
        {"the dialog over the inspect window",
         {false, false, true},
         {true, false, true},
         {false, false, true}},
        {"the inspect window over both",
         {true, true, false},
         {true, true, true},
         {true, true, false}},
        {"the sheet over the inspect window",
         {false, false, true},
         {false, true, true},
         {false, false, true}},
        {"nothing newly opened", {true, false, false}, {true, false, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app for each case, because the system reacts to what changed since an earlier
        // update and nothing may carry over from the case before.
        ecs::App app;
        app.add_plugins(ecs::MinimalPlugins{});
        app.init_resource<menu::WorldDialog>().init_resource<menu::SheetPanel>().init_resource<
            Inspecting>();
        app.add_systems(ecs::Update, npcs::keep_one_world_window);
        // Sets the three windows and runs one update. The requests are written as 0, so those
        // raised by the first call are wiped and the checks see the second call's alone.
        const auto set = [&](Open open) {
            app.world().resource<menu::WorldDialog>() = {
                open.dialog ? std::uint8_t{1} : std::uint8_t{0}, 0};
            app.world().resource<menu::SheetPanel>() = {
                open.sheet ? std::uint8_t{1} : std::uint8_t{0}, 0};
            ShownBuild linked;
            linked.subject = build_subject::Linked{};
            // The inspect window counts as open while shown holds a build.
            app.world().resource<Inspecting>().shown =
                open.inspect ? std::optional<ShownBuild>(linked) : std::nullopt;
            app.update();
        };
        set(c.before);
        set(c.after);
        EXPECT_EQ(app.world().resource<menu::WorldDialog>().close_request != 0, c.closing.dialog);
        EXPECT_EQ(app.world().resource<menu::SheetPanel>().close_request != 0, c.closing.sheet);
        // The inspect window has no request flag here: it is closed by emptying shown. The first
        // half of the condition keeps a case that never opened it from reading as closed.
        EXPECT_EQ(c.after.inspect && !app.world().resource<Inspecting>().shown.has_value(),
                  c.closing.inspect);
    }
}

}  // namespace
}  // namespace vornhall::play
