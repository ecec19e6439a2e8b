/*
 * Checks the BLAKE3 code in three ways: against fixed digests, against the `b3sum` program run on
 * the same bytes, and against itself when input is streamed or the digest is taken midway. Inputs
 * come from a seeded generator, so a failing size can be reproduced exactly. The comparisons with
 * `b3sum` need that program installed and fail, rather than skip, without it.
 */
#include "engine/core/blake3.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/hash.hpp"

namespace vornhall {
namespace {

// The digest `b3sum` prints for a file holding `bytes`, or an empty text when it cannot run.
std::string b3sum_of(const std::vector<std::uint8_t>& bytes) {
    // Process id and size in the name keep parallel test processes apart. Calls with the same size
    // share a name, which works because each call removes its file before returning.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       fmt::format("vornhall-blake3-{}-{}", getpid(), bytes.size());
    {
        // The block closes the stream, and so flushes it, before `b3sum` opens the file.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::string output;
    // Without names the output is the digest and a line end. Error text is discarded, so a missing
    // program yields an empty string and not a message that could pass for output.
    const std::string command = fmt::format("b3sum --no-names '{}' 2>/dev/null", path.string());
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    std::filesystem::remove(path);
    // Callers expect exactly 64 characters, so the line end has to go.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

// The same size and seed give the same bytes on every run; each byte is the top one of a fresh
// 64-bit output.
std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint64_t seed) {
    SplitMix64 random{seed};
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random.next() >> 56);
    }
    return bytes;
}

// These two digests need no outside program, so they still test the hash where `b3sum` is absent.
TEST(Blake3, MatchesPublishedDigests) {
    EXPECT_EQ(blake3_hex(blake3("")),
              "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
    EXPECT_EQ(blake3_hex(blake3("abc")),
              "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
}

TEST(Blake3, AgreesWithB3sumAroundBlockAndChunkBoundaries) {
    // Blocks are 64 bytes and chunks 1024, so the sizes sit on, just below and just above
    // multiples of these: 1023, 1024 and 1025 surround one chunk, and 5121 is five chunks and a
    // byte.
    const std::size_t sizes[] = {0,    1,     63,    64,    65,         1023, 1024,
                                 1025, 2047,  2048,  2049,  3072,       3073, 4096,
                                 5121, 31744, 65536, 65537, 1048576 + 1};
    for (std::size_t size : sizes) {
        const std::vector<std::uint8_t> bytes = random_bytes(size, size);
        const std::string expected = b3sum_of(bytes);
        // A digest is 32 bytes, thus 64 hex digits. Stopping here keeps a `b3sum` that did not run
        // from looking like a wrong digest.
        ASSERT_EQ(expected.size(), 64u) << "b3sum did not run (it is installed by "
                                           "scripts/install-deps.sh)";
        EXPECT_EQ(blake3_hex(blake3(bytes)), expected) << size << " bytes";
    }
    const std::string abc = "abc";
    EXPECT_EQ(blake3_hex(blake3(abc)), b3sum_of({abc.begin(), abc.end()}));
}

// Every way of hashing whole chunks that this processor can run gives b3sum's digest, around
// the group sizes of the wide paths (4, 8 and 16 chunks) and with uneven streamed pieces
// that start groups in the middle of a chunk.
TEST(Blake3, EveryChunkPathAgreesWithB3sum) {
    // As an example, 17 * 1024 + 5 is one group of 16 chunks, a single chunk and 5 bytes over, so
    // one input goes through wide, single and partial handling.
    const std::size_t sizes[] = {0,          1,          1023,        1024,       1025,
                                 4 * 1024,   4 * 1024 + 1, 8 * 1024,  8 * 1024 + 1,
                                 16 * 1024,  16 * 1024 + 1, 17 * 1024 + 5, 65536,
                                 99 * 1024 + 7, 1048576 + 1};
    for (Blake3Path path :
         {Blake3Path::portable, Blake3Path::sse41, Blake3Path::avx2, Blake3Path::avx512}) {
        // Running a path with instructions the processor lacks would kill the test, so what is
        // covered here depends on the machine.
        if (!blake3_path_supported(path)) {
            continue;
        }
        for (std::size_t size : sizes) {
            const std::vector<std::uint8_t> bytes = random_bytes(size, size + 11);
            const std::string expected = b3sum_of(bytes);
            ASSERT_EQ(expected.size(), 64u) << "b3sum did not run";
            Blake3Hasher whole(path);
            whole.update(bytes);
            EXPECT_EQ(blake3_hex(whole.finalize()), expected)
                << blake3_path_name(path) << ", " << size << " bytes";
            Blake3Hasher pieces(path);
            std::span<const std::uint8_t> rest(bytes);
            // The lengths run 700, 2101, 6304, 18913, 16718 and so on. The remainder plus 1 lies
            // between 1 and 20011, never 0, so the loop always advances. For size 0 it does not
            // run at all, and `finalize` is checked without any update.
            for (std::size_t take = 700; !rest.empty(); take = take * 3 % 20011 + 1) {
                const std::size_t n = std::min(take, rest.size());
                pieces.update(rest.first(n));
                rest = rest.subspan(n);
            }
            EXPECT_EQ(blake3_hex(pieces.finalize()), expected)
                << blake3_path_name(path) << ", " << size << " bytes in pieces";
        }
    }
}

TEST(Blake3, StreamingInUnevenPiecesEqualsOneShot) {
    const std::vector<std::uint8_t> bytes = random_bytes(1048576 + 1, 7);
    const Blake3Digest one_shot = blake3(bytes);
    const std::size_t piece_sizes[] = {1, 7, 63, 64, 65, 1000, 1024, 1025, 4097, 70000};
    for (std::size_t piece : piece_sizes) {
        Blake3Hasher hasher;
        std::span<const std::uint8_t> rest(bytes);
        // Counts pieces so that the length cycles through `piece`, `piece` + 1 and `piece` + 2:
        // for 64 that is 64, 65, 66, then 64 again.
        std::size_t step = 0;
        while (!rest.empty()) {
            // Vary the piece length so that pieces straddle block and chunk ends differently.
            const std::size_t take = std::min(rest.size(), piece + (step++ % 3));
            hasher.update(rest.first(take));
            // An empty update between pieces must leave the state as it was.
            hasher.update(std::span<const std::uint8_t>{});
            rest = rest.subspan(take);
        }
        EXPECT_EQ(hasher.finalize(), one_shot) << "pieces of about " << piece;
    }
}

TEST(Blake3, FinalizeLeavesTheHasherUsable) {
    Blake3Hasher hasher;
    hasher.update("ab");
    // Taking a digest must not close off the pending input: the "c" added next has to continue
    // "ab", giving the digest of "abc".
    EXPECT_EQ(hasher.finalize(), blake3("ab"));
    hasher.update("c");
    EXPECT_EQ(hasher.finalize(), blake3("abc"));
}

}  // namespace
}  // namespace vornhall
