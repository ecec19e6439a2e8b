#pragma once
// The config folder: one small file "{name}.ron" per name ("session", "settings", ...),
// read as text, written whole, deleted. The operations know nothing of the contents.
//
// Files are read through the checked whole-file reader (never a folder, FIFO or device)
// and written through the atomic writer with owner-only permissions, so a crash mid-write
// never leaves a damaged file and no other user can read a kept session token.
// A file that is there but can't be used (unreadable, not UTF-8, or a text its reader refuses)
// is logged and kept as "{name}.ron.unreadable" before anything writes over it, so a bad byte
// never costs the player the settings or the only key to a guest account.
// A name that could lead outside the folder (a path separator, "." or "..", a NUL, empty)
// is refused.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vornhall::base {

/// The config folder: $APPDATA, else $XDG_CONFIG_HOME, else $HOME/.config, then "vornhall".
/// Each variable counts only when it holds an absolute path. Nothing when none counts.
/// Worked out afresh on every call.
[[nodiscard]] std::optional<std::filesystem::path> config_dir();

/// The file of a name: the config folder, then "{name}.ron". Nothing when there is no
/// config folder or the name is not a plain file name.
[[nodiscard]] std::optional<std::filesystem::path> config_file_path(std::string_view name);

/// The whole file of a name as UTF-8 text. Nothing when there is no config folder, the
/// file is missing or unreadable, or its bytes are not valid UTF-8. A file that is there
/// but can't be read (a folder, a FIFO, a device, larger than 1 MiB, no permission) is
/// logged as a warning; it is never waited on. A regular file that can't be read or is not
/// UTF-8 is kept aside (`keep_unreadable_config_file`).
[[nodiscard]] std::optional<std::string> read_config_file(std::string_view name);

/// The suffix of the copy an unreadable config file is kept in: "settings.ron.unreadable".
inline constexpr std::string_view unreadable_suffix = ".unreadable";

/// Keeps the file of a name, which is there but can't be used for `reason`, before anything
/// writes over it: copies its bytes over "{name}.ron.unreadable" (replacing an older copy;
/// a file this user may not read, or too large to copy, gets that second name instead) and
/// logs one warning naming the file, the reason and the copy, or why there is none. A file
/// whose copy already holds its bytes is not copied again, and is reported once per run.
/// True when the copy holds the file's bytes.
bool keep_unreadable_config_file(std::string_view name, std::string_view reason);

/// Checks a config text; the reason it can't be used on failure.
using ConfigCheck = std::function<std::expected<void, std::string>(std::string_view)>;

/// A config file that is there but can't be used.
struct UnusableConfigFile {
    /// The file itself.
    std::filesystem::path file;
    /// Where its bytes are kept ("{name}.ron.unreadable"); none when they couldn't be kept.
    std::optional<std::filesystem::path> copy;
};

/// Nothing when the file of a name is missing, not a regular file, or reads as UTF-8 text
/// that `check` accepts; otherwise the file is kept aside (`keep_unreadable_config_file`) and
/// the result says whether and where.
[[nodiscard]] std::optional<UnusableConfigFile> check_config_file(std::string_view name,
                                                                  const ConfigCheck& check);

/// Whether the file of a name may be written over without losing anything: it is missing,
/// not a regular file, reads as UTF-8 text that `check` accepts, or was kept aside now by
/// `keep_unreadable_config_file` (`check_config_file`).
[[nodiscard]] bool may_replace_config_file(std::string_view name, const ConfigCheck& check);

/// Replaces the file of a name with `contents`, creating the folders. A file that is a
/// symbolic link stays one: the file it names is replaced atomically in its own folder; a
/// link to something other than a regular file (a device, a FIFO, a folder) is refused.
/// Errors: "no config folder", "invalid config name {}", or the file system's message.
/// Logs nothing.
[[nodiscard]] std::expected<void, std::string> write_config_file(std::string_view name,
                                                                 std::string_view contents);

/// Copies the file of `from` byte for byte, whatever it holds, over the file of `to` (written
/// like `write_config_file`). True when copied, false when `from` has no file. Errors as for
/// writing, or the file system's message when the file of `from` cannot be read. Logs nothing.
[[nodiscard]] std::expected<bool, std::string> copy_config_file(std::string_view from,
                                                                std::string_view to);

/// Deletes the file of a name; a missing file counts as success. Errors as for writing.
[[nodiscard]] std::expected<void, std::string> delete_config_file(std::string_view name);

}  // namespace vornhall::base
