#include "engine/core/atomic_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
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
    temporary.path = pattern;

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
    return {};
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes,
                                                   std::filesystem::perms permissions) {
    return write_file_atomic(path,
                             std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             permissions);
}

std::expected<void, std::string> create_parent_dirs(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return std::unexpected(
            fmt::format("couldn't create the folder {}: {}", folder, error.message()));
    }
    // NOTE: create_directories reports no error when the path exists as a file.
    if (!std::filesystem::is_directory(folder, error)) {
        return std::unexpected(
            fmt::format("couldn't create the folder {}: {}", folder, errno_text(ENOTDIR)));
    }
    return {};
}

}  // namespace vornhall
