// The atomic save against a plain write of the same bytes, at 4 KiB, 64 KiB, 1 MiB and 16 MiB:
// a plain write (open, write, close), a flushed plain write (with fsync before the close), and
// `write_file_atomic`. The files go to a folder beside the working folder, on the disk the
// game's config folder would use rather than a memory file system.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/hash.hpp"

namespace vornhall {
namespace {

std::vector<std::uint8_t> random_bytes(std::size_t size) {
    SplitMix64 random{7};
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random.next());
    }
    return bytes;
}

/// A fresh folder for one benchmark, removed afterwards.
struct BenchFolder {
    std::filesystem::path path = std::filesystem::current_path() / "atomic_file_bench_files";
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void write_plain(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                 bool is_flushed) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    if (is_flushed) {
        ::fsync(fd);
    }
    ::close(fd);
}

void write_plain_repeatedly(benchmark::State& state, bool is_flushed) {
    const BenchFolder folder;
    const std::vector<std::uint8_t> bytes = random_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        write_plain(folder.path / "file", bytes, is_flushed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void plain_write(benchmark::State& state) { write_plain_repeatedly(state, false); }
void flushed_plain_write(benchmark::State& state) { write_plain_repeatedly(state, true); }

void atomic_save(benchmark::State& state) {
    const BenchFolder folder;
    const std::vector<std::uint8_t> bytes = random_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        if (!write_file_atomic(folder.path / "file", bytes)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// NOTE: wall time: the flushes wait for the disk, not the processor.
void save_sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();
}
BENCHMARK(plain_write)->Apply(save_sizes);
BENCHMARK(flushed_plain_write)->Apply(save_sizes);
BENCHMARK(atomic_save)->Apply(save_sizes);

}  // namespace
}  // namespace vornhall
