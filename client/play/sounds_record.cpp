/*
 * Turns the record's click name into an interface cue, or gives nothing while the record or that
 * name is missing.
 */
#include "client/play/sounds_record.hpp"

namespace vornhall::play {

std::optional<wc3::SoundCue> click_cue(const Sounds& sounds) {
    if (!sounds.record || !sounds.record->click) {
        return std::nullopt;
    }
    wc3::SoundCue cue;
    cue.name = *sounds.record->click;
    cue.channel = wc3::SoundChannel::Interface;
    return cue;
}

}  // namespace vornhall::play
