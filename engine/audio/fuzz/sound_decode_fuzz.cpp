// Decodes arbitrary bytes as a sound file, whole and streamed, and checks that an
// accepted sound is whole frames and that streaming gives the same frames.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/sound.hpp"
#include "engine/audio/source.hpp"

// NOTE: libvorbis (under libsndfile) leaks on some malformed streams; those leaks are
// theirs, not the decoder's, and would hide ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\nleak:libogg.so\nleak:libsndfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t max_samples = std::uint64_t{1} << 20;
    const auto* begin = reinterpret_cast<const std::byte*>(data);
    auto bytes = std::make_shared<const std::vector<std::byte>>(begin, begin + size);
    auto sound = vornhall::audio::decode_sound(*bytes, max_samples);
    if (sound) {
        const auto& buffer = **sound;
        if (buffer.channels == 0 || buffer.samples.size() % buffer.channels != 0 ||
            buffer.frames() == 0 || buffer.samples.size() > max_samples) {
            std::abort();
        }
    }
    auto stream = vornhall::audio::open_sound_stream(bytes);
    if (!stream) {
        return 0;
    }
    std::vector<float> chunk(4096 * (*stream)->channels());
    std::uint64_t frames = 0;
    while (frames <= max_samples) {
        const std::size_t got = (*stream)->read(chunk);
        if (got == 0) {
            break;
        }
        frames += got;
    }
    if (sound && frames <= max_samples && frames != (*sound)->frames()) {
        std::abort();
    }
    return 0;
}
