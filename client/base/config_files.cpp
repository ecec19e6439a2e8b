#include "client/base/config_files.hpp"

#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/core/unicode.hpp"

#include "client/base/user_folders.hpp"

namespace vornhall::base {
namespace {

constexpr std::filesystem::perms owner_only =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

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
    return *folder / fmt::format("{}.ron", name);
}

/// The file a path finally names: symbolic links followed (relative targets from the link's
/// folder, at most 40 of them), the path itself when it is no link.
std::expected<std::filesystem::path, std::string> follow_links(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) {
            return path;
        }
        std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            return std::unexpected(fmt::format("couldn't follow the link {}: {}", path.string(),
                                               error.message()));
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::unexpected(fmt::format("{} is a loop of links", path.string()));
}

std::string describe(const std::error_code& error) {
    return fmt::format("{} (os error {})", error.message(), error.value());
}

/// The most bytes of an unreadable config file copied aside; a larger one is kept by name.
constexpr std::uint64_t max_copied_aside = std::uint64_t{64} << 20;

/// Copies the file at `path` (links followed) over `aside`, or gives it that second name
/// when its bytes can't be read here; the error text otherwise.
std::expected<void, std::string> copy_aside(const std::filesystem::path& path,
                                            const std::filesystem::path& aside) {
    std::expected<std::filesystem::path, std::string> file = follow_links(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    std::expected<std::string, FileReadError> bytes = read_whole_file(*file, max_copied_aside);
    if (bytes) {
        return write_file_atomic(aside, *bytes, owner_only);
    }
    const FileReadFault fault = bytes.error().fault;
    if (fault != FileReadFault::Denied && fault != FileReadFault::TooLarge) {
        return std::unexpected(bytes.error().reason);
    }
    // NOTE: the bytes stay where they are under a second name; every write replaces the
    // config file by renaming, so that name keeps the old file.
    std::error_code error;
    std::filesystem::remove(aside, error);
    std::filesystem::create_hard_link(*file, aside, error);
    if (error) {
        return std::unexpected(describe(error));
    }
    return {};
}

/// Whether `aside` already keeps the file at `path`: the same file by a second name, or a
/// copy of `bytes` (when they could be read).
bool is_kept_aside(const std::filesystem::path& path, const std::filesystem::path& aside,
                   const std::optional<std::string>& bytes) {
    std::expected<std::filesystem::path, std::string> file = follow_links(path);
    std::error_code error;
    if (file && std::filesystem::equivalent(*file, aside, error)) {
        return true;
    }
    if (!bytes) {
        return false;
    }
    std::expected<std::string, FileReadError> kept =
        read_whole_file(aside, std::uint64_t{bytes->size()});
    return kept && *kept == *bytes;
}

/// True the first time this run reports the unreadable file at `path`.
bool is_first_report(const std::filesystem::path& path) {
    static std::mutex lock;
    static log::Once<std::string> reported;
    std::lock_guard guard(lock);
    return reported.first(path.string());
}

/// `write_config_file` without its guard against running out of memory.
std::expected<void, std::string> replace_config_file(std::string_view name,
                                                     std::string_view contents);

}  // namespace

std::optional<std::filesystem::path> config_dir() {
    return user_folder("APPDATA", "XDG_CONFIG_HOME", ".config");
}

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
        switch (text.error().fault) {
            case FileReadFault::Missing:
                break;
            case FileReadFault::NotAFile:
                // NOTE: a folder, FIFO or device holds no settings of the player's to keep.
                log::warn("client", "{}", text.error().message);
                break;
            default:
                keep_unreadable_config_file(name, text.error().reason);
                break;
        }
        return std::nullopt;
    }
    if (!is_valid_utf8(*text)) {
        keep_unreadable_config_file(name, "it isn't UTF-8 text");
        return std::nullopt;
    }
    return std::move(*text);
}

bool keep_unreadable_config_file(std::string_view name, std::string_view reason) {
    std::expected<std::filesystem::path, std::string> path = file_of(name);
    if (!path) {
        log::warn("client", "couldn't read the config file {}: {}; {}", name, reason, path.error());
        return false;
    }
    std::filesystem::path aside = *path;
    aside += unreadable_suffix;
    std::expected<std::string, FileReadError> bytes = read_whole_file(*path, max_copied_aside);
    const std::optional<std::string> now =
        bytes ? std::optional<std::string>(std::move(*bytes)) : std::nullopt;
    // NOTE: a damaged file is met again and again (each load, each frame a setting changes);
    // its copy is made once and said once per run.
    if (is_kept_aside(*path, aside, now)) {
        if (is_first_report(*path)) {
            log::warn("client", "couldn't read {}: {}; a copy is kept as {}", path->string(),
                      reason, aside.string());
        }
        return true;
    }
    if (std::expected<void, std::string> kept = copy_aside(*path, aside); !kept) {
        log::warn("client", "couldn't read {}: {}; it couldn't be copied aside: {}", path->string(),
                  reason, kept.error());
        return false;
    }
    // NOTE: a new copy is news whether or not the file was reported before; later meetings
    // of the same bytes stay quiet.
    (void)is_first_report(*path);
    log::warn("client", "couldn't read {}: {}; a copy is kept as {}", path->string(), reason,
              aside.string());
    return true;
}

std::optional<UnusableConfigFile> check_config_file(std::string_view name,
                                                    const ConfigCheck& check) {
    std::expected<std::filesystem::path, std::string> path = file_of(name);
    if (!path) {
        return std::nullopt;
    }
    std::optional<std::string> reason;
    std::expected<std::string, FileReadError> text =
        read_whole_file(*path, file_limits::small_text);
    if (!text) {
        const FileReadFault fault = text.error().fault;
        if (fault == FileReadFault::Missing || fault == FileReadFault::NotAFile) {
            return std::nullopt;
        }
        reason = text.error().reason;
    } else if (!is_valid_utf8(*text)) {
        reason = "it isn't UTF-8 text";
    } else if (std::expected<void, std::string> checked = check(*text); !checked) {
        reason = checked.error();
    } else {
        return std::nullopt;
    }
    UnusableConfigFile unusable{*path, std::nullopt};
    if (keep_unreadable_config_file(name, *reason)) {
        unusable.copy = *path;
        *unusable.copy += unreadable_suffix;
    }
    return unusable;
}

bool may_replace_config_file(std::string_view name, const ConfigCheck& check) {
    const std::optional<UnusableConfigFile> unusable = check_config_file(name, check);
    return !unusable || unusable->copy.has_value();
}

std::expected<void, std::string> write_config_file(std::string_view name,
                                                   std::string_view contents) {
    // NOTE: running out of memory fails the save like a full disk does; the old file stays.
    try {
        return replace_config_file(name, contents);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    }
}

namespace {

std::expected<void, std::string> replace_config_file(std::string_view name,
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
    std::error_code error;
    const std::filesystem::file_status target = std::filesystem::status(*file, error);
    if (*file != *path && std::filesystem::exists(target) &&
        !std::filesystem::is_regular_file(target)) {
        // NOTE: renaming a new file over a device such as /dev/zero (as root) would break the
        // system, not save a setting.
        return std::unexpected(
            fmt::format("{} links to {}, which isn't a file", path->string(), file->string()));
    }
    return write_file_atomic(*file, contents, owner_only);
}

}  // namespace

std::expected<bool, std::string> copy_config_file(std::string_view from, std::string_view to) {
    std::expected<std::filesystem::path, std::string> source = file_of(from);
    if (!source) {
        return std::unexpected(source.error());
    }
    std::expected<std::string, FileReadError> bytes =
        read_whole_file(*source, file_limits::small_text);
    if (!bytes) {
        if (bytes.error().fault == FileReadFault::Missing) {
            return false;
        }
        return std::unexpected(bytes.error().reason);
    }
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
    std::filesystem::remove(*path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected(describe(error));
    }
    return {};
}

}  // namespace vornhall::base
