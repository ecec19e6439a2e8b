// Reads a sound recording head and header followed by arbitrary records through the replay
// analysis with the built-in content: whatever the records hold, the reading must finish at
// the recording's end without crashing, and its marks and series stay within what the
// recording's length allows. Recordings longer than ten minutes are left out, as the reading
// of one takes a step per 1/30 s of its length.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/core/log.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/net_content.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/build.hpp"
#include "content/ticks.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"

namespace {

using namespace vornhall;

/// The longest recording read, seconds.
constexpr double longest = 600.0;

const std::shared_ptr<const content::Pack>& builtin() {
    static const std::shared_ptr<const content::Pack> pack = [] {
        std::expected<content::Pack, content::ContentError> made =
            content::assemble_builtin_content();
        if (!made) {
            std::abort();
        }
        return std::make_shared<const content::Pack>(std::move(*made));
    }();
    return pack;
}

/// The head and header every input's records follow.
const std::vector<std::uint8_t>& head() {
    static const std::vector<std::uint8_t> bytes = [] {
        protocol::RecordingHeader header;
        header.content_hash = builtin()->content_hash;
        header.version = "fuzz";
        header.label = "Ana";
        header.zizor.value = 1;
        return session::new_recorder(header, net::Clock::time_point{}).bytes;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        log::set_console_enabled(false);
        return true;
    }();
    (void)quiet;
    std::vector<std::uint8_t> bytes = head();
    bytes.insert(bytes.end(), data, data + size);
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    if (!read) {
        return 0;
    }
    const auto recording = std::make_shared<const session::Recording>(std::move(*read));
    const double length = session::replay_length(*recording);
    if (!(length <= longest)) {
        return 0;
    }
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    play::add_app_states(app);
    app.insert_non_send_resource(online::NetState{})
        .insert_resource(play::net_content(*builtin()))
        .insert_resource(play::Content{builtin()})
        .add_message<online::ServerEvent>()
        .add_plugins(play::replay::AnalysisPlugin{});
    play::replay::Watching watching;
    watching.recording = recording;
    app.world().insert_resource(std::move(watching));
    // NOTE: a slice reads at least one step of 1/30 s, so the whole length takes at most this
    // many frames.
    const auto most = static_cast<int>(length * content::ticks_per_second) + 2;
    for (int frame = 0; frame < most && !app.world().has_resource<play::replay::Analysis>();
         ++frame) {
        app.update();
    }
    const play::replay::Analysis* analysis = app.world().get_resource<play::replay::Analysis>();
    if (analysis == nullptr) {
        std::abort();
    }
    const std::size_t samples = static_cast<std::size_t>(length / 0.5) + 2;
    for (const play::replay::HeroSeries& hero : analysis->heroes) {
        if (hero.damage.size() > samples || hero.health.size() != hero.damage.size() ||
            hero.healing.size() != hero.damage.size()) {
            std::abort();
        }
    }
    return 0;
}
