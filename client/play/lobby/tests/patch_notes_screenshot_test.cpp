// The town crier's dialog with fixture patch notes, drawn for real under a display by the
// whole client and compared with a reference picture: the header with the greyed "Newer ›"
// on the newest of two patches, the version and date, title, summary, two sections with
// their dividers, bullets and a subsection. No art is streamed, so the panel and buttons take
// the toolkit's plain looks.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {
namespace patch_notes_screenshot_test {

using namespace std::chrono_literals;

constexpr const char* fixture_notes = R"([
    (version: "0.38", title: "Lanterns", date: "2026-12-01",
     summary: "The square is lit at night, and the crier keeps his notes in order.",
     sections: [
        (heading: "Town", notes: ["Lanterns hang over the square.",
                                  "The crier's plate shows a gold mark while news is unread."]),
        (heading: "Classes", subsections: [
            (heading: "Mage", notes: ["Frost Nova's cooldown is 25 seconds, down from 30."]),
        ]),
     ]),
    (version: "0.37", title: "The Town Crier", date: "2026-11-20", sections: []),
])";

class PatchNotesScreenshot : public test::DrawnScreen {};

TEST_F(PatchNotesScreenshot, TheCriersPageMatchesTheReference) {
    s.enter_town();
    PatchNotesView& view = s.world().resource<PatchNotesView>();
    view.patches = *content::read_patch_notes_text(fixture_notes);
    view.page = 0;
    content::scenery::Npc crier;
    crier.role = content::scenery::NpcRole::PatchNotes;
    crier.name = "Gorrim Quillbeard";
    crier.title = "Town Crier";
    crier.greeting = "Hear ye! The latest news of the arena, fresh from the scribes.";
    test::talk_on_the_square(s, std::move(crier));
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    ASSERT_NE(s.text("Lanterns"), ecs::Entity::null());
    ASSERT_NE(s.text("Patch 0.38  \u00b7  December 1, 2026"), ecs::Entity::null());

    expect_reference("client/play/lobby/tests/data/patch_notes_page.png");
}

}  // namespace patch_notes_screenshot_test
}  // namespace
}  // namespace vornhall::play
