/*
 * Tests the rules for NPCs at two levels. check_placement looks at one placement and the NPC it
 * carries, and gives the first failure in a fixed order; check_town_npcs looks across a whole
 * checked scenery for repeated roles and for walkers on obstacles. npc_at builds the valid
 * placements that both levels start from. Results are compared as text, so the wording and the
 * order of the checks are both part of what is pinned.
 */
#include "content/scenery/check_npcs.hpp"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/check.hpp"
#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;

using content::testing::inf;
using content::testing::nan;

// Repeats a piece of text rather than a single char, because a piece such as U+00E9 takes two
// bytes in UTF-8. The count is of pieces, not bytes.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The name is taken as it comes, even empty, so that a test can ask for an NPC that has to be
// refused.
Placement npc_at(NpcRole role, std::string name, Vec2 position = {}) {
    Placement placement;
    placement.model = "grunt.mdx";
    placement.position = position;
    placement.npc = Npc{};
    placement.npc->role = role;
    placement.npc->name = std::move(name);
    return placement;
}

TEST(NpcCheck, FieldsAreHeldToTheirLimits) {
    const std::string name_error =
        "invalid prop grunt.mdx: an NPC's name is 1 to 32 characters, and its title at most that";
    const std::string barks_error =
        "invalid prop grunt.mdx: barks are 1 to 24 lines of 1 to 140 characters";
    const std::string every_error = "invalid prop grunt.mdx: barks come at most every 5 s";
    const std::string plate_error =
        "invalid prop grunt.mdx: an NPC's plate height is a positive number";
    const std::string voice_error =
        "invalid prop grunt.mdx: an NPC's voice needs its name and folder";
    const std::string greeting_error = "invalid prop grunt.mdx: a greeting is 1 to 400 characters";
    const std::string sequence_error =
        "invalid prop grunt.mdx: an NPC's idle or talk animation is an empty name";
    // The interval defaults to 90, well over the minimum of 5, so cases about the number or length
    // of lines cannot fail because of it.
    const auto barks = [](std::size_t lines, std::size_t length, float every = 90.0f) {
        return Barks{std::vector<std::string>(lines, repeat("a", length)), every, false};
    };
    const std::pair<std::function<void(Npc&)>, std::string> cases[] = {
        {[](Npc&) {}, "ok"},
        {[](Npc& n) { n.name = repeat("a", 32); }, "ok"},
        {[](Npc& n) { n.name = repeat("a", 33); }, name_error},
        {[](Npc& n) { n.name = "   "; }, name_error},
        {[](Npc& n) { n.name = ""; }, name_error},
        // Trimmed first: six letters with two spaces each side count 6, and so 32 letters
        // between ideographic spaces and tabs fit.
        {[](Npc& n) { n.name = "  Samuro  "; }, "ok"},
        {[](Npc& n) { n.name = "\u3000\t" + repeat("a", 32) + "\u00a0\u2028"; }, "ok"},
        // Counted in characters, not bytes: 32 two-byte letters are 64 bytes.
        {[](Npc& n) { n.name = repeat("\u00e9", 32); }, "ok"},
        {[](Npc& n) { n.name = repeat("\u00e9", 33); }, name_error},
        {[](Npc& n) { n.title = repeat("t", 32); }, "ok"},
        {[](Npc& n) { n.title = repeat("t", 33); }, name_error},
        {[](Npc& n) {
             n.voice = NpcVoice{"Wolf", "Units/Critters/Wolf"};
         },
         "ok"},
        {[](Npc& n) {
             // A folder of one space is refused like an empty one, so blank text does not count as
             // given.
             n.voice = NpcVoice{"Wolf", " "};
         },
         voice_error},
        {[](Npc& n) {
             n.voice = NpcVoice{"", "Units/Critters/Wolf"};
         },
         voice_error},
        {[](Npc& n) { n.plate_height = 0.01f; }, "ok"},
        {[](Npc& n) { n.plate_height = 0.0f; }, plate_error},
        {[](Npc& n) { n.plate_height = -1.0f; }, plate_error},
        {[](Npc& n) { n.plate_height = nan; }, plate_error},
        {[](Npc& n) { n.greeting = repeat("g", 400); }, "ok"},
        {[](Npc& n) { n.greeting = repeat("g", 401); }, greeting_error},
        {[](Npc& n) { n.greeting = " \n "; }, greeting_error},
        {[=](Npc& n) { n.barks = barks(24, 140); }, "ok"},
        {[=](Npc& n) { n.barks = barks(0, 10); }, barks_error},
        {[=](Npc& n) { n.barks = barks(25, 10); }, barks_error},
        {[=](Npc& n) {
             // Only the middle of three lines is too long, and in the next case only the last is
             // blank. A check that stopped after the first line would pass both.
             n.barks = barks(3, 10);
             n.barks->lines[1] = repeat("b", 141);
         },
         barks_error},
        {[=](Npc& n) {
             n.barks = barks(3, 10);
             n.barks->lines[2] = "  ";
         },
         barks_error},
        {[=](Npc& n) { n.barks = barks(1, 10, 5.0f); }, "ok"},
        {[=](Npc& n) { n.barks = barks(1, 10, 4.9f); }, every_error},
        {[=](Npc& n) { n.barks = barks(1, 10, inf); }, every_error},
        {[=](Npc& n) { n.barks = barks(1, 10, nan); }, every_error},
        {[](Npc& n) { n.talk_range = 1.5f; }, "ok"},
        {[](Npc& n) { n.talk_range = 20.0f; }, "ok"},
        {[](Npc& n) { n.talk_range = 1.4f; },
         "invalid prop grunt.mdx: talk range 1.4 m is outside 1.5..=20"},
        {[](Npc& n) { n.talk_range = nan; },
         "invalid prop grunt.mdx: talk range NaN m is outside 1.5..=20"},
        {[](Npc& n) {
             n.idle = "stand 2";
             n.talk = "talk";
         },
         "ok"},
        {[](Npc& n) { n.idle = ""; }, sequence_error},
        {[](Npc& n) { n.idle = " "; }, sequence_error},
        {[](Npc& n) { n.talk = "\t"; }, sequence_error},
        {[](Npc& n) {
             // The last value is the walking speed. The walk's own message is passed on behind the
             // placement's prefix.
             n.walk = walk::Wander{2.0f, {3.0f, 8.0f}, 9.0f};
         },
         "invalid prop grunt.mdx: walking speed 9 m/s is outside 0.3..=7"},
        // The order of the checks: voice, plate, name and title, greeting, barks, talk
        // range, sequences, walk.
        {[](Npc& n) {
             // From here on each case breaks two fields that are neighbours in the order above,
             // and expects the error of the earlier one. Swapping two such checks therefore fails
             // a case even though every single-fault case still passes.
             n.voice = NpcVoice{"", ""};
             n.plate_height = 0.0f;
         },
         voice_error},
        {[](Npc& n) {
             n.plate_height = 0.0f;
             n.name.clear();
         },
         plate_error},
        {[](Npc& n) {
             n.name.clear();
             n.greeting = "";
         },
         name_error},
        {[=](Npc& n) {
             n.greeting = "";
             n.barks = barks(0, 1);
         },
         greeting_error},
        {[=](Npc& n) {
             n.barks = barks(1, 1, 0.0f);
             n.talk_range = 0.0f;
         },
         every_error},
        {[](Npc& n) {
             n.idle = "";
             n.walk = walk::Patrol{};
         },
         sequence_error},
    };
    for (const auto& [change, expected] : cases) {
        Placement placement = npc_at(NpcRole::Battlemaster, "Samuro", {1.0f, 1.0f});
        change(*placement.npc);
        // The second argument is an offset added to the position. The third, followed by the
        // model, makes up the "prop grunt.mdx" in the messages.
        auto checked = check_placement(placement, {2.0f, -1.0f}, "prop");
        EXPECT_EQ(outcome(checked), expected) << placement.npc->name;
        if (checked) {
            // The NPC travels with its placement, which moves by the offset alone.
            EXPECT_EQ(checked->position, (Vec2{3.0f, 0.0f}));
            // The NPC must come back exactly as given. "  Samuro  " keeps its spaces in the
            // result, so trimming serves the counting alone and whoever shows the name still gets
            // the untrimmed text.
            EXPECT_EQ(checked->npc, placement.npc);
        }
    }
}

TEST(NpcCheck, ThePlacementsNumbersAndModelComeBeforeItsNpc) {
    // The empty name is a fault of the NPC and stays in place through both expectations, yet
    // neither message mentions it.
    Placement placement = npc_at(NpcRole::Vendor, "");
    placement.scale = 0.0f;
    EXPECT_EQ(outcome(check_placement(placement, {}, "prop")),
              "invalid prop grunt.mdx: non-finite values or a non-positive scale");
    // The scale is made valid again so that the empty model is the first fault met. With no model
    // to name, the message carries just the caller's description.
    placement.scale = 1.0f;
    placement.model.clear();
    EXPECT_EQ(outcome(check_placement(placement, {}, "scenery for pillar")),
              "invalid scenery for pillar: empty model");
}

TEST(TownNpcCheck, OneOfEachRoleAndNoWalkingAmongObstacles) {
    // Builds a scenery with a single obstacle that carries the second list. The obstacle is there
    // even when that list is empty.
    const auto town = [](std::vector<Placement> props, std::vector<Placement> on_obstacle) {
        CheckedScenery scenery;
        scenery.props = std::move(props);
        scenery.obstacles.push_back(CheckedObstacleLook{0, 2.0f, {}, std::move(on_obstacle)});
        return scenery;
    };
    // Takes the placement by value, so the constants below stay without a walk and can be used
    // both ways.
    const auto walking = [](Placement placement) {
        placement.npc->walk = walk::Wander{2.0f, {3.0f, 8.0f}, {}};
        return placement;
    };
    // A placement without an NPC. The town check has to pass over it, both among the props and on
    // the obstacle.
    Placement rock;
    rock.model = "rock.mdx";
    const Placement samuro = npc_at(NpcRole::Battlemaster, "Samuro");
    const Placement krugg = npc_at(NpcRole::Battlemaster, "Krugg");
    const Placement gossip = npc_at(NpcRole::Townsfolk, "Gossip");
    // The error names the NPC met second, not the one that already holds the role, so the order in
    // which placements are visited shows in the text.
    const std::string second_battlemaster =
        "invalid NPC Samuro: a second Battlemaster; a town has one";
    const std::string solid =
        "invalid NPC Gossip: a solid NPC can't walk: its collision stays "
        "where it stands";
    // Townsfolk may repeat: three Gossips pass beside one Battlemaster. The same walking Gossip is
    // accepted as a prop and refused on an obstacle, so it is the place, not the walk, that
    // decides.
    const std::pair<CheckedScenery, std::string> cases[] = {
        {CheckedScenery{}, "ok"},
        {town({rock}, {rock}), "ok"},
        {town({krugg, rock, samuro}, {}), second_battlemaster},
        // Props are met before the obstacles' models.
        {town({samuro}, {krugg}), "invalid NPC Krugg: a second Battlemaster; a town has one"},
        {town({krugg}, {samuro}), second_battlemaster},
        {town({gossip, gossip, npc_at(NpcRole::Spectate, "Herald"), krugg}, {gossip}), "ok"},
        {town({npc_at(NpcRole::PatchNotes, "Crier"), npc_at(NpcRole::PatchNotes, "Crier")}, {}),
         "invalid NPC Crier: a second Patch notes (crier); a town has one"},
        {town({walking(gossip)}, {}), "ok"},
        {town({}, {walking(gossip)}), solid},
        {town({rock}, {rock, walking(gossip)}), solid},
        // The role repeat is looked at before the walk of the same NPC.
        {town({npc_at(NpcRole::Leaderboard, "Gossip")},
              {walking(npc_at(NpcRole::Leaderboard, "Gossip"))}),
         "invalid NPC Gossip: a second Leaderboard; a town has one"},
    };
    for (const auto& [scenery, expected] : cases) {
        EXPECT_EQ(outcome(check_town_npcs(scenery)), expected);
    }

    // Floor looks' models are not among the town's NPCs.
    CheckedScenery floors = town({samuro}, {});
    // Krugg would be a second Battlemaster after Samuro if floor looks were searched, so "ok"
    // shows that they are left out.
    floors.floors.push_back(CheckedFloorLook{0, {}, {walking(krugg)}});
    EXPECT_EQ(outcome(check_town_npcs(floors)), "ok");
}

}  // namespace
}  // namespace vornhall::content::scenery
