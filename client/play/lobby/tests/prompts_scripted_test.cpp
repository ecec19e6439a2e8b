// The timed prompts in the whole client against the scripted matchmaking town over the
// socket-free outlet, with real key presses: Enter accepts the found match (the chat stays
// closed), the seats and the count follow the server's answers, and Escape declines a duel
// challenge without opening the game menu.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/lobby/duel.hpp"
#include "client/play/lobby/ready_prompt.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"

namespace vornhall::play {
namespace {

class ScriptedPrompts : public ::testing::Test {
protected:
    static std::shared_ptr<const scripted::Scenario> scenario() {
        scripted::MatchmakingOptions options;
        options.found_at = 30;
        options.challenge_at = 200;
        options.challenger = "Bo";
        auto built = scripted::matchmaking_scenario(scripted::builtin_pack(), options).build();
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }

    /// The answers of kind `A` the server heard, in order.
    template <class A>
    std::vector<bool> heard() {
        std::vector<bool> out;
        if (c.server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& heard : c.server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
            if (const auto* answer = message != nullptr ? std::get_if<A>(message) : nullptr) {
                out.push_back(answer->accept);
            }
        }
        return out;
    }
    template <class Marker>
    std::size_t count() {
        return c.world().query<ecs::Entity, ecs::With<Marker>>().count();
    }
    template <class Marker>
    std::string text_of() {
        for (const ui::Text& text : c.world().query<const ui::Text&, ecs::With<Marker>>()) {
            return text.value;
        }
        return {};
    }
    /// The seat row as letters: "R" a ready seat, "w" a waiting one, "v" the "vs".
    std::string seats() {
        std::string shown;
        for (ecs::Entity row : c.world().query<ecs::Entity, ecs::With<queue::PromptSeats>>()) {
            for (const ecs::Entity child : c.world().children_of(row)) {
                if (c.world().get<ui::Text>(child) != nullptr) {
                    shown += 'v';
                } else {
                    // NOTE: the prompt may still be fading in, so only the hue counts.
                    const ui::Color border = c.world().get<ui::BorderColor>(child)->top;
                    const bool is_gold = glm::vec3(border) == glm::vec3(prompt_look::gold);
                    shown += is_gold ? 'R' : 'w';
                }
            }
        }
        return shown;
    }

    online::test::ScriptedClient c{scenario(),
                                   [](ecs::App& made) { made.add_plugins(input::InputPlugin{}); }};
};

TEST_F(ScriptedPrompts, EnterAcceptsTheFoundMatchAndEscapeDeclinesTheDuel) {
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    // NOTE: a headless client keeps its loading curtain until the time-out; the prompts come
    // once the town is shown.
    warm_up::test::take_curtains_away(c.world());
    ASSERT_TRUE(c.play_until([&] { return !text_of<queue::PromptLine>().empty(); }, 120));
    EXPECT_EQ(text_of<queue::PromptLine>(), "Enter within 20 s, or you leave the queue.");
    EXPECT_EQ(c.world().resource<Attention>().match_ready, "Your rated 2v2 is ready!");
    EXPECT_EQ(seats(), "wRvww") << "the teammate has accepted";

    c.tap(input::KeyCode::Enter);
    ASSERT_TRUE(c.play_until([&] { return text_of<queue::PromptLine>() == "3 of 4 ready"; }, 60));
    EXPECT_EQ(heard<protocol::client::AnswerMatchFound>(), std::vector<bool>{true});
    EXPECT_EQ(seats(), "RRvRw");
    EXPECT_FALSE(c.world().resource<Attention>().match_ready.has_value());
    EXPECT_FALSE(c.world().resource<Typing>().is_open) << "the prompt took the Enter";

    ASSERT_TRUE(c.play_until([&] { return !text_of<duel::PromptLine>().empty(); }, 400));
    EXPECT_EQ(text_of<duel::PromptLine>(), "An unrated 1v1 in the arena. Answer within 30 s.");
    EXPECT_EQ(c.world().resource<Attention>().duel_challenge, "Bo challenges you to a duel!");
    c.tap(input::KeyCode::Escape);
    ASSERT_TRUE(c.play_until([&] { return !heard<protocol::client::AnswerDuel>().empty(); }, 30));
    EXPECT_EQ(heard<protocol::client::AnswerDuel>(), std::vector<bool>{false});
    EXPECT_EQ(count<duel::Prompt>(), 0u);
    EXPECT_FALSE(c.world().resource<Challenge>().pending.has_value());
    EXPECT_FALSE(c.world().resource<toolkit::menu::MenuState>().open)
        << "the prompt took the Escape";
    EXPECT_EQ(count<queue::Prompt>(), 1u) << "the found match waits for the server";
}

}  // namespace
}  // namespace vornhall::play
