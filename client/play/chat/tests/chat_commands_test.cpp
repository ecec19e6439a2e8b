// The slash commands in the town against the scripted game server's socket-free outlet,
// which writes down every request it hears: each command with and without its argument, the
// channel a plain line takes, quoted names, letter case, and the roll bounds and name
// splitting on their own.

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/config_files.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/tests/chat_fixture.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {

using protocol::ChatChannel;

/// A request as text, for the requests a command may make; none for any other.
std::optional<std::string> described(const protocol::ClientMessage& message) {
    namespace c = protocol::client;
    // get_if gives null unless the message holds that very type, so at most one branch answers.
    // The texts are what the tables compare with, so changing a format here means changing the
    // expected rows too.
    if (const auto* m = std::get_if<c::Chat>(&message)) {
        return "say " + m->text;
    }
    if (const auto* m = std::get_if<c::PartyChat>(&message)) {
        return "party " + m->text;
    }
    if (const auto* m = std::get_if<c::Whisper>(&message)) {
        return fmt::format("whisper {}: {}", m->to, m->text);
    }
    if (const auto* m = std::get_if<c::InviteToParty>(&message)) {
        return "invite " + m->text;
    }
    if (const auto* m = std::get_if<c::ChallengeToDuel>(&message)) {
        return "duel " + m->text;
    }
    if (const auto* m = std::get_if<c::AddFriend>(&message)) {
        // A friend can be named by something other than a name. That case prints "<unit>", so a
        // command that sent it would fail its row instead of passing unnoticed.
        const auto* name = std::get_if<protocol::FriendName>(&m->friend_ref);
        return "friend " + (name != nullptr ? name->name : std::string("<unit>"));
    }
    if (const auto* m = std::get_if<c::RemoveFriend>(&message)) {
        // Only the id is in this request. The name typed has to be looked up in the roster by the
        // client, which is why the fixture fills one in.
        return fmt::format("unfriend {}", m->friend_id);
    }
    if (const auto* m = std::get_if<c::Report>(&message)) {
        return fmt::format("report {}: {}", m->name, m->reason);
    }
    if (const auto* m = std::get_if<c::Roll>(&message)) {
        return fmt::format("roll {}-{}", m->low, m->high);
    }
    if (const auto* m = std::get_if<c::Announce>(&message)) {
        return "announce " + m->text;
    }
    // heard() leaves out whatever ends here, so a new command's request needs its own branch above
    // before a test can see it.
    return std::nullopt;
}

/// A config folder of the test's own, in place before the client reads its files.
struct ConfigHome {
    // Both members exist by the time this body runs, so the folder is there to be named. The last
    // argument makes setenv replace a value that is already set.
    ConfigHome() { setenv("APPDATA", home.path().c_str(), 1); }
    // Declared before the folder, so it is destroyed after it.
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
};

class ChatCommands : public ::testing::Test {
protected:
    ChatCommands() : c(town()) {}

    // Static because the constructor calls it to build a member, before the fixture is complete.
    static std::shared_ptr<const scripted::Scenario> town() {
        scripted::ScenarioBuilder b = scripted::town_scenario(scripted::builtin_pack());
        b.town(30);
        auto made = b.build();
        // ASSERT_TRUE returns nothing and can't be used in a function with a result, so a failed
        // build is recorded here and null is returned.
        EXPECT_TRUE(made.has_value());
        return made ? *made : nullptr;
    }
    // The commands are tested in town, so the client is first taken through the lobby until the
    // scripted server has brought it there.
    void SetUp() override {
        c.app.go(AppState::Lobby);
        ASSERT_TRUE(c.app.settle());
        ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
        // One friend has a plain name and one a name with a space, to cover both ways of naming
        // somebody. The ids 41 and 42 are what an unfriend request must carry.
        session().player_roster =
            protocol::server::Friends{{protocol::Friend{41, "Thrall", std::nullopt},
                                       protocol::Friend{42, "Jaina Proud", std::nullopt}}};
    }
    session::GameSession& session() { return *c.app.net().session; }
    template <class T>
    T& res() {
        return c.world().resource<T>();
    }
    /// Runs a line as the input line would, then lets the server hear it.
    std::optional<ChatChannel> run(std::string_view text, bool is_in_match = false) {
        // The scope is made afresh for each line from the live resources, so mode, last whisper
        // and notices carry over from one run() to the next unless a test resets them.
        const std::optional<ChatChannel> kind = run_chat_command(
            text, CommandScope{session(), is_in_match, res<ChatMode>(), res<LastWhisper>(),
                               res<ChatLog>(), res<Timestamps>(), res<Ignored>(), ecs::Duration{0},
                               ecs::WallTime{}});
        // The steps let the request travel to the server, so heard() can be read as soon as run()
        // returns.
        c.step();
        c.step();
        return kind;
    }
    /// What the server heard of the commands' requests, oldest first.
    std::vector<std::string> heard() {
        // The log covers the whole connection and is never cleared, so callers must cut out their
        // own part: by the count before the line, or by taking the last few.
        std::vector<std::string> out;
        for (const scripted::Heard& h : c.server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&h.request);
            if (message == nullptr) {
                continue;
            }
            if (std::optional<std::string> text = described(*message)) {
                out.push_back(*text);
            }
        }
        return out;
    }
    std::vector<std::string> notices() { return test::notice_texts(res<ChatLog>()); }

    // Must stay above the client: members are made in order of declaration, and the client may
    // only read its config once APPDATA points to the test's folder.
    ConfigHome config;
    online::test::ScriptedClient c;
};

TEST_F(ChatCommands, EachCommandMakesItsRequestOrSaysHowToUseIt) {
    // What a row leaves out is expected too: with no mode_after the mode must still be say, and
    // with no last_whisper nobody has whispered yet.
    struct Case {
        std::string text;
        std::vector<std::string> requests;
        std::vector<std::string> notices;
        std::optional<ChatChannel> kind;
        ChatMode mode_after = ChatMode::say();
        std::optional<std::string> last_whisper = std::nullopt;
    };
    const std::string w_usage =
        "Type /w, a name and a message: /w Thrall hi (a name with a space in quotes).";
    const std::string staff =
        "Staff actions are on a player's right-click menu: their chat line or unit frame. Game "
        "masters announce with /gm announce and a message.";
    // Some rows mark the edges of the rules. Command words and friends' names ignore case
    // ("/unfriend thrall" finds 41). /unfriend takes its argument as it stands, so a quoted name
    // finds nobody. /p and a whisper command with only a name send nothing but change the mode. A
    // slash not followed by a letter, as in "/) smile", is plain text, while an unknown word such
    // as "/xyz2" is refused and never said aloud.
    const std::vector<Case> cases = {
        {"/s hello", {"say hello"}, {}, ChatChannel::Lobby},
        {"/SAY loud", {"say loud"}, {}, ChatChannel::Lobby},
        {"/s", {}, {}, std::nullopt},
        {"/p", {}, {}, std::nullopt, ChatMode::party()},
        {"/Party now", {"party now"}, {}, ChatChannel::Party, ChatMode::party()},
        {"/w Thrall hi there",
         {"whisper Thrall: hi there"},
         {},
         ChatChannel::WhisperTo,
         ChatMode::whisper("Thrall")},
        {"/tell \"Jaina Proud\"  meet me ",
         {"whisper Jaina Proud: meet me"},
         {},
         ChatChannel::WhisperTo,
         ChatMode::whisper("Jaina Proud")},
        {"/whisper Thrall", {}, {}, std::nullopt, ChatMode::whisper("Thrall")},
        {"/t \"Jaina Proud hi", {}, {w_usage}, std::nullopt},
        {"/w", {}, {w_usage}, std::nullopt},
        {"/w \"\" hi", {}, {w_usage}, std::nullopt},
        {"/r hey", {}, {"Nobody has whispered you yet."}, std::nullopt},
        {"/reply hey",
         {"whisper Bo: hey"},
         {},
         ChatChannel::WhisperTo,
         ChatMode::whisper("Bo"),
         "Bo"},
        {"/r", {}, {}, std::nullopt, ChatMode::whisper("Bo"), "Bo"},
        {"/inv Jaina Proud", {"invite Jaina Proud"}, {}, std::nullopt},
        {"/invite", {}, {"Type /invite and a name to invite them to your party."}, std::nullopt},
        {"/duel Thrall", {"duel Thrall"}, {}, std::nullopt},
        {"/duel", {}, {"Type /duel and a name to challenge them to a duel."}, std::nullopt},
        {"/addfriend Cy", {"friend Cy"}, {}, std::nullopt},
        {"/f", {}, {"Type /friend and a name to add them to your friends."}, std::nullopt},
        {"/unfriend thrall", {"unfriend 41"}, {}, std::nullopt},
        {"/removefriend \"Jaina Proud\"",
         {},
         {"\"Jaina Proud\" isn't on your friends list."},
         std::nullopt},
        {"/unfriend",
         {},
         {"Type /unfriend and a name to take them off your friends."},
         std::nullopt},
        {"/report Thrall spamming a lot", {"report Thrall: spamming a lot"}, {}, std::nullopt},
        {"/report \"Jaina Proud\" rude", {"report Jaina Proud: rude"}, {}, std::nullopt},
        {"/report Thrall",
         {},
         {"Type /report, a name and why: /report Thrall spamming (a name with a space in "
          "quotes)."},
         std::nullopt},
        {"/random", {"roll 1-100"}, {}, std::nullopt},
        {"/gm announce Server restarts", {"announce Server restarts"}, {}, std::nullopt},
        {"/gm BROADCAST hi all", {"announce hi all"}, {}, std::nullopt},
        {"/gm announce",
         {},
         {"Type /gm announce and a message for everyone online."},
         std::nullopt},
        {"/gm kick Thrall", {}, {staff}, std::nullopt},
        {"/gm", {}, {staff}, std::nullopt},
        {"/mod anything", {}, {staff}, std::nullopt},
        {"/zap", {}, {"Unknown command. Type /help for the list."}, std::nullopt},
        {"/xyz2", {}, {"Unknown command. Type /help for the list."}, std::nullopt},
        {"/", {"say /"}, {}, ChatChannel::Lobby},
        {"/) smile", {"say /) smile"}, {}, ChatChannel::Lobby},
        {"//double", {"say //double"}, {}, ChatChannel::Lobby},
        {"just words", {"say just words"}, {}, ChatChannel::Lobby},
    };
    for (const Case& row : cases) {
        // Each row starts from an empty log, say mode and its own last whisperer. Without this a
        // row such as "/p" would leave party mode behind and send the next plain line elsewhere.
        res<ChatLog>() = ChatLog{};
        res<ChatMode>() = ChatMode::say();
        res<LastWhisper>().name = row.last_whisper;
        // The server's log can't be emptied between rows, so its length is noted and only what
        // comes after it is compared.
        const std::size_t before = heard().size();
        const std::optional<ChatChannel> kind = run(row.text);
        const std::vector<std::string> all = heard();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            row.requests)
            << row.text;
        EXPECT_EQ(notices(), row.notices) << row.text;
        EXPECT_EQ(kind, row.kind) << row.text;
        EXPECT_EQ(res<ChatMode>(), row.mode_after) << row.text;
    }
    // No row is an ignore command, so a name here would mean that another command had reached the
    // list.
    EXPECT_TRUE(res<Ignored>().names.empty());
}

TEST_F(ChatCommands, HelpListsTheCommands) {
    for (const std::string word : {"/help", "/h", "/?", "/Commands"}) {
        // Clearing the log makes the count of one hold for each word, including the one in mixed
        // case.
        res<ChatLog>() = ChatLog{};
        run(word);
        ASSERT_EQ(notices().size(), 1u) << word;
        // Only the opening is compared, so commands can be added to the end of the list without
        // changing this test.
        EXPECT_TRUE(notices()[0].starts_with("Commands: /s say, /p party")) << word;
    }
}

TEST_F(ChatCommands, PlainLinesFollowTheModeUntilItChanges) {
    run("/w Thrall hi");
    EXPECT_EQ(run("still you?"), ChatChannel::WhisperTo);
    // Party mode without a party falls back to saying the line to the room, so the text isn't
    // lost. Once the session holds a party, the same mode sends a party request.
    res<ChatMode>() = ChatMode::party();
    EXPECT_EQ(run("no party yet"), ChatChannel::Lobby);
    session().friends = protocol::PartyInfo{"Ann", {"Ann", "Bo"}};
    EXPECT_EQ(run("now the party"), ChatChannel::Party);
    // In a match /p is reported as Team, yet the server hears an ordinary "say", as the list at
    // the end shows. The returned channel and the kind of request are separate things.
    EXPECT_EQ(run("/p in a match", true), ChatChannel::Team);
    EXPECT_EQ(res<ChatMode>(), ChatMode::party()) << "the mode is set all the same";
    EXPECT_EQ(run("/s back"), ChatChannel::Lobby);
    const std::vector<std::string> all = heard();
    ASSERT_GE(all.size(), 6u);
    // All six lines are compared at once, so this also checks their order and that none was sent
    // twice.
    EXPECT_EQ(std::vector<std::string>(all.end() - 6, all.end()),
              (std::vector<std::string>{"whisper Thrall: hi", "whisper Thrall: still you?",
                                        "say no party yet", "party now the party", "say in a match",
                                        "say back"}));
}

TEST_F(ChatCommands, IgnoreStripsQuotesAndUnignoreTakesTheNameOff) {
    // The quotes come off first and then the blanks inside them, so "  Troll Face " is stored as
    // Troll Face. The same name given without blanks must match it below.
    run("/ignore \"  Troll Face \"");
    EXPECT_EQ(res<Ignored>().names, std::vector<std::string>{"Troll Face"});
    run("/squelch");
    run("/unsquelch \"Troll Face\"");
    EXPECT_TRUE(res<Ignored>().names.empty());
    run("/unignore");
    const std::vector<std::string> said = notices();
    // Each of the four commands leaves one notice, in order: ignored, usage, unignored, usage. The
    // usage texts are therefore at 1 and 3, and the count has to be asserted before indexing.
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1], "Type /ignore and a name to stop seeing what they say.");
    EXPECT_EQ(said[3], "Type /unignore and a name to see what they say again.");
}

TEST_F(ChatCommands, TimestampsSwitchAndAreKeptInTheirFile) {
    // The command flips the current value, so the start is fixed by hand to make the first run
    // mean "off".
    res<Timestamps>().is_on = true;
    run("/timestamps");
    EXPECT_FALSE(res<Timestamps>().is_on);
    // The choice is written at once, not when the client closes. The file lies in the test's own
    // folder because ConfigHome has redirected the config path.
    EXPECT_EQ(base::read_config_file(timestamps_file), std::optional<std::string>("off"));
    run("/STAMPS");
    EXPECT_TRUE(res<Timestamps>().is_on);
    EXPECT_EQ(base::read_config_file(timestamps_file), std::optional<std::string>("on"));
    EXPECT_EQ(notices(),
              (std::vector<std::string>{"Chat timestamps off.", "Chat timestamps on (UTC)."}));
}

TEST(ChatRoll, BoundsFromTheArgument) {
    struct Case {
        std::string argument;
        RollBounds bounds;
    };
    // One number is the upper bound, with 1 below it; two are joined by a hyphen or a blank and
    // put in order, so "10 5" gives 5 to 10. Anything else falls back whole to 1-100: values
    // outside 1 to 1000000, a third number, or blanks around the hyphen. 4294967296 is 2^32, which
    // would wrap to 0 in 32 bits, so it must be refused, not cut short.
    const std::vector<Case> cases = {
        {"", {1, 100}},    {"20", {1, 20}},       {"5-10", {5, 10}},
        {"10 5", {5, 10}}, {"5 10", {5, 10}},     {"+7", {1, 7}},
        {"0", {1, 100}},   {"1000001", {1, 100}}, {"1000000", {1, 1000000}},
        {"-5", {1, 100}},  {"1 2 3", {1, 100}},   {"5 - 10", {1, 100}},
        {"5x", {1, 100}},  {"ten", {1, 100}},     {"4294967296", {1, 100}},
        {"3-3", {3, 3}},   {"+", {1, 100}},       {"5--10", {1, 100}},
    };
    for (const Case& c : cases) {
        // The argument is printed in quotes so that a failing empty row can still be recognised.
        EXPECT_EQ(roll_bounds(c.argument), c.bounds) << '"' << c.argument << '"';
    }
}

TEST(ChatNames, SplitIntoANameAndTheRest) {
    struct Case {
        std::string argument;
        std::optional<NameAndRest> split;
    };
    // A quoted name ends at its closing quote even with no blank after it, so "Jaina"hi splits
    // into Jaina and hi. Name and rest are both trimmed. No closing quote, or nothing but blanks
    // between the quotes, gives no split at all, while a name with nothing after it is valid and
    // has an empty rest. The caller decides whether that is enough: /w accepts it, /report
    // doesn't.
    const std::vector<Case> cases = {
        {"Thrall hi there", NameAndRest{"Thrall", "hi there"}},
        {"Thrall", NameAndRest{"Thrall", ""}},
        {"\" Jaina Proud \"  hi ", NameAndRest{"Jaina Proud", "hi"}},
        {"\"Jaina\"hi", NameAndRest{"Jaina", "hi"}},
        {"\"Jaina Proud", std::nullopt},
        {"\"  \" hi", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_name_and_rest(c.argument), c.split) << c.argument;
    }
}

}  // namespace
}  // namespace vornhall::play
