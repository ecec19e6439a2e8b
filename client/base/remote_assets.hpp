#pragma once
// The streamed asset source: outside the model viewer every asset file comes from the game
// server under "/assets/" and, when its name carries a content digest, is kept in a local
// folder so that later starts read it from disk. Kept files are checked against their digest
// on every read; a damaged one is fetched again.
//
// Sections: names and digests; fetching; the reader.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/asset/source.hpp"

#include "client/wc3/format/manifest.hpp"
#include "net/http.hpp"

namespace vornhall::base {

// --- Names and digests ---

/// The server address with every trailing '/' removed.
[[nodiscard]] std::string trim_server_address(std::string_view server);

/// The name of the folder that keeps one server's files: the address after its first "://"
/// (the whole address without one) and without any user name and password, trailing '/'
/// removed, every character other than an ASCII letter, digit or '.' replaced by '-'.
[[nodiscard]] std::string host_folder_name(std::string_view server);

/// The text under "/assets/" that names the file of an asset path on the server, or nothing
/// when the path is not made of plain names only: a root or drive, an empty path, a "." or
/// ".." component anywhere, or a component that is not UTF-8 has no key (so a key never
/// leaves the asset folders). Bytes other than ASCII letters, digits and "-._~" are written
/// as '%' and two upper-case hexadecimal digits.
[[nodiscard]] std::optional<std::string> asset_key(std::string_view path);

/// The 16-digit digest prefix of a digest-named file (last '/'-part at least 17 bytes: 16
/// hexadecimal digits of either case, then '-'), or nothing.
[[nodiscard]] std::optional<std::string_view> name_digest(std::string_view name);

/// Whether the BLAKE3 digest of `bytes` (64 lower-case hexadecimal digits) begins with
/// `expected` taken in lower case. An empty text always matches; one over 64 digits never.
[[nodiscard]] bool digest_matches(std::string_view expected, std::span<const std::uint8_t> bytes);

// --- Fetching ---

/// Why a fetch failed.
struct FetchError {
    enum class Kind : std::uint8_t {
        /// The server answered 404.
        NotFound,
        /// Another status outside 200 to 299 (`status`).
        Status,
        /// The request itself failed (`text`).
        Failed,
    };
    Kind kind = Kind::Failed;
    std::uint16_t status = 0;
    std::string text;
    /// A `Failed` fetch whose answer was longer than the request's `max_body`.
    bool is_oversized = false;

    /// "NotFound", "Status(503)" or "Failed(\"...\")".
    [[nodiscard]] std::string debug_text() const;
    bool operator==(const FetchError&) const = default;
};

/// Bounds the fetches running at once (16 for the streamed source).
using FetchLimiter = std::counting_semaphore<1024>;

/// One permit of a `FetchLimiter`, taken by `acquire` and given back when dropped.
class FetchPermit {
public:
    /// Waits (blocking) for a permit of `limiter`.
    [[nodiscard]] static FetchPermit acquire(std::shared_ptr<FetchLimiter> limiter);
    FetchPermit(FetchPermit&& other) noexcept = default;
    FetchPermit& operator=(FetchPermit&&) = delete;
    FetchPermit(const FetchPermit&) = delete;
    ~FetchPermit();

private:
    explicit FetchPermit(std::shared_ptr<FetchLimiter> limiter) : limiter_(std::move(limiter)) {}
    std::shared_ptr<FetchLimiter> limiter_;
};

/// Fetches server base + `request_path` with up to 4 attempts: 404 and statuses other than
/// 429 and 5xx end at once; 429, 5xx and failed requests are tried again after 500, 1,000
/// and 2,000 ms. An answer longer than `max_body` ends the fetch at once (`is_oversized`),
/// having read no more than one byte past it. The permit is held across every attempt and
/// wait.
[[nodiscard]] boost::asio::awaitable<std::expected<std::string, FetchError>> fetch_with_retries(
    std::string request_path, FetchPermit permit, std::shared_ptr<const std::string> server_base,
    net::HttpTimeouts timeouts = {}, std::uint64_t max_body = net::limits::max_answer_body);

/// Writes a kept file through the atomic writer, creating its folders; a failure is logged
/// at DEBUG as "couldn't keep {}: {}" and otherwise ignored.
void keep_asset_file(const std::filesystem::path& local, std::span<const std::uint8_t> bytes);

// --- The reader ---

/// The size the latest manifest read gives each of its files, by asset path; thread-safe.
class ManifestSizes {
public:
    /// Takes the sizes of `files` in place of the ones held.
    void take(const std::map<std::string, wc3::ManifestFile>& files);
    /// The size the manifest gives the file at `path`; none when it lists no such file (or no
    /// manifest was read yet).
    [[nodiscard]] std::optional<std::uint64_t> size_of(std::string_view path) const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, std::uint64_t> sizes_;
};

/// The streamed source's reader; shared by all reads. Only its `sizes` change, whenever the
/// manifest arrives.
class RemoteAssetReader final : public asset::AssetReader {
public:
    /// The folder of kept files (none: nothing is read from or written to disk).
    const std::optional<std::filesystem::path> local_folder;
    /// The server address without trailing '/'.
    const std::shared_ptr<const std::string> server_base;
    /// At most this many fetches (with their retry waits) run at once.
    const std::shared_ptr<FetchLimiter> fetch_limiter;
    /// The files' sizes as the latest manifest read gives them.
    const std::shared_ptr<ManifestSizes> sizes = std::make_shared<ManifestSizes>();

    RemoteAssetReader(std::optional<std::filesystem::path> local,
                      std::shared_ptr<const std::string> server,
                      std::shared_ptr<FetchLimiter> limiter)
        : local_folder(std::move(local)),
          server_base(std::move(server)),
          fetch_limiter(std::move(limiter)) {}

    /// The whole file: a valid kept copy of a digest-named file, else fetched (and kept when
    /// digest-named). A file the manifest sizes is read up to that size and no further, kept
    /// copy and answer alike: an answer of any other length, digest or none, ends the fetch as
    /// "{key} arrived damaged"; other files keep the general cap (the manifest its own).
    /// Blocks until the fetch ends; runs on the asset IO pool.
    [[nodiscard]] std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> read(
        std::string_view path) override;
};

/// The reader of the streamed source; logs "streaming assets from {}, kept {}".
[[nodiscard]] std::shared_ptr<RemoteAssetReader> new_remote_reader(
    std::optional<std::filesystem::path> local_folder,
    std::shared_ptr<const std::string> server_base, std::shared_ptr<FetchLimiter> fetch_limiter);

/// The streamed source as the application registers it: the server base from `server`, the
/// local folder below `cache` (none without one) and a new limiter of 16 permits.
[[nodiscard]] std::shared_ptr<RemoteAssetReader> streamed_asset_source(
    std::string_view server, const std::optional<std::filesystem::path>& cache);

}  // namespace vornhall::base
