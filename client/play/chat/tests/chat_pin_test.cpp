// The pinned announcement: shown in its strip with a close button, rebuilt only for a
// different line, its links clickable, closed with "x" until the next announcement, and an
// announcement of the lobby shown as soon as the world is entered.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/chat/tests/chat_fixture.hpp"

namespace vornhall::play {
namespace {
namespace chat_pin_test {

using namespace ecs;
using protocol::ChatChannel;
using test::chat_line;

// Sends announcements in as server chat lines, runs frames and reads the result back from the
// GmPin entity, its children and the PinnedGm resource. Each test starts in the lobby, and the
// helpers that look at the pin are used after enter_town(). The resource holds the line to show,
// and the strip's display and children follow it when a frame runs.
class ChatPin : public test::ChatWorld {
protected:
    void SetUp() override {
        start();
        go(AppState::Lobby);
    }
    void enter_town() {
        go(AppState::Town);
        frame();
        frame();
    }
    void announce(std::string text) {
        from_server(chat_line(ChatChannel::Announcement, "Gm", std::move(text)));
        frame();
        frame();
    }
    Entity pin() { return only(all_with<GmPin>()); }
    // Returns a copy, so a list taken before a frame can be compared with the one after it. A pin
    // without Children gives an empty list, the state expected after closing.
    std::vector<Entity> pin_children() {
        const Children* children = world().get<Children>(pin());
        return children == nullptr ? std::vector<Entity>{}
                                   : std::vector<Entity>(children->begin(), children->end());
    }
    bool is_shown() { return world().get<ui::Node>(pin())->display != ui::Display::None; }
};

TEST_F(ChatPin, AnAnnouncementIsPinnedAndRebuiltOnlyWhenItDiffers) {
    enter_town();
    EXPECT_FALSE(is_shown());
    announce("restart at noon");
    ASSERT_TRUE(is_shown());
    // Entities are compared rather than texts: an equal list means that the same children are
    // still there, a different one that they were built anew.
    const std::vector<Entity> built = pin_children();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(shown_text(built[0]), "[GM] Gm: restart at noon");
    EXPECT_EQ(world().get<ui::Text>(first_child(built[1]))->value, "x");
    EXPECT_TRUE(world().has<UiButton>(built[1]));

    announce("restart at noon");
    EXPECT_EQ(pin_children(), built) << "the same line leaves the pin alone";
    announce("restart at one");
    EXPECT_NE(pin_children(), built);
    EXPECT_EQ(shown_text(pin_children()[0]), "[GM] Gm: restart at one");
}

TEST_F(ChatPin, ClosingHidesThePinUntilTheNextAnnouncement) {
    enter_town();
    announce("maintenance");
    click(pin_children()[1]);
    // The click already empties the resource; the display and the children are checked only after
    // the next frame.
    EXPECT_FALSE(res<PinnedGm>().line.has_value());
    frame();
    EXPECT_FALSE(is_shown());
    EXPECT_TRUE(pin_children().empty());
    // The text repeats the closed one on purpose: if closing left the old line remembered as
    // shown, this one would count as unchanged and stay hidden.
    announce("maintenance");
    EXPECT_TRUE(is_shown()) << "the same announcement again shows again";
}

TEST_F(ChatPin, ALinkInThePinCanBeClicked) {
    enter_town();
    announce("try " + test::link_of(test::warrior(1)));
    const Entity text = pin_children()[0];
    EXPECT_TRUE(world().get<ui::Pickable>(text)->is_hoverable);
    Entity link = Entity::null();
    // A link is a span of its own below the text entity, so it is found by its LinkSpan; the null
    // start value makes a missing link fail at the assertion.
    for (Entity span : *world().get<Children>(text)) {
        if (world().has<LinkSpan>(span)) {
            link = span;
        }
    }
    ASSERT_FALSE(link.is_null());
    EXPECT_EQ(world().get<ui::TextSpan>(link)->value, test::warrior_label(1));
    world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{ui::PointerButton::Primary}}, link);
    ASSERT_TRUE(res<Inspecting>().shown.has_value());
    // The subject carries the name of the announcement's speaker, "Gm".
    EXPECT_EQ(res<Inspecting>().shown->subject,
              BuildSubject{build_subject::Linked{std::string("Gm")}});
}

TEST_F(ChatPin, AnAnnouncementOfTheLobbyIsShownOnEnteringTheWorld) {
    from_server(chat_line(ChatChannel::Announcement, "Gm", "welcome back"));
    frame();
    ASSERT_TRUE(res<PinnedGm>().line.has_value());
    enter_town();
    EXPECT_TRUE(is_shown());
    EXPECT_EQ(shown_text(pin_children()[0]), "[GM] Gm: welcome back");
}

}  // namespace chat_pin_test
}  // namespace
}  // namespace vornhall::play
