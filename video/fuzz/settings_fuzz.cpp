// Checks arbitrary video settings and computes their bit rates: nothing may crash or trip the
// sanitizers, and every bit rate lies between the floor and the cap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "video/video.hpp"

namespace {

// Consumes up to sizeof(T) bytes and moves both arguments past them. When the input runs short,
// the bytes not covered stay zero, so even an empty input yields a full set of settings.
template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t count = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::video;
    const auto flags = take<std::uint8_t>(data, size);
    VideoSettings settings;
    settings.format = (flags & 1) != 0 ? VideoFormat::Gif : VideoFormat::Mp4;
    settings.width = take<std::uint32_t>(data, size);
    settings.height = take<std::uint32_t>(data, size);
    settings.fps = take<std::uint32_t>(data, size);
    settings.frames = take<std::uint32_t>(data, size);
    if ((flags & 2) != 0) {
        // Braced initialisers run left to right, so the sample rate is consumed before the channel
        // count.
        settings.sound = SoundSettings{.sample_rate = take<std::uint32_t>(data, size),
                                       .channels = take<std::uint16_t>(data, size)};
    }
    if ((flags & 4) != 0) {
        settings.target_bytes = take<std::uint64_t>(data, size);
    }
    const auto checked = check_settings(settings);
    // A rejection must carry a message.
    if (!checked && checked.error().message().empty()) {
        std::abort();
    }
    // Computed for rejected settings too, so the bounds must hold even for a zero size, rate or
    // frame count.
    const std::uint32_t rate = video_bitrate(settings);
    if (rate < 100000 || rate > 60000000) {
        std::abort();
    }
    return 0;
}
