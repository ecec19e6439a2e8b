#pragma once
// The checked sounds record as the features that cue sounds read it: which rows play for a
// result, a chime, a click (`click_cue`), a refusal (`error_cue`). The sound plugin reads and
// checks the built-in sounds text once at start and inserts it; until then the resource is
// absent and those features stay silent.

#include <memory>
#include <optional>

#include "client/wc3/sound/sound.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::play {

/// The sounds record (resource), shared and read-only.
struct Sounds {
    std::shared_ptr<const content::sounds::ResolvedSounds> record;
};

/// The cue that plays the record's click sound once, at volume 1 on the interface channel;
/// none without a record or a click sound.
[[nodiscard]] std::optional<wc3::SoundCue> click_cue(const Sounds& sounds);

/// The cue that plays the record's error sound (a refused action) once, as `click_cue`; none
/// without a record or an error sound.
[[nodiscard]] std::optional<wc3::SoundCue> error_cue(const Sounds& sounds);

}  // namespace vornhall::play
