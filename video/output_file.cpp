#include "video/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/atomic_file.hpp"

namespace vornhall::video::detail {

/// The suffix of a video's temporary.
constexpr std::string_view temporary_suffix = ".partial";

namespace {

// Moves `from` to `to` unless `to` exists; 0 or an errno value.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // NOTE: file systems without RENAME_NOREPLACE still refuse to link over an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

std::expected<OutputFile, VideoError> OutputFile::create(
    const std::filesystem::path& path, std::optional<std::uint64_t> fail_writes_after) {
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(VideoError::io_errno(EISDIR));
    }
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        return std::unexpected(VideoError::io_errno(EEXIST));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string pattern =
        (folder / ("." + name.string() + ".XXXXXX" + std::string(temporary_suffix))).string();
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(temporary_suffix.size()),
                               O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(VideoError::io_errno(errno));
    }
    OutputFile file;
    file.fd_ = fd;
    file.path_ = path;
    file.temporary_ = pattern;
    file.fail_writes_after_ = fail_writes_after;
    const auto mode = static_cast<mode_t>(default_file_permissions & std::filesystem::perms::mask);
    if (::fchmod(fd, mode) != 0) {
        return std::unexpected(VideoError::io_errno(errno));
    }
    return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      written_(other.written_),
      fail_writes_after_(other.fail_writes_after_),
      first_error_(other.first_error_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, {});
        written_ = other.written_;
        fail_writes_after_ = other.fail_writes_after_;
        first_error_ = other.first_error_;
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

std::expected<void, VideoError> OutputFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (fail_writes_after_ && written_ + bytes.size() > *fail_writes_after_) {
            errno = ENOSPC;
        } else if (const ssize_t count = ::write(fd_, bytes.data(), bytes.size()); count >= 0) {
            written_ += static_cast<std::uint64_t>(count);
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            continue;
        } else if (errno == EINTR) {
            continue;
        }
        if (first_error_ == 0) {
            first_error_ = errno;
        }
        return std::unexpected(VideoError::io_errno(errno));
    }
    return {};
}

std::expected<std::int64_t, int> OutputFile::seek(std::int64_t offset, int whence) {
    const off_t position = ::lseek(fd_, offset, whence);
    if (position < 0) {
        if (first_error_ == 0) {
            first_error_ = errno;
        }
        return std::unexpected(errno);
    }
    return position;
}

std::expected<std::int64_t, int> OutputFile::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        return std::unexpected(errno);
    }
    return info.st_size;
}

std::expected<SavedVideo, VideoError> OutputFile::publish() {
    if (::fsync(fd_) != 0) {
        return std::unexpected(VideoError::io_errno(errno));
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return std::unexpected(VideoError::io_errno(errno));
    }
    if (const int error = move_without_replacing(temporary_, path_); error != 0) {
        return std::unexpected(VideoError::io_errno(error));
    }
    temporary_.clear();
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        return std::unexpected(VideoError::io_errno(errno));
    }
    return SavedVideo{.path = path_.string(), .bytes = static_cast<std::uint64_t>(info.st_size)};
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace vornhall::video::detail

namespace vornhall::video {

std::vector<std::filesystem::path> remove_stale_partial_videos(const std::filesystem::path& folder,
                                                               std::chrono::seconds idle) {
    std::vector<std::filesystem::path> removed;
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error) {
        return removed;
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::filesystem::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        // NOTE: a temporary's name: ".", the video's name, ".", six characters, the suffix.
        if (!name.starts_with('.') || !name.ends_with(detail::temporary_suffix) ||
            name.size() < 1 + 1 + 7 + detail::temporary_suffix.size() ||
            name[name.size() - detail::temporary_suffix.size() - 7] != '.' ||
            !entry.is_regular_file(error) || entry.is_symlink(error)) {
            continue;
        }
        const std::filesystem::file_time_type written = entry.last_write_time(error);
        if (error || now - written < idle) {
            continue;
        }
        if (std::filesystem::remove(entry.path(), error) && !error) {
            removed.push_back(entry.path());
        }
    }
    return removed;
}

}  // namespace vornhall::video
