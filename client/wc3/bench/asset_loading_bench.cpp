// Decode speed of a large synthetic model file and the cost of a 2048 x 2048 mip chain.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/image/mips.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace {

using namespace vornhall::wc3;

// The file is encoded once before the loop, so the timing covers `read_model_file` and the release
// of each decoded model.
void decode_large_model(benchmark::State& state) {
    const std::vector<std::uint8_t> file = write_model_file(fixtures::synthetic_model(40, 8000));
    for (auto _ : state) {
        auto model = read_model_file(file);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(decode_large_model)->Unit(benchmark::kMillisecond);

void encode_large_model(benchmark::State& state) {
    const ModelAsset model = fixtures::synthetic_model(40, 8000);
    // Kept outside the loop because each encoded file is gone at the end of its round.
    std::size_t size = 0;
    for (auto _ : state) {
        auto file = write_model_file(model);
        size = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
BENCHMARK(encode_large_model)->Unit(benchmark::kMillisecond);

void mip_chain_2048(benchmark::State& state) {
    Image source;
    source.width = 2048;
    source.height = 2048;
    source.data = std::vector<std::uint8_t>(std::size_t{2048} * 2048 * 4);
    for (std::size_t i = 0; i < source.data->size(); ++i) {
        (*source.data)[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 13);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // `build_mip_chain` changes the image it is given, so each round starts from a fresh copy
        // of `source`, made with the clock stopped.
        Image image = source;
        state.ResumeTiming();
        build_mip_chain(image);
        benchmark::DoNotOptimize(image);
    }
    // Counts the base level's bytes, not those of the smaller levels made from it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(mip_chain_2048)->Unit(benchmark::kMillisecond);

void sample_rotation_track(benchmark::State& state) {
    const ModelAsset model = fixtures::synthetic_model(0, 0);
    // The fixture must supply a first node with a rotation even for (0, 0), as both are used
    // unchecked. The reference points into `model`.
    const Track<Quat>& track = *model.nodes[0].rotation;
    std::uint32_t time = 0;
    for (auto _ : state) {
        // Steps of 17 wrap at 3333: 196 steps reach 3332 and the next gives 16. As 17 and 3333
        // share no factor, every time from 0 to 3332 comes up before one repeats.
        time = (time + 17) % 3333;
        benchmark::DoNotOptimize(sample_quat_track(track, SampleTime{{}, 0, time, 0, 3333}));
    }
}
BENCHMARK(sample_rotation_track);

}  // namespace
