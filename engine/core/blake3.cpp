#include "engine/core/blake3.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/hex.hpp"

namespace vornhall {
namespace {

using Words8 = std::array<std::uint32_t, 8>;
using Words16 = std::array<std::uint32_t, 16>;

constexpr std::size_t chunk_len = 1024;
constexpr std::size_t block_len = 64;

constexpr std::uint32_t chunk_start = 1u << 0;
constexpr std::uint32_t chunk_end = 1u << 1;
constexpr std::uint32_t parent = 1u << 2;
constexpr std::uint32_t root = 1u << 3;

constexpr Words8 iv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                       0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Message word order of each of the seven rounds: the published permutation applied
// round after round, written out so that no round moves words around.
constexpr std::array<std::array<std::uint8_t, 16>, 7> schedule = {{
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8},
    {3, 4, 10, 12, 13, 2, 7, 14, 6, 5, 9, 0, 11, 15, 8, 1},
    {10, 7, 12, 9, 14, 3, 13, 15, 4, 0, 11, 2, 5, 8, 1, 6},
    {12, 13, 9, 11, 15, 10, 14, 8, 7, 2, 5, 3, 0, 1, 6, 4},
    {9, 14, 11, 5, 8, 12, 15, 1, 13, 3, 0, 10, 2, 6, 4, 7},
    {11, 15, 5, 0, 1, 9, 8, 6, 14, 10, 2, 12, 3, 4, 7, 13},
}};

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
        s[i] ^= s[i + 8];
        s[i + 8] ^= cv[i];
    }
    return s;
}

Words16 load_block(const std::uint8_t* bytes) noexcept {
    Words16 m;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* p = bytes + 4 * i;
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

}  // namespace

Blake3Hasher::Blake3Hasher() noexcept : chunk_cv_(iv) {}

void Blake3Hasher::update(std::string_view bytes) noexcept {
    update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size()));
}

void Blake3Hasher::update(std::span<const std::uint8_t> bytes) noexcept {
    while (!bytes.empty()) {
        // NOTE: a full chunk, and a full block within a chunk, are compressed only once more
        // bytes arrive, because the last block of the input needs the chunk-end and root flags.
        if (blocks_compressed_ * block_len + block_fill_ == chunk_len) {
            const Words8 cv = first_half(compress(chunk_cv_, load_block(block_.data()),
                                                  chunk_counter_, block_len, chunk_end));
            ++chunk_counter_;
            add_chunk_chaining_value(cv, chunk_counter_);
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
        const std::size_t take = std::min(block_len - block_fill_, bytes.size());
        std::memcpy(block_.data() + block_fill_, bytes.data(), take);
        block_fill_ += take;
        bytes = bytes.subspan(take);
    }
}

void Blake3Hasher::add_chunk_chaining_value(Words8 cv, std::uint64_t total_chunks) noexcept {
    // NOTE: each trailing zero bit of the chunk count completes one subtree.
    while ((total_chunks & 1) == 0) {
        --cv_stack_len_;
        cv = parent_cv(cv_stack_[cv_stack_len_], cv);
        total_chunks >>= 1;
    }
    cv_stack_[cv_stack_len_] = cv;
    ++cv_stack_len_;
}

Blake3Digest Blake3Hasher::finalize() const noexcept {
    // The node still open: the current chunk's last block, then each parent up the stack.
    std::array<std::uint8_t, block_len> last_block{};
    std::memcpy(last_block.data(), block_.data(), block_fill_);
    Words8 input_cv = chunk_cv_;
    Words16 block = load_block(last_block.data());
    std::uint64_t counter = chunk_counter_;
    std::uint32_t length = static_cast<std::uint32_t>(block_fill_);
    std::uint32_t flags = chunk_end | (blocks_compressed_ == 0 ? chunk_start : 0);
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
