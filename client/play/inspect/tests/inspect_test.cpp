// Inspecting in the whole client against the scripted town over the socket-free outlet, with
// real key presses: the key opens and closes the window, the server's answers and refusals
// (only for the pending unit), answers that don't resolve, the quiet refresh every two seconds
// and what it finds, and leaving the world. Also the comparison that decides rebuilds.

#include "client/play/inspect/inspect.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/inspect/tests/inspect_fixture.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "client/account/tests/support.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "session/requests.hpp"

namespace vornhall::play {
namespace {

/// What the scripted server answers to an inspect request, by unit (none: silence).
struct Answers {
    // Looked up when a request arrives, not when the script is built, so a test may swap or erase
    // an entry midway and the next request gets the new answer. Erasing a unit's entry leaves its
    // request unanswered, which is how a test holds a request pending.
    std::map<std::uint16_t, protocol::ServerMessage> by_unit;
};

// Plays the town with a server whose answers the test holds in `answers`. The Inspecting record
// and the window entities are checked apart, because a window can be rebuilt while its record
// stays the same, or stay while a new request is pending.
class InspectInTown : public ::testing::Test {
protected:
    // Runs while the fixture is being constructed, so before SetUp has put anything into the map.
    // The handler captures the shared pointer by value: it keeps the map alive and sees what SetUp
    // and the tests write later.
    static std::shared_ptr<const scripted::Scenario> scenario(std::shared_ptr<Answers> answers) {
        scripted::ScenarioBuilder b = scripted::town_scenario(scripted::builtin_pack());
        // The position of Inspect among the message alternatives, taken from a real message so
        // that it follows the variant when alternatives move. The handler's std::get relies on it,
        // since that throws for another alternative.
        const std::size_t kind = protocol::ClientMessage{protocol::client::Inspect{}}.index();
        b.reply(kind, [answers](scripted::ScriptRun& run, const protocol::ClientMessage& message) {
            const auto& asked = std::get<protocol::client::Inspect>(message);
            const auto found = answers->by_unit.find(asked.unit);
            if (found != answers->by_unit.end()) {
                run.send(found->second);
            }
        });
        auto built = b.build();
        // Not an ASSERT, which can't be used in a function that returns a value; a failed build is
        // recorded here and yields a null scenario.
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }

    // Unit 2 is the one with a full answer. Units 3 and 4 are refused with true and unit 9 with
    // false, and that flag picks the text: true gives "You can't inspect enemies", false gives
    // "There's no hero there to inspect".
    void SetUp() override {
        const content::Pack& pack = *scripted::builtin_pack();
        bo = test::fitting_hero(pack, "mage", 0);
        answers->by_unit[2] = test::answer_for(2, "Bo", bo, {1620, std::nullopt, 1480, 2011});
        answers->by_unit[3] = protocol::server::InspectRefused{3, true};
        answers->by_unit[4] = protocol::server::InspectRefused{4, true};
        answers->by_unit[9] = protocol::server::InspectRefused{9, false};
        c.app.go(AppState::Lobby);
        ASSERT_TRUE(c.app.settle());
        ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
        ASSERT_TRUE(c.play_until([&] { return session().match.roster.has_value(); }));
        // NOTE: without the looks every icon is missing for good, so a window is built only
        // when its record changes (with them, icons wait for the manifest that never comes).
        c.world().remove_resource<content::visuals::Visuals>();
    }

    /// Presses the inspect key on `unit` (none: no target) and lets the answer arrive.
    void inspect(std::optional<std::uint16_t> unit) {
        c.world().resource<Target>().unit = unit;
        c.tap(input::KeyCode::KeyI);
        c.step();
        c.step();
    }
    /// The units the server was asked about, in order.
    std::vector<std::uint16_t> asked() {
        // The whole history since the client was made, not what came since the last call. Tests
        // therefore compare full lists such as {2, 2}, or note the size beforehand.
        std::vector<std::uint16_t> out;
        for (const protocol::client::Inspect& ask : c.heard<protocol::client::Inspect>()) {
            out.push_back(ask.unit);
        }
        return out;
    }
    Inspecting& inspecting() { return c.world().resource<Inspecting>(); }
    session::GameSession& session() { return *c.world().resource<online::NetState>().session; }
    // Nothing is returned both for a closed window and for a linked build, which has no unit. A
    // test that must tell them apart looks at `shown` itself.
    std::optional<std::uint16_t> shown_unit() {
        if (!inspecting().shown) {
            return std::nullopt;
        }
        const auto* hero = std::get_if<build_subject::Inspected>(&inspecting().shown->subject);
        return hero != nullptr ? std::optional<std::uint16_t>(hero->unit) : std::nullopt;
    }
    // Entities and not a count, because identity tells whether a window was rebuilt: the same
    // entity means it was kept, another one means it was replaced.
    std::vector<ecs::Entity> windows() {
        std::vector<ecs::Entity> out;
        for (ecs::Entity entity : c.world().query<ecs::Entity, ecs::With<InspectWindow>>()) {
            out.push_back(entity);
        }
        return out;
    }
    std::optional<std::string> refusal() { return c.world().resource<CastFeedback>().message; }

    // Must stay declared above `c`: members are initialised in declaration order, and the
    // initialiser of `c` passes this pointer to scenario().
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    protocol::HeroChoice bo;
    online::test::ScriptedClient c{scenario(answers),
                                   [](ecs::App& made) { made.add_plugins(input::InputPlugin{}); }};
};

// Presses the key three times on the same target: the first press asks and opens, the second takes
// away just the menu put in between, and the third closes the window.
TEST_F(InspectInTown, TheKeyOnTheTargetOpensThenClosesTheMenuFirst) {
    inspect(2);
    EXPECT_EQ(asked(), std::vector<std::uint16_t>{2});
    EXPECT_FALSE(inspecting().pending.has_value());
    ASSERT_EQ(shown_unit(), std::optional<std::uint16_t>{2});
    const auto& hero = std::get<build_subject::Inspected>(inspecting().shown->subject);
    EXPECT_EQ(hero.name, "Bo");
    EXPECT_EQ(hero.ratings, (BracketRatings{1620, std::nullopt, 1480, 2011}));
    EXPECT_EQ(inspecting().shown->loadout, bo.loadout);
    EXPECT_NE(inspecting().shown->resolved, nullptr);
    EXPECT_EQ(windows().size(), 1u);
    // The card's spell tooltips describe the shown hero's spells.
    const auto& tips = c.world().resource<TipParts>().slots->inspected;
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->inspected_spell(bo.loadout[0]).has_value());

    inspecting().menu = test::menu_named("Bo");
    inspect(2);
    EXPECT_FALSE(inspecting().menu.has_value()) << "the menu closes first";
    EXPECT_TRUE(inspecting().shown.has_value());
    inspect(2);
    EXPECT_FALSE(inspecting().shown.has_value());
    EXPECT_TRUE(windows().empty());
    // Emptied with the window, or tooltips could go on describing a hero no longer shown.
    EXPECT_EQ(c.world().resource<TipParts>().slots->inspected, nullptr);
    EXPECT_EQ(asked(), std::vector<std::uint16_t>{2}) << "closing asks nothing";
}

TEST_F(InspectInTown, RefusalsTextsAndTargetsThatAreNotShown) {
    inspect(std::nullopt);
    EXPECT_EQ(refusal(), "You have no target");
    EXPECT_TRUE(asked().empty());

    inspect(2);
    const ecs::Entity first = windows().at(0);
    // Another target: a request goes out and the old window stays until the answer.
    answers->by_unit.erase(3);
    c.world().resource<Target>().unit = 3;
    c.tap(input::KeyCode::KeyI);
    c.step();
    EXPECT_EQ(inspecting().pending, std::optional<std::uint16_t>{3});
    EXPECT_EQ(shown_unit(), std::optional<std::uint16_t>{2});
    EXPECT_EQ(windows(), std::vector<ecs::Entity>{first});

    // Asked while 3 is still pending, so 4 takes its place and its refusal is accepted. The window
    // survives because it shows unit 2; a refusal of the shown unit's own refresh does close it.
    inspect(4);
    EXPECT_EQ(refusal(), "You can't inspect enemies");
    EXPECT_EQ(shown_unit(), std::optional<std::uint16_t>{2}) << "a refusal for another unit";
    EXPECT_EQ(windows(), std::vector<ecs::Entity>{first});

    inspect(9);
    EXPECT_EQ(refusal(), "There's no hero there to inspect");
    EXPECT_EQ(asked(), (std::vector<std::uint16_t>{2, 3, 4, 9}));

    // A linked build is replaced by a request for the target.
    inspecting().shown->subject = build_subject::Linked{"Cy"};
    inspect(2);
    EXPECT_EQ(asked().back(), 2);
    EXPECT_EQ(shown_unit(), std::optional<std::uint16_t>{2});

    // Without a session nothing is sent and nothing pends.
    inspecting().shown.reset();
    c.world().resource<online::NetState>().session.reset();
    c.world().resource<Target>().unit = 2;
    c.tap(input::KeyCode::KeyI);
    EXPECT_FALSE(inspecting().pending.has_value());
}

TEST_F(InspectInTown, AnswersThatDontResolveWarnAndKeepTheWindow) {
    inspect(2);
    const ecs::Entity window = windows().at(0);
    const content::Pack& pack = *scripted::builtin_pack();
    const protocol::HeroChoice priest = test::fitting_hero(pack, "priest", 0);
    protocol::Inspected other_class = test::answer_for(2, "Bo", bo);
    other_class.class_id = priest.class_id;
    protocol::Inspected unknown_class = test::answer_for(2, "Bo", bo);
    unknown_class.class_id = 200;
    // Dropping the build leaves the class id as the one thing wrong; the mage build would
    // otherwise clash with it as in the case above.
    unknown_class.build.reset();
    protocol::Inspected unknown_spell = test::answer_for(2, "Bo", bo);
    unknown_spell.build.reset();
    unknown_spell.loadout.push_back(60000);
    protocol::Inspected bad_talent = test::answer_for(2, "Bo", bo);
    bad_talent.build->talents[1] = 3;
    for (const protocol::Inspected& answer :
         {other_class, unknown_class, unknown_spell, bad_talent}) {
        account::testing::LogCapture log;
        answers->by_unit[2] = answer;
        // NOTE: an answer is taken only for the pending unit, so ask as the key would.
        session::request_inspect(session(), 2);
        // Set by hand because the key on unit 2, which is already shown, would close the window
        // instead of asking.
        inspecting().pending = 2;
        c.step();
        c.step();
        c.step();
        EXPECT_FALSE(inspecting().pending.has_value());
        EXPECT_EQ(shown_unit(), std::optional<std::uint16_t>{2});
        // The unit would read 2 even if a bad answer had been taken, so in the first two cases it
        // is the class that would give away a replaced record.
        EXPECT_EQ(inspecting().shown->class_id, bo.class_id) << "the window keeps what it showed";
        const std::string logged = log.text();
        const std::string warning = "an inspected hero's build doesn't resolve";
        ASSERT_NE(logged.find(warning), std::string::npos);
        // The first and the last occurrence coincide, so there is exactly one; the log is captured
        // afresh for each answer.
        EXPECT_EQ(logged.find(warning), logged.rfind(warning)) << "warned once";
    }
    EXPECT_EQ(windows(), std::vector<ecs::Entity>{window});
}

TEST_F(InspectInTown, AnswersForOtherUnitsAreIgnored) {
    // A build that fits its class, so that the answer isn't turned away for failing to resolve but
    // because nothing was pending.
    answers->by_unit[3] =
        test::answer_for(3, "Cleric", test::fitting_hero(*scripted::builtin_pack(), "priest", 0));
    session::request_inspect(session(), 3);
    c.step();
    c.step();
    c.step();
    EXPECT_FALSE(inspecting().shown.has_value()) << "nothing was pending";
    inspect(2);
    EXPECT_EQ(shown_unit(), std::optional<std::uint16_t>{2});
}

TEST_F(InspectInTown, TheRefreshIsQuietAndRebuildsOnlyForChanges) {
    inspect(2);
    const ecs::Entity first = windows().at(0);
    // Two seconds of frames (1/60 s each) bring one quiet request; the same answer builds
    // nothing new.
    for (int i = 0; i < 124; ++i) {
        c.step();
    }
    EXPECT_EQ(asked(), (std::vector<std::uint16_t>{2, 2}));
    EXPECT_EQ(windows(), std::vector<ecs::Entity>{first}) << "an identical answer: no rebuild";

    answers->by_unit[2] = test::answer_for(2, "Bo", bo, {1700, std::nullopt, 1480, 2011});
    ASSERT_TRUE(c.play_until([&] { return asked().size() == 3; }, 130));
    c.step();
    c.step();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_NE(windows()[0], first) << "a changed rating rebuilds";

    // Whatever text is there already is kept for comparison, since a quiet refusal must leave it
    // untouched, not empty.
    const std::optional<std::string> before = refusal();
    answers->by_unit[2] = protocol::server::InspectRefused{2, true};
    ASSERT_TRUE(c.play_until([&] { return !inspecting().shown.has_value(); }, 130));
    EXPECT_EQ(refusal(), before) << "a refresh's refusal shows no text";
    c.step();
    EXPECT_TRUE(windows().empty());
}

TEST_F(InspectInTown, AHeroGoneFromTheRosterClosesTheWindowWithoutARequest) {
    struct Case {
        const char* what;
        void (*change)(protocol::RosterEntry&, std::vector<protocol::RosterEntry>&);
    };
    const Case cases[] = {
        {"gone", [](protocol::RosterEntry&, std::vector<protocol::RosterEntry>& units) {
             std::erase_if(units, [](const protocol::RosterEntry& e) { return e.unit == 2; });
         }},
        {"no hero", [](protocol::RosterEntry& entry, std::vector<protocol::RosterEntry>&) {
             entry.class_id.reset();
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        inspect(2);
        ASSERT_TRUE(inspecting().shown.has_value());
        const std::size_t asked_before = asked().size();
        // A copy, put back at the end of the round so that the next case starts with unit 2
        // present and with its class.
        std::vector<protocol::RosterEntry> kept = session().match.roster->units;
        std::vector<protocol::RosterEntry>& units = session().match.roster->units;
        auto entry = std::find_if(units.begin(), units.end(),
                                  [](const protocol::RosterEntry& e) { return e.unit == 2; });
        ASSERT_NE(entry, units.end());
        // Erasing may leave `entry` invalid, so it isn't touched after this.
        test.change(*entry, units);
        c.step();
        EXPECT_FALSE(inspecting().shown.has_value());
        // 150 frames are two and a half seconds, longer than the refresh interval, so a refresh
        // that still ran would be heard.
        for (int i = 0; i < 150; ++i) {
            c.step();
        }
        EXPECT_EQ(asked().size(), asked_before);
        session().match.roster->units = kept;
    }
}

TEST_F(InspectInTown, AWindowWhoseIconsAreOnTheirWayIsBuiltEachFrame) {
    // Puts back the looks that SetUp removed. With them an icon can still be on its way, so the
    // window doesn't count as finished and is replaced each frame, one window at a time.
    c.world().insert_resource(
        load_visuals(content::builtin_visuals_text(), *scripted::builtin_pack()));
    inspect(2);
    const ecs::Entity first = windows().at(0);
    c.step();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_NE(windows()[0], first) << "the manifest never comes, so the icons are still waiting";
}

TEST_F(InspectInTown, LeavingTheWorldResetsInspecting) {
    inspect(2);
    inspecting().menu = test::menu_named("Bo");
    // No request was sent for 3, so no answer can clear it; if it is gone at the end, leaving the
    // world did it.
    inspecting().pending = 3;
    c.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    c.step();
    c.step();
    EXPECT_FALSE(inspecting().shown.has_value());
    EXPECT_FALSE(inspecting().menu.has_value());
    EXPECT_FALSE(inspecting().pending.has_value());
    EXPECT_TRUE(windows().empty());
}

TEST(SameInspectSubject, EveryComparedFieldCounts) {
    const content::Pack& pack = *scripted::builtin_pack();
    const protocol::HeroChoice hero = test::fitting_hero(pack, "mage", 0);
    const ShownBuild base =
        test::shown_for(pack, hero, build_subject::Inspected{"Bo", Title{"the Bold", {1, 2, 3}},
                                                             {1500, std::nullopt, 1600, 1700}, 2});
    struct Case {
        const char* what;
        void (*change)(ShownBuild&);
        bool same;
    };
    using build_subject::Inspected;
    // Each row after the first changes one thing in a copy of the same base, so a wrong result
    // points at that field. `resolved` is the one that must not count: two records with equal
    // fields are the same subject whatever that pointer holds.
    const Case cases[] = {
        {"a copy", [](ShownBuild&) {}, true},
        {"another resolved build", [](ShownBuild& b) { b.resolved.reset(); }, true},
        {"linked", [](ShownBuild& b) { b.subject = build_subject::Linked{}; }, false},
        {"unit", [](ShownBuild& b) { std::get<Inspected>(b.subject).unit = 3; }, false},
        {"name", [](ShownBuild& b) { std::get<Inspected>(b.subject).name = "Bob"; }, false},
        {"no title", [](ShownBuild& b) { std::get<Inspected>(b.subject).title.reset(); }, false},
        {"title text", [](ShownBuild& b) { std::get<Inspected>(b.subject).title->text = "x"; },
         false},
        {"title colour",
         [](ShownBuild& b) { std::get<Inspected>(b.subject).title->colour[2] = 4; }, false},
        {"a rating", [](ShownBuild& b) { std::get<Inspected>(b.subject).ratings[3] = 1701; },
         false},
        {"a rating gone",
         [](ShownBuild& b) { std::get<Inspected>(b.subject).ratings[0].reset(); }, false},
        {"class", [](ShownBuild& b) { b.class_id += 1; }, false},
        {"no build", [](ShownBuild& b) { b.build.reset(); }, false},
        {"spec", [](ShownBuild& b) { b.build->spec += 1; }, false},
        {"talent", [](ShownBuild& b) { b.build->talents[4] = 2; }, false},
        {"utility", [](ShownBuild& b) { b.build->utilities[1] += 1; }, false},
        {"build class", [](ShownBuild& b) { b.build->class_id += 1; }, false},
        {"opener", [](ShownBuild& b) { b.build->opener = 7; }, false},
        {"bar order", [](ShownBuild& b) { std::swap(b.loadout[0], b.loadout[1]); }, false},
        {"bar length", [](ShownBuild& b) { b.loadout.pop_back(); }, false},
    };
    for (const Case& test : cases) {
        ShownBuild changed = base;
        test.change(changed);
        // Tried in both directions, since the comparison must not depend on which record comes
        // first.
        EXPECT_EQ(same_inspect_subject(base, changed), test.same) << test.what;
        EXPECT_EQ(same_inspect_subject(changed, base), test.same) << test.what;
    }
    // For a linked build the name counts both by being there and by its text.
    ShownBuild linked = base;
    linked.subject = build_subject::Linked{};
    ShownBuild linked_by = base;
    linked_by.subject = build_subject::Linked{"Cy"};
    EXPECT_TRUE(same_inspect_subject(linked, linked));
    EXPECT_FALSE(same_inspect_subject(linked, linked_by));
    ShownBuild linked_by_other = linked_by;
    linked_by_other.subject = build_subject::Linked{"Cyd"};
    EXPECT_FALSE(same_inspect_subject(linked_by, linked_by_other));
}

// The result tells whether a layer was closed. A lone pending request gives false, yet it is
// dropped.
TEST(CloseTopInspectLayer, MenuThenWindowAndAPendingRequestIsNoLayer) {
    Inspecting state;
    state.pending = 4;
    EXPECT_FALSE(close_top_inspect_layer(state));
    EXPECT_FALSE(state.pending.has_value()) << "dropped all the same";

    state.menu = test::menu_named("Bo");
    state.shown = test::linked_record();
    state.pending = 4;
    EXPECT_TRUE(close_top_inspect_layer(state));
    EXPECT_FALSE(state.menu.has_value());
    EXPECT_TRUE(state.shown.has_value());
    EXPECT_EQ(state.pending, std::optional<std::uint16_t>{4}) << "the menu is its own layer";
    EXPECT_TRUE(close_top_inspect_layer(state));
    EXPECT_FALSE(state.shown.has_value());
    // Goes with the window, or the late answer would open it again.
    EXPECT_FALSE(state.pending.has_value());
    EXPECT_FALSE(close_top_inspect_layer(state));

    state.menu = test::menu_named("Bo");
    state.shown = test::linked_record();
    state.pending = 4;
    close_inspect_window(state);
    EXPECT_FALSE(state.menu || state.shown || state.pending) << "the close button closes all";
}

}  // namespace
}  // namespace vornhall::play
