#pragma once
// Linked shader programs kept between runs: the driver's binary of each program, in a folder of
// files named by the hash of the driver and the program's texts, loaded instead of compiling
// when the same texts come again. A folder written by another driver or another build is
// emptied before use. A binary the driver refuses is deleted and the program compiled as usual.
// A program linked on a miss is drawn as loaded back from the binary it kept, the program the
// next start loads, so a driver's own cache of what it compiled for it serves the next start.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace vornhall::render {

/// Where the renderer keeps its programs between runs (resource; absent: nothing is kept).
struct ProgramCache {
    /// The folder (created when the first program is kept).
    std::filesystem::path folder;
    /// Names the build; a folder kept by another build is emptied first.
    std::string build;
};

namespace detail {

/// The program binaries of one renderer. Every call needs its GL context current.
class ProgramBinaries {
public:
    ProgramBinaries() = default;
    explicit ProgramBinaries(ProgramCache cache) : cache_(std::move(cache)) {}

    /// A program linked from the binary kept for these texts (the caller owns it); 0 when none
    /// is kept or the driver refused it.
    [[nodiscard]] GLuint load(std::string_view vertex, std::string_view fragment);
    /// Keeps the binary of `program`, linked from these texts with the retrievable hint, and
    /// returns a program loaded from that binary (the caller owns it), the one the next start
    /// loads; 0 when nothing was kept or the driver refused it.
    [[nodiscard]] GLuint keep(GLuint program, std::string_view vertex, std::string_view fragment);
    [[nodiscard]] bool is_enabled() const noexcept { return cache_.has_value(); }

private:
    [[nodiscard]] std::filesystem::path file_for(std::string_view vertex,
                                                 std::string_view fragment);
    /// Empties the folder when it was kept by another driver or build (once).
    void check_stamp();
    /// A program linked from the bytes kept in `file` (format, then binary); 0 when the driver
    /// refuses them, and the file is deleted.
    [[nodiscard]] static GLuint link_kept(std::span<const std::uint8_t> bytes,
                                          const std::filesystem::path& file);

    std::optional<ProgramCache> cache_;
    std::string driver_;
    bool is_checked_ = false;
};

}  // namespace detail
}  // namespace vornhall::render
