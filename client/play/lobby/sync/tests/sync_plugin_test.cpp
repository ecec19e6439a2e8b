/*
 * Runs the sync plugin in a headless app against a scripted server on the loopback address and
 * checks what is sent, applied and logged. Two kinds of time are in play: the save delays follow a
 * manual clock that moves only through `advance`, while the HTTP calls run on real threads, so
 * tests wait for them with `settle`, which repeats frames in real time. A typical test signs in
 * with `load`, edits with `change`, advances to the due time and waits with `finish_save`. The
 * last test calls `gather_account_settings` directly, without an app.
 */
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/sync/tests/settings_server.hpp"
#include "net/connection.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {
namespace sync_plugin_test {

using namespace ecs;
using namespace std::chrono_literals;
using account::testing::http_answer;

constexpr std::string_view token = "secret-token-7d1f";
constexpr std::string_view email = "ann@example.test";

/// Frames in which `Settings` was written after its insertion.
struct SettingsWrites {
    int count = 0;
};

// Runs in `Last`, so it sees what the frame's earlier systems wrote. It counts frames, not writes:
// two writes in one frame add 1.
void count_settings_writes(Res<Settings> settings, ResMut<SettingsWrites> writes) {
    if (settings.is_changed() && !settings.is_added()) {
        ++writes->count;
    }
}

/// A headless app with the sync plugin, a manual clock, a private config folder and a
/// scripted settings server named by the launch options.
class SyncRig {
public:
    explicit SyncRig(std::optional<std::string> stored = std::nullopt,
                     net::HttpTimeouts timeouts = {})
        : server(std::move(stored)) {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.insert_resource(default_settings());
        base::LaunchOptions options;
        options.server = server.url();
        app.insert_resource(std::move(options));
        app.add_plugins(SyncPlugin{});
        // Inserted after the plugin, which adds a `SyncOptions` of its own, so the test's
        // time-outs are the ones that stay.
        app.insert_resource(SyncOptions{timeouts});
        app.init_resource<SettingsWrites>().add_systems(Last, count_settings_writes);
        // This first frame uses up the "added" state of `Settings`; a later write is then seen as
        // a change and counted.
        frame();
    }
    SyncRig(const SyncRig&) = delete;
    SyncRig& operator=(const SyncRig&) = delete;
    // Makes the check on the log part of each test that uses the rig. It looks for the default
    // `token` only, so a test that signs in with another one has to search for that itself.
    ~SyncRig() { EXPECT_EQ(log.text().find(token), std::string::npos) << "the token was logged"; }

    World& world() { return app.world(); }
    const Sync& sync() { return world().resource<Sync>(); }
    const Settings& settings() { return world().resource<Settings>(); }

    /// One frame; writes made between frames count as newer than every system's last run.
    void frame() {
        world().increment_change_tick();
        app.update();
        world().increment_change_tick();
    }
    /// Moves the clock on, then runs a frame.
    void advance(Duration by) {
        clock->advance(by);
        frame();
    }
    /// Runs frames (the clock standing still) until `done` holds; false after 10 s.
    bool settle(const std::function<bool()>& done) {
        // Real time, not the manual clock: the calls end on threads of their own, and a lost
        // answer must fail the test instead of hanging it.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            // The frame comes before the check, so `done` is always judged after at least one more
            // poll of the call.
            frame();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    void sign_in(std::string_view with = token) {
        // Replaces a session already there. The email is the same whatever `with` is, so a second
        // call with another token changes the token alone.
        world().insert_resource(account::Session{std::string(with), 4'000'000'000,
                                                 account::AccountInfo{std::string(email), "Ann"},
                                                 account::server_origin(server.url())});
    }
    void sign_out() { world().remove_resource<account::Session>(); }
    /// Signs in and runs until the load has been answered.
    void load() {
        sign_in();
        // `loading` is absent before the load starts as well as after it ends, so the token is
        // checked too. A failed `ASSERT_TRUE` leaves this helper only; the test body goes on.
        ASSERT_TRUE(settle([&] { return sync().session_token && !sync().loading; }));
    }
    /// Loads, then changes the settings and runs until the server holds their save.
    void hold_a_save(const std::function<void(Settings&)>& edit) {
        load();
        // Held only after the load, or the GET would be kept waiting as well and `load` would not
        // finish.
        server.hold();
        change(edit);
        advance(2s);
        // The server records a request before it holds it, so from here on `count("PUT")` is
        // already 1.
        ASSERT_TRUE(settle([&] { return server.is_holding(); }));
    }
    /// Runs until the save in flight has been answered.
    void finish_save() {
        // Means answered, not succeeded: a failed save also clears `saving`. With no save in
        // flight it returns after one frame, so callers first advance to the due time.
        ASSERT_TRUE(settle([&] { return !sync().saving; }));
    }

    /// Changes the settings as a settings page does, through change-detected access, and
    /// runs the frame that sees it (the clock standing still).
    void change(const std::function<void(Settings&)>& edit) {
        {
            // The inner scope ends this access before the frame runs.
            Mut<Settings> settings = world().resource_mut<Settings>();
            edit(*settings);
        }
        frame();
    }

    // Members are destroyed in reverse order: the app goes first, then the server it calls, and
    // the log capture and the config folder outlive both.
    account::testing::ConfigFolder config;
    LogCapture log;
    testing::SettingsServer server;
    App app;
    ManualClock* clock = nullptr;
};

/// The local record with default settings, no hero and no bracket.
std::string default_text() {
    return write_synced(Synced{default_account_settings(), std::nullopt, std::nullopt});
}

/// `text` with the settings changed by `edit`.
std::string edited_text(const std::function<void(Settings&)>& edit) {
    // Passes through `extract_account_settings`, so an edit to the volume or the graphics would
    // leave the text equal to `default_text()`.
    Settings settings = default_settings();
    edit(settings);
    return write_synced(Synced{extract_account_settings(settings), std::nullopt, std::nullopt});
}

void scale_up(Settings& settings) { settings.ui_scale = 1.2f; }
void fold_heroes(Settings& settings) { settings.interface.heroes_folded = true; }

/// A call that has ended without an outcome, as one whose thread had no runtime.
SettingsCall gone_call() {
    // The slot is marked complete with no result put in it, which is what the sync then finds on
    // its next poll.
    auto slot =
        std::make_shared<account::detail::Slot<account::CallResult<account::SavedSettings>>>();
    slot->is_complete = true;
    return SettingsCall(std::move(slot));
}

// --- Loading ---

TEST(SettingsSync, AnEqualStoredTextIsLoadedOnceAndNothingIsSavedOrChanged) {
    SyncRig rig(default_text());
    rig.load();
    EXPECT_TRUE(rig.sync().loaded);
    EXPECT_EQ(rig.sync().synced_text, default_text());
    for (int i = 0; i < 10; ++i) {
        rig.advance(1s);
    }
    EXPECT_EQ(rig.server.count("GET"), 1);
    EXPECT_EQ(rig.server.count("PUT"), 0);
    EXPECT_FALSE(rig.sync().saving);
    // Applying a record equal to the local settings must not touch `Settings`, or every system
    // watching for changes would react to a plain sign-in.
    EXPECT_EQ(rig.world().resource<SettingsWrites>().count, 0);
    const std::string request = rig.server.requests().at(0).raw;
    EXPECT_TRUE(request.starts_with("GET /api/settings HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find(std::string("Authorization: Bearer ") + std::string(token)),
              std::string::npos);
}

TEST(SettingsSync, WithoutStoredSettingsDefaultsWaitForAChange) {
    SyncRig rig;
    rig.load();
    // Well past the 2 s delay: default settings are not worth a save even though the server holds
    // nothing.
    rig.advance(5s);
    EXPECT_EQ(rig.server.count("PUT"), 0);
    EXPECT_FALSE(rig.sync().save_at);

    rig.change(scale_up);
    // `change` ran its frame with the clock standing still, so the delay counts from there:
    // nothing at 1999 ms, a save at exactly 2000 ms. The due time itself is included.
    rig.advance(1999ms);
    EXPECT_FALSE(rig.sync().saving);
    rig.advance(1ms);
    EXPECT_TRUE(rig.sync().saving);
    rig.finish_save();
    EXPECT_EQ(rig.server.saved(), std::vector<std::string>{edited_text(scale_up)});
}

TEST(SettingsSync, ChangedLocalSettingsGoUpTwoSecondsAfterTheLoad) {
    // An unreadable stored text counts as none, and is replaced.
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>(), std::optional<std::string>("(settings:(oops")}) {
        SyncRig rig(stored);
        // Changed before the sign-in, so the load finds local settings that differ from the
        // defaults and has no usable record to put over them.
        rig.change(fold_heroes);
        rig.load();
        EXPECT_TRUE(rig.sync().loaded);
        // Left absent on purpose: with no text to compare against, the local record counts as
        // unsaved and goes up.
        EXPECT_EQ(rig.sync().synced_text, std::nullopt);
        EXPECT_EQ(rig.log.count("the account's settings are unreadable"), stored ? 1 : 0);
        rig.advance(1999ms);
        EXPECT_FALSE(rig.sync().saving);
        rig.advance(1ms);
        rig.finish_save();
        EXPECT_EQ(rig.server.saved(), std::vector<std::string>{edited_text(fold_heroes)});
        EXPECT_EQ(rig.sync().synced_text, edited_text(fold_heroes));
        rig.advance(5s);
        EXPECT_EQ(rig.server.count("PUT"), 1);
    }
}

TEST(SettingsSync, AStoredRecordIsAppliedToTheSettings) {
    SyncRig rig(edited_text(scale_up));
    rig.change([](Settings& settings) { settings.volume.music = 0.1f; });
    rig.frame();
    // Taken after the volume change, which was itself counted, so the load's own write can be told
    // apart.
    const int writes_before = rig.world().resource<SettingsWrites>().count;
    rig.load();
    EXPECT_EQ(rig.settings().ui_scale, 1.2f);
    EXPECT_EQ(rig.settings().volume.music, 0.1f);
    // Exactly one more frame with a write, although several fields are applied. The music volume
    // checked above stays, since the record doesn't carry it.
    EXPECT_EQ(rig.world().resource<SettingsWrites>().count, writes_before + 1);
    // Applying the record marks `Settings` as changed, but the local text now equals the synced
    // one, so it must not be echoed back to the server.
    rig.advance(5s);
    EXPECT_EQ(rig.server.count("PUT"), 0);
}

TEST(SettingsSync, AStoredBracketIsKeptWhenItIsAKnownKey) {
    struct Case {
        std::string stored;
        std::string file;
        std::uint8_t index;
    };
    // `index` is the enumerator's value. Keys match by exact case, so "Shuffle" is as unknown as
    // "4v4": no file is written and the choice stays at `OneVsOne`, 0.
    const Case cases[] = {
        {"2v2", "2v2", 1},
        {"shuffle", "shuffle", 3},
        {"Shuffle", "", 0},
        {"4v4", "", 0},
    };
    for (const Case& c : cases) {
        SyncRig rig(write_synced(Synced{default_account_settings(), std::nullopt, c.stored}));
        rig.world().insert_resource(ChosenBracket{protocol::Bracket::OneVsOne});
        rig.load();
        EXPECT_EQ(rig.config.file("bracket"), c.file) << c.stored;
        EXPECT_EQ(static_cast<int>(rig.world().resource<ChosenBracket>().bracket), c.index)
            << c.stored;
        // For the unknown keys the account and the client now disagree about the bracket; that
        // difference alone must not cause a save.
        rig.advance(5s);
        EXPECT_EQ(rig.server.count("PUT"), 0) << c.stored;
    }
    // Without a bracket choice in the client the file is still kept.
    SyncRig rig(write_synced(Synced{default_account_settings(), std::nullopt, "3v3"}));
    rig.load();
    EXPECT_EQ(rig.config.file("bracket"), "3v3");
}

/// A game connection record whose session is open and, when `town` is given, placed in a
/// world (the town when true).
online::NetState connection_in(std::optional<bool> town) {
    online::NetState state = online::make_net_state(nullptr);
    state.status = online::status::Connected{};
    state.session =
        session::new_session(net::new_connection().connection, nullptr, net::Clock::now());
    if (town) {
        protocol::server::EnterWorld world;
        world.town = *town;
        state.session->match.world = world;
    }
    return state;
}

TEST(SettingsSync, AStoredHeroIsKeptAtOnceAndSelectedOnlyInTheTownWithHeroes) {
    SyncRig rig(write_synced(Synced{default_account_settings(), "mage", std::nullopt}));
    // The roster has a selection but no heroes yet. The steps below remove the obstacles one at a
    // time, and the stored hero has to wait through each of them.
    rig.world().insert_resource(test::roster_of({}, "rogue"));
    rig.load();
    EXPECT_EQ(account::load_kept_hero(email), "mage");
    EXPECT_EQ(rig.sync().waiting_hero, "mage");

    // Runs a frame, then checks both halves: the hero is still kept for later and no command has
    // reached the roster.
    const auto still_waiting = [&](const char* where) {
        rig.frame();
        EXPECT_EQ(rig.sync().waiting_hero, "mage") << where;
        EXPECT_EQ(rig.world().resource<Roster>().command, std::nullopt) << where;
    };
    still_waiting("no connection");
    rig.app.insert_non_send_resource(connection_in(std::nullopt));
    still_waiting("not placed yet");
    rig.app.insert_non_send_resource(connection_in(false));
    still_waiting("in an arena");
    rig.app.insert_non_send_resource(connection_in(true));
    still_waiting("no heroes");
    // The heroes arrive only once the connection is closed, so the closed connection is the one
    // thing left in the way.
    net::close_connection(rig.world().resource<online::NetState>().session->connection);
    rig.world().resource<Roster>().heroes = test::roster_of({"rogue", "mage"}).heroes;
    still_waiting("connection closed");

    // A fresh open connection in the town, with "mage" among the heroes: now the conditions hold
    // together, and one frame hands the hero over as a `Select` command.
    rig.app.insert_non_send_resource(connection_in(true));
    rig.frame();
    EXPECT_EQ(rig.sync().waiting_hero, std::nullopt);
    EXPECT_EQ(rig.world().resource<Roster>().command,
              RosterCommand{roster_command::Select{"mage"}});
    rig.advance(5s);
    EXPECT_EQ(rig.server.count("PUT"), 0) << "the waiting hero was the synced one";
}

TEST(SettingsSync, AHeroTheRosterShowsAlreadyLeavesItsRequestAlone) {
    SyncRig rig(write_synced(Synced{default_account_settings(), "mage", std::nullopt}));
    Roster roster = test::roster_of({"mage"}, "mage");
    // The roster already shows "mage", so there is nothing left to select. Handing the hero over
    // regardless would overwrite this pending request for "priest".
    roster.command = roster_command::Select{"priest"};
    rig.world().insert_resource(std::move(roster));
    rig.app.insert_non_send_resource(connection_in(true));
    rig.load();
    rig.frame();
    EXPECT_EQ(rig.sync().waiting_hero, std::nullopt);
    EXPECT_EQ(rig.world().resource<Roster>().command,
              RosterCommand{roster_command::Select{"priest"}});
}

TEST(SettingsSync, AFailedLoadWarnsAndNothingIsSavedUntilTheNextSignIn) {
    struct Case {
        std::string name;
        std::optional<std::string> answer;  // none: the call ends without an outcome
        std::string sentence;
    };
    const std::string restarting = "The server is restarting for an update. Try again in a minute.";
    const std::string fault = "The server ran into a problem. Try again in a minute.";
    // A 200 can fail too: a body that isn't JSON, one that names a member twice and an empty one
    // all give the `fault` sentence. A refusal shows the server's own message, tidied: "sign in
    // again" becomes "Sign in again."
    const Case cases[] = {
        {"503", http_answer(503, ""), restarting},
        {"not JSON", http_answer(200, "(settings:())", "text/plain"), fault},
        {"duplicate member", http_answer(200, R"x({"settings":"()","settings":"()"})x"), fault},
        {"empty 2xx body", http_answer(200, ""), fault},
        {"refusal", http_answer(401, R"({"error":"unauthorized","message":"sign in again"})"),
         "Sign in again."},
        {"no outcome", std::nullopt, "Lost the connection to the server."},
    };
    for (const Case& c : cases) {
        SyncRig rig(default_text());
        if (c.answer) {
            rig.server.plan(*c.answer);
            rig.load();
        } else {
            rig.sign_in();
            rig.frame();
            // The frame before this started a real load; it is swapped for a call that has ended
            // empty, and the next frame polls that one.
            rig.world().resource<Sync>().loading.emplace(gone_call());
            rig.frame();
        }
        EXPECT_FALSE(rig.sync().loaded) << c.name;
        EXPECT_FALSE(rig.sync().loading) << c.name;
        EXPECT_EQ(rig.log.count("couldn't load the account's settings: " + c.sentence), 1)
            << c.name << "\n"
            << rig.log.text();
        // The clock moves 10 s in all, five times the save delay. The session is unsynced, so the
        // change stays local, and no later load may quietly undo it.
        rig.change(scale_up);
        rig.advance(5s);
        rig.advance(5s);
        EXPECT_EQ(rig.server.count("PUT"), 0) << c.name;
        EXPECT_EQ(rig.settings().ui_scale, 1.2f) << c.name;

        // The next sign-in uses the same token, so the sync needs a frame without a session to
        // drop the failed state; otherwise it could not tell the two sessions apart.
        rig.sign_out();
        rig.frame();
        rig.load();
        EXPECT_TRUE(rig.sync().loaded) << c.name;
        if (c.answer) {
            // NOTE: without an outcome the first GET was abandoned, and may still be on its
            // way; `loaded` already proves the new load.
            EXPECT_EQ(rig.server.count("GET"), 2) << c.name;
        }
    }
}

// --- Saving ---

TEST(SettingsSync, ChangesWithinTwoSecondsTravelInOneSave) {
    SyncRig rig(default_text());
    rig.load();
    rig.change(scale_up);
    rig.advance(1s);
    // The second change, 1 s in, doesn't push the save back: 1 s + 999 ms + 1 ms is 2 s after the
    // first one.
    rig.change(fold_heroes);
    rig.advance(999ms);
    EXPECT_FALSE(rig.sync().saving);
    rig.advance(1ms);
    rig.finish_save();
    rig.advance(10s);
    const std::string both = edited_text([](Settings& settings) {
        scale_up(settings);
        fold_heroes(settings);
    });
    EXPECT_EQ(rig.server.saved(), std::vector<std::string>{both});
}

TEST(SettingsSync, AChangeUndoneBeforeItsSaveSendsNothing) {
    SyncRig rig(default_text());
    rig.load();
    rig.change(scale_up);
    rig.advance(1s);
    rig.change([](Settings& settings) { settings.ui_scale = 1.0f; });
    // The save falls due here, 2 s after the first change, but the local text equals `synced_text`
    // again, so the due time is cleared without a call.
    rig.advance(1s);
    rig.advance(10s);
    EXPECT_EQ(rig.server.count("PUT"), 0);
    EXPECT_FALSE(rig.sync().save_at);
}

TEST(SettingsSync, AChangeDuringASaveGoesOutWhenTheAnswerIsTaken) {
    SyncRig rig(default_text());
    rig.hold_a_save(scale_up);
    rig.change(fold_heroes);
    // Takes the clock past the second change's due time while the first save is still held. The
    // save stays due instead of starting or being forgotten.
    rig.advance(3s);
    EXPECT_EQ(rig.server.count("PUT"), 1) << "one save at a time";
    EXPECT_TRUE(rig.sync().save_at);

    rig.server.release();
    // The answer is taken and the next save starts in the same frame: no frame goes by
    // without a save in flight until the server has the second one.
    bool gap = false;
    ASSERT_TRUE(rig.settle([&] {
        // Checked before `saving`, because once the server has read the second PUT that save may
        // end at any moment, and an empty `saving` would no longer be a gap.
        if (rig.server.count("PUT") == 2) {
            return true;
        }
        gap = gap || !rig.sync().saving;
        return false;
    }));
    EXPECT_FALSE(gap);
    rig.finish_save();
    const std::string both = edited_text([](Settings& settings) {
        scale_up(settings);
        fold_heroes(settings);
    });
    // The second save carries both edits: a save sends the whole record, not the difference.
    EXPECT_EQ(rig.server.saved(), (std::vector<std::string>{edited_text(scale_up), both}));
}

TEST(SettingsSync, AFailedSaveIsRetriedWithBackOffUntilTheServerRecovers) {
    SyncRig rig(default_text());
    rig.load();
    // Three failures cover the first save and the retries after 2 s and 4 s; the retry after 8 s
    // gets the server's normal answer. That makes four PUTs.
    for (int i = 0; i < 3; ++i) {
        rig.server.plan(http_answer(503, ""));
    }
    rig.change(scale_up);
    rig.advance(2s);
    rig.finish_save();
    EXPECT_EQ(rig.sync().synced_text, default_text()) << "a failed save is not synced";
    // Retries 2 s, then 4 s, then 8 s after each failure.
    for (const Duration wait : {Duration(2s), Duration(4s), Duration(8s)}) {
        const int puts = rig.server.count("PUT");
        // Stops 1 ms short of the wait to show that the retry doesn't come early.
        rig.advance(wait - 1ms);
        EXPECT_FALSE(rig.sync().saving);
        rig.advance(1ms);
        rig.finish_save();
        EXPECT_EQ(rig.server.count("PUT"), puts + 1);
    }
    // Failed requests are recorded as well, so the same text appears four times.
    EXPECT_EQ(rig.server.saved(), std::vector<std::string>(4, edited_text(scale_up)));
    EXPECT_EQ(rig.server.stored(), edited_text(scale_up));
    EXPECT_EQ(rig.sync().synced_text, edited_text(scale_up));
    EXPECT_EQ(rig.log.count("couldn't save the settings: The server is restarting for an "
                            "update. Try again in a minute."),
              1)
        << "once per run of failures";
    // As long as the longest retry wait, so a retry left over after the success would show up
    // here.
    rig.advance(60s);
    EXPECT_EQ(rig.server.count("PUT"), 4);

    // A new run of failures warns again and starts again from 2 s.
    rig.server.plan(http_answer(500, "{}"));
    rig.change(fold_heroes);
    rig.advance(2s);
    rig.finish_save();
    // The success reset the wait, so this retry comes after 2 s and not after 16 s. The failed
    // save and its retry bring the count from 4 to 6.
    rig.advance(2s);
    rig.finish_save();
    EXPECT_EQ(rig.server.count("PUT"), 6);
    EXPECT_EQ(rig.log.count("couldn't save the settings: "), 2);
}

TEST(SettingsSync, ASaveThatEndsWithoutAnOutcomeIsRetried) {
    SyncRig rig(default_text());
    rig.hold_a_save(scale_up);
    // Takes the place of the real call while the server is holding its PUT, so the next poll finds
    // a save that ended with nothing.
    rig.world().resource<Sync>().saving->call = gone_call();
    rig.frame();
    // The server handles one connection at a time, so it has to let go of the abandoned PUT before
    // it can take the retry. It may still store that PUT's text, which is why no PUT count is
    // checked here.
    rig.server.release();
    EXPECT_EQ(rig.sync().synced_text, default_text());
    EXPECT_EQ(rig.log.count("couldn't save the settings: Lost the connection to the server."), 1);
    rig.advance(2s);
    rig.finish_save();
    EXPECT_EQ(rig.server.stored(), edited_text(scale_up));
}

TEST(SettingsSync, SigningOutDuringASaveDropsItAndTheNextSignInLoadsAgain) {
    SyncRig rig(default_text());
    rig.hold_a_save(scale_up);
    rig.sign_out();
    rig.frame();
    EXPECT_FALSE(rig.sync().session_token);
    EXPECT_FALSE(rig.sync().saving);
    EXPECT_FALSE(rig.sync().loaded);
    EXPECT_FALSE(rig.sync().synced_text);
    rig.server.release();
    rig.advance(5s);
    // The server has answered the dropped PUT by now; that late answer must not bring back any
    // state of the ended session.
    EXPECT_FALSE(rig.sync().synced_text);
    EXPECT_EQ(rig.log.count("couldn't save"), 0);

    rig.load();
    EXPECT_EQ(rig.server.count("GET"), 2);
    // The server kept the text of the PUT although the client had dropped the call, so the new
    // load returns the scaled record.
    EXPECT_EQ(rig.sync().synced_text, edited_text(scale_up));
}

TEST(SettingsSync, AnotherAccountsTokenStartsANewLoad) {
    SyncRig rig(default_text());
    rig.load();
    rig.change(scale_up);
    rig.advance(1s);
    // Replaces the session with no signed-out frame in between, 1 s before a save is due.
    rig.sign_in("another-secret-token");
    rig.frame();
    EXPECT_EQ(rig.sync().session_token, "another-secret-token");
    // The pending save goes with the old session; kept, it would send one account's change under
    // the other's token.
    EXPECT_FALSE(rig.sync().save_at);
    ASSERT_TRUE(rig.settle([&] { return !rig.sync().loading; }));
    EXPECT_EQ(rig.server.count("GET"), 2);
    EXPECT_EQ(rig.log.text().find("another-secret-token"), std::string::npos);
}

TEST(SettingsSync, AHangingServerNeverHoldsAFrameAndTimesOut) {
    net::HttpTimeouts timeouts;
    // Measured in real time by the HTTP client; the manual clock has no effect on it.
    timeouts.read = 300ms;
    SyncRig rig(default_text(), timeouts);
    rig.server.hold();
    rig.sign_in();
    ASSERT_TRUE(rig.settle([&] { return rig.server.is_holding(); }));
    // The systems only poll the call: frames go on while the server sits on the request.
    for (int i = 0; i < 20; ++i) {
        // 20 frames of 16 ms move the manual clock by 320 ms, more than the 300 ms time-out, but
        // take very little real time, so the load is still in flight afterwards.
        rig.advance(16ms);
    }
    EXPECT_TRUE(rig.sync().loading);
    EXPECT_TRUE(rig.server.is_holding());
    ASSERT_TRUE(rig.settle([&] { return !rig.sync().loading; }));
    rig.server.release();
    EXPECT_FALSE(rig.sync().loaded);
    EXPECT_EQ(rig.log.count("couldn't load the account's settings: "), 1) << rig.log.text();
}

// --- Gathering ---

TEST(SettingsSync, TheLocalRecordTakesTheHeroFromTheCallerTheRosterOrTheFile) {
    account::testing::ConfigFolder config;
    // The fallback for the cases below. It is kept per account, so the last case, with another
    // account's key, finds no hero.
    account::keep_selected_hero(email, "hunter");
    const Settings settings = default_settings();
    const Roster with_selection = test::roster_of({"rogue"}, "rogue");
    const Roster without_selection = test::roster_of({"rogue"});
    struct Case {
        std::optional<std::string> given;
        const Roster* roster;
        std::string_view key;
        std::optional<std::string> hero;
    };
    // In order of precedence: the caller's hero wins over the roster's selection, which wins over
    // the file. A roster without a selection counts like no roster at all.
    const Case cases[] = {
        {"mage", &with_selection, email, "mage"},
        {std::nullopt, &with_selection, email, "rogue"},
        {std::nullopt, &without_selection, email, "hunter"},
        {std::nullopt, nullptr, email, "hunter"},
        {std::nullopt, nullptr, "someone@else.test", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gather_account_settings(settings, c.roster, nullptr, c.key, c.given).hero,
                  c.hero);
    }
    // Goes through the enumerator values 0 to 3, which ties each `Bracket` to the key that is
    // stored; a change in the enum's order would show here.
    for (std::uint8_t index = 0; index < 4; ++index) {
        const ChosenBracket bracket{static_cast<protocol::Bracket>(index)};
        EXPECT_EQ(gather_account_settings(settings, nullptr, &bracket, email, std::nullopt).bracket,
                  (std::vector<std::string>{"1v1", "2v2", "3v3", "shuffle"}[index]));
    }
    EXPECT_EQ(gather_account_settings(settings, nullptr, nullptr, email, std::nullopt).bracket,
              std::nullopt);
}

}  // namespace sync_plugin_test
}  // namespace
}  // namespace vornhall::play
