#pragma once
// Buttons: a primary press and release over the same enabled `UiButton` is a click, which
// plays the interface click sound and triggers `Clicked` on the button (screens observe it
// to act). A held button sinks one pixel while the pointer is over it; a greyed button
// (`disabled` holds the reason) gets a dark overlay, takes no clicks and shows the reason as
// its tooltip.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/toolkit/tooltip.hpp"

namespace vornhall::toolkit {

/// Adds `Held`, the press and release observers and the button looks.
struct ButtonPlugin {
    void build(ecs::App& app) const;
};

/// A clickable control. Writing it (even to the same value) counts as a change.
struct UiButton {
    /// Absent: enabled. Present: greyed, and the text says why (shown as its tooltip).
    std::optional<std::string_view> disabled;
    /// True: a click plays no sound.
    bool silent = false;
    bool operator==(const UiButton&) const = default;
};

/// Marker of the one overlay child a greyed button gets.
struct Grey {
    bool operator==(const Grey&) const = default;
};

/// The button the primary pointer button went down on and that is not yet released or
/// abandoned (resource; none at start).
struct Held {
    std::optional<ecs::Entity> button;
    bool operator==(const Held&) const = default;
};

/// Entity event: the target button was clicked.
struct Clicked {};

/// What a click asks the audio system to play: the click's sound row, no position, volume
/// 1.0, on the interface volume channel.
struct ClickCue {
    /// The sound row's name, passed to the sound player unchanged.
    std::string path;
    float volume = 1.0f;
    std::uint8_t channel = 2;
    bool operator==(const ClickCue&) const = default;
};

/// The sounds record's click row and the audio system's cue queue, as buttons use them
/// (the sound plugin inserts the game's implementation).
class ButtonSounds {
public:
    virtual ~ButtonSounds() = default;
    /// The click row of the sounds record; none makes clicks silent.
    [[nodiscard]] virtual std::optional<std::string> click_file() const = 0;
    /// Queues one cue for the audio system.
    virtual void play(ClickCue cue) = 0;
};

/// The click sound service (resource). Without one every click is silent.
struct ButtonAudio {
    std::shared_ptr<ButtonSounds> sounds;
};

/// The cue of the click sound, or none when the sounds record has no click row.
[[nodiscard]] std::optional<ClickCue> click_cue(const ButtonSounds& sounds);

/// The overlay colour of a greyed button.
inline constexpr ui::Color grey_overlay_color = ui::srgba(0.05f, 0.05f, 0.05f, 0.55f);

}  // namespace vornhall::toolkit
