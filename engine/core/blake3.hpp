#pragma once
// BLAKE3 as published: unkeyed hashing with a 32-byte digest. Used for client versions and
// the identity of streamed files, both written as 64 lower-case hexadecimal digits
// (`blake3_hex`). Long inputs hash several chunks at once with the widest vector instructions
// the processor has; portable code is the fallback and gives the same digests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vornhall {

/// A 32-byte BLAKE3 digest.
using Blake3Digest = std::array<std::uint8_t, 32>;

/// How whole chunks are hashed: one at a time in portable code, or several side by side.
enum class Blake3Path : std::uint8_t { portable, sse41, avx2, avx512 };

/// Whether this processor can run `path`.
[[nodiscard]] bool blake3_path_supported(Blake3Path path) noexcept;

/// The fastest path this processor can run (what `Blake3Hasher` uses unless told otherwise).
[[nodiscard]] Blake3Path fastest_blake3_path() noexcept;

/// The path's name, for benchmarks and test output.
[[nodiscard]] std::string_view blake3_path_name(Blake3Path path) noexcept;

/// Streaming BLAKE3: bytes fed in any pieces give the digest of their concatenation.
/// `finalize` does not change the hasher, so more bytes may be fed after it.
class Blake3Hasher {
public:
    Blake3Hasher() noexcept;

    /// A hasher that hashes whole chunks on `path` (portable when the processor lacks it).
    explicit Blake3Hasher(Blake3Path path) noexcept;

    /// Feeds bytes.
    void update(std::span<const std::uint8_t> bytes) noexcept;

    /// Feeds the bytes of a text.
    void update(std::string_view bytes) noexcept;

    /// The digest of everything fed so far.
    [[nodiscard]] Blake3Digest finalize() const noexcept;

private:
    static constexpr std::size_t block_len = 64;
    static constexpr std::size_t max_depth = 54;

    // Pushes the chaining value of a subtree of 2^k chunks; `total` is the chunk count after
    // it divided by 2^k.
    void add_chaining_value(std::array<std::uint32_t, 8> cv, std::uint64_t total) noexcept;
    void hash_whole_chunks(std::span<const std::uint8_t>& bytes) noexcept;

    Blake3Path path_;

    // The chunk being filled.
    std::array<std::uint32_t, 8> chunk_cv_;
    std::uint64_t chunk_counter_ = 0;
    std::array<std::uint8_t, block_len> block_{};
    std::size_t block_fill_ = 0;
    std::size_t blocks_compressed_ = 0;
    // Chaining values of complete subtrees, one per set bit of the chunk count.
    std::array<std::array<std::uint32_t, 8>, max_depth> cv_stack_{};
    std::size_t cv_stack_len_ = 0;
};

/// BLAKE3 digest of bytes in one call.
[[nodiscard]] Blake3Digest blake3(std::span<const std::uint8_t> bytes) noexcept;

/// BLAKE3 digest of the bytes of a text in one call.
[[nodiscard]] Blake3Digest blake3(std::string_view bytes) noexcept;

/// A digest as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string blake3_hex(const Blake3Digest& digest);

}  // namespace vornhall
