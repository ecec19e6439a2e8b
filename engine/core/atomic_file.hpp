#pragma once
// Replacing a file so that readers (and a crash or power cut) see either the old content
// or the new, never a mix: every config and cache writer goes through `write_file_atomic`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vornhall {

/// Permission bits a written file gets unless told otherwise: rw-r--r--.
inline constexpr std::filesystem::perms default_file_permissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

/// Age past which a save's temporary that was never renamed into place counts as abandoned.
inline constexpr std::chrono::seconds stale_temporary_age{60};

/// Replaces (or creates) the file at `path` with `bytes` and exactly the permission bits
/// `permissions` (the process's umask does not apply).
///
/// Writes a uniquely named temporary file ".{name}.tmp-XXXXXX" beside the target, flushes it to
/// disk, renames it over the target and flushes the folder. The folder must exist (see
/// `create_parent_dirs`). After a successful save, temporaries of the same target older than
/// `stale_temporary_age` (left by a save that was killed before its rename) are removed; younger
/// ones may belong to a concurrent save and stay.
/// On failure before the rename the temporary is removed and the old file is untouched.
/// A failure to flush the folder after the rename is still reported: the new content is then
/// in place but might not survive a power cut. A symbolic link at `path` is replaced, not
/// followed.
[[nodiscard]] std::expected<void, std::string> write_file_atomic(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
    std::filesystem::perms permissions = default_file_permissions);

/// `write_file_atomic` with the bytes of a text.
[[nodiscard]] std::expected<void, std::string> write_file_atomic(
    const std::filesystem::path& path, std::string_view bytes,
    std::filesystem::perms permissions = default_file_permissions);

/// Creates the folder that holds `path` and every missing folder above it, flushing each new
/// folder into its parent. Succeeds when they already exist; fails when something in the way is
/// not a folder.
[[nodiscard]] std::expected<void, std::string> create_parent_dirs(
    const std::filesystem::path& path);

}  // namespace vornhall
