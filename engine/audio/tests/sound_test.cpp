/*
 * Checks that sound files decode to the frames, channels and samples that were written, and that
 * unusable input is refused with an error. Most tests write a synthesized sine into the fixture's
 * folder and read it back through `load_sound`, `decode_sound` or `open_sound_stream`. One decode
 * then serves as the reference for another: the file against its bytes in memory, the whole sound
 * against the stream, a single thread against several. Only float WAV is compared exactly with the
 * input. The last test needs no file and drives `BufferSource` over a small buffer made by hand.
 */
#include "engine/audio/sound.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/audio/source.hpp"
#include "engine/audio/tests/sound_files.hpp"

namespace vornhall::audio {
namespace {

using testing::FileKind;

class SoundDecoding : public testing::SoundFiles {};

struct DecodeCase {
    FileKind kind;
    int channels;
    int rate;
    std::uint64_t frames;
};

TEST_F(SoundDecoding, DecodesEachFormatToItsLength) {
    // An MP3 frame holds 1152 samples per channel at these rates, so neither 44100 nor 12000 is a
    // whole number of them: the exact length check passes only when the encoder's padding is left
    // out of the sound.
    const DecodeCase cases[] = {
        {testing::wav_kind, 1, 44100, 22050}, {testing::wav_kind, 2, 22050, 12345},
        {testing::ogg_kind, 2, 48000, 24000}, {testing::ogg_kind, 1, 44100, 4410},
        {testing::mp3_kind, 1, 44100, 44100}, {testing::mp3_kind, 2, 48000, 12000},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.kind.name);
        if (!testing::can_write(c.kind, c.channels, c.rate)) {
            GTEST_SKIP() << "this libsndfile cannot write " << c.kind.name;
        }
        const auto samples = testing::sine(c.frames, c.channels, c.rate);
        // Channels, rate and extension together give each case its own file name.
        const auto path =
            write(fmt::format("{}-{}", c.channels, c.rate), c.kind, c.channels, c.rate, samples);

        auto from_file = load_sound(path);
        ASSERT_TRUE(from_file) << from_file.error();
        EXPECT_EQ((*from_file)->frames(), c.frames);
        EXPECT_EQ((*from_file)->channels, static_cast<std::uint32_t>(c.channels));
        EXPECT_EQ((*from_file)->sample_rate, static_cast<std::uint32_t>(c.rate));

        const auto bytes = bytes_of(path);
        auto from_memory = decode_sound(bytes);
        ASSERT_TRUE(from_memory) << from_memory.error();
        // Both calls decode the same bytes, so the samples must be equal to the last bit even for
        // lossy formats.
        EXPECT_EQ((*from_memory)->samples, (*from_file)->samples);

        // The decoded signal is the sine, within what the codec loses.
        float peak = 0.0f;
        // The sine has amplitude 0.5, so peaks from 0.4 to 0.6 pass. A scaling mistake would stand
        // out: 16-bit values left as integers would peak near 16384.
        for (float s : (*from_file)->samples) {
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_NEAR(peak, 0.5f, 0.1f);
    }
}

TEST_F(SoundDecoding, WavKeepsTheSamples) {
    const auto samples = testing::sine(1000, 2, 48000, 1000.0f, 0.75f);
    // Float WAV stores the 32-bit samples unchanged, which allows exact equality; 16-bit PCM would
    // round them.
    auto sound = load_sound(write("exact", testing::float_wav_kind, 2, 48000, samples));
    ASSERT_TRUE(sound) << sound.error();
    EXPECT_EQ((*sound)->samples, samples);
    EXPECT_DOUBLE_EQ((*sound)->seconds(), 1000.0 / 48000.0);
    // Samples are interleaved: the second channel of frame 10 is at 10 * 2 + 1 = 21.
    EXPECT_EQ((*sound)->frame(10)[1], samples[21]);
}

TEST_F(SoundDecoding, RefusesWhatIsNotASound) {
    const std::string garbage = "this is not a sound file at all, just some text";
    const std::vector<std::byte> bytes(
        reinterpret_cast<const std::byte*>(garbage.data()),
        reinterpret_cast<const std::byte*>(garbage.data()) + garbage.size());
    EXPECT_FALSE(decode_sound(bytes));
    EXPECT_FALSE(decode_sound({}));
    EXPECT_FALSE(load_sound(dir_ / "missing.wav"));
    EXPECT_FALSE(open_sound_stream(dir_ / "missing.ogg"));
    // The spelled-out pointer type selects the overload that takes bytes in memory; a null one
    // must give an error.
    EXPECT_FALSE(open_sound_stream(std::shared_ptr<const std::vector<std::byte>>()));

    // A header that promises frames it does not hold decodes to what it holds.
    const auto path = write("cut", testing::wav_kind, 1, 8000, testing::sine(8000, 1, 8000));
    auto cut = bytes_of(path);
    // 8000 mono frames of 16 bits take 16000 bytes, so about 4000 frames remain while the header
    // still declares 8000.
    cut.resize(cut.size() / 2);
    auto partial = decode_sound(cut);
    ASSERT_TRUE(partial) << partial.error();
    EXPECT_LT((*partial)->frames(), 8000u);
}

TEST_F(SoundDecoding, RefusesSoundsOverTheSampleLimit) {
    // The limit counts samples over all channels, not frames: 5000 stereo frames are 10000
    // samples. A limit of 9999 is one too low, and 10000 is just enough.
    const auto path = write("long", testing::wav_kind, 2, 8000, testing::sine(5000, 2, 8000));
    auto sound = load_sound(path, 9999);
    ASSERT_FALSE(sound);
    EXPECT_NE(sound.error().find("9999"), std::string::npos) << sound.error();
    EXPECT_TRUE(load_sound(path, 10000));
}

TEST_F(SoundDecoding, StreamReadsTheWholeFileAndSeeks) {
    if (!testing::can_write(testing::ogg_kind, 2, 44100)) {
        GTEST_SKIP() << "this libsndfile cannot write ogg vorbis";
    }
    const auto path = write("music", testing::ogg_kind, 2, 44100, testing::sine(100000, 2, 44100));
    auto whole = load_sound(path);
    ASSERT_TRUE(whole) << whole.error();

    auto bytes = std::make_shared<const std::vector<std::byte>>(bytes_of(path));
    auto stream = open_sound_stream(bytes);
    ASSERT_TRUE(stream) << stream.error();
    bytes.reset();  // the stream keeps its own share
    EXPECT_EQ((*stream)->channels(), 2u);
    EXPECT_EQ((*stream)->sample_rate(), 44100u);
    EXPECT_EQ((*stream)->length(), 100000u);

    std::vector<float> read;
    // Room for 3000 stereo frames. `read` returns frames, hence `got * 2` samples below; with full
    // reads, 100000 frames take 33 chunks and a last one of 1000, whose stale remainder must not
    // be appended.
    std::vector<float> chunk(3000 * 2);
    while (const std::size_t got = (*stream)->read(chunk)) {
        read.insert(read.end(), chunk.begin(), chunk.begin() + got * 2);
    }
    EXPECT_EQ(read, (*whole)->samples);

    // The stream has run to its end here, so this also shows that a finished stream can be rewound
    // and repeats its first samples exactly.
    ASSERT_TRUE((*stream)->seek(0));
    ASSERT_EQ((*stream)->read(chunk), 3000u);
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), (*whole)->samples.begin()));
}

TEST_F(SoundDecoding, DecodesOnSeveralThreadsAtOnce) {
    std::vector<std::vector<std::byte>> files;
    for (const FileKind& kind : {testing::wav_kind, testing::ogg_kind, testing::mp3_kind}) {
        if (testing::can_write(kind, 2, 44100)) {
            files.push_back(
                bytes_of(write("shared", kind, 2, 44100, testing::sine(20000, 2, 44100))));
        }
    }
    // Decoded on this thread before the others start; afterwards `files` and `expected` are only
    // read, so the threads share them without a lock.
    std::vector<Sound> expected;
    for (const auto& bytes : files) {
        auto sound = decode_sound(bytes);
        ASSERT_TRUE(sound) << sound.error();
        expected.push_back(*sound);
    }
    // One counter per thread, so no two threads write the same element; the counters are read
    // after the joins.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t f = 0; f < files.size(); ++f) {
                    auto sound = decode_sound(files[f]);
                    if (!sound || (*sound)->samples != expected[f]->samples) {
                        ++mismatches[t];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::count(mismatches.begin(), mismatches.end(), 0), 8);
}

TEST(BufferSource, ReadsAndSeeksWithinTheSound) {
    // Six samples on two channels make three frames, and `out` has room for two, so the reads
    // return 2, 1 and then 0 at the end.
    auto sound = std::make_shared<SoundBuffer>(
        SoundBuffer{.sample_rate = 10, .channels = 2, .samples = {1, 2, 3, 4, 5, 6}});
    BufferSource source(sound);
    std::vector<float> out(4);
    EXPECT_EQ(source.read(out), 2u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(source.read(out), 1u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(source.read(out), 0u);
    // Position 3, just past the last frame, is a valid place to seek to and reads nothing; 4 is
    // out of range.
    EXPECT_FALSE(source.seek(4));
    EXPECT_TRUE(source.seek(3));
    EXPECT_EQ(source.read(out), 0u);
}

}  // namespace
}  // namespace vornhall::audio
