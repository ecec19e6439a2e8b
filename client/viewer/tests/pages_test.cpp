// The page keys and the overlay: which digit combinations change the page, what a change
// resets and keeps, and the overlay's lines as the heroes' models arrive.

#include "client/viewer/pages.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/viewer/tests/viewer_fixture.hpp"

namespace vornhall::viewer {
namespace {

using input::KeyCode;
using test::model_with;
using test::ViewerApp;

/// The overlay's text split at its line feeds.
std::vector<std::string> overlay_lines(ViewerApp& v) {
    // A text without a line feed gives one line, and a text ending in one gives an empty last
    // line. Lines from several overlays would be joined into one list, so the counts below hold
    // for a world with one overlay.
    std::vector<std::string> lines;
    for (const ui::Text& text : v.world().query<const ui::Text&, ecs::With<Overlay>>()) {
        std::string rest = text.value;
        for (std::size_t at = rest.find('\n'); at != std::string::npos; at = rest.find('\n')) {
            lines.push_back(rest.substr(0, at));
            rest.erase(0, at + 1);
        }
        lines.push_back(rest);
    }
    return lines;
}

// The digit n names spell page n - 1, and 0 names the Heroes page. When several digits go down in
// one frame the lowest wins, whatever their order in the list: 4 and 2 together give spell(1), and
// 2 with 0 gives the Heroes page. If the winner is the page already shown, nothing is torn down,
// even though another digit was pressed too.
TEST(ViewerPages, DigitKeysChangeThePageOnlyWhenTheyNameAnother) {
    struct Case {
        std::string what;
        Page before;
        std::vector<KeyCode> keys;
        Page after;
    };
    const std::vector<Case> cases = {
        {"0 on the Heroes page", Page::heroes(), {KeyCode::Digit0}, Page::heroes()},
        {"the digit of the page shown", Page::spell(2), {KeyCode::Digit3}, Page::spell(2)},
        {"0 and 2 on the Heroes page", Page::heroes(), {KeyCode::Digit0, KeyCode::Digit2},
         Page::heroes()},
        {"0 and 2 on a Spell page", Page::spell(3), {KeyCode::Digit2, KeyCode::Digit0},
         Page::heroes()},
        {"2 and 4 together", Page::heroes(), {KeyCode::Digit4, KeyCode::Digit2}, Page::spell(1)},
        {"5 from another Spell page", Page::spell(0), {KeyCode::Digit5}, Page::spell(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerApp v;
        // The page is set before the first frame, so start-up itself spawns the entities of the
        // case's starting page.
        v.world().resource<Page>() = c.before;
        v.frame();
        const std::vector<ecs::Entity> first = v.with<Showcase>();
        // These three values differ from the first values the plugin sets, so that a reset and a
        // kept value can be told apart after the update.
        v.res<Framing>() = Framing{20.0f, 8.0f};
        v.res<CloseUp>().is_on = true;
        v.res<Selection>().index = 4;
        input::InputState& input = v.res<input::InputState>();
        // The keys are set by hand and the update runs without advancing the manual clock, so the
        // digits are the one new input. They are cleared afterwards, as a key counts as just
        // pressed for a single frame.
        input.keys.pressed_this_frame = c.keys;
        v.app.update();
        input.keys.pressed_this_frame.clear();
        EXPECT_EQ(v.res<Page>(), c.after);
        // On an unchanged page the very same entity handles must remain. A despawn followed by a
        // respawn of equal models would give other handles and fail here.
        if (c.after == c.before) {
            EXPECT_EQ(v.with<Showcase>(), first) << "no despawn, no respawn";
            EXPECT_EQ(v.res<Framing>(), (Framing{20.0f, 8.0f})) << "the framing is kept";
        } else {
            for (const ecs::Entity old : first) {
                EXPECT_FALSE(v.world().is_alive(old));
            }
            // The new page's entities exist after the same update that removed the old ones, so
            // there is no empty frame between two pages.
            EXPECT_FALSE(v.with<Showcase>().empty());
            EXPECT_EQ(v.res<Framing>(), Framing{});
        }
        // The close-up and the selected hero outlive both outcomes, while the framing goes back to
        // its default on a real change only.
        EXPECT_TRUE(v.res<CloseUp>().is_on);
        EXPECT_EQ(v.res<Selection>().index, 4u);
    }
}

// Only the spawning system is installed here. In the full viewer the first frame already replaces
// this note with the key help, so the note could not be seen there.
TEST(ViewerOverlay, StartsAsALoadingNoteInTheTopLeftCorner) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.add_systems(ecs::Startup, spawn_overlay);
    app.update();
    // The count is needed because the checks inside the loop would pass unseen if the query found
    // no overlay.
    int overlays = 0;
    for (auto [text, node] :
         app.world().query<const ui::Text&, const ui::Node&, ecs::With<Overlay>>()) {
        ++overlays;
        EXPECT_EQ(text.value, "Loading models\u2026");
        EXPECT_EQ(node.position_type, ui::PositionType::Absolute);
        EXPECT_EQ(node.left, ui::px(12.0f));
        EXPECT_EQ(node.top, ui::px(12.0f));
    }
    EXPECT_EQ(overlays, 1);
}

TEST(ViewerOverlay, ASpellPageHasThreeLines) {
    ViewerApp v;
    // The digit goes down in the very first frame, and the overlay read after it already names the
    // new page, so the text follows a page change within the same frame.
    v.frame({KeyCode::Digit4});
    EXPECT_EQ(overlay_lines(v),
              (std::vector<std::string>{
                  "[0] Heroes   [1] Frost Nova   [2] Fireball   [3] Polymorph   [4] Thunder Clap"
                  "   [5] Storm Bolt",
                  "[R] replay   [Space] pause   [wheel] zoom", "> Thunder Clap"}));
}

// Four fixed lines come first, then one line for each hero that has a model instance: 4 with none
// loaded, 6 with two, 14 with all ten.
TEST(ViewerOverlay, ListsTheHeroesAsTheirModelsArrive) {
    ViewerApp v;
    v.frame();
    std::vector<std::string> lines = overlay_lines(v);
    ASSERT_EQ(lines.size(), 4u) << "no model has loaded yet";
    EXPECT_EQ(lines[1],
              "[Tab] hero   [Left/Right] sequence   [T] team color   [Space] pause   [wheel] zoom");
    EXPECT_EQ(lines[2],
              "[B] bow, from their stand   [S] switch   [H] stay down: off   [Q/E] turn   "
              "[Up/Down] tilt   [F] close-up");
    EXPECT_EQ(lines[3], "[G] form look: their own");

    // Models arrive out of order; the lines come in roster order, the selected one marked.
    v.load(v.hero(3), model_with("Ranger", {"Stand", "Walk", "Attack", "Death", "Spell"}));
    // The sequence is a zero-based index, shown counting from one: index 2 of five names is
    // "Attack (3/5)".
    v.world().get_mut<wc3::Wc3Animation>(v.hero(3))->sequence = 2;
    v.load(v.hero(0), model_with("Warrior", {"Stand"}));
    v.frame();
    lines = overlay_lines(v);
    ASSERT_EQ(lines.size(), 6u);
    // Row 0 comes first although it loaded second, and it carries the mark because the selection
    // starts at 0.
    EXPECT_EQ(lines[4], "> Warrior: Stand (1/1)");
    EXPECT_EQ(lines[5], "  Ranger: Attack (3/5)");

    // Past the last sequence the name is "-"; only a speed of exactly 0 is paused.
    v.world().get_mut<wc3::Wc3Animation>(v.hero(0))->sequence = 1;
    v.world().get_mut<wc3::Wc3Animation>(v.hero(3))->rate = 0.5f;
    v.res<Stiff>() = Stiff{true, true};
    // The fixture's list of looks is empty, so the name on the [G] line cannot come from that
    // list.
    v.res<FormLook>().shown = 1;
    v.frame();
    lines = overlay_lines(v);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2],
              "[B] bow, stiffly (rest pose)   [S] switch   [H] stay down: on   [Q/E] turn   "
              "[Up/Down] tilt   [F] close-up");
    EXPECT_EQ(lines[3], "[G] form look: priest.shadowform");
    // The count does not clamp the index: index 1 in a model with one sequence reads 2/1.
    EXPECT_EQ(lines[4], "> Warrior: - (2/1)");
    EXPECT_EQ(lines[5], "  Ranger: Attack (3/5)");
    // One press of Space stops both loaded heroes, not just the selected one.
    v.frame({KeyCode::Space});
    lines = overlay_lines(v);
    EXPECT_EQ(lines[4], "> Warrior: - (2/1)  (paused)");
    EXPECT_EQ(lines[5], "  Ranger: Attack (3/5)  (paused)") << "Space stops 0.5 as well";

    for (std::uint64_t i = 0; i < 10; ++i) {
        // The two heroes loaded above are skipped and keep their models; the other eight get one
        // now.
        if (!v.world().has<wc3::ModelInstance>(v.hero(i))) {
            v.load(v.hero(i), model_with("Hero", {"Stand"}));
        }
    }
    v.frame();
    EXPECT_EQ(overlay_lines(v).size(), 14u);
}

TEST(ViewerOverlay, IsWrittenOnlyWhenItChangesAndOnlyWhenItIsTheOnlyOne) {
    ViewerApp v;
    v.frame();
    // The first frame has already written the help text. The idle frames counted here must then
    // leave the text component alone instead of rewriting the same words.
    const ecs::FrameWrites steady = ecs::count_idle_writes(v.app, 2);
    EXPECT_EQ(steady.by_type.count("Text"), 0u) << steady.describe();

    const ecs::Entity second =
        v.world().spawn(Overlay{}, ui::Text{std::string(overlay_loading_text)});
    v.frame({KeyCode::Digit2});
    for (const ui::Text& text : v.world().query<const ui::Text&, ecs::With<Overlay>>()) {
        EXPECT_EQ(text.value.find("Fireball\n"), std::string::npos)
            << "with two overlays neither is updated";
    }
    v.world().despawn(second);
    // No key goes down in this frame, yet the overlay catches up with the page chosen while there
    // were two. The update therefore depends on what the text should now say, not on a page change
    // in the same frame.
    v.frame();
    EXPECT_EQ(overlay_lines(v).back(), "> Fireball");
}

}  // namespace
}  // namespace vornhall::viewer
