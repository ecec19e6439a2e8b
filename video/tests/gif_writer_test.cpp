/*
 * Records GIFs through VideoRecorder into a temporary folder and reads them back to check timing,
 * looping, colours and clean-up. Most tests go through write_gif, which pushes the same gradient
 * frame repeatedly, closes the recorder and joins its worker before opening the file. The failure
 * tests drive the recorder themselves and then look at what is left in the folder. A file may be
 * judged only after join or wait_for_video_workers, since it is written on another thread.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"
#include "video/tests/support/read_back.hpp"
#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {
namespace gif_writer_test {

using namespace std::chrono_literals;

VideoSettings gif_settings(std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
    return {.format = VideoFormat::Gif, .width = width, .height = height, .fps = fps};
}

// A horizontal hue sweep over a vertical brightness ramp: far more than 256 colours.
std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height,
                                   std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
            // The max keeps a one-pixel-wide picture from dividing by zero. At width 321 the last
            // column gives 255 × 320 / 320 = 255, so the sweep covers the full range.
            p[0] = static_cast<std::uint8_t>(255 * x / std::max(width - 1, 1u));
            p[1] = static_cast<std::uint8_t>(255 * y / std::max(height - 1, 1u));
            p[2] = static_cast<std::uint8_t>(255 - (p[0] + p[1]) / 2);
            p[3] = alpha;
        }
    }
    return rgba;
}

// Uses EXPECT throughout because a fatal ASSERT cannot be used in a function that returns a value.
// When the recorder cannot start, it returns empty contents and the caller's own checks fail on
// those.
test::GifContents write_gif(const VideoSettings& settings, const std::filesystem::path& path,
                            int frames, std::uint8_t alpha = 255) {
    auto recorder = VideoRecorder::start(settings, path);
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // recorder that started.
    EXPECT_TRUE(recorder.has_value()) << recorder.error().message();
    if (!recorder) {
        return {};
    }
    const std::vector<std::uint8_t> frame = gradient(settings.width, settings.height, alpha);
    for (int i = 0; i < frames; ++i) {
        EXPECT_TRUE(recorder->push_frame(frame).has_value());
    }
    // Sound sent to a GIF is dropped without a complaint.
    EXPECT_TRUE(recorder->push_sound(std::vector<float>(3)).has_value());
    // Joining waits for the worker's result, so the file is complete before read_gif opens it.
    const auto saved = std::move(*recorder).close().join();
    EXPECT_TRUE(saved.has_value()) << saved.error().message();
    return test::read_gif(path);
}

std::vector<int> delays(const test::GifContents& contents) {
    std::vector<int> result;
    for (const test::GifImage& image : contents.images) {
        result.push_back(image.delay);
    }
    return result;
}

struct TimingCase {
    std::uint32_t fps;
    int frames;
    std::vector<int> delays;
};

// Delays are hundredths of a second. At 30 fps the frame ends round to 3, 7, 10, 13, 17 and 20,
// whose differences are the first row. At 60 fps they round to 2, 3, 5, 7, 8 and 10, but the
// expected delays never go below 2. Frame 1 therefore runs on to 4, frame 2 would start at 3 and
// is skipped, and frame 3 makes up the time with a delay of 7 - 4 = 3.
TEST(GifWriter, DelaysFollowTheRoundedFrameTimes) {
    const TimingCase cases[] = {
        {30, 6, {3, 4, 3, 3, 4, 3}},
        // Frames 2 and 5 start before the time already written and are skipped.
        {60, 6, {2, 2, 3, 2}},
        {1, 3, {100, 100, 100}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.fps);
        vornhall::test::TempDir dir;
        const test::GifContents contents =
            write_gif(gif_settings(8, 8, c.fps), dir / "timing.gif", c.frames);
        ASSERT_EQ(contents.error, "");
        EXPECT_EQ(delays(contents), c.delays);
    }
}

TEST(GifWriter, AtTwoHundredFortyFpsAboutOneFrameInFiveIsKept) {
    vornhall::test::TempDir dir;
    const test::GifContents contents = write_gif(gif_settings(8, 8, 240), dir / "fast.gif", 240);
    ASSERT_EQ(contents.error, "");
    // 240 frames last one second, or 100 hundredths, so images of 2 hundredths each can number
    // about 50 at most; the tolerance accepts 45 to 51.
    EXPECT_NEAR(static_cast<double>(contents.images.size()), 48.0, 3.0);
    for (int delay : delays(contents)) {
        EXPECT_EQ(delay, 2);
    }
}

TEST(GifWriter, LoopsForeverWithOpaqueFramesOfAtMost256Colours) {
    vornhall::test::TempDir dir;
    const std::uint32_t width = 321;
    const std::uint32_t height = 181;
    // The frames are written with alpha 128, yet compared by colour with an opaque source: alpha
    // must neither tint the picture nor mark pixels as transparent. The odd size must also
    // survive, unlike in an MP4.
    const test::GifContents contents =
        write_gif(gif_settings(width, height, 10), dir / "loop.gif", 2, 128);
    ASSERT_EQ(contents.error, "");
    EXPECT_EQ(contents.width, 321);
    EXPECT_EQ(contents.height, 181);
    EXPECT_FALSE(contents.has_global_palette);
    // Zero is the GIF loop count for repeating without end.
    EXPECT_EQ(contents.loop_count, 0);
    ASSERT_EQ(contents.images.size(), 2u);
    const std::vector<std::uint8_t> source = gradient(width, height);
    for (const test::GifImage& image : contents.images) {
        EXPECT_FALSE(image.has_transparency);
        EXPECT_LE(image.colors, 256);
        double error = 0.0;
        for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
            for (int c = 0; c < 3; ++c) {
                // The image read back has 3 bytes a pixel and the source has 4, hence the two
                // different steps.
                error += std::abs(int{image.rgb[3 * p + c]} - int{source[4 * p + c]});
            }
        }
        // 256 colours spread over this gradient leave about 4 levels a channel at best.
        EXPECT_LT(error / (width * height * 3.0), 6.0);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"loop.gif"});
}

TEST(GifWriter, TinyAndFlatFramesStillEncode) {
    vornhall::test::TempDir dir;
    auto recorder = VideoRecorder::start(gif_settings(1, 1, 30), dir / "dot.gif");
    ASSERT_TRUE(recorder.has_value());
    // Alpha is 0 here, and the colour must still come through.
    ASSERT_TRUE(recorder->push_frame(std::vector<std::uint8_t>{10, 200, 30, 0}).has_value());
    ASSERT_TRUE(std::move(*recorder).close().join().has_value());
    const test::GifContents contents = test::read_gif(dir / "dot.gif");
    ASSERT_EQ(contents.images.size(), 1u);
    EXPECT_NEAR(contents.images[0].rgb[0], 10, 2);
    EXPECT_NEAR(contents.images[0].rgb[1], 200, 2);
    EXPECT_NEAR(contents.images[0].rgb[2], 30, 2);
}

TEST(GifWriter, TooWideFailsAtSetUpLeavingNoFile) {
    vornhall::test::TempDir dir;
    const auto started = VideoRecorder::start(gif_settings(65536, 1, 30), dir / "wide.gif");
    ASSERT_FALSE(started.has_value());
    // The wording differs from the one check_settings gives for a side that is too large, so this
    // pins the text that start itself reports.
    EXPECT_EQ(started.error(), VideoError::bad_settings("a GIF is at most 65535 pixels a side"));
    EXPECT_TRUE(dir.entries().empty());
}

TEST(GifWriter, WriteFailureAndCancelLeaveNoFile) {
    vornhall::test::TempDir dir;
    detail::WorkerHooks hooks;
    hooks.fail_writes_after = 20000;
    const VideoSettings settings = gif_settings(64, 64, 30);
    auto recorder = detail::RecorderAccess::start(settings, dir / "full.gif", hooks);
    ASSERT_TRUE(recorder.has_value());
    const std::vector<std::uint8_t> frame = gradient(64, 64);
    std::optional<VideoError> error;
    // Writing happens behind the pushes, so the error may come back from a later push or not until
    // join. Either is accepted.
    for (int i = 0; i < 60 && !error; ++i) {
        if (auto pushed = recorder->push_frame(frame); !pushed) {
            error = pushed.error();
        }
    }
    const auto joined = std::move(*recorder).close().join();
    // An error is handed out once, as the recorder tests show, so join's result matters only when
    // no push returned it.
    if (!error) {
        ASSERT_FALSE(joined.has_value());
        error = joined.error();
    }
    EXPECT_EQ(*error, VideoError::io_errno(ENOSPC));
    EXPECT_TRUE(dir.entries().empty());

    {
        // Leaving the block without close() cancels the recording, and the frame already pushed
        // must not end up in a file.
        auto dropped = VideoRecorder::start(settings, dir / "dropped.gif");
        ASSERT_TRUE(dropped.has_value());
        ASSERT_TRUE(dropped->push_frame(frame).has_value());
    }
    // The worker can outlive the recorder, so the folder is checked only after it has ended.
    ASSERT_TRUE(wait_for_video_workers(30s));
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace gif_writer_test
}  // namespace
}  // namespace vornhall::video
