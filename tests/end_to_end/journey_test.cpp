// The real program the way a player goes: signed in as a guest, into the town, queued at the
// battlemaster, into the arena and through the fight to the win, the scoreboard, back in the
// town with the match in the history, the guest saved as an e-mail account, a minute in the
// town, the replay watched and a clip of it saved as an MP4, signed out, signed in again with
// the e-mail account, and the window closed. The program and the journey server run as their
// own processes on a private X server; the test sees only the screen, the files and the log.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/support/temp_dir.hpp"

#include "tests/end_to_end/journey_screens.hpp"
#include "tests/end_to_end/support/child_process.hpp"
#include "tests/end_to_end/support/screen_state.hpp"
#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace at = screens::at;

constexpr int window_width = 1280;
constexpr int window_height = 720;
constexpr std::string_view window_title = "Vornhall";

constexpr std::string_view email = "rook@example.org";
constexpr std::string_view display_name = "Rook";
constexpr std::string_view password = "quiver-and-9-arrows";

/// The warnings the test allows: no sound card and a GL that refuses to change the vertical
/// sync, as a bare test machine has; and the rogue's blade trail, whose blades the development
/// pack's figures do not have.
constexpr std::string_view allowed_warnings[] = {
    "warning audio: no sound output, sounds play silently",
    "warning settings: couldn't change the vertical sync",
    "warning weapon trails: no weapon to trail on "
    "\"war3.w3mod/units/nightelf/herodemonhunter/herodemonhunter.mdx\"",
};

struct Transport {
    std::string option;
    std::string connected_line;
};

void PrintTo(const Transport& transport, std::ostream* out) { *out << transport.option; }

std::string transport_name(const testing::TestParamInfo<Transport>& info) {
    return info.param.option == "ws" ? "WebSocket" : "WebTransport";
}

/// The text of a file, or "" when it can't be read.
std::string text_of(const std::filesystem::path& path) { return test::read_file(path); }

/// How often a text occurs in another.
int occurrences(std::string_view text, std::string_view part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

/// One journey: the private X server, the journey server, the program and what they leave.
class Journey : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        screens_ = std::filesystem::current_path() / "journey_screens" / transport_name_of();
        std::filesystem::remove_all(screens_);
        std::filesystem::create_directories(screens_);
        home_ = dir_.path() / "home";
        std::filesystem::create_directories(home_);

        auto desk = XDesk::start(window_width, window_height, dir_ / "xvfb.log");
        ASSERT_TRUE(desk) << desk.error();
        desk_ = std::move(*desk);

        auto server = ChildProcess::start(Launch{
            .program = VORNHALL_SCRIPTED_SERVER,
            .args = {"--scenario", "journey"},
            .output = dir_ / "server.log",
        });
        ASSERT_TRUE(server) << server.error();
        server_.emplace(std::move(*server));
        const std::regex address("serving the journey scenario at (http://[^ \n]+)");
        std::smatch found;
        const auto until = Clock::now() + 20s;
        std::string printed;
        while (Clock::now() < until) {
            printed = text_of(dir_ / "server.log");
            if (std::regex_search(printed, found, address)) {
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(found.empty()) << "the server named no address:\n" << printed;
        server_address_ = found[1];
    }

    void TearDown() override {
        client_.reset();
        server_.reset();
        std::cout << "journey over " << transport_name_of() << ":";
        for (const auto& [step, seconds] : timings_) {
            std::cout << " " << step << " " << seconds << " s;";
        }
        std::cout << "\n";
    }

    [[nodiscard]] std::string transport_name_of() const {
        return GetParam().option == "ws" ? "websocket" : "webtransport";
    }

    /// Starts the program against the journey server on the private display.
    void start_client() {
        const std::string home = home_.string();
        auto client = ChildProcess::start(Launch{
            .program = VORNHALL_CLIENT,
            .args = {"--server", server_address_, "--transport", GetParam().option},
            .set_env = {"DISPLAY=" + desk_->display(), "HOME=" + home,
                        "XDG_CACHE_HOME=" + home + "/.cache",
                        "XDG_CONFIG_HOME=" + home + "/.config",
                        "XDG_DATA_HOME=" + home + "/.local/share"},
            // NOTE: no session bus: the kept token stays in its owner-only file.
            .unset_env = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"},
            .output = dir_ / "client.out",
        });
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));
        started_ = Clock::now();
    }

    /// Waits up to `limit` for `state`, saving the screen as the step's picture; the picture,
    /// or none (with a failure naming what the probes found) when it never showed.
    std::optional<Picture> wait_for(const ScreenState& state, std::string_view step,
                                    std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        Picture picture;
        while (Clock::now() < until) {
            picture = desk_->grab();
            if (state.holds(picture)) {
                keep(picture, step);
                return picture;
            }
            if (!client_->is_running()) {
                break;
            }
            std::this_thread::sleep_for(250ms);
        }
        keep(picture, std::string(step) + "_not_reached");
        ADD_FAILURE() << "step " << step << ": no " << state.name << " within " << limit.count()
                      << " s (" << state.report(picture) << ")"
                      << (client_->is_running() ? "" : "; the program has ended") << "\n"
                      << log_tail();
        return std::nullopt;
    }

    /// Does `act` and waits `each` for `state`, up to `tries` times.
    std::optional<Picture> act_until(const ScreenState& state, std::string_view step,
                                     const std::function<void()>& act, int tries,
                                     std::chrono::seconds each) {
        for (int i = 1; i < tries; ++i) {
            act();
            const auto until = Clock::now() + each;
            while (Clock::now() < until) {
                Picture picture = desk_->grab();
                if (state.holds(picture)) {
                    keep(picture, step);
                    return picture;
                }
                std::this_thread::sleep_for(250ms);
            }
        }
        act();
        return wait_for(state, step, each);
    }

    void keep(const Picture& picture, std::string_view step) {
        ++pictures_;
        const std::string number = (pictures_ < 10 ? "0" : "") + std::to_string(pictures_);
        const auto saved = picture.save(screens_ / (number + "_" + std::string(step) + ".png"));
        EXPECT_TRUE(saved) << saved.error();
        timings_.emplace_back(std::string(step),
                              std::chrono::round<std::chrono::seconds>(Clock::now() - started_)
                                  .count());
    }

    void click(screens::Spot spot) { desk_->click(spot.x, spot.y); }

    /// Clicks a form's first field, types `fields` one after another with Tab between them
    /// and sends the form with Return. Every field change waits for a frame or two: the form
    /// gives a frame's typed text to the field focused in that frame.
    void fill_in(screens::Spot first, std::initializer_list<std::string_view> fields) {
        std::this_thread::sleep_for(1s);
        click(first);
        std::this_thread::sleep_for(400ms);
        bool is_first = true;
        for (std::string_view field : fields) {
            if (!is_first) {
                desk_->tap("Tab");
                std::this_thread::sleep_for(400ms);
            }
            is_first = false;
            desk_->type(field);
            std::this_thread::sleep_for(400ms);
        }
        desk_->tap("Return");
    }

    [[nodiscard]] std::filesystem::path log_path() const {
        return home_ / ".cache" / "vornhall" / "client.log";
    }

    [[nodiscard]] std::string log_tail() const {
        const std::string log = text_of(log_path());
        return "the log ends:\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }

    /// Clicks the battlemaster until his dialog opens. The hero walks to him first, which
    /// under load takes longer than the 15 s it takes on a quiet machine; a walk blocked by
    /// someone standing in the way gives up within the client's 20 s, so each try waits 30 s.
    bool talk_to_battlemaster() {
        // NOTE: the pointer rests on him for a few frames first: a press in the frame the
        // pointer arrives is judged by the last frame's hover (then the player's own name plate
        // under the guest button's place), and walks the hero to the ground there instead.
        return act_until(
                   screens::battlemaster, "battlemaster",
                   [&] {
                       desk_->move_to(at::battlemaster.x, at::battlemaster.y);
                       std::this_thread::sleep_for(1s);
                       click(at::battlemaster);
                   },
                   2, 30s)
            .has_value();
    }

    /// Pulls the team's lever once its "Ready" plate holds still (the camera first swoops in),
    /// so the gates open early; without a plate the gates open on their own later.
    void pull_lever() {
        const auto until = Clock::now() + 15s;
        // NOTE: far off the screen until a plate has been seen.
        std::pair<int, int> before{-100, -100};
        while (Clock::now() < until) {
            const auto plate = desk_->grab().centre_of(at::lever_search, Ink::Gold, 60);
            if (plate && std::abs(plate->first - before.first) <= 3 &&
                std::abs(plate->second - before.second) <= 3) {
                desk_->click(plate->first, plate->second + 6);
                return;
            }
            before = plate.value_or(std::pair<int, int>{-100, -100});
            std::this_thread::sleep_for(400ms);
        }
    }

    /// Targets the first enemy standing and casts the bar's damage spells in turn (Chimera
    /// Shot, Aimed Shot, Arcane Shot, Steady Shot) until the scoreboard shows the win.
    std::optional<Picture> fight_to_the_win(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        int target = -1;
        int rounds = 0;
        while (Clock::now() < until && client_->is_running()) {
            const Picture picture = desk_->grab();
            if (screens::victory.holds(picture)) {
                keep(picture, "victory");
                return picture;
            }
            if (++rounds == 20) {
                keep(picture, "fight");
            }
            const bool first_standing = picture.brightness(at::enemy_bar[0]) > 60.0;
            const bool second_standing = picture.brightness(at::enemy_bar[1]) > 60.0;
            const int wanted = first_standing ? 0 : (second_standing ? 1 : target);
            if (wanted >= 0 && wanted != target) {
                click(at::enemy_frame[wanted]);
                target = wanted;
            }
            for (const char* spell : {"8", "1", "2", "3"}) {
                desk_->tap(spell);
                std::this_thread::sleep_for(250ms);
            }
        }
        return wait_for(screens::victory, "victory", 1s);
    }

    /// Moves the pointer so the replay's bar shows, until it does.
    std::optional<Picture> show_replay_bar(std::string_view step) {
        int nudge = 0;
        return act_until(
            screens::replay_bar, step,
            [&] {
                ++nudge;
                desk_->move_to(640 + 8 * (nudge % 2), 300);
            },
            20, 2s);
    }

    /// The saved video under the home folder, when there is one.
    [[nodiscard]] std::optional<std::filesystem::path> saved_video() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) {
            if (entry.is_regular_file() && entry.path().extension() == ".mp4" &&
                entry.file_size() > 0) {
                return entry.path();
            }
        }
        return std::nullopt;
    }

    test::TempDir dir_;
    std::filesystem::path home_;
    std::filesystem::path screens_;
    std::unique_ptr<XDesk> desk_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> client_;
    std::string server_address_;
    Clock::time_point started_ = Clock::now();
    int pictures_ = 0;
    std::vector<std::pair<std::string, long>> timings_;
};

/// What ffprobe says of a video's first stream ("width=1920" lines), or "" without ffprobe.
std::string probe_video(const std::filesystem::path& video, const std::filesystem::path& out) {
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 "
                                "-show_entries stream=codec_name,width,height,nb_read_frames "
                                "-of default=nw=1 '" +
                                video.string() + "' > '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        return "";
    }
    return text_of(out);
}

TEST_P(Journey, GoesTheWholeWayFromGuestSignInToTheCloseButton) {
    start_client();

    // The guest's way into the town.
    ASSERT_TRUE(wait_for(screens::sign_in, "sign_in", 60s));
    ASSERT_TRUE(act_until(screens::town, "town", [&] { click(at::guest_button); }, 2, 90s));

    // Queued at the battlemaster; the match found; every seat accepts.
    ASSERT_TRUE(talk_to_battlemaster());
    ASSERT_TRUE(act_until(screens::match_found, "match_found", [&] { click(at::join_rated); }, 2,
                          15s));
    ASSERT_TRUE(act_until(screens::arena_preparation, "arena", [&] { click(at::enter_arena); }, 2,
                          60s));
    pull_lever();

    // The fight to the win and its scoreboard.
    ASSERT_TRUE(fight_to_the_win(240s));

    // Back in the town, the match in the history.
    ASSERT_TRUE(act_until(screens::town, "town_after_the_match", [&] { click(at::leave_arena); },
                          2, 60s));
    const auto town_again = Clock::now();
    ASSERT_TRUE(act_until(screens::history, "match_history",
                          [&] { click(at::match_history_button); }, 2, 10s));
    click(at::close_history);

    // The guest saved as an e-mail account, still in the town.
    ASSERT_TRUE(act_until(screens::game_menu, "game_menu", [&] { desk_->tap("Escape"); }, 3, 5s));
    ASSERT_TRUE(act_until(screens::save_form, "save_progress", [&] { click(at::save_progress); },
                          2, 30s));
    fill_in(at::save_form_email, {email, display_name, password, password});
    ASSERT_TRUE(wait_for(screens::town, "town_as_registered", 60s));

    // A minute in the town since coming back from the arena.
    std::this_thread::sleep_until(town_again + 60s);
    ASSERT_TRUE(wait_for(screens::town, "town_a_minute_later", 10s));

    // The replay, and a clip of it saved as a video.
    ASSERT_TRUE(act_until(screens::game_menu, "game_menu_for_replay",
                          [&] { desk_->tap("Escape"); }, 3, 5s));
    // NOTE: the counter stands at its own place once the replay's bar hides, idle.
    ASSERT_TRUE(act_until(screens::arena_preparation, "replay",
                          [&] { click(at::watch_last_match); }, 2, 60s));
    // NOTE: the clip is marked once the replay has played a little: marks at its very start
    // fall on the same instant.
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(show_replay_bar("replay_bar"));
    click(at::clip_start);
    std::this_thread::sleep_for(500ms);
    // NOTE: a later Clip End only moves the clip's end on, so it is clicked again until the
    // bar shows the clip closed.
    ASSERT_TRUE(act_until(screens::short_clip, "clip_marked", [&] { click(at::clip_end); }, 4,
                          2s));
    ASSERT_TRUE(act_until(screens::export_window, "export_window", [&] { click(at::save_video); },
                          2, 10s));
    ASSERT_TRUE(act_until(screens::thirty_fps_picked, "thirty_fps", [&] { click(at::thirty_fps); },
                          3, 3s));
    ASSERT_TRUE(act_until(screens::saving_video, "saving_video", [&] { click(at::save_button); },
                          2, 15s));
    const auto video_until = Clock::now() + 120s;
    while (Clock::now() < video_until && screens::saving_video.holds(desk_->grab())) {
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(show_replay_bar("video_saved"));
    const std::optional<std::filesystem::path> video = saved_video();
    ASSERT_TRUE(video) << "no MP4 under " << home_;
    const std::string streams = probe_video(*video, dir_ / "ffprobe.txt");
    EXPECT_NE(streams.find("width=1920"), std::string::npos) << streams;
    EXPECT_NE(streams.find("height=1080"), std::string::npos) << streams;
    // NOTE: the clip is under 2 s of the match (the whole match would be thousands).
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(streams, frames, std::regex("nb_read_frames=([0-9]+)")))
        << streams;
    EXPECT_GE(std::stoi(frames[1]), 5) << streams;
    EXPECT_LE(std::stoi(frames[1]), 150) << streams;

    // Out of the replay, signed out, and in again with the e-mail account.
    ASSERT_TRUE(act_until(screens::town, "town_after_the_replay", [&] { click(at::leave_replay); },
                          2, 60s));
    ASSERT_TRUE(act_until(screens::game_menu, "game_menu_to_sign_out",
                          [&] { desk_->tap("Escape"); }, 3, 5s));
    ASSERT_TRUE(act_until(screens::sign_in, "signed_out", [&] { click(at::sign_out); }, 2, 30s));
    fill_in(at::email_field, {email, password});
    ASSERT_TRUE(wait_for(screens::town, "signed_in_by_email", 60s));

    // The window's close button ends the program.
    ASSERT_TRUE(desk_->close_window(window_title));
    const std::optional<int> status = client_->wait_for(30s);
    ASSERT_TRUE(status) << "the program still runs 30 s after its window was asked to close";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(server_->is_running()) << text_of(dir_ / "server.log");

    // The log: every connection over the chosen transport, both sign-ins of the e-mail
    // account, and nothing wrong.
    const std::string log = text_of(log_path());
    EXPECT_GE(occurrences(log, GetParam().connected_line), 3);
    EXPECT_EQ(occurrences(log, "info client::net: connected over "),
              occurrences(log, GetParam().connected_line));
    EXPECT_EQ(occurrences(log, "signed in as " + std::string(display_name)), 2);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const bool is_warning = line.find(" warning ") != std::string::npos;
        const bool is_error = line.find(" error ") != std::string::npos;
        bool allowed = false;
        for (std::string_view warning : allowed_warnings) {
            allowed = allowed || line.find(warning) != std::string::npos;
        }
        EXPECT_FALSE(is_error || (is_warning && !allowed)) << line;
        for (std::string_view fault :
             {"No such page", "is not in the asset manifest", "the assets have no"}) {
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transports, Journey,
    testing::Values(Transport{"ws", "info client::net: connected over WebSocket"},
                    Transport{"wt", "info client::net: connected over WebTransport"}),
    transport_name);

}  // namespace
}  // namespace vornhall::end_to_end
