/*
 * Reads game assets from a server over HTTP and keeps those with a digest in their name in a local
 * folder. A read turns the path into a URL key, tries the kept copy, and otherwise runs a fetch
 * with retries on the downloads runtime and waits for it. The body is checked against the
 * manifest's size and the name's digest before it is handed out. Reading the manifest fills the
 * size table that later reads use, so files read before it have just the general size cap. A
 * shared limiter bounds how many fetches run at once.
 */
#include "client/base/remote_assets.hpp"

#include <chrono>
#include <cstdio>
#include <future>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

#include "client/base/cache_prune.hpp"
#include "client/base/downloads.hpp"
#include "client/wc3/format/manifest_file.hpp"
#include "net/address.hpp"
#include "net/failure.hpp"

namespace vornhall::base {
namespace {

// The first try counts, so a fetch is repeated at most three times.
constexpr int max_attempts = 4;

bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char to_lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether a first component names a drive ("C:") as it would on Windows.
bool is_drive(std::string_view component) {
    // No slash is asked for after the colon, so "C:x" counts as a drive too.
    return component.size() >= 2 && component[1] == ':' &&
           ((component[0] >= 'a' && component[0] <= 'z') ||
            (component[0] >= 'A' && component[0] <= 'Z'));
}

std::vector<std::uint8_t> to_bytes(std::string text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

// --- Names and digests ---

std::string trim_server_address(std::string_view server) {
    // Request paths start with "/assets/", so a slash left at the end of the base would be
    // doubled.
    while (!server.empty() && server.back() == '/') {
        server.remove_suffix(1);
    }
    return std::string(server);
}

std::string host_folder_name(std::string_view server) {
    // NOTE: a user name and password never become part of a folder's name.
    const std::string address = net::strip_user_info(server);
    // A view into `address`, which is why the stripped text needs a named string that outlives it.
    const std::string_view plain = address;
    const std::size_t scheme = plain.find("://");
    std::string name =
        trim_server_address(scheme == std::string_view::npos ? plain : plain.substr(scheme + 3));
    for (char& c : name) {
        if (!is_ascii_alphanumeric(c) && c != '.') {
            c = '-';
        }
    }
    return name;
}

// Rebuilds the path component by component as the percent-encoded name used in requests: "a//b c/"
// gives "a/b%20c". Nothing comes back for an empty or absolute path, a "." or ".." component, a
// leading drive, a backslash or invalid UTF-8. `read` relies on these refusals when it joins the
// raw path to the local folder.
std::optional<std::string> asset_key(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') {
        return std::nullopt;
    }
    std::string key;
    bool is_first = true;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Doubled and trailing slashes leave empty components, which are dropped.
        if (component.empty()) {
            continue;
        }
        // NOTE: a backslash separates components on Windows, so it may not hide a "..".
        if (component == "." || component == ".." || (is_first && is_drive(component)) ||
            component.find('\\') != std::string_view::npos || !is_valid_utf8(component)) {
            return std::nullopt;
        }
        if (!is_first) {
            key.push_back('/');
        }
        is_first = false;
        for (char c : component) {
            if (is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                key.push_back(c);
            } else {
                // Encodes bytes, not characters: "é" is C3 A9 in UTF-8 and becomes "%C3%A9". The
                // cast keeps such bytes from being formatted as negative numbers.
                key += fmt::format("%{:02X}", static_cast<unsigned char>(c));
            }
        }
    }
    if (key.empty()) {
        return std::nullopt;
    }
    return key;
}

// Recognises a last component that starts with 16 hex digits and a dash:
// "maps/0123456789abcdef-town.bin" gives "0123456789abcdef". The result is a view into `name`, so
// the caller must keep that text alive.
std::optional<std::string_view> name_digest(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // 16 digits and the dash make 17 characters; checking the length first keeps the index and the
    // loop below in range.
    if (last.size() < 17 || last[16] != '-') {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 16; ++i) {
        if (!is_hex_digit(last[i])) {
            return std::nullopt;
        }
    }
    return last.substr(0, 16);
}

// Compares only as many digits as `expected` has, so the 16 from a file name are checked against
// the start of the full hash. An empty digest matches anything.
bool digest_matches(std::string_view expected, std::span<const std::uint8_t> bytes) {
    if (expected.empty()) {
        return true;
    }
    // A BLAKE3 hash of 32 bytes has 64 hex digits; a longer text would index past the end of
    // `actual`.
    if (expected.size() > 64) {
        return false;
    }
    const std::string actual = blake3_hex(blake3(bytes));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the expected side is lowered, so this counts on `blake3_hex` writing lower-case
        // digits.
        if (to_lower_ascii(expected[i]) != actual[i]) {
            return false;
        }
    }
    return true;
}

// --- Fetching ---

std::string FetchError::debug_text() const {
    switch (kind) {
        case Kind::NotFound:
            return "NotFound";
        case Kind::Status:
            return fmt::format("Status({})", status);
        case Kind::Failed: {
            std::string quoted = "Failed(\"";
            for (char c : text) {
                if (c == '"' || c == '\\') {
                    quoted.push_back('\\');
                }
                quoted.push_back(c);
            }
            return quoted + "\")";
        }
    }
    return "Failed";
}

FetchPermit FetchPermit::acquire(std::shared_ptr<FetchLimiter> limiter) {
    // The slot is taken before the permit exists, so the destructor gives back only what was
    // really acquired.
    limiter->acquire();
    return FetchPermit(std::move(limiter));
}

FetchPermit::~FetchPermit() {
    // A permit whose limiter was moved into another one has nothing to release; without the check
    // the slot's move would end in a null dereference.
    if (limiter_) {
        limiter_->release();
    }
}

// Tries a GET until it succeeds, fails for good or runs out of attempts, and returns the body or
// the last failure. The parameters are taken by value because the coroutine's frame must own them
// after the caller has moved on.
boost::asio::awaitable<std::expected<std::string, FetchError>> fetch_with_retries(
    std::string request_path, FetchPermit permit, std::shared_ptr<const std::string> server_base,
    net::HttpTimeouts timeouts, std::uint64_t max_body) {
    // NOTE: the permit lives in this frame, so it is held across every attempt and wait.
    (void)permit;
    FetchError last;
    for (int attempt = 1; attempt <= max_attempts; ++attempt) {
        // NOTE: every argument is a named local (g++ 12 destroys temporaries made inside a
        // co_await expression twice).
        net::HttpRequest request{net::HttpMethod::Get, request_path, std::nullopt, std::nullopt,
                                 max_body};
        std::string address = *server_base;
        std::string accept = "*/*";
        net::HttpProgress no_progress;
        std::expected<net::HttpAnswer, net::NetError> answer =
            co_await net::http_request(std::move(address), std::move(request), std::move(accept),
                                       std::move(no_progress), timeouts);
        bool is_retried = true;
        if (!answer) {
            last = FetchError{FetchError::Kind::Failed, 0, net::describe_net_error(answer.error())};
            // NOTE: an answer too large to take is as large the next time.
            const auto* connect = std::get_if<net::NetConnect>(&answer.error());
            last.is_oversized = connect != nullptr && net::is_oversized_answer(*connect);
            is_retried = !last.is_oversized;
        } else if (answer->status >= 200 && answer->status <= 299) {
            co_return std::move(answer->body);
        } else if (answer->status == 404) {
            co_return std::unexpected(FetchError{FetchError::Kind::NotFound, 404, {}});
        } else {
            last = FetchError{FetchError::Kind::Status, answer->status, {}};
            // Too many requests (429) and server errors may pass with time. Other statuses, such
            // as 403, would be the same again and end the loop at once.
            is_retried = answer->status == 429 || answer->status >= 500;
        }
        // Tested before the wait, so the last failure is returned without a pointless delay.
        if (!is_retried || attempt == max_attempts) {
            break;
        }
        log::debug("client", "fetching {} failed ({}); trying again", request_path,
                   last.debug_text());
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
        // Doubles each time: 500 ms after the first attempt, then 1000 and 2000, so at most 3.5
        // seconds are spent waiting.
        timer.expires_after(std::chrono::milliseconds(250 << attempt));
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
    co_return std::unexpected(std::move(last));
}

// Keeping a file is a convenience: a failure is logged at debug level and not returned, as the
// caller already has the bytes.
void keep_asset_file(const std::filesystem::path& local, std::span<const std::uint8_t> bytes) {
    if (!local.has_parent_path()) {
        return;
    }
    std::expected<void, std::string> kept = create_parent_dirs(local);
    if (kept) {
        kept = write_file_atomic(local, bytes);
    }
    if (!kept) {
        log::debug("client", "couldn't keep {}: {}", local.string(), kept.error());
    }
}

// --- The reader ---

void ManifestSizes::take(const std::map<std::string, wc3::ManifestFile>& files) {
    // Filled before the lock is taken, so other threads wait only for the table to be moved in,
    // not for it to be built.
    std::unordered_map<std::string, std::uint64_t> sizes;
    sizes.reserve(files.size());
    for (const auto& [source_path, file] : files) {
        // Keyed by the file's own `path`, not by the map's key. If two entries share a path,
        // `emplace` keeps the first size.
        sizes.emplace(file.path, file.size);
    }
    std::lock_guard guard(lock_);
    // Replaces the whole table, so a file that the new manifest doesn't list no longer has a known
    // size.
    sizes_ = std::move(sizes);
}

std::optional<std::uint64_t> ManifestSizes::size_of(std::string_view path) const {
    std::lock_guard guard(lock_);
    const auto found = sizes_.find(std::string(path));
    if (found == sizes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> RemoteAssetReader::read(
    std::string_view path) {
    const std::optional<std::string> key = asset_key(path);
    if (!key) {
        return std::unexpected(asset::ReaderError::not_found(path));
    }
    // The digest is a view into `key`, which therefore has to stay unchanged until the end of the
    // read.
    const std::optional<std::string_view> digest = name_digest(*key);
    std::optional<std::filesystem::path> local;
    if (local_folder) {
        // Uses the path as given, not the percent-encoded key, and must stay after the `asset_key`
        // check that refuses "..", drives and absolute paths.
        local = *local_folder / std::filesystem::path(std::string(path));
    }
    // NOTE: the manifest gives every file's size, so nothing is read past it: a body of any
    // other length, shorter or longer, ends as "{key} arrived damaged", however much more the
    // server would send and whether or not the name carries a digest. This goes beyond the
    // digest check, which only digest-named files have: without it a file without a digest
    // would be taken however it was cut, and a long body held whole before being refused.
    // The manifest itself is read whole, so it has a cap of its own.
    const bool is_manifest = *key == "manifest.bin";
    bool is_sized = false;
    std::uint64_t max_body = net::limits::max_answer_body;
    if (is_manifest) {
        max_body = wc3::max_manifest_bytes;
    } else if (const std::optional<std::uint64_t> size = sizes->size_of(path)) {
        max_body = *size;
        is_sized = true;
    }
    // Only a digest can tell that a kept copy is still the right one, so files without one are
    // always fetched. A copy that can't be read is passed over silently; one that doesn't match is
    // logged and fetched again.
    if (digest && local) {
        if (std::expected<std::vector<std::uint8_t>, FileReadError> kept =
                read_whole_file_bytes(*local, is_sized ? max_body : file_limits::asset)) {
            if (digest_matches(*digest, *kept)) {
                return std::make_unique<asset::MemoryReader>(std::move(*kept));
            }
            log::warn("client", "{} was damaged; fetching it again", local->string());
        }
    }
    DownloadsRuntime* runtime = downloads_runtime();
    if (runtime == nullptr) {
        return std::unexpected(
            asset::ReaderError::io(fmt::format("couldn't fetch {}: {}", *key, "no runtime")));
    }
    // Taken before the fetch is spawned and moved into it, so the slot stays in use until the
    // coroutine's frame is gone.
    FetchPermit permit = FetchPermit::acquire(fetch_limiter);
    std::future<std::expected<std::string, FetchError>> task = runtime->spawn(fetch_with_retries(
        "/assets/" + *key, std::move(permit), server_base, net::HttpTimeouts{}, max_body));
    std::expected<std::string, FetchError> fetched;
    try {
        // Blocks the calling thread until the fetch ends, and rethrows whatever the coroutine
        // threw.
        fetched = task.get();
    } catch (const std::exception& failure) {
        return std::unexpected(
            asset::ReaderError::io(fmt::format("couldn't fetch {}: {}", *key, failure.what())));
    }
    if (!fetched) {
        switch (fetched.error().kind) {
            case FetchError::Kind::NotFound:
                return std::unexpected(asset::ReaderError::not_found(path));
            case FetchError::Kind::Status:
                return std::unexpected(asset::ReaderError::http(fetched.error().status, path));
            case FetchError::Kind::Failed:
                // With a known size the cap was that size, so an oversized answer means the file
                // is longer than the manifest says. Without one it merely passed the general cap
                // and is reported as a failed fetch.
                if (is_sized && fetched.error().is_oversized) {
                    return std::unexpected(
                        asset::ReaderError::io(fmt::format("{} arrived damaged", *key)));
                }
                return std::unexpected(asset::ReaderError::io(
                    fmt::format("couldn't fetch {}: {}", *key, fetched.error().text)));
        }
    }
    std::vector<std::uint8_t> bytes = to_bytes(std::move(*fetched));
    // NOTE: a body cut short is as damaged as a longer one, whether or not a digest tells.
    const bool is_whole = !is_sized || bytes.size() == max_body;
    if (!is_whole || (digest && !digest_matches(*digest, bytes))) {
        return std::unexpected(asset::ReaderError::io(fmt::format("{} arrived damaged", *key)));
    }
    // Files are kept only after the checks above, so a damaged body never replaces a kept copy.
    if (digest) {
        if (local) {
            keep_asset_file(*local, bytes);
        }
    } else if (is_manifest) {
        // "manifest.bin" is too short to hold a digest, so it is fetched on every read. If it
        // can't be parsed, the earlier sizes stay and the bytes are still returned for the caller
        // to judge.
        if (std::expected<wc3::ManifestAsset, wc3::AssetFormatError> manifest =
                wc3::read_manifest_file(bytes)) {
            sizes->take(manifest->files);
        }
        if (local) {
            start_cache_prune(*this, bytes);
        }
    }
    return std::make_unique<asset::MemoryReader>(std::move(bytes));
}

std::shared_ptr<RemoteAssetReader> new_remote_reader(
    std::optional<std::filesystem::path> local_folder,
    std::shared_ptr<const std::string> server_base, std::shared_ptr<FetchLimiter> fetch_limiter) {
    // Must come before the moves below, which empty both values. The user name and password are
    // stripped so they don't end up in the log.
    log::info("client", "streaming assets from {}, kept {}", net::strip_user_info(*server_base),
              local_folder ? local_folder->string() : std::string("nowhere"));
    return std::make_shared<RemoteAssetReader>(std::move(local_folder), std::move(server_base),
                                               std::move(fetch_limiter));
}

std::shared_ptr<RemoteAssetReader> streamed_asset_source(
    std::string_view server, const std::optional<std::filesystem::path>& cache) {
    std::optional<std::filesystem::path> local;
    if (cache) {
        // Each server gets a folder of its own, such as "assets/localhost-8080" in the cache.
        // Without a cache folder, assets are held in memory only.
        local = *cache / "assets" / host_folder_name(server);
    }
    // The reader gets a limiter of its own with 16 slots.
    return new_remote_reader(std::move(local),
                             std::make_shared<const std::string>(trim_server_address(server)),
                             std::make_shared<FetchLimiter>(16));
}

}  // namespace vornhall::base
