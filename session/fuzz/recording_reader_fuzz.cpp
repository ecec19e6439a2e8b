// Reads arbitrary bytes as a recording file: the reader must refuse or stop cleanly, never
// allocate from a declared length beyond the input, and whatever it loads must play back
// through a session without crashing. Every fifth input gets a sound head in front, so the
// fuzzer spends its time on the header and the records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"

#include "session/replay.hpp"

namespace {

using namespace vornhall;

std::shared_ptr<const session::SessionContent> fuzz_content() {
    auto content = std::make_shared<session::SessionContent>();
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 30};
    content->arenas = {map, map};
    content->classes = {session::ClassMovement{0.5f, 7.0f}};
    content->auras.auras = {{session::modifier::Control{session::ControlKind::Stun}}};
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        log::set_console_enabled(false);
        return true;
    }();
    (void)quiet;
    std::vector<std::uint8_t> bytes;
    if (size > 0 && data[0] % 5 == 0) {
        bytes.assign(session::recording_magic.begin(), session::recording_magic.end());
        bytes.insert(bytes.end(), {2, 0, 0, 0});
    }
    bytes.insert(bytes.end(), data, data + size);
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    if (!read) {
        (void)session::recording_error_text(read.error());
        return 0;
    }
    const auto recording = std::make_shared<const session::Recording>(std::move(*read));
    const std::vector<session::CameraSample> track = session::camera_track(*recording);
    (void)session::sample_camera_track(track, session::replay_length(*recording) / 2.0);
    session::StartedPlayback played =
        session::start_playback(recording, fuzz_content(), vornhall::net::Clock::time_point{});
    (void)session::play_entries_until(played.playback, played.session,
                                      session::replay_length(*recording));
    return 0;
}
