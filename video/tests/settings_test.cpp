/*
 * Checks which video settings are accepted, which bitrate follows from them and how errors read as
 * text. The tests are tables: small builders make a VideoSettings value, a loop hands it to the
 * function under test, and the case name is put on the trace so that a failure shows its row. No
 * video is encoded and no file is written. Expected messages are compared as whole strings, so a
 * change of wording in the video code must be repeated here.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {

// Fields not named here keep the defaults of VideoSettings, so a case changes only what it is
// about.
VideoSettings mp4(std::uint32_t width, std::uint32_t height, std::uint32_t fps = 30) {
    return {.format = VideoFormat::Mp4, .width = width, .height = height, .fps = fps};
}

VideoSettings gif(std::uint32_t width, std::uint32_t height, std::uint32_t fps = 30) {
    return {.format = VideoFormat::Gif, .width = width, .height = height, .fps = fps};
}

// Takes the settings by value and returns the changed copy, so calls can be nested around mp4() or
// gif().
VideoSettings with_sound(VideoSettings settings, std::uint32_t rate, std::uint16_t channels) {
    settings.sound = SoundSettings{.sample_rate = rate, .channels = channels};
    return settings;
}

struct CheckCase {
    const char* name;
    VideoSettings settings;
    // The BadSettings message, or empty when the settings pass.
    std::string refusal;
};

TEST(CheckSettings, AcceptsAndRefusesWithWordedReasons) {
    const CheckCase cases[] = {
        {"largest gif", gif(65535, 65535), ""},
        {"gif too wide", gif(65536, 10),
         "65536\u00d710 is too large for gif (at most 65535 a side)"},
        {"gif too tall", gif(10, 65536),
         "10\u00d765536 is too large for gif (at most 65535 a side)"},
        {"empty gif", gif(0, 10), "0\u00d710 is too small for gif"},
        {"one-pixel gif", gif(1, 1), ""},
        {"odd mp4 rounds into range", mp4(8193, 100), ""},
        {"mp4 too wide names the rounded size", mp4(8194, 100),
         "8194\u00d7100 is too large for mp4 (at most 8192 a side)"},
        {"mp4 too wide after rounding", mp4(8195, 101),
         "8194\u00d7100 is too large for mp4 (at most 8192 a side)"},
        {"mp4 too small names the size as passed", mp4(1, 100), "1\u00d7100 is too small for mp4"},
        {"no frame rate", mp4(64, 64, 0), "0 frames a second is out of range (1 to 240)"},
        {"too many frames a second", mp4(64, 64, 241),
         "241 frames a second is out of range (1 to 240)"},
        {"gif frame rate is checked too", gif(64, 64, 241),
         "241 frames a second is out of range (1 to 240)"},
        {"one frame a second", mp4(64, 64, 1), ""},
        {"240 frames a second", mp4(64, 64, 240), ""},
        {"sound rate too low", with_sound(mp4(64, 64), 7999, 2),
         "7999 samples a second is out of range (8000 to 192000)"},
        {"sound rate too high", with_sound(mp4(64, 64), 192001, 2),
         "192001 samples a second is out of range (8000 to 192000)"},
        {"too many channels", with_sound(mp4(64, 64), 48000, 9),
         "9 sound channels is out of range (1 to 8)"},
        {"no channels", with_sound(mp4(64, 64), 48000, 0),
         "0 sound channels is out of range (1 to 8)"},
        {"size is checked before sound", with_sound(mp4(1, 1), 7999, 9),
         "1\u00d71 is too small for mp4"},
        {"gif ignores the sound rate", with_sound(gif(64, 64), 7999, 2), ""},
        {"gif ignores the channels", with_sound(gif(64, 64), 48000, 9), ""},
        {"usual export", with_sound(mp4(1920, 1080, 60), 48000, 2), ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = check_settings(c.settings);
        if (c.refusal.empty()) {
            // The streamed text is evaluated only when the expectation fails, so error() isn't
            // called on a result that holds a value.
            EXPECT_TRUE(checked.has_value()) << checked.error().message();
        } else {
            // ASSERT leaves the test at once, because the lines below call error(), which needs a
            // failed result. Later rows then don't run.
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().kind, VideoErrorKind::BadSettings);
            EXPECT_EQ(checked.error().message(), "bad video settings: " + c.refusal);
        }
    }
}

struct RateCase {
    const char* name;
    VideoSettings settings;
    std::uint32_t bits;
};

// The pixel rule is a tenth of a bit per pixel: 1920 × 1080 × 60 / 10 = 12,441,600. For the
// target, 900 frames at 30 fps last 30 s, so 10,000,000 bytes give 2,666,667 bits a second; nine
// tenths of that is 2,400,000, and 128,000 less for sound is 2,272,000. Results stay between
// 100,000 and 60,000,000.
TEST(VideoBitrate, FollowsThePixelRuleTheTargetAndTheLimits) {
    VideoSettings target = with_sound(mp4(1920, 1080, 30), 48000, 2);
    target.frames = 900;
    target.target_bytes = 10000000;
    VideoSettings target_silent = target;
    target_silent.sound.reset();
    VideoSettings target_gif = target;
    // The sound settings stay in this copy, so the case shows that the format alone keeps the
    // sound share from being taken off.
    target_gif.format = VideoFormat::Gif;
    VideoSettings tiny_target = target;
    tiny_target.target_bytes = 1000;
    VideoSettings target_without_frames = target;
    target_without_frames.frames = 0;
    const RateCase cases[] = {
        {"1080p60", mp4(1920, 1080, 60), 12441600},
        {"4K at 60", mp4(3840, 2160, 60), 49766400},
        {"8K at 60 is clamped", mp4(8192, 4320, 60), 60000000},
        {"odd sizes are rounded for mp4", mp4(1921, 1081, 60), 12441600},
        {"gif keeps odd sizes", gif(3, 3, 1), 100000},
        {"target with sound", target, 2272000},
        {"target without sound", target_silent, 2400000},
        {"gif target leaves no room for sound", target_gif, 2400000},
        {"tiny target gets the floor", tiny_target, 100000},
        {"a target needs the frame count", target_without_frames, 6220800},
        {"no frame rate counts as one", mp4(1920, 1080, 0), 207360},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(video_bitrate(c.settings), c.bits);
    }
}

// Comparisons with NaN are false, so the order of the operands inside smaller_rate decides which
// one survives; the first argument, the pixel rate, must win.
TEST(VideoBitrate, NotANumberTargetKeepsThePixelRate) {
    EXPECT_EQ(detail::smaller_rate(6220800.0, std::numeric_limits<double>::quiet_NaN()),
              6220800.0);
    EXPECT_EQ(detail::smaller_rate(6220800.0, 2272000.0), 2272000.0);
    EXPECT_EQ(detail::smaller_rate(100.0, 2272000.0), 100.0);
}

TEST(VideoError, DisplayTexts) {
    const std::pair<VideoError, std::string> cases[] = {
        {VideoError::unsupported("webm"), "webm isn't supported here"},
        {VideoError::frame_size(3, 4), "frame has 3 bytes; expected 4"},
        {VideoError::sound_channels(1001, 2), "1001 sound samples don't split into 2 channels"},
        {VideoError::io_errno(ENOSPC), "couldn't write the video: No space left on device"},
        {VideoError::gif_encoding("bad"), "GIF encoding failed: bad"},
        {VideoError::encode("x: y"), "video encoding failed: x: y"},
        {VideoError::download("gone"), "couldn't download the video: gone"},
        {VideoError::stopped(), "the encoder stopped after an earlier error"},
    };
    // The io_errno row expects the system's own wording for ENOSPC after the prefix.
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.message(), text);
    }
}

}  // namespace
}  // namespace vornhall::video
