/*
 * Maps source names to readers and gets asset bytes from a folder on disk or from files embedded
 * in the program. Both readers return a MemoryReader holding a full copy of the bytes, so a loader
 * parses from memory. Failures are returned as ReaderError values, which to_string turns into text
 * for the load's error.
 */
#include "engine/asset/source.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "engine/asset/path.hpp"
#include "engine/core/file_read.hpp"

namespace vornhall::asset {

std::expected<void, std::string> MemoryReader::read_to_end(std::vector<std::uint8_t>& out) {
    // Appends to what out already holds, and only from the current position on, so a second call
    // adds nothing.
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_), bytes_.end());
    position_ = bytes_.size();
    return {};
}

std::string to_string(const ReaderError& error) {
    switch (error.kind) {
        case ReaderError::Kind::NotFound:
            return fmt::format("path not found: {}", error.detail);
        case ReaderError::Kind::Io:
            return error.detail;
        case ReaderError::Kind::Http:
            return fmt::format("HTTP error {} for {}", error.status, error.detail);
    }
    return error.detail;
}

// --- FileAssetReader ---

std::expected<std::unique_ptr<Reader>, ReaderError> FileAssetReader::read(std::string_view path) {
    // Must come before the join: an absolute path would replace root_ altogether, and ".." would
    // climb out of it.
    if (!is_plain_relative_path(path)) {
        return std::unexpected(ReaderError::not_found(path));
    }
    const std::filesystem::path full = root_ / std::filesystem::path(std::string(path));
    std::expected<std::vector<std::uint8_t>, FileReadError> bytes =
        read_whole_file_bytes(full, file_limits::asset);
    if (!bytes) {
        // Only a missing file becomes "not found"; other faults keep their reason for the message.
        if (bytes.error().fault == FileReadFault::Missing) {
            return std::unexpected(ReaderError::not_found(path));
        }
        return std::unexpected(
            ReaderError::io(fmt::format("couldn't read {}: {}", path, bytes.error().reason)));
    }
    return std::make_unique<MemoryReader>(std::move(*bytes));
}

std::expected<std::vector<std::string>, ReaderError> FileAssetReader::read_directory(
    std::string_view path) {
    // An empty path means the root folder itself, which can be listed, although read refuses it as
    // a file.
    if (!path.empty() && !is_plain_relative_path(path)) {
        return std::unexpected(ReaderError::not_found(path));
    }
    std::error_code code;
    std::filesystem::directory_iterator it(root_ / std::filesystem::path(std::string(path)), code);
    // A failure to open the folder is reported as not found, whatever its cause.
    if (code) {
        return std::unexpected(ReaderError::not_found(path));
    }
    std::vector<std::string> out;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        // Entries include the folder, so they can be passed straight back to read: listing "icons"
        // gives "icons/fire.png", listing the root gives "fire.png".
        out.push_back(path.empty() ? name : fmt::format("{}/{}", path, name));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::expected<bool, ReaderError> FileAssetReader::is_directory(std::string_view path) {
    if (!path.empty() && !is_plain_relative_path(path)) {
        return false;
    }
    std::error_code code;
    // The error code is ignored on purpose of the result: a missing or unreadable path simply
    // gives false.
    return std::filesystem::is_directory(root_ / std::filesystem::path(std::string(path)), code);
}

// --- EmbeddedAssetReader ---

void EmbeddedAssetReader::add(std::span<const EmbeddedFile> files) {
    std::lock_guard lock(mutex_);
    for (const EmbeddedFile& file : files) {
        // A file added later under the same path replaces the earlier one.
        files_.insert_or_assign(std::string(file.path), file.bytes);
    }
}

std::expected<std::unique_ptr<Reader>, ReaderError> EmbeddedAssetReader::read(
    std::string_view path) {
    std::string_view bytes;
    {
        std::lock_guard lock(mutex_);
        // Paths are matched exactly as keys, so no check of their form is needed here.
        auto at = files_.find(path);
        if (at == files_.end()) {
            return std::unexpected(ReaderError::not_found(path));
        }
        bytes = at->second;
    }
    // The copy is made after the lock is released, which relies on the bytes staying in place once
    // their entry is found.
    return std::make_unique<MemoryReader>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// --- Folders ---

std::filesystem::path executable_dir() {
    std::error_code code;
    // On Linux this link names the running binary. Where it can't be read, the current folder is
    // used instead.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", code);
    if (code || exe.empty()) {
        return std::filesystem::current_path(code);
    }
    return exe.parent_path();
}

std::filesystem::path resolve_asset_folder(const std::filesystem::path& folder) {
    // A relative folder is resolved against the program, not the working directory, so "assets" is
    // found wherever the program is started from.
    return folder.is_absolute() ? folder : executable_dir() / folder;
}

// --- AssetSources ---

AssetSources::AssetSources() : embedded_(std::make_shared<EmbeddedAssetReader>()) {
    // The reader is also kept in embedded_, so add_embedded can reach it without a lookup by name.
    sources_.emplace(std::string(embedded_name), embedded_);
}

AssetSources& AssetSources::set_default(std::shared_ptr<AssetReader> reader) {
    // A path without "://" parses to an empty source name, which is why the default source is
    // stored under "".
    return insert("", std::move(reader));
}

AssetSources& AssetSources::insert(std::string name, std::shared_ptr<AssetReader> reader) {
    sources_.insert_or_assign(std::move(name), std::move(reader));
    return *this;
}

AssetSources& AssetSources::add_embedded(std::span<const EmbeddedFile> files) {
    embedded_->add(files);
    return *this;
}

std::shared_ptr<AssetReader> AssetSources::get(std::string_view name) const {
    auto at = sources_.find(name);
    // Null tells load_erased that the name is unknown, and it then fails the load.
    return at != sources_.end() ? at->second : nullptr;
}

}  // namespace vornhall::asset
