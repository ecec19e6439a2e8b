/*
 * Checks which unit a HUD frame shows, given the frame's kind and index, the session, and the
 * target and focus passed in beside it. The table cases build a session with chained SessionState
 * calls and resolve each listed subject against it. Two scripted matches repeat the check on
 * sessions filled by a running scenario, read at the first frame that has both roster and
 * snapshot. The last test covers the fixed properties of the frame kinds: group, size and side.
 */
#include "client/play/shared/frame_subject.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"
#include "tests/scripted_server/session_state.hpp"

namespace vornhall::play {
namespace {

using scripted::SessionState;
using Unit = std::optional<std::uint16_t>;

constexpr Unit none = std::nullopt;

/// What one subject resolves to.
struct Expect {
    FrameSubject subject;
    Unit unit;
};

/// One session state, the `Target` and `Focus` values, and what subjects resolve to.
struct Case {
    std::string name;
    SessionState state;
    // Target and focus reach the resolver as arguments and not through the session, so a case can
    // pair any session state with any choice of them.
    Unit target = none;
    Unit focus = none;
    std::vector<Expect> expects;
};

FrameSubject party(std::size_t n) { return {FrameKind::Party, n}; }
FrameSubject enemy(std::size_t n) { return {FrameKind::Zizor, n}; }
constexpr FrameSubject player{FrameKind::Player, 0};
constexpr FrameSubject target{FrameKind::Target, 0};
constexpr FrameSubject target_of_target{FrameKind::TargetOfTarget, 0};
constexpr FrameSubject focus{FrameKind::Focus, 0};
constexpr FrameSubject pet{FrameKind::Pet, 0};

/// A 3v3 around unit 1 (team 0). Roster order is not id order, a teammate is a bot, the hero
/// has a pet, a teammate a totem and an enemy a pet.
SessionState three_a_side() {
    // The heroes stand in the roster as 9, 1, 5, 2, 3, 4, so an answer sorted by id would fail the
    // cases below. Minion 21 is owned by hero 5 and 22 by hero 2, so neither may appear as the pet
    // of unit 1.
    return SessionState{}
        .hero(9, 1, "Ivo")
        .hero(1, 0, "Ana")
        .hero(5, 0, "Eli", 2, true)
        .minion(20, 0, 1, false, "Wolf")
        .minion(21, 0, 5, true, "Totem")
        .hero(2, 1, "Bo")
        .hero(3, 0, "Cy")
        .minion(22, 1, 2, false, "Imp")
        .hero(4, 1, "Di");
}

std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({"not in a world yet: nothing, not even the target or focus",
                   three_a_side(), 2, 3,
                   {{player, none}, {target, none}, {focus, none}, {target_of_target, none},
                    {party(0), none}, {enemy(0), none}, {pet, none}}});
    // Leaving out the player, team 0 yields 5 then 3, and team 1 yields 9, 2, 4. Party index 2 and
    // enemy index 3 are past the end and give no unit. The target's target comes from unit 4's own
    // targeting, set to 3.
    all.push_back({"playing: roster order decides, a bot's hero counts, minions never fill",
                   three_a_side().playing(1).targets(4, 3), 4, 2,
                   {{player, 1},
                    {target, 4},
                    {focus, 2},
                    {target_of_target, 3},
                    {party(0), 5},
                    {party(1), 3},
                    {party(2), none},
                    {party(3), none},
                    {enemy(0), 9},
                    {enemy(1), 2},
                    {enemy(2), 4},
                    {enemy(3), none},
                    {pet, 20}}});
    // With no own unit there is nobody to leave out, so unit 1 itself becomes the first party
    // member. The target still resolves, unlike before a world is entered.
    all.push_back({"watching: team 0's heroes are the party, every other team the enemies",
                   three_a_side().watching(), 9, none,
                   {{player, none},
                    {pet, none},
                    {target, 9},
                    {party(0), 1},
                    {party(1), 5},
                    {party(2), 3},
                    {party(3), none},
                    {enemy(0), 9},
                    {enemy(1), 2},
                    {enemy(2), 4}}});
    // Unit 30 has no roster entry and so no team to share: all six heroes count as enemies in
    // roster order, which puts 3 at index 4 and 4 at index 5.
    all.push_back({"an own unit missing from the roster: no party, every other hero an enemy",
                   three_a_side().playing(30), none, none,
                   {{player, 30},
                    {party(0), none},
                    {enemy(0), 9},
                    {enemy(1), 1},
                    {enemy(4), 3},
                    {enemy(5), 4},
                    {enemy(6), none},
                    {pet, none}}});
    all.push_back({"no roster yet: only the player, the target and the focus",
                   three_a_side().playing(1).without_roster(), 4, 2,
                   {{player, 1},
                    {target, 4},
                    {focus, 2},
                    {party(0), none},
                    {enemy(0), none},
                    {pet, none}}});
    all.push_back({"an empty roster has no pet", SessionState{}.playing(1), none, none,
                   {{player, 1}, {pet, none}, {party(0), none}, {enemy(0), none}}});
    // Unit 4 is out of sight, so its target can't be read, and unit 2 targeting 3 must not stand
    // in for it. The target's own frame keeps showing 4.
    all.push_back({"the target's target: out of sight, targeting nobody, no snapshot",
                   three_a_side().playing(1).out_of_sight(4).targets(2, 3), 4, none,
                   {{target, 4}, {target_of_target, none}}});
    all.push_back({"a target that targets nobody", three_a_side().playing(1), 2, none,
                   {{target_of_target, none}}});
    // The player's frame needs no snapshot; the target's target does, even though the target
    // itself is known.
    all.push_back({"no snapshot yet", three_a_side().playing(1).targets(4, 3).without_snapshot(),
                   4, none, {{target_of_target, none}, {player, 1}}});
    all.push_back({"no target, no target's target",
                   three_a_side().playing(1).targets(4, 3), none, none,
                   {{target, none}, {target_of_target, none}}});
    // Unit 7 is skipped for its flag and 8 for its owner; of the two that remain, 6 wins over 5
    // because it comes first in the roster, not by the lower id.
    all.push_back({"the pet: an owned unit with its link flag set is skipped",
                   SessionState{}
                       .playing(1)
                       .hero(1, 0, "Ana")
                       .minion(7, 0, 1, true, "Totem")
                       .minion(8, 0, 2, false, "Other's pet")
                       .minion(6, 0, 1, false, "Wolf")
                       .minion(5, 0, 1, false, "Second wolf"),
                   none, none, {{pet, 6}}});
    all.push_back({"in the town only party members are teammates: without a party, none",
                   SessionState{}
                       .playing(1)
                       .in_town()
                       .hero(1, 0, "Ana")
                       .hero(2, 0, "Bo")
                       .hero(3, 0, "Cy"),
                   none, none, {{party(0), none}, {enemy(0), none}}});
    // The name bo differs from Bo in case, so unit 2 is no member. Cy and Di come out as 3 and 4,
    // in roster order, although the party lists Di first.
    all.push_back({"in the town with a party: its members byte for byte, the player left out",
                   SessionState{}
                       .playing(1)
                       .in_town()
                       .hero(1, 0, "Ana")
                       .hero(2, 0, "Bo")
                       .hero(3, 0, "Cy")
                       .hero(4, 0, "Di")
                       .party({"Ana", "bo", "Di", "Cy"}),
                   none, none, {{party(0), 3}, {party(1), 4}, {party(2), none}}});
    // Teams decide nothing here: units 2 and 3 are on other teams and still fill no enemy frame,
    // while 2 can be the target.
    all.push_back({"in the town nobody is an enemy, not even a hero of another team",
                   SessionState{}
                       .playing(1)
                       .in_town()
                       .hero(1, 0, "Ana")
                       .hero(2, 1, "Cleric")
                       .hero(3, 2, "Bo"),
                   2, none, {{enemy(0), none}, {enemy(1), none}, {target, 2}}});
    all.push_back({"in the town with an empty member list, none",
                   SessionState{}.playing(1).in_town().hero(1, 0, "Ana").hero(2, 0, "Bo").party({}),
                   none, none, {{party(0), none}}});
    return all;
}

TEST(ResolveFrameUnit, EverySubjectInEveryState) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const session::GameSession session = c.state.build();
        for (const Expect& e : c.expects) {
            EXPECT_EQ(resolve_frame_unit(e.subject, &session, c.target, c.focus), e.unit)
                << "kind " << static_cast<int>(e.subject.kind) << " index " << e.subject.index;
        }
    }
}

TEST(ResolveFrameUnit, WithoutASessionNothingIsFound) {
    for (const FrameKind kind : {FrameKind::Player, FrameKind::Target, FrameKind::TargetOfTarget,
                                 FrameKind::Focus, FrameKind::Party, FrameKind::Zizor,
                                 FrameKind::Pet}) {
        // A target and a focus are passed on purpose: without a session even these must not come
        // through.
        EXPECT_EQ(resolve_frame_unit({kind, 0}, nullptr, 2, 3), none)
            << static_cast<int>(kind);
    }
}

/// What every subject resolves to once a scripted world's roster and first snapshot arrive.
std::vector<Unit> resolved_in(std::shared_ptr<const scripted::Scenario> scenario,
                              const std::vector<FrameSubject>& subjects) {
    // Stays empty if roster and snapshot never both arrive within the frame limit, which fails the
    // comparison in the caller.
    std::vector<Unit> seen;
    scripted::PlayOptions options;
    options.max_frames = 240;
    options.on_frame = [&](session::GameSession& session, std::span<const session::SessionEvent>,
                           session::InputState&) {
        // The first frame with both decides; a filled list blocks every later frame, so it holds
        // one entry per subject, in the order asked.
        if (!seen.empty() || !session.match.roster || session.match.snapshots.empty()) {
            return;
        }
        for (const FrameSubject subject : subjects) {
            seen.push_back(resolve_frame_unit(subject, &session, none, none));
        }
    };
    (void)scripted::play_with_session(std::move(scenario), options);
    return seen;
}

TEST(ResolveFrameUnit, FollowsTheRosterOfScriptedWorlds) {
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    ASSERT_NE(pack, nullptr);
    const std::vector<FrameSubject> subjects{player,   pet,      party(0), party(1),
                                             enemy(0), enemy(1), enemy(2), enemy(3)};

    // The arena: the hunter (1) with its wolf (5) and a bot priest (2) against a mage (3), a
    // bot rogue (4) and a spare warrior (8); a training dummy (6) and the mage's summon (7)
    // fill no frame.
    auto arena = scripted::arena_scenario(pack, {.preparation = 30, .with_extras = true}).build();
    ASSERT_TRUE(arena.has_value());
    // Four enemy slots are asked for though three are filled, so a dummy or summon counted as an
    // enemy would show up in the last one.
    EXPECT_EQ(resolved_in(*arena, subjects),
              (std::vector<Unit>{1, 5, 2, none, 3, 4, 8, none}));

    // The same match from the stands: team 0 is the party.
    auto watching = scripted::watching_scenario(pack).build();
    ASSERT_TRUE(watching.has_value());
    EXPECT_EQ(resolved_in(*watching, subjects),
              (std::vector<Unit>{none, none, 1, 2, 3, 4, none, none}));
}

TEST(FrameKinds, GroupsSizesAndSides) {
    struct Row {
        FrameKind kind;
        int group;
        bool compact;
        bool reversed;
    };
    // The pet shares group 0 with the player, and the target's target shares group 1 with the
    // target. Size and side vary independently: the target's target is both compact and reversed,
    // the focus and the pet are compact only.
    const Row rows[] = {
        {FrameKind::Player, 0, false, false},     {FrameKind::Target, 1, false, true},
        {FrameKind::TargetOfTarget, 1, true, true}, {FrameKind::Focus, 2, true, false},
        {FrameKind::Party, 3, false, false},      {FrameKind::Zizor, 4, false, true},
        {FrameKind::Pet, 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(frame_group(row.kind), row.group);
        EXPECT_EQ(is_compact(row.kind), row.compact);
        EXPECT_EQ(is_reversed(row.kind), row.reversed);
    }
    EXPECT_EQ(group_part(0), HudPart::Player);
    EXPECT_EQ(group_part(4), HudPart::Zizor);
}

}  // namespace
}  // namespace vornhall::play
