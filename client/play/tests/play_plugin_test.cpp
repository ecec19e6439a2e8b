/*
 * Builds the whole play plugin on the minimal engine plugins and checks how its parts fit
 * together: which phases run in which state, the order of features and systems, the shared
 * content, and what is reset or despawned on a state change. Most tests go through build, then
 * request a state and update the app, since a request is only carried out by the next update. Two
 * lifetimes run through the tests: that of one AppState, and that of InWorld, which exists during
 * Town and Match and is torn down even when going from one to the other.
 */
#include "client/play/play_plugin.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/effects/decals.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/fish_content.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {
namespace {
namespace play_plugin_test {

using namespace ecs;

/// Which phases ran this frame, in order.
struct PhaseLog {
    std::vector<std::string> ran;
};

// These three systems only record that their phase ran; the set each is placed in by build decides
// when.
void log_input(ResMut<PhaseLog> log) { log->ran.push_back("Input"); }
void log_session(ResMut<PhaseLog> log) { log->ran.push_back("Session"); }
void log_present(ResMut<PhaseLog> log) { log->ran.push_back("Present"); }

/// Marks scoped test entities.
struct Probe {};

// The launch options go in before PlayPlugin, so that they are there when the plugin is built.
// Passing std::nullopt leaves the resource out altogether, which is a case of its own.
void build(App& app, std::optional<base::LaunchOptions> options = base::LaunchOptions{}) {
    app.add_plugins(MinimalPlugins{});
    if (options) {
        app.insert_resource(*options);
    }
    // The loggers are added as Present, Input, Session on purpose out of phase order, so the order
    // that the tests see comes from the sets and not from the order of adding.
    app.add_plugins(PlayPlugin{})
        .init_resource<PhaseLog>()
        .add_systems(Update, system(log_present).in_set(PlaySet::Present))
        .add_systems(Update, system(log_input).in_set(PlaySet::Input))
        .add_systems(Update, system(log_session).in_set(PlaySet::Session));
}

// This only stores the wish. Until the next update the old state holds, and a second request
// before then replaces the first.
void request(App& app, AppState state) { app.world().resource<NextState<AppState>>().set(state); }

// The log is emptied first, so the result holds this one update's phases and nothing older.
std::vector<std::string> frame(App& app) {
    app.world().resource<PhaseLog>().ran.clear();
    app.update();
    return app.world().resource<PhaseLog>().ran;
}

TEST(PlayPlugin, PhasesRunByState) {
    App app;
    build(app);
    // The sign-in screen runs none of the three phases.
    EXPECT_TRUE(frame(app).empty());
    EXPECT_EQ(app.world().resource<State<AppState>>().get(), AppState::SignIn);
    request(app, AppState::Lobby);
    // The lobby handles the session but has no world to steer or draw, so Input and Present stay
    // off.
    EXPECT_EQ(frame(app), (std::vector<std::string>{"Session"}));
    for (AppState world : {AppState::Town, AppState::Match}) {
        request(app, world);
        EXPECT_EQ(frame(app), (std::vector<std::string>{"Input", "Session", "Present"}));
    }
}

TEST(PlayPlugin, AddsEveryFeatureOnceInItsOrder) {
    App app;
    build(app);
    // The tooltips' sources and the session's part of them follow the tooltips; the rest is
    // the game's fixed list.
    const std::vector<std::string_view> features{
        "KitPlugin",          "NetPlugin",        "InputPlugin",
        "HudPlugin",          "ScenePlugin",      "SceneryPlugin",
        "EffectsPlugin",      "SpellLightPlugin", "FramesPlugin",
        "HotbarPlugin",       "GroundPlugin",     "PlatesPlugin",
        "OffscreenPlugin",    "TelegraphPlugin",  "TrailsPlugin",
        "WeaponTrailsPlugin", "NovaPlugin",       "ConePlugin",
        "BonesPlugin",        "BeamPlugin",       "ScoreboardPlugin",
        "LeaveShufflePlugin", "CollisionPlugin",  "OcclusionPlugin",
        "OutlinePlugin",      "PosturePlugin",    "SpiritPlugin",
        "RainPlugin",         "ControlPlugin",    "CombatTextPlugin",
        "FeedbackPlugin",     "SettingsPlugin",   "MenuPlugin",
        "OrbitPlugin",        "DeathPlugin",      "GradePlugin",
        "GhostPlugin",        "SoundPlugin",      "StealthPlugin",
        "TooltipPlugin",      "TipSourcesPlugin", "SessionTipsPlugin",
        "ChatPlugin",         "MeterPlugin",      "LayoutPlugin",
        "LobbyPlugin",        "SignInPlugin",     "WarmUpPlugin",
        "ReadyPlugin",        "InspectPlugin",    "StandsPlugin",
        "ReplayPlugin",       "CrowdPlugin",      "FloorsPlugin",
        "WatchedBarPlugin",   "ChatMenuPlugin",   "ModerationPlugin",
        "CalloutsPlugin",     "EmotePlugin",      "OwnPetsPlugin",
        "FishingPlugin",      "HoverPlugin",      "AppearPlugin",
        "ToastPlugin",        "ButtonPlugin",     "SkinPlugin",
        "WindowPlugin",       "ScrollbarPlugin",  "CastBarPlugin",
        "FlinchPlugin",       "BitePlugin",       "DomePlugin",
        "RecapPlugin",        "AttentionPlugin",  "InterfaceSoundsPlugin",
        "PropSoundsPlugin"};
    // The whole lists are compared, so a feature that is missing, added, doubled or moved fails
    // here. A new feature needs its name put in the list at the place where PlayPlugin adds it.
    EXPECT_EQ(app.plugins_added_by<PlayPlugin>(), features);
}

TEST(PlayPlugin, AltEnterIsSeenBeforeTheWindowKeysTakeEnter) {
    App app;
    build(app);
    // Systems are looked up by name, so renaming one of them means changing the name here as well.
    const std::vector<std::string> order = app.schedule_order(Update);
    const auto toggle = std::ranges::find(order, "toggle_full_screen");
    const auto window_keys = std::ranges::find(order, "window_keys");
    // Both must be found before they are compared: a missing window_keys would be order.end(), and
    // any found toggle would pass as lying before it.
    ASSERT_NE(toggle, order.end());
    ASSERT_NE(window_keys, order.end());
    EXPECT_LT(toggle, window_keys);
}

TEST(PlayPlugin, SyncsTheSettingsWithTheAccount) {
    App app;
    build(app);
    EXPECT_TRUE(app.world().has_resource<Sync>());
    const std::vector<std::string> order = app.schedule_order(Update);
    // `last` moves along with each system found, so every name must come after the one before it.
    // Other systems may stand in between. The comparison allows equality because the first name
    // may sit at the very start, where `last` begins.
    auto last = order.begin();
    for (const char* name : {"load_account_settings", "hand_synced_hero_to_roster",
                             "schedule_settings_save", "save_account_settings"}) {
        const auto found = std::ranges::find(order, name);
        ASSERT_NE(found, order.end()) << name;
        EXPECT_GE(found, last) << name;
        last = found;
    }
}

TEST(PlayPlugin, SharesTheBuiltInContentAsOnePack) {
    App app;
    build(app);
    const Content& content = app.world().resource<Content>();
    ASSERT_NE(content.pack, nullptr);
    EXPECT_EQ(content.pack->classes.size(), 10u);
    EXPECT_NE(content.pack->content_hash, 0u);

    // The game connection reads the same pack: its hash, arenas and class names in order.
    const online::NetContent& net = app.world().resource<online::NetContent>();
    // Checked before the lines below follow the pointer.
    ASSERT_NE(net.session, nullptr);
    EXPECT_EQ(net.session->content_hash, content.pack->content_hash);
    EXPECT_EQ(net.session->arenas.size(), content.pack->maps.size());
    ASSERT_EQ(net.class_names.size(), content.pack->classes.size());
    // A name's place in the list must be the class's index in the pack: the name at 3 has to look
    // up as class 3. A list in another order would have the right size and still name the wrong
    // classes.
    for (std::size_t i = 0; i < net.class_names.size(); ++i) {
        EXPECT_EQ(content::find_class_by_name(*content.pack, net.class_names[i]), i);
    }
}

TEST(PlayPlugin, HoldsTheSpellVisualsFromTheFirstFrame) {
    App app;
    build(app);
    const auto* visuals = app.world().get_resource<content::visuals::Visuals>();
    ASSERT_NE(visuals, nullptr);
    // Resolved against the one shared pack: every fish's well-fed aura shows the fish's icon.
    const content::Pack& pack = *app.world().resource<Content>().pack;
    // The fish text is read again here to learn an id and an icon to look for. The first fish
    // stands for the rest, so the list must not be empty.
    const auto fish = content::fishing::read_fish_file(content::fishing::builtin_fish_text());
    ASSERT_TRUE(fish);
    // With an id of "x" and an icon of "y", the aura sought is "zizor.well_fed_x" and its icon
    // path "wow/interface/icons/y.blp".
    const content::fishing::Fish& first = fish->fish.front();
    const std::optional<content::AuraId> aura =
        content::find_aura_by_name(pack, "zizor.well_fed_" + first.id);
    ASSERT_TRUE(aura);
    const content::visuals::AuraVisuals* look = content::visuals::aura_visuals(*visuals, *aura);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->icon, "wow/interface/icons/" + first.icon + ".blp");

    // The built-in looks, not the plain record: the frostbolt flies as its missile.
    const std::optional<content::SpellId> frostbolt =
        content::find_spell_id(pack, "mage.frostbolt");
    ASSERT_TRUE(frostbolt);
    const content::visuals::SpellLook* bolt = content::visuals::spell_visuals(*visuals, *frostbolt);
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->missile);
}

TEST(PlayPlugin, BrokenVisualsAreLoggedOnceAndLookPlain) {
    const content::Pack pack = content::assemble_builtin_content().value();
    // Capturing starts after the content is assembled, so only what load_visuals logs is counted.
    LogCapture log;
    // The outer pair of parentheses belongs to the raw string literal; the text handed over begins
    // with "(walk_pace". The pace of 9.0 lies above the upper limit of 4.
    const content::visuals::Visuals plain =
        load_visuals(R"((walk_pace: {"shaman.mdx": 9.0}))", pack);
    // One bad value drops the whole record, not just that entry: the result equals a default one,
    // and no exception reaches the caller.
    EXPECT_EQ(plain, content::visuals::Visuals{});
    EXPECT_EQ(log.count("error play: the spell visuals are invalid; spells will look plain: "
                        "invalid shaman.mdx's walk pace: must be 0.25 to 4\n"),
              1);

    const content::visuals::Visuals paced =
        load_visuals(R"((walk_pace: {"shaman.mdx": 1.1}))", pack);
    // 1.1 lies within 0.25 to 4, so it is kept as given.
    EXPECT_EQ(content::visuals::walk_pace_of(paced, "shaman.mdx"), 1.1f);
    // The count is still 1 from the broken text, so the valid one has logged nothing about
    // visuals.
    EXPECT_EQ(log.count("spell visuals"), 1);
}

TEST(PlayPlugin, StartValueFollowsAutoplay) {
    base::LaunchOptions autoplay;
    // Having a value is what counts for the start: the app then begins in the lobby instead of at
    // sign-in.
    autoplay.autoplay = 30.0f;
    App with_autoplay;
    build(with_autoplay, autoplay);
    with_autoplay.update();
    EXPECT_EQ(with_autoplay.world().resource<State<AppState>>().get(), AppState::Lobby);

    App without_options;
    // Without the LaunchOptions resource the plugin must still build and start at sign-in.
    build(without_options, std::nullopt);
    without_options.update();
    EXPECT_EQ(without_options.world().resource<State<AppState>>().get(), AppState::SignIn);
}

TEST(PlayPlugin, LeavingTheWorldResetsTheSharedResources) {
    App app;
    // build is not used here, because the two resources have to be in place before PlayPlugin is
    // added.
    app.add_plugins(MinimalPlugins{})
        .insert_resource(Target{7})
        .insert_resource(MatchMap{3})
        .add_plugins(PlayPlugin{});
    // NOTE: values inserted before the build survive it.
    EXPECT_EQ(app.world().resource<Target>().unit, 7);
    app.update();
    request(app, AppState::Town);
    app.update();
    // These are set while in Town, so that there is something to clear when the world is left.
    app.world().resource<Focus>().unit = 2;
    app.world().resource<UnitEntities>().units[4] = app.world().spawn_empty();
    // Town to Match leaves the world and enters it anew, so this switch must clear the shared
    // resources just as going to the lobby would.
    request(app, AppState::Match);
    app.update();
    EXPECT_EQ(app.world().resource<Target>(), Target{});
    EXPECT_EQ(app.world().resource<Focus>(), Focus{});
    EXPECT_TRUE(app.world().resource<UnitEntities>().units.empty());
    // The reset value is the sentinel for no map, not index 0, which would be a real map.
    EXPECT_EQ(app.world().resource<MatchMap>().index, MatchMap::none);
}

TEST(PlayPlugin, StateTransitionsDespawnTheirScopes) {
    App app;
    build(app);
    app.update();
    request(app, AppState::Town);
    app.update();
    World& world = app.world();
    // One entity is bound to the Town state and the other to being in the world at all. Going to
    // Match ends both, the second because the world is torn down between the two states.
    Entity town = world.spawn(Probe{}, DespawnOnExit<AppState>{AppState::Town});
    Entity in_world = world.spawn(Probe{}, DespawnOnExit<InWorld>{InWorld{}});
    request(app, AppState::Match);
    app.update();
    EXPECT_FALSE(world.is_alive(town));
    EXPECT_FALSE(world.is_alive(in_world));
    // The InWorld state is there again after the switch, since Match is in the world as well.
    EXPECT_TRUE(world.get_resource<State<InWorld>>() != nullptr);

    request(app, AppState::Lobby);
    app.update();
    Entity lobby = world.spawn(Probe{}, DespawnOnExit<AppState>{AppState::Lobby});
    // Outside the world the state's resource is absent rather than holding some other value, so
    // code that may run in the lobby has to allow for null.
    EXPECT_TRUE(world.get_resource<State<InWorld>>() == nullptr);
    // Asking for the state already held counts as leaving and entering it, so what is bound to it
    // is despawned.
    request(app, AppState::Lobby);
    app.update();
    EXPECT_FALSE(world.is_alive(lobby));

    request(app, AppState::Town);
    request(app, AppState::SignIn);
    app.update();
    EXPECT_EQ(world.resource<State<AppState>>().get(), AppState::SignIn);
}

TEST(PlayPlugin, OneShotModelsEndWithTheScreenOrWorldTheyWereMadeIn) {
    App app;
    build(app);
    app.update();
    World& world = app.world();
    // No update runs between the spawn and the check: the scope is attached as soon as the
    // component is added.
    const Entity signing_in = world.spawn(wc3::OneShot{});
    ASSERT_TRUE(world.has<DespawnOnExit<AppState>>(signing_in));
    EXPECT_EQ(world.get<DespawnOnExit<AppState>>(signing_in)->value, AppState::SignIn);

    request(app, AppState::Lobby);
    app.update();
    EXPECT_FALSE(world.is_alive(signing_in));
    const Entity in_lobby = world.spawn(wc3::OneShot{});
    EXPECT_EQ(world.get<DespawnOnExit<AppState>>(in_lobby)->value, AppState::Lobby);
    EXPECT_FALSE(world.has<DespawnOnExit<InWorld>>(in_lobby));

    request(app, AppState::Town);
    app.update();
    EXPECT_FALSE(world.is_alive(in_lobby));
    // Adding the component to an entity that already exists must attach the scope just as spawning
    // with it does.
    const Entity in_town = world.spawn(Probe{});
    world.insert(in_town, wc3::OneShot{});
    // In the world the model gets the world's scope instead of the state's, so it carries one of
    // the two and never both here.
    EXPECT_TRUE(world.has<DespawnOnExit<InWorld>>(in_town));
    EXPECT_FALSE(world.has<DespawnOnExit<AppState>>(in_town));

    request(app, AppState::Match);
    app.update();
    EXPECT_FALSE(world.is_alive(in_town)) << "the world is left between town and match too";
    const Entity in_match = world.spawn(wc3::OneShot{});
    // An update without a state change must leave the model alive; only the transition after it
    // ends it.
    app.update();
    EXPECT_TRUE(world.is_alive(in_match));
    request(app, AppState::Lobby);
    app.update();
    EXPECT_FALSE(world.is_alive(in_match));
}

TEST(PlayPlugin, EventDecalsEndWithTheScreenOrWorldTheyWereMadeIn) {
    App app;
    build(app);
    request(app, AppState::Lobby);
    app.update();
    World& world = app.world();
    // Decals follow the same rule as one-shot models: the state's scope in the lobby, the world's
    // scope in a match.
    const Entity in_lobby = world.spawn(wc3::Decal{});
    EXPECT_EQ(world.get<DespawnOnExit<AppState>>(in_lobby)->value, AppState::Lobby);

    request(app, AppState::Match);
    app.update();
    EXPECT_FALSE(world.is_alive(in_lobby)) << "leaving the lobby ends it";
    const Entity in_match = world.spawn(wc3::Decal{});
    // Spawned next to the decal to show that leaving the world ends both kinds in the same
    // transition.
    const Entity one_shot = world.spawn(wc3::OneShot{});
    EXPECT_TRUE(world.has<DespawnOnExit<InWorld>>(in_match));
    EXPECT_FALSE(world.has<DespawnOnExit<AppState>>(in_match));
    app.update();
    EXPECT_TRUE(world.is_alive(in_match));
    request(app, AppState::Lobby);
    app.update();
    EXPECT_FALSE(world.is_alive(in_match)) << "leaving the world ends it";
    EXPECT_FALSE(world.is_alive(one_shot));
}

/// Which state hooks ran, in order.
struct HookLog {
    std::vector<std::string> ran;
};

TEST(PlayPlugin, TransitionsRunTheirLeavingAndEnteringSteps) {
    App app;
    build(app);
    app.init_resource<HookLog>();
    // Each hook writes its own text to the log. The text is captured by copy because the system
    // outlives this call, and it also names the system, as the same lambda serves for all the
    // hooks.
    auto hook = [&](auto schedule, std::string text) {
        app.add_systems(schedule, system([text](ResMut<HookLog> log) {
                                      log->ran.push_back(text);
                                  }).named(text));
    };
    for (auto [state, name] : {std::pair{AppState::SignIn, "SignIn"},
                               {AppState::Lobby, "Lobby"},
                               {AppState::Town, "Town"},
                               {AppState::Match, "Match"}}) {
        hook(OnEnter{state}, std::string("enter ") + name);
        hook(OnExit{state}, std::string("exit ") + name);
    }
    hook(OnEnter{InWorld{}}, "enter InWorld");
    hook(OnExit{InWorld{}}, "exit InWorld");
    // Runs one update, with a request before it if a state is given, and returns the hooks that
    // ran. Clearing the log does not touch a request made earlier.
    auto steps = [&](std::optional<AppState> next) {
        app.world().resource<HookLog>().ran.clear();
        if (next) {
            request(app, *next);
        }
        app.update();
        std::vector<std::string> ran = app.world().resource<HookLog>().ran;
        // Sorted, so the expectations fix which hooks ran and how often, but not their order
        // within the transition.
        std::sort(ran.begin(), ran.end());
        return ran;
    };
    using Steps = std::vector<std::string>;
    // The first update enters the starting state, with nothing to leave before it.
    EXPECT_EQ(steps(std::nullopt), (Steps{"enter SignIn"}));
    EXPECT_EQ(steps(AppState::Lobby), (Steps{"enter Lobby", "exit SignIn"}));
    // The same value again leaves and enters the lobby; no world is touched.
    EXPECT_EQ(steps(AppState::Lobby), (Steps{"enter Lobby", "exit Lobby"}));
    EXPECT_EQ(steps(AppState::Town), (Steps{"enter InWorld", "enter Town", "exit Lobby"}));
    // Town to Match tears the world down and builds it again.
    EXPECT_EQ(steps(AppState::Match),
              (Steps{"enter InWorld", "enter Match", "exit InWorld", "exit Town"}));
    // Match to Match rebuilds the world too, so one match can follow another without anything
    // bound to the old world staying.
    EXPECT_EQ(steps(AppState::Match),
              (Steps{"enter InWorld", "enter Match", "exit InWorld", "exit Match"}));
    EXPECT_EQ(steps(AppState::Lobby), (Steps{"enter Lobby", "exit InWorld", "exit Match"}));
    // Two requests in one frame: only the later one counts.
    request(app, AppState::Town);
    // Town was requested just above, yet neither its hooks nor those of InWorld run: a replaced
    // request leaves no trace.
    EXPECT_EQ(steps(AppState::SignIn), (Steps{"enter SignIn", "exit Lobby"}));
    EXPECT_TRUE(steps(std::nullopt).empty());
}

// Wraps a map index in the event that the session reports when a world is entered.
online::ServerEvent world_entry(std::uint8_t map) {
    protocol::server::EnterWorld entry;
    entry.map.value = map;
    return online::ServerEvent{
        session::SessionEvent{session::event_kind::world_entered, protocol::ServerMessage{entry}}};
}

TEST(PlayPlugin, WorldEntriesSetTheMatchMapAndTheLastOneWins) {
    App app;
    build(app);
    request(app, AppState::Lobby);
    app.update();
    auto& events = app.world().resource<Messages<online::ServerEvent>>();
    // Four events reach one frame. The entries carry maps 4 and then 2, so 2 must remain. The
    // welcome holds another message and the closing holds a string instead of a message, so the
    // reader has to tell them apart before taking a map.
    events.write(world_entry(4));
    events.write(online::ServerEvent{session::SessionEvent{
        session::event_kind::welcome, protocol::ServerMessage{protocol::server::Welcome{}}}});
    events.write(world_entry(2));
    events.write(online::ServerEvent{
        session::SessionEvent{session::event_kind::closed, std::string("gone")}});
    app.update();
    EXPECT_EQ(app.world().resource<MatchMap>().index, 2);

    // On the sign-in screen the Session phase does not run: nothing is taken.
    request(app, AppState::SignIn);
    app.update();
    app.world().resource<Messages<online::ServerEvent>>().write(world_entry(7));
    app.update();
    // Still 2: the entry for map 7 was not read, and going from the lobby to sign-in leaves no
    // world, so the index was not reset either.
    EXPECT_EQ(app.world().resource<MatchMap>().index, 2);
}

}  // namespace play_plugin_test
}  // namespace
}  // namespace vornhall::play
