#pragma once
// libsndfile handles opened on memory or on a path; shared by the whole-file decoder and
// the streaming decoder. Not part of the audio service's public face.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <sndfile.h>

namespace vornhall::audio::detail {

/// Read position over bytes held in memory, handed to libsndfile's virtual IO.
struct MemoryCursor {
    std::span<const std::byte> bytes;
    sf_count_t offset = 0;
};

/// Closes a libsndfile handle.
struct SndFileCloser {
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

/// An open libsndfile handle with what it reads from; move-only.
struct SndFile {
    /// Keeps the bytes alive while the handle reads them (memory handles only).
    std::shared_ptr<const void> owner;
    /// The virtual IO read position (memory handles only); outlives `handle`.
    std::unique_ptr<MemoryCursor> cursor;
    std::unique_ptr<SNDFILE, SndFileCloser> handle;
    SF_INFO info{};
};

/// Opens bytes held in memory; `owner` keeps `bytes` alive for as long as the handle lives.
[[nodiscard]] std::expected<SndFile, std::string> open_memory(std::span<const std::byte> bytes,
                                                              std::shared_ptr<const void> owner);

/// Opens a file on disk for reading.
[[nodiscard]] std::expected<SndFile, std::string> open_path(const std::filesystem::path& path);

}  // namespace vornhall::audio::detail
