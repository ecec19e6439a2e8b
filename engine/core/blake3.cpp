/*
 * Computes BLAKE3 digests incrementally, as a tree of 1024-byte chunks. Input passes through a
 * 64-byte buffer and `compress`, but at a chunk boundary `hash_whole_chunks` may take over long
 * input and hash many chunks with vector code. Both routes hand finished chaining values to
 * `add_chaining_value`, which keeps the pending left subtrees on a stack. `finalize` joins the
 * open chunk with that stack using local copies. Both routes must count chunks identically,
 * because the counter decides which subtrees merge.
 */
#include "engine/core/blake3.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/blake3_lanes.hpp"
#include "engine/core/hex.hpp"

namespace vornhall {
namespace {

using blake3_lanes::block_len;
using blake3_lanes::chunk_end;
using blake3_lanes::chunk_len;
using blake3_lanes::chunk_start;
using blake3_lanes::iv;
using blake3_lanes::schedule;
using Words8 = blake3_lanes::Words8;
using Words16 = std::array<std::uint32_t, 16>;

using blake3_lanes::parent;
// A separate bit from the chunk and parent flags, so they combine with OR: a one-block input ends
// with 1 | 2 | 8 = 11. Only `finalize` sets it.
constexpr std::uint32_t root = 1u << 3;

constexpr std::uint32_t rotr(std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

inline void g(Words16& s, int a, int b, int c, int d, std::uint32_t mx, std::uint32_t my) noexcept {
    s[a] = s[a] + s[b] + mx;
    s[d] = rotr(s[d] ^ s[a], 16);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 12);
    s[a] = s[a] + s[b] + my;
    s[d] = rotr(s[d] ^ s[a], 8);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 7);
}

// The first eight words of the result are the chaining value, or the digest for the root. The
// rounds must stay in step with `hash_lanes`, or the paths would give different digests.
Words16 compress(const Words8& cv, const Words16& m, std::uint64_t counter, std::uint32_t length,
                 std::uint32_t flags) noexcept {
    Words16 s;
    std::copy(cv.begin(), cv.end(), s.begin());
    std::copy(iv.begin(), iv.begin() + 4, s.begin() + 8);
    s[12] = static_cast<std::uint32_t>(counter);
    s[13] = static_cast<std::uint32_t>(counter >> 32);
    s[14] = length;
    s[15] = flags;
    for (const std::array<std::uint8_t, 16>& r : schedule) {
        // Four column mixes, then four diagonal ones. The calls within each group touch separate
        // state words, so their order does not matter, but the groups cannot be swapped.
        g(s, 0, 4, 8, 12, m[r[0]], m[r[1]]);
        g(s, 1, 5, 9, 13, m[r[2]], m[r[3]]);
        g(s, 2, 6, 10, 14, m[r[4]], m[r[5]]);
        g(s, 3, 7, 11, 15, m[r[6]], m[r[7]]);
        g(s, 0, 5, 10, 15, m[r[8]], m[r[9]]);
        g(s, 1, 6, 11, 12, m[r[10]], m[r[11]]);
        g(s, 2, 7, 8, 13, m[r[12]], m[r[13]]);
        g(s, 3, 4, 9, 14, m[r[14]], m[r[15]]);
    }
    for (int i = 0; i < 8; ++i) {
        // The lower word must be folded first, since the next statement overwrites the upper word
        // it reads.
        s[i] ^= s[i + 8];
        s[i + 8] ^= cv[i];
    }
    return s;
}

Words16 load_block(const std::uint8_t* bytes) noexcept {
    Words16 m;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* p = bytes + 4 * i;
        // Assembles words little-endian on any host and at any alignment: bytes 01 02 03 04 become
        // 0x04030201.
        m[i] = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
    return m;
}

Words8 first_half(const Words16& s) noexcept {
    return {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
}

Words16 parent_block(const Words8& left, const Words8& right) noexcept {
    Words16 m;
    std::copy(left.begin(), left.end(), m.begin());
    std::copy(right.begin(), right.end(), m.begin() + 8);
    return m;
}

Words8 parent_cv(const Words8& left, const Words8& right) noexcept {
    return first_half(compress(iv, parent_block(left, right), 0, block_len, parent));
}

// Nodes hashed side by side on `path` (no functions for the portable path, which goes block by
// block through the hasher's buffer).
blake3_lanes::LaneFunctions lane_functions(Blake3Path path) noexcept {
#if defined(__x86_64__)
    switch (path) {
    case Blake3Path::sse41:
        return blake3_lanes::sse41_functions();
    case Blake3Path::avx2:
        return blake3_lanes::avx2_functions();
    case Blake3Path::avx512:
        return blake3_lanes::avx512_functions();
    case Blake3Path::portable:
        break;
    }
#else
    (void)path;
#endif
    // A lane count of zero tells `hash_whole_chunks` to leave all input to the buffer.
    return {};
}

}  // namespace

bool blake3_path_supported(Blake3Path path) noexcept {
    switch (path) {
    case Blake3Path::portable:
        return true;
#if defined(__x86_64__)
    case Blake3Path::sse41:
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.1");
    case Blake3Path::avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case Blake3Path::avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif
    default:
        return false;
    }
}

Blake3Path fastest_blake3_path() noexcept {
    static const Blake3Path fastest = [] {
        // Widest first, since the first supported path wins; the static runs this probe once per
        // process.
        for (Blake3Path path : {Blake3Path::avx512, Blake3Path::avx2, Blake3Path::sse41}) {
            if (blake3_path_supported(path)) {
                return path;
            }
        }
        return Blake3Path::portable;
    }();
    return fastest;
}

std::string_view blake3_path_name(Blake3Path path) noexcept {
    switch (path) {
    case Blake3Path::portable:
        return "portable";
    case Blake3Path::sse41:
        return "sse4.1";
    case Blake3Path::avx2:
        return "avx2";
    case Blake3Path::avx512:
        return "avx512";
    }
    return "unknown";
}

Blake3Hasher::Blake3Hasher() noexcept : Blake3Hasher(fastest_blake3_path()) {}

Blake3Hasher::Blake3Hasher(Blake3Path path) noexcept
    : path_(blake3_path_supported(path) ? path : Blake3Path::portable), chunk_cv_(iv) {}

void Blake3Hasher::update(std::string_view bytes) noexcept {
    update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size()));
}

void Blake3Hasher::update(std::span<const std::uint8_t> bytes) noexcept {
    while (!bytes.empty()) {
        // NOTE: a full chunk, and a full block within a chunk, are compressed only once more
        // bytes arrive, because the last block of the input needs the chunk-end and root flags.
        if (blocks_compressed_ * block_len + block_fill_ == chunk_len) {
            // Reached with 15 blocks compressed and 64 bytes buffered: 960 + 64 = 1024. This is
            // always the sixteenth block, so it never needs the chunk-start flag.
            const Words8 cv = first_half(compress(chunk_cv_, load_block(block_.data()),
                                                  chunk_counter_, block_len, chunk_end));
            ++chunk_counter_;
            // The counter is raised first because the merge needs the number of chunks including
            // this one.
            add_chaining_value(cv, chunk_counter_);
            chunk_cv_ = iv;
            block_fill_ = 0;
            blocks_compressed_ = 0;
        }
        if (block_fill_ == block_len) {
            const std::uint32_t flags = blocks_compressed_ == 0 ? chunk_start : 0;
            chunk_cv_ = first_half(
                compress(chunk_cv_, load_block(block_.data()), chunk_counter_, block_len, flags));
            ++blocks_compressed_;
            block_fill_ = 0;
        }
        if (block_fill_ == 0 && blocks_compressed_ == 0) {
            // Advances `bytes` through the reference and always leaves at least one byte, so the
            // copy below still has input.
            hash_whole_chunks(bytes);
        }
        const std::size_t take = std::min(block_len - block_fill_, bytes.size());
        std::memcpy(block_.data() + block_fill_, bytes.data(), take);
        block_fill_ += take;
        bytes = bytes.subspan(take);
    }
}

void Blake3Hasher::hash_whole_chunks(std::span<const std::uint8_t>& bytes) noexcept {
    const blake3_lanes::LaneFunctions lanes = lane_functions(path_);
    // NOTE: groups start at a chunk count divisible by the lane count; the chunks before the
    // first such count go through the buffer one by one.
    if (lanes.lanes == 0 || chunk_counter_ % lanes.lanes != 0 ||
        bytes.size() <= lanes.lanes * chunk_len) {
        return;
    }
    // Whole subtrees of up to `max_subtree` chunks: their chunks side by side, then each level
    // of parents side by side. The last group of a level reads past its pairs into the slack.
    constexpr std::size_t max_subtree = 128;
    std::array<Words8, max_subtree + 2 * blake3_lanes::max_lanes> cvs{};
    // NOTE: a subtree is hashed only when bytes follow it, so it is never the root.
    while (bytes.size() > lanes.lanes * chunk_len) {
        // Takes the largest power of two that fits the counter's alignment and leaves input over.
        // With 8 lanes, a fresh hasher given 1 MiB takes seven subtrees of 128 chunks, then 64,
        // 32, 16 and 8; the last 8 chunks go through the buffer.
        std::size_t n = max_subtree;
        while (n > lanes.lanes && (chunk_counter_ % n != 0 || n * chunk_len >= bytes.size())) {
            n /= 2;
        }
        for (std::size_t i = 0; i < n; i += lanes.lanes) {
            lanes.chunks(bytes.data() + i * chunk_len, chunk_counter_ + i, cvs.data() + i);
        }
        for (std::size_t count = n; count > 1; count /= 2) {
            for (std::size_t i = 0; i < count / 2; i += lanes.lanes) {
                std::array<Words8, blake3_lanes::max_lanes> out;
                lanes.parents(reinterpret_cast<const std::uint8_t*>(cvs.data() + 2 * i),
                              out.data());
                // Keeps only real parents: with 8 lanes and 8 values left there are 4 pairs, so
                // the other 4 results come from slack and are dropped. Writing at `i` is harmless
                // to later groups, which read from `2 * i` onwards.
                std::copy_n(out.begin(), std::min(lanes.lanes, count / 2 - i), cvs.begin() + i);
            }
        }
        chunk_counter_ += n;
        // Counts in subtrees of this size: a second 128-chunk subtree ends at chunk 256, and 256 /
        // 128 = 2 has one trailing zero, so it merges once with the first.
        add_chaining_value(cvs[0], chunk_counter_ / n);
        bytes = bytes.subspan(n * chunk_len);
    }
}

// `total` must be at least 1, as zero has no set bit to stop the loop. With single chunks, the
// fourth gives 4, or binary 100: it joins chunk 2, then the pair 0-1, leaving one entry.
void Blake3Hasher::add_chaining_value(Words8 cv, std::uint64_t total) noexcept {
    // NOTE: each trailing zero bit of the count completes one subtree.
    while ((total & 1) == 0) {
        --cv_stack_len_;
        cv = parent_cv(cv_stack_[cv_stack_len_], cv);
        total >>= 1;
    }
    cv_stack_[cv_stack_len_] = cv;
    ++cv_stack_len_;
}

Blake3Digest Blake3Hasher::finalize() const noexcept {
    // The node still open: the current chunk's last block, then each parent up the stack.
    std::array<std::uint8_t, block_len> last_block{};
    // Copies just the filled part, because the buffer may still hold bytes of an earlier block;
    // the rest must be zero.
    std::memcpy(last_block.data(), block_.data(), block_fill_);
    Words8 input_cv = chunk_cv_;
    Words16 block = load_block(last_block.data());
    std::uint64_t counter = chunk_counter_;
    std::uint32_t length = static_cast<std::uint32_t>(block_fill_);
    std::uint32_t flags = chunk_end | (blocks_compressed_ == 0 ? chunk_start : 0);
    // Each turn closes the open node as a right child and opens its parent, so the root flag can
    // wait for the last node. After 3 full chunks the stack holds the pair 0-1, and the buffered
    // chunk 2 becomes its right sibling under the root. Empty input skips the loop and hashes a
    // zero block of length 0.
    for (std::size_t i = cv_stack_len_; i > 0; --i) {
        const Words8 right = first_half(compress(input_cv, block, counter, length, flags));
        input_cv = iv;
        block = parent_block(cv_stack_[i - 1], right);
        counter = 0;
        length = block_len;
        flags = parent;
    }
    const Words16 out = compress(input_cv, block, counter, length, flags | root);
    Blake3Digest digest;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            digest[4 * i + b] = static_cast<std::uint8_t>(out[i] >> (8 * b));
        }
    }
    return digest;
}

Blake3Digest blake3(std::span<const std::uint8_t> bytes) noexcept {
    Blake3Hasher hasher;
    hasher.update(bytes);
    return hasher.finalize();
}

Blake3Digest blake3(std::string_view bytes) noexcept {
    Blake3Hasher hasher;
    hasher.update(bytes);
    return hasher.finalize();
}

std::string blake3_hex(const Blake3Digest& digest) { return to_hex(digest); }

}  // namespace vornhall
