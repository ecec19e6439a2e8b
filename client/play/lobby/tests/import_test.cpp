// Importing a shown build: the refusals in their order on a bare world, the saved form of a
// build, and in the whole headless client against a scripted account server on loopback the
// save of a build pressed on the inspect window's card, its notice and selection, a failed save
// that lets the next press through at once, and a call that ends without an answer.

#include "client/play/lobby/import.hpp"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/account/errors.hpp"
#include "client/account/tests/support.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/inspect/tests/inspect_fixture.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play {
namespace {
namespace import_test {

using namespace std::chrono_literals;
using account::testing::AccountServer;
using account::testing::http_answer;

// Fills in the class name alone, as the roster is searched by class name; the rest of the hero
// keeps its defaults.
account::Character hero_named(std::string class_name) {
    account::Character hero;
    hero.class_name = std::move(class_name);
    return hero;
}

/// A bare world with what `import_build` and `finish_import` read.
class ImportChecks : public ::testing::Test {
protected:
    // No plugins run here, so what the two systems read is put in by hand. `account::Session` is
    // left out, because its presence is one of the things the cases vary. The members are
    // initialised before this body runs, so `pack` is ready for `Content`.
    ImportChecks() {
        world.insert_resource(online::NetState{});
        world.insert_resource(Content{pack});
        world.init_resource<ImportBuild>();
        world.init_resource<Importing>();
        world.init_resource<CastFeedback>();
        world.init_resource<Roster>();
        world.insert_resource(Editing{EditPlace::Town});
        world.insert_resource(base::LaunchOptions{});
        world.add_message<ShowLine>();
    }
    /// The refusal a request of `hero` gets; empty when it starts a save.
    std::string refusal_of(const protocol::HeroChoice& hero) {
        // The world is shared by the cases of a test, so an earlier message would otherwise be
        // read as the refusal of this hero.
        world.resource<CastFeedback>() = CastFeedback{};
        world.resource<ImportBuild>().build = hero;
        EXPECT_TRUE(world.run_system_once(import_build).has_value());
        // The request is used up whatever the outcome. If a refused one stayed, each later run of
        // the system would refuse it again.
        EXPECT_FALSE(world.resource<ImportBuild>().build.has_value()) << "always taken";
        return world.resource<CastFeedback>().message.value_or("");
    }

    // Must stay above `mage`, whose initialiser dereferences the pack; members are initialised in
    // the order they are declared.
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    protocol::HeroChoice mage = test::fitting_hero(*pack, "mage", 0);
    ecs::World world;
};

TEST_F(ImportChecks, RefusalsComeInTheirOrder) {
    protocol::HeroChoice unknown = mage;
    unknown.class_id = 200;
    protocol::HeroChoice bad_talent = mage;
    // Talents are positions within a row, counted from 0, so this asks for the fourth talent of
    // the third row.
    bad_talent.build->talents[2] = 3;
    protocol::HeroChoice short_bar = mage;
    short_bar.loadout.pop_back();
    struct Case {
        const char* what;
        EditPlace place;
        bool is_saving;
        std::vector<std::string> heroes;
        bool has_session;
        protocol::HeroChoice hero;
        std::string_view refusal;
    };
    // The early cases are wrong in several ways at once, so the text that comes back tells which
    // check runs first. The first one, for instance, is out of town, already saving, without
    // heroes or session and of an unknown class, yet only the place is named. The last two have
    // town, hero and session in order, which leaves just the build itself to be refused.
    const Case cases[] = {
        {"in a match before the gates, before all else", EditPlace::WarmUp, true, {}, false,
         unknown, import_text::not_in_town},
        {"in a match", EditPlace::Nowhere, false, {"mage"}, true, mage, import_text::not_in_town},
        {"still saving", EditPlace::Town, true, {}, false, unknown, import_text::still_importing},
        {"a class the pack lacks, before the roster", EditPlace::Town, false, {}, false, unknown,
         import_text::does_not_fit},
        {"no heroes", EditPlace::Town, false, {}, true, mage, import_text::not_loaded},
        {"no hero of the class", EditPlace::Town, false, {"priest"}, true, mage,
         import_text::not_loaded},
        {"no account session", EditPlace::Town, false, {"mage"}, false, mage,
         import_text::not_loaded},
        {"a talent the spec lacks", EditPlace::Town, false, {"mage"}, true, bad_talent,
         import_text::does_not_fit},
        {"a bar the build can't take", EditPlace::Town, false, {"mage"}, true, short_bar,
         import_text::does_not_fit},
    };
    for (const Case& c : cases) {
        // Place, running save, heroes and session are all set anew for each case, since the same
        // world carries over from the one before.
        world.resource<Editing>().place = c.place;
        world.resource<Importing>().running.reset();
        if (c.is_saving) {
            // The call gets a fresh slot that nothing in this test fills, so the save stays
            // unanswered for as long as the case lasts.
            world.resource<Importing>().running = RunningImport{
                account::PendingCall<account::CallResult<account::Character>>(
                    std::make_shared<
                        account::detail::Slot<account::CallResult<account::Character>>>()),
                "Frost Mage"};
        }
        world.resource<Roster>().heroes.clear();
        for (const std::string& name : c.heroes) {
            world.resource<Roster>().heroes.push_back(hero_named(name));
        }
        if (c.has_session) {
            // The session only has to exist: each case expects a refusal, so no save should ever
            // go to this address.
            world.insert_resource(online::test::test_account("http://127.0.0.1:9"));
        } else {
            // An earlier case may have put a session in, and leaving it would hide the check for a
            // missing one.
            world.remove_resource<account::Session>();
        }
        EXPECT_EQ(refusal_of(c.hero), c.refusal) << c.what;
        // A refusal must not start a save, and it must not drop one that is already under way.
        EXPECT_EQ(world.resource<Importing>().running.has_value(), c.is_saving) << c.what;
    }
}

// A `HeroChoice` holds positions into the pack, while the saved form holds id strings. The test
// walks the same lookups by hand and compares the results with what `import_order` returns.
TEST_F(ImportChecks, TheSavedFormNamesWhatThePackKeeps) {
    const content::ClassEntry& entry = pack->classes[mage.class_id];
    const content::Spec& spec = entry.specs[0];
    const std::expected<ImportOrder, std::string_view> order = import_order(*pack, mage);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->class_name, entry.id);
    EXPECT_EQ(order->display_name, spec.name + " " + entry.name);
    EXPECT_EQ(order->build.spec, spec.id);
    std::vector<std::string> talents;
    // Each of the five rows stores one position: a value of 1 in row 2 stands for
    // `spec.talents[2][1]`, and that entry's id is what gets saved.
    for (std::size_t row = 0; row < 5; ++row) {
        talents.push_back(spec.talents[row][mage.build->talents[row]].id);
    }
    EXPECT_EQ(order->build.talents, talents);
    ASSERT_TRUE(order->build.utilities.has_value());
    // Utilities take two lookups: the build's value indexes `pack->utilities`, and the entry found
    // there indexes `pack->spells`, whose id is saved.
    EXPECT_EQ(order->build.utilities->at(0),
              pack->spells[pack->utilities[mage.build->utilities[0]]].id);
    std::vector<std::string> bar;
    // The bar's entries index `pack->spells` directly, unlike the utilities, and the order of the
    // slots is kept.
    for (const content::SpellId spell : mage.loadout) {
        bar.push_back(pack->spells[spell].id);
    }
    EXPECT_EQ(order->build.loadout, bar);

    // A class without specs has no spec part: only the bar's names are saved.
    for (content::ClassId at = 0; at < pack->classes.size(); ++at) {
        if (!pack->classes[at].specs.empty()) {
            continue;
        }
        const protocol::HeroChoice spec_less = test::fitting_hero(*pack, pack->classes[at].id, 0);
        const std::expected<ImportOrder, std::string_view> plain = import_order(*pack, spec_less);
        ASSERT_TRUE(plain.has_value()) << pack->classes[at].id;
        // These parts are optional, and a single one that is set fails the check: empty must mean
        // absent here, not an empty list.
        EXPECT_FALSE(plain->build.spec || plain->build.talents || plain->build.utilities ||
                     plain->build.opener);
        EXPECT_EQ(plain->build.loadout->size(), spec_less.loadout.size());
        // With no spec to put in front, the display name is the class name alone, without a
        // leading space.
        EXPECT_EQ(plain->display_name, pack->classes[at].name);
    }
}

// A call built on a null slot can never deliver a result, so `finish_import` has to treat it as a
// lost connection. It must also clear `running`, or each later import would be refused as still
// importing.
TEST_F(ImportChecks, ACallThatEndsWithoutAnAnswerFreesTheImport) {
    world.resource<Importing>().running = RunningImport{
        account::PendingCall<account::CallResult<account::Character>>(nullptr), "Frost Mage"};
    ASSERT_TRUE(world.run_system_once(finish_import).has_value());
    EXPECT_FALSE(world.resource<Importing>().running.has_value());
    EXPECT_EQ(world.resource<CastFeedback>().message,
              account::connection_error_text(account::Trouble::Lost));
}

/// The body of a request: what follows its head.
std::string body_of(const std::string& request) {
    // The head ends at the first blank line, and the 4 skips its two line breaks: a request ending
    // in "\r\n\r\n{}" gives "{}". Text without a blank line gives an empty string.
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// Runs the whole client against the scripted server. Presses go through the inspect window's own
// button, and results are read from the client's resources and from the requests the server
// received.
class ImportAgainstTheAccount : public ::testing::Test {
protected:
    // The first scripted answer is the character list, with both bars empty, so a bar that is
    // filled later can only come from a save.
    ImportAgainstTheAccount()
        : server(http_answer(200,
                             R"([{"class":"priest","loadout":[]},{"class":"mage","loadout":[]}])")),
          s(online::test::test_account(server.url()),
            test::RosterClient::options_for(server.url())) {}

    void SetUp() override {
        s.enter_town();
        // The roster arrives over a socket, so the heroes have to be waited for before a test may
        // select or import one.
        ASSERT_TRUE(s.app.frame_until([&] { return roster().heroes.size() == 2; }));
        // Starts on a hero other than the mage, so that a later change of selection to the mage
        // can be seen.
        roster().selected = "priest";
        s.frames(2);
    }
    Roster& roster() { return s.world().resource<Roster>(); }
    /// Shows `mage` in the inspect window and presses its "Import Build".
    void press_import() {
        s.world().resource<Inspecting>().shown =
            test::shown_for(*pack, mage, build_subject::Linked{"Cy"});
        // The window needs frames to build its contents before the button can be looked up by
        // name.
        s.frames(2);
        ecs::Entity button;
        for (auto [entity, name] : s.world().query<ecs::Entity, const ecs::Name&>()) {
            if (name.value == "Import Build") {
                button = entity;
            }
        }
        ASSERT_FALSE(button.is_null());
        // The click is triggered on the button entity itself, without a pointer, and the frame
        // after it lets the request be taken and the save start.
        s.world().trigger_target(Clicked{}, button);
        s.frames(1);
    }
    // Keeps the PUT requests only, as loading the roster also leaves requests at the server. The
    // strings are moved out, and tests call this repeatedly, so it relies on `requests()` handing
    // out a copy each time.
    std::vector<std::string> saves() {
        std::vector<std::string> out;
        for (std::string& request : server.requests()) {
            if (request.starts_with("PUT ")) {
                out.push_back(std::move(request));
            }
        }
        return out;
    }
    // Bounded by the clock and not by a number of frames, because the answer travels over a real
    // socket while frames may take next to no time. A condition that never holds gives false after
    // ten seconds instead of hanging the test.
    bool frames_until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            s.frames(1);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // The whole line must match and must be on the notice channel; the same words said by a player
    // wouldn't count.
    bool chat_says(std::string_view text) {
        for (const LogEntry& entry : s.world().resource<ChatLog>().lines) {
            if (entry.line.text == text && entry.line.channel == protocol::ChatChannel::Notice) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    protocol::HeroChoice mage = test::fitting_hero(*pack, "mage", 0);
    // Must stay above `s`, which is built with this server's address.
    AccountServer server;
    test::ScreenClient s;
};

TEST_F(ImportAgainstTheAccount, ASavedImportIsStoredSelectedAndAnnounced) {
    const content::ClassEntry& entry = pack->classes[mage.class_id];
    const std::string display = entry.specs[0].name + " " + entry.name;
    // The answer differs from the build that is sent: it has no talents and a single spell on the
    // bar. The roster check at the end can therefore tell that the server's answer is stored and
    // not the request.
    const std::string saved =
        R"({"class":"mage","spec":")" + entry.specs[0].id +
        R"(","talents":[],"loadout":["mage.frostbolt"],"utilities":[],"opener":null})";
    server.answer_with(http_answer(200, saved));
    // NOTE: the save's answer waits, so a loaded machine's slow frames still see it running.
    server.hold();
    press_import();
    ASSERT_TRUE(s.world().resource<Importing>().running.has_value());
    // A second press before the save has answered.
    s.world().resource<ImportBuild>().build = mage;
    s.frames(1);
    EXPECT_EQ(s.world().resource<CastFeedback>().message, "Still importing the last build.");
    server.release();

    ASSERT_TRUE(frames_until([&] { return !s.world().resource<Importing>().running; }));
    ASSERT_EQ(saves().size(), 1u) << "the second press saved nothing";
    // The space after the class name ends the path, so a longer path that merely begins this way
    // would fail.
    EXPECT_TRUE(saves()[0].starts_with("PUT /api/characters/mage "));
    const std::string body = body_of(saves()[0]);
    EXPECT_NE(body.find(R"("spec":")" + entry.specs[0].id + "\""), std::string::npos) << body;
    EXPECT_NE(body.find(R"("loadout":[")" + pack->spells[mage.loadout[0]].id), std::string::npos)
        << body;
    // The notice gets further frames to reach the chat log after the save has ended.
    s.frames(2);
    EXPECT_TRUE(chat_says("Imported the " + display + " build."));
    EXPECT_EQ(find_hero(roster().heroes, "mage")->loadout,
              std::vector<std::string>{"mage.frostbolt"});
    EXPECT_EQ(roster().selected, std::optional<std::string>{"mage"})
        << "the imported hero is chosen";
}

// A 503 stands for a server that is restarting. The failure must free the import without a waiting
// time and leave the stored hero alone.
TEST_F(ImportAgainstTheAccount, AFailedSaveShowsItsTextAndTheNextPressGoesThrough) {
    server.answer_with(http_answer(503, ""));
    press_import();
    ASSERT_TRUE(frames_until([&] { return !s.world().resource<Importing>().running; }));
    EXPECT_EQ(s.world().resource<CastFeedback>().message,
              account::connection_error_text(account::Trouble::Restarting));
    EXPECT_EQ(find_hero(roster().heroes, "mage")->loadout, std::vector<std::string>{})
        << "the roster is unchanged";
    // Holding the answer keeps the second save running long enough to be seen; a quick answer
    // could otherwise clear it before the check.
    server.hold();
    press_import();
    EXPECT_TRUE(s.world().resource<Importing>().running.has_value()) << "a new press at once";
    server.release();
    // The count includes the failed save, so two means that the second press really reached the
    // server.
    ASSERT_TRUE(frames_until([&] { return saves().size() == 2; }));
}

}  // namespace import_test
}  // namespace
}  // namespace vornhall::play
