/*
 * Decodes the manifest on the caller's thread, then leaves the folder scan and the deleting to a
 * detached thread that compares file names with the manifest's.
 */
#include "client/base/cache_prune.hpp"

#include <expected>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

#include "client/base/remote_assets.hpp"
#include "client/wc3/format/manifest_file.hpp"

namespace vornhall::base {

void start_cache_prune(const RemoteAssetReader& reader, std::span<const std::uint8_t> manifest) {
    if (!reader.local_folder) {
        return;
    }
    std::expected<wc3::ManifestAsset, wc3::AssetFormatError> decoded =
        wc3::read_manifest_file(manifest);
    if (!decoded) {
        return;
    }
    // The thread gets its own copy of the folder path and takes over the file map, so `reader`
    // needn't outlive this call.
    std::thread(prune_kept_files, *reader.local_folder, std::move(decoded->files)).detach();
}

std::size_t prune_kept_files(std::filesystem::path folder,
                             std::map<std::string, wc3::ManifestFile> files) {
    std::unordered_set<std::string> in_use;
    in_use.reserve(files.size());
    // Entries that share a file path collapse into one name; with no entries, no digest-named file
    // counts as in use.
    for (auto& [source_path, file] : files) {
        in_use.insert(std::move(file.path));
    }
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error) {
        return 0;
    }
    std::size_t deleted = 0;
    for (const std::filesystem::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (!is_valid_utf8(name) || !name_digest(name) || in_use.contains(name)) {
            continue;
        }
        std::error_code ignored;
        // A failed removal, or a file already gone, yields false and isn't counted; the scan goes
        // on.
        if (entry.is_regular_file(ignored) && std::filesystem::remove(entry.path(), ignored)) {
            ++deleted;
        }
    }
    if (deleted > 0) {
        log::info("client", "deleted {} kept asset files the server no longer uses", deleted);
    }
    return deleted;
}

}  // namespace vornhall::base
