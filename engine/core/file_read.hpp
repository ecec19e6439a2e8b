#pragma once
// Reading a whole local file without trusting what the path names: every whole-file read of
// a config, cache or asset file goes through here.
//
// The file is opened without blocking (a FIFO with no writer cannot stall the caller), and
// anything but a regular file (a folder, a FIFO, a device such as /dev/zero behind a link)
// is refused before a byte is read. The caller names the largest size it accepts; a larger
// file, or one that grows past it while being read, is refused without reading further.
// Failures are values, never exceptions.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vornhall {

/// Why a whole-file read failed.
enum class FileReadFault : std::uint8_t {
    /// Nothing at the path (or a folder on the way is missing).
    Missing = 0,
    /// A folder, FIFO, socket or device.
    NotAFile = 1,
    /// Larger than the caller's limit.
    TooLarge = 2,
    /// The file's permissions refuse this user.
    Denied = 3,
    /// Any other failure of the file system.
    Failed = 4,
};

/// A failed whole-file read.
struct FileReadError {
    FileReadFault fault = FileReadFault::Failed;
    /// What went wrong, without the path ("it is a folder", "Permission denied").
    std::string reason;
    /// "couldn't read {path}: {reason}", ready for a log line.
    std::string message;
};

/// Size limits callers share.
namespace file_limits {
/// Small RON and JSON files kept by the client (settings, session, crash report).
inline constexpr std::uint64_t small_text = std::uint64_t{1} << 20;
/// Asset files on disk, the same as the largest answer body the HTTP client accepts.
inline constexpr std::uint64_t asset = std::uint64_t{512} << 20;
}  // namespace file_limits

/// The whole file as bytes in a text, at most `max_bytes` long.
[[nodiscard]] std::expected<std::string, FileReadError> read_whole_file(
    const std::filesystem::path& path, std::uint64_t max_bytes);

/// The whole file as a byte vector, at most `max_bytes` long.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, FileReadError> read_whole_file_bytes(
    const std::filesystem::path& path, std::uint64_t max_bytes);

/// Hands the file to `each` in pieces of up to 1 MiB, in order, without holding it whole;
/// gives the number of bytes read. The same checks as `read_whole_file`; after a failure
/// `each` may already have seen some pieces.
[[nodiscard]] std::expected<std::uint64_t, FileReadError> read_file_in_pieces(
    const std::filesystem::path& path, std::uint64_t max_bytes,
    const std::function<void(std::span<const std::uint8_t>)>& each);

}  // namespace vornhall
