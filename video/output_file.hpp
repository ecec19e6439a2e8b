#pragma once
// The output file of one video: written as a hidden temporary beside the chosen path
// (".{name}.XXXXXX.partial") and moved to the chosen name only when the video is finished,
// never replacing a file that is already there. Destroying it before `publish` deletes the
// temporary, so a cancel or a failure leaves nothing under the video's name. Worker thread only.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>

#include "video/video.hpp"

namespace vornhall::video::detail {

class OutputFile {
public:
    /// Creates the temporary. Fails with `Io` when the chosen name is taken or the folder
    /// cannot be written. `fail_writes_after` (tests only) makes every write past that many
    /// bytes fail with "no space left on device".
    [[nodiscard]] static std::expected<OutputFile, VideoError> create(
        const std::filesystem::path& path, std::optional<std::uint64_t> fail_writes_after = {});

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    /// Writes all of `bytes` at the current position; `Io` on failure.
    [[nodiscard]] std::expected<void, VideoError> write(std::span<const std::uint8_t> bytes);

    /// Moves the position like `lseek`; the new position or an errno value.
    [[nodiscard]] std::expected<std::int64_t, int> seek(std::int64_t offset, int whence);

    /// The temporary's size so far, or an errno value.
    [[nodiscard]] std::expected<std::int64_t, int> size() const;

    /// The errno of the first failed write or seek, 0 when none failed.
    [[nodiscard]] int first_error() const { return first_error_; }

    /// Flushes and closes the temporary and moves it to the chosen name without replacing
    /// anything there; the saved video with the size read back from the file system.
    [[nodiscard]] std::expected<SavedVideo, VideoError> publish();

    /// Closes and deletes the temporary.
    void discard();

    /// The chosen path.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    OutputFile() = default;

    int fd_ = -1;
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::uint64_t written_ = 0;
    std::optional<std::uint64_t> fail_writes_after_;
    int first_error_ = 0;
};

}  // namespace vornhall::video::detail
