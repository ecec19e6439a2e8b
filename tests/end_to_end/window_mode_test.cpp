// The real program on a bare X server, a desktop with no window manager: a 1920 × 1080 screen,
// the game's 1280 × 720 window, and Alt+Enter pressed twice in the town. Nothing there carries
// a full screen out, so the window stays a window of its own size, the town is laid out for
// it (the heroes and friends panels where the window shows them, not where a 1920 × 1080
// layout would put them), and the settings file says "Windowed". A saved full screen refused
// at the start is not written over. Each test keeps the window's pictures in
// `window_mode_screens/<test>/` in the build folder, with the run's `client.log`.

#include <chrono>
#include <expected>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"

#include "tests/end_to_end/journey_screens.hpp"
#include "tests/end_to_end/support/child_process.hpp"
#include "tests/end_to_end/support/programs.hpp"
#include "tests/end_to_end/support/screen_state.hpp"
#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {
namespace {

using namespace std::chrono_literals;
using ModeClock = std::chrono::steady_clock;

constexpr int screen_width = 1920;
constexpr int screen_height = 1080;
constexpr std::string_view game_title = "Vornhall";
constexpr std::string_view refused_line =
    "couldn't change the window mode: the window system kept the window at 1280x720";

class WindowModes : public testing::Test {
protected:
    void SetUp() override {
        // NOTE: a folder of each test's own: the tests run at once, and one clearing a shared
        // folder removed the pictures another was writing into it.
        screens_ = fresh_folder(std::filesystem::current_path() / "window_mode_screens" /
                                testing::UnitTest::GetInstance()->current_test_info()->name());
        home_ = fresh_folder(dir_.path() / "home");
        auto started = start_journey_desk(dir_.path(), screen_width, screen_height);
        ASSERT_TRUE(started) << started.error();
        server_.emplace(std::move(started->server));
        desk_ = std::move(started->desk);
        address_ = started->address;
    }

    /// Starts the game on the desk, with whatever settings file is in place.
    void start_client() {
        auto client = ChildProcess::start(game_launch(
            address_, {"--transport", "ws"}, desk_->display(), home_, dir_ / "client.out"));
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));
    }

    void TearDown() override {
        client_.reset();
        server_.reset();
        std::error_code ignored;
        std::filesystem::copy_file(log_path(), screens_ / "client.log",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    [[nodiscard]] std::filesystem::path log_path() const {
        return home_ / ".cache" / "vornhall" / "client.log";
    }
    [[nodiscard]] std::string log() const { return test::read_file(log_path()); }
    [[nodiscard]] std::filesystem::path settings_path() const {
        return home_ / ".config" / "vornhall" / "settings.ron";
    }

    /// The game's window as the X server holds it, waiting up to `limit` for it to be mapped.
    std::optional<Rect> game_window(std::chrono::seconds limit) {
        for (const auto until = ModeClock::now() + limit; ModeClock::now() < until;) {
            if (std::optional<Rect> frame = desk_->window_frame(game_title)) {
                return frame;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    /// What the window shows, waiting up to `limit` for `state`; kept as `{step}.png`.
    bool window_shows(const ScreenState& state, Rect window, std::string_view step,
                      std::chrono::seconds limit) {
        Picture shown;
        for (const auto until = ModeClock::now() + limit; ModeClock::now() < until;) {
            shown = desk_->grab().crop(window);
            if (state.holds(shown)) {
                break;
            }
            std::this_thread::sleep_for(250ms);
        }
        EXPECT_TRUE(shown.save(screens_ / fmt::format("{}.png", step)).has_value());
        EXPECT_TRUE(state.holds(shown)) << step << ": " << state.report(shown);
        return state.holds(shown);
    }

    /// Waits up to `limit` for the log to hold `line` `count` times.
    bool log_holds(std::string_view line, int count, std::chrono::seconds limit) {
        for (const auto until = ModeClock::now() + limit; ModeClock::now() < until;) {
            if (occurrences(log(), line) >= count) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    test::TempDir dir_;
    std::filesystem::path screens_;
    std::filesystem::path home_;
    std::optional<ChildProcess> server_;
    std::string address_;
    std::unique_ptr<XDesk> desk_;
    std::optional<ChildProcess> client_;
};

TEST_F(WindowModes, AFullScreenNoWindowManagerCarriesOutLeavesTheTownLaidOutForTheWindow) {
    start_client();
    const auto begun = ModeClock::now();
    const std::optional<Rect> window = game_window(60s);
    ASSERT_TRUE(window.has_value()) << log();
    ASSERT_EQ(window->x1 - window->x0, 1280);
    ASSERT_EQ(window->y1 - window->y0, 720);
    ASSERT_TRUE(window_shows(screens::sign_in, *window, "01_sign_in", 60s)) << log();
    desk_->click(window->x0 + screens::at::guest_button.x,
                 window->y0 + screens::at::guest_button.y);
    ASSERT_TRUE(window_shows(screens::town, *window, "02_town", 120s)) << log();
    for (int press = 1; press <= 2; ++press) {
        // NOTE: with no window manager the keyboard follows the pointer.
        desk_->move_to((window->x0 + window->x1) / 2, (window->y0 + window->y1) / 2);
        const auto pressed = ModeClock::now();
        desk_->tap_with("Alt_L", "Return");
        // NOTE: the picture and the file are looked at whether or not the refusal was told.
        EXPECT_TRUE(log_holds(refused_line, press, 10s)) << "press " << press << ":\n" << log();
        std::cout << fmt::format("Alt+Enter {}: told within {:.2f} s\n", press,
                                 std::chrono::duration<double>(ModeClock::now() - pressed).count());
        const std::optional<Rect> after = desk_->window_frame(game_title);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->x1 - after->x0, 1280) << press;
        EXPECT_EQ(after->y1 - after->y0, 720) << press;
        // NOTE: the picture is taken once the program has drawn again since the press.
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(window_shows(screens::town, *after,
                                 fmt::format("{:02}_town_after_alt_enter", press + 2), 20s))
            << press << "\n"
            << log();
        const std::string settings = test::read_file(settings_path());
        EXPECT_NE(settings.find("screen: Windowed"), std::string::npos) << press << "\n"
                                                                        << settings;
    }
    EXPECT_TRUE(client_->is_running());
    std::cout << fmt::format("town, two refused Alt+Enters and their pictures in {:.1f} s\n",
                             std::chrono::duration<double>(ModeClock::now() - begun).count());
}

TEST_F(WindowModes, AFullScreenRefusedAtTheStartLeavesTheSettingsFileAsItWas) {
    // A settings file written by hand that asks for a borderless full screen: the window opens
    // as a window of its own size, as nothing here carries a full screen out, and starting the
    // program, the sign-in screen and the town write nothing over the file.
    const std::string saved =
        "// mine\n(\n    graphics: (antialiasing: Fxaa, screen: Borderless),\n)\n";
    std::filesystem::create_directories(settings_path().parent_path());
    test::write_file(settings_path(), saved);
    start_client();
    const std::optional<Rect> window = game_window(60s);
    ASSERT_TRUE(window.has_value()) << log();
    EXPECT_EQ(window->x1 - window->x0, 1280);
    EXPECT_EQ(window->y1 - window->y0, 720);
    ASSERT_TRUE(window_shows(screens::sign_in, *window, "01_sign_in_from_full_screen", 60s))
        << log();
    EXPECT_EQ(test::read_file(settings_path()), saved) << "after the start";
    desk_->click(window->x0 + screens::at::guest_button.x,
                 window->y0 + screens::at::guest_button.y);
    ASSERT_TRUE(window_shows(screens::town, *window, "02_town_from_full_screen", 120s)) << log();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(test::read_file(settings_path()), saved) << "in the town";
    EXPECT_TRUE(client_->is_running());
}

}  // namespace
}  // namespace vornhall::end_to_end
