#pragma once
// Asset sources: where the bytes of assets come from.
//
// A source is an `AssetReader`: given a path inside the source it opens a `Reader` over the
// whole file. Sources are called on the asset IO pool, possibly from several threads at
// once, and may block there (a network source waits for its download); they never run on
// the main thread. Assets carry no companion meta files: `read_meta` answers "not found"
// unless a source overrides it, and the asset server never asks for one.
//
// `AssetSources` (a resource) names the sources: the default one and named ones ("embedded"
// is always there). Insert it, or change it, before `AssetPlugin` is added to replace the
// default source; the plugin otherwise makes the default a `FileAssetReader` on the asset
// folder beside the program.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded.hpp"

namespace vornhall::asset {

// --- Readers ---

/// Reads one opened file.
class Reader {
public:
    virtual ~Reader() = default;
    /// Appends the whole rest of the file to `out`; the error is the I/O error's text.
    [[nodiscard]] virtual std::expected<void, std::string> read_to_end(
        std::vector<std::uint8_t>& out) = 0;
};

/// A reader over bytes held in memory, starting at the first byte.
class MemoryReader final : public Reader {
public:
    explicit MemoryReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    [[nodiscard]] std::expected<void, std::string> read_to_end(
        std::vector<std::uint8_t>& out) override;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

/// Why a source could not give a file.
struct ReaderError {
    enum class Kind : std::uint8_t {
        /// No such file (`detail` holds the path).
        NotFound,
        /// Reading failed (`detail` holds the error text).
        Io,
        /// A server answered with an HTTP error status (`status`; `detail` holds the path).
        Http,
    };
    Kind kind = Kind::NotFound;
    std::string detail;
    std::uint16_t status = 0;

    [[nodiscard]] static ReaderError not_found(std::string_view path) {
        return {Kind::NotFound, std::string(path), 0};
    }
    [[nodiscard]] static ReaderError io(std::string text) { return {Kind::Io, std::move(text), 0}; }
    [[nodiscard]] static ReaderError http(std::uint16_t code, std::string_view path) {
        return {Kind::Http, std::string(path), code};
    }
    bool operator==(const ReaderError&) const = default;
};

/// "path not found: {}", the I/O text, or "HTTP error {} for {}".
[[nodiscard]] std::string to_string(const ReaderError& error);

// --- Sources ---

/// A source of asset files. Implementations are safe to call from several threads at once.
class AssetReader {
public:
    virtual ~AssetReader() = default;
    /// Opens the file at `path` (a path inside the source).
    [[nodiscard]] virtual std::expected<std::unique_ptr<Reader>, ReaderError> read(
        std::string_view path) = 0;
    /// Opens the meta file of `path`; by default there is none.
    [[nodiscard]] virtual std::expected<std::unique_ptr<Reader>, ReaderError> read_meta(
        std::string_view path) {
        return std::unexpected(ReaderError::not_found(path));
    }
    /// The paths inside a folder; by default not found.
    [[nodiscard]] virtual std::expected<std::vector<std::string>, ReaderError> read_directory(
        std::string_view path) {
        return std::unexpected(ReaderError::not_found(path));
    }
    /// Whether `path` is a folder; by default false.
    [[nodiscard]] virtual std::expected<bool, ReaderError> is_directory(std::string_view) {
        return false;
    }
};

/// Files below a folder on disk. Paths that are not plain relative paths (a root, ".", "..")
/// are not found, so a path never leaves the folder. Only regular files of at most
/// `file_limits::asset` bytes are read; a folder, FIFO or device is an input/output error.
class FileAssetReader final : public AssetReader {
public:
    explicit FileAssetReader(std::filesystem::path root) : root_(std::move(root)) {}
    [[nodiscard]] const std::filesystem::path& root() const noexcept { return root_; }

    [[nodiscard]] std::expected<std::unique_ptr<Reader>, ReaderError> read(
        std::string_view path) override;
    [[nodiscard]] std::expected<std::vector<std::string>, ReaderError> read_directory(
        std::string_view path) override;
    [[nodiscard]] std::expected<bool, ReaderError> is_directory(std::string_view path) override;

private:
    std::filesystem::path root_;
};

/// Files compiled into the program, by path; more can be added at any time.
class EmbeddedAssetReader final : public AssetReader {
public:
    /// Adds files (their bytes must live as long as the program, as embedded files do);
    /// a path added again is replaced.
    void add(std::span<const EmbeddedFile> files);
    [[nodiscard]] std::expected<std::unique_ptr<Reader>, ReaderError> read(
        std::string_view path) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::string_view, std::less<>> files_;
};

/// The folder of the running program (from /proc/self/exe; the current folder if unknown).
[[nodiscard]] std::filesystem::path executable_dir();

/// The asset folder: `folder` as given when absolute, else below `executable_dir()`.
[[nodiscard]] std::filesystem::path resolve_asset_folder(const std::filesystem::path& folder);

/// The asset sources by name (a resource). The empty name is the default source.
class AssetSources {
public:
    /// The name of the source of files compiled into the program.
    static constexpr std::string_view embedded_name = "embedded";

    AssetSources();
    /// Makes `reader` the default source, replacing the one there.
    AssetSources& set_default(std::shared_ptr<AssetReader> reader);
    /// Registers a named source ("name://path"), replacing one of the same name.
    AssetSources& insert(std::string name, std::shared_ptr<AssetReader> reader);
    /// Adds files to the "embedded" source.
    AssetSources& add_embedded(std::span<const EmbeddedFile> files);
    /// The source of that name ("" for the default), or null.
    [[nodiscard]] std::shared_ptr<AssetReader> get(std::string_view name) const;
    [[nodiscard]] bool has_default() const { return get("") != nullptr; }

private:
    std::map<std::string, std::shared_ptr<AssetReader>, std::less<>> sources_;
    std::shared_ptr<EmbeddedAssetReader> embedded_;
};

}  // namespace vornhall::asset
