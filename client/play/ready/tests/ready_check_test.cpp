// The ready check's click and the server's readiness events, over the world input.

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/cast_feedback.hpp"
#include "client/play/ready/tests/ready_fixture.hpp"

namespace vornhall::play {
namespace {

using test::ReadyWorld;

/// Counts the sequence requests each entity got.
struct Presses {
    // One entry for each insertion, in order and with repeats, so a button pressed twice in one
    // frame leaves two entries.
    std::vector<std::pair<ecs::Entity, std::string>> made;
};

// Records each `PlaySequence` from the moment of this call, so call it after `start` and before
// the events of interest. The resource is made first because the observer writes to it.
void watch_presses(ecs::World& world) {
    world.init_resource<Presses>();
    world.add_observer([](ecs::Trigger<ecs::OnInsert<wc3::PlaySequence>> inserted,
                          ecs::Query<const wc3::PlaySequence&> sequences,
                          ecs::ResMut<Presses> presses) {
        // The name is copied at the insertion itself: a second request on the same entity replaces
        // the component, and reading it after the frame would show just the last one.
        presses->made.emplace_back(inserted.target(), sequences.get(inserted.target())->name);
    });
}

// Both the entity and the name must match, so the "stand" that rests a button is not taken for the
// "death" that presses it.
std::size_t presses_of(ecs::World& world, ecs::Entity entity, std::string_view name) {
    std::size_t count = 0;
    for (const auto& [pressed, sequence] : world.resource<Presses>().made) {
        count += pressed == entity && sequence == name ? 1 : 0;
    }
    return count;
}

TEST(ReadyCheck, AClickAsksToBeReadyWithinSixMetresInThePlaneOnly) {
    struct Case {
        const char* what;
        // In metres on the plan; the hero stands at its origin, so the length of this vector is
        // the distance the click is judged by.
        content::Vec2 button;
        float elevation;
        float hero_height;
        bool is_sent;
    };
    // The limit of 6 m is inclusive, and (3, 4) is 5 m away. The last case tells the plane from
    // space: 5 m across and 4 m up make about 6.4 m in a straight line, yet the click is sent.
    const Case cases[] = {
        {"exactly at reach", {6.0f, 0.0f}, 0.0f, 0.0f, true},
        {"a centimetre beyond", {6.01f, 0.0f}, 0.0f, 0.0f, false},
        {"diagonally within", {3.0f, 4.0f}, 0.0f, 0.0f, true},
        {"a raised button", {5.0f, 0.0f}, 3.0f, 0.0f, true},
        {"a hero up high", {5.0f, 0.0f}, 0.0f, 4.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyWorld r;
        // The unit's height is in centimetres, so 4 m becomes 400. It is set before `start`, which
        // builds the world from the fixture.
        r.w.m.unit(1).height = static_cast<std::int16_t>(c.hero_height * 100.0f);
        const std::size_t at = r.button(0, c.button, c.elevation);
        r.start();
        r.point_at(r.buttons[at]);
        r.w.frame();
        // The button must be hovered even when it is out of reach; otherwise a click that sends
        // nothing could simply have missed it.
        ASSERT_EQ(r.readiness().hovered, r.buttons[at]);
        auto& cues = r.w.world().resource<ecs::Messages<wc3::SoundCue>>();
        // Taken just before the click, so that cues from the earlier frames are not counted as its
        // sound.
        const std::uint64_t before = cues.next_id();
        r.click();
        EXPECT_EQ(r.ready_requests(), c.is_sent ? 1u : 0u);
        const auto [older, newer] = cues.since(before);
        std::vector<std::string> heard;
        // The cues come in two spans; reading the older one first keeps them in the order they
        // were written.
        for (const std::span<const wc3::SoundCue> part : {older, newer}) {
            for (const wc3::SoundCue& cue : part) {
                heard.push_back(cue.name);
            }
        }
        EXPECT_EQ(heard, c.is_sent ? std::vector<std::string>{"interface_click"}
                                   : std::vector<std::string>{});
        // The two outcomes exclude each other: a request sent gives the click sound and no
        // message, a refusal gives the message and no sound.
        const CastFeedback& feedback = r.w.res<CastFeedback>();
        EXPECT_EQ(feedback.message,
                  c.is_sent ? std::nullopt : std::optional<std::string>(too_far_text));
    }
}

TEST(ReadyCheck, AClickOnThePlateOverAButtonIsAClickOnTheButton) {
    // NOTE: the plates are laid out by hand here, each 160 x 40 physical pixels in the top left
    // corner, far from where the buttons themselves show.
    struct Case {
        const char* what;
        std::uint8_t team;
        content::Vec2 button;
        glm::vec2 pointer;
        bool is_hovered;
        std::size_t requests;
        std::optional<std::string> said;
    };
    // The plate reaches 80 px to each side and 20 px up and down, so it covers 120 to 280 across
    // and 80 to 120 down. The pointer at (270, 115) is inside it, the one at (290, 100) outside.
    const glm::vec2 plate_middle{200.0f, 100.0f};
    const Case cases[] = {
        {"the plate of a button within reach", 0, {4.0f, 0.0f}, plate_middle + glm::vec2(70, 15),
         true, 1, std::nullopt},
        {"the plate of a button out of reach", 0, {12.0f, 0.0f}, plate_middle, true, 0,
         std::string(too_far_text)},
        {"beside the plate", 0, {4.0f, 0.0f}, plate_middle + glm::vec2(90, 0), false, 0,
         std::nullopt},
        {"where the other team's plate would be", 1, {4.0f, 0.0f}, plate_middle, false, 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyWorld r;
        const std::size_t at = r.button(c.team, c.button);
        r.start();
        // Every plate gets this place, the other team's too, so the last case fails if the hover
        // forgets to look at the team.
        for (auto [plate, node, placed] :
             r.w.world().query<const ready::ButtonPlate&, ui::ComputedNode&,
                               ui::UiGlobalTransform&>()) {
            node->size = {160.0f, 40.0f};
            placed->translation = plate_middle;
        }
        r.w.point(c.pointer);
        r.w.frame();
        // Compares the hover with this one button. The case out of reach still expects a hover and
        // the hand; distance is judged at the click, which then answers with the message.
        EXPECT_EQ(r.readiness().hovered == r.buttons[at], c.is_hovered);
        EXPECT_EQ(r.w.res<ShownCursor>().icon, c.is_hovered ? CursorIcon::Hand : CursorIcon::Arrow);
        r.click();
        EXPECT_EQ(r.ready_requests(), c.requests);
        EXPECT_EQ(r.w.res<CastFeedback>().message, c.said);
    }
}

TEST(ReadyCheck, NoClickNoHoverOrAMenuSendsNothing) {
    ReadyWorld r;
    const std::size_t near = r.button(0, {2.0f, 0.0f});
    r.start();
    r.point_at(r.buttons[near]);
    r.w.frame();
    EXPECT_EQ(r.ready_requests(), 0u) << "hovering alone";
    // The pointer has not moved from the button, so the open menu alone holds this click back.
    r.menu().open = true;
    r.click();
    EXPECT_EQ(r.ready_requests(), 0u) << "the menu is open";
    r.menu().open = false;
    r.w.point({5.0f, 5.0f});
    // Lets the hover follow the pointer to the empty corner before the click is made.
    r.w.frame();
    r.click();
    EXPECT_EQ(r.ready_requests(), 0u) << "nothing hovered";
    // None of these clicks counts as one made from too far away, so no message appears either.
    EXPECT_EQ(r.w.res<CastFeedback>().message, std::nullopt);
}

TEST(ReadyCheck, NoticeTextsNameTheUnit) {
    test::MatchFixture m;
    m.roster.units[0].name = "Ana";
    m.add_unit(2, {1.0f, 0.0f}, 0);
    m.roster.units.back().name = "Cleric";
    m.add_unit(3, {1.0f, 0.0f}, 1);
    m.sync();
    // Unit 1 is the session's own, and that is looked at before the roster: "Ana" is not used.
    EXPECT_EQ(ready_notice(&m.session, 1), "You are ready") << "even with a roster name";
    EXPECT_EQ(ready_notice(&m.session, 2), "Cleric is ready");
    EXPECT_EQ(ready_notice(&m.session, 3), " is ready") << "an empty roster name";
    // Unit 7 is not in the roster, so its number stands in for a name.
    EXPECT_EQ(ready_notice(&m.session, 7), "Unit 7 is ready");
    // With no session there is neither an own unit nor a roster, so even unit 1 is called by its
    // number.
    EXPECT_EQ(ready_notice(nullptr, 1), "Unit 1 is ready");
}

TEST(ReadyCheck, TheGatesCountdownRoundsUpToWholeSeconds) {
    struct Case {
        double ahead;
        bool is_synced;
        std::uint64_t shown;
    };
    // At 30 ticks a second, 150 ticks are exactly 5 s and show 5, while 150.5 and 151 already show
    // 6. The count never falls below 1: not at the gates' tick, not 40 ticks past it, and not
    // while the clock is unsynced, when the distance is not used at all.
    const Case cases[] = {
        {151.0, true, 6}, {150.0, true, 5}, {150.5, true, 6},  {1.0, true, 1},
        {0.0, true, 1},   {-40.0, true, 1}, {151.0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        // The gates are fixed at tick 2000 and the clock is moved instead: 151 ahead means the
        // server is at tick 1849.
        EXPECT_EQ(gates_countdown(2000, 2000.0 - c.ahead, c.is_synced), c.shown);
    }
    EXPECT_EQ(gates_countdown(2000, std::numeric_limits<double>::quiet_NaN(), true), 1u);
    // The true result is about a thirtieth of the largest value, a little more than the
    // thirty-first part asked for here. A wrapped product or sum would come out far smaller.
    EXPECT_GT(gates_countdown(std::numeric_limits<std::uint64_t>::max(), 0.0, true),
              std::numeric_limits<std::uint64_t>::max() / 31)
        << "the far future neither wraps nor overflows";
}

TEST(ReadyCheck, ReadyEventsListUnitsOncePushEveryNoticeAndPressTheirTeamsButtons) {
    ReadyWorld r;
    r.button(0, {4.0f, 0.0f});
    r.button(0, {4.0f, 3.0f});
    r.button(1, {30.0f, 0.0f});
    r.start();
    watch_presses(r.w.world());
    namespace ev = protocol::event;
    // The same unit is ready twice in one tick. The list takes it once, but each event pushes its
    // notice and presses both buttons of team 0, hence the two lines and the counts of 2.
    r.hear({ev::Ready{ReadyWorld::teammate}, ev::Ready{ReadyWorld::teammate}});
    r.w.frame();
    EXPECT_EQ(r.readiness().ready, std::vector<std::uint16_t>{ReadyWorld::teammate});
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"Cleric is ready", "Cleric is ready", "", ""}));
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[0], "death"), 2u);
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[1], "death"), 2u);
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[2], "death"), 0u);

    // NOTE: the next frame moves the server's clock on by half a tick before it reads this.
    const auto gates = static_cast<std::uint64_t>(std::ceil(r.server_tick())) + 151;
    // NOTE: the server that brings the gates forward says so in its snapshots too.
    r.w.m.newest.phase = protocol::MatchPhase{protocol::phase::Preparation{gates}};
    // Carries the changed phase into the session before the frame reads the events.
    r.w.resync();
    r.hear({ev::Ready{1}, ev::Ready{7}, ev::AllReady{gates}});
    r.w.frame();
    // The list keeps the order of arrival, and takes unit 7 although the roster does not know it.
    EXPECT_EQ(r.readiness().ready, (std::vector<std::uint16_t>{ReadyWorld::teammate, 1, 7}));
    EXPECT_TRUE(r.readiness().everyone);
    // When the notice is made the gates are between 150.5 and 151.5 ticks ahead, a little over 5
    // s, which rounds up to 6. It is the fifth notice in all, so the first "Cleric is ready" has
    // been pushed out.
    EXPECT_EQ(r.lines(),
              (std::vector<std::string>{"Cleric is ready", "You are ready", "Unit 7 is ready",
                                        "Everyone is ready: the gates open in 6"}));
    // Unit 1 adds the third press to the two from the teammate.
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[0], "death"), 3u) << "unit 7 has no team";
}

TEST(ReadyCheck, AMatchStartEmptiesTheNoticesAndRestsEveryButtonTheGatesChangeNothing) {
    ReadyWorld r;
    r.button(0, {4.0f, 0.0f});
    r.button(1, {30.0f, 0.0f});
    r.start();
    // Watching begins after `start`, so the requests counted below come from the events alone.
    watch_presses(r.w.world());
    namespace ev = protocol::event;
    r.hear({ev::Ready{1}, ev::AllReady{ReadyWorld::gates_tick}});
    r.w.frame();
    // A copy, not a reference, so that it still holds the old state after the next frame.
    const Readiness before = r.readiness();
    const std::vector<std::string> shown = r.lines();

    // The gates opening is a phase event too, but it must leave the list, the notices and the
    // buttons alone; just the change to preparation counts as a match start.
    r.hear({ev::Phase{protocol::MatchPhase{protocol::phase::Open{ReadyWorld::gates_tick}}}});
    r.w.frame();
    EXPECT_EQ(r.readiness(), before);
    EXPECT_EQ(r.lines(), shown);
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[1], "stand"), 0u);

    r.hear({ev::Phase{protocol::MatchPhase{protocol::phase::Preparation{2000}}}});
    r.w.frame();
    EXPECT_TRUE(r.readiness().ready.empty());
    EXPECT_FALSE(r.readiness().everyone);
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"", "", "", ""}));
    // Both teams' buttons are put to rest, although no event of the other team had pressed one
    // here.
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[0], "stand"), 1u);
    EXPECT_EQ(presses_of(r.w.world(), r.buttons[1], "stand"), 1u);
}

TEST(ReadyCheck, LeavingTheMatchRestsTheCursorAndLeavingTheWorldForgetsTheCheck) {
    ReadyWorld r;
    const std::size_t near = r.button(0, {3.0f, 0.0f});
    r.start();
    r.point_at(r.buttons[near]);
    r.hear({protocol::event::Ready{ReadyWorld::teammate}});
    r.w.frame();
    // The hand, the hover, the ready unit and its notice are all in place before the world is
    // left, so each check below has something to be cleared.
    EXPECT_EQ(r.w.res<ShownCursor>().icon, CursorIcon::Hand);
    ASSERT_TRUE(r.readiness().hovered);

    r.w.go(AppState::Town);
    EXPECT_EQ(r.w.res<ShownCursor>().icon, CursorIcon::Arrow);
    // Comparing with a fresh value covers the hover, the ready list and `everyone` in one go.
    EXPECT_EQ(r.readiness(), Readiness{});
    EXPECT_TRUE(r.notices().entries.empty());
}

}  // namespace
}  // namespace vornhall::play
