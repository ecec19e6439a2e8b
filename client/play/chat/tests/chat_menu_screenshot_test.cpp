// The player menu with a full staff rank's "Moderation" section, and the staff dialog for a
// mute, drawn for real over the town by the whole client without art and compared with
// reference pictures.

#include <gtest/gtest.h>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_menu.hpp"
#include "client/play/moderation/moderation.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {

class ChatMenuScreenshot : public test::DrawnScreen {
protected:
    /// The panel under the first root with `Root`, once its pop-in has settled.
    template <class Root>
    void settle_panel() {
        const ecs::Entity root = s.first<Root>();
        ASSERT_FALSE(root.is_null());
        ASSERT_TRUE(test::settle_appear(s, s.world().children_of(root).front()));
    }
};

TEST_F(ChatMenuScreenshot, ThePlayerMenuWithTheModerationSectionMatchesTheReference) {
    s.enter_town();
    s.frames(2);
    chat_menu::OpenMenu open;
    open.name = "Bo";
    open.entries = chat_menu::menu_entries("Bo", chat_menu::MenuFacts{false, 7, false, false});
    const auto staff = staff_actions_for(StaffRank{StaffRank::Level::Full});
    open.staff_actions.assign(staff.begin(), staff.end());
    open.at = {240.0f, 80.0f};
    s.world().resource<ChatMenu>().open = open;
    s.frames(2);
    settle_panel<chat_menu::MenuRoot>();
    ASSERT_NE(s.text("Moderation"), ecs::Entity::null());
    expect_reference("client/play/chat/tests/data/player_menu.png");
}

TEST_F(ChatMenuScreenshot, TheStaffDialogMatchesTheReference) {
    s.enter_town();
    s.frames(2);
    s.world().resource<StaffDialog>().open = OpenStaffDialog{"Bo", 1, StaffDialogKind::Mute};
    s.frames(2);
    settle_panel<DialogRoot>();
    ASSERT_NE(s.text("Mute Bo"), ecs::Entity::null());
    expect_reference("client/play/chat/tests/data/staff_dialog.png");
}

}  // namespace
}  // namespace vornhall::play
