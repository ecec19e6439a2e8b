// The heroes panel of the lobby screen in the whole headless client with its interface laid
// out and picked: the rows and their lights, the card, the title picker, the fold, the
// "Spells & Talents" labels and key, the error lines, and idle frames that write nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/menu/menu.hpp"
#include "client/settings/key_bindings.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/menu_state.hpp"
#include "content/pack/build.hpp"

namespace vornhall::play {
namespace {

// Runs the client in the town with a hand-made roster. Tests change resources or click entities,
// run a frame or two, and then read the components the roster's systems wrote.
class HeroPanel : public ::testing::Test {
protected:
    void SetUp() override {
        s.enter_town();
        s.frames(2);
    }

    /// Shows these heroes with `selected` selected and runs two frames.
    void show(std::vector<account::Character> heroes, std::optional<std::string> selected) {
        // The new `Roster` has no pending fetch, so `poll_heroes` returns early and neither the
        // kept hero nor the first one replaces `selected`. Any command, error or open sheet from
        // an earlier step goes too.
        Roster roster;
        roster.heroes = std::move(heroes);
        roster.selected = std::move(selected);
        world().insert_resource(std::move(roster));
        s.frames(2);
    }
    [[nodiscard]] ecs::World& world() { return s.world(); }
    [[nodiscard]] Roster& roster() { return world().resource<Roster>(); }
    [[nodiscard]] const content::Pack& pack() { return *world().resource<Content>().pack; }

    /// The rows under the list, in order.
    std::vector<ecs::Entity> rows() {
        // A list without a `Children` component counts as having no rows, which is how the empty
        // roster is checked.
        std::vector<ecs::Entity> out;
        if (const auto* children = world().get<ecs::Children>(s.first<List>())) {
            out.assign(children->begin(), children->end());
        }
        return out;
    }
    /// The row child with `Marker`.
    template <class Marker>
    ecs::Entity part_of(ecs::Entity row) {
        const auto* children = world().get<ecs::Children>(row);
        // `EXPECT_NE` notes the failure but carries on, and `ASSERT_NE` can't be used in a
        // function that returns a value, so the null case needs its own return.
        EXPECT_NE(children, nullptr) << "a row without children";
        if (children == nullptr) {
            return ecs::Entity::null();
        }
        for (ecs::Entity child : *children) {
            if (world().get<Marker>(child) != nullptr) {
                return child;
            }
        }
        return ecs::Entity::null();
    }
    bool is_lit(ecs::Entity row) {
        const auto* light = world().get<transform::Visibility>(part_of<RowLight>(row));
        EXPECT_NE(light, nullptr) << "a row without its light";
        // `light_selected_row` writes `Inherited` for a lit row and `Hidden` for the others, so
        // the mode alone tells them apart.
        return light != nullptr && light->mode == transform::Visibility::Mode::Inherited;
    }
    ui::Color portrait_edge(ecs::Entity row) {
        const auto* edge = world().get<ui::BorderColor>(part_of<RowPortrait>(row));
        EXPECT_NE(edge, nullptr) << "a row without its portrait";
        // The border is set with `BorderColor::all`, so the left side stands for all four.
        return edge != nullptr ? edge->left : ui::Color{};
    }
    /// Every text shown below `root`, depth first.
    std::vector<std::string> texts_below(ecs::Entity root) {
        // A node's own text comes before those of its children, so the result reads in display
        // order and can be compared with a plain list of strings.
        std::vector<std::string> out;
        if (const auto* text = world().get<ui::Text>(root)) {
            out.push_back(text->value);
        }
        if (const auto* children = world().get<ecs::Children>(root)) {
            for (ecs::Entity child : *children) {
                for (std::string& below : texts_below(child)) {
                    out.push_back(std::move(below));
                }
            }
        }
        return out;
    }
    // The key is up again when this returns, so a test can press the same key several times in a
    // row.
    void press(input::KeyCode key) {
        s.send(input::KeyboardInput{key, {}, input::ButtonState::Pressed});
        s.frames(1);
        s.send(input::KeyboardInput{key, {}, input::ButtonState::Released});
        s.frames(1);
    }

    test::ScreenClient s;
};

TEST_F(HeroPanel, RowsShowTheHeroesAndTheirRatingsInTheChosenBracket) {
    const content::ClassId warrior = pack().class_ids.at("warrior");
    const content::ClassId mage = pack().class_ids.at("mage");
    const content::Spec& frost = pack().classes[mage].specs[0];
    // The entries read games, wins, rating, class, spec, bracket. Both are for 2V2, the bracket
    // the rows show before anything changes it.
    world().insert_resource(
        OwnRatings{{RatingEntry{5, 3, 1600, warrior, 0, protocol::Bracket::TwoVsTwo},
                    RatingEntry{5, 3, 1500, mage, 0, protocol::Bracket::TwoVsTwo}}});
    // The unknown class stands in the middle here, so the test also shows that skipping it doesn't
    // disturb the rows after it.
    show({test::hero_of("warrior"), test::hero_of("bard"), test::hero_of("mage", frost.id)},
         std::nullopt);
    std::vector<ecs::Entity> shown = rows();
    ASSERT_EQ(shown.size(), 2U) << "a class the pack lacks gets no row";
    EXPECT_EQ(texts_below(shown[0]),
              (std::vector<std::string>{pack().classes[warrior].name, "2V2", "1600"}))
        << "a hero without a spec has its class's first spec's rating";
    // A hero with a spec has one more text than the warrior above, the spec's name between class
    // and bracket.
    EXPECT_EQ(texts_below(shown[1]), (std::vector<std::string>{pack().classes[mage].name,
                                                               frost.name, "2V2", "1500"}));
    EXPECT_EQ(world().get<ui::Node>(shown[0])->border.bottom, ui::px(1));
    EXPECT_EQ(world().get<ui::Node>(shown[1])->border.bottom, ui::px(0)) << "the last row";

    // Now the unknown class comes last. The border is left off only for the last hero of the
    // roster, not for the last row built, so the mage's row keeps its 1 px.
    show({test::hero_of("warrior"), test::hero_of("mage"), test::hero_of("bard")}, std::nullopt);
    shown = rows();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(world().get<ui::Node>(shown[1])->border.bottom, ui::px(1))
        << "the last hero was skipped, so the row before it keeps its border";

    show({}, std::nullopt);
    EXPECT_TRUE(rows().empty());
}

TEST_F(HeroPanel, TheSelectedRowIsLitInTheFrameTheSelectionChanges) {
    // No hero is selected at first, which checks that an empty selection lights no row.
    show({test::hero_of("warrior"), test::hero_of("mage"), test::hero_of("priest")}, std::nullopt);
    const std::vector<ecs::Entity> shown = rows();
    ASSERT_EQ(shown.size(), 3U);
    for (ecs::Entity row : shown) {
        EXPECT_FALSE(is_lit(row));
        EXPECT_EQ(portrait_edge(row), roster_look::plain_edge);
    }
    // Writes the selection directly, without a command, to test the lighting by itself.
    world().resource_mut<Roster>()->selected = "mage";
    s.frames(1);
    EXPECT_TRUE(is_lit(shown[1]));
    EXPECT_EQ(portrait_edge(shown[1]), roster_look::chosen_edge);

    // This goes the whole way: the click leaves a `Select` command, `apply_roster_command` changes
    // `selected`, and the lights follow.
    s.click(shown[2]);
    EXPECT_EQ(roster().selected, "priest") << "a click on a row selects its hero";
    // Comparing the entities, not their texts, shows that the very same rows are still there.
    EXPECT_EQ(rows(), shown) << "a selection alone doesn't rebuild the rows";
    EXPECT_FALSE(is_lit(shown[1]));
    EXPECT_EQ(portrait_edge(shown[1]), roster_look::plain_edge);
    EXPECT_TRUE(is_lit(shown[2]));

    world().resource_mut<ChosenBracket>()->bracket = protocol::Bracket::OneVsOne;
    s.frames(1);
    const std::vector<ecs::Entity> rebuilt = rows();
    ASSERT_EQ(rebuilt.size(), 3U);
    EXPECT_NE(rebuilt[0], shown[0]) << "a bracket change rebuilds the rows";
    // The warrior has no spec, so its texts are class, bracket and rating, and index 1 is the
    // bracket.
    EXPECT_EQ(texts_below(rebuilt[0])[1], "1V1");
    // The new rows are lit in the frame that builds them because `light_selected_row` is chained
    // after `show_roster_list`.
    EXPECT_TRUE(is_lit(rebuilt[2]));
}

TEST_F(HeroPanel, TheCardDescribesTheSelectedHero) {
    const content::ClassId mage = pack().class_ids.at("mage");
    const content::ClassEntry& entry = pack().classes[mage];
    // The first entry has 3 wins in 1 game, which is cut to 1 win. With 1 win in 2 games from the
    // second, that makes 2 of 3, or 67%. The third belongs to spec 1 and must not count for a hero
    // of spec 0, so 1V1 shows 1480 and not 1900.
    world().insert_resource(OwnRatings{
        {RatingEntry{1, 3, 1523, mage, 0, protocol::Bracket::TwoVsTwo},
         RatingEntry{2, 1, 1480, mage, 0, protocol::Bracket::OneVsOne},
         RatingEntry{9, 9, 1900, mage, 1, protocol::Bracket::OneVsOne}}});
    show({test::hero_of("mage", entry.specs[0].id)}, "mage");
    const ecs::Entity card = s.first<Description>();
    const std::vector<std::string> texts = texts_below(card);
    // The expected crit is worked out from the same saved build the card describes, so a change to
    // the pack's numbers doesn't break the test.
    const std::string crit = percent_text(
        content::apply_build(pack(), content_spec(*resolve_saved_build(pack(), roster().heroes[0])))
            ->stats.crit);
    // The dodge value at index 4 is taken from the shown texts, so only its place is checked.
    // Brackets without a rating show 1500 and no win-loss record.
    const std::vector<std::string> expected = {
        entry.specs[0].name + " " + entry.name,
        "Crit", crit, "Dodge", texts[4],
        "RATING", "Won 67% of 3 rated games",
        "1V1", "1480", "1-1",
        "2V2", "1523", "1-0",
        "3V3", "1500",
        "SHUFFLE", "1500"};
    EXPECT_EQ(texts, expected) << "wins above games count as games";

    // The chosen bracket's box has the bronze border.
    const auto box_edge = [&](std::size_t bracket) {
        // The card's fifth child holds the four boxes in bracket order: 0 is 1V1, 1 is 2V2, 2 is
        // 3V3 and 3 is SHUFFLE.
        const ecs::Entity row = world().get<ecs::Children>(card)->list[4];
        return world().get<ui::BorderColor>(world().get<ecs::Children>(row)->list[bracket])->left;
    };
    EXPECT_EQ(box_edge(1), roster_look::chosen_edge);
    EXPECT_EQ(box_edge(0), roster_look::plain_edge);
    world().resource_mut<ChosenBracket>()->bracket = protocol::Bracket::SoloShuffle;
    s.frames(1);
    EXPECT_EQ(box_edge(3), roster_look::chosen_edge);
    EXPECT_EQ(box_edge(1), roster_look::plain_edge);

    // The `Description` node itself stays and only its content goes, so `card` can still be used
    // here.
    show({test::hero_of("mage")}, "priest");
    EXPECT_TRUE(texts_below(card).empty()) << "a selection the roster lacks shows no card";
}

TEST_F(HeroPanel, TheErrorTextGoesIntoEveryErrorLine) {
    ecs::Commands cmds(world(), world().commands());
    // Adds a second error line with old text, since the screen may hold more than one and each has
    // to be overwritten.
    const ecs::Entity elsewhere =
        cmds.spawn(ui::Text{"old"}, ErrorLine{}).set_parent(s.first<HeroesBody>()).id();
    // Spawning through `Commands` is only queued; the flush makes the entity exist before the
    // frame runs.
    world().flush();
    world().resource_mut<Roster>()->fetch_error = "Can't reach the game server.";
    s.frames(1);
    EXPECT_EQ(world().get<ui::Text>(elsewhere)->value, "Can't reach the game server.");
    EXPECT_EQ(world().get<ui::Text>(s.first<ErrorLine>())->value, "Can't reach the game server.");
    // Clearing the error must empty the lines as well, or an old failure would stay on screen.
    world().resource_mut<Roster>()->fetch_error.clear();
    s.frames(1);
    EXPECT_EQ(world().get<ui::Text>(elsewhere)->value, "");
}

TEST_F(HeroPanel, TheTitlePickerAppearsWithTheFirstTitle) {
    const ecs::Entity picker = s.first<TitlePicker>();
    // Without titles the picker node exists but takes no space, so it can be found before it is
    // shown.
    EXPECT_FALSE(s.is_displayed(picker));
    world().resource_mut<OwnTitles>()->titles = {OwnTitle{"duelist", "Duelist", {255, 0, 0}}};
    world().resource_mut<OwnTitles>()->current = "duelist";
    s.frames(1);
    EXPECT_TRUE(s.is_displayed(picker));
    EXPECT_EQ(texts_below(picker), (std::vector<std::string>{"Title", "None", "Duelist"}));
    // Child 0 is the "Title" caption, so the buttons start at 1 with "None", followed by the owned
    // titles.
    const ecs::Entity none = world().get<ecs::Children>(picker)->list[1];
    const ecs::Entity duelist = world().get<ecs::Children>(picker)->list[2];
    EXPECT_EQ(world().get<ui::BorderColor>(duelist)->left, roster_look::chosen_edge);
    EXPECT_EQ(world().get<ui::BorderColor>(none)->left, roster_look::plain_edge);
    s.click(none);
    // The click fills `pending_choice`, and `send_title_choice` has already emptied it by the time
    // the click's frames are over.
    EXPECT_FALSE(world().resource<OwnTitles>().pending_choice.has_value()) << "sent at once";

    world().resource_mut<OwnTitles>()->titles.clear();
    s.frames(1);
    EXPECT_FALSE(s.is_displayed(picker));
}

TEST_F(HeroPanel, TheFoldSignAndBodyFollowTheSetting) {
    const ecs::Entity body = s.first<HeroesBody>();
    const ecs::Entity sign = s.first<FoldSign>();
    // U+2212 is the minus sign, a different character from the hyphen, and must match what
    // `fold_hero_list` writes.
    EXPECT_EQ(world().get<ui::Text>(sign)->value, "\u2212");
    world().resource_mut<Settings>()->interface.heroes_folded = true;
    s.frames(1);
    EXPECT_FALSE(s.is_displayed(body));
    EXPECT_EQ(world().get<ui::Text>(sign)->value, "+");
    // The sign's parent is the clickable part. It flips the setting, and the body and sign then
    // follow from that.
    s.click(world().get<ecs::Parent>(sign)->entity);
    EXPECT_FALSE(world().resource<Settings>().interface.heroes_folded);
    EXPECT_TRUE(s.is_displayed(body));
    EXPECT_EQ(world().get<ui::Text>(sign)->value, "\u2212");
}

TEST_F(HeroPanel, TheSheetButtonAndKeyOpenTheSheetAndItsLabelFollowsTheBinding) {
    show({test::hero_of("mage")}, "mage");
    const ecs::Entity label = s.first<SheetLabel>();
    const Settings& settings = world().resource<Settings>();
    EXPECT_EQ(world().get<ui::Text>(label)->value,
              sheet_label(describe_binding(settings.keys.sheet)));
    // Borrows another action's default key to get a binding whose description differs from the
    // first one.
    world().resource_mut<Settings>()->keys.sheet = default_settings().keys.inspect;
    s.frames(1);
    EXPECT_EQ(world().get<ui::Text>(label)->value,
              sheet_label(describe_binding(default_settings().keys.inspect)));
    // The default goes back because the presses below use `KeyN`.
    world().resource_mut<Settings>()->keys.sheet = default_settings().keys.sheet;
    s.frames(1);

    // The label is a child of the button, so its parent is what has to be clicked.
    s.click(world().get<ecs::Parent>(label)->entity);
    EXPECT_TRUE(roster().sheet_open);
    EXPECT_EQ(world().resource<menu::SheetPanel>().open, 1);
    // The sheet is open at this point, so the same key closes it; it works as a toggle.
    press(input::KeyCode::KeyN);
    EXPECT_FALSE(roster().sheet_open);
    EXPECT_EQ(world().resource<menu::SheetPanel>().open, 0);

    world().resource_mut<toolkit::menu::MenuState>()->open = true;
    press(input::KeyCode::KeyN);
    EXPECT_FALSE(roster().sheet_open) << "the game menu has the keyboard";
    world().resource_mut<toolkit::menu::MenuState>()->open = false;
    press(input::KeyCode::KeyN);
    EXPECT_TRUE(roster().sheet_open);

    // The menu is opened again to show that it blocks only the key. The close request gets through
    // and is set back to 0, so it acts once.
    world().resource_mut<toolkit::menu::MenuState>()->open = true;
    world().resource_mut<menu::SheetPanel>()->close_request = 1;
    s.frames(1);
    EXPECT_FALSE(roster().sheet_open) << "the sheet's own close request still closes it";
    EXPECT_EQ(world().resource<menu::SheetPanel>().close_request, 0);
}

TEST_F(HeroPanel, IdleFramesWriteAndSpawnNothing) {
    // Fills ratings, titles and a selection first, so that the rows, card and picker have
    // something they could needlessly write or rebuild.
    world().insert_resource(OwnRatings{
        {RatingEntry{3, 2, 1523, pack().class_ids.at("mage"), 0, protocol::Bracket::TwoVsTwo}}});
    world().resource_mut<OwnTitles>()->titles = {OwnTitle{"duelist", "Duelist", {255, 0, 0}}};
    show({test::hero_of("warrior"), test::hero_of("mage")}, "mage");
    // Ten frames let the first builds and any late work finish before counting starts.
    s.frames(10);
    const std::size_t entities = world().query<ecs::Entity>().count();
    const ecs::FrameWrites idle = ecs::count_idle_writes(s.app.app(), 30);
    // An equal count rules out leftover spawns, while the write counts below also catch values
    // written again without changing.
    EXPECT_EQ(world().query<ecs::Entity>().count(), entities);
    for (const char* mine : {"Roster", "OwnRatings", "OwnTitles", "PickedKit", "PlayingAs",
                             "SheetPanel", "Text", "Node", "Visibility", "BorderColor"}) {
        EXPECT_EQ(idle.by_type.count(mine), 0U) << mine << " in " << idle.describe();
    }
}

// Uses a match where builds can't be edited, reached through a server message, so it needs its own
// client and not the town fixture.
TEST(HeroPanelWorld, TheSheetClosesWhereBuildsCannotBeEdited) {
    test::ScreenClient s;
    s.ends = s.app.connect_welcomed();
    online::test::send_server(*s.ends,
                              online::test::entry_message(online::test::hero_entry(6, 1, false)),
                              s.app.now());
    s.frames(3);
    ASSERT_EQ(s.app.state(), AppState::Match);
    // Checked first, because the rest of the test only means something while editing is off.
    ASSERT_EQ(s.world().resource<Editing>().place, EditPlace::Nowhere);
    Roster& roster = s.world().resource<Roster>();
    roster.heroes = {test::hero_of("mage")};
    roster.selected = "mage";
    roster.sheet_open = true;
    s.frames(1);
    EXPECT_FALSE(roster.sheet_open);
    // The sheet is already closed here, yet the waiting command must still be used up without
    // selecting the rogue.
    roster.command = roster_command::Select{"rogue"};
    s.frames(1);
    EXPECT_FALSE(roster.command.has_value());
    EXPECT_EQ(roster.selected, "mage") << "a waiting command became a close";
}

// Runs `show_hero_card` once in a bare world with only the resources it needs. `ClassColors` is
// left out because the system takes it as optional.
TEST(HeroCard, AClassWithoutSpecsHasNoRatingsAndTheBronzeFollowsTheBracket) {
    std::expected<content::Pack, content::ContentError> assembled =
        content::assemble_builtin_content();
    ASSERT_TRUE(assembled.has_value());
    const content::ClassId warrior = assembled->class_ids.at("warrior");
    // The specs are removed before the pack is shared as const, since it can't be changed
    // afterwards.
    assembled->classes[warrior].specs.clear();
    ecs::World world;
    world.insert_resource(Content{std::make_shared<const content::Pack>(std::move(*assembled))});
    world.insert_resource(test::roster_of({"warrior"}, "warrior"));
    // A class without specs has no spec for this rating to match, so its 1700 must not show up
    // anywhere on the card.
    world.insert_resource(
        OwnRatings{{RatingEntry{4, 3, 1700, warrior, 0, protocol::Bracket::ThreeVsThree}}});
    world.insert_resource(ChosenBracket{protocol::Bracket::ThreeVsThree});
    const ecs::Entity card = world.spawn(ui::Node{}, Description{});
    ASSERT_TRUE(world.run_system_once(roster_systems::show_hero_card).has_value());
    // The system builds the card through `Commands`, so its children exist only after this flush.
    world.flush();
    const auto& parts = world.get<ecs::Children>(card)->list;
    ASSERT_EQ(parts.size(), 5U);
    const auto& header = world.get<ecs::Children>(parts[3])->list;
    // With no rating counted, the header says so in words and gives no percentage.
    EXPECT_EQ(world.get<ui::Text>(header[1])->value, "No rated games yet");
    const auto& boxes = world.get<ecs::Children>(parts[4])->list;
    for (std::size_t at = 0; at < boxes.size(); ++at) {
        const auto& box = world.get<ecs::Children>(boxes[at])->list;
        // Caption and rating only; a bracket with games would have its win-loss record as a third
        // text.
        ASSERT_EQ(box.size(), 2U) << "no record";
        EXPECT_EQ(world.get<ui::Text>(box[1])->value, "1500");
        EXPECT_EQ(world.get<ui::TextColor>(box[1])->color, roster_look::no_rating);
        // Index 2 is 3V3, the chosen bracket, which is marked even though it has no rating.
        EXPECT_EQ(world.get<ui::BorderColor>(boxes[at])->left,
                  at == 2 ? roster_look::chosen_edge : roster_look::plain_edge);
    }
}

}  // namespace
}  // namespace vornhall::play
