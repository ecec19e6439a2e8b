// The practice window the practice master hosts, over a test town, drawn for real under a
// display by the whole client and compared with a reference picture. No art is streamed, so
// the panel, the parchment and the buttons take their plain looks and the portrait badge is
// a dark disc in its gold ring.

#include <gtest/gtest.h>

#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {

class PracticeScreenshot : public test::DrawnScreen {};

TEST_F(PracticeScreenshot, TheHostedPracticeWindowMatchesTheReference) {
    s.enter_town();
    content::scenery::Npc record;
    record.role = content::scenery::NpcRole::PracticeMaster;
    record.name = "Bromli Thunderkeg";
    record.title = "Practice Master";
    record.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds";
    test::talk_on_the_square(s, record);
    practice::PracticeDialog& dialog = s.world().resource<practice::PracticeDialog>();
    dialog.foes = {2, 7, 0};
    s.frames(3);
    ASSERT_EQ(s.count<practice::Dialog>(), 1u);
    ASSERT_TRUE(dialog.host);
    const ecs::Entity panel = test::named(s, "practice window panel");
    ASSERT_FALSE(panel.is_null());
    ASSERT_TRUE(test::settle_appear(s, panel));
    s.frames(2);

    expect_reference("client/play/lobby/tests/data/practice_window.png", 1);
}

}  // namespace
}  // namespace vornhall::play
