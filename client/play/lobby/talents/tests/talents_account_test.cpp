// The talents page in the whole headless client against a scripted account server on
// loopback, with the app's clock moved by hand: talent presses from synthetic pointer events
// saved once after the quiet delay, a spec press saved at once, and a failed save that shows
// its text and fetches the stored heroes again.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/text.hpp"

#include "client/account/errors.hpp"
#include "client/account/tests/support.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play {
namespace {
namespace talents_account_test {

using namespace std::chrono_literals;
using account::testing::AccountServer;
using account::testing::http_answer;

// Writes a hero the way the scripted server answers it. Doubled braces are fmt's escape for single
// ones, and a missing spec becomes a bare null without quotes. Ids go in unescaped, so they must
// not contain quotes or backslashes.
std::string hero_json(const account::Character& hero) {
    std::vector<std::string> talents;
    for (const std::string& id : hero.talents) {
        talents.push_back(fmt::format("\"{}\"", id));
    }
    return fmt::format(
        R"({{"class":"{}","spec":{},"talents":[{}],"loadout":[],"utilities":[],"opener":null}})",
        hero.class_name, hero.spec ? fmt::format("\"{}\"", *hero.spec) : "null",
        fmt::join(talents, ","));
}

/// The body of a request: what follows its head.
std::string body_of(const std::string& request) {
    // An empty line ends the head, and the 4 skips its "\r\n\r\n". A request without one gives an
    // empty body.
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

class TalentsAgainstTheAccount : public ::testing::Test {
protected:
    TalentsAgainstTheAccount()
        : server(http_answer(500, "")),
          s(online::test::test_account(server.url()), test::RosterClient::options_for(server.url()),
            false, true) {}

    void SetUp() override {
        const content::Pack& pack = *world().resource<Content>().pack;
        mage = pack.class_ids.at("mage");
        const content::ClassEntry& entry = pack.classes[mage];
        // The spec test presses specs[1], so a class with a single spec has to stop the test here.
        ASSERT_GE(entry.specs.size(), 2u);
        spec = &entry.specs[0];
        stored.class_name = "mage";
        stored.spec = spec->id;
        for (const auto& row : spec->talents) {
            // The stored build takes column 0 in every row, so a press on column 1 or 2 is sure to
            // be a change.
            stored.talents.push_back(row[0].id);
        }
        // Replaces the constructor's 500 answer, which stood in because the hero can only be built
        // from the running client's pack. It must be set before the town is entered, so that the
        // heroes that arrive are the stored ones.
        server.answer_with(http_answer(200, "[" + hero_json(stored) + "]"));
        s.enter_town();
        ASSERT_TRUE(s.app.frame_until([&] { return !roster().heroes.empty(); }));
        roster().selected = "mage";
        roster().command = roster_command::OpenSheet{};
        s.frames(2);
        // Lets the sheet's opening animation end, so cells sit where they are laid out.
        s.clock->advance(1s);
        s.frames(3);
        ASSERT_EQ(s.count<SheetRoot>(), 1u);
    }

    [[nodiscard]] ecs::World& world() { return s.world(); }
    [[nodiscard]] Roster& roster() { return world().resource<Roster>(); }
    [[nodiscard]] Talents& talents() { return world().resource<Talents>(); }
    // Looks the hero up on each call, so it stays right after a fetch replaces the roster's list.
    // The mage must be in the roster, as the pointer isn't checked.
    const account::Character& hero() { return *find_hero(roster().heroes, "mage"); }

    // Finds a widget by the tooltip it carries, so tests don't depend on the layout. If nothing
    // matches, the test is marked as failed and the null entity returned.
    ecs::Entity with_tip(const Tip& wanted) {
        for (auto [entity, tip] : world().query<ecs::Entity, const Tip&>()) {
            if (tip == wanted) {
                return entity;
            }
        }
        ADD_FAILURE() << "nothing shows that tooltip";
        return ecs::Entity::null();
    }
    // The 0 is the index of the stored spec, the only one whose grid these tests press.
    ecs::Entity cell(std::uint8_t row, std::uint8_t column) {
        return with_tip(Tip{tip::Talent{mage, 0, row, column}});
    }
    /// The cell's icon (0) or name (1).
    ecs::Entity part_of(ecs::Entity cell, std::size_t at) {
        return (*world().get<ecs::Children>(cell))[at];
    }
    std::vector<std::string> requests(std::string_view starting) {
        return server.requests_starting(starting);
    }
    /// Waits (without running frames) until the server has heard `count` saves.
    bool saves_heard(std::size_t count) { return server.heard("PUT ", count); }

    // Must stay above the client: members are built in declaration order, and the client's
    // constructor arguments read server.url().
    AccountServer server;
    test::ScreenClient s;
    content::ClassId mage = 0;
    const content::Spec* spec = nullptr;
    account::Character stored;
};

TEST_F(TalentsAgainstTheAccount, QuickPressesAreSavedOnceHalfASecondAfterTheLast) {
    account::Character changed = stored;
    changed.talents[0] = spec->talents[0][1].id;
    changed.talents[1] = spec->talents[1][2].id;
    changed.talents[2] = spec->talents[2][1].id;
    server.answer_with(http_answer(200, hero_json(changed)));

    s.click(cell(0, 1));
    s.clock->advance(150ms);
    s.click(part_of(cell(1, 2), 0));
    s.clock->advance(150ms);
    // The three presses come at 0, 150 and 300 ms and hit a cell, an icon and a name in turn, so
    // each part is shown to work as a target.
    s.click(part_of(cell(2, 1), 1));
    // A right click picks nothing, which is why `changed` keeps row 3 as stored.
    s.click(cell(3, 2), input::mouse_buttons::right);
    EXPECT_EQ(hero().talents, changed.talents) << "the roster changes at once";
    EXPECT_EQ(world().get<Carved>(cell(1, 2))->lit, true) << "the grid follows the roster";

    // Now 450 ms after the last press but 750 ms after the first: a delay counted from the first
    // press would have saved already.
    s.clock->advance(450ms);
    s.frames(3);
    EXPECT_TRUE(requests("PUT ").empty()) << "still within the quiet delay";
    // Makes it exactly 500 ms, the moment the save falls due in the town.
    s.clock->advance(50ms);
    s.frames(1);
    ASSERT_TRUE(
        s.app.frame_until([&] { return talents().status == SaveStatus{save_status::Saved{}}; }));
    const std::vector<std::string> puts = requests("PUT ");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_TRUE(puts[0].starts_with("PUT /api/characters/mage HTTP/1.1\r\n")) << puts[0];
    EXPECT_NE(puts[0].find("Authorization: Bearer token-of-ana\r\n"), std::string::npos);
    // The whole list is sent, with the untouched rows 3 and 4, and every other field is null.
    EXPECT_EQ(body_of(puts[0]),
              fmt::format(R"({{"spec":null,"talents":["{}"],"utilities":null,"opener":null,)"
                          R"("loadout":null}})",
                          fmt::join(changed.talents, "\",\"")));
    s.frames(2);
    EXPECT_NE(s.text("Saved."), ecs::Entity::null());
    EXPECT_EQ(roster().resend, "mage") << "the saved hero is announced again";
}

TEST_F(TalentsAgainstTheAccount, ASpecPressIsSavedAtOnceAndTakesEffectWithTheAnswer) {
    const content::Spec& other = world().resource<Content>().pack->classes[mage].specs[1];
    account::Character changed = stored;
    changed.spec = other.id;
    server.answer_with(http_answer(200, hero_json(changed)));
    s.click(with_tip(Tip{tip::Spec{mage, 1}}));
    // The clock is never advanced here, so the save can't depend on the quiet delay. The roster
    // keeps the old spec until the answer is stored, which makes this wait cover the whole round
    // trip.
    ASSERT_TRUE(s.app.frame_until([&] { return hero().spec == other.id; }));
    const std::vector<std::string> puts = requests("PUT ");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(body_of(puts[0]),
              fmt::format(R"({{"spec":"{}","talents":null,"utilities":null,"opener":null,)"
                          R"("loadout":null}})",
                          other.id));
    EXPECT_EQ(talents().status, SaveStatus{save_status::Saved{}});
}

TEST_F(TalentsAgainstTheAccount, AFailedSaveShowsItsTextAndFetchesTheStoredHeroesAgain) {
    // The client reports a 503 as Trouble::Restarting, whose text is expected below.
    server.answer_with(http_answer(503, ""));
    s.click(cell(4, 2));
    // The press shows in the roster before the save is even sent, so there is something to take
    // back.
    ASSERT_EQ(hero().talents[4], spec->talents[4][2].id);
    s.clock->advance(500ms);
    s.frames(1);
    ASSERT_TRUE(saves_heard(1));
    // No frame has run since the save was sent, so the client hasn't handled the failure yet and
    // its new fetch will find this answer.
    server.answer_with(http_answer(200, "[" + hero_json(stored) + "]"));

    ASSERT_TRUE(s.app.frame_until([&] {
        // The first of the two fetches came from SetUp. An empty pending_fetch means the second
        // answer has been taken in as well.
        return requests("GET /api/characters ").size() == 2 && !roster().pending_fetch;
    })) << "the heroes are fetched again";
    EXPECT_EQ(hero().talents, stored.talents) << "the stored build is back";
    const std::string text =
        account::connection_error_text(account::CallError{account::Trouble::Restarting});
    // Fetching the heroes again must not wipe the failure text, or the player would see the build
    // jump back without a reason.
    EXPECT_EQ(talents().status, SaveStatus{save_status::Failed{text}});
    s.frames(2);
    const ecs::Entity line = s.text(text);
    ASSERT_NE(line, ecs::Entity::null());
    EXPECT_EQ(world().get<ui::TextColor>(line)->color, ui::srgba(1.0f, 0.35f, 0.30f, 1.0f));
    EXPECT_EQ(world().get<Carved>(cell(4, 0))->lit, true) << "the grid shows the stored choice";
    // poll_hero_save drops the unsaved mark on a failure, so the refused build isn't sent a second
    // time.
    EXPECT_EQ(requests("PUT ").size(), 1u) << "nothing is left to save";
}

}  // namespace talents_account_test
}  // namespace
}  // namespace vornhall::play
