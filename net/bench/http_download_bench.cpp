// A 100 MB loopback download through `http_request`, next to curl fetching the same file from
// the same private nginx. Counters: wall seconds and CPU seconds per download (the client's
// own thread for `http_request`; the curl process for curl).

#include <random>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "net/http.hpp"
#include "net/runtime.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::net {
namespace {

constexpr std::size_t file_size = 100'000'000;

double seconds_of(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

/// Removes a folder when the program ends.
struct RemovedAtExit {
    std::filesystem::path path;
    ~RemovedAtExit() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

/// The served folder with "big.bin" and the nginx serving it, made once.
testing::Nginx& served() {
    static const RemovedAtExit root_guard{[] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("vornhall-bench-www-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string data(file_size, '\0');
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
            const std::uint64_t r = random();
            std::memcpy(data.data() + i, &r, 8);
        }
        std::ofstream(dir / "big.bin", std::ios::binary) << data;
        return dir;
    }()};
    static testing::Nginx nginx(root_guard.path);
    return nginx;
}

void BM_HttpRequestDownload(benchmark::State& state) {
    testing::Nginx& nginx = served();
    if (!nginx.ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    const std::string url = nginx.url();
    const HttpRequest request{HttpMethod::Get, "/plain/big.bin", {}, {}};
    const HttpProgress ignore = [](std::uint64_t, std::optional<std::uint64_t>) {};
    double cpu = 0;
    for (auto _ : state) {
        const double cpu_start = thread_cpu_seconds();
        std::expected<HttpAnswer, NetError> answer =
            block_on(http_request(url, request, "*/*", ignore));
        cpu += thread_cpu_seconds() - cpu_start;
        if (!answer || answer->body.size() != file_size) {
            state.SkipWithError("the download failed");
            return;
        }
        benchmark::DoNotOptimize(answer->body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size));
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void BM_CurlDownload(benchmark::State& state) {
    testing::Nginx& nginx = served();
    if (!nginx.ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    const std::string url = nginx.url() + "/plain/big.bin";
    double cpu = 0;
    for (auto _ : state) {
        std::vector<char*> argv{const_cast<char*>("curl"),
                                const_cast<char*>("-s"),
                                const_cast<char*>("-f"),
                                const_cast<char*>("-o"),
                                const_cast<char*>("/dev/null"),
                                const_cast<char*>(url.c_str()),
                                nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        cpu += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size));
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_HttpRequestDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace vornhall::net
