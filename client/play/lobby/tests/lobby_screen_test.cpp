// The lobby screen in the whole headless client, laid out and picked: its tree and markers,
// clicks on labels reaching their buttons, the add-friend hint letting clicks through to the
// field, long lists scrolling inside their panels, one screen per visit to the town, and the
// panel flips kept in the settings.

#include "client/play/lobby/lobby_screen.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/focus.hpp"
#include "engine/ui/text_input.hpp"

#include "client/base/config_files.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {
namespace {

using online::test::take_reliable;
using protocol::Bracket;

/// Writes counted for resource `name` so far.
std::uint64_t writes_of(ecs::World& world, std::string_view name) {
    // Adds up every entry whose name matches, so a name listed more than once still gives one
    // total and an unknown name gives 0.
    std::uint64_t total = 0;
    for (const auto& [written, count] : world.write_counts()) {
        total += written == name ? count : 0;
    }
    return total;
}

TEST(LobbyScreen, EnteringTheTownBuildsTheTreeWithItsMarkers) {
    test::ScreenClient s;
    s.enter_town();
    EXPECT_EQ(s.count<LobbyRoot>(), 1U);
    // Each marker must sit on exactly one entity, which the tests below rely on when they fetch a
    // node with first.
    for (const std::size_t count :
         {s.count<HeroesBody>(), s.count<TitlePicker>(), s.count<List>(), s.count<Description>(),
          s.count<ErrorLine>(), s.count<FoldSign>(), s.count<SheetHolder>(), s.count<SocialPanel>(),
          s.count<OnlineLine>(), s.count<FriendsCount>(), s.count<FriendsList>(),
          s.count<NoFriends>(), s.count<AddFriendFrame>(), s.count<AddFriendHint>(),
          s.count<AddFriendField>(), s.count<PartyList>(), s.count<ConnectionLine>(),
          s.count<QueueDetail>(), s.count<EnterLabel>()}) {
        EXPECT_EQ(count, 1U);
    }
    std::vector<Bracket> brackets;
    for (const BracketButton& button : s.world().query<const BracketButton&>()) {
        brackets.push_back(button.bracket);
    }
    // Comparing whole vectors also fixes the order in which the query yields the buttons, and a
    // missing or doubled bracket fails too.
    EXPECT_EQ(brackets, (std::vector<Bracket>{Bracket::OneVsOne, Bracket::TwoVsTwo,
                                              Bracket::ThreeVsThree, Bracket::SoloShuffle}));
    std::vector<TopPart> parts;
    for (const TopPart part : s.world().query<const TopPart&>()) {
        parts.push_back(part);
    }
    // Only the number of top parts is checked here, not which ones they are.
    EXPECT_EQ(parts.size(), 4U);
    // Compared with the setting rather than a fixed value, so the check holds whether the settings
    // start with the panel open or closed.
    EXPECT_EQ(s.is_displayed(s.first<SocialPanel>()),
              !s.world().resource<Settings>().interface.social_closed)
        << "the social panel shows unless the settings keep it closed";
    // The title picker exists from the start, as counted above, but stays hidden until something
    // opens it.
    EXPECT_FALSE(s.is_displayed(s.first<TitlePicker>()));
    EXPECT_TRUE(s.is_displayed(s.first<NoFriends>()))
        << "without friends the add-friend area shows";
    // The sign is U+2212, the true minus, so an ASCII hyphen in the label would fail here.
    EXPECT_EQ(s.world().get<ui::Text>(s.first<FoldSign>())->value, "\u2212");
    // The welcome did not let the player straight in: the button joins the queue.
    EXPECT_EQ(s.world().get<ui::Text>(s.first<EnterLabel>())->value, "Join Queue");
}

TEST(LobbyScreen, LeavingAndEnteringTheTownAgainGivesOneScreen) {
    test::ScreenClient s;
    s.enter_town();
    s.app.go(AppState::Lobby);
    // The buttons are counted as well as the root, because children left behind by a removed root
    // would otherwise go unnoticed.
    EXPECT_EQ(s.count<LobbyRoot>(), 0U);
    EXPECT_EQ(s.count<BracketButton>(), 0U);
    s.app.go(AppState::Town);
    s.frames(1);
    EXPECT_EQ(s.count<LobbyRoot>(), 1U);
    // Four again and not eight: a second visit must not add its buttons to those of the first.
    EXPECT_EQ(s.count<BracketButton>(), 4U);
    EXPECT_EQ(s.count<EnterLabel>(), 1U);
}

TEST(LobbyScreen, ClicksOnLabelsReachTheirButtons) {
    // Not signed in: the join names no hero (class 0).
    test::ScreenClient s(std::nullopt);
    s.enter_town();
    s.frames(2);
    (void)take_reliable(*s.ends);

    s.click(s.text("3v3"));
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, Bracket::ThreeVsThree);
    // The pick is also written to the "bracket" config file, under the same short text the label
    // shows.
    EXPECT_EQ(base::read_config_file("bracket"), "3v3");
    s.click(s.text("Shuffle"));
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, Bracket::SoloShuffle);

    s.click(s.first<FoldSign>());
    // One click has to end in true, so this also relies on the heroes panel starting unfolded.
    EXPECT_TRUE(s.world().resource<Settings>().interface.heroes_folded);

    // Set directly, without a click, after Shuffle was picked. The join below must then carry 2v2,
    // which shows that it reads the resource at the moment of the click.
    s.world().resource<ChosenBracket>().bracket = Bracket::TwoVsTwo;
    s.click(s.first<EnterLabel>());
    // The whole list is compared, so exactly one reliable message may have gone out since the
    // earlier take: the bracket clicks and the fold must send nothing.
    EXPECT_EQ(take_reliable(*s.ends),
              (std::vector<std::vector<std::uint8_t>>{
                  test::bytes_of(protocol::client::JoinQueue{Bracket::TwoVsTwo, 0, true})}));
    EXPECT_EQ(s.world().resource<Joining>().kind, JoinKind::Queue);
    EXPECT_FALSE(s.world().resource<PlayingAs>().class_name.has_value());

    // A right-button click on a label does nothing.
    s.click(s.text("1v1"), input::mouse_buttons::right);
    // Still the 2v2 set above; had the right button counted, the label would have picked 1v1.
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, Bracket::TwoVsTwo);
}

TEST(LobbyScreen, TheAddFriendHintLetsClicksThroughToTheField) {
    test::ScreenClient s;
    s.enter_town();
    // NOTE: the social panel shows these once it has no friends to list.
    s.world().get_mut<ui::Node>(s.first<SocialPanel>())->display = ui::Display::Flex;
    s.world().get_mut<ui::Node>(s.first<NoFriends>())->display = ui::Display::Flex;
    // The display changes need a layout pass before the rectangles read below mean anything.
    s.frames(2);
    const ecs::Entity field = s.first<AddFriendField>();
    const ui::Rect hint = s.rect(s.first<AddFriendHint>());
    ASSERT_TRUE(s.rect(field).contains(hint.center())) << "the hint lies over the field";
    s.click(s.first<AddFriendHint>());
    // The click is aimed at the hint, yet focus must land on the field beneath it.
    EXPECT_EQ(s.world().resource<ui::InputFocus>().entity, field);
    s.send(input::TextInput{std::string(40, 'a')});
    s.frames(2);
    // Forty letters go in at once and only the first add_friend_limit stay, so the limit has to be
    // below 40 for this to show a cut.
    EXPECT_EQ(s.world().get<ui::TextInput>(field)->value, std::string(add_friend_limit, 'a'));
}

TEST(LobbyScreen, LongListsScrollInsideTheirPanels) {
    test::ScreenClient s;
    s.enter_town();
    s.world().get_mut<ui::Node>(s.first<SocialPanel>())->display = ui::Display::Flex;
    ecs::Commands cmds(s.world(), s.world().commands());
    for (int row = 0; row < 40; ++row) {
        ui::Node tall;
        tall.height = ui::px(48);
        // Without a shrink of zero the flex layout could squash the rows to fit, and nothing would
        // overflow.
        tall.flex_shrink = 0.0f;
        cmds.spawn(tall).set_parent(s.first<List>());
        ui::Node friend_row;
        friend_row.height = ui::px(20);
        friend_row.flex_shrink = 0.0f;
        cmds.spawn(friend_row).set_parent(s.first<FriendsList>());
    }
    // Spawns made through the commands are only queued; the flush puts the rows into the tree
    // before the frames lay it out.
    s.world().flush();
    s.frames(3);

    const ui::ComputedNode& body = *s.world().get<ui::ComputedNode>(s.first<HeroesBody>());
    // The forty rows alone are 40 × 48 = 1920 high; the extra 1 keeps a rounding difference from
    // passing as overflow.
    EXPECT_GT(body.content_size.y, body.size.y + 1.0f) << "the hero rows scroll in the body";
    // Stays 0 if no entity carries the panel's name, and the lower bound below then fails.
    float panel_bottom = 0.0f;
    for (auto [entity, name] : s.world().query<ecs::Entity, const ecs::Name&>()) {
        if (name.value == "heroes panel") {
            panel_bottom = s.rect(entity).max.y;
        }
    }
    EXPECT_LE(panel_bottom, test::ScreenClient::surface.y - 82.0f + 0.5f);
    // Together with the line above this pins the bottom edge to within half a unit of 82 above the
    // surface's end: the long list makes the panel fill its room but not pass it.
    EXPECT_GT(panel_bottom, test::ScreenClient::surface.y - 82.0f - 0.5f);

    const ui::ComputedNode& friends = *s.world().get<ui::ComputedNode>(s.first<FriendsList>());
    // The friend rows come to 40 × 20 = 800, yet the list itself stops at 210 and leaves the rest
    // to scrolling.
    EXPECT_NEAR(friends.size.y, 210.0f, 0.5f);
    EXPECT_GT(friends.content_size.y, 210.0f);
}

TEST(LobbyScreen, FoldAndSocialFlipsMarkTheSettingsChangedEveryTime) {
    test::ScreenClient s;
    s.enter_town();
    ecs::World& world = s.world();
    // The sign is only a label; its parent is the button that handles Clicked, so the event is
    // sent there directly.
    const ecs::Entity fold = world.get<ecs::Parent>(s.first<FoldSign>())->entity;
    struct Case {
        const char* what;
        // A pointer to member lets one loop read either flag before and after its press.
        bool Interface::*flag;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"fold", &Interface::heroes_folded, [&] { world.trigger_target(Clicked{}, fold); }},
        {"social", &Interface::social_closed,
         [&] {
             ASSERT_TRUE(world
                             .run_system_once([](ecs::Commands cmds) {
                                 // Each press spawns a fresh button observed by press_social, so
                                 // this case does not depend on the button in the screen's tree.
                                 const ecs::Entity button = cmds.spawn().observe(press_social).id();
                                 cmds.trigger_target(Clicked{}, button);
                             })
                             .has_value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool before = world.resource<Settings>().interface.*c.flag;
        // The name must match the one the world counts under; otherwise both totals are 0 and the
        // final check fails.
        const std::uint64_t writes = writes_of(world, "Settings");
        c.press();
        EXPECT_NE(world.resource<Settings>().interface.*c.flag, before);
        c.press();
        EXPECT_EQ(world.resource<Settings>().interface.*c.flag, before);
        // The flag is back at its old value after two presses, so comparing values would show no
        // change. The count must still rise by exactly two, one for each press, and the reads in
        // between must not add to it.
        EXPECT_EQ(writes_of(world, "Settings"), writes + 2);
    }
}

}  // namespace
}  // namespace vornhall::play
