#include "client/play/shared/sounds_record.hpp"

namespace vornhall::play {

namespace {

/// The interface cue of one of the record's rows, played as the row is.
std::optional<wc3::SoundCue> row_cue(const std::optional<std::string>& row) {
    if (!row) {
        return std::nullopt;
    }
    wc3::SoundCue cue;
    cue.name = *row;
    cue.channel = wc3::SoundChannel::Interface;
    return cue;
}

}  // namespace

std::optional<wc3::SoundCue> click_cue(const Sounds& sounds) {
    return sounds.record ? row_cue(sounds.record->click) : std::nullopt;
}

std::optional<wc3::SoundCue> error_cue(const Sounds& sounds) {
    return sounds.record ? row_cue(sounds.record->error) : std::nullopt;
}

}  // namespace vornhall::play
