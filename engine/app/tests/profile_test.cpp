/*
 * Checks the frame profiler's arithmetic against a clock that moves only when a system moves it,
 * which makes the timings exact. A helper app runs systems of known cost in two schedules and
 * collects each report the profiler hands out at the end of a time window. The tests then compare
 * frame, schedule, system and pass figures, the windows' boundaries and the formatted table.
 * Declared waiting time is kept out of the work figures and reported separately.
 */
#include "engine/app/profile.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

// The clock counts nanoseconds, so this is one millisecond of it.
constexpr std::int64_t ms = 1'000'000;

/// The profiler's clock in tests: moves only when a system moves it.
struct FakeClock {
    std::int64_t now = 0;
};

// Global because the timed systems are plain functions and the profiler's clock lambda captures
// nothing. It is shared between tests, so `ProfiledApp` sets it back to zero.
FakeClock fake_clock;

void spend_three_ms() { fake_clock.now += 3 * ms; }
void spend_five_ms() { fake_clock.now += 5 * ms; }
void spend_one_ms_then_wait_four(ResMut<FrameProfiler> profiler) {
    // The clock moves by 5 ms, of which 4 are declared as waiting, so the profiler charges this
    // system 1 ms of work.
    fake_clock.now += 5 * ms;
    profiler->add_wait(4 * ms);
}

// The result points into `rows` and is valid only while that vector is alive and unchanged; null
// means no row has that name.
const ProfileRow* find_row(const std::vector<ProfileRow>& rows, const std::string& name) {
    for (const ProfileRow& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

struct ProfiledApp {
    App app;
    std::vector<ProfileReport> windows;

    explicit ProfiledApp(double window_seconds) {
        fake_clock.now = 0;
        FrameProfiler::Options options;
        options.window_seconds = window_seconds;
        options.clock = [] { return fake_clock.now; };
        // Captures `this`, so the object must stay where it was constructed for as long as the app
        // can report a window.
        options.on_window = [this](const ProfileReport& report) { windows.push_back(report); };
        app.insert_resource(FrameProfiler(std::move(options)));
        app.add_systems(Update, chain(spend_three_ms, spend_one_ms_then_wait_four))
            .add_systems(Last, spend_five_ms);
    }
};

TEST(FrameProfile, AFramesSystemsAddUpToItsSchedulesAndItsSchedulesToTheFrame) {
    // Four frames take 52 ms of clock, far less than the 60 s window, so `report()` still covers
    // all of them.
    ProfiledApp p(60.0);
    for (int frame = 0; frame < 4; ++frame) {
        p.app.update();
    }
    const ProfileReport report = p.app.world().resource<FrameProfiler>().report();
    EXPECT_EQ(report.frames, 4u);
    // Work: 3 + 1 ms in Update (4 ms of the second system were a wait), 5 ms in Last.
    EXPECT_DOUBLE_EQ(report.frame_median_ms, 9.0);
    EXPECT_DOUBLE_EQ(report.frame_mean_ms, 9.0);
    EXPECT_DOUBLE_EQ(report.frame_p95_ms, 9.0);
    EXPECT_DOUBLE_EQ(report.wait_ms_per_frame, 4.0);

    const ProfileRow* update = find_row(report.schedules, "Update");
    const ProfileRow* last = find_row(report.schedules, "Last");
    ASSERT_NE(update, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(update->ms_per_frame, 4.0);
    EXPECT_DOUBLE_EQ(last->ms_per_frame, 5.0);
    EXPECT_EQ(update->runs, 4u);
    double schedules = 0.0;
    for (const ProfileRow& row : report.schedules) {
        schedules += row.ms_per_frame;
    }
    // 4 ms in Update and 5 ms in Last make up the 9 ms frame; time missed in a schedule would
    // break the equality.
    EXPECT_DOUBLE_EQ(schedules, report.frame_median_ms) << "every schedule of the frame is seen";

    ASSERT_EQ(report.systems.size(), 3u);
    EXPECT_EQ(report.systems[0].name, "spend_five_ms (Last)") << "largest first";
    EXPECT_DOUBLE_EQ(report.systems[0].ms_per_frame, 5.0);
    const ProfileRow* three = find_row(report.systems, "spend_three_ms (Update)");
    const ProfileRow* waiting = find_row(report.systems, "spend_one_ms_then_wait_four (Update)");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_DOUBLE_EQ(three->ms_per_frame + waiting->ms_per_frame, update->ms_per_frame);
    // The wait is taken off the maximum too, which would otherwise be 5 ms.
    EXPECT_DOUBLE_EQ(waiting->max_ms, 1.0);
}

TEST(FrameProfile, EachWindowIsReportedOnceAndTheRestAtTheEndOfTheRun) {
    // A frame lasts 13 ms of clock (9 of work, 4 waited); a window of 0.05 s ends after the
    // fourth frame (52 ms).
    ProfiledApp p(0.05);
    for (int frame = 0; frame < 6; ++frame) {
        p.app.update();
    }
    ASSERT_EQ(p.windows.size(), 1u);
    EXPECT_EQ(p.windows[0].frames, 4u);
    EXPECT_NEAR(p.windows[0].seconds, 0.052, 1e-9);
    // `run()` makes one more frame before it sees the exit. With the two frames left over from the
    // six, the last window holds 3 frames, or 39 ms, and is reported although it is not full.
    p.app.add_systems(Last, [](MessageWriter<AppExit> exit) { exit.write(AppExit::success()); });
    EXPECT_EQ(p.app.run(), 0);
    ASSERT_EQ(p.windows.size(), 2u) << "the run's end reports the window it was in";
    EXPECT_EQ(p.windows[1].frames, 3u);
}

TEST(FrameProfile, PassesAreSummedByNameAndTheTableNamesTheTopRows) {
    ProfiledApp p(60.0);
    p.app.update();
    FrameProfiler& profiler = p.app.world().resource<FrameProfiler>();
    profiler.add_pass({"scene of camera 0", 2 * ms, 3 * ms, 40, 1200, 400, 2048});
    // The GPU time of -1 stands for no measurement and is left out of the average as well as the
    // sum: 2 ms over one pass stays 2 ms. CPU time and counts are averaged over both frames, so 40
    // + 20 draws give 30.
    profiler.add_pass({"scene of camera 0", -1, 1 * ms, 20, 600, 200, 0});
    profiler.add_pass({"interface", 1 * ms, ms / 2, 3, 6, 10, 512});
    p.app.update();
    const ProfileReport report = profiler.report();
    ASSERT_EQ(report.passes.size(), 2u);
    const ProfileRow& scene = report.passes[0];
    EXPECT_EQ(scene.name, "scene of camera 0");
    EXPECT_DOUBLE_EQ(scene.ms_per_frame, 2.0) << "4 ms of CPU over two frames";
    EXPECT_DOUBLE_EQ(scene.gpu_ms_per_frame, 2.0) << "the GPU time of the pass that has one";
    EXPECT_DOUBLE_EQ(scene.draws, 30.0);
    EXPECT_DOUBLE_EQ(scene.triangles, 900.0);

    // The limit of 2 applies to the system rows; three systems ran, so the cheapest is dropped.
    const std::vector<std::string> lines = format_profile(report, 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("2 frames"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("median 9.00 ms"), std::string::npos) << lines[0];
    std::size_t system_lines = 0;
    bool has_scene = false;
    for (const std::string& line : lines) {
        system_lines += line.starts_with("system ") ? 1 : 0;
        has_scene = has_scene || line.starts_with("pass scene of camera 0: cpu 2.000 ms");
    }
    EXPECT_EQ(system_lines, 2u) << "only the top rows";
    EXPECT_TRUE(has_scene);
}

TEST(FrameProfile, NothingIsTimedWithoutTheResource) {
    App app;
    int runs = 0;
    app.add_systems(Update, [&runs] { ++runs; });
    app.update();
    EXPECT_EQ(runs, 1);
    // `get_resource` returns null for an absent resource, which shows that the app does not add a
    // profiler by itself.
    EXPECT_EQ(app.world().get_resource<FrameProfiler>(), nullptr);
}

}  // namespace
}  // namespace vornhall::ecs
