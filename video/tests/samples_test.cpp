#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "video/video_internal.hpp"

namespace vornhall::video::detail {
namespace {

TEST(Pcm16, QuantisesLikeSixteenBitSound) {
    const std::pair<float, std::int16_t> cases[] = {
        {0.0f, 0},
        {2.0f, 32767},
        {-2.0f, -32767},
        {1.0f, 32767},
        {-1.0f, -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        // 0.5 / 32767 is half a step: halves go away from zero.
        {0.5f / 32767.0f, 1},
        {-0.5f / 32767.0f, -1},
        {0.5f, 16384},
    };
    for (const auto& [sample, expected] : cases) {
        SCOPED_TRACE(sample);
        EXPECT_EQ(pcm16(sample), expected);
    }
}

TEST(SampleTimes, VideoFramesInWholeMicroseconds) {
    const SampleTime first = video_sample_time(0, 60);
    const SampleTime second = video_sample_time(1, 60);
    const SampleTime third = video_sample_time(2, 60);
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(second.time, 166660);
    EXPECT_EQ(third.time, 333330);
    EXPECT_EQ(first.duration, 166660);
    EXPECT_EQ(second.duration, 166670);
    EXPECT_EQ(third.duration, 166670);
    // Far-out indices saturate instead of wrapping.
    EXPECT_EQ(video_sample_time(std::numeric_limits<std::uint64_t>::max(), 1).time,
              std::numeric_limits<std::int64_t>::max());
}

TEST(SampleTimes, SoundRuns) {
    const SampleTime run = sound_sample_time(0, 800, 48000);
    EXPECT_EQ(run.time, 0);
    EXPECT_EQ(run.duration, 166666);
    const SampleTime next = sound_sample_time(800, 800, 48000);
    EXPECT_EQ(next.time, 166666);
    EXPECT_EQ(next.duration, 166667);
}

TEST(SampleTimes, SoundIsPaddedToTheVideosLength) {
    // 90 frames at 30 fps are 3 s: 144,000 sound frames at 48 kHz.
    EXPECT_EQ(sound_frames_for(90, 30, 48000), 144000u);
    // At 60 fps the length is counted in whole microseconds: 16,666 µs a frame.
    EXPECT_EQ(sound_frames_for(1, 60, 48000), 799u);
    EXPECT_EQ(sound_frames_for(0, 60, 48000), 0u);
}

}  // namespace
}  // namespace vornhall::video::detail
