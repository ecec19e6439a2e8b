// The micro menu: its refusals and lit borders in the town, its link buttons through a test
// browser, rising above the action bar's bottom bar, its icons arriving with the asset
// manifest, the sheet button's request and the built-in community icon.

#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/micro_menu.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/render_world.hpp"

#include "client/account/tests/support.hpp"
#include "client/play/shared/account_actions.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/shared/bottom_bar.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play {
namespace {

TEST(MicroMenu, RefusalsFollowTheRosterWhereBuildsMayBeEditedAndTheTown) {
    const Roster hero = test::roster_of({"rogue", "mage"}, "mage");
    // The roster still names the mage as chosen but no longer lists her. The choice must be looked
    // up in the list, not just tested for being set.
    const Roster gone = test::roster_of({"rogue"}, "mage");
    const Roster none = test::roster_of({"rogue"});
    struct Case {
        const char* what;
        MicroButton kind;
        const Roster* roster;
        EditPlace editing;
        AppState state;
        // An empty refusal means the button may be used. Otherwise the text is the reason shown to
        // the player.
        std::optional<std::string_view> refusal;
    };
    // The sheet depends on a listed hero and on the edit place: it stays usable in a match during
    // the warm-up. The social button goes by the state alone, so the same warm-up refuses it, and
    // it needs no roster. The game menu is allowed even with no roster and nowhere to edit.
    const Case cases[] = {
        {"no hero chosen", MicroButton::Sheet, &none, EditPlace::Town, AppState::Town,
         "Choose a hero first."},
        {"the chosen hero left the roster", MicroButton::Sheet, &gone, EditPlace::Town,
         AppState::Town, "Choose a hero first."},
        {"no roster yet", MicroButton::Sheet, nullptr, EditPlace::Town, AppState::Town,
         "Choose a hero first."},
        {"after the gates opened", MicroButton::Sheet, &hero, EditPlace::Nowhere, AppState::Match,
         "Spells & Talents opens in town, and before the gates open."},
        {"in the warm-up", MicroButton::Sheet, &hero, EditPlace::WarmUp, AppState::Match,
         std::nullopt},
        {"social in a match", MicroButton::Social, &hero, EditPlace::WarmUp, AppState::Match,
         "Friends and party are in town."},
        {"social in the town", MicroButton::Social, nullptr, EditPlace::Town, AppState::Town,
         std::nullopt},
        {"the game menu in a match", MicroButton::GameMenu, nullptr, EditPlace::Nowhere,
         AppState::Match, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(micro_refusal(c.kind, c.roster, c.editing, c.state), c.refusal) << c.what;
    }
}

TEST(MicroMenu, TheLiftClearsABottomBarWithinEightPixels) {
    // A menu 250 × 50 in the bottom-right corner of an 800 px high window, at scale 1 and 2.
    const ui::Rect menu{{530.0f, 736.0f}, {780.0f, 786.0f}};
    // This is the resting rectangle moved up by 54: 786 - 54 = 732 at the bottom edge.
    const ui::Rect raised{{530.0f, 682.0f}, {780.0f, 732.0f}};
    struct Case {
        const char* what;
        float scale;
        // The lift already in effect is passed in, so that the function can work from the menu's
        // resting place and not from where it was last drawn.
        float lift;
        std::vector<ui::Rect> bars;
        float wanted;
        ui::Rect at;
    };
    // The lift puts the menu's bottom 8 px above the bar's top: 786 - (740 - 8) = 54. A raised
    // menu gives 54 again, because its lift is first added back: 732 + 54 = 786. Without that step
    // the menu would rise and fall in turn. Sideways, a gap of 530 - 522 = 8 px clears the bar and
    // one of 7 does not. With two bars the higher one decides: 786 - (700 - 8) = 94. At scale 0.5
    // the 8 px gap spans 16 px of the rectangles, and the result is 0.5 * 62 = 31.
    const Case cases[] = {
        {"no bar", 1.0f, 0.0f, {}, 0.0f, menu},
        {"a bar under it", 1.0f, 0.0f, {{{400.0f, 740.0f}, {900.0f, 800.0f}}}, 54.0f, menu},
        {"the same bar with the menu already raised",
         1.0f,
         54.0f,
         {{{400.0f, 740.0f}, {900.0f, 800.0f}}},
         54.0f,
         raised},
        {"a raised menu over a bar that hid", 1.0f, 54.0f, {}, 0.0f, raised},
        {"a bar 8 px to the left", 1.0f, 0.0f, {{{0.0f, 740.0f}, {522.0f, 800.0f}}}, 0.0f, menu},
        {"a bar 7 px to the left", 1.0f, 0.0f, {{{0.0f, 740.0f}, {523.0f, 800.0f}}}, 54.0f, menu},
        {"the higher of two bars",
         1.0f,
         0.0f,
         {{{400.0f, 760.0f}, {900.0f, 800.0f}}, {{600.0f, 700.0f}, {700.0f, 800.0f}}},
         94.0f,
         menu},
        {"logical pixels at half scale",
         0.5f,
         0.0f,
         {{{400.0f, 740.0f}, {900.0f, 800.0f}}},
         0.5f * (786.0f - (740.0f - 16.0f)),
         menu},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(micro_menu_lift(c.at, c.lift, c.scale, c.bars), c.wanted) << c.what;
    }
}

TEST(MicroMenu, PressingTheSheetButtonAsksTheSheetToOpenOrClose) {
    ecs::World world;
    world.insert_resource(Editing{EditPlace::Town});
    world.insert_resource(test::roster_of({"mage"}, "mage"));
    // The system runs once in a bare world holding just the two resources inserted above. The
    // result has no value if the system could not run, so this also checks that it needs nothing
    // more.
    ASSERT_TRUE(world.run_system_once(micro_menu::press_sheet).has_value());
    EXPECT_EQ(world.resource<Roster>().command, RosterCommand{roster_command::OpenSheet{}});
    // Nothing in this world carries out the command, so the flag is set by hand to play the part
    // of an opened sheet. The next press then replaces the OpenSheet left in the roster.
    world.resource<Roster>().sheet_open = true;
    ASSERT_TRUE(world.run_system_once(micro_menu::press_sheet).has_value());
    EXPECT_EQ(world.resource<Roster>().command, RosterCommand{roster_command::CloseSheet{}});
    // The old command is cleared first, or the last check would see the CloseSheet from before.
    // The sheet still counts as open here, so a refused press does not ask for closing either.
    world.resource<Roster>().command.reset();
    world.resource<Editing>().place = EditPlace::Nowhere;
    ASSERT_TRUE(world.run_system_once(micro_menu::press_sheet).has_value());
    EXPECT_FALSE(world.resource<Roster>().command.has_value());
}

TEST(MicroMenu, TheCommunityIconIsBuiltInAndDecodes) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    add_app_states(app);
    // The icon's image is stored in the RenderWorld, so that resource has to exist before the
    // plugin runs.
    app.init_resource<render::RenderWorld>().init_resource<Editing>();
    app.add_plugins(MicroMenuPlugin{});
    app.update();
    ASSERT_TRUE(app.world().has_resource<DiscordIcon>());
    const render::Image* image = app.world().resource<render::RenderWorld>().images.get(
        app.world().resource<DiscordIcon>().image);
    // The lookup gives null for a handle with no stored image, so this must stop the test before
    // the image is read.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64U);
    // The picture's colours are stored as sRGB. An image marked as linear would be drawn with the
    // wrong brightness.
    EXPECT_TRUE(image->is_srgb());
}

/// The whole client in the town with the micro menu built; its buttons by kind.
class MicroInTown : public ::testing::Test {
protected:
    void SetUp() override {
        s.enter_town();
        s.frames(2);
    }
    ecs::Entity button(MicroButton kind) {
        // The kind is itself the component on each button, so a button is found by comparing
        // values and not by a marker type.
        for (auto [entity, shown] : s.world().query<ecs::Entity, const MicroButton&>()) {
            if (shown == kind) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    bool is_lit(MicroButton kind) {
        // Only the top side is compared, which is enough to tell the gold border from the unlit
        // one.
        return s.world().get<ui::BorderColor>(button(kind))->top == ui::srgba(1.0f, 0.82f, 0.0f);
    }

    test::ScreenClient s;
};

TEST_F(MicroInTown, SixButtonsGreyTheirRefusalsAndLightWhileTheirPanelsAreOpen) {
    ecs::World& world = s.world();
    EXPECT_EQ(s.count<MicroMenu>(), 1U);
    EXPECT_EQ(s.count<MicroButton>(), 6U);
    // The refusal appears twice, as the button's disabled reason and as its tooltip, and the two
    // must change together.
    EXPECT_EQ(world.get<UiButton>(button(MicroButton::Sheet))->disabled, "Choose a hero first.");
    EXPECT_EQ(*world.get<Tip>(button(MicroButton::Sheet)),
              (Tip{tip::Plain{"Choose a hero first."}}));
    // Inserting replaces the roster resource. Once the chosen hero is listed, the refusal goes and
    // the button's usual tip comes back.
    world.insert_resource(test::roster_of({"mage"}, "mage"));
    s.frames(2);
    EXPECT_EQ(world.get<UiButton>(button(MicroButton::Sheet))->disabled, std::nullopt);
    EXPECT_EQ(*world.get<Tip>(button(MicroButton::Sheet)), micro_tip(MicroButton::Sheet));

    // In the town the social panel is open while not closed in the settings.
    EXPECT_TRUE(is_lit(MicroButton::Social));
    // The social setting is stored the other way round from the other panels: true means closed,
    // so setting it puts the light out.
    world.resource<Settings>().interface.social_closed = true;
    EXPECT_FALSE(is_lit(MicroButton::Sheet));
    world.resource<Roster>().sheet_open = true;
    world.resource<scoreboard::HistoryWindow>().is_open = true;
    world.resource<toolkit::menu::MenuState>().open = true;
    s.frames(1);
    EXPECT_FALSE(is_lit(MicroButton::Social));
    EXPECT_TRUE(is_lit(MicroButton::Sheet));
    EXPECT_TRUE(is_lit(MicroButton::History));
    EXPECT_TRUE(is_lit(MicroButton::GameMenu));
    // The two link buttons have no panel to mirror, so they stay unlit while the other panels are
    // open.
    EXPECT_FALSE(is_lit(MicroButton::Support));
    EXPECT_FALSE(is_lit(MicroButton::Community));
}

/// Remembers every link it was asked to open.
class MicroMenuBrowser : public base::LinkOpener {
public:
    // The view is copied into a string of its own, since the text behind it need not outlive the
    // call.
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

TEST_F(MicroInTown, LinkButtonsOpenTheirLinksOnAPrimaryClickOnly) {
    // The test and the Browser resource share the opener, so the links it recorded can be read
    // here after the clicks.
    auto browser = std::make_shared<MicroMenuBrowser>();
    s.world().insert_resource(base::Browser{browser});
    s.click(button(MicroButton::Support), input::mouse_buttons::right);
    s.click(button(MicroButton::Community), input::mouse_buttons::right);
    // The right clicks are checked before any primary click. Checked together at the end, a link
    // opened by the wrong button would be harder to tell apart.
    EXPECT_TRUE(browser->opened.empty());
    s.click(button(MicroButton::Support));
    s.click(button(MicroButton::Community));
    EXPECT_EQ(browser->opened,
              (std::vector<std::string>{std::string(donation_link), std::string(community_link)}));
}

TEST_F(MicroInTown, TheMenuRisesAboveAVisibleBottomBarAndFallsBackWhenItHides) {
    ecs::World& world = s.world();
    const ecs::Entity menu = s.first<MicroMenu>();
    // The heroes column ends above the menu wherever the menu is.
    const ecs::Entity heroes = s.first<ClearOfMicroMenu>();
    const float surface_bottom = test::ScreenClient::surface.y;
    // At rest the menu ends 14 px above the surface's bottom, and the heroes column ends 82 px
    // above it.
    EXPECT_NEAR(s.rect(menu).max.y, surface_bottom - 14.0f, 0.5f);
    EXPECT_NEAR(s.rect(heroes).max.y, surface_bottom - 82.0f, 0.5f);
    ui::Node bar_node;
    bar_node.position_type = ui::PositionType::Absolute;
    bar_node.right = ui::px(0);
    bar_node.bottom = ui::px(0);
    bar_node.width = ui::px(600);
    bar_node.height = ui::px(60);
    // Commands are only queued. The layer and the bar join the world at the flush below, which has
    // to come before the frames that lay them out.
    ecs::Commands cmds(world, world.commands());
    // The layer fills the screen, so the bar's right and bottom offsets count from the screen's
    // edges. It ignores the pointer so as not to cover what lies beneath it.
    ui::Node layer;
    layer.width = ui::percent(100);
    layer.height = ui::percent(100);
    const ecs::Entity hud = cmds.spawn(layer, ui::Pickable::ignore()).id();
    const ecs::Entity bar = cmds.spawn(bar_node, BottomBar{}).set_parent(hud).id();
    world.flush();
    // The lift is worked out from laid-out rectangles, and the moved menu then needs a layout of
    // its own, so one frame is not enough.
    s.frames(3);
    EXPECT_NEAR(s.rect(menu).max.y, surface_bottom - 60.0f - 8.0f, 0.5f);
    // The bar is 60 high and the gap 8, so the menu must end 68 px above the bottom. It already
    // ended 14 above, which leaves 68 - 14 = 54 to rise.
    EXPECT_NEAR(world.get<MicroMenu>(menu)->lift, 54.0f, 0.01f);
    // The column rises by the same 54, so its distance from the menu is kept.
    EXPECT_NEAR(s.rect(heroes).max.y, surface_bottom - 82.0f - 54.0f, 0.5f);
    EXPECT_LT(s.rect(heroes).max.y, s.rect(menu).min.y);

    // A move of the bar by 0.4 px leaves the menu where it is.
    world.get_mut<ui::Node>(bar)->height = ui::px(60.4f);
    s.frames(3);
    // A strict calculation would give 54.4. Small changes are ignored so that the menu does not
    // twitch with every slight shift in the layout.
    EXPECT_NEAR(world.get<MicroMenu>(menu)->lift, 54.0f, 0.01f);

    // The hidden bar is still an entity with its BottomBar component, so the lift has to go by
    // what is displayed and not by what exists.
    world.get_mut<ui::Node>(bar)->display = ui::Display::None;
    s.frames(3);
    EXPECT_EQ(world.get<MicroMenu>(menu)->lift, 0.0f);
    EXPECT_NEAR(s.rect(menu).max.y, surface_bottom - 14.0f, 0.5f);
    EXPECT_NEAR(s.rect(heroes).max.y, surface_bottom - 82.0f, 0.5f);

    // Beside the menu, more than 8 px away: no lift.
    world.get_mut<ui::Node>(bar)->display = ui::Display::Flex;
    // The offset is built from the menu's own width, so the bar ends just to its left. The final 9
    // is one pixel beyond the 8 within which a bar still counts.
    world.get_mut<ui::Node>(bar)->right = ui::px(s.rect(menu).size().x + 16.0f + 9.0f);
    s.frames(3);
    EXPECT_EQ(world.get<MicroMenu>(menu)->lift, 0.0f);
}

TEST(MicroMenuIcons, IconsComeWithTheManifestAndOnlyAMissingOneIsTold) {
    // This test makes its own client instead of using the fixture, because the icon source must be
    // replaced before the town is entered and the menu is built.
    test::ScreenClient s;
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    s.world().insert_resource(IconSource{icons});
    ecs::LogCapture log;
    s.enter_town();
    s.frames(3);
    EXPECT_EQ(s.count<IconPending>(), 5U) << "all wait for the manifest but the community icon";
    // The index into micro_icons is also the numeric value of the button's kind. The check further
    // down relies on this when it expects image 40 + kind.
    for (std::size_t kind = 0; kind < micro_icons.size(); ++kind) {
        // The community icon is built in and never waits for the manifest, so it gets no answer
        // here.
        if (kind == 4) {
            continue;
        }
        // One icon is answered as missing, that of the History button. It must stop waiting like
        // the others, but keep an empty image.
        if (kind == 2) {
            icons->answers[std::string(micro_icons[kind])] = ImageAnswer{ArtState::Missing, {}};
        } else {
            icons->ready(micro_icons[kind], 40 + static_cast<std::uint32_t>(kind));
        }
    }
    // The second frame would bring a repeated log line if a missing icon were asked for again.
    s.frames(2);
    EXPECT_EQ(s.count<IconPending>(), 0U);
    for (auto [kind, image] : s.world().query<const MicroButton&, const ui::ImageNode&>()) {
        if (kind == MicroButton::History || kind == MicroButton::Community) {
            EXPECT_EQ(image.image, render::Handle<render::Image>{}) << static_cast<int>(kind);
        } else {
            EXPECT_EQ(image.image.index, 40 + static_cast<std::uint32_t>(kind));
        }
    }
    // The short text counts every missing-icon line and the full one counts this path. Both being
    // 1 means that no other icon was reported.
    EXPECT_EQ(log.count("the assets have no"), 1);
    EXPECT_EQ(
        log.count("the assets have no war3.w3mod/replaceabletextures/commandbuttons/btnscroll.dds"),
        1);
}

}  // namespace
}  // namespace vornhall::play
