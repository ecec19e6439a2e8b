// Saving the bar's order against a scripted account server on loopback: one PUT of the build
// with only the loadout per collapse of drops, one call at a time, the bearer token only on
// the wire, and the warnings of a refused connection and a call that ended without an outcome.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/hotbar/tests/hotbar_fixture.hpp"
#include "client/play/lobby/lobby_plugin.hpp"

namespace vornhall::play {
namespace {

using account::testing::AccountServer;
using account::testing::http_answer;
using test::HotbarMatch;

// The body of each successful answer. It has to be readable as a character, since a save that
// works may not log a failure.
constexpr std::string_view saved = R"({"class":"mage","loadout":[]})";

/// The body of a request: what follows its head.
std::string body_of(const std::string& request) {
    // The four characters skipped are the blank line's two line ends. Without a blank line the
    // result is empty, so a malformed request fails the comparison instead of throwing.
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// The spells are named a to h under the class mage, so a request's loadout reads as mage.a to
// mage.h and shows the slot order directly. Tests that expect a call start a server and sign in
// before they start the match; frames then send the save and collect its answer.
class OrderSaving : public ::testing::Test {
protected:
    OrderSaving() {
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
            spells.push_back(m.match.add_spell(m.match.spell(name)));
        }
        m.bar(spells);
        m.world().insert_resource(PlayingAs{"mage"});
    }
    // The launch options and the account are given the same server, and each call replaces both.
    void sign_in(const std::string& server) {
        base::LaunchOptions options;
        options.server = server;
        m.world().insert_resource(options);
        m.world().insert_resource(online::test::test_account(server));
    }
    /// Swaps bar slots `a` and `b` as a drop does.
    void drop(SlotNumber a, SlotNumber b) {
        // The dragged icon tells the handler which slot is the source. The drop alone makes the
        // swap, so no press or drag start is sent first.
        const ecs::Entity icon = m.of<SlotIcon>(a);
        m.world().trigger_target(ui::Pointer<ui::DragDrop>{{}, {icon, ui::PointerButton::Primary}},
                                 m.slot(b));
    }
    /// Runs frames until the save has neither a call running nor a save pending (10 s at most).
    bool settle() {
        // A steady clock keeps the limit unaffected by changes to the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            m.frame(0.0);
            const OrderSave& save = m.res<OrderSave>();
            // Both have to be empty: while a call runs there may be nothing pending, and when it
            // ends a waiting save still has to be sent.
            if (!save.in_flight && !save.pending) {
                return true;
            }
            // Gives the server and the call time to get on between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Declared before the match, so it is built first and destroyed last and outlives whatever the
    // match logs.
    ecs::LogCapture log;
    HotbarMatch m;
    std::vector<content::SpellId> spells;
};

TEST_F(OrderSaving, ADropPutsTheLoadoutInSlotOrderWithEveryOtherFieldNull) {
    AccountServer server(http_answer(200, std::string(saved)));
    sign_in(server.url());
    m.start();
    // Swapping slots 1 and 0 puts b in front of a, which tells the new order from the original
    // one.
    drop(1, 0);
    ASSERT_TRUE(settle());
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_TRUE(request.starts_with("PUT /api/characters/mage HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("Authorization: Bearer token-of-ana\r\n"), std::string::npos);
    // The whole body is compared, so an extra field or a changed field order fails as well.
    EXPECT_EQ(body_of(request),
              R"({"spec":null,"talents":null,"utilities":null,"opener":null,"loadout":)"
              R"(["mage.b","mage.a","mage.c","mage.d","mage.e","mage.f","mage.g","mage.h"]})");
    EXPECT_EQ(log.count("couldn't save the hotbar's order"), 0) << log.text();
}

TEST_F(OrderSaving, DropsDuringACallCollapseIntoOneMoreCall) {
    AccountServer server(http_answer(200, std::string(saved)));
    sign_in(server.url());
    m.start();
    drop(0, 1);
    // One frame sends the first save. Without it the later drops would join the first and there
    // would be a single call.
    m.frame(0.0);
    ASSERT_TRUE(m.res<OrderSave>().in_flight.has_value());
    // No frame runs during these three drops, so the first call still counts as running however
    // quickly the server answers.
    drop(2, 3);
    drop(4, 5);
    drop(6, 7);
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requests().size(), 2u);
    // The second call carries all four swaps, the first included, because a save holds the whole
    // order and not just the latest change.
    EXPECT_NE(
        body_of(server.requests()[1])
            .find(R"(["mage.b","mage.a","mage.d","mage.c","mage.f","mage.e","mage.h","mage.g"])"),
        std::string::npos)
        << server.requests()[1];
}

TEST_F(OrderSaving, ASaveQueuedInAMatchIsStillSentFromTheLobby) {
    AccountServer server(http_answer(200, std::string(saved)));
    sign_in(server.url());
    m.start();
    drop(0, 1);
    // Leaving the match removes the bar and resets its order, but the pending save already holds
    // the spells by name and needs neither.
    m.go(AppState::Lobby);
    EXPECT_EQ(m.count<SlotFrame>(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OrderSaving, NoCallWhileSignedOutNorForABarThatCannotBeNamed) {
    m.start();
    drop(0, 1);
    // Without an account, the frame discards the save instead of keeping it for a later sign-in.
    m.frame(0.0);
    EXPECT_FALSE(m.res<OrderSave>().pending.has_value()) << "dropped unsent while signed out";
    EXPECT_EQ(m.res<HotbarOrder>().order[0], 1u) << "the slots swap all the same";

    // The id 900 belongs to no spell in the pack, so it has no name to save, and one such spell
    // holds back the whole order.
    m.bar({spells[0], 900});
    drop(0, 1);
    EXPECT_FALSE(m.res<OrderSave>().pending.has_value()) << "a spell outside the pack";
    m.bar({});
    drop(0, 1);
    EXPECT_FALSE(m.res<OrderSave>().pending.has_value()) << "an empty list";
    // One warning each for the unknown spell and the empty list; the drop made while signed out
    // adds none.
    EXPECT_EQ(log.count("the bar's order isn't saved"), 2) << log.text();
}

TEST_F(OrderSaving, FailedCallsWarnWithoutTheToken) {
    {
        // The server goes away at the end of this block while the account keeps its address, so
        // the call meets a closed port.
        AccountServer closed(http_answer(200, std::string(saved)));
        sign_in(closed.url());
    }
    m.start();
    drop(0, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(log.count("couldn't save the hotbar's order: Can't reach the game server. Check "
                        "your internet connection and try again."),
              1)
        << log.text();

    // A call marked complete but given no result, put in place by hand. The next frame must clear
    // it and warn, or the save would wait on it for good.
    auto slot = std::make_shared<
        account::detail::Slot<account::CallResult<account::Character>>>();
    slot->is_complete = true;
    m.res<OrderSave>().in_flight.emplace(std::move(slot));
    m.frame(0.0);
    EXPECT_FALSE(m.res<OrderSave>().in_flight.has_value());
    // The second of the two is from this call; the first came from the refused connection.
    EXPECT_EQ(log.count("couldn't save the hotbar's order"), 2)
        << "a call that ended without an outcome";
    EXPECT_EQ(log.text().find("token-of-ana"), std::string::npos);
}

}  // namespace
}  // namespace vornhall::play
