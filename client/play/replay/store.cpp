/*
 * Decides when a match is recorded and keeps the latest recording, on disk and in memory. During a
 * live session the systems keep the recording labels in step with the settings and add the orbit
 * camera to the recorder; once the match ends or the recorder closes, its bytes go to the kept
 * file and into LastRecording. The start time and length noted there tell whether the recorder's
 * present state was already handled. Labelling and keeping both pause while a recording is
 * watched.
 */
#include "client/play/replay/store.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"

#include "client/base/log_file.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "content/patch_notes/patch_notes.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

/// The kept file's folder in the cache folder, and its name's template and fill.
constexpr std::string_view replays_folder = "replays";
constexpr std::string_view kept_name = "last";

std::optional<session::RecordingLabels> wanted_labels(const session::GameSession& live,
                                                      const Settings& settings);
bool is_same_labels(const std::optional<session::RecordingLabels>& a,
                    const std::optional<session::RecordingLabels>& b);
bool has_match_ended(MessageReader<online::ServerEvent>& events);

}  // namespace

// --- The kept file ---

std::optional<std::filesystem::path> last_recording_path() {
    std::optional<std::filesystem::path> cache = base::cache_dir();
    if (!cache) {
        return std::nullopt;
    }
    return *cache / replays_folder / fmt::format("{}.kyrreplay", kept_name);
}

bool keep_recording(std::span<const std::uint8_t> bytes) {
    const std::optional<std::filesystem::path> path = last_recording_path();
    if (!path) {
        log::warn(log_module, "couldn't keep the recording: {}", "no data folder");
        return false;
    }
    if (std::expected<void, std::string> written = session::write_recording_file(*path, bytes);
        !written) {
        log::warn(log_module, "couldn't keep the recording: {}", written.error());
        return false;
    }
    return true;
}

SharedBytes read_kept_recording() {
    const std::optional<std::filesystem::path> path = last_recording_path();
    if (!path) {
        return nullptr;
    }
    std::expected<std::vector<std::uint8_t>, FileReadError> read =
        read_whole_file_bytes(*path, max_kept_recording);
    if (!read) {
        // NOTE: the size is checked before a byte is read; the file stays for the player to
        // look at, and the next match's recording replaces it.
        if (read.error().fault == FileReadFault::TooLarge) {
            log::warn(log_module, "left the kept recording {} aside: {}", path->string(),
                      read.error().reason);
        }
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
}

std::optional<RecordedSpan> recorded_span(std::span<const std::uint8_t> bytes) {
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    if (!read) {
        return std::nullopt;
    }
    // The start is cut down to a whole second, so the extra second at the end makes up for the
    // part cut off. A start of 12,900 ms and a length of 3 s really end at 15.9: from is 12 and to
    // is 12 + 3 + 1 = 16, where 15 would fall short.
    const std::uint64_t from = read->header.started_ms / 1000;
    const double length = std::max(session::replay_length(*read), 0.0);
    return RecordedSpan{from, from + static_cast<std::uint64_t>(std::ceil(length)) + 1};
}

// The start time identifies the recording and the length its state, so the same recording counts
// as new again once it has grown. Before anything is kept, the empty kept_start equals no start
// time, so even a recorder without bytes isn't mistaken for a kept one.
bool is_kept(const LastRecording& last, const session::MatchRecorder& recorder) {
    return last.kept_start == recorder.started_at && last.kept_len == recorder.bytes.size();
}

void keep_if_new(LastRecording& last, const session::MatchRecorder& recorder) {
    if (is_kept(last, recorder)) {
        return;
    }
    // Noted before the write and whatever its outcome: a closed recorder is looked at on every run
    // of keep_finished_recording, and without these marks a failing write would be repeated, and
    // logged, each time.
    last.kept_start = recorder.started_at;
    last.kept_len = recorder.bytes.size();
    // NOTE: a file that can't be written is logged where it fails; the next match tries again.
    keep_recording(recorder.bytes);
}

// --- Systems ---

void request_recording(NonSendMut<online::NetState> net, Res<Settings> settings,
                       OptRes<Watching> watching) {
    if (watching || !net.get().session) {
        return;
    }
    const session::GameSession& live = *net.get().session;
    std::optional<session::RecordingLabels> wanted = wanted_labels(live, settings.get());
    if (is_same_labels(wanted, live.recording_labels)) {
        return;
    }
    // Mutable access is taken only once the labels differ. The checks above read through get(), so
    // a frame with nothing to set doesn't mark the network record changed.
    online::NetState& state = *net;
    session::set_recording_labels(*state.session, std::move(wanted), state.clocks.monotonic());
}

void record_camera(NonSendMut<online::NetState> net, OptRes<Orbit> orbit) {
    if (!orbit || !orbit->yaw) {
        return;
    }
    const online::NetState& seen = net.get();
    // Asked first because the recorder is dereferenced below to compare its size before and after.
    if (!seen.session || !session::is_recording(*seen.session)) {
        return;
    }
    // NOTE: most frames add nothing; the network record is marked changed only when a
    // camera record was added.
    online::NetState& state = net.bypass_change_detection();
    const std::size_t before = state.session->recorder->bytes.size();
    session::record_camera(*state.session, *orbit->yaw, orbit->pitch, orbit->distance,
                           state.clocks.monotonic());
    if (state.session->recorder->bytes.size() != before) {
        net.set_changed();
    }
}

void keep_finished_recording(MessageReader<online::ServerEvent> events,
                             NonSend<online::NetState> net, ResMut<LastRecording> last,
                             OptRes<Watching> watching) {
    // Read ahead of the early returns, so that a match-over arriving while a recording is watched
    // is used up here and not acted on in a later run.
    const bool ended = has_match_ended(events);
    const online::NetState& state = net.get();
    if (watching || !state.session || !state.session->recorder) {
        return;
    }
    const session::MatchRecorder& recorder = *state.session->recorder;
    if (!ended && !recorder.closed) {
        return;
    }
    // A closed recorder gets this far on every run. Testing through get() keeps LastRecording from
    // being marked changed when there is nothing new to keep.
    if (is_kept(last.get(), recorder)) {
        return;
    }
    // NOTE: at the match's end the recording still runs (the result screen follows), so its
    // bytes so far are kept; the closed recording is kept again, being longer.
    LastRecording& kept = *last;
    keep_if_new(kept, recorder);
    // A copy, because the recorder may go on growing after the match's end; whoever holds the
    // earlier handle keeps the earlier bytes. It is set even when the file couldn't be written, so
    // the recording is still at hand in this run.
    kept.bytes = std::make_shared<const std::vector<std::uint8_t>>(recorder.bytes);
}

namespace {

std::optional<session::RecordingLabels> wanted_labels(const session::GameSession& live,
                                                      const Settings& settings) {
    // No labels means no recording is wanted, so turning the setting off during a session makes
    // request_recording clear the labels already set.
    if (!settings.interface.record_matches || !live.welcome) {
        return std::nullopt;
    }
    return session::RecordingLabels{std::string(content::game_version()), live.welcome->name};
}

bool is_same_labels(const std::optional<session::RecordingLabels>& a,
                    const std::optional<session::RecordingLabels>& b) {
    // Two absent labels are the same and one absent label differs from any present one; past this
    // test both can be dereferenced.
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return a->version == b->version && a->label == b->label;
}

bool has_match_ended(MessageReader<online::ServerEvent>& events) {
    bool ended = false;
    for (const online::ServerEvent& event : events.read()) {
        ended = ended || event.event.kind == session::event_kind::match_over;
    }
    return ended;
}

}  // namespace

}  // namespace vornhall::play::replay
