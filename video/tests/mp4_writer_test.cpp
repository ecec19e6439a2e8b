/*
 * Records MP4s and reads them back to check the streams, key frames, colours, sound length, error
 * reports and what is left on disk. write_video is the usual path: it pushes numbered quadrant
 * frames with a matching share of a 440 Hz tone, then closes the recorder and joins the worker.
 * WorkerHooks inject failures that are hard to cause for real, and LogCapture shows what was
 * logged on the way. Folder listings confirm that a finished recording leaves one file and a
 * failed or dropped one leaves none.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/core/log.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "video/tests/support/read_back.hpp"
#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {
namespace mp4_writer_test {

using namespace std::chrono_literals;

constexpr int high_profile = 100;

VideoSettings mp4_settings(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                           bool has_sound = true) {
    VideoSettings settings{
        .format = VideoFormat::Mp4, .width = width, .height = height, .fps = fps};
    if (has_sound) {
        // tone() divides by a fixed 48000, so another rate here would move the tone away from 440
        // Hz.
        settings.sound = SoundSettings{.sample_rate = 48000, .channels = 2};
    }
    return settings;
}

// A frame whose four quadrants are red, green, blue and white; the pixels of an odd last
// column and row are magenta.
std::vector<std::uint8_t> quadrant_frame(std::uint32_t width, std::uint32_t height,
                                         std::uint8_t shade = 0) {
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = &rgba[(std::size_t{y} * width + x) * 4];
            // Halving rounds down: in a 65-wide frame the right half starts at column 32 and
            // column 64 is the magenta edge, leaving two halves of 32 columns.
            const bool is_right = x >= width / 2;
            const bool is_bottom = y >= height / 2;
            std::array<std::uint8_t, 3> color{};
            // Tested before the quadrants so that the edge wins over them. Even sizes have no such
            // edge.
            if ((width % 2 == 1 && x == width - 1) || (height % 2 == 1 && y == height - 1)) {
                color = {255, 0, 255};
            } else if (!is_right && !is_bottom) {
                color = {220, 20, 20};
            } else if (is_right && !is_bottom) {
                color = {20, 220, 20};
            } else if (!is_right) {
                color = {20, 20, 220};
            } else {
                color = {235, 235, 235};
            }
            // The shade alters the red channel alone and makes successive frames differ; a shade
            // of 0 leaves the quadrant colours as listed.
            pixel[0] = static_cast<std::uint8_t>(color[0] ^ shade);
            pixel[1] = color[1];
            pixel[2] = color[2];
            pixel[3] = 128;
        }
    }
    return rgba;
}

// first_frame carries the position on from the previous call, so runs pushed one after another
// join without a jump in the wave. Every channel gets the same value, interleaved, with a peak of
// 0.5.
std::vector<float> tone(std::size_t frames, std::uint16_t channels, std::size_t first_frame) {
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(first_frame + i) / 48000.0;
        const auto value = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
        for (std::uint16_t c = 0; c < channels; ++c) {
            samples[i * channels + c] = value;
        }
    }
    return samples;
}

// Pushes `frames` quadrant frames, each with its share of a tone (sound stops after
// `sound_frames` sound frames when given).
std::expected<SavedVideo, VideoError> write_video(
    const VideoSettings& settings, const std::filesystem::path& path, std::uint32_t frames,
    std::optional<std::size_t> sound_frames = {}, detail::WorkerHooks hooks = {}) {
    // Goes through RecorderAccess because VideoRecorder::start, as the tests call it, takes no
    // hooks.
    auto recorder = detail::RecorderAccess::start(settings, path, std::move(hooks));
    if (!recorder) {
        return std::unexpected(recorder.error());
    }
    std::size_t sound_written = 0;
    for (std::uint32_t n = 0; n < frames; ++n) {
        // The frame number is cut to 8 bits as the shade, so the pictures repeat after 256 frames.
        if (auto pushed = recorder->push_frame(quadrant_frame(settings.width, settings.height,
                                                              static_cast<std::uint8_t>(n)));
            !pushed) {
            // Returning here destroys the recorder without close(), which cancels the recording.
            // The caller gets the error from the push, not the one from join.
            return std::unexpected(pushed.error());
        }
        if (!settings.sound) {
            continue;
        }
        // Worked out from the start of the video instead of adding up a share per frame, so
        // rounding does not build up. At 48,000 samples and 30 fps, frame 0 ends at 1600 and frame
        // 1 at 3200.
        const std::size_t end = std::size_t{n + 1} * settings.sound->sample_rate / settings.fps;
        // With a limit of 120,000 at 1600 per frame, the sound ends after 75 video frames. From
        // then on `until` no longer exceeds `sound_written` and nothing more is pushed.
        const std::size_t until = std::min(end, sound_frames.value_or(end));
        if (until > sound_written) {
            const auto run = tone(until - sound_written, settings.sound->channels, sound_written);
            if (auto pushed = recorder->push_sound(run); !pushed) {
                return std::unexpected(pushed.error());
            }
            sound_written = until;
        }
    }
    return std::move(*recorder).close().join();
}

struct StreamCase {
    std::uint32_t side;
    std::uint32_t fps;
};

TEST(Mp4Writer, WritesOneHighProfileStreamAndOneAacStream) {
    const StreamCase cases[] = {{64, 30}, {65, 30}, {64, 60}, {65, 60}};
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.fps << " fps");
        vornhall::test::TempDir dir;
        // Five seconds and a bit: 157 frames at 30 fps. That is longer than two of the widest key
        // frame gaps allowed below, and the last group is cut short.
        const std::uint32_t frames = 5 * c.fps + 7;
        const auto saved =
            write_video(mp4_settings(c.side, c.side, c.fps), dir / "clip.mp4", frames);
        ASSERT_TRUE(saved.has_value()) << saved.error().message();
        EXPECT_EQ(saved->path, (dir / "clip.mp4").string());
        EXPECT_EQ(saved->bytes, std::filesystem::file_size(dir / "clip.mp4"));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mp4"});

        // The tests that look at first_picture or the sound samples pass true here; this one needs
        // only facts about the streams.
        const test::Mp4Contents contents = test::read_mp4(dir / "clip.mp4", false);
        ASSERT_EQ(contents.error, "");
        EXPECT_EQ(contents.video_streams, 1);
        EXPECT_EQ(contents.profile, high_profile);
        // Both 64 and 65 come out as 64, because an odd side loses its last pixel.
        EXPECT_EQ(contents.width, 64);
        EXPECT_EQ(contents.height, 64);
        EXPECT_DOUBLE_EQ(contents.fps, c.fps);
        EXPECT_EQ(contents.video_packets, static_cast<int>(frames));
        EXPECT_EQ(contents.sound_streams, 1);
        EXPECT_EQ(contents.sample_rate, 48000);
        EXPECT_EQ(contents.channels, 2);
        ASSERT_FALSE(contents.key_frames.empty());
        EXPECT_EQ(contents.key_frames.front(), 0);
        // Starting at 0 is right because the first key frame was just found to be packet 0.
        int previous = 0;
        for (int key : contents.key_frames) {
            EXPECT_LE(key - previous, static_cast<int>(2 * c.fps));
            previous = key;
        }
        // The loop measures the gaps between key frames; this covers the stretch from the last one
        // to the end. With keys at 0, 60 and 120, for example, 157 packets would leave 37, within
        // the limit of 60.
        EXPECT_LE(contents.video_packets - previous, static_cast<int>(2 * c.fps));
    }
}

TEST(Mp4Writer, ColoursSurviveAndTheOddEdgeIsDropped) {
    vornhall::test::TempDir dir;
    const VideoSettings settings = mp4_settings(65, 65, 30, false);
    // Frame 0 is drawn with shade 0, so the first picture read back should show the plain quadrant
    // colours.
    const auto saved = write_video(settings, dir / "colours.mp4", 3);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const test::Mp4Contents contents = test::read_mp4(dir / "colours.mp4", true);
    ASSERT_EQ(contents.error, "");
    // Must hold before pixel() is used, which indexes the picture without a bounds check.
    ASSERT_EQ(contents.first_picture.size(), 64u * 64u * 3u);
    auto pixel = [&contents](int x, int y) {
        const std::uint8_t* p = &contents.first_picture[(y * 64 + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The quadrants of a 65-wide frame split at 32: sample well inside each.
    const std::pair<std::array<int, 2>, std::array<int, 3>> samples[] = {
        {{12, 12}, {220, 20, 20}},
        {{50, 12}, {20, 220, 20}},
        {{12, 50}, {20, 20, 220}},
        {{50, 50}, {235, 235, 235}},
        // The last kept column and row show the quadrant, not the dropped magenta edge.
        {{63, 63}, {235, 235, 235}},
    };
    for (const auto& [where, expected] : samples) {
        SCOPED_TRACE(testing::Message() << where[0] << "," << where[1]);
        const std::array<int, 3> got = pixel(where[0], where[1]);
        for (int c = 0; c < 3; ++c) {
            // Encoding loses some colour precision, so each channel may be off by up to 12 levels.
            EXPECT_NEAR(got[c], expected[c], 12);
        }
    }
}

TEST(Mp4Writer, ShortSoundIsPaddedWithSilenceToTheVideosLength) {
    vornhall::test::TempDir dir;
    // 90 frames at 30 fps are 3 s; 2.5 s of sound leave 24,000 frames of silence at 48 kHz.
    const auto saved =
        write_video(mp4_settings(64, 64, 30), dir / "padded.mp4", 90, std::size_t{120000});
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const test::Mp4Contents contents = test::read_mp4(dir / "padded.mp4", true);
    ASSERT_EQ(contents.error, "");
    // 3 s at 48 kHz are 144,000 samples, one value per moment although the file has two channels.
    // The tolerance is one AAC frame of 1024.
    EXPECT_NEAR(static_cast<double>(contents.sound.size()), 144000.0, 1024.0);
    auto loudest = [&contents](std::size_t from, std::size_t to) {
        float peak = 0.0f;
        // Stops at the end of the sound, so a range past it is not read. A range wholly past the
        // end would give a peak of 0 and look like silence, which is why the length is checked
        // first.
        for (std::size_t i = from; i < std::min(to, contents.sound.size()); ++i) {
            peak = std::max(peak, std::abs(contents.sound[i]));
        }
        return peak;
    };
    // The tone peaks at 0.5, and this range lies well inside its 120,000 samples.
    EXPECT_GT(loudest(48000, 110000), 0.4f);
    // Starts 3000 samples after the tone stops, so that the codec's smearing around the cut is not
    // taken for sound.
    EXPECT_LT(loudest(123000, 150000), 0.01f);
}

/// Collects the log lines written while alive.
class LogCapture {
public:
    // The sink keeps the latest 64 messages and drops older ones, which is ample for a single
    // recording.
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        log::add_sink(sink_);
    }
    // Takes the sink off the shared log again, so lines from later tests do not end up here.
    ~LogCapture() { log::remove_sink(sink_); }
    // Counts lines and not matches: a line that holds the text twice counts once.
    [[nodiscard]] int count(std::string_view text) const {
        int n = 0;
        for (const std::string& line : sink_->last_formatted()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

TEST(Mp4Writer, SoundThatCannotBeSetUpGivesASilentVideo) {
    vornhall::test::TempDir dir;
    // Has to exist before the recording starts, since lines logged earlier are not captured.
    LogCapture log;
    detail::WorkerHooks hooks;
    hooks.fail_sound_setup = true;
    const auto saved = write_video(mp4_settings(64, 64, 30), dir / "silent.mp4", 10, {}, hooks);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    // The middle part, "video encoding failed: ", is the prefix message() puts before an Encode
    // error, so rewording it there breaks this check. A count of 1 also shows that the warning is
    // not repeated.
    EXPECT_EQ(log.count("the video will have no sound: video encoding failed: avcodec_open2 "
                        "(AAC): failure injected by a test"),
              1);
    const test::Mp4Contents contents = test::read_mp4(dir / "silent.mp4", false);
    EXPECT_EQ(contents.video_streams, 1);
    EXPECT_EQ(contents.sound_streams, 0);
    EXPECT_EQ(contents.video_packets, 10);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"silent.mp4"});
}

TEST(Mp4Writer, MissingFolderIsAnIoErrorWithoutRetry) {
    vornhall::test::TempDir dir;
    LogCapture log;
    const auto started = VideoRecorder::start(mp4_settings(64, 64, 30), dir / "no" / "clip.mp4");
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), VideoError::io_errno(ENOENT));
    // A missing folder has nothing to do with sound, so start must not fall back to a silent video
    // before giving up.
    EXPECT_EQ(log.count("the video will have no sound"), 0);
}

TEST(Mp4Writer, WriteFailureMidFileLeavesNothingAndReachesTheCaller) {
    vornhall::test::TempDir dir;
    detail::WorkerHooks hooks;
    hooks.fail_writes_after = 6000;
    const auto saved = write_video(mp4_settings(64, 64, 30), dir / "full.mp4", 120, {}, hooks);
    // write_video returns the error from wherever it surfaced, a push or join, so the test does
    // not depend on how far the worker had got.
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), VideoError::io_errno(ENOSPC));
    // The last part is the system's text for ENOSPC, taken from the error code; the words before
    // it come from message().
    EXPECT_EQ(saved.error().message(), "couldn't write the video: No space left on device");
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Mp4Writer, NeverReplacesAnExistingFile) {
    vornhall::test::TempDir dir;
    // The temporary stream is closed at the end of this statement, so the file and its content are
    // there before start runs.
    std::ofstream(dir / "taken.mp4") << "keep";
    const auto started = VideoRecorder::start(mp4_settings(64, 64, 30), dir / "taken.mp4");
    ASSERT_FALSE(started.has_value());
    // A name already in use is refused at once, before a frame is pushed.
    EXPECT_EQ(started.error(), VideoError::io_errno(EEXIST));

    // A file that takes the name while the video is written wins too.
    auto recorder = VideoRecorder::start(mp4_settings(64, 64, 30), dir / "late.mp4");
    ASSERT_TRUE(recorder.has_value());
    ASSERT_TRUE(recorder->push_frame(quadrant_frame(64, 64)).has_value());
    // Created after start has accepted the name, so the clash can only be noticed later and has to
    // come back from join.
    std::ofstream(dir / "late.mp4") << "keep";
    const auto saved = std::move(*recorder).close().join();
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), VideoError::io_errno(EEXIST));
    EXPECT_EQ(vornhall::test::read_file(dir / "taken.mp4"), "keep");
    EXPECT_EQ(vornhall::test::read_file(dir / "late.mp4"), "keep");
    // The two files made by the test are the whole listing, so the refused recordings left no
    // temporary behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"late.mp4", "taken.mp4"}));
}

TEST(Mp4Writer, DroppedRecorderLeavesNeitherVideoNorTemporary) {
    vornhall::test::TempDir dir;
    {
        auto recorder = VideoRecorder::start(mp4_settings(64, 64, 30), dir / "dropped.mp4");
        ASSERT_TRUE(recorder.has_value());
        // Twenty frames give the worker something to have begun before the recorder is dropped.
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(recorder->push_frame(quadrant_frame(64, 64)).has_value());
        }
    }
    // Without this wait the folder might be listed while the worker is still removing its
    // temporary.
    ASSERT_TRUE(wait_for_video_workers(30s));
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace mp4_writer_test
}  // namespace
}  // namespace vornhall::video
