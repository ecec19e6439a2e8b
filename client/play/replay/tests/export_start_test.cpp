// Starting an export: the frame, span, length, texts and file name of a video, the videos
// folder, the interface scale and preview, and what Save changes in the app.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace fs = std::filesystem;

/// 16:56:30 UTC on 16 December 2026, in milliseconds since the Unix epoch.
constexpr std::uint64_t recorded_ms = 1'797'440'190'000;

// Creates the parent first, since an ofstream makes no folders and VideoHome creates "Videos" but
// not "Vornhall" inside it. The word written lets a test tell later whether the file was
// overwritten.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "taken";
}

TEST(ExportStart, LengthTextsAndNameFollowTheSpanAndTheSpeed) {
    struct Case {
        float speed;
        std::uint32_t total;
        std::string summary;
        std::string name;
    };
    // Frames are span × fps / speed: 65.5 × 60 = 3930, twice that at half speed, half at double.
    // The length shown is the video's own, rounded down: 1965 / 60 = 32.75 s reads 0:32. Normal
    // speed adds no suffix to either text.
    for (const Case& c :
         {Case{1.0f, 3930, "MP4 \u00b7 1920\u00d71080 \u00b7 60 fps \u00b7 1:05",
               "Divodod Ivud 2026-12-16 1656 at 0m00s"},
          Case{0.5f, 7860,
               "MP4 \u00b7 1920\u00d71080 \u00b7 60 fps \u00b7 2:11 \u00b7 at 0.5\u00d7",
               "Divodod Ivud 2026-12-16 1656 at 0m00s 0.5x"},
          Case{2.0f, 1965, "MP4 \u00b7 1920\u00d71080 \u00b7 60 fps \u00b7 0:32 \u00b7 at 2\u00d7",
               "Divodod Ivud 2026-12-16 1656 at 0m00s 2x"}}) {
        SCOPED_TRACE(c.speed);
        const std::uint32_t total = export_frame_count(60, 0.0, 65.5, c.speed);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(export_summary(false, FrameSize{1920, 1080}, 60, total, c.speed), c.summary);
        EXPECT_EQ(export_file_name("Divodod Ivud", recorded_ms, 0.0, false, c.speed), c.name);
    }
    // The start time loses its fraction: 125.7 s is 2 minutes and 5.7 seconds, written 2m05s. The
    // vertical mark comes before the speed.
    EXPECT_EQ(export_file_name("Divodod Ivud", recorded_ms, 125.7, true, 0.5f),
              "Divodod Ivud 2026-12-16 1656 at 2m05s vertical 0.5x");
    EXPECT_EQ(
        export_summary(true, FrameSize{1080, 1920}, 30, 300, 0.25f),
        "MP4 under 10 MB \u00b7 1080\u00d71920 \u00b7 30 fps \u00b7 0:10 \u00b7 at 0.25\u00d7");
    EXPECT_EQ(export_date_text(0), "1970-01-01 0000");
    // The leap day of a year divisible by 400, which a plain "centuries aren't leap years" rule
    // would miss.
    EXPECT_EQ(export_date_text(951'782'400'000), "2000-02-29 0000");
    // A span shorter than a frame still makes one frame; an absurd one stays countable.
    EXPECT_EQ(export_frame_count(30, 5.0, 5.0, 1.0f), 1u);
    // Speed 0 and a huge span would overflow the count, so it stops at the largest 32-bit value.
    EXPECT_EQ(export_frame_count(60, 0.0, 1.0e12, 0.0f), 4'294'967'295u);
}

TEST(ExportStart, TheClipFallsBackToTheWholeMatchUnlessItIsUsable) {
    struct Case {
        std::optional<double> start;
        std::optional<double> end;
        std::uint8_t span;
        double from;
        double to;
    };
    // A missing start becomes 0, and a missing end or one past the match becomes 65.5. A clip of
    // 0.05 s or one that ends before it starts is dropped for the whole match, and span
    // whole_match ignores a clip that is set.
    for (const Case& c : {Case{20.0, std::nullopt, export_span::clip, 20.0, 65.5},
                          Case{std::nullopt, 30.0, export_span::clip, 0.0, 30.0},
                          Case{10.0, 500.0, export_span::clip, 10.0, 65.5},
                          Case{30.0, 30.05, export_span::clip, 0.0, 65.5},
                          Case{40.0, 20.0, export_span::clip, 0.0, 65.5},
                          Case{10.0, 20.0, export_span::whole_match, 0.0, 65.5}}) {
        ExportChoice choice;
        choice.clip_start = c.start;
        choice.clip_end = c.end;
        choice.span = c.span;
        // In the failure message -1 stands for an unset end of the clip.
        EXPECT_EQ(export_span_of(choice, 65.5), (std::pair{c.from, c.to}))
            << c.start.value_or(-1) << ".." << c.end.value_or(-1);
    }
}

TEST(ExportStart, UnderTenMegabytesForcesFullHdAtThirtyFramesKeepingPortrait) {
    ExportChoice choice;
    choice.under_10_mb = true;
    choice.fps = 60;
    choice.size = 2;
    EXPECT_EQ(export_frame(choice), (std::pair{FrameSize{1920, 1080}, 30u}));
    choice.size = vertical_size;
    EXPECT_EQ(export_frame(choice), (std::pair{FrameSize{1080, 1920}, 30u}));
    // With the limit lifted the chosen 60 frames come back, so the limit overrides the result and
    // leaves the choice as it was.
    choice.under_10_mb = false;
    EXPECT_EQ(export_frame(choice), (std::pair{FrameSize{1080, 1920}, 60u}));
    choice.size = 1;
    EXPECT_EQ(export_frame(choice), (std::pair{FrameSize{2560, 1440}, 60u}));
}

TEST(ExportStart, FileNamesAreNumberedNeverReusedAndCleaned) {
    // Numbering starts at 2, so with the plain name and (2) taken the next free one is (3).
    std::set<std::string> taken{"Base.mp4", "Base (2).mp4"};
    const auto is_taken = [&](const std::string& name) { return taken.contains(name); };
    EXPECT_EQ(free_file_name("Base", is_taken), "Base (3).mp4");
    EXPECT_EQ(free_file_name("Other", is_taken), "Other.mp4");
    // When every name is reported taken the search ends with no name instead of running on.
    EXPECT_EQ(free_file_name("Base", [](const std::string&) { return true; }), std::nullopt);

    // Separators, reserved characters and control characters each become one underscore, so the
    // six in the "what" case give six. Dots inside a name stay, trailing dots and spaces go, and a
    // name with nothing left becomes "Replay".
    for (const auto& [given, cleaned] :
         std::vector<std::pair<std::string, std::string>>{
             {"Ring/../of Blood", "Ring_.._of Blood"},
             {"C:\\Windows", "C__Windows"},
             {"tab\there", "tab_here"},
             {"what?*<>|\"", "what______"},
             {"..", "Replay"},
             {"Arena. ", "Arena"},
             {"", "Replay"}}) {
        EXPECT_EQ(clean_file_name(given), cleaned) << given;
    }
    // filename() returns what follows the last separator, so equality shows that no separator
    // remained and the name is a single entry in its folder.
    const std::string name = export_file_name("../../etc/passwd", recorded_ms, 0.0, false, 1.0f);
    EXPECT_EQ(fs::path(name).filename().string(), name);
}

TEST(ExportStart, AStartRemovesTheTemporariesOfExportsThatWereKilled) {
    // remove_stale_exports takes no folder; it finds it through HOME, which this object points at
    // a temporary one.
    VideoHome home;
    const fs::path stale = home.folder() / ".Arena 1.mp4.Ab3dEf.partial";
    const fs::path writing = home.folder() / ".Arena 2.mp4.Zx9YwV.partial";
    const fs::path video = home.folder() / "Arena 1.mp4";
    // Old, hidden and ending in ".partial" like a stale temporary, but without the ".mp4" part in
    // its name.
    const fs::path other = home.folder() / ".notes.partial";
    for (const fs::path& file : {stale, writing, video, other}) {
        touch(file);
    }
    // Age and name both have to match: "writing" keeps its fresh time, while the finished video
    // and the notes are aged as well, so only their names can save them.
    const fs::file_time_type long_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const fs::path& file : {stale, video, other}) {
        fs::last_write_time(file, long_ago);
    }
    ecs::LogCapture log;
    remove_stale_exports();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(writing)) << "one being written now stays";
    EXPECT_TRUE(fs::exists(video));
    EXPECT_TRUE(fs::exists(other)) << "not a video's temporary";
    EXPECT_EQ(log.count("left by an export that didn't finish"), 1);
}

TEST(ExportStart, TheVideosFolderIsTheHomesVideosElseTheCacheFolderElseNone) {
    ::vornhall::test::ScopedEnvironment environment{"USERPROFILE", "HOME", "LOCALAPPDATA",
                                                    "XDG_CACHE_HOME"};
    ::vornhall::test::TempDir root;
    const fs::path profile = root.path() / "profile";
    const fs::path home = root.path() / "home";
    const fs::path cache = root.path() / "cache";
    fs::create_directories(profile / "Videos");
    fs::create_directories(home / "Videos");
    fs::create_directories(home / "Bare");
    struct Case {
        std::optional<fs::path> userprofile;
        std::optional<fs::path> home_dir;
        bool cache_set;
        std::optional<fs::path> expected;
    };
    for (const Case& c : {
             // The first home variable that is set decides alone: USERPROFILE without a "Videos"
             // folder leads to the cache folder even though HOME has one. With no cache folder
             // either there is no answer, and a relative path isn't accepted as a home.
             Case{profile, home, true, profile / "Videos"},
             Case{std::nullopt, home, true, home / "Videos"},
             Case{home / "Bare", home, true, cache / "vornhall"},
             Case{std::nullopt, home / "Bare", true, cache / "vornhall"},
             Case{std::nullopt, std::nullopt, true, cache / "vornhall"},
             Case{std::nullopt, std::nullopt, false, std::nullopt},
             Case{fs::path("relative"), std::nullopt, false, std::nullopt},
         }) {
        // Variables set for the case before would carry over, so each case starts from none.
        // LOCALAPPDATA stays unset throughout, which leaves XDG_CACHE_HOME as the one cache
        // variable tried.
        unsetenv("USERPROFILE");
        unsetenv("HOME");
        unsetenv("LOCALAPPDATA");
        unsetenv("XDG_CACHE_HOME");
        if (c.userprofile) {
            setenv("USERPROFILE", c.userprofile->c_str(), 1);
        }
        if (c.home_dir) {
            setenv("HOME", c.home_dir->c_str(), 1);
        }
        if (c.cache_set) {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        }
        SCOPED_TRACE(c.expected.value_or("none").string());
        EXPECT_EQ(videos_folder(), c.expected);
        if (c.expected) {
            EXPECT_EQ(videos_path("a.mp4"), *c.expected / "Vornhall" / "a.mp4");
            const fs::path folder = *c.expected / "Vornhall";
            // The friendly wording depends on the parent being called "Videos"; a cache folder is
            // spelled out in full.
            EXPECT_EQ(videos_hint(folder),
                      c.expected->filename() == "Videos"
                          ? std::string("It goes in your Videos folder, under Vornhall.")
                          : fmt::format("It goes in {}.", folder.string()));
        } else {
            EXPECT_EQ(videos_path("a.mp4"), std::nullopt);
        }
    }
}

TEST(ExportStart, InterfaceScaleAndPreviewFollowTheWindowAndTheFrame) {
    // The logical size is the surface divided by its scale: 1920 / 1.25 = 1536 and 1080 / 1.25 =
    // 864. Without a surface 1280 × 720 is assumed.
    const ui::UiSurface scaled{glm::vec2(1920.0f, 1080.0f), 1.25f};
    EXPECT_EQ(logical_window_size(&scaled), glm::vec2(1536.0f, 864.0f));
    EXPECT_EQ(logical_window_size(nullptr), glm::vec2(1280.0f, 720.0f));
    // The scale is frame size over window size, 3840 / 1920 = 2, so the interface fills the video
    // as it fills the window. The portrait result below is 1080 / 840, not 1080 / 640, so a small
    // window doesn't enlarge it without bound.
    EXPECT_FLOAT_EQ(export_ui_scale({1920.0f, 1080.0f}, FrameSize{3840, 2160}, false), 2.0f);
    EXPECT_FLOAT_EQ(export_ui_scale({1536.0f, 864.0f}, FrameSize{1920, 1080}, false), 1.25f);
    EXPECT_FLOAT_EQ(export_ui_scale({640.0f, 480.0f}, FrameSize{1080, 1920}, true), 1.2857143f);

    const PreviewSize landscape = preview_size({1280.0f, 720.0f}, FrameSize{1920, 1080});
    EXPECT_EQ(landscape.size, glm::vec2(640.0f, 360.0f));
    EXPECT_EQ(landscape.content_width, 640.0f);
    // The portrait preview keeps the landscape one's height, and 360 × 1080 / 1920 = 202.5 gives
    // its width. content_width doesn't shrink with it but stays at 480.
    const PreviewSize portrait = preview_size({1280.0f, 720.0f}, FrameSize{1080, 1920});
    EXPECT_FLOAT_EQ(portrait.size.x, 202.5f);
    EXPECT_FLOAT_EQ(portrait.size.y, 360.0f);
    EXPECT_EQ(portrait.content_width, 480.0f);
    const PreviewSize tiny = preview_size({300.0f, 300.0f}, FrameSize{1920, 1080});
    EXPECT_EQ(tiny.a, 220.0f);
    EXPECT_EQ(tiny.b, 120.0f);
}

TEST(ExportStart, WithoutAWorldCameraSaveChangesNothing) {
    ExportApp app(60.0, false);
    app.ui.choice().open = true;
    app.ui.step();
    // A copy, since choice() returns a reference to the live value that Save could change.
    const ExportChoice before = app.ui.choice();
    app.save();
    app.ui.step();
    EXPECT_EQ(app.ui.choice(), before);
    EXPECT_EQ(app.exporting(), nullptr);
    EXPECT_FALSE(app.world().has_resource<SavingVideo>());
    EXPECT_NE(app.ui.only<ExportWindow>(), ecs::Entity::null());
    // VideoHome doesn't create this folder, so its absence shows that Save gave up before touching
    // the disk.
    EXPECT_FALSE(fs::exists(app.home.folder()));
}

TEST(ExportStart, SaveTurnsTheChoicesIntoARunningExport) {
    // No fixed test frame here, so that size and rate come from the choice: the limit of 10 MB
    // turns size 2 into 1920 × 1080 at 30.
    ExportApp app(65.5, true, std::nullopt);
    Watching& watching = app.ui.watching();
    watching.interface_shown = true;
    watching.paused = true;
    watching.speed = 0.5f;
    ExportChoice& choice = app.ui.choice();
    choice.open = true;
    choice.hud = false;
    choice.span = export_span::clip;
    choice.clip_start = 20.0;
    choice.under_10_mb = true;
    choice.size = 2;
    app.ui.step();
    // No frame runs between Save and the checks up to the next step, so they see what start_export
    // itself left behind.
    app.save();

    const Exporting* exporting = app.exporting();
    ASSERT_NE(exporting, nullptr);
    EXPECT_EQ(exporting->width, 1920u);
    EXPECT_EQ(exporting->height, 1080u);
    EXPECT_EQ(exporting->fps, 30u);
    // The clip runs from 20.0 to the match's end: 45.5 s × 30 / 0.5 = 2730 frames.
    EXPECT_EQ(exporting->total, export_frame_count(30, 20.0, 65.5, 0.5f));
    // The speed and the interface's visibility are stored before Save changes the view, so that an
    // ending can put them back.
    EXPECT_EQ(exporting->saved_speed, 0.5f);
    EXPECT_TRUE(exporting->saved_interface);
    EXPECT_FALSE(exporting->vertical);
    EXPECT_FLOAT_EQ(exporting->ui_scale, 1.5f);
    ASSERT_TRUE(exporting->request.has_value());
    const video::VideoSettings& settings = exporting->request->first;
    // Decimal megabytes: 10 × 1,000,000 bytes.
    EXPECT_EQ(settings.target_bytes, std::optional<std::uint64_t>(10'000'000));
    ASSERT_TRUE(settings.sound.has_value());
    EXPECT_EQ(settings.sound->sample_rate, 48000u);
    EXPECT_EQ(settings.sound->channels, 2u);
    EXPECT_EQ(settings.frames, exporting->total);
    const std::string arena = scripted::builtin_pack()->maps[1].name;
    EXPECT_EQ(exporting->request->second.parent_path(), app.home.folder());
    EXPECT_TRUE(exporting->request->second.filename().string().starts_with(arena + " "));
    EXPECT_TRUE(exporting->request->second.filename().string().ends_with(" at 0m20s 0.5x.mp4"));
    EXPECT_TRUE(fs::is_directory(app.home.folder()));

    EXPECT_FALSE(watching.interface_shown);
    EXPECT_FALSE(watching.paused);
    EXPECT_EQ(watching.jump_to, std::optional<double>(20.0));
    EXPECT_FALSE(choice.open);
    EXPECT_TRUE(app.world().has_resource<SavingVideo>());
    // A fixed step of zero holds game time still. That differs from no fixed step, which is the
    // normal state expect_restored asks for.
    EXPECT_EQ(app.time_step(), std::optional<std::chrono::nanoseconds>(0));
    for (const render::Camera& camera :
         app.world().query<const render::Camera&, ecs::With<WorldCamera>>()) {
        const auto* target = std::get_if<render::Handle<render::Image>>(&camera.target);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(*target, exporting->image);
    }
    const render::Image* image =
        app.world().resource<render::RenderWorld>().images.get(exporting->image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1920u);
    // The world cameras now draw into the image, so a camera of its own serves the window during
    // the export.
    EXPECT_TRUE(app.world().is_alive(exporting->window_camera));
    EXPECT_EQ(app.world().get<render::Camera>(exporting->window_camera)->order, 50);
    // The window is gone in the next frame; the panel says what is saved.
    app.ui.step();
    EXPECT_EQ(app.ui.only<ExportWindow>(), ecs::Entity::null());
    EXPECT_NE(app.ui.only<ProgressRoot>(), ecs::Entity::null());
}

TEST(ExportStart, SaveIsRefusedRatherThanOverwritingOrWritingNowhere) {
    {
        ExportApp app;
        // An arena the content doesn't have names the file "Replay".
        auto recording = std::make_shared<session::Recording>(*app.ui.watching().recording);
        // Changes a copy of the recording and then swaps it in, leaving the shared one as it was.
        recording->header.zizor.value = 200;
        recording->header.started_ms = recorded_ms;
        app.ui.watching().recording = recording;
        // Has to equal the name Save will build, hence the fixed date above, the start at 0 and
        // normal speed without a suffix.
        const std::string base = "Replay 2026-12-16 1656 at 0m00s";
        touch(app.home.folder() / (base + ".mp4"));
        // Together with the plain name this takes all 999 candidates; a single gap would let the
        // export start under that name.
        for (int n = 2; n <= 999; ++n) {
            touch(app.home.folder() / fmt::format("{} ({}).mp4", base, n));
        }
        app.ui.choice().open = true;
        app.save();
        // The toast is collected in Update, so it can be read after this frame at the earliest.
        app.ui.step();
        EXPECT_EQ(app.exporting(), nullptr);
        ASSERT_FALSE(app.toasts().empty());
        EXPECT_EQ(app.toasts().back().text,
                  "Couldn't start the video: every file name for this video is taken");
        EXPECT_EQ(app.toasts().back().kind, ToastKind::Bad);
        std::ifstream plain(app.home.folder() / (base + ".mp4"));
        std::string kept;
        plain >> kept;
        EXPECT_EQ(kept, "taken");
        EXPECT_TRUE(app.ui.choice().open);
    }
    {
        ExportApp app;
        // Comes after the app is built, because VideoHome sets HOME in its constructor. The other
        // variables are already unset, so videos_folder has nothing left to try.
        unsetenv("HOME");
        app.save();
        app.ui.step();
        EXPECT_EQ(app.exporting(), nullptr);
        // ASSERT rather than EXPECT, since back() on an empty list is undefined.
        ASSERT_FALSE(app.toasts().empty());
        EXPECT_EQ(app.toasts().back().text,
                  "Couldn't start the video: there is no folder to save videos in");
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
