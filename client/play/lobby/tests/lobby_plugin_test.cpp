// The lobby's bracket file, its lookups, where builds may be edited, and the town's top bar.

#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/lobby_plugin.hpp"

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/style.hpp"

#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"
#include "client/play/lobby/barks.hpp"
#include "client/play/lobby/battlemaster.hpp"
#include "client/play/lobby/duel.hpp"
#include "client/play/lobby/import.hpp"
#include "client/play/lobby/leaderboard.hpp"
#include "client/play/lobby/menu_scene.hpp"
#include "client/play/lobby/micro_menu.hpp"
#include "client/play/lobby/npcs/download_page.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/support.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/lobby/utilities/utilities.hpp"

namespace vornhall::play {
namespace {

using protocol::Bracket;

TEST(LobbyPluginParts, AddsEachOfItsTwentyOneSubPluginsItself) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    add_app_states(app);
    app.add_plugins(LobbyPlugin{});
    // The parameter pack is expanded into one pair per plugin, its short name and whether the app
    // has it. Only the minimal plugins and the app states were added by hand, so what is found
    // here came in through `LobbyPlugin`.
    const auto added = [&]<class... P>() {
        return std::vector<std::pair<std::string_view, bool>>{
            {ecs::short_type_name<P>(), app.is_plugin_added<P>()}...};
    };
    // The plugin types cannot be deduced from arguments, so the lambda's call operator is named
    // explicitly to pass them. A new sub-plugin has to be added to this list by hand to be
    // covered.
    const std::vector<std::pair<std::string_view, bool>> found = added.template operator()<
        BattlemasterPlugin, RosterPlugin, lobby_scene::ScenePlugin, SpellbookPlugin,
        TalentsPlugin, SheetPlugin, QueuePlugin, DuelPlugin, practice::PracticePlugin,
        leaderboard::LeaderboardPlugin, PatchNotesPlugin, SyncPlugin, SocialPlugin, NpcsPlugin,
        DownloadPlugin, spectate::SpectatePlugin, UtilitiesPlugin, SupportPlugin, BarksPlugin,
        ImportPlugin, MicroMenuPlugin>();
    for (const auto& [name, is_added] : found) {
        EXPECT_TRUE(is_added) << name;
    }
}

TEST(BracketFile, ReadsOnlyAnExactKeyAndFallsBackTo2v2) {
    account::testing::ConfigFolder config;
    EXPECT_EQ(read_bracket(), Bracket::TwoVsTwo) << "no file";
    // Space around the key is ignored, as " shuffle\n" shows, but the rest must match exactly:
    // "Shuffle" and "2V2" fail on their case and "\"3v3\"" on its quotes. An unknown or empty text
    // gives 2v2, the same as no file.
    const std::pair<const char*, Bracket> cases[] = {
        {" shuffle\n", Bracket::SoloShuffle}, {"1v1", Bracket::OneVsOne},
        {"3v3", Bracket::ThreeVsThree},       {"Shuffle", Bracket::TwoVsTwo},
        {"2V2", Bracket::TwoVsTwo},           {"4v4", Bracket::TwoVsTwo},
        {"", Bracket::TwoVsTwo},              {"\"3v3\"", Bracket::TwoVsTwo},
    };
    for (const auto& [text, bracket] : cases) {
        ASSERT_TRUE(base::write_config_file("bracket", text).has_value());
        EXPECT_EQ(read_bracket(), bracket) << '"' << text << '"';
    }
}

/// Writes counted for `ChosenBracket` so far.
std::uint64_t bracket_writes(ecs::World& world) {
    std::uint64_t total = 0;
    for (const auto& [name, count] : world.write_counts()) {
        // Counts are listed by type name, so writes to other resources add zero, including the
        // `Pressed` that `choose` inserts.
        total += name == "ChosenBracket" ? count : 0;
    }
    return total;
}

/// The bracket a test's press chooses (resource).
struct Pressed {
    Bracket bracket = Bracket::TwoVsTwo;
};

// `keep_bracket` needs change-tracked access to the resource, which a system parameter provides,
// so the press is wrapped in a small system that `choose` can run once.
void press_bracket(ecs::Res<Pressed> pressed, ecs::ResMut<ChosenBracket> chosen) {
    keep_bracket(pressed.get().bracket, chosen);
}

/// Runs `keep_bracket` with `bracket` in `world`; whether `ChosenBracket` was marked changed.
bool choose(ecs::World& world, Bracket bracket) {
    // The count is taken before and after the run, and a rise means the resource was marked
    // changed, even if the value it holds is the same as before.
    const std::uint64_t before = bracket_writes(world);
    world.insert_resource(Pressed{bracket});
    EXPECT_TRUE(world.run_system_once(press_bracket).has_value());
    return bracket_writes(world) > before;
}

TEST(BracketFile, ChoosingWritesTheKeyEveryTime) {
    account::testing::ConfigFolder config;
    ecs::World world;
    world.insert_resource(ChosenBracket{});
    EXPECT_TRUE(choose(world, Bracket::ThreeVsThree));
    EXPECT_EQ(config.file("bracket"), "3v3");
    EXPECT_TRUE(choose(world, Bracket::SoloShuffle));
    EXPECT_EQ(config.file("bracket"), "shuffle");
    // Deleting the file makes the repeated choice visible: the bracket in memory is already Solo
    // Shuffle, so the file can only come back if choosing writes it without comparing first.
    ASSERT_TRUE(base::delete_config_file("bracket").has_value());
    EXPECT_TRUE(choose(world, Bracket::SoloShuffle)) << "the same bracket again";
    EXPECT_EQ(config.file("bracket"), "shuffle");
    EXPECT_EQ(world.resource<ChosenBracket>().bracket, Bracket::SoloShuffle);
}

TEST(BracketFile, WithoutAConfigFolderTheChoiceHoldsForTheRun) {
    ::vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    // All three variables are cleared because any one of them left set could still lead to a
    // config folder. The guard above covers the same three names.
    unsetenv("APPDATA");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // The capture starts before the read, so the single line expected at the end also shows that
    // reading without a folder does not log this message. Only the one choice does.
    ecs::LogCapture log;
    EXPECT_EQ(read_bracket(), Bracket::TwoVsTwo);
    ecs::World world;
    world.insert_resource(ChosenBracket{});
    choose(world, Bracket::OneVsOne);
    EXPECT_EQ(world.resource<ChosenBracket>().bracket, Bracket::OneVsOne);
    EXPECT_EQ(log.count("couldn't keep the bracket: no config folder"), 1);
}

TEST(FindHeroToPlay, NamesTheSelectedHeroOrNothing) {
    // A hand-made pack with two classes keeps the ids known: a selected mage must come back as 3.
    // A bard is in neither entry, which makes the unknown-class case below.
    content::Pack pack;
    pack.class_ids.emplace("mage", 3);
    pack.class_ids.emplace("rogue", 5);
    const account::Session session = online::test::test_account();
    using Found = std::optional<std::pair<std::optional<std::string>, std::uint8_t>>;
    // The second argument is the selected class. Leaving it out gives a roster with no selection,
    // and naming a class outside the first list gives a selection that matches no hero.
    const Roster roster = test::roster_of({"rogue", "mage"}, "mage");
    const Roster unselected = test::roster_of({"rogue", "mage"});
    const Roster missing = test::roster_of({"rogue"}, "mage");
    const Roster unknown = test::roster_of({"bard"}, "bard");
    struct Case {
        const char* what;
        const account::Session* session;
        const Roster* roster;
        Found found;
    };
    // There are two levels of absence. An empty outer value means there is no hero to play, while
    // a signed-out player gets a value with no name and class 0, whether or not a roster is
    // passed.
    const Case cases[] = {
        {"not signed in", nullptr, &roster, std::pair{std::optional<std::string>{}, 0}},
        {"not signed in, no roster", nullptr, nullptr, std::pair{std::optional<std::string>{}, 0}},
        {"selected", &session, &roster, std::pair{std::optional<std::string>{"mage"}, 3}},
        {"no roster", &session, nullptr, std::nullopt},
        {"nothing selected", &session, &unselected, std::nullopt},
        {"selected hero not in the roster", &session, &missing, std::nullopt},
        {"class the content does not know", &session, &unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_hero_to_play(c.session, c.roster, pack), c.found) << c.what;
    }
}

/// `has_town_npc_role` over the town NPCs of `world`.
bool town_has(ecs::World& world, content::scenery::NpcRole role) {
    bool found = false;
    // A query over the world is handed to systems, so the lookup runs as a one-off system and
    // passes its answer out through the captured flag. The run is checked too, or a system that
    // never ran would look like a role not found.
    EXPECT_TRUE(world
                    .run_system_once([&](ecs::Query<const TownNpc&> npcs) {
                        found = has_town_npc_role(npcs, role);
                    })
                    .has_value());
    return found;
}

TownNpc npc_of(content::scenery::NpcRole role) {
    TownNpc npc;
    npc.npc.role = role;
    return npc;
}

TEST(HasTownNpcRole, FindsARoleAmongTheTownsNpcs) {
    using content::scenery::NpcRole;
    ecs::World world;
    EXPECT_FALSE(town_has(world, NpcRole::Battlemaster)) << "no NPCs";
    // The townsfolk is spawned as well so that the search has a non-matching NPC to pass over.
    world.spawn(npc_of(NpcRole::Townsfolk));
    world.spawn(npc_of(NpcRole::Battlemaster));
    EXPECT_TRUE(town_has(world, NpcRole::Battlemaster));
    EXPECT_FALSE(town_has(world, NpcRole::PracticeMaster));
}

TEST(EditingRule, FollowsTheStateThePlaceAndTheWarmUp) {
    std::shared_ptr<net::TransportEnds> ends;
    protocol::Snapshot warm_up;
    warm_up.phase = protocol::phase::Preparation{500};
    protocol::Snapshot open;
    open.phase = protocol::phase::Open{500};
    struct Case {
        // `town_world` and `snapshots` are applied only when `has_session` is true. An empty
        // `town_world` leaves the session without a world, which differs from a world whose `town`
        // flag is false.
        const char* what;
        AppState state;
        bool has_session;
        bool is_replay;
        std::optional<bool> town_world;
        std::vector<protocol::Snapshot> snapshots;
        EditPlace place;
    };
    // Most rows take the one that gives `WarmUp` and change a single condition, so each shows that
    // condition is needed. The town row has no session at all: there the app state alone is
    // enough.
    const Case cases[] = {
        {"sign-in", AppState::SignIn, true, false, false, {warm_up}, EditPlace::Nowhere},
        {"between screen", AppState::Lobby, true, false, false, {warm_up}, EditPlace::Nowhere},
        {"town", AppState::Town, false, false, std::nullopt, {}, EditPlace::Town},
        {"arena warm-up", AppState::Match, true, false, false, {warm_up}, EditPlace::WarmUp},
        {"gates open", AppState::Match, true, false, false, {warm_up, open}, EditPlace::Nowhere},
        {"no snapshot yet", AppState::Match, true, false, false, {}, EditPlace::Nowhere},
        {"the town's world", AppState::Match, true, false, true, {warm_up}, EditPlace::Nowhere},
        {"no world yet", AppState::Match, true, false, std::nullopt, {warm_up},
         EditPlace::Nowhere},
        {"no session", AppState::Match, false, false, false, {warm_up}, EditPlace::Nowhere},
        {"a replay's warm-up", AppState::Match, true, true, false, {warm_up}, EditPlace::Nowhere},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps the world and snapshots of one from reaching the
        // next.
        online::NetState net = test::connected_net(ends);
        if (!c.has_session) {
            net.session.reset();
        } else {
            if (c.town_world) {
                protocol::server::EnterWorld entry;
                entry.town = *c.town_world;
                net.session->match.world = entry;
            }
            // Snapshots are pushed in order, so the last one is the newest. With warm-up followed
            // by open, the rule must go by the open phase and allow no editing.
            for (const protocol::Snapshot& snapshot : c.snapshots) {
                net.session->match.snapshots.push(snapshot);
            }
        }
        // Only the status is replaced; the session with its warm-up snapshot stays, so the replay
        // status alone has to rule out editing.
        if (c.is_replay) {
            net.status = online::status::Replaying{};
        }
        EXPECT_EQ(editing_rule(c.state, net), c.place) << c.what;
    }
}

/// A town app with the lobby's Town row's visible parts: the top bar and bracket buttons.
class TopBar : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_non_send_resource(test::connected_net(ends))
            .add_message<online::ServerEvent>()
            .insert_resource(ChosenBracket{Bracket::TwoVsTwo})
            .configure_sets(ecs::Update, ecs::sets(PlaySet::Session));
        app.add_plugins(LobbyPlugin{});
        go(AppState::Town);
        // The index doubles as the enum value, so `parts[2]` is the enter part and `buttons[3]` is
        // Solo Shuffle. The tests rely on this when they pass plain numbers to `is_shown` and
        // `is_gold`.
        for (std::uint8_t i = 0; i < 4; ++i) {
            parts[i] = app.world().spawn(static_cast<TopPart>(i), ui::Node{});
            buttons[i] = app.world().spawn(BracketButton{static_cast<Bracket>(i)},
                                           ui::BorderColor{}, ui::BackgroundColor{});
        }
    }
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    [[nodiscard]] bool is_shown(std::uint8_t part) {
        return app.world().get<ui::Node>(parts[part])->display != ui::Display::None;
    }
    [[nodiscard]] bool is_gold(std::uint8_t button) {
        // The colour is compared exactly, so a change to the gold in the lobby's styling has to be
        // repeated here.
        return app.world().get<ui::BackgroundColor>(buttons[button])->color ==
               ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
    }

    std::shared_ptr<net::TransportEnds> ends;
    ecs::App app;
    ecs::Entity parts[4];
    ecs::Entity buttons[4];
};

TEST_F(TopBar, ItsPartsFollowTheTownsNpcsAndTheQueue) {
    using content::scenery::NpcRole;
    struct Case {
        bool battlemaster;
        bool practice_master;
        bool queued;
        std::array<bool, 4> shown;  // bar, brackets, enter, practice
    };
    // A battlemaster hides the bracket buttons, and the enter part too unless the queue is busy; a
    // practice master hides the practice part. The bar goes only when nothing is left in it: with
    // both NPCs and an idle queue all four are hidden, but with a busy queue the bar stays for the
    // enter part.
    const Case cases[] = {
        {false, false, false, {true, true, true, true}},
        {false, false, true, {true, true, true, true}},
        {true, false, false, {true, false, false, true}},
        {true, false, true, {true, false, true, true}},
        {false, true, false, {true, true, true, false}},
        {true, true, false, {false, false, false, false}},
        {true, true, true, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.battlemaster << c.practice_master << c.queued);
        std::vector<ecs::Entity> npcs;
        if (c.battlemaster) {
            npcs.push_back(app.world().spawn(npc_of(NpcRole::Battlemaster)));
        }
        if (c.practice_master) {
            npcs.push_back(app.world().spawn(npc_of(NpcRole::PracticeMaster)));
        }
        // The busy queue is a found match here, not `Queued`, so the enter part has to stay for
        // that state as well.
        app.world().resource<QueueState>().state =
            c.queued ? QueueState{queue_state::MatchFound{}}.state : QueueState{}.state;
        app.update();
        for (std::uint8_t part = 0; part < 4; ++part) {
            EXPECT_EQ(is_shown(part), c.shown[part]) << "part " << int(part);
        }
        // The NPCs are removed after each case, because one left behind would hide parts in the
        // next.
        for (const ecs::Entity npc : npcs) {
            app.world().despawn(npc);
        }
    }
}

TEST_F(TopBar, TheChosenBracketTurnsGoldOnTheFrameItChanges) {
    // This frame lets the buttons spawned in `SetUp` take their colours, with 2v2 (button 1)
    // chosen, before the change is tried.
    app.update();
    EXPECT_TRUE(is_gold(1));
    EXPECT_FALSE(is_gold(3));
    EXPECT_EQ(app.world().get<ui::BorderColor>(buttons[3])->top,
              ui::srgba(0.5f, 0.48f, 0.42f, 1.0f));
    app.world().resource<ChosenBracket>().bracket = Bracket::SoloShuffle;
    app.update();
    EXPECT_TRUE(is_gold(3));
    EXPECT_FALSE(is_gold(1));
    EXPECT_EQ(app.world().get<ui::BorderColor>(buttons[3])->left,
              ui::srgba(0.62f, 0.5f, 0.25f, 1.0f));
    // Once the colours are right, three more frames must write nothing, so the styling may not set
    // the same colours again every frame.
    EXPECT_EQ(ecs::count_idle_writes(app, 3).describe(), "") << "a steady town writes nothing";
}

TEST_F(TopBar, EnteringTheTownOrTheLobbyClearsAJoinAndARefusal) {
    // `SetUp` leaves the app in the town, so going to the lobby first makes both steps real
    // changes of state. Both resources are filled again before each step, so each entry has to
    // clear them itself.
    for (const AppState state : {AppState::Lobby, AppState::Town}) {
        app.world().resource<Joining>().kind = JoinKind::Queue;
        app.world().resource<NotLetIn>().text = "The queue is closed.";
        go(state);
        EXPECT_FALSE(app.world().resource<Joining>().kind.has_value());
        EXPECT_FALSE(app.world().resource<NotLetIn>().text.has_value());
    }
    // The loop ends in the town, where editing is allowed without a match, so the stored place
    // must have followed the last change of state.
    EXPECT_EQ(app.world().resource<Editing>().place, EditPlace::Town);
}

}  // namespace
}  // namespace vornhall::play
