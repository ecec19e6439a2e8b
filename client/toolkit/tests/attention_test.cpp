#include "client/toolkit/attention.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"

namespace vornhall::toolkit {
namespace {
namespace attention_test {

using namespace ecs;

/// One window whose focus the test sets; it records every request and withdrawal.
class FakeWindow final : public AttentionWindows {
public:
    [[nodiscard]] int count() override { return is_open ? 1 : 0; }
    [[nodiscard]] bool has_focus(int) override { return is_focused; }
    void request(int) override { calls.emplace_back("request"); }
    void withdraw(int) override { calls.emplace_back("withdraw"); }

    bool is_open = true;
    bool is_focused = false;
    std::vector<std::string> calls;
};

class Attending : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        app.world().insert_resource(AttentionBackend{window});
        app.add_plugins(AttentionPlugin{});
    }
    /// Runs a frame and returns the calls it made.
    std::vector<std::string> frame() {
        window->calls.clear();
        app.update();
        return window->calls;
    }
    /// Writes the resource as a feature does between frames.
    Mut<Attention> attention() {
        app.world().increment_change_tick();
        return app.world().resource_mut<Attention>();
    }

    App app;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
};

using Calls = std::vector<std::string>;

TEST_F(Attending, WithdrawsOnceAtStartThenWaitsForAChange) {
    EXPECT_EQ(frame(), Calls{"withdraw"});
    EXPECT_EQ(frame(), Calls{});
    EXPECT_EQ(frame(), Calls{});
}

TEST_F(Attending, RequestsOnlyWhileUnfocusedAndOnEachChange) {
    (void)frame();
    attention()->match_ready = "Your rated 2v2 is ready!";
    EXPECT_EQ(frame(), Calls{"request"});
    // Nothing changed: no new request, even after the player looks away and back.
    EXPECT_EQ(frame(), Calls{});

    // A duel challenge while the match waits asks again.
    attention()->duel_challenge = "Tharn challenges you to a duel!";
    EXPECT_EQ(frame(), Calls{"request"});
    // Answering the duel leaves the match waiting: asked again, not withdrawn.
    attention()->duel_challenge.reset();
    EXPECT_EQ(frame(), Calls{"request"});
    // The match entered: withdrawn.
    attention()->match_ready.reset();
    EXPECT_EQ(frame(), Calls{"withdraw"});
}

TEST_F(Attending, AFocusedWindowIsNotAskedAndNoWindowIsNoError) {
    (void)frame();
    window->is_focused = true;
    attention()->match_ready = "Your unrated 3v3 is ready!";
    EXPECT_EQ(frame(), Calls{});
    // Switching away afterwards does not start a flash: the resource did not change.
    window->is_focused = false;
    EXPECT_EQ(frame(), Calls{});

    window->is_open = false;
    attention()->match_ready.reset();
    EXPECT_EQ(frame(), Calls{});
}

}  // namespace attention_test
}  // namespace
}  // namespace vornhall::toolkit
