// The NPC dialog window: its panel, greeting, title and badge per role, the role pages as
// they open, the action rows, one window per talk, and the presses of the cards, tabs and
// buttons. The dialogs drive the town's real windows: the practice master's practice window,
// the leaderboard's standings asked of the account server and the live matches asked of the
// game server.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"
#include "client/play/lobby/leaderboard.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/lobby/npcs/plates.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/wc3/image/sharp.hpp"

namespace vornhall::play {
namespace {

using protocol::Bracket;
using practice::PracticeDialog;
using spectate::LiveList;
using test::battlemaster;
using test::npc_record;
using content::scenery::NpcRole;
using test::TownNpcs;

/// The windows the dialogs open, as the lobby has them: the practice window, the leaderboard
/// and the live matches, with what they read (no account server unless the test gives one).
void add_town_windows(ecs::App& app) {
    app.add_message<online::ServerEvent>()
        .init_resource<ui::InputFocus>()
        .init_resource<base::LaunchOptions>()
        .init_resource<Joining>()
        .init_resource<NotLetIn>()
        .init_resource<PlayingAs>()
        .add_plugins(practice::PracticePlugin{}, leaderboard::LeaderboardPlugin{},
                     spectate::SpectatePlugin{});
}

/// Runs the one-shot `system` now.
template <class F>
void run_once(ecs::World& world, F system) {
    (void)world.run_system(world.register_system_cached(system));
}

/// A town where the player, at the origin, talks to the NPC `record` 2 m north.
struct Dialog {
    // The frame run by `talk_to` opens the dialog, so a test can look at the window as soon as
    // this is constructed.
    explicit Dialog(content::scenery::Npc record,
                    const std::function<void(ecs::App&)>& before_start = {})
        : t([&before_start](ecs::App& app) {
              // The windows' resources come first and the test's own set-up after them, so what a
              // test inserts, such as launch options with a server, replaces the defaults.
              add_town_windows(app);
              if (before_start) {
                  before_start(app);
              }
          }),
          npc(t.meet(std::move(record), 2.0f)) {
        talk_to(npc);
    }
    // Sets the talk directly, without a click on the NPC, then runs the one frame in which the
    // window opens or changes hands. The talk still ends by distance, as in the game.
    void talk_to(ecs::Entity entity) {
        t.talking().talking_to = entity;
        t.frame();
    }
    /// Every text shown, in spawn order, but for the NPCs' name plates.
    std::vector<std::string> texts() {
        std::vector<std::pair<ecs::Entity, std::string>> found;
        for (auto [entity, text, parent] :
             t.world().query<ecs::Entity, const ui::Text&, const ecs::Parent*>()) {
            // A plate's name hangs directly under the plate's root. Without this check the plate
            // over the NPC would satisfy a search for its name even if the dialog's header were
            // missing. The parent is optional in the query, so a text without one counts too.
            if (parent == nullptr || t.world().get<NpcPlate>(parent->entity) == nullptr) {
                found.emplace_back(entity, text.value);
            }
        }
        // The pairs sort by entity first, which stands for the spawn order here; the query's own
        // order isn't relied on.
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (auto& [entity, text] : found) {
            out.push_back(std::move(text));
        }
        return out;
    }
    // A text counts as soon as its entity exists, whatever its node's display says: a freshly
    // opened battlemaster page gives true for "Party too big", though that note is still hidden.
    bool shows(std::string_view text) {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    ecs::Entity named(std::string_view name) {
        for (auto [entity, named] : t.world().query<ecs::Entity, const ecs::Name&>()) {
            if (named.value == name) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The text entity showing `value`, or null.
    ecs::Entity text(std::string_view value) {
        // Unlike `texts`, this looks at the name plates too and stops at the first match, so it
        // suits labels that no plate carries, such as a button's.
        for (auto [entity, shown] : t.world().query<ecs::Entity, const ui::Text&>()) {
            if (shown.value == value) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The greeting's text, if there is a greeting box.
    std::optional<std::string> greeting() {
        // Tells apart two kinds of nothing: no greeting box gives no value, a box without a text
        // directly under it gives an empty string.
        const ecs::Entity box = named("npc greeting");
        if (box.is_null()) {
            return std::nullopt;
        }
        for (auto [text, parent] : t.world().query<const ui::Text&, const ecs::Parent&>()) {
            if (parent.entity == box) {
                return text.value;
            }
        }
        return std::string{};
    }
    /// Clicks the button of the label showing `label`.
    void press(std::string_view label) {
        const ecs::Entity shown = text(label);
        // A failed assertion leaves only this helper; the test that called it goes on, with the
        // press left out.
        ASSERT_FALSE(shown.is_null()) << label;
        // The label is a child of its button, and the click belongs to the button. The click's
        // observers run at once; the frame after it lets the systems react to what they changed.
        t.world().trigger_target(Clicked{}, t.world().get<ecs::Parent>(shown)->entity);
        t.frame();
    }
    void press(ecs::Entity button) {
        t.world().trigger_target(Clicked{}, button);
        t.frame();
    }
    /// The tab button of `bracket` among the tabs with `Tab`, or null.
    template <class Tab>
    ecs::Entity tab(Bracket bracket) {
        for (auto [entity, shown] : t.world().query<ecs::Entity, const Tab&>()) {
            if (shown.bracket == bracket) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    // For markers that a page has once; among several, such as the tabs, use `tab`, which looks at
    // the bracket.
    template <class Marker>
    ecs::Entity first() {
        return vornhall::test::first_with<Marker>(t.world());
    }

    // Must stay declared before `npc`: members are initialised in this order, and the NPC is
    // spawned into this town.
    TownNpcs t;
    ecs::Entity npc;
};

// One fresh town per role. The counts at the end are checked for each role, so a page's parts must
// be there for their own role and absent for the others.
TEST(ShowNpcDialog, EachRoleGetsItsPanelGreetingPageAndActions) {
    struct Case {
        const char* what;
        NpcRole role;
        // What the record says, against `greeting` below, what the window shows. A missing or
        // blank text falls back to the role's own line, and a real one is trimmed: "  Nice day for
        // it.\n" shows as "Nice day for it.". The leaderboard without a record greeting has no box
        // at all.
        std::optional<std::string> record_greeting;
        float width;
        std::optional<std::string> greeting;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown = {};
    };
    const Case cases[] = {
        {"battlemaster", NpcRole::Battlemaster, std::nullopt, 600.0f,
         "The arena awaits. Pick your fight, and I'll find you foes worthy of it.",
         {"1v1", "2v2", "3v3", "Solo\nShuffle", "Party too big", "Solo only", "Join Rated",
          "Join Unrated", "Leave Queue", "Moves your rating", "Leaves your rating be"}},
        {"vendor without a greeting", NpcRole::Vendor, std::nullopt, 420.0f, "Coming soon.", {}},
        {"vendor with a blank greeting", NpcRole::Vendor, "   ", 420.0f, "Coming soon.", {}},
        {"townsfolk", NpcRole::Townsfolk, "  Nice day for it.\n", 420.0f, "Nice day for it.", {}},
        {"leaderboard", NpcRole::Leaderboard, std::nullopt, 660.0f, std::nullopt,
         {"Shuffle", "#", "PLAYER", "SPEC", "RATING", "W \u2013 L", "WIN %", "Recent Matches"}},
        {"crier", NpcRole::PatchNotes, std::nullopt, 600.0f,
         "Hear ye! Here's what's new in the arena.", {}},
        {"herald", NpcRole::Spectate, "Come and watch.", 760.0f, "Come and watch.",
         {"Find a player", "Shuffle"}},
        {"download without a link", NpcRole::Download, std::nullopt, 480.0f,
         "Lagging in the browser? The Windows app plays much smoother.",
         {"The download isn't available right now. Check back soon!"},
         {"Download for Windows", "Save Progress"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::scenery::Npc record = npc_record(c.role, "Someone");
        record.greeting = c.record_greeting;
        Dialog d(record);
        ASSERT_EQ(d.t.count<NpcDialog>(), 1u);
        const ecs::Entity panel = d.named("npc dialog panel");
        ASSERT_FALSE(panel.is_null());
        // The role's width is the panel's upper limit, not a fixed width, so the check reads
        // `max_width`.
        EXPECT_EQ(d.t.world().get<ui::Node>(panel)->max_width, ui::px(c.width));
        EXPECT_EQ(d.greeting(), c.greeting);
        EXPECT_TRUE(d.shows("Someone")) << "the name in the header";
        for (const std::string& text : c.shown) {
            EXPECT_TRUE(d.shows(text)) << text;
        }
        for (const std::string& text : c.not_shown) {
            EXPECT_FALSE(d.shows(text)) << text;
        }
        // One card per bracket: three team sizes and Solo Shuffle. The tabs of the leaderboard and
        // of the live matches come to four for the same reason.
        EXPECT_EQ(d.t.count<Card>(), c.role == NpcRole::Battlemaster ? 4u : 0u);
        EXPECT_EQ(d.t.count<board::Tab>(), c.role == NpcRole::Leaderboard ? 4u : 0u);
        EXPECT_EQ(d.t.count<board::Rows>(), c.role == NpcRole::Leaderboard ? 1u : 0u);
        EXPECT_EQ(d.t.count<Page>(), c.role == NpcRole::PatchNotes ? 1u : 0u);
        EXPECT_EQ(d.t.count<live::Tab>(), c.role == NpcRole::Spectate ? 4u : 0u);
        EXPECT_EQ(d.t.count<live::Rows>(), c.role == NpcRole::Spectate ? 1u : 0u);
    }
}

// A title of only spaces and tabs counts as none, just like a portrait that isn't set. The badge
// is then left out as a whole, not shown empty.
TEST(ShowNpcDialog, TheTitleAndTheBadgeShowOnlyWhenTheRecordHasThem) {
    for (const bool has_them : {true, false}) {
        SCOPED_TRACE(has_them);
        content::scenery::Npc record = battlemaster();
        if (!has_them) {
            record.title = " \t ";
            record.portrait.reset();
        }
        Dialog d(record);
        EXPECT_EQ(d.shows("Zizor Battlemaster"), has_them);
        EXPECT_EQ(d.named("portrait badge").is_null(), !has_them);
        // The portrait is the one skin of this dialog marked sharp, so counting those marks finds
        // it without knowing its entity.
        std::size_t sharp_skins = 0;
        for (const Skin& skin : d.t.world().query<const Skin&>()) {
            sharp_skins += skin.sharp ? 1u : 0u;
        }
        EXPECT_EQ(sharp_skins, has_them ? 1u : 0u) << "the badge's portrait";
    }
}

// Follows the portrait in two steps: first the skin as the dialog spawned it, then, once its art
// is ready, the image it wears and the sharpened copy asked for it.
TEST(ShowNpcDialog, TheBadgesPortraitIsASharpSkinOfTheRecordsArt) {
    const std::string art = *battlemaster().portrait;
    const auto icons = std::make_shared<toolkit::test::TableIcons>();
    // The other dialogs here run without the skin plugin. This one adds it with the manifest,
    // surface and icon resources, and a table of icons the test fills by hand.
    Dialog d(battlemaster(), [&icons](ecs::App& app) {
        app.add_plugins(SkinPlugin{});
        app.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        app.world().insert_resource(ui::UiSurface{});
        app.world().init_resource<Icons>();
        app.world().insert_resource(IconSource{icons});
    });
    std::vector<std::pair<ecs::Entity, Skin>> badges;
    for (auto [entity, skin] : d.t.world().query<ecs::Entity, const Skin&>()) {
        if (skin.sharp) {
            badges.emplace_back(entity, skin);
        }
    }
    ASSERT_EQ(badges.size(), 1u) << "only the badge's portrait is sharpened";
    // These name the test's own copy of the skin, so they stay valid while the frames below change
    // the world.
    const auto& [picture, skin] = badges.front();
    EXPECT_EQ(skin, (Skin{art, std::nullopt, SkinMode::Stretch, 0.0f, 0.0f, ui::white, true}));
    EXPECT_TRUE(d.t.world().resource<SkinArts>().paths.contains(art))
        << "the skin points at a kept copy of the record's path";

    // The art becomes image 7, the handle looked for below. Its manifest entry gives it a size of
    // 256 x 256.
    icons->ready(art, 7);
    toolkit::test::load_manifest(d.t.world(), toolkit::test::manifest_with({{art, {256, 256}}}));
    d.t.frame();
    d.t.frame();
    const render::Handle<render::Image> image{7, 0};
    ASSERT_TRUE(d.t.world().has<Worn>(picture));
    EXPECT_TRUE(d.t.world().resource<SharpImages>().sources.contains(image))
        << "the badge shows a copy made at its size";
}

// The page is spawned whole, with the parts for later states already in place but hidden: the
// cards' lines, the "too big" notes and the column shown while queued. Later states can then
// switch a part on without building it.
TEST(ShowNpcDialog, TheBattlemasterPageOpensWithHiddenLinesAndOneTooltip) {
    Dialog d(battlemaster());
    std::size_t tips = 0;
    for (auto [card, tip] : d.t.world().query<const Card&, const Tip&>()) {
        if (card.bracket == Bracket::SoloShuffle) {
            EXPECT_EQ(tip, (Tip{tip::Info{tip::InfoKind::SoloShuffle}}));
        }
        // Each card carries a tip, an empty one where there is nothing to explain, so the
        // non-empty ones are counted.
        tips += tip.is_empty() ? 0 : 1;
    }
    EXPECT_EQ(tips, 1u) << "only the Solo Shuffle card explains itself";
    for (auto [line, node] : d.t.world().query<const CardLine&, const ui::Node&>()) {
        EXPECT_EQ(node.display, ui::Display::None);
    }
    for (auto [note, node, text] :
         d.t.world().query<const TooBig&, const ui::Node&, const ui::Text&>()) {
        EXPECT_EQ(node.display, ui::Display::None);
        // The notes have their words from the start, although hidden. Solo Shuffle has its own, as
        // any party is too big for it.
        EXPECT_EQ(text.value, note.bracket == Bracket::SoloShuffle ? "Solo only" : "Party too big");
    }
    // Eight counts for the four cards, so two to a card.
    EXPECT_EQ(d.t.count<CardCount>(), 8u);
    EXPECT_EQ(d.t.count<ChoiceNote>(), 1u);
    EXPECT_EQ(d.t.count<JoinColumn>(), 2u);
    EXPECT_EQ(d.t.world().get<ui::Node>(d.first<QueuedColumn>())->display, ui::Display::None);
    // The two join labels carry their kind as a component, so they can be found again after their
    // text has changed.
    EXPECT_EQ(*d.t.world().get<EnterLabel>(d.text("Join Rated")), EnterLabel::Rated);
    EXPECT_EQ(*d.t.world().get<EnterLabel>(d.text("Join Unrated")), EnterLabel::Unrated);
    EXPECT_TRUE(d.t.world().get<LeaveLabel>(d.text("Leave Queue")) != nullptr);
}

// The widths sum to 34 + 196 + 146 + 58 + 78 + 54 = 566 px, which leaves 94 px of the panel's 660
// for gaps and edges. A wider column takes from that rest.
TEST(ShowNpcDialog, TheLeaderboardHeaderHasTheTablesColumns) {
    Dialog d(npc_record(NpcRole::Leaderboard));
    const std::vector<std::pair<std::string, float>> columns = {
        {"#", 34.0f},     {"PLAYER", 196.0f},      {"SPEC", 146.0f},
        {"RATING", 58.0f}, {"W \u2013 L", 78.0f}, {"WIN %", 54.0f}};
    for (const auto& [label, width] : columns) {
        SCOPED_TRACE(label);
        const ecs::Entity text = d.text(label);
        ASSERT_FALSE(text.is_null());
        // The width is the cell's; the label is the text inside it.
        const ecs::Entity cell = d.t.world().get<ecs::Parent>(text)->entity;
        EXPECT_EQ(d.t.world().get<ui::Node>(cell)->width, ui::px(width));
    }
}

TEST(ShowNpcDialog, TheLiveSearchTakes24CharactersUnderItsHint) {
    Dialog d(npc_record(NpcRole::Spectate));
    EXPECT_EQ(d.t.world().get<ui::TextInput>(d.first<live::SearchField>())->max_chars, 24u);
    const ecs::Entity hint = d.first<live::SearchHint>();
    EXPECT_EQ(d.t.world().get<ui::Text>(hint)->value, "Find a player");
    EXPECT_EQ(d.t.world().get<ecs::Parent>(hint)->entity, d.first<live::SearchFrame>());
    // Placed absolutely, the hint lies over the field inside their frame and takes no room in its
    // layout.
    EXPECT_EQ(d.t.world().get<ui::Node>(hint)->position_type, ui::PositionType::Absolute);
    EXPECT_EQ(d.t.count<live::TabCount>(), 4u);
}

// Two things decide the page. The link brings the Windows note and the download button, and
// without it one sentence replaces both. The guest's note and "Save Progress" need a guest and a
// link together: the guest without a link gets neither.
TEST(ShowNpcDialog, TheDownloadPageFollowsTheLinkAndTheGuest) {
    const std::string intro =
        "It's the same game on the same server, and it keeps itself up to date. Download it, run "
        "it, and sign in with your account.";
    const std::string guest_note = "You're playing as a guest: save your progress first, then "
                                   "sign in with that account in the app.";
    const std::string windows_note = "The first time, Windows may say it protected your PC (the "
                                     "app isn't signed yet): choose More info, then Run anyway.";
    const std::string unavailable = "The download isn't available right now. Check back soon!";
    struct Case {
        const char* what;
        bool has_link;
        // The outer optional is the session, the inner one its account's email. An empty inner
        // value is a guest, signed in without an email; an empty outer value is no session, which
        // gets no guest note.
        std::optional<std::optional<std::string>> session_email;
        std::vector<std::string> paragraphs;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"a link and a guest",
         true,
         std::optional<std::string>{},
         {intro, guest_note, windows_note},
         {"Download for Windows", "Save Progress"}},
        {"a link and an account",
         true,
         std::optional<std::string>{"ana@example.com"},
         {intro, windows_note},
         {"Download for Windows"}},
        {"a link and no session",
         true,
         std::nullopt,
         {intro, windows_note},
         {"Download for Windows"}},
        {"no link, a guest", false, std::optional<std::string>{}, {intro, unavailable}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d(npc_record(NpcRole::Download), [&](ecs::App& app) {
            if (c.has_link) {
                app.insert_resource(
                    base::DownloadOffer{"https://play.example/download/Vornhall.exe"});
            }
            if (c.session_email) {
                account::Session session;
                session.account.email = *c.session_email;
                app.insert_resource(std::move(session));
            }
        });
        // Only texts directly in this column are paragraphs, which keeps the header, the greeting
        // and the button labels out. Their order is compared too.
        const ecs::Entity column = d.named("download texts");
        std::vector<std::string> paragraphs;
        for (auto [entity, text, parent] :
             d.t.world().query<ecs::Entity, const ui::Text&, const ecs::Parent&>()) {
            if (parent.entity == column) {
                paragraphs.push_back(text.value);
            }
        }
        EXPECT_EQ(paragraphs, c.paragraphs);
        // Both buttons are looked for in each case, so one that shows where it shouldn't fails as
        // well.
        for (const std::string_view button : {"Download for Windows", "Save Progress"}) {
            const bool wanted =
                std::find(c.buttons.begin(), c.buttons.end(), button) != c.buttons.end();
            EXPECT_EQ(d.shows(button), wanted) << button;
        }
        if (c.has_link) {
            d.press("Download for Windows");
            // The list is compared whole: one press opens the offer's link once and nothing else.
            EXPECT_EQ(d.t.opened(),
                      std::vector<std::string>{"https://play.example/download/Vornhall.exe"});
        }
    }
}

// This role has no panel of its own. Its talk spawns the `NpcDialog` marker and opens the practice
// window with the NPC as its host. The host ties the two together: the end of a talk closes the
// window only while it is hosted.
TEST(ShowNpcDialog, ThePracticeMasterOpensThePracticeWindowOncePerTalkAndItsEndClosesIt) {
    content::scenery::Npc bromli = npc_record(NpcRole::PracticeMaster, "Bromli Thunderkeg");
    bromli.title = "Practice Master";
    bromli.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds";
    Dialog d(bromli);
    d.t.frame();
    d.t.frame();
    // A reference to the resource, so the checks further down see its state at that moment, not
    // the one from here.
    const PracticeDialog& window = d.t.res<PracticeDialog>();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.host,
              (PracticeHost{"Bromli Thunderkeg", "Practice Master", bromli.portrait}));
    EXPECT_EQ(d.t.count<practice::Dialog>(), 1u) << "the practice window";
    EXPECT_TRUE(d.shows("Start Practice"));
    EXPECT_EQ(d.t.count<NpcDialog>(), 1u) << "the talk's marker";
    EXPECT_TRUE(d.named("npc dialog panel").is_null()) << "no NPC dialog of its own";

    // From 8 m south to the NPC 2 m north is 10 m, past the 9 m at which a talk ends when the NPC
    // has no talk range of its own.
    d.t.stand({0.0f, -8.0f});
    d.t.frame();
    EXPECT_EQ(d.t.count<NpcDialog>(), 0u);
    EXPECT_FALSE(window.shown) << "walking away closes the window it hosts";
    // `shown` falls in the frame the talk ends; the window's nodes are looked for one frame later.
    d.t.frame();
    EXPECT_EQ(d.t.count<practice::Dialog>(), 0u);

    // A new talk opens it again, and only once: closed by the lobby's button while the talk
    // lasts, it stays closed.
    d.t.stand({0.0f, 0.0f});
    d.talk_to(d.npc);
    EXPECT_TRUE(window.shown);
    // `practice::open` works as a switch: called with the window up, as here, it closes it and
    // clears the host; called with it down, as further below, it opens it without a host.
    run_once(d.t.world(), practice::open);
    // Lets some time pass, not a single frame, as a window reopened by the running talk would show
    // up only after the close.
    d.t.run_for(0.1);
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.host, std::nullopt);
    EXPECT_EQ(d.t.count<practice::Dialog>(), 0u);
    EXPECT_EQ(d.t.talking().talking_to, d.npc) << "the talk goes on";

    // The end of a talk leaves a window it doesn't host alone.
    run_once(d.t.world(), practice::open);
    d.t.frame();
    d.t.stand({0.0f, -8.0f});
    d.t.frame();
    EXPECT_EQ(d.t.count<NpcDialog>(), 0u);
    EXPECT_TRUE(window.shown);
}

// Goes through leaderboard, herald, close button and leaderboard again in one town, because what
// is tested is what carries over from one opening to the next: the requests add up, the chosen
// bracket stays and a tab's bracket does not.
TEST(ShowNpcDialog, OneWindowPerTalkAndEachOpeningAsksForItsListOnce) {
    account::testing::AccountServer server(account::testing::http_answer(200, "[]"));
    // The server's address is known only once it runs, so the launch options and the session for
    // that origin are made here, before the town starts.
    Dialog d(npc_record(NpcRole::Leaderboard, "Standings"), [&server](ecs::App& app) {
        base::LaunchOptions options;
        options.server = server.url();
        app.insert_resource(std::move(options))
            .insert_resource(account::Session{"lb-token", 4'000'000'000,
                                              account::AccountInfo{std::nullopt, "G", false},
                                              account::server_origin(server.url())});
        app.world().resource<ChosenBracket>().bracket = Bracket::ThreeVsThree;
    });
    EXPECT_EQ(d.t.res<account::Board>().bracket, account::LeaderboardBracket::ThreeVThree)
        << "the opening shows the chosen bracket";
    EXPECT_TRUE(server.heard("GET /api/leaderboard/", 4)) << "the four brackets";
    // Once per opening: a tab's bracket stays while the page is open.
    d.press(d.tab<board::Tab>(Bracket::OneVsOne));
    // The press has run a frame already. If the page took the chosen bracket again on each frame,
    // the board would be back at 3v3 by now.
    d.t.frame();
    EXPECT_EQ(d.t.res<account::Board>().bracket, account::LeaderboardBracket::OneVOne);

    const ecs::Entity herald = d.t.npc(npc_record(NpcRole::Spectate, "Herald"), {1.0f, 2.0f});
    // The talk passes straight to the herald without closing first: the same frame must remove the
    // old window and open the new one, so there is still exactly one.
    d.talk_to(herald);
    ASSERT_EQ(d.t.count<NpcDialog>(), 1u);
    EXPECT_EQ(d.t.world().get<NpcDialog>(d.first<NpcDialog>())->npc, herald);
    EXPECT_FALSE(d.shows("Standings"));
    EXPECT_TRUE(d.shows("Herald"));
    // The 1v1 tab pressed on the leaderboard has not touched `ChosenBracket`, so the herald's page
    // opens on 3v3.
    EXPECT_EQ(d.t.res<LiveList>().tab, Bracket::ThreeVsThree) << "the chosen bracket";
    EXPECT_EQ(d.t.heard<protocol::client::ListLiveMatches>(), 1u) << "asked as the page opens";
    d.t.frame();
    d.t.frame();
    EXPECT_EQ(d.t.heard<protocol::client::ListLiveMatches>(), 1u) << "not every frame";

    d.press(d.t.world().get<ecs::Parent>(d.text("\u00d7"))->entity);
    // The close button ends the talk itself; the window goes because there is no talk left to
    // show.
    EXPECT_EQ(d.t.talking().talking_to, std::nullopt) << "the close button";
    EXPECT_EQ(d.t.count<NpcDialog>(), 0u);

    d.talk_to(d.npc);
    // The server's count runs on from before: four requests from the first opening and four from
    // this one.
    EXPECT_TRUE(server.heard("GET /api/leaderboard/", 8)) << "a new opening asks again";
    EXPECT_EQ(d.t.res<account::Board>().bracket, account::LeaderboardBracket::ThreeVThree);
    d.t.go(AppState::Lobby);
    EXPECT_EQ(d.t.count<NpcDialog>(), 0u) << "gone with the town";
}

TEST(NpcPagePresses, ACardChoosesItsBracketAndRewritesTheFileOnEveryPress) {
    // Declared before the dialog, so the folder is in place when the town starts and is removed
    // only after the town is gone.
    account::testing::ConfigFolder config;
    Dialog d(battlemaster());
    ecs::Entity three = ecs::Entity::null();
    for (auto [entity, card] : d.t.world().query<ecs::Entity, const Card&>()) {
        if (card.bracket == Bracket::ThreeVsThree) {
            three = entity;
        }
    }
    // Sums the world's write counts for the type by its name. This sees a write even when the
    // value stays the same, which comparing brackets can't.
    const auto bracket_writes = [&d] {
        std::uint64_t total = 0;
        for (const auto& [name, count] : d.t.world().write_counts()) {
            total += name == "ChosenBracket" ? count : 0;
        }
        return total;
    };
    // The second press finds the bracket already chosen. The file is set back to "1v1" before each
    // press, so the "3v3" read afterwards must have been written by that very press.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        (void)base::write_config_file("bracket", "1v1");
        const std::uint64_t writes = bracket_writes();
        // No frame follows: the choice, the change mark and the file must be there as soon as the
        // click's observers have run.
        d.t.world().trigger_target(Clicked{}, three);
        EXPECT_EQ(d.t.res<ChosenBracket>().bracket, Bracket::ThreeVsThree);
        EXPECT_EQ(bracket_writes(), writes + 1) << "marked changed, also when already chosen";
        EXPECT_EQ(base::read_config_file("bracket"), "3v3");
    }
}

// Both pages go back to the top only when the bracket changes. They differ in what a press on the
// shown tab writes: the leaderboard nothing, the live matches the mark that the tab was picked by
// hand.
TEST(NpcPagePresses, ATabShowsItsBracketFromTheTopAndTheShownOneKeepsTheListWhereItIs) {
    struct Case {
        const char* what;
        NpcRole role;
        Bracket shown;
    };
    const Case cases[] = {
        {"leaderboard, another bracket", NpcRole::Leaderboard, Bracket::TwoVsTwo},
        {"leaderboard, the shown bracket", NpcRole::Leaderboard, Bracket::ThreeVsThree},
        {"live matches, another bracket", NpcRole::Spectate, Bracket::TwoVsTwo},
        {"live matches, the shown bracket", NpcRole::Spectate, Bracket::ThreeVsThree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d(npc_record(c.role), [&c](ecs::App& app) {
            // The pages open on the chosen bracket, so setting it here decides whether the 3v3 tab
            // pressed below is a new one or the one already shown.
            app.world().resource<ChosenBracket>().bracket = c.shown;
        });
        const bool board = c.role == NpcRole::Leaderboard;
        const bool changes = c.shown != Bracket::ThreeVsThree;
        const ecs::Entity rows = board ? d.first<board::Rows>() : d.first<live::Rows>();
        // Scrolls the list down by 120 px before the press, so that a jump to the top can be told
        // from a list left alone.
        d.t.world().get_mut<ui::ScrollPosition>(rows)->offset = {0.0f, 120.0f};
        const ecs::Entity tab = board ? d.tab<board::Tab>(Bracket::ThreeVsThree)
                                      : d.tab<live::Tab>(Bracket::ThreeVsThree);
        const auto writes_of = [&d](std::string_view type) {
            std::uint64_t total = 0;
            for (const auto& [name, count] : d.t.world().write_counts()) {
                total += name == type ? count : 0;
            }
            return total;
        };
        // Taken after the opening and the scrolling, so the difference below is the press's alone.
        const std::uint64_t writes = writes_of(board ? "Board" : "LiveList");
        d.t.world().trigger_target(Clicked{}, tab);
        if (board) {
            EXPECT_EQ(d.t.res<account::Board>().bracket, account::LeaderboardBracket::ThreeVThree);
            // The comparison must equal `changes`, so it checks both ways: from 2v2 the press has
            // to write the board, from 3v3 it must not. A needless write would mark the board as
            // changed.
            EXPECT_EQ(writes_of("Board") > writes, changes) << "the shown bracket writes nothing";
        } else {
            EXPECT_EQ(d.t.res<LiveList>().tab, Bracket::ThreeVsThree);
            EXPECT_TRUE(d.t.res<LiveList>().chosen) << "hand-picked, also the shown tab";
            EXPECT_GT(writes_of("LiveList"), writes) << "written on every press";
        }
        // The bracket is checked right after the click, the scroll position only after a frame:
        // the offset is 0 when the bracket changed and still 120 when it did not.
        d.t.frame();
        EXPECT_EQ(d.t.world().get<ui::ScrollPosition>(rows)->offset,
                  changes ? glm::vec2(0.0f) : glm::vec2(0.0f, 120.0f));
    }
}

}  // namespace
}  // namespace vornhall::play
