/*
 * Reads a regular file under a byte limit, in pieces or gathered whole. The whole-file readers are
 * thin wrappers over the piecewise one, which opens and checks the path, then loops over reads
 * into a single reused buffer. The limit is checked against the reported size on opening and again
 * against the bytes really read. Failures come back as values holding a fault kind, a bare reason
 * and a full message.
 */
#include "engine/core/file_read.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornhall {
namespace {

constexpr std::size_t piece_size = std::size_t{1} << 20;

// Owns the open file.
struct OpenFile {
    // Negative means nothing is open, so the destructor has nothing to close.
    int fd = -1;

    OpenFile() = default;
    // A copy would close the same descriptor twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::unexpected<FileReadError> fail(FileReadFault fault, const std::filesystem::path& path,
                                    std::string_view reason) {
    return std::unexpected(FileReadError{
        fault, std::string(reason), fmt::format("couldn't read {}: {}", path.string(), reason)});
}

std::unexpected<FileReadError> fail_errno(const std::filesystem::path& path, int error) {
    FileReadFault fault = FileReadFault::Failed;
    // ENOTDIR means a parent in the path isn't a folder, so the file can't exist either.
    if (error == ENOENT || error == ENOTDIR) {
        fault = FileReadFault::Missing;
    } else if (error == EACCES || error == EPERM) {
        fault = FileReadFault::Denied;
    }
    return fail(fault, path, std::generic_category().message(error));
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t mib = std::uint64_t{1} << 20;
    // Only exact multiples are shortened: 2097152 gives "2 MiB", while 1572864 stays "1572864
    // bytes" and 0 gives "0 bytes".
    if (bytes >= mib && bytes % mib == 0) {
        return fmt::format("{} MiB", bytes / mib);
    }
    return fmt::format("{} bytes", bytes);
}

std::unexpected<FileReadError> too_large(const std::filesystem::path& path,
                                         std::uint64_t max_bytes) {
    return fail(FileReadFault::TooLarge, path,
                fmt::format("it is larger than {}", size_text(max_bytes)));
}

std::string_view kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a file";
    }
    return "it isn't a regular file";
}

/// Opens the path as a regular file of at most `max_bytes`.
std::expected<void, FileReadError> open_regular(OpenFile& file, const std::filesystem::path& path,
                                                std::uint64_t max_bytes) {
    // NOTE: without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        return fail_errno(path, errno);
    }
    struct stat info {};
    // Asks about the descriptor rather than the path, so the checks apply to the very file that
    // will be read. On failure the caller's OpenFile still closes it.
    if (::fstat(file.fd, &info) != 0) {
        return fail_errno(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(FileReadFault::NotAFile, path, kind_of(info.st_mode));
    }
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return too_large(path, max_bytes);
    }
    return {};
}

/// Reads up to `room` bytes into `into`; 0 at the end of the file.
std::expected<std::size_t, FileReadError> read_some(int fd, const std::filesystem::path& path,
                                                    std::uint8_t* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd, into, room);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal that interrupts the read before any data arrives isn't a failure, so the read
        // is tried again.
        if (errno != EINTR) {
            return fail_errno(path, errno);
        }
    }
}

template <class Bytes>
std::expected<Bytes, FileReadError> read_all(const std::filesystem::path& path,
                                             std::uint64_t max_bytes) {
    Bytes bytes;
    std::expected<std::uint64_t, FileReadError> read = read_file_in_pieces(
        path, max_bytes, [&bytes](std::span<const std::uint8_t> piece) {
            // The piece must be copied here, as its buffer is overwritten by the next read.
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        });
    // On failure the bytes gathered so far are dropped with the local container.
    if (!read) {
        return std::unexpected(std::move(read.error()));
    }
    return bytes;
}

}  // namespace

std::expected<std::uint64_t, FileReadError> read_file_in_pieces(
    const std::filesystem::path& path, std::uint64_t max_bytes,
    const std::function<void(std::span<const std::uint8_t>)>& each) {
    OpenFile file;
    if (std::expected<void, FileReadError> opened = open_regular(file, path, max_bytes);
        !opened) {
        return std::unexpected(std::move(opened.error()));
    }
    std::vector<std::uint8_t> piece(piece_size);
    std::uint64_t total = 0;
    for (;;) {
        // NOTE: one byte past the limit is asked for, so a file that grew while it was read
        // is caught without reading on.
        const std::uint64_t left = max_bytes - total;
        // The total never passes the limit here, so the subtraction can't wrap, and the room is
        // between 1 and the buffer's size. With a limit of 10, the first read asks for 11 bytes;
        // if it gets 10, the next asks for 1 and expects 0.
        const std::size_t room =
            left >= piece_size ? piece_size : static_cast<std::size_t>(left) + 1;
        std::expected<std::size_t, FileReadError> got =
            read_some(file.fd, path, piece.data(), room);
        if (!got) {
            return std::unexpected(std::move(got.error()));
        }
        // The room is never 0, so a count of 0 can only mean the end of the file.
        if (*got == 0) {
            return total;
        }
        total += *got;
        // Checked before the callback, so the piece that crosses the limit isn't handed over,
        // though earlier pieces already were.
        if (total > max_bytes) {
            return too_large(path, max_bytes);
        }
        each(std::span<const std::uint8_t>(piece.data(), *got));
    }
}

std::expected<std::string, FileReadError> read_whole_file(const std::filesystem::path& path,
                                                          std::uint64_t max_bytes) {
    return read_all<std::string>(path, max_bytes);
}

std::expected<std::vector<std::uint8_t>, FileReadError> read_whole_file_bytes(
    const std::filesystem::path& path, std::uint64_t max_bytes) {
    return read_all<std::vector<std::uint8_t>>(path, max_bytes);
}

}  // namespace vornhall
