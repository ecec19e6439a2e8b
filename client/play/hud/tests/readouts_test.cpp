// The frame-rate and latency readouts, the connection status line, the error lines and the
// hiding of empty panels.

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/play/hud/hud_internal.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play::hud {
namespace {
namespace readouts_test {

using namespace detail;
using namespace std::chrono_literals;
using test::hero;
using Mode = transform::Visibility::Mode;

/// Holds the app's game clock as a replay does, for the scope.
struct HeldClock {
    // The destructor removes the override outright and does not bring back an earlier one, so two
    // holders must not overlap on one NetState.
    HeldClock(online::NetState& net, net::Clock::time_point at) : net_(net) {
        set_clock_override(net_, at);
    }
    ~HeldClock() { set_clock_override(net_, std::nullopt); }
    // A copy would lift the override at its own end while the original still relied on it.
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

private:
    // Held by reference, so the NetState has to outlive the holder. In the tests it belongs to a
    // HudApp that is created earlier and destroyed later.
    online::NetState& net_;
};

/// Counts the frames in which the text of a `Marker` entity was written (resource).
template <class Marker>
struct TextWrites {
    // Tests set this back to 0 right before the stretch they measure, because earlier writes are
    // counted too.
    int count = 0;
};
// The tests add this to ecs::Last so that it sees what the frame's earlier systems wrote. The
// is_added check keeps a freshly spawned text from counting as a rewrite. The resource has to be
// created before the system first runs.
template <class Marker>
void count_text_writes(ecs::Query<ecs::Ref<ui::Text>, ecs::With<Marker>> texts,
                       ecs::ResMut<TextWrites<Marker>> writes) {
    for (const ecs::Ref<ui::Text>& text : texts) {
        if (text.is_changed() && !text.is_added()) {
            ++writes->count;
        }
    }
}

// --- Rules ---

TEST(Latency, RoundsAndColoursTheMilliseconds) {
    struct Case {
        double ping;
        bool is_silent;
        std::uint32_t ms;
        ui::Color color;
    };
    // The bands begin at 80 and 150 ms, and silence forces the high colour even at 20 ms. A
    // negative ping is held at 0. 1.0e12 s would be 1.0e15 ms, more than 32 bits hold, so it stops
    // at 4294967295 and does not wrap to a small, good-looking number.
    const Case cases[] = {
        {0.0, false, 0, look::latency_good},
        {0.0794, false, 79, look::latency_good},
        {0.0795, false, 80, look::latency_fair},
        {0.1494, false, 149, look::latency_fair},
        {0.150, false, 150, look::latency_high},
        {0.020, true, 20, look::latency_high},
        {-1.0, false, 0, look::latency_good},
        {1.0e12, false, 4294967295u, look::latency_high},
    };
    for (const Case& c : cases) {
        // The colour is chosen from the rounded number, so it agrees with what is displayed: 79.5
        // ms reads 80 and is already fair.
        const std::uint32_t ms = latency_ms(c.ping);
        EXPECT_EQ(ms, c.ms) << c.ping;
        EXPECT_EQ(latency_color(ms, c.is_silent), c.color) << c.ping;
    }
}

TEST(StatusLine, TellsTheConnectionsState) {
    test::HudApp h;
    h.seat(1, {hero(1, 0, "Ana")});
    // Both names refer to the same session. Resetting the welcome through the second one changes
    // the first as well, so that step has to stay last.
    const session::GameSession& welcomed = h.session();
    session::GameSession& joining = h.session();
    const net::Clock::time_point now = h.now;
    using namespace online::status;
    EXPECT_EQ(status_text(Connecting{}, nullptr, now), "Connecting\u2026");
    EXPECT_EQ(status_text(Connected{}, nullptr, now), "");
    // Half a second of silence is still normal; the waiting text needs a whole second. At 2.7 s
    // the count is truncated to 2.
    h.heard_ago(0.5);
    EXPECT_EQ(status_text(Connected{}, &welcomed, now), "");
    h.heard_ago(2.7);
    EXPECT_EQ(status_text(Connected{}, &welcomed, now), "Waiting for server\u2026 2 s");
    // From here on the server has still been silent for 2.7 s. The states below have to win over
    // the waiting text, and so does a session that has not been welcomed yet.
    EXPECT_EQ(status_text(Reconnecting{}, &welcomed, now),
              "Lost the connection. Reconnecting\u2026");
    EXPECT_EQ(status_text(Failed{"The server is full."}, nullptr, now), "The server is full.");
    EXPECT_EQ(status_text(Idle{}, &welcomed, now), "");
    EXPECT_EQ(status_text(Replaying{}, &welcomed, now), "") << "a replay is watched";
    joining.welcome.reset();
    EXPECT_EQ(status_text(Connected{}, &joining, now), "Joining\u2026");
}

// --- Systems ---

TEST(FpsReadout, SeedsTheSmoothingAndRewritesAtMostTwiceASecond) {
    test::HudApp h;
    h.world().init_resource<TextWrites<FpsText>>();
    h.app().add_systems(ecs::Last, count_text_writes<FpsText>);
    h.go(AppState::Match);
    const ecs::Entity fps = h.the<FpsText>();
    EXPECT_EQ(h.get<ui::Node>(fps).display, ui::Display::None) << "off by default";
    // Frames of 16 ms so far: the first seeded the smoothed time (from 0 it would still read
    // hundreds of frames a second), one of 20 ms moves it by 5 % of the difference.
    h.res<Settings>().interface.show_fps = true;
    // The smoothed time becomes 16 + 0.05 * (20 - 16) = 16.2 ms, and 1000 / 16.2 = 61.7 rounds to
    // 62.
    h.frame(20);
    EXPECT_EQ(h.get<ui::Node>(fps).display, ui::Display::Flex);
    EXPECT_EQ(h.text<FpsText>(), "62 fps") << "an empty readout is filled at once";

    // A frame without time changes nothing: an emptied text is filled with the same number.
    h.world().get_mut<ui::Text>(fps)->value.clear();
    h.frame(0);
    EXPECT_EQ(h.text<FpsText>(), "62 fps");

    // Changing frame times for 10 s: at most one write every 0.5 s.
    h.res<TextWrites<FpsText>>().count = 0;
    int passed = 0;
    for (int i = 0; passed < 10'000; ++i) {
        // The frames cycle through 8, 14, 20, 26 and 32 ms, which keeps the smoothed number
        // moving.
        const int ms = 8 + (i % 5) * 6;
        h.frame(ms);
        passed += ms;
    }
    // 10 s hold 20 intervals of 0.5 s, and one more write may already be due at the start. The
    // lower bound catches a readout that has stopped refreshing.
    EXPECT_LE(h.res<TextWrites<FpsText>>().count, 21);
    EXPECT_GE(h.res<TextWrites<FpsText>>().count, 2);

    h.res<Settings>().interface.show_fps = false;
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(fps).display, ui::Display::None);
}

TEST(LatencyReadout, ShowsThePingAndTurnsRedAtOnceWhenTheServerFallsSilent) {
    test::HudApp h;
    h.world().init_resource<TextWrites<LatencyText>>();
    h.app().add_systems(ecs::Last, count_text_writes<LatencyText>);
    h.go(AppState::Match);
    const ecs::Entity latency = h.the<LatencyText>();
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(latency).display, ui::Display::None) << "no session";

    h.seat(1, {hero(1, 0, "Ana")});
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(latency).display, ui::Display::None) << "no ping yet";

    // The ping is kept in seconds, so 0.042 reads as 42 ms.
    h.session().stats.ping = 0.042;
    h.heard_ago(0.2);
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(latency).display, ui::Display::Flex);
    EXPECT_EQ(h.text<LatencyText>(), "42 ms");
    EXPECT_EQ(h.get<ui::TextColor>(latency).color, look::latency_good);

    // Silent for a whole second: the high colour at once, not at the next refresh, and the
    // status line waits.
    h.heard_ago(1.05);
    h.frame();
    EXPECT_EQ(h.get<ui::TextColor>(latency).color, look::latency_high);
    EXPECT_EQ(h.text<StatusText>(), "Waiting for server\u2026 1 s");
    // Recovery is as immediate as the alarm: one frame after the server is heard again the colour
    // and the status line are back to normal.
    h.heard_ago(0.0);
    h.frame();
    EXPECT_EQ(h.get<ui::TextColor>(latency).color, look::latency_good);
    EXPECT_EQ(h.text<StatusText>(), "");

    // A ping that changes every frame is rewritten at most every 0.5 s.
    h.res<TextWrites<LatencyText>>().count = 0;
    // 625 frames of 16 ms make 10 s, hence the same limit of 21 writes. The ping runs from 30 to
    // 38 ms, within the good band, and heard_ago(0.0) keeps the silence rule out of the
    // measurement.
    for (int i = 0; i < 625; ++i) {
        h.session().stats.ping = 0.030 + 0.001 * (i % 9);
        h.heard_ago(0.0);
        h.frame();
    }
    EXPECT_LE(h.res<TextWrites<LatencyText>>().count, 21);
    EXPECT_GE(h.res<TextWrites<LatencyText>>().count, 2);

    // The session and its ping are still there, so the setting alone has to hide the readout.
    h.res<Settings>().interface.show_latency = false;
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(latency).display, ui::Display::None);
}

TEST(Readouts, BothAreHiddenWhileAReplayHoldsTheClock) {
    test::HudApp h;
    h.go(AppState::Match);
    h.seat(1, {hero(1, 0, "Ana")});
    h.session().stats.ping = 0.05;
    h.res<Settings>().interface.show_fps = true;
    h.frame();
    // Both have to be visible first, or the hidden state below would prove nothing about the held
    // clock.
    ASSERT_EQ(h.get<ui::Node>(h.the<FpsText>()).display, ui::Display::Flex);
    ASSERT_EQ(h.get<ui::Node>(h.the<LatencyText>()).display, ui::Display::Flex);
    {
        // The override equals the current time, so it is the holding itself that hides the
        // readouts and not a jump in time.
        const HeldClock held(h.net(), h.now);
        h.frame();
        EXPECT_EQ(h.get<ui::Node>(h.the<FpsText>()).display, ui::Display::None);
        EXPECT_EQ(h.get<ui::Node>(h.the<LatencyText>()).display, ui::Display::None);
    }
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(h.the<FpsText>()).display, ui::Display::Flex);
}

class ErrorLines : public ::testing::Test {
protected:
    ErrorLines() { h.go(AppState::Match); }
    /// (text, alpha, scale) of each line, top to bottom.
    std::vector<ErrorLook> lines() {
        // Entities may come in any order, so each is placed by its own line number. at() throws
        // for a line beyond the third and so fails the test.
        std::vector<ErrorLook> found(3);
        for (auto [error, text, color, transform] :
             h.world().query<const ErrorText&, const ui::Text&, const ui::TextColor&,
                             const ui::UiTransform&>()) {
            found.at(error.line) = ErrorLook{text.value, color.color.a, transform.scale.x};
            // ErrorLook has a single scale, so the two axes must agree for it to describe the
            // line.
            EXPECT_EQ(transform.scale.x, transform.scale.y);
        }
        return found;
    }
    // Lines are stamped with h.now, so a test ages them by moving that value.
    void push(const char* text) { h.res<CastFeedback>().push(text, h.now); }
    test::HudApp h;
};

TEST_F(ErrorLines, KeepTheLastThreeOldestOnTopPopThenFade) {
    const net::Clock::time_point pushed = h.now;
    // Four texts at one instant: only three lines exist, so the oldest, "Out of range", drops out.
    push("Out of range");
    push("Not ready yet");
    push("No target");
    push("Not enough mana");
    h.frame();
    std::vector<ErrorLook> shown = lines();
    EXPECT_EQ(shown[0].text, "Not ready yet");
    EXPECT_EQ(shown[1].text, "No target");
    EXPECT_EQ(shown[2].text, "Not enough mana");
    EXPECT_FLOAT_EQ(shown[2].scale, 1.1f) << "a new line starts 10 % larger";
    EXPECT_FLOAT_EQ(shown[2].alpha, 1.0f);

    // Times are set from the moment of the push and not added up. 60 ms is half of the 0.12 s pop,
    // so half of the extra 10 % is left: 1.05.
    h.now = pushed + 60ms;
    h.frame();
    EXPECT_NEAR(lines()[2].scale, 1.05f, 1e-4f);
    h.now = pushed + 120ms;
    h.frame();
    EXPECT_FLOAT_EQ(lines()[2].scale, 1.0f) << "normal size after 0.12 s";

    // The fade lasts from 1.5 s to 2 s, so 1.75 s is its middle and the alpha is 0.5.
    h.now = pushed + 1750ms;
    h.frame();
    EXPECT_NEAR(lines()[0].alpha, 0.5f, 1e-3f) << "fading from 1.5 s";
    h.now = pushed + 2000ms;
    h.frame();
    for (const ErrorLook& line : lines()) {
        EXPECT_EQ(line, (ErrorLook{"", 0.0f, 1.0f})) << "gone at 2 s without new feedback";
    }
}

TEST_F(ErrorLines, TheSameTextRaisedAgainMovesToTheNewestLine) {
    push("Out of range");
    h.now += 500ms;
    push("No target");
    h.now += 500ms;
    push("Out of range");
    h.frame();
    const std::vector<ErrorLook> shown = lines();
    // Two lines and not three: the repeated text left its old place. Its first stamp is 1 s old by
    // now and would give a scale of 1, so 1.1 proves a new stamp.
    EXPECT_EQ(shown[0].text, "No target");
    EXPECT_EQ(shown[1].text, "Out of range");
    EXPECT_FLOAT_EQ(shown[1].scale, 1.1f) << "its fade restarted";
    EXPECT_EQ(shown[2], (ErrorLook{"", 0.0f, 1.0f}));
}

TEST_F(ErrorLines, AgeOnTheClockThatStampedThem) {
    // A replay stamps its lines with its own instant, an hour before the monotonic clock.
    const net::Clock::time_point replay_time = h.now - 1h;
    // Measured against h.now the line would be an hour old and long gone after its 2 s. It shows
    // at full alpha only if its age is taken from the held clock.
    const HeldClock held(h.net(), replay_time);
    h.res<CastFeedback>().push("Out of range", replay_time);
    h.frame();
    EXPECT_EQ(lines()[0].text, "Out of range");
    EXPECT_FLOAT_EQ(lines()[0].alpha, 1.0f);
}

TEST(HideEmptyPanels, HidesAPanelWhoseChildTextsAreAllEmpty) {
    test::HudApp h;
    ecs::World& world = h.world();
    const ecs::Entity panel = world.spawn(ui::Node{}, transform::Visibility{}, HideWhenEmpty{});
    const ecs::Entity first = world.spawn(ui::Text{""});
    const ecs::Entity second = world.spawn(ui::Text{""});
    const ecs::Entity plain = world.spawn(ui::Node{});
    // This text is never empty, yet the panel has to hide: only its direct children are looked at.
    const ecs::Entity grandchild = world.spawn(ui::Text{"deep"});
    for (const ecs::Entity child : {first, second, plain}) {
        (void)world.set_parent(child, panel);
    }
    (void)world.set_parent(grandchild, plain);
    // It starts as Visible, a mode the system sets on neither path below, so any write to it would
    // show.
    const ecs::Entity lonely = world.spawn(ui::Node{}, HideWhenEmpty{},
                                           transform::Visibility{Mode::Visible});
    h.frame();
    EXPECT_EQ(h.get<transform::Visibility>(panel).mode, Mode::Hidden)
        << "nodes without a text and grandchildren do not count";
    world.get_mut<ui::Text>(second)->value = "Gates open in 9";
    h.frame();
    // One filled text is enough. The panel goes back to Inherited and not to Visible, so it still
    // follows a hidden parent.
    EXPECT_EQ(h.get<transform::Visibility>(panel).mode, Mode::Inherited);
    world.get_mut<ui::Text>(second)->value.clear();
    h.frame();
    EXPECT_EQ(h.get<transform::Visibility>(panel).mode, Mode::Hidden);
    EXPECT_EQ(h.get<transform::Visibility>(lonely).mode, Mode::Visible) << "no children: untouched";
}

}  // namespace readouts_test
}  // namespace
}  // namespace vornhall::play::hud
