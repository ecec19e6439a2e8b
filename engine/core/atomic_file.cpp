#include "engine/core/atomic_file.hpp"

#include <cerrno>
#include <ctime>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/clock.hpp"

namespace vornhall {
namespace {

std::string errno_text(int error) { return std::generic_category().message(error); }

// Owns the temporary file: closes it and, unless it was renamed into place, removes it.
struct TemporaryFile {
    int fd = -1;
    std::string path;
    bool is_placed = false;

    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (!path.empty() && !is_placed) {
            ::unlink(path.c_str());
        }
    }
};

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(errno_text(errno));
    }
    int error = 0;
    // NOTE: some file systems cannot sync a folder (EINVAL); their renames are as durable
    // as they get.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    ::close(fd);
    if (error != 0) {
        return std::unexpected(errno_text(error));
    }
    return {};
}

// True when `entry` is a temporary that a save of `name` creates: ".{name}.tmp-" and six
// characters that `mkostemp` picked.
bool is_temporary_of(std::string_view entry, std::string_view name) {
    constexpr std::string_view marker = ".tmp-";
    constexpr std::size_t suffix = 6;
    if (entry.size() != 1 + name.size() + marker.size() + suffix || entry[0] != '.') {
        return false;
    }
    entry.remove_prefix(1);
    if (!entry.starts_with(name)) {
        return false;
    }
    entry.remove_prefix(name.size());
    return entry.starts_with(marker);
}

// Appends the names in `listing` of temporaries of `name` older than `stale_temporary_age`.
void list_stale_temporaries(DIR* listing, std::string_view name, std::vector<std::string>& stale) {
    const std::time_t now = WallClock::to_time_t(WallClock::now());
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary_of(entry->d_name, name)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        if (now - status.st_mtime >= stale_temporary_age.count()) {
            stale.emplace_back(entry->d_name);
        }
    }
}

// Removes the temporaries of earlier saves of `name` that were cut off before their rename,
// once they are older than `stale_temporary_age` (a younger one may be a concurrent save's
// live temporary). Best effort: what can't be listed or removed stays for the next save.
void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::filesystem::path& name) noexcept {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    try {
        list_stale_temporaries(listing, name.native(), stale);
    } catch (const std::bad_alloc&) {
        // NOTE: what was listed is still removed; the rest waits for the next save.
    }
    ::closedir(listing);
    for (const std::string& entry : stale) {
        try {
            ::unlink((folder / entry).c_str());
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

// "couldn't write {path}: out of memory", or as much of it as memory allows.
std::string out_of_memory(const std::filesystem::path& path) noexcept {
    try {
        return fmt::format("couldn't write {}: out of memory", path);
    } catch (...) {
        // NOTE: fits the short-string buffer, so making it allocates nothing.
        return "out of memory";
    }
}

std::expected<void, std::string> write_replacing(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> bytes,
                                                 std::filesystem::perms permissions) {
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(fmt::format("couldn't write {}: the path names no file", path));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";

    TemporaryFile temporary;
    std::string pattern = (folder / ("." + name.string() + ".tmp-XXXXXX")).string();
    temporary.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temporary.fd < 0) {
        return std::unexpected(
            fmt::format("couldn't create a temporary file beside {}: {}", path, errno_text(errno)));
    }
    // NOTE: moved, not copied: a copy could fail for memory and lose the temporary's name.
    temporary.path = std::move(pattern);

    const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::mask);
    if (::fchmod(temporary.fd, mode) != 0) {
        return std::unexpected(
            fmt::format("couldn't set the permissions of {}: {}", path, errno_text(errno)));
    }
    if (!write_all(temporary.fd, bytes)) {
        return std::unexpected(fmt::format("couldn't write {}: {}", path, errno_text(errno)));
    }
    if (::fsync(temporary.fd) != 0) {
        return std::unexpected(fmt::format("couldn't flush {}: {}", path, errno_text(errno)));
    }
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) {
        return std::unexpected(fmt::format("couldn't write {}: {}", path, errno_text(errno)));
    }
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
        return std::unexpected(
            fmt::format("couldn't put {} in place: {}", path, errno_text(errno)));
    }
    temporary.is_placed = true;
    if (auto synced = sync_folder(folder); !synced) {
        return std::unexpected(fmt::format("{} was written but its folder couldn't be flushed: {}",
                                           path, synced.error()));
    }
    remove_stale_temporaries(folder, name);
    return {};
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::span<const std::uint8_t> bytes,
                                                   std::filesystem::perms permissions) {
    // NOTE: running out of memory is one more way for a save to fail: the temporary's owner
    // removes it on the way out and the old file stays.
    try {
        return write_replacing(path, bytes, permissions);
    } catch (const std::bad_alloc&) {
        return std::unexpected(out_of_memory(path));
    }
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes,
                                                   std::filesystem::perms permissions) {
    return write_file_atomic(path,
                             std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             permissions);
}

namespace {

std::expected<void, std::string> create_missing_dirs(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        return {};
    }
    // The missing folders, innermost first.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat status {};
        if (::stat(at.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                return std::unexpected(
                    fmt::format("couldn't create the folder {}: {}", folder, errno_text(ENOTDIR)));
            }
            break;
        }
        if (errno != ENOENT) {
            return std::unexpected(
                fmt::format("couldn't create the folder {}: {}", folder, errno_text(errno)));
        }
        missing.push_back(at);
        if (at == at.parent_path() || !at.has_relative_path()) {
            break;
        }
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (::mkdir(at->c_str(), 0777) != 0 && errno != EEXIST) {
            return std::unexpected(
                fmt::format("couldn't create the folder {}: {}", folder, errno_text(errno)));
        }
        struct stat status {};
        if (::stat(at->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return std::unexpected(
                fmt::format("couldn't create the folder {}: {}", folder, errno_text(ENOTDIR)));
        }
        // NOTE: a new folder's entry lives in its parent; without this flush a power cut may
        // lose the folder and every file saved into it.
        const std::filesystem::path parent =
            at->has_parent_path() && at->parent_path() != *at ? at->parent_path() : ".";
        if (auto synced = sync_folder(parent); !synced) {
            return std::unexpected(fmt::format("couldn't flush the folder {}: {}", parent,
                                               synced.error()));
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> create_parent_dirs(const std::filesystem::path& path) {
    try {
        return create_missing_dirs(path);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    }
}

}  // namespace vornhall
