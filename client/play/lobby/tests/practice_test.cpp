// Practice matches: the rules of the choices and the start request as tables; the window of
// the whole client opened by the lobby's button, its choices, Start and what it sends; the
// window the practice master hosts in a talk; a pack without classes.

#include "client/play/lobby/practice.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {
namespace {

using protocol::Bracket;
using practice::PracticeDialog;

TEST(PracticeRules, FoeClassesStepAroundTheClassList) {
    struct Case {
        std::uint8_t value, count, next, previous;
    };
    const Case cases[] = {
        {0, 10, 1, 9},   {9, 10, 0, 8},  {5, 10, 6, 4}, {7, 5, 3, 1},
        {12, 10, 3, 1},  {0, 1, 0, 0},   {0, 0, 0, 0},  {254, 255, 0, 253},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(practice::next_class(c.value, c.count), c.next)
            << int(c.value) << "/" << int(c.count);
        EXPECT_EQ(practice::previous_class(c.value, c.count), c.previous)
            << int(c.value) << "/" << int(c.count);
    }
    content::Pack pack;
    EXPECT_EQ(practice::clamped_class_count(pack), 1) << "no classes count as one";
    pack.classes.resize(300);
    EXPECT_EQ(practice::clamped_class_count(pack), 255);
}

TEST(PracticeRules, TheStartRequestSendsOneFoePerSlotWrappedIntoTheClassList) {
    struct Case {
        const char* what;
        Bracket bracket;
        std::array<std::uint8_t, 3> foes;
        std::uint8_t zizor;
        std::uint8_t classes;
        std::vector<std::uint8_t> picks;
        std::optional<std::uint8_t> map;
    };
    const Case cases[] = {
        {"1v1", Bracket::OneVsOne, {3, 1, 0}, 255, 10, {3}, std::nullopt},
        {"2v2", Bracket::TwoVsTwo, {0, 1, 0}, 4, 10, {0, 1}, 4},
        {"3v3", Bracket::ThreeVsThree, {2, 0, 1}, 0, 10, {2, 0, 1}, 0},
        {"Solo Shuffle", Bracket::SoloShuffle, {4, 5, 6}, 255, 10, {4, 5}, std::nullopt},
        {"7 of 5 classes", Bracket::OneVsOne, {7, 0, 0}, 255, 5, {2}, std::nullopt},
        {"no classes", Bracket::ThreeVsThree, {7, 3, 9}, 6, 1, {0, 0, 0}, 6},
    };
    for (const Case& c : cases) {
        PracticeDialog dialog;
        dialog.bracket = c.bracket;
        dialog.foes = c.foes;
        dialog.zizor = c.zizor;
        const practice::PracticeSettings settings =
            practice::practice_settings(dialog, 4, c.classes);
        EXPECT_EQ(settings.bracket, c.bracket) << c.what;
        EXPECT_EQ(settings.picks, c.picks) << c.what;
        EXPECT_EQ(settings.hero, 4) << c.what;
        EXPECT_EQ(settings.map ? std::optional<std::uint8_t>(settings.map->value) : std::nullopt,
                  c.map)
            << c.what;
    }
}

TEST(PracticeRules, ClassColoursByExactKey) {
    struct Case {
        std::string_view key;
        float red, green, blue;
    };
    const Case cases[] = {
        {"mage", 0.25f, 0.78f, 0.92f},   {"rogue", 1.0f, 0.96f, 0.41f},
        {"druid", 1.0f, 0.49f, 0.04f},   {"priest", 0.95f, 0.95f, 0.95f},
        {"hunter", 0.67f, 0.83f, 0.45f}, {"shaman", 0.0f, 0.44f, 0.87f},
        {"warrior", 0.78f, 0.61f, 0.43f}, {"paladin", 0.96f, 0.55f, 0.73f},
        {"warlock", 0.53f, 0.53f, 0.93f}, {"death_knight", 0.77f, 0.12f, 0.23f},
        {"Mage", 0.6f, 0.6f, 0.6f},      {"", 0.6f, 0.6f, 0.6f},
        {"mage ", 0.6f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(class_color(c.key), ui::srgba(c.red, c.green, c.blue, 1.0f)) << c.key;
    }
}

/// Runs the one-shot `system` now.
template <class F>
void run_once(ecs::World& world, F system) {
    (void)world.run_system(world.register_system_cached(system));
}

/// The whole client in the town without an account, with the practice window at hand.
struct Window {
    Window() : s(std::nullopt) {
        ends = s.enter_town();
        (void)online::test::take_reliable(*ends);
    }

    PracticeDialog& dialog() { return s.world().resource<PracticeDialog>(); }
    /// The lobby's "Practice" button.
    void press_lobby_button() {
        for (auto [entity, part] : s.world().query<ecs::Entity, const TopPart&>()) {
            if (part != TopPart::Practice) {
                continue;
            }
            for (auto [button, parent] :
                 s.world().query<ecs::Entity, const ecs::Parent&, ecs::With<UiButton>>()) {
                if (parent.entity == entity) {
                    s.world().trigger_target(Clicked{}, button);
                }
            }
        }
        s.frames(2);
    }
    /// The window's texts, in layout order.
    std::vector<std::string> texts() {
        return vornhall::test::texts_below(s.world(),
                                           vornhall::test::first_with<practice::Dialog>(s.world()));
    }
    long count_text(std::string_view value) {
        const std::vector<std::string> all = texts();
        return std::count(all.begin(), all.end(), value);
    }
    bool is_under(ecs::Entity entity, ecs::Entity root) {
        for (ecs::Entity at = entity; !at.is_null();) {
            if (at == root) {
                return true;
            }
            const ecs::Parent* parent = s.world().get<ecs::Parent>(at);
            at = parent != nullptr ? parent->entity : ecs::Entity::null();
        }
        return false;
    }
    /// The window's button whose label shows `label` (the first one), or null.
    ecs::Entity button(std::string_view label) {
        const ecs::Entity root = vornhall::test::first_with<practice::Dialog>(s.world());
        for (auto [entity, text, parent] :
             s.world().query<ecs::Entity, const ui::Text&, const ecs::Parent&>()) {
            if (text.value == label && !root.is_null() && is_under(entity, root)) {
                return parent.entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The colour of the label showing `label` in the window.
    std::optional<ui::Color> label_color(std::string_view label) {
        const ecs::Entity root = vornhall::test::first_with<practice::Dialog>(s.world());
        for (auto [entity, text, color] :
             s.world().query<ecs::Entity, const ui::Text&, const ui::TextColor&>()) {
            if (text.value == label && !root.is_null() && is_under(entity, root)) {
                return color.color;
            }
        }
        return std::nullopt;
    }
    /// The back, class and next buttons of each foe row, top to bottom.
    std::vector<std::array<ecs::Entity, 3>> foe_rows() {
        const ecs::Entity any_back = button("\u2039");
        std::vector<std::array<ecs::Entity, 3>> rows;
        if (any_back.is_null()) {
            return rows;
        }
        const ecs::Entity row = s.world().get<ecs::Parent>(any_back)->entity;
        const ecs::Entity column = s.world().get<ecs::Parent>(row)->entity;
        for (const ecs::Entity each : *s.world().get<ecs::Children>(column)) {
            const ecs::Children& buttons = *s.world().get<ecs::Children>(each);
            rows.push_back({buttons[0], buttons[1], buttons[2]});
        }
        return rows;
    }
    void press(std::string_view label) {
        const ecs::Entity found = button(label);
        ASSERT_FALSE(found.is_null()) << label;
        s.world().trigger_target(Clicked{}, found);
        s.frames(1);
    }
    bool selected(std::string_view label) { return s.world().get<Carved>(button(label))->lit; }
    /// Whether a reliable message with exactly these bytes was sent since the last look.
    std::vector<std::vector<std::uint8_t>> sent() { return online::test::take_reliable(*ends); }

    test::ScreenClient s;
    std::shared_ptr<net::TransportEnds> ends;
};

TEST(PracticeWindow, TheLobbyButtonOpensAFreshWindowInTwoFramesAndClosesItAgain) {
    Window w;
    const content::Pack& pack = *w.s.world().resource<Content>().pack;
    EXPECT_EQ(w.s.count<practice::Dialog>(), 0u);
    w.press_lobby_button();
    EXPECT_TRUE(w.dialog().shown);
    EXPECT_EQ(w.dialog().host, std::nullopt);
    ASSERT_EQ(w.s.count<practice::Dialog>(), 1u);
    const std::vector<std::string> texts = w.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Practice"), texts.end()) << "the title";
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Practice Master"), texts.end());
    EXPECT_TRUE(w.selected("2v2"));
    EXPECT_FALSE(w.selected("1v1"));
    EXPECT_TRUE(w.selected("Random"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\u2039"), 2) << "two foe rows";
    EXPECT_FALSE(w.button(pack.classes[0].name).is_null());
    EXPECT_FALSE(w.button(pack.classes[1].name).is_null());
    ASSERT_EQ(pack.maps.size(), 8u);
    for (const std::uint8_t arena : {0, 1, 4, 5, 6}) {
        EXPECT_FALSE(w.button(pack.maps[arena].name).is_null()) << pack.maps[arena].name;
    }
    for (const std::uint8_t arena : {2, 3, 7}) {
        EXPECT_TRUE(w.button(pack.maps[arena].name).is_null()) << pack.maps[arena].name;
    }
    // NOTE: the window's opening fades its texts in, so the alpha is not the colour's yet.
    ASSERT_TRUE(w.label_color(pack.classes[0].name));
    EXPECT_EQ(glm::vec3(*w.label_color(pack.classes[0].name)),
              glm::vec3(class_color(pack.classes[0].id)));

    w.press_lobby_button();
    EXPECT_FALSE(w.dialog().shown);
    EXPECT_EQ(w.s.count<practice::Dialog>(), 0u);
}

TEST(PracticeWindow, ChoicesRebuildTheContentAndOutliveTheWindow) {
    Window w;
    const content::Pack& pack = *w.s.world().resource<Content>().pack;
    w.press_lobby_button();
    w.press("3v3");
    w.s.frames(1);
    EXPECT_TRUE(w.selected("3v3"));
    EXPECT_EQ(w.dialog().bracket, Bracket::ThreeVsThree);
    EXPECT_EQ(w.count_text("\u203a"), 3);

    // Slot 0 steps forward through its class button, slot 2 back through its arrow.
    std::vector<std::array<ecs::Entity, 3>> rows = w.foe_rows();
    ASSERT_EQ(rows.size(), 3u);
    w.s.world().trigger_target(Clicked{}, rows[0][1]);
    w.s.frames(2);
    EXPECT_EQ(w.dialog().foes, (std::array<std::uint8_t, 3>{1, 1, 0}));
    rows = w.foe_rows();
    w.s.world().trigger_target(Clicked{}, rows[2][0]);
    w.s.frames(2);
    EXPECT_EQ(w.dialog().foes[2], pack.classes.size() - 1) << "back from class 0 wraps";
    rows = w.foe_rows();
    w.s.world().trigger_target(Clicked{}, rows[2][2]);
    w.s.frames(2);
    EXPECT_EQ(w.dialog().foes[2], 0) << "and forward again";

    w.press("1v1");
    w.s.frames(1);
    EXPECT_EQ(w.count_text("\u203a"), 1);
    EXPECT_FALSE(w.button(pack.classes[1].name).is_null()) << "the one row keeps slot 0's class";

    const ecs::Entity arena = w.button(pack.maps[4].name);
    w.s.world().trigger_target(Clicked{}, arena);
    w.s.frames(2);
    EXPECT_EQ(w.dialog().zizor, 4);
    EXPECT_TRUE(w.selected(pack.maps[4].name));
    EXPECT_FALSE(w.selected("Random"));

    // Pressing the selected arena again writes the same choice: a new content, same look.
    const ecs::Entity before = w.button(pack.maps[4].name);
    w.press(pack.maps[4].name);
    w.s.frames(1);
    EXPECT_NE(w.button(pack.maps[4].name), before);
    EXPECT_TRUE(w.selected(pack.maps[4].name));
    const ecs::Entity steady = w.button(pack.maps[4].name);
    w.s.frames(3);
    EXPECT_EQ(w.button(pack.maps[4].name), steady) << "no rebuild while nothing changes";

    w.press_lobby_button();
    w.press_lobby_button();
    EXPECT_TRUE(w.selected("1v1")) << "the choices survive closing";
    EXPECT_TRUE(w.selected(pack.maps[4].name));
}

TEST(PracticeWindow, StartSendsTheRequestOnceAndClosesTheWindow) {
    Window w;
    w.press_lobby_button();
    w.press("3v3");
    w.s.frames(1);
    (void)w.sent();
    w.press("Start Practice");
    const std::vector<std::vector<std::uint8_t>> sent = w.sent();
    const std::vector<std::uint8_t> wanted =
        test::bytes_of(protocol::client::StartPractice{Bracket::ThreeVsThree, {0, 1, 0}, 0, {}});
    EXPECT_EQ(std::count(sent.begin(), sent.end(), wanted), 1);
    EXPECT_EQ(w.s.world().resource<Joining>().kind, JoinKind::Practice);
    EXPECT_EQ(w.s.world().resource<PlayingAs>().class_name, std::nullopt)
        << "without an account the hero is class 0, unnamed";
    EXPECT_FALSE(w.dialog().shown);
    w.s.frames(1);
    EXPECT_EQ(w.s.count<practice::Dialog>(), 0u);
    EXPECT_EQ(w.s.world().resource<menu::WorldDialog>().close_request, 0)
        << "a plain window asks no NPC dialog to close";

    w.press_lobby_button();
    w.press("Start Practice");
    EXPECT_TRUE(w.sent().empty()) << "nothing while a start is under way";
}

TEST(PracticeWindow, StartRefusesWhileQueuedAndWithoutAConnection) {
    Window w;
    w.press_lobby_button();
    const ecs::Entity start = w.button("Start Practice");
    EXPECT_EQ(w.s.world().get<UiButton>(start)->disabled, std::nullopt);
    w.s.world().resource<QueueState>() = QueueState{
        queue_state::Queued{.since = w.s.app.now(), .rated = false, .bracket = Bracket::TwoVsTwo}};
    w.s.frames(1);
    EXPECT_EQ(w.s.world().get<UiButton>(start)->disabled, practice::leave_queue_first);
    (void)w.sent();
    w.s.click(start);
    run_once(w.s.world(), practice::start);
    w.s.frames(1);
    EXPECT_TRUE(w.dialog().shown);
    EXPECT_EQ(w.s.world().resource<Joining>().kind, std::nullopt);

    w.s.world().resource<QueueState>() = QueueState{};
    w.s.frames(1);
    EXPECT_EQ(w.s.world().get<UiButton>(start)->disabled, std::nullopt) << "available again";

    w.s.world().resource<online::NetState>().session.reset();
    run_once(w.s.world(), practice::start);
    w.s.frames(1);
    EXPECT_TRUE(w.dialog().shown) << "not connected: nothing changes";
    EXPECT_EQ(w.s.world().resource<Joining>().kind, std::nullopt);
}

/// A town talk with the practice master (a portrait, a title), whose window it hosts.
struct Hosted {
    Hosted()
        : t([](ecs::App& app) {
              app.init_resource<Joining>()
                  .init_resource<NotLetIn>()
                  .init_resource<PlayingAs>()
                  .add_plugins(practice::PracticePlugin{});
          }) {
        content::scenery::Npc bromli =
            test::npc_record(content::scenery::NpcRole::PracticeMaster, "Bromli Thunderkeg");
        bromli.title = "Practice Master";
        bromli.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds";
        npc = t.meet(bromli, 2.0f);
        t.talking().talking_to = npc;
        t.frame();
        t.frame();
        t.frame();
    }
    PracticeDialog& dialog() { return t.res<PracticeDialog>(); }
    bool shows(std::string_view value) {
        for (const ui::Text& text : t.world().query<const ui::Text&>()) {
            if (text.value == value) {
                return true;
            }
        }
        return false;
    }

    test::TownNpcs t;
    ecs::Entity npc;
};

TEST(PracticeHosted, ThePracticeMasterHostsTheWindowAndItsEndClosesIt) {
    Hosted h;
    EXPECT_TRUE(h.dialog().shown);
    ASSERT_TRUE(h.dialog().host);
    EXPECT_EQ(h.dialog().host->name, "Bromli Thunderkeg");
    EXPECT_EQ(h.t.count<practice::Dialog>(), 1u);
    EXPECT_TRUE(h.shows("Bromli Thunderkeg")) << "the title";
    EXPECT_TRUE(h.shows("Practice Master"));
    EXPECT_TRUE(h.shows("My bots don't tire and don't hold grudges. Pick a fight, and we'll see "
                        "what you've learned."));
    std::size_t portraits = 0;
    for (const Skin& skin : h.t.world().query<const Skin&>()) {
        portraits += skin.sharp && skin.art == *h.dialog().host->portrait
                         ? 1u
                         : 0u;
    }
    EXPECT_EQ(portraits, 1u) << "the portrait in its gold frame";

    h.t.stand({0.0f, -8.0f});
    h.t.frame();
    h.t.frame();
    EXPECT_FALSE(h.dialog().shown) << "walking away closes the hosted window";
    EXPECT_EQ(h.t.count<practice::Dialog>(), 0u);
}

TEST(PracticeHosted, CancelClosesBothAndTheLobbyButtonDropsTheHost) {
    {
        Hosted h;
        run_once(h.t.world(), practice::cancel);
        h.t.frame();
        EXPECT_FALSE(h.dialog().shown);
        h.t.frame();
        EXPECT_EQ(h.t.talking().talking_to, std::nullopt) << "the talk closes too";
    }
    {
        Hosted h;
        run_once(h.t.world(), practice::open);
        h.t.frame();
        EXPECT_FALSE(h.dialog().shown);
        EXPECT_EQ(h.dialog().host, std::nullopt);
        run_once(h.t.world(), practice::open);
        h.t.frame();
        h.t.frame();
        EXPECT_TRUE(h.dialog().shown) << "a plain window";
        h.t.stand({0.0f, -8.0f});
        h.t.frame();
        h.t.frame();
        EXPECT_TRUE(h.dialog().shown) << "the talk's end leaves a plain window open";
        run_once(h.t.world(), practice::cancel);
        h.t.frame();
        EXPECT_EQ(h.t.res<menu::WorldDialog>().close_request, 0);
    }
    {
        Hosted h;
        h.t.go(AppState::Lobby);
        EXPECT_EQ(h.t.count<practice::Dialog>(), 0u) << "leaving the town";
        h.t.res<ecs::NextState<AppState>>().set(AppState::Town);
        h.t.frame();
        EXPECT_FALSE(h.dialog().shown) << "every arrival in the town starts closed";
    }
}

TEST(PracticeHosted, StartFromThePracticeMasterClosesBothWindows) {
    Hosted h;
    h.t.net().session->welcome = protocol::server::Welcome{"Ana", false};
    run_once(h.t.world(), practice::start);
    h.t.frame();
    EXPECT_FALSE(h.dialog().shown);
    EXPECT_EQ(h.t.res<Joining>().kind, JoinKind::Practice);
    h.t.frame();
    EXPECT_EQ(h.t.talking().talking_to, std::nullopt);
}

TEST(PracticeWindow, APackWithoutClassesShowsQuestionMarks) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    add_app_states(app);
    app.insert_resource(Content{std::make_shared<const content::Pack>()})
        .init_resource<menu::WorldDialog>()
        .init_resource<QueueState>()
        .add_plugins(practice::PracticePlugin{});
    app.world().resource<ecs::NextState<AppState>>().set(AppState::Town);
    app.update();
    app.world().resource<PracticeDialog>().shown = true;
    app.update();
    app.update();
    std::size_t unknown = 0;
    std::size_t arenas = 0;
    for (const ui::Text& text : app.world().query<const ui::Text&>()) {
        unknown += text.value == "?" ? 1 : 0;
        arenas += text.value == "Random" ? 1 : 0;
    }
    EXPECT_EQ(unknown, 2u) << "every foe button of 2v2";
    EXPECT_EQ(arenas, 1u) << "only Random without arenas";
}

}  // namespace
}  // namespace vornhall::play
