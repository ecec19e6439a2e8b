// The crier's patch notes on fixture texts: the start rules with "patch-read", the page's
// header and turning, reopening on the newest patch, the date rule, the news toast and when
// the newest patch counts as read.

#include "client/play/lobby/patch_notes.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"
#include "client/base/states.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::play {
namespace {

using ecs::Entity;

// The second section has no notes and the first has a subsection, so one patch covers both a bare
// heading and nested bullets.
constexpr const char* one_patch = R"([
    (version: "0.3", title: "Sails", date: "2025-03-07", summary: "Boats.",
     sections: [(heading: "Harbour", notes: ["A pier.", "A crane."],
                 subsections: [(heading: "Docks", notes: ["Deeper."])]),
                (heading: "Quiet", notes: [])]),
])";

// Patches are listed newest first, so page 0 is the newest and a higher page is older. The last
// date is not a date on purpose, and only the middle patch has a summary.
constexpr const char* three_patches = R"([
    (version: "0.3", title: "Sails", date: "2025-03-07", sections: []),
    (version: "0.2", title: "Roads", date: "2025-02-01", summary: "Carts.", sections: []),
    (version: "0.1", title: "First", date: "someday", sections: []),
])";

/// Reads `text` as the patch notes.
ReadPatchNotes notes_of(std::string text) {
    // The text is captured by value, because the plugin calls the reader after the caller's string
    // may be gone.
    return [text] { return content::read_patch_notes_text(text); };
}

/// The patch notes plugin alone, in the town.
class Crier {
public:
    explicit Crier(ReadPatchNotes read) {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        // The toast log is read in Last, so a toast sent anywhere earlier in a frame is kept for
        // the test.
        app.add_plugins(PatchNotesPlugin{std::move(read)})
            .init_resource<vornhall::test::MessageLog<Toast>>()
            .add_systems(ecs::Last, vornhall::test::log_messages<Toast>);
        app.update();
    }

    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    /// Opens a patch-notes page (as the crier's dialog does) and runs a frame.
    Entity open_page() {
        // The page starts scrolled down by 120, so that a later offset of 0 proves the plugin
        // reset it and is not just a default.
        page = world().spawn(ui::Node{}, Page{}, ui::ScrollPosition{glm::vec2(0.0f, 120.0f)});
        app.update();
        return *page;
    }
    void close_page() {
        // A page must be open here. The frame after the despawn lets the plugin notice that it has
        // gone before another one is opened.
        world().despawn(*page);
        page.reset();
        app.update();
    }
    /// Every text under the page, in tree order.
    [[nodiscard]] std::vector<std::string> texts() {
        std::vector<std::string> found;
        collect(*page, found);
        return found;
    }
    /// The page-turn button whose label is `label`.
    [[nodiscard]] Entity button(std::string_view label) {
        // Turn buttons are told apart by their Turn component, and their label is the text on the
        // first child. The children are rebuilt with the page, so the button is looked up anew for
        // each use.
        for (auto [entity, children] : world().query<Entity, const ecs::Children&>()) {
            if (!world().get<Turn>(entity)) {
                continue;
            }
            const ui::Text* text = world().get<ui::Text>(children[0]);
            if (text != nullptr && text->value == label) {
                return entity;
            }
        }
        // The failure is recorded without stopping the test, and the empty entity merely satisfies
        // the return type.
        ADD_FAILURE() << "no button " << label;
        return Entity{};
    }
    [[nodiscard]] std::optional<std::string_view> refusal(std::string_view label) {
        return world().get<UiButton>(button(label))->disabled;
    }
    void click(std::string_view label) {
        // The event goes straight to the button without a pointer, so it reaches a disabled button
        // too. The click handler itself has to honour the refusal.
        world().trigger_target(Clicked{}, button(label));
        app.update();
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] bool is_unread() { return world().resource<NewsUnread>().is_unread; }
    // Toasts pile up over the whole run and are never cleared, so a count of 1 later on means that
    // no second one was sent.
    [[nodiscard]] std::vector<Toast>& toasts() {
        return world().resource<vornhall::test::MessageLog<Toast>>().items;
    }

    ecs::App app;
    std::optional<Entity> page;

private:
    // A node's own text comes before its children's, depth first, which gives the reading order
    // that the expected lists rely on.
    void collect(Entity at, std::vector<std::string>& found) {
        if (const ui::Text* text = world().get<ui::Text>(at)) {
            found.push_back(text->value);
        }
        if (const ecs::Children* children = world().get<ecs::Children>(at)) {
            for (const Entity child : *children) {
                collect(child, found);
            }
        }
    }
};

TEST(PatchNotesView, StartsFromTheNotesAndTheReadMark) {
    // The folder is set up before any Crier, because the read mark is looked up when the plugin
    // starts.
    account::testing::ConfigFolder config;
    account::testing::LogCapture log;
    {
        // The version is a number where text is wanted, and the other fields are missing, so
        // parsing fails. The braces end this client before its log is read.
        Crier crier(notes_of("[ (version: 1) ]"));
        EXPECT_EQ(crier.world().resource<PatchNotesView>().notice,
                  "The crier has lost his notes.");
        EXPECT_FALSE(crier.is_unread());
        crier.go(AppState::Town);
        EXPECT_TRUE(crier.toasts().empty());
    }
    const std::string logged = log.text();
    EXPECT_NE(logged.find("the patch notes don't parse: "), std::string::npos) << logged;
    // Exactly one line break means one logged line: the failure is told once, not again on
    // entering the town or in later frames.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_NE(logged.find("error"), std::string::npos) << logged;

    // An empty list is valid and not an error. It has its own notice, counts as read, and its page
    // shows the notice alone, without the header or turn buttons.
    Crier empty(notes_of("[]"));
    EXPECT_EQ(empty.world().resource<PatchNotesView>().notice, "No news yet.");
    EXPECT_FALSE(empty.is_unread());
    empty.go(AppState::Town);
    empty.open_page();
    EXPECT_EQ(empty.texts(), (std::vector<std::string>{"No news yet."}));

    // The mark is compared as text once the white space around it is trimmed. So "  0.3 \r\n"
    // matches, while "0.3.0" and "V0.3" do not, and a missing file leaves the news unread.
    const std::pair<std::optional<std::string>, bool> marks[] = {
        {std::nullopt, true}, {"0.3", false}, {"0.3\n", false}, {"  0.3 \r\n", false},
        {"0.2", true},        {"0.3.0", true}, {"V0.3", true},
    };
    for (const auto& [mark, is_unread] : marks) {
        EXPECT_EQ(initial_patch_notes(content::read_patch_notes_text(three_patches), mark)
                      .second.is_unread,
                  is_unread)
            << (mark ? *mark : "no file");
    }
}

TEST(PatchNotesView, ASinglePatchRefusesBothTurns) {
    account::testing::ConfigFolder config;
    Crier crier(notes_of(one_patch));
    crier.go(AppState::Town);
    crier.open_page();
    // The header's three texts come first, then the version line, title and summary, then the
    // sections. Each note gives two texts, its bullet and its words.
    EXPECT_EQ(crier.texts(),
              (std::vector<std::string>{"\u2039 Older", "Newest", "Newer \u203a",
                                        "Patch 0.3  \u00b7  March 7, 2025", "Sails", "Boats.",
                                        "Harbour", "\u2022", "A pier.", "\u2022", "A crane.",
                                        "Docks", "\u2022", "Deeper.", "Quiet"}));
    EXPECT_EQ(crier.refusal("\u2039 Older"), "This is the first patch");
    EXPECT_EQ(crier.refusal("Newer \u203a"), "This is the newest patch");
    // NOTE: a section without notes still has its divider, right after its heading.
    std::size_t dividers = 0;
    // The dividers are recognised by their fill colour. Turn buttons have a background of their
    // own and are left out.
    for (const ui::BackgroundColor& fill : crier.world().query<const ui::BackgroundColor&,
                                                                ecs::Without<Turn>>()) {
        dividers += fill.color == ui::srgba(0.85f, 0.70f, 0.30f, 0.4f) ? 1 : 0;
    }
    // One divider for each of the two sections. The subsection "Docks" gets none.
    EXPECT_EQ(dividers, 2u);
    const std::vector<std::string> before = crier.texts();
    // The page index is unsigned, so a step newer from 0 would wrap to a huge value if the handler
    // did not hold it.
    crier.click("Newer \u203a");
    EXPECT_EQ(crier.world().resource<PatchNotesView>().page, 0u);
    EXPECT_EQ(crier.texts(), before);
}

TEST(PatchNotesView, TurnsThroughThreePatchesAndReopensOnTheNewest) {
    account::testing::ConfigFolder config;
    Crier crier(notes_of(three_patches));
    crier.go(AppState::Town);
    const Entity page = crier.open_page();
    crier.click("\u2039 Older");
    std::vector<std::string> shown = crier.texts();
    // The later checks index up to 4, so a shorter list must stop the test here.
    ASSERT_GE(shown.size(), 5u);
    // The position counts from 1: page index 1 of three patches reads "2 of 3", while index 0
    // reads "Newest".
    EXPECT_EQ(shown[1], "2 of 3");
    EXPECT_EQ(shown[3], "Patch 0.2  \u00b7  February 1, 2025");
    EXPECT_EQ(shown[4], "Roads");
    EXPECT_EQ(crier.refusal("\u2039 Older"), std::nullopt);
    EXPECT_EQ(crier.refusal("Newer \u203a"), std::nullopt);
    crier.click("\u2039 Older");
    // The first of these clicks reaches index 2, the oldest patch. The second lands on a button
    // that now refuses.
    crier.click("\u2039 Older");
    EXPECT_EQ(crier.world().resource<PatchNotesView>().page, 2u) << "held at the oldest";
    // A date that cannot be read is shown as it was written.
    EXPECT_EQ(crier.texts()[3], "Patch 0.1  \u00b7  someday");
    EXPECT_EQ(crier.refusal("\u2039 Older"), "This is the first patch");

    crier.world().get_mut<ui::ScrollPosition>(page)->offset = glm::vec2(0.0f, 300.0f);
    crier.close_page();
    // The view was left on page 2, and the new page starts scrolled by 120. Opening it must set
    // both back to the top of the newest patch.
    const Entity again = crier.open_page();
    EXPECT_EQ(crier.texts()[1], "Newest");
    EXPECT_EQ(crier.world().get<ui::ScrollPosition>(again)->offset, glm::vec2(0.0f));

    // NOTE: a page that does not change is not built again.
    const std::vector<Entity> children = crier.world().get<ecs::Children>(again)->list;
    crier.app.update();
    crier.app.update();
    // A rebuild would spawn new child entities, so equal lists show that the same ones were kept.
    // Rebuilding in every frame would also lose hover and scroll state.
    EXPECT_EQ(crier.world().get<ecs::Children>(again)->list, children);
}

TEST(PatchNotesView, NewsStaysUnreadUntilAPageShowsTheNewestPatch) {
    account::testing::ConfigFolder config;
    // The mark names an older patch, so the player has news. It is written before the client
    // starts because it is read only then.
    ASSERT_TRUE(base::write_config_file("patch-read", "0.2").has_value());
    Crier crier(notes_of(three_patches));
    EXPECT_TRUE(crier.is_unread());
    crier.go(AppState::Town);
    ASSERT_EQ(crier.toasts().size(), 1u);
    EXPECT_EQ(crier.toasts()[0].text,
              "New: Patch 0.3 \u00b7 Sails. The town crier has the notes.");
    EXPECT_EQ(crier.toasts()[0].seconds, 5.0f);
    EXPECT_EQ(crier.toasts()[0].kind, ToastKind::Info);
    for (int i = 0; i < 5; ++i) {
        crier.app.update();
    }
    EXPECT_TRUE(crier.is_unread()) << "frames in the town read nothing";
    EXPECT_EQ(config.file("patch-read"), "0.2");
    // Coming back from a match enters the town a second time with the news still unread, and it
    // must not be announced again.
    crier.go(AppState::Match);
    crier.go(AppState::Town);
    EXPECT_EQ(crier.toasts().size(), 1u) << "once per run";

    crier.open_page();
    // Showing the newest patch clears the flag for this run and writes its version to the file, so
    // the next start finds nothing new.
    EXPECT_FALSE(crier.is_unread());
    EXPECT_EQ(config.file("patch-read"), "0.3");
}

TEST(PatchNotesView, AFailedWriteStillClearsTheNewsForTheRun) {
    account::testing::ConfigFolder config;
    // NOTE: a folder where the file should be makes the write fail.
    std::filesystem::create_directories(config.folder() / "patch-read.ron");
    account::testing::LogCapture log;
    Crier crier(notes_of(one_patch));
    crier.go(AppState::Town);
    crier.open_page();
    // The flag is cleared whether or not the file could be written. The unwritten mark only
    // matters at the next start.
    EXPECT_FALSE(crier.is_unread());
    EXPECT_NE(log.text().find("couldn't keep the patch read: "), std::string::npos)
        << log.text();
    EXPECT_EQ(crier.texts()[4], "Sails") << "the notes still show";
}

TEST(PatchNotesDate, MonthNamesOnlyForThreeNumberedParts) {
    // A date is reworded only if it splits at the dashes into exactly three numbers with a month
    // from 1 to 12. The year's text is kept, so "0099" keeps its zeros. Month and day drop leading
    // zeros and may carry a plus sign: "+12" is December. Day 0 passes but 256 does not. A blank,
    // an empty part or a trailing dash leaves the whole text unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-07", "March 7, 2025"},   {"2025-3-07", "March 7, 2025"},
        {"2025-+12-+31", "December 31, 2025"}, {"0099-01-0", "January 0, 0099"},
        {"2025-13-01", "2025-13-01"},      {"2025-00-01", "2025-00-01"},
        {"2025-03", "2025-03"},            {"2025-03-07-1", "2025-03-07-1"},
        {"2025-03-07-", "2025-03-07-"},    {"2025-03-256", "2025-03-256"},
        {"2025--07", "2025--07"},          {"2025-03- 7", "2025-03- 7"},
    };
    for (const auto& [date, shown] : cases) {
        EXPECT_EQ(display_date(date), shown) << date;
    }
}

}  // namespace
}  // namespace vornhall::play
