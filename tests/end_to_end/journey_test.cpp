// The real program the way a player goes: signed in as a guest, into the town, queued at the
// battlemaster, into the arena and through the fight to the win, the scoreboard, back in the
// town with the match in the history, the guest saved as an e-mail account, a minute in the
// town, the replay watched and a clip of it saved as an MP4, signed out, signed in again with
// the e-mail account, and the window closed. The program and the journey server run as their
// own processes on a private X server; the test sees only the screen, the files and the log.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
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
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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
using Clock = std::chrono::steady_clock;
namespace at = screens::at;

constexpr int window_width = 1280;
constexpr int window_height = 720;
constexpr std::string_view window_title = "Vornhall";

constexpr std::string_view email = "rook@example.org";
constexpr std::string_view display_name = "Rook";
constexpr std::string_view password = "quiver-and-9-arrows";

/// The frames the replay is stepped on between the clip's marks: a clip of a few frames,
/// quick to save.
constexpr int clip_frames = 10;

/// The clicks on the lit lever before the journey fails for want of a ready request.
constexpr int lever_clicks = 3;

/// The warnings the test allows: no sound card and a GL that refuses to change the vertical
/// sync, as a bare test machine has.
constexpr std::string_view allowed_warnings[] = {
    "warning audio: no sound output, sounds play silently",
    "warning settings: couldn't change the vertical sync",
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

/// One journey: the private X server, the journey server, the program and what they leave.
class Journey : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        screens_ =
            fresh_folder(std::filesystem::current_path() / screens_folder() / transport_name_of());
        home_ = fresh_folder(dir_.path() / "home");
        auto started = start_journey_desk(dir_.path(), window_width, window_height);
        ASSERT_TRUE(started) << started.error();
        server_.emplace(std::move(started->server));
        desk_ = std::move(started->desk);
        server_address_ = std::move(started->address);
        note("set_up");
    }

    void TearDown() override {
        client_.reset();
        server_.reset();
        // NOTE: the logs stay beside the pictures for a look at a run.
        for (const auto& [log, kept] :
             {std::pair{log_path(), "client.log"}, std::pair{dir_ / "server.log", "server.log"}}) {
            std::error_code ignored;
            std::filesystem::copy_file(log, screens_ / kept,
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
        // NOTE: each step's time since the test began, and since the step before it.
        std::cout << "journey over " << transport_name_of() << ":";
        double before = 0.0;
        for (const auto& [step, seconds] : timings_) {
            std::cout << fmt::format(" {} {:.1f} s (+{:.1f});", step, seconds, seconds - before);
            before = seconds;
        }
        std::cout << "\n";
    }

    /// Notes the time a step was done at.
    void note(std::string_view step) {
        timings_.emplace_back(std::string(step),
                              std::chrono::duration<double>(Clock::now() - begun_).count());
    }

    /// The folder in the test's build folder where the run's pictures and logs are kept.
    [[nodiscard]] virtual std::string screens_folder() const { return "journey_screens"; }

    [[nodiscard]] std::string transport_name_of() const {
        return GetParam().option == "ws" ? "websocket" : "webtransport";
    }

    /// Starts the program against the journey server on the private display.
    void start_client() {
        auto client =
            ChildProcess::start(game_launch(server_address_, {"--transport", GetParam().option},
                                            desk_->display(), home_, dir_ / "client.out"));
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));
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

    /// Waits up to `limit` until `state` no longer shows.
    void wait_until_gone(const ScreenState& state, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until && state.holds(desk_->grab())) {
            std::this_thread::sleep_for(100ms);
        }
    }

    void keep(const Picture& picture, std::string_view step) {
        ++pictures_;
        const std::string number = (pictures_ < 10 ? "0" : "") + std::to_string(pictures_);
        const auto saved = picture.save(screens_ / (number + "_" + std::string(step) + ".png"));
        EXPECT_TRUE(saved) << saved.error();
        note(step);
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

    /// Pulls the team's lever once its "Ready" plate holds still (the camera first flies in
    /// and settles): the plate floats above the lever, so the pointer goes down from the
    /// plate's title until the title lights (the lever under the pointer) and clicks there.
    /// Whether the server took a click as the player's ready request, in `lever_clicks` clicks.
    bool pull_lever() {
        const auto until = Clock::now() + 30s;
        // NOTE: far off the screen until a plate has been seen.
        std::pair<int, int> before{-100, -100};
        int still = 0;
        int clicks = 0;
        Picture picture;
        while (Clock::now() < until && clicks < lever_clicks) {
            picture = desk_->grab();
            const std::optional<std::pair<int, int>> title = plate_title(picture);
            still = title && near(*title, before) ? still + 1 : 0;
            before = title.value_or(std::pair<int, int>{-100, -100});
            // NOTE: still over three grabs: two alike may be one slow frame of the fly-in.
            if (still >= 2 && click_lever_below(*title, clicks)) {
                return true;
            }
            std::this_thread::sleep_for(400ms);
        }
        if (clicks == 0) {
            keep(picture, "lever_not_reached");
            ADD_FAILURE() << "no \"Ready\" plate whose lever lit under the pointer within 30 s";
            return false;
        }
        ADD_FAILURE() << "the lit lever was clicked " << clicks
                      << " times, and no ready request reached the server:\n"
                      << text_of(dir_ / "server.log") << log_tail();
        return false;
    }

    /// The centre of the "Ready" plate's gold title, when it shows: the most gold in a box of
    /// the title's size, apart from the nameplates' bars and the heroes' gold.
    static std::optional<std::pair<int, int>> plate_title(const Picture& picture) {
        return picture.densest_centre_of(at::lever_search, Ink::Gold, 100, 24, 100);
    }

    static bool near(std::pair<int, int> a, std::pair<int, int> b) {
        return std::abs(a.first - b.first) <= 3 && std::abs(a.second - b.second) <= 3;
    }

    /// Moves the pointer down from the plate's title at `title` in steps until the title
    /// lights, and clicks there until the server takes the click as the player's ready
    /// request, counting the clicks in `clicks` up to `lever_clicks`; whether it took one
    /// before the plate moved or the steps ran out. A click the server did not take is told in
    /// the test's output, with the screen after it kept as `lever_click_not_taken`; the place
    /// is then looked at anew, as a player would: clicked again while it stays lit, else the
    /// steps go on down.
    bool click_lever_below(std::pair<int, int> title, int& clicks) {
        const Rect around{title.first - 50, title.second - 15, title.first + 50, title.second + 15};
        for (int down = 24; down <= 240 && clicks < lever_clicks;) {
            desk_->move_to(title.first, title.second + down);
            // NOTE: the title is judged on a frame drawn after the pointer came to rest: on a
            // loaded machine a frame takes most of a second, and the one shown right after a
            // step may still light the title for the place before (the lever lit a step above
            // the hero's own name plate, which then took every click). The rest also keeps a
            // press out of the frame the pointer jumps in, which would count the jump as the
            // start of a camera drag and tilt the camera for the rest of the match.
            const Picture seen = desk_->grab_fresh(3s);
            if (seen.count(around, Ink::Lit) < 12) {
                const std::optional<std::pair<int, int>> now = plate_title(seen);
                if (!now || !near(*now, title)) {
                    return false;
                }
                down += 12;
                continue;
            }
            if (clicks == 0) {
                keep(seen, "lever");
            }
            ++clicks;
            desk_->click(title.first, title.second + down);
            if (server_says(" is ready in match ", 3s)) {
                return true;
            }
            keep(desk_->grab(), "lever_click_not_taken");
            std::printf("no ready request reached the server 3 s after click %d on the lever%s\n",
                        clicks, clicks < lever_clicks ? ": looking at the place again" : "");
        }
        return false;
    }

    /// Waits up to `limit` for a line of the journey server's log holding `part`; whether
    /// one came.
    bool server_says(std::string_view part, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (text_of(dir_ / "server.log").find(part) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    /// Targets the first enemy standing and casts the bar's damage spells in turn (Chimera
    /// Shot, Aimed Shot, Arcane Shot, Steady Shot) until the scoreboard shows the win.
    std::optional<Picture> fight_to_the_win(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        int target = -1;
        int rounds = 0;
        bool is_fight_kept = false;
        while (Clock::now() < until && client_->is_running()) {
            const Picture picture = desk_->grab();
            if (screens::victory.holds(picture)) {
                keep(picture, "victory");
                return picture;
            }
            const bool first_standing = picture.brightness(at::enemy_bar[0]) > 60.0;
            const bool second_standing = picture.brightness(at::enemy_bar[1]) > 60.0;
            // NOTE: the fight's picture once the first enemy has fallen and the second still
            // stands, or after twenty rounds, whichever comes first.
            if (!is_fight_kept && ((!first_standing && second_standing) || ++rounds == 20)) {
                keep(picture, "fight");
                is_fight_kept = true;
            }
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

    /// Clicks Clip Start until the bar shows a clip begun (its span running to the end);
    /// whether it did.
    bool begin_clip() {
        for (int i = 0; i < 3; ++i) {
            click(at::clip_start);
            const auto until = Clock::now() + 5s;
            while (Clock::now() < until) {
                const Picture picture = desk_->grab();
                if (screens::replay_bar.holds(picture) && !screens::no_clip_begun.holds(picture)) {
                    return true;
                }
                std::this_thread::sleep_for(100ms);
            }
        }
        ADD_FAILURE() << "no clip begun after three clicks of Clip Start";
        return false;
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
    Clock::time_point begun_ = Clock::now();
    int pictures_ = 0;
    std::vector<std::pair<std::string, double>> timings_;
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

/// Picture `frame` (counted from 0) of a video, scaled to the window's size, as ffmpeg decodes
/// it; none when ffmpeg gives no such picture.
std::optional<Picture> video_picture(const std::filesystem::path& video, int frame,
                                     const std::filesystem::path& scratch) {
    const std::filesystem::path raw = scratch / "video_picture.rgb";
    const std::string command = "ffmpeg -v error -y -i '" + video.string() +
                                "' -vf 'select=eq(n\\," + std::to_string(frame) +
                                "),scale=" + std::to_string(window_width) + ":" +
                                std::to_string(window_height) +
                                "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw.string() +
                                "' > '" + (scratch / "ffmpeg.txt").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    const std::string bytes = text_of(raw);
    if (bytes.size() != std::size_t{window_width} * std::size_t{window_height} * 3) {
        return std::nullopt;
    }
    return Picture{window_width, window_height,
                   std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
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
    // NOTE: the gates open 5 s after everyone is ready rather than when the 40 s of the
    // preparation are over.
    ASSERT_TRUE(pull_lever());
    EXPECT_TRUE(server_says("everyone ready", 15s))
        << "the lever was clicked, but the gates did not open early:\n"
        << text_of(dir_ / "server.log") << log_tail();

    // The fight to the win and its scoreboard.
    ASSERT_TRUE(fight_to_the_win(240s));

    // Back in the town, the match in the history.
    ASSERT_TRUE(act_until(screens::town, "town_after_the_match", [&] { click(at::leave_arena); },
                          2, 60s));
    const auto town_again = Clock::now();
    ASSERT_TRUE(act_until(screens::history, "match_history",
                          [&] { click(at::match_history_button); }, 2, 10s));
    click(at::close_history);
    // NOTE: an Escape while the window is still open would only close it.
    wait_until_gone(screens::history, 5s);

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
    // NOTE: the clip is marked on the paused replay, stepped on a frame at a time between the
    // marks, so that it is a few frames long however slowly the machine draws them.
    desk_->tap("space");
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(begin_clip());
    for (int i = 0; i < clip_frames; ++i) {
        desk_->tap("period");
        // NOTE: the pointer keeps moving on Clip End, so the bar stays up.
        desk_->move_to(at::clip_end.x + i % 2, at::clip_end.y);
        std::this_thread::sleep_for(250ms);
    }
    // NOTE: the last steps are taken before the end is marked: a slow frame takes the taps
    // that came during it together, and a Clip End in that frame would mark the end before
    // them.
    (void)desk_->grab_fresh(3s);
    // NOTE: a Clip End again while paused marks the same end, so it is clicked again until
    // the bar shows the clip closed.
    ASSERT_TRUE(act_until(screens::short_clip, "clip_marked", [&] { click(at::clip_end); }, 3,
                          5s));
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
    std::cout << "the saved video holds " << frames[1] << " frames\n";
    EXPECT_GE(std::stoi(frames[1]), 5) << streams;
    EXPECT_LE(std::stoi(frames[1]), 150) << streams;
    // The video shows the match as its own view keeps it with the interface: the heroes'
    // nameplates over them, besides the HUD.
    const std::optional<Picture> middle =
        video_picture(*video, std::stoi(frames[1]) / 2, dir_.path());
    ASSERT_TRUE(middle) << "ffmpeg gave no picture of " << video->string() << ": "
                        << text_of(dir_ / "ffmpeg.txt");
    keep(*middle, "video_picture");
    EXPECT_TRUE(screens::video_with_plates.holds(*middle))
        << screens::video_with_plates.report(*middle);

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
    note("closed");
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(server_->is_running()) << text_of(dir_ / "server.log");

    // The log: every connection over the chosen transport, both sign-ins of the e-mail
    // account, and nothing wrong.
    const std::string log = text_of(log_path());
    EXPECT_GE(occurrences(log, GetParam().connected_line), 3);
    EXPECT_EQ(occurrences(log, "info client::online: connected over "),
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

/// The way into a match and through it to the win, and Queue Again on its scoreboard.
class QueueAgainJourney : public Journey {
protected:
    [[nodiscard]] std::string screens_folder() const override { return "queue_again_screens"; }
};

TEST_P(QueueAgainJourney, QueueAgainJoinsTheSameQueueOnceBackInTheTown) {
    start_client();
    ASSERT_TRUE(wait_for(screens::sign_in, "sign_in", 60s));
    ASSERT_TRUE(act_until(
        screens::town, "town", [&] { click(at::guest_button); }, 2, 90s));
    ASSERT_TRUE(talk_to_battlemaster());
    ASSERT_TRUE(act_until(
        screens::match_found, "match_found", [&] { click(at::join_rated); }, 2, 15s));
    ASSERT_TRUE(act_until(
        screens::arena_preparation, "arena", [&] { click(at::enter_arena); }, 2, 60s));
    ASSERT_TRUE(pull_lever());
    ASSERT_TRUE(fight_to_the_win(240s));
    constexpr std::string_view queued = "queues for rated 2v2";
    ASSERT_EQ(occurrences(text_of(dir_ / "server.log"), queued), 1);

    // The same queue joined again from the town, once, and the queue bar shows it.
    click(at::queue_again);
    ASSERT_TRUE(wait_for(screens::town_queued, "town_queued_again", 60s));
    EXPECT_TRUE(server_says(queued, 10s));
    EXPECT_EQ(occurrences(text_of(dir_ / "server.log"), queued), 2)
        << text_of(dir_ / "server.log") << log_tail();
    // NOTE: a few seconds more, in which a second join would have been sent.
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(occurrences(text_of(dir_ / "server.log"), queued), 2);

    ASSERT_TRUE(desk_->close_window(window_title));
    const std::optional<int> status = client_->wait_for(30s);
    ASSERT_TRUE(status) << "the program still runs 30 s after its window was asked to close";
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, QueueAgainJourney,
                         testing::Values(Transport{
                             "ws", "info client::online: connected over WebSocket"}),
                         transport_name);

INSTANTIATE_TEST_SUITE_P(
    Transports, Journey,
    testing::Values(Transport{"ws", "info client::online: connected over WebSocket"},
                    Transport{"wt", "info client::online: connected over WebTransport"}),
    transport_name);

}  // namespace
}  // namespace vornhall::end_to_end
