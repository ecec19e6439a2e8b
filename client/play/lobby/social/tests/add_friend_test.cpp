// The add-friend field in the whole client in the scripted town over the socket-free outlet,
// with real key presses, typed text and pointer presses: when the area and the placeholder
// show, what Enter, keypad Enter, Escape and "Add" send as the server hears it, where the
// focus goes, the typing flag that rests the panel key, and the field's limit. Also the hover
// walk on a small world of its own.

#include "client/play/lobby/social/add_friend.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/tests/social_client.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

namespace presence = protocol::presence;

// Checks the add-friend field from raw input to outgoing message. One test walks pointer hits over
// a bare ECS world; the others share a fixture that opens the social panel in the scripted town
// and remembers the field's entity. Its helpers queue input events and step frames, and the tests
// then read the results from the focus resource, the field's text, the menu state and the messages
// the server heard. Typed text goes where the focus is, so a test focuses the field before it
// types.
TEST(NextPresentEntry, FindsHitsInsideTheMatchedSubtreeAndWalksOn) {
    ecs::World world;
    const ecs::Entity frame = world.spawn(AddFriendFrame{});
    const ecs::Entity field = world.spawn(AddFriendField{});
    ASSERT_TRUE(world.set_parent(field, frame).has_value());
    const ecs::Entity caret = world.spawn_empty();
    ASSERT_TRUE(world.set_parent(caret, field).has_value());
    const ecs::Entity panel = world.spawn_empty();
    const ecs::Entity button = world.spawn_empty();
    ASSERT_TRUE(world.set_parent(button, panel).has_value());
    const ecs::Entity gone = world.spawn_empty();
    ASSERT_TRUE(world.set_parent(gone, frame).has_value());
    // Despawned only after it got its parent, so the id can still turn up as a hit while no entity
    // stands behind it.
    world.despawn(gone);

    const auto in_frame = [&](ecs::Entity entity) {
        return world.get<AddFriendFrame>(entity) != nullptr ||
               world.get<AddFriendField>(entity) != nullptr;
    };
    const auto walk = [&](std::vector<ecs::Entity> hits) {
        std::vector<ecs::Entity> found;
        // The same span goes into each call and has to shrink past each find, or the loop would
        // return the first match forever.
        std::span<const ecs::Entity> remaining(hits);
        const bool ran = world
                             .run_system_once([&](ecs::Query<const ecs::Parent&> parents) {
                                 while (std::optional<ecs::Entity> next =
                                            next_present_entry(remaining, parents, in_frame)) {
                                     found.push_back(*next);
                                 }
                             })
                             .has_value();
        // Without this check a system that did not run would give an empty list and pass the cases
        // that expect no finds.
        EXPECT_TRUE(ran);
        return found;
    };
    using Hits = std::vector<ecs::Entity>;
    // The walk yields the hit itself, not the ancestor that matched: the caret carries neither
    // marker, its parent field does, and the caret is what comes back.
    EXPECT_EQ(walk({caret}), Hits{caret}) << "a text inside the field counts as the field";
    EXPECT_EQ(walk({button, panel}), Hits{}) << "outside every matched subtree";
    EXPECT_EQ(walk({ecs::Entity::null(), frame}), Hits{frame}) << "an empty entry is skipped";
    EXPECT_EQ(walk({gone, frame}), Hits{frame}) << "a despawned entry is skipped";
    // button leads only to panel and is passed over, frame matches by itself and caret matches
    // through field, so two finds come back in hit order.
    EXPECT_EQ(walk({button, frame, caret}), (Hits{frame, caret}))
        << "the walk goes on after a find";
    EXPECT_EQ(walk({}), Hits{});
}

class AddFriendInTown : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.enter_town());
        // Each test starts with the panel open. The two frames let it be laid out, since clicks
        // aim at laid-out rectangles.
        s.world().resource<Settings>().interface.social_closed = false;
        s.step(2);
        field = s.first<AddFriendField>();
        ASSERT_FALSE(field.is_null());
    }
    void focus_field() {
        s.click(field);
        ASSERT_EQ(focused(), field);
    }
    void type(std::string text) {
        s.send(input::TextInput{std::move(text)});
        s.step();
    }
    // Press and release arrive in separate frames. The physical code is what tells Enter from
    // keypad Enter, as the tests give both the same named key.
    void press(input::KeyCode code, input::NamedKey named) {
        s.send(input::KeyboardInput{code, input::named_key(named), input::ButtonState::Pressed});
        s.step();
        s.send(input::KeyboardInput{code, input::named_key(named), input::ButtonState::Released});
        s.step();
    }
    ecs::Entity focused() { return s.world().resource<ui::InputFocus>().entity; }
    std::string value() { return s.world().get<ui::TextInput>(field)->value; }
    bool is_typing() { return s.world().resource<toolkit::menu::MenuState>().panel_typing; }
    // A hint without a Visibility component counts as shown; only Hidden set on the hint itself
    // counts as hidden.
    bool is_hint_shown() {
        const auto* shown = s.world().get<transform::Visibility>(s.first<AddFriendHint>());
        return shown == nullptr || shown->mode != transform::Visibility::Mode::Hidden;
    }
    // Collects the names of the whole test, not those since the last call, so expected lists grow.
    // A reference that is not a name becomes "(a unit)", which makes a wrong kind of request fail
    // the comparison instead of vanishing.
    std::vector<std::string> names_sent() {
        std::vector<std::string> names;
        for (const protocol::client::AddFriend& sent : s.c.heard<protocol::client::AddFriend>()) {
            const auto* by_name = std::get_if<protocol::FriendName>(&sent.friend_ref);
            names.push_back(by_name != nullptr ? by_name->name : "(a unit)");
        }
        return names;
    }

    test::SocialClient s;
    ecs::Entity field;
};

TEST_F(AddFriendInTown, TheAreaShowsExactlyWhileThereAreNoFriends) {
    const ecs::Entity area = s.first<NoFriends>();
    EXPECT_EQ(s.world().get<ui::Node>(area)->display, ui::Display::Flex);
    s.seed_friends({{1, "Kai", std::nullopt}});
    s.step();
    EXPECT_EQ(s.world().get<ui::Node>(area)->display, ui::Display::None);
    // Only the copy in Social is cleared while the session still lists Kai, so the area has to
    // follow Social.
    s.social().friends.clear();
    s.step();
    EXPECT_EQ(s.world().get<ui::Node>(area)->display, ui::Display::Flex) << "in the same frame";
}

TEST_F(AddFriendInTown, EnterSendsTheTrimmedNameEmptiesTheFieldAndDropsTheFocus) {
    struct Case {
        input::KeyCode key;
        const char* typed;
    };
    // Trimming covers the ideographic space U+3000 and the tab as well as plain spaces, but keeps
    // a space inside the name: "\tLu Xi " is sent as "Lu Xi".
    const Case cases[] = {
        {input::KeyCode::Enter, "  Kai \u3000"},
        {input::KeyCode::NumpadEnter, "\tLu Xi "},
    };
    for (const Case& test : cases) {
        focus_field();
        EXPECT_TRUE(is_typing());
        type(test.typed);
        EXPECT_FALSE(is_hint_shown());
        press(test.key, input::NamedKey::Enter);
        EXPECT_EQ(value(), "");
        EXPECT_TRUE(focused().is_null());
        EXPECT_FALSE(is_typing());
        EXPECT_TRUE(is_hint_shown());
    }
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Kai", "Lu Xi"}));

    focus_field();
    type("   ");
    press(input::KeyCode::Enter, input::NamedKey::Enter);
    EXPECT_EQ(names_sent().size(), 2u) << "a blank name sends nothing";
    EXPECT_EQ(value(), "   ") << "and stays as it was";
    EXPECT_TRUE(focused().is_null());
}

TEST_F(AddFriendInTown, TabBringsTheFocusToTheField) {
    ASSERT_TRUE(focused().is_null());
    press(input::KeyCode::Tab, input::NamedKey::Tab);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(is_typing());
    type("Kai");
    EXPECT_EQ(value(), "Kai");
}

TEST_F(AddFriendInTown, EscapeDropsTheFocusAndKeepsTheText) {
    focus_field();
    type("Kai");
    press(input::KeyCode::Escape, input::NamedKey::Escape);
    EXPECT_TRUE(focused().is_null());
    EXPECT_EQ(value(), "Kai");
    EXPECT_FALSE(is_typing());
    EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().open)
        << "the game menu saw no Escape";
    EXPECT_TRUE(names_sent().empty());
}

TEST_F(AddFriendInTown, PressesInsideTheFrameKeepTheFocusAndOutsideDropIt) {
    const ecs::Entity frame = s.first<AddFriendFrame>();
    const ui::Rect box = s.rect(frame);
    struct Case {
        const char* what;
        glm::vec2 at;
        input::MouseButton button;
        bool keeps;
    };
    const Case cases[] = {
        {"the field", s.rect(field).center(), input::mouse_buttons::left, true},
        {"the frame's padding", {box.min.x + 2.0f, box.center().y}, input::mouse_buttons::left,
         true},
        {"the placeholder", s.rect(s.first<AddFriendHint>()).center(), input::mouse_buttons::left,
         true},
        {"the right button on the field", s.rect(field).center(), input::mouse_buttons::right,
         true},
        {"another panel", s.rect(s.first<FriendsCount>()).center(), input::mouse_buttons::left,
         false},
        {"the game view", {640.0f, 500.0f}, input::mouse_buttons::right, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The case before may have dropped the focus, so each one starts by focusing the field
        // again.
        focus_field();
        s.click_at(test.at, test.button);
        EXPECT_EQ(focused() == field, test.keeps);
        EXPECT_EQ(is_typing(), test.keeps);
    }
}

TEST_F(AddFriendInTown, ThePanelKeyRestsWhileTheFieldHasTheFocus) {
    // SetUp opened the panel, so this is false: the first O leaves it false and the one after
    // Escape turns it true.
    const bool was_closed = s.world().resource<Settings>().interface.social_closed;
    focus_field();
    s.c.tap(input::KeyCode::KeyO);
    EXPECT_EQ(s.world().resource<Settings>().interface.social_closed, was_closed);
    press(input::KeyCode::Escape, input::NamedKey::Escape);
    s.c.tap(input::KeyCode::KeyO);
    EXPECT_NE(s.world().resource<Settings>().interface.social_closed, was_closed)
        << "after Escape the key works again";
}

TEST_F(AddFriendInTown, ThePlaceholderStaysWhileComposingAndTheFieldStopsAt32) {
    focus_field();
    s.send(input::ImeEvent{input::ImeKind::Enabled, ""});
    s.send(input::ImeEvent{input::ImeKind::Preedit, "\u304b", 0, 3});
    s.step();
    EXPECT_TRUE(is_hint_shown()) << "nothing committed yet";
    s.send(input::ImeEvent{input::ImeKind::Commit, "\u304b"});
    s.step();
    EXPECT_FALSE(is_hint_shown());
    EXPECT_EQ(value(), "\u304b");

    // The limit counts characters, not bytes: the committed character takes one place although it
    // is three bytes in UTF-8. So 31 of the 40 typed x fit and the last nine are cut, rather than
    // the whole input being refused.
    type(std::string(40, 'x'));
    EXPECT_EQ(value(), "\u304b" + std::string(31, 'x'));
}

TEST_F(AddFriendInTown, AddSendsTheNameAndKeepsTheFocus) {
    focus_field();
    type(" Kai ");
    ecs::Entity add;
    // The label is a text entity inside the button, so its parent is what gets clicked. The loop
    // has no early exit: with several matches the last one would win.
    for (auto [entity, name] : s.world().query<ecs::Entity, const ui::Text&>()) {
        if (name.value == "Add") {
            add = s.world().get<ecs::Parent>(entity)->entity;
        }
    }
    s.click(add);
    EXPECT_EQ(names_sent(), std::vector<std::string>{"Kai"});
    EXPECT_EQ(value(), "");
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(is_typing());
    s.click(add);
    EXPECT_EQ(names_sent().size(), 1u) << "an empty field sends nothing";
}

}  // namespace
}  // namespace vornhall::play
