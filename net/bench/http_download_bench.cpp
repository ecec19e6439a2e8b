// A 100 MB loopback download through `http_request`, next to curl fetching the same file from
// the same private nginx. Counters: wall seconds and CPU seconds per download (the client's
// own thread for `http_request`; the curl process for curl). `BM_DownloadBesideCurl` takes
// turns with curl inside one run and prints both rates and the ratios, so the comparison is
// read off one line: `rate_vs_curl` (our rate over curl's) and `cpu_vs_curl` (our CPU time
// over curl's), medians over its downloads. Its argument picks the framing: 0 a
// Content-Length body, 1 a chunked one.

#include <algorithm>
#include <chrono>
#include <expected>
#include <random>
#include <string>
#include <vector>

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

/// The CPU seconds of one curl download of `url` to /dev/null, or the reason it failed.
std::expected<double, std::string> curl_download(const std::string& url) {
    std::vector<char*> argv{const_cast<char*>("curl"),
                            const_cast<char*>("-s"),
                            const_cast<char*>("-f"),
                            const_cast<char*>("-o"),
                            const_cast<char*>("/dev/null"),
                            const_cast<char*>(url.c_str()),
                            nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        return std::unexpected("curl could not be started");
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected("curl failed");
    }
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

/// The CPU seconds of one `http_request` download of `path` (on this thread), or an empty
/// error when it failed or brought the wrong size.
std::expected<double, std::string> client_download(const std::string& url,
                                                   const std::string& path) {
    const HttpRequest request{HttpMethod::Get, path, {}, {}};
    const HttpProgress ignore = [](std::uint64_t, std::optional<std::uint64_t>) {};
    const double cpu_start = thread_cpu_seconds();
    std::expected<HttpAnswer, NetError> answer =
        block_on(http_request(url, request, "*/*", ignore));
    const double cpu = thread_cpu_seconds() - cpu_start;
    if (!answer || answer->body.size() != file_size) {
        return std::unexpected("the download failed");
    }
    benchmark::DoNotOptimize(answer->body.data());
    return cpu;
}

void BM_HttpRequestDownload(benchmark::State& state) {
    testing::Nginx& nginx = served();
    if (!nginx.ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    const std::string url = nginx.url();
    double cpu = 0;
    for (auto _ : state) {
        std::expected<double, std::string> spent = client_download(url, "/plain/big.bin");
        if (!spent) {
            state.SkipWithError(spent.error().c_str());
            return;
        }
        cpu += *spent;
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
        std::expected<double, std::string> spent = curl_download(url);
        if (!spent) {
            state.SkipWithError(spent.error().c_str());
            return;
        }
        cpu += *spent;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size));
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

/// The median of `values` (not empty).
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// Our download and curl's of the same file in turns. The counters are medians over the
/// downloads (fresh memory costs this machine's guests very different amounts from one
/// download to the next, so a mean follows its worst few).
void BM_DownloadBesideCurl(benchmark::State& state) {
    testing::Nginx& nginx = served();
    if (!nginx.ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    const std::string path = state.range(0) == 0 ? "/plain/big.bin" : "/chunked/big.bin";
    const std::string url = nginx.url();
    std::vector<double> ours_s;
    std::vector<double> ours_cpu;
    std::vector<double> curl_s;
    std::vector<double> curl_cpu;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::expected<double, std::string> curl = curl_download(url + path);
        const Clock::time_point between = Clock::now();
        const std::expected<double, std::string> ours = client_download(url, path);
        const Clock::time_point end = Clock::now();
        if (!curl || !ours) {
            state.SkipWithError(!curl ? curl.error().c_str() : ours.error().c_str());
            return;
        }
        curl_s.push_back(std::chrono::duration<double>(between - start).count());
        ours_s.push_back(std::chrono::duration<double>(end - between).count());
        curl_cpu.push_back(*curl);
        ours_cpu.push_back(*ours);
    }
    const double megabytes = static_cast<double>(file_size) / 1e6;
    state.counters["ours_MBps"] = megabytes / median_of(ours_s);
    state.counters["curl_MBps"] = megabytes / median_of(curl_s);
    state.counters["ours_cpu_ms"] = 1e3 * median_of(ours_cpu);
    state.counters["curl_cpu_ms"] = 1e3 * median_of(curl_cpu);
    state.counters["rate_vs_curl"] = median_of(curl_s) / median_of(ours_s);
    state.counters["cpu_vs_curl"] = median_of(ours_cpu) / median_of(curl_cpu);
}

BENCHMARK(BM_HttpRequestDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DownloadBesideCurl)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace vornhall::net
