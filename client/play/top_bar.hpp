#pragma once
// The band that a bar across the top of the screen takes (the replay bar while a recording is
// watched), so that HUD parts laid out along the top edge can start below it instead of lying
// under it.

namespace vornhall::play {

/// The bottom edge of the bar across the top of the screen, its frame included, in logical
/// px; 0 while there is none (resource; 0 by default). The replay's controls write it every
/// frame in the world from the bar's last layout.
struct TopBar {
    float bottom = 0.0f;
    bool operator==(const TopBar&) const = default;
};

/// Where a part laid out `top` px from the screen's top edge goes: there, or `gap` px below
/// the top bar when the bar reaches further down.
[[nodiscard]] constexpr float below_top_bar(float top, const TopBar* bar, float gap) noexcept {
    if (bar == nullptr || bar->bottom <= 0.0f) {
        return top;
    }
    return bar->bottom + gap > top ? bar->bottom + gap : top;
}

}  // namespace vornhall::play
