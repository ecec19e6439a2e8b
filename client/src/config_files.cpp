/*
 * Reads, writes, copies and deletes the player's small config files, each addressed by a bare name
 * rather than a path. Every operation first turns the name into a .ron file in the config folder
 * through file_of, which refuses names that could lead outside it. Writing then follows symbolic
 * links and replaces the final file atomically, and copying is a read followed by that same write.
 * Reading reports failure as an empty optional, while the changing operations return an error
 * text.
 */
#include "client/src/config_files.hpp"

#include <system_error>

#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "client/src/user_folders.hpp"

namespace vornhall::client {
namespace {

// Mode 0600: the owner may read and write, group and others get nothing. Writes and copies both
// end up using it.
constexpr std::filesystem::perms owner_only =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Keeps a name a single path component, so "keys" passes while "", "..", "a/b" and "a\b" are
// refused. The explicit length 3 is needed for the NUL to be part of the searched set; a view made
// from the literal alone would stop before it.
bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

/// The file of a name, or the error text that writing and deleting report.
std::expected<std::filesystem::path, std::string> file_of(std::string_view name) {
    if (!is_plain_name(name)) {
        return std::unexpected(fmt::format("invalid config name {:?}", std::string(name)));
    }
    std::optional<std::filesystem::path> folder = config_dir();
    if (!folder) {
        return std::unexpected("no config folder");
    }
    // The extension is added here, so callers pass "keys" and get keys.ron in the folder.
    return *folder / fmt::format("{}.ron", name);
}

/// The file a path finally names: symbolic links followed (relative targets from the link's
/// folder, at most 40 of them), the path itself when it is no link.
std::expected<std::filesystem::path, std::string> follow_links(std::filesystem::path path) {
    // The bound ends a cycle such as a.ron to b.ron and back to a.ron, which would otherwise never
    // finish.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        // A path that does not exist is not a link either, so it comes back unchanged and a first
        // write can create it.
        if (!std::filesystem::is_symlink(path, error)) {
            return path;
        }
        std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            return std::unexpected(fmt::format("couldn't follow the link {}: {}", path.string(),
                                               error.message()));
        }
        // A relative target counts from the folder holding the link: cfg/a.ron pointing to
        // ../own/a.ron becomes cfg/../own/a.ron.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::unexpected(fmt::format("{} is a loop of links", path.string()));
}

std::string describe(const std::error_code& error) {
    return fmt::format("{} (os error {})", error.message(), error.value());
}

}  // namespace

std::optional<std::filesystem::path> config_dir() {
    return user_folder("APPDATA", "XDG_CONFIG_HOME", ".config");
}

// Drops the error text of file_of: a bad name and an absent config folder look the same to the
// caller.
std::optional<std::filesystem::path> config_file_path(std::string_view name) {
    std::expected<std::filesystem::path, std::string> path = file_of(name);
    if (!path) {
        return std::nullopt;
    }
    return *path;
}

std::optional<std::string> read_config_file(std::string_view name) {
    std::optional<std::filesystem::path> path = config_file_path(name);
    if (!path) {
        return std::nullopt;
    }
    std::expected<std::string, FileReadError> text =
        read_whole_file(*path, file_limits::small_text);
    if (!text) {
        // A missing file is the normal case before anything was saved, so only other read failures
        // are logged.
        if (text.error().fault != FileReadFault::Missing) {
            log::warn("client", "{}", text.error().message);
        }
        return std::nullopt;
    }
    // Callers get valid UTF-8 or nothing; a file with broken bytes counts as unreadable, without a
    // log line.
    if (!is_valid_utf8(*text)) {
        return std::nullopt;
    }
    return std::move(*text);
}

std::expected<void, std::string> write_config_file(std::string_view name,
                                                   std::string_view contents) {
    std::expected<std::filesystem::path, std::string> path = file_of(name);
    if (!path) {
        return std::unexpected(path.error());
    }
    if (std::expected<void, std::string> made = create_parent_dirs(*path); !made) {
        return made;
    }
    // NOTE: a config file kept as a link (to a folder of the player's own) stays a link: the
    // new content replaces the file it names, atomically beside it.
    std::expected<std::filesystem::path, std::string> file = follow_links(*path);
    if (!file) {
        return std::unexpected(file.error());
    }
    return write_file_atomic(*file, contents, owner_only);
}

std::expected<bool, std::string> copy_config_file(std::string_view from, std::string_view to) {
    std::expected<std::filesystem::path, std::string> source = file_of(from);
    if (!source) {
        return std::unexpected(source.error());
    }
    // The bytes are copied as they are, with no UTF-8 check, so a file that read_config_file
    // refuses can still be copied.
    std::expected<std::string, FileReadError> bytes =
        read_whole_file(*source, file_limits::small_text);
    if (!bytes) {
        if (bytes.error().fault == FileReadFault::Missing) {
            // False means there was nothing to copy, which is not an error; the destination is
            // left untouched.
            return false;
        }
        return std::unexpected(bytes.error().reason);
    }
    // Going through write_config_file gives the copy the same name check, link handling and
    // permissions as a direct write.
    if (std::expected<void, std::string> written = write_config_file(to, *bytes); !written) {
        return std::unexpected(written.error());
    }
    return true;
}

std::expected<void, std::string> delete_config_file(std::string_view name) {
    std::expected<std::filesystem::path, std::string> path = file_of(name);
    if (!path) {
        return std::unexpected(path.error());
    }
    std::error_code error;
    // Removes the named entry itself: if it is a link, the link goes and the file it points to
    // stays.
    std::filesystem::remove(*path, error);
    // Deleting a file that is already gone counts as success, so the call can be repeated.
    if (error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected(describe(error));
    }
    return {};
}

}  // namespace vornhall::client
