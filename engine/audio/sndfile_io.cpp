/*
 * Opens sounds for reading through libsndfile, from memory or from a path, and returns a handle
 * whose channel count and sample rate have passed the same check. For memory, five callbacks play
 * the part of a file: libsndfile calls them with the `MemoryCursor` as user pointer, and its
 * offset is the one read position they share. Failures come back as text, and the local `SndFile`
 * releases whatever it already holds.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/sndfile_internal.hpp"

namespace vornhall::audio::detail {
namespace {

sf_count_t memory_length(void* user) { return static_cast<MemoryCursor*>(user)->bytes.size(); }

// A `whence` other than SEEK_CUR or SEEK_END counts from the start. With 100 bytes, offset -10
// from SEEK_END lands on 90; a target below 0 returns -1 and leaves the cursor where it was.
sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(user);
    const auto size = static_cast<sf_count_t>(cursor.bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = cursor.offset;
    } else if (whence == SEEK_END) {
        base = size;
    }
    const sf_count_t target = base + offset;
    if (target < 0) {
        return -1;
    }
    // NOTE: seeking past the end is allowed, as on a file; reads there return nothing.
    cursor.offset = target;
    return cursor.offset;
}

sf_count_t memory_read(void* out, sf_count_t count, void* user) {
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(user);
    const auto size = static_cast<sf_count_t>(cursor.bytes.size());
    // A seek may have left the cursor past the end, so this test must come before the subtraction
    // below, which would then give a negative count.
    if (count <= 0 || cursor.offset >= size) {
        return 0;
    }
    const sf_count_t n = std::min(count, size - cursor.offset);
    std::memcpy(out, cursor.bytes.data() + cursor.offset, static_cast<std::size_t>(n));
    cursor.offset += n;
    return n;
}

// Handles here are opened with SFM_READ; this only fills the table's write slot and reports
// nothing written.
sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* user) { return static_cast<MemoryCursor*>(user)->offset; }

// Passing this check lets later code cast both values to unsigned and divide by the channel count
// without testing for zero.
std::expected<void, std::string> check_info(const SF_INFO& info) {
    if (info.channels <= 0 || info.channels > 64) {
        return std::unexpected(fmt::format("unsupported channel count {}", info.channels));
    }
    if (info.samplerate <= 0 || info.samplerate > 768000) {
        return std::unexpected(fmt::format("unsupported sample rate {}", info.samplerate));
    }
    return {};
}

}  // namespace

// NOTE: libsndfile keeps the error of a failed open in one global; its number is read
// rather than its message buffer, which concurrent opens on other threads may rewrite.

std::expected<SndFile, std::string> open_memory(std::span<const std::byte> bytes,
                                                std::shared_ptr<const void> owner) {
    SndFile file;
    file.owner = std::move(owner);
    // On the heap because libsndfile keeps this address: it must stay the same when `file` is
    // moved out to the caller.
    file.cursor = std::make_unique<MemoryCursor>(MemoryCursor{bytes, 0});
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &file.info, file.cursor.get());
    if (handle == nullptr) {
        return std::unexpected(
            fmt::format("cannot read sound: {}", sf_error_number(sf_error(nullptr))));
    }
    // Ownership is taken before the check, so a refused sound is closed on return.
    file.handle.reset(handle);
    if (auto checked = check_info(file.info); !checked) {
        return std::unexpected(checked.error());
    }
    return file;
}

std::expected<SndFile, std::string> open_path(const std::filesystem::path& path) {
    SndFile file;
    // TODO: open through sf_wchar_open on Windows so that non-ASCII paths work there.
    SNDFILE* handle = sf_open(path.string().c_str(), SFM_READ, &file.info);
    if (handle == nullptr) {
        return std::unexpected(fmt::format("cannot read sound {}: {}", path.string(),
                                           sf_error_number(sf_error(nullptr))));
    }
    file.handle.reset(handle);
    if (auto checked = check_info(file.info); !checked) {
        return std::unexpected(fmt::format("{}: {}", path.string(), checked.error()));
    }
    return file;
}

}  // namespace vornhall::audio::detail
