// Starting an export: the frame, span and length of the video, its file name in the videos
// folder, the off-screen image, the cameras and the progress panel.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/environment.hpp"

#include "client/base/log_file.hpp"
#include "client/base/states.hpp"
#include "client/play/replay/export.hpp"
#include "client/toolkit/toast.hpp"
#include "session/replay.hpp"

namespace vornhall::play::replay {

using namespace ecs;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view log_module = "replay";
/// Bytes an "Under 10 MB" video aims at.
constexpr std::uint64_t under_10_mb_bytes = 10'000'000;
/// The last number tried after a taken file name.
constexpr int max_file_number = 999;
/// Logical width a portrait video's interface is laid out at.
constexpr float vertical_layout_width = 840.0f;
constexpr float speed_epsilon = std::numeric_limits<float>::epsilon();

/// The proleptic Gregorian date of a day count since 1970-01-01.
struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
};

CivilDate civil_from_days(std::int64_t z) {
    // Day 0 moves to 0000-03-01, so that a leap day falls at the end of the counted year. Traced
    // for z = 0: 719468 lies in era 4 with 135080 days left, which is year 369 of the era and day
    // 306 of that year; month index 10 is January, day 1, and the year 1969 goes up to 1970.
    z += 719468;
    // The negative branch makes the division round down instead of towards zero, so `doe` stays
    // within 0 to 146096 for dates before the shifted day 0 as well.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Counted years start in March, so January and February belong to the next calendar year.
    return CivilDate{m <= 2 ? y + 1 : y, m, d};
}

// Control bytes and the characters Windows refuses in file names. Bytes from 0x80 up pass, which
// keeps UTF-8 text whole.
bool is_refused_in_file_names(unsigned char c) {
    if (c < 0x20 || c == 0x7f) {
        return true;
    }
    constexpr std::string_view refused = "/\\<>:\"|?*";
    return refused.find(static_cast<char>(c)) != std::string_view::npos;
}

/// The arena's name of the recording, "Replay" for an index the pack does not have.
std::string arena_name(const content::Pack& pack, const session::Recording& recording) {
    const std::size_t index = recording.header.zizor.value;
    if (index < pack.maps.size()) {
        return pack.maps[index].name;
    }
    log::warn(log_module, "the recording's arena {} is not in the game's content", index);
    return "Replay";
}

/// "Videos" under USERPROFILE (else HOME) when it is a directory; none otherwise.
std::optional<fs::path> home_videos_folder() {
    std::optional<std::string> home = platform::environment_variable("USERPROFILE");
    if (!home) {
        home = platform::environment_variable("HOME");
    }
    // NOTE: only an absolute home counts, so a video never lands relative to the working
    // folder.
    if (home && !home->empty() && fs::path(*home).is_absolute()) {
        fs::path videos = fs::path(*home) / "Videos";
        std::error_code error;
        if (fs::is_directory(videos, error)) {
            return videos;
        }
    }
    return std::nullopt;
}

bool is_taken(const std::string& file_name) {
    const std::optional<fs::path> path = videos_path(file_name);
    if (!path) {
        return false;
    }
    std::error_code error;
    // The link itself is examined, so a dangling symlink also counts as taken. A lookup that fails
    // reads as free.
    const fs::file_status status = fs::symlink_status(*path, error);
    return !error && status.type() != fs::file_type::not_found;
}

}  // namespace

std::pair<FrameSize, std::uint32_t> export_frame(const ExportChoice& choice) {
    // Fixes the size and rate but leaves the choice as it was, so a 4K pick counts again once the
    // option is switched off. Only the portrait pick still matters here.
    if (choice.under_10_mb) {
        const bool vertical = choice.size == vertical_size;
        return {vertical ? FrameSize{1080, 1920} : FrameSize{1920, 1080}, 30};
    }
    return {export_frame_size(choice.size), choice.fps};
}

std::pair<double, double> export_span_of(const ExportChoice& choice, double length) {
    const double whole = std::max(length, 0.0);
    if (choice.span != export_span::clip) {
        return {0.0, whole};
    }
    const double e = std::clamp(choice.clip_end.value_or(whole), 0.0, whole);
    const double s = std::clamp(choice.clip_start.value_or(0.0), 0.0, whole);
    // Clips of 0.1 s or less, and ones whose end comes before their start, fall back to the whole
    // match. In a 60 s replay, 12 to 30 gives {12, 30}, while 30 to 12 gives {0, 60}. An unset end
    // point takes the replay's own.
    if (e > s + 0.1) {
        return {s, e};
    }
    return {0.0, whole};
}

std::uint32_t export_frame_count(std::uint32_t rate, double start, double end, float speed) {
    double widened = static_cast<double>(speed);
    // Written as a negation so that NaN is raised to the floor as well.
    if (!(widened >= static_cast<double>(mix_speed_floor))) {
        widened = static_cast<double>(mix_speed_floor);
    }
    // A slower replay needs more frames: 10 s at 30 fps and half speed is 30 * 10 / 0.5 = 600,
    // given a floor no higher than 0.5. Rounding up keeps a last partial frame.
    const double frames = std::ceil(static_cast<double>(rate) * (end - start) / widened);
    // Converting a double outside the integer's range is undefined, so it is clamped first, and
    // NaN becomes 0.
    const double clamped =
        std::clamp(std::isnan(frames) ? 0.0 : frames, 0.0,
                   static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    const auto total = static_cast<std::uint32_t>(clamped);
    return total == 0 ? 1 : total;
}

// The time is UTC, as no zone is applied, and has no colon, which file names can't hold on
// Windows. 90'000'000 ms is day 1 with 3600 s left over: "1970-01-02 0100".
std::string export_date_text(std::uint64_t unix_ms) {
    const std::uint64_t seconds = unix_ms / 1000;
    const auto days = static_cast<std::int64_t>(unix_ms / 86'400'000);
    const std::uint64_t in_day = seconds % 86'400;
    const CivilDate date = civil_from_days(days);
    return fmt::format("{}-{:02}-{:02} {:02}{:02}", date.year, date.month, date.day, in_day / 3600,
                       in_day % 3600 / 60);
}

std::string shortest_speed(float speed) {
    std::array<char, 64> digits{};
    // Without a precision, to_chars writes the fewest digits that read back as the same float, so
    // 0.1f gives 0.1.
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), speed);
    return error == std::errc{} ? std::string(digits.data(), end) : std::string("1");
}

std::string clean_file_name(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        cleaned.push_back(is_refused_in_file_names(static_cast<unsigned char>(c)) ? '_' : c);
    }
    // Windows drops trailing dots and spaces, so the name would differ from the one on disk. "A/B.
    // " becomes "A_B", and "..." ends up empty and turns into "Replay".
    while (!cleaned.empty() && (cleaned.back() == '.' || cleaned.back() == ' ')) {
        cleaned.pop_back();
    }
    if (cleaned.empty()) {
        return "Replay";
    }
    return cleaned;
}

std::string export_file_name(std::string_view arena, std::uint64_t unix_ms, double start,
                             bool vertical, float speed) {
    const double raised = std::max(start, 0.0);
    // The cap keeps the conversion within the integer's range. A start of 75.9 s gives 75, written
    // as 1m15s.
    const auto n = static_cast<std::uint64_t>(std::min(std::floor(raised), 1.0e15));
    std::string name = fmt::format("{} {} at {}m{:02}s", clean_file_name(arena),
                                   export_date_text(unix_ms), n / 60, n % 60);
    if (vertical) {
        name += " vertical";
    }
    if (std::abs(speed - 1.0f) > speed_epsilon) {
        name += fmt::format(" {}x", shortest_speed(speed));
    }
    return name;
}

// Tries `base.mp4`, then `base (2).mp4` up to `base (999).mp4`. It only finds a name and doesn't
// reserve it, so the answer holds just for the moment `taken` was asked.
std::optional<std::string> free_file_name(std::string_view base,
                                          const std::function<bool(const std::string&)>& taken) {
    std::string candidate = fmt::format("{}.mp4", base);
    if (!taken(candidate)) {
        return candidate;
    }
    for (int n = 2; n <= max_file_number; ++n) {
        candidate = fmt::format("{} ({}).mp4", base, n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> videos_folder() {
    if (std::optional<fs::path> videos = home_videos_folder()) {
        return videos;
    }
    return base::cache_dir();
}

std::string videos_hint(const fs::path& folder) {
    const std::optional<fs::path> videos = home_videos_folder();
    if (videos && folder == *videos / "Vornhall") {
        return "It goes in your Videos folder, under Vornhall.";
    }
    return fmt::format("It goes in {}.", folder.string());
}

std::optional<fs::path> videos_path(std::string_view file_name) {
    std::optional<fs::path> folder = videos_folder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / "Vornhall" / fs::path(std::string(file_name));
}

std::string export_summary(bool under_10_mb, FrameSize frame, std::uint32_t rate,
                           std::uint32_t total, float speed) {
    // Whole seconds, rounded down: 600 frames at 30 fps read 0:20, and 45 frames read 0:01. The
    // lower bound of 1 avoids dividing by a zero rate.
    const std::uint32_t seconds = total / std::max<std::uint32_t>(rate, 1);
    std::string summary =
        fmt::format("{} \u00b7 {}\u00d7{} \u00b7 {} fps \u00b7 {}:{:02}",
                    under_10_mb ? "MP4 under 10 MB" : "MP4", frame.width, frame.height, rate,
                    seconds / 60, seconds % 60);
    if (std::abs(speed - 1.0f) > speed_epsilon) {
        summary += fmt::format(" \u00b7 at {}\u00d7", shortest_speed(speed));
    }
    return summary;
}

glm::vec2 logical_window_size(const ui::UiSurface* surface) {
    if (surface == nullptr) {
        return {1280.0f, 720.0f};
    }
    const float scale = surface->scale_factor > 0.0f ? surface->scale_factor : 1.0f;
    // At least 1 px each way, because export_ui_scale divides by both.
    return glm::max(surface->size / scale, glm::vec2(1.0f));
}

// Landscape takes the smaller ratio so that the window's whole layout fits the frame: 1280 x 720
// into 1920 x 1080 is 1.5. Portrait ignores the window's size: 1080 / 840 is about 1.29.
float export_ui_scale(glm::vec2 logical, FrameSize frame, bool vertical) {
    const auto width = static_cast<float>(frame.width);
    const auto height = static_cast<float>(frame.height);
    if (vertical) {
        return width / vertical_layout_width;
    }
    return std::min(width / logical.x, height / logical.y);
}

// Fits the frame into a box that shrinks with the window but not below 120 px a side. In a 1280 x
// 720 window the box is 640 x 360, so 1920 x 1080 gets k = 1/3 and fills it, while 1080 x 1920
// gets k = 0.1875 and is shown at 202.5 x 360. The content width stays at 480 or more.
PreviewSize preview_size(glm::vec2 logical, FrameSize frame) {
    PreviewSize preview;
    preview.a = std::max(std::min(640.0f, logical.x - 80.0f), 120.0f);
    preview.b = std::max(std::min(360.0f, logical.y - 290.0f), 120.0f);
    const auto width = static_cast<float>(std::max<std::uint32_t>(frame.width, 1));
    const auto height = static_cast<float>(std::max<std::uint32_t>(frame.height, 1));
    const float k = std::min(preview.a / width, preview.b / height);
    preview.size = {width * k, height * k};
    preview.content_width = std::max(preview.size.x, 480.0f);
    return preview;
}

void start_export(ResMut<ExportChoice> choice, ResMut<Watching> watching,
                  ResMut<render::RenderWorld> images, Res<Content> content, ExportScreen screen,
                  MessageWriter<Toast> toasts, Commands cmds) {
    // Only the first world camera films the video. Without one, or without a recording, the start
    // is given up with no message.
    std::optional<Entity> camera;
    for (auto [e, drawn] : screen.cameras) {
        (void)drawn;
        camera = e;
        break;
    }
    if (!camera || !watching->recording) {
        return;
    }
    const ExportChoice& chosen = *choice;
    auto [frame, rate] = export_frame(chosen);
    // Replaces the size alone; rate and orientation still follow the choice.
    if (screen.test_frame && screen.test_frame->size) {
        frame = *screen.test_frame->size;
    }
    const bool vertical = chosen.size == vertical_size;
    const session::Recording& recording = *watching->recording;
    const auto [start, end] = export_span_of(chosen, session::replay_length(recording));
    const float speed = watching->speed;
    const std::uint32_t total = export_frame_count(rate, start, end, speed);

    const std::string base =
        export_file_name(arena_name(*content->pack, recording), recording.header.started_ms,
                         start, vertical, speed);
    // Each refusal comes before the image, the cameras or the resources are touched, so there is
    // nothing to undo and the export window stays open.
    const auto refuse = [&](std::string_view why) {
        const std::string text = fmt::format("Couldn't start the video: {}", why);
        log::warn(log_module, "video export: {}", text);
        toasts.write(Toast{text, 5.0f, ToastKind::Bad});
    };
    if (!videos_folder()) {
        refuse("there is no folder to save videos in");
        return;
    }
    const std::optional<std::string> file_name = free_file_name(base, is_taken);
    if (!file_name) {
        refuse("every file name for this video is taken");
        return;
    }
    const std::optional<fs::path> path = videos_path(*file_name);
    if (!path) {
        refuse("there is no folder to save videos in");
        return;
    }
    std::string display_name = path->filename().string();
    if (display_name.empty()) {
        display_name = *file_name;
    }
    std::error_code ignored;
    fs::create_directories(path->parent_path(), ignored);

    const render::Handle<render::Image> image =
        images->images.add(render::make_render_target_image(frame.width, frame.height));
    const float ui_scale = export_ui_scale(
        logical_window_size(screen.surface ? &screen.surface.get() : nullptr), frame, vertical);

    for (auto [e, drawn] : screen.cameras) {
        if (e == *camera) {
            drawn->target = image;
            break;
        }
    }
    // The world camera now draws into the image, so a second camera is needed to draw the progress
    // panel in the window.
    render::Camera window_view;
    window_view.kind = render::CameraKind::Ui2d;
    window_view.order = 50;
    window_view.target = render::WindowTarget{};
    const Entity window_camera =
        cmds.spawn(window_view, DespawnOnExit<InWorld>{InWorld{}}, Name{"export window camera"})
            .id();

    const PreviewSize preview =
        preview_size(logical_window_size(screen.surface ? &screen.surface.get() : nullptr), frame);
    spawn_progress(
        cmds, ProgressPanel{
                  display_name, export_summary(chosen.under_10_mb, frame, rate, total, speed),
                  videos_hint(path->parent_path()), image, preview.size, preview.content_width});

    Exporting exporting;
    video::VideoSettings settings;
    settings.format = video::VideoFormat::Mp4;
    settings.width = frame.width;
    settings.height = frame.height;
    settings.fps = rate;
    settings.frames = total;
    settings.sound = video::SoundSettings{mix_rate, 2};
    if (chosen.under_10_mb) {
        settings.target_bytes = under_10_mb_bytes;
    }
    exporting.request = std::pair{settings, *path};
    exporting.image = image;
    // These two must be read before `watching` is changed below, as end_export puts them back.
    exporting.saved_speed = watching->speed;
    exporting.saved_interface = watching->interface_shown;
    exporting.window_camera = window_camera;
    exporting.width = frame.width;
    exporting.height = frame.height;
    exporting.fps = rate;
    exporting.total = total;
    exporting.warm_up = export_warm_up;
    exporting.vertical = vertical;
    exporting.ui_scale = ui_scale;

    watching->interface_shown = chosen.hud;
    watching->paused = false;
    watching->jump_to = start;
    choice->open = false;
    log::info(log_module, "saving a video of {} frames to {}", total, display_name);

    // Holds the time step at zero until something sets another; end_export lifts it.
    cmds.queue([](World& world) { world.init_resource<TimeStep>().fixed = Duration{0}; });
    cmds.insert_resource(SavingVideo{});
    // NOTE: the window shows only the progress panel; drawing and presenting it at the
    // window's size for every video frame cost about a third of a 1080p export's time under a
    // software rasteriser, and waiting for the display held the next frame back.
    cmds.insert_resource(render::WindowRedrawInterval{export_window_redraw});
    // Its presence is what lets hide_replay_ui, aim_ui_at_export and drive_export run, so it goes
    // in last, after the panel and cameras have been queued.
    cmds.insert_resource(std::move(exporting));
}

}  // namespace vornhall::play::replay
