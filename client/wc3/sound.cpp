/*
 * Moves the loading fade's level by frame time, down while fading out and up once the hold count
 * is zero, through one `LoadingFade` shared by both systems.
 */
#include "client/wc3/sound.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// Per second of frame time.
constexpr float fall_rate = 2.0f;
constexpr float rise_seconds = 1.5f;

}  // namespace

void count_down_loading_hold(ResMut<LoadingFade> fade) {
    // Without this check the unsigned count would wrap from 0 to 255 and block the rise.
    if (fade.get().hold == 0) {
        return;
    }
    --fade->hold;
}

void fade_loading_volume(Res<Time> time, ResMut<LoadingFade> fade) {
    const float dt = time->delta_secs();
    const LoadingFade& now = fade.get();
    float level = now.level;
    if (now.fading_out) {
        level = std::max(now.level - fall_rate * dt, 0.0f);
    } else if (now.hold == 0) {
        level = std::min(now.level + dt / rise_seconds, 1.0f);
    }
    if (std::abs(level - now.level) > std::numeric_limits<float>::epsilon()) {
        fade->level = level;
    }
}

}  // namespace vornhall::wc3
