#pragma once
// Test support for the player menu, the unfriend window and the staff dialog: the whole
// headless client in the scripted town over the socket-free outlet (the social screens'
// client), with helpers to say a chat line, open the menu on a name, find the shown rows and
// read, byte for byte, the requests the server heard.
//
//     ChatMenuClient s;
//     ASSERT_TRUE(s.enter_town());
//     s.open_menu("Bo");
//     s.click(s.row("Whisper"));

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_menu.hpp"
#include "client/play/moderation/moderation.hpp"
#include "client/play/lobby/social/tests/social_client.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play::test {

class ChatMenuClient : public SocialClient {
public:
    using SocialClient::SocialClient;

    /// The town where the server knows the player as staff.
    static std::shared_ptr<const scripted::Scenario> staff_town() {
        auto built = scripted::town_scenario(scripted::builtin_pack()).staff().build();
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }

    /// The server says a room line from `sender`; the shown line's entity once it is shown
    /// (until the next line arrives).
    ecs::Entity say(const std::string& sender, const std::string& text = "hi") {
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Lobby;
        line.sender = sender;
        line.text = text;
        world().write_message(online::ServerEvent{
            session::SessionEvent{session::event_kind::chat_line, protocol::ServerMessage{line}}});
        step(3);
        return line_of(sender);
    }
    /// The shown line said by `sender` (lines are rebuilt when a new one arrives), or null.
    [[nodiscard]] ecs::Entity line_of(const std::string& sender) {
        for (auto [entity, said] : world().query<ecs::Entity, const SaidBy&>()) {
            if (said.name == sender) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// Asks for the menu on `name` as a right-click on a line would, and shows it.
    void open_menu(const std::string& name) {
        world().resource<ChatMenu>().pending = name;
        step(2);
    }
    [[nodiscard]] ChatMenu& menu() { return world().resource<ChatMenu>(); }
    [[nodiscard]] chat_menu::UnfriendAsked& asked() {
        return world().resource<chat_menu::UnfriendAsked>();
    }
    [[nodiscard]] StaffDialog& dialog() { return world().resource<StaffDialog>(); }

    /// The shown menu's title and rows (section header included), in order; empty without one.
    [[nodiscard]] std::vector<std::string> shown_menu() {
        const ecs::Entity root = first<chat_menu::MenuRoot>();
        if (root.is_null() || world().children_of(root).empty()) {
            return {};
        }
        return lines_under(world().children_of(root).front());
    }
    /// The newest row (or button) whose label reads `label`: the label text's parent.
    [[nodiscard]] ecs::Entity row(std::string_view label) {
        const ecs::Entity shown = text(label);
        if (shown.is_null()) {
            return shown;
        }
        return world().get<ecs::Parent>(shown)->entity;
    }

    /// Presses and releases keys, together in one frame and released in the next.
    void tap(std::initializer_list<input::KeyCode> codes) {
        for (input::KeyCode code : codes) {
            send(input::KeyboardInput{code, {}, input::ButtonState::Pressed});
        }
        step();
        for (input::KeyCode code : codes) {
            send(input::KeyboardInput{code, {}, input::ButtonState::Released});
        }
        step();
    }
    /// Types `text` into whatever holds the focus, with a key press as a keyboard makes.
    void type(const std::string& text) {
        send(input::KeyboardInput{input::KeyCode::KeyA, {}, input::ButtonState::Pressed});
        send(input::TextInput{text});
        step();
        send(input::KeyboardInput{input::KeyCode::KeyA, {}, input::ButtonState::Released});
        step();
    }
    /// The reason field's text; "<none>" without the field.
    [[nodiscard]] std::string reason() {
        for (const ui::TextInput& field :
             world().query<const ui::TextInput&, ecs::With<ReasonField>>()) {
            return field.value;
        }
        return "<none>";
    }

    /// The encodings of every request of type `M` the server heard, in order.
    template <class M>
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> heard_bytes() {
        std::vector<std::vector<std::uint8_t>> out;
        for (const M& message : c.heard<M>()) {
            out.push_back(protocol::encode_client_message(message));
        }
        return out;
    }
    /// The encoding of one request as the client should send it.
    [[nodiscard]] static std::vector<std::uint8_t> bytes_of(protocol::ClientMessage message) {
        return protocol::encode_client_message(message);
    }
};

}  // namespace vornhall::play::test
