// The player's own pets as the roster shows them: first sight, renames, new owners, and no
// change signalled while nothing changes.

#include "client/play/shared/own_pets.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::play {
namespace {
namespace own_pets_test {

using namespace ecs;
using test::units::me;

// A match with two units, the player's "Ann" and unit 2 "Grom", already entered when a test
// starts. They take the first two roster places, so the first pet a test adds is units[2].
class OwnPetsTracking : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        add_app_states(app);
        online::NetState net = online::make_net_state(nullptr);
        // The unit has to exist before it is named, since name() passes over units the roster
        // lacks.
        match.add_unit(2, {5.0f, 0.0f}, 1);
        name(me, "Ann");
        name(2, "Grom");
        // The fixture's session moves into the app here. name() edits the fixture's roster and is
        // of use only before this; later edits go through roster().
        net.session = std::move(match.sync());
        app.insert_non_send_resource(std::move(net)).add_plugins(OwnPetsPlugin{});
        app.world().resource<NextState<AppState>>().set(AppState::Match);
        app.update();
    }
    void name(std::uint16_t unit, std::string text) {
        for (protocol::RosterEntry& entry : match.roster.units) {
            if (entry.unit == unit) {
                entry.name = std::move(text);
            }
        }
    }
    // Needs both a session and a roster, as neither is checked.
    protocol::server::UnitRoster& roster() {
        return *app.world().resource<online::NetState>().session->match.roster;
    }
    void add(std::uint16_t unit, std::string text, std::optional<std::uint16_t> owner) {
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.name = std::move(text);
        if (owner) {
            entry.owner = protocol::RosterOwner{*owner, 0, false};
        }
        roster().units.push_back(entry);
    }
    const std::vector<OwnPet>& pets() { return app.world().resource<OwnPets>().pets; }

    App app;
    test::MatchFixture match;
};

TEST_F(OwnPetsTracking, ARosterWithoutPetsOfOnesOwnChangesNothing) {
    add(5, "Wolf", 2);
    app.update();
    EXPECT_TRUE(pets().empty());
    // Another unit's pet must not even cause a write of the same empty list, which would signal a
    // change.
    const FrameWrites writes = count_frame_writes(app, 3);
    EXPECT_EQ(writes.by_type.count("OwnPets"), 0u) << writes.describe();
}

TEST_F(OwnPetsTracking, PetsKeepTheirPlaceFollowTheirNamesAndLeaveWithTheirOwner) {
    add(5, "Wolf", me);
    add(6, "Imp", me);
    add(7, "Bat", 2);
    app.update();
    EXPECT_EQ(pets(), (std::vector<OwnPet>{{5, "Wolf"}, {6, "Imp"}}));

    // units[2] is the wolf. A rename is matched by unit and keeps the pet's place in the list.
    roster().units[2].name = "Grey Wolf";
    app.update();
    EXPECT_EQ(pets(), (std::vector<OwnPet>{{5, "Grey Wolf"}, {6, "Imp"}}));

    // The wolf now belongs to Grom and leaves the list, although it is still in the roster.
    roster().units[2].owner->unit = 2;
    app.update();
    EXPECT_EQ(pets(), (std::vector<OwnPet>{{6, "Imp"}}));

    // A pet gone from the roster stays until the world is left.
    roster().units.pop_back();
    // The first removal took the bat, this one takes the imp. A missing entry is thus treated
    // differently from one with a new owner.
    roster().units.pop_back();
    app.update();
    EXPECT_EQ(pets(), (std::vector<OwnPet>{{6, "Imp"}}));
    // Leaving the match state is what clears the list.
    app.world().resource<NextState<AppState>>().set(AppState::Lobby);
    app.update();
    EXPECT_TRUE(pets().empty());
}

TEST_F(OwnPetsTracking, NoSessionRosterOrLocalUnitTouchesNothing) {
    add(5, "Wolf", me);
    online::NetState& net = app.world().resource<online::NetState>();
    const OwnPets kept{{{9, "Old"}}};
    const auto untouched = [&](const std::string& what) {
        SCOPED_TRACE(what);
        // Puts in a pet that no roster entry backs, so clearing or rebuilding the list would show.
        app.world().insert_resource(kept);
        app.update();
        EXPECT_EQ(app.world().resource<OwnPets>(), kept);
    };
    std::optional<protocol::server::UnitRoster> roster = std::move(net.session->match.roster);
    // Moving out of an optional leaves it engaged, so the reset is what makes the roster absent.
    // Each piece is put back before the next is taken, so that just one is missing at a time.
    net.session->match.roster.reset();
    untouched("no roster");
    net.session->match.roster = std::move(roster);
    std::optional<protocol::server::EnterWorld> world = std::move(net.session->match.world);
    net.session->match.world.reset();
    untouched("no local unit");
    net.session->match.world = std::move(world);
    std::optional<session::GameSession> session = std::move(net.session);
    net.session.reset();
    untouched("no session");
    net.session = std::move(session);
    app.update();
    // With everything back, tracking resumes: the pet the roster doesn't know stays in front and
    // the wolf is appended.
    EXPECT_EQ(pets(), (std::vector<OwnPet>{{9, "Old"}, {5, "Wolf"}}));
}

}  // namespace own_pets_test
}  // namespace
}  // namespace vornhall::play
