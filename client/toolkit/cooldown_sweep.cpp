/*
 * Builds the cooldown sweep as one conic gradient with five colour stops, and either returns it as
 * a new list, writes it into an existing list or compares a list with it. The three functions take
 * stops and frame from the same two helpers, so a list that was built or rewritten compares equal
 * for the same inputs. In each of them a fraction that is not above 0 means an empty list.
 */
#include "client/toolkit/cooldown_sweep.hpp"

#include <algorithm>
#include <array>
#include <numbers>

namespace vornhall::toolkit {

namespace {

using Stops = std::array<ui::ColorStop, 5>;

/// The five stops of a sweep whose fraction is above 0.
Stops sweep_stops(float fraction, ui::Color tint) noexcept {
    constexpr float turn = 2.0f * std::numbers::pi_v<float>;
    const float elapsed = (1.0f - std::min(fraction, 1.0f)) * turn;
    // Near the end of a cooldown the edge would run past the full turn, so it is cut there and the
    // stops stay in rising order. At fraction 0.25 the clear part ends at 0.75 of the turn and the
    // tint starts at about 0.76.
    const float edge_end = std::min(elapsed + sweep_look::edge_radians, turn);
    // NOTE: the gradient places its stops as shares of the turn, not as radians.
    return Stops{
        ui::ColorStop{ui::transparent, 0.0f, 0.5f},
        ui::ColorStop{ui::transparent, elapsed / turn, 0.5f},
        ui::ColorStop{sweep_look::edge, elapsed / turn, 0.5f},
        ui::ColorStop{tint, edge_end / turn, 0.5f},
        ui::ColorStop{tint, 1.0f, 0.5f},
    };
}

/// The sweep's gradient without its stops.
ui::Gradient sweep_frame() noexcept {
    ui::Gradient sweep;
    sweep.kind = ui::Gradient::Kind::Conic;
    sweep.angle = 0.0f;
    sweep.center = {0.5f, 0.5f};
    return sweep;
}

}  // namespace

std::vector<ui::Gradient> cooldown_sweep_shape(float fraction, ui::Color tint) {
    if (!(fraction > 0.0f)) {
        return {};
    }
    const Stops stops = sweep_stops(fraction, tint);
    ui::Gradient sweep = sweep_frame();
    sweep.stops.assign(stops.begin(), stops.end());
    return {std::move(sweep)};
}

void write_cooldown_sweep(std::vector<ui::Gradient>& gradients, float fraction,
                          ui::Color tint) {
    // The negated test also catches NaN, which `fraction <= 0` would let through.
    if (!(fraction > 0.0f)) {
        gradients.clear();
        return;
    }
    const Stops stops = sweep_stops(fraction, tint);
    gradients.resize(1);
    ui::Gradient& sweep = gradients.front();
    const ui::Gradient frame = sweep_frame();
    // The kept gradient may hold other values, so each field that `is_cooldown_sweep` compares is
    // written here; a field added to one belongs in the other.
    sweep.kind = frame.kind;
    sweep.angle = frame.angle;
    sweep.center = frame.center;
    sweep.color_space = frame.color_space;
    sweep.stops.assign(stops.begin(), stops.end());
}

bool is_cooldown_sweep(std::span<const ui::Gradient> shown, float fraction,
                       ui::Color tint) noexcept {
    if (!(fraction > 0.0f)) {
        return shown.empty();
    }
    if (shown.size() != 1) {
        return false;
    }
    const ui::Gradient& only = shown.front();
    const ui::Gradient frame = sweep_frame();
    const Stops stops = sweep_stops(fraction, tint);
    return only.kind == frame.kind && only.angle == frame.angle && only.center == frame.center &&
           only.color_space == frame.color_space && std::ranges::equal(only.stops, stops);
}

}  // namespace vornhall::toolkit
