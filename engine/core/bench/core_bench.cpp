// Throughput of the byte-crunching helpers: BLAKE3 and base64 on 1 MiB of random bytes.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/base64.hpp"
#include "engine/core/blake3.hpp"
#include "engine/core/hash.hpp"

namespace vornhall {
namespace {

// Times BLAKE3, base64url and FNV-1a over buffers that each benchmark fills before its timed loop,
// so generating the data is not measured. In the loops, DoNotOptimize keeps the compiler from
// dropping a result nobody reads. Most benchmarks then report iterations times input size, which
// the library turns into bytes per second.
constexpr std::size_t mebibyte = 1 << 20;

// The generator starts from the same seed on each call, so equal sizes give equal bytes and runs
// can be compared.
std::vector<std::uint8_t> random_bytes(std::size_t size) {
    SplitMix64 random{1};
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random.next());
    }
    return bytes;
}

void blake3_one_mebibyte(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = random_bytes(mebibyte);
    for (auto _ : state) {
        benchmark::DoNotOptimize(blake3(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(blake3_one_mebibyte);

// Each way of hashing whole chunks that this processor can run, on 1 MiB.
void blake3_one_mebibyte_on_path(benchmark::State& state) {
    const auto path = static_cast<Blake3Path>(state.range(0));
    // The hasher falls back to portable code for a path the processor lacks, so without this skip
    // the portable speed would appear under a vector path's name.
    if (!blake3_path_supported(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    state.SetLabel(std::string(blake3_path_name(path)));
    const std::vector<std::uint8_t> bytes = random_bytes(mebibyte);
    for (auto _ : state) {
        Blake3Hasher hasher(path);
        hasher.update(bytes);
        benchmark::DoNotOptimize(hasher.finalize());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(blake3_one_mebibyte_on_path)
    ->Arg(static_cast<int>(Blake3Path::portable))
    ->Arg(static_cast<int>(Blake3Path::sse41))
    ->Arg(static_cast<int>(Blake3Path::avx2))
    ->Arg(static_cast<int>(Blake3Path::avx512));

// Exactly one full block: update only buffers it, and finalize does the single compression, so
// this shows the cost per call rather than bulk speed.
void blake3_64_bytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = random_bytes(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(blake3(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(blake3_64_bytes);

void base64url_encode_one_mebibyte(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = random_bytes(mebibyte);
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_base64url(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(base64url_encode_one_mebibyte);

void base64url_decode_one_mebibyte(benchmark::State& state) {
    const std::string text = encode_base64url(random_bytes(mebibyte));
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_base64url(text));
    }
    // Counts the characters read, not the bytes produced; the text is about a third longer than
    // the mebibyte it decodes to.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(base64url_decode_one_mebibyte);

void base64url_encode_build_link(benchmark::State& state) {
    // A build link's payload: 21 bytes.
    const std::vector<std::uint8_t> bytes = random_bytes(21);
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_base64url(bytes));
    }
}
BENCHMARK(base64url_encode_build_link);

void fnv1a64_one_mebibyte(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = random_bytes(mebibyte);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fnv1a64(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(fnv1a64_one_mebibyte);

}  // namespace
}  // namespace vornhall
