// The graphs' software drawing: segments blended into an RGBA8 canvas, the plot of every hero's
// series, and the texts of the axes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/stable_sort.hpp"

#include "client/play/scoreboard/graphs.hpp"

namespace vornhall::play::scoreboard {

namespace {

// Indexed by a hero's rank on its side, so the order of entries matters and a sixth hero of the
// same side gets the first colour again.
constexpr std::array<Rgba, 5> warm = {Rgba{255, 70, 60, 255}, Rgba{255, 160, 50, 255},
                                      Rgba{240, 90, 170, 255}, Rgba{200, 40, 40, 255},
                                      Rgba{255, 205, 130, 255}};
constexpr std::array<Rgba, 5> cool = {Rgba{80, 150, 255, 255}, Rgba{110, 215, 255, 255},
                                      Rgba{150, 120, 255, 255}, Rgba{70, 200, 190, 255},
                                      Rgba{190, 210, 255, 255}};
// An alpha of 30 out of 255 is a strength of about 0.12, so the grid stays faint behind the opaque
// hero lines.
constexpr Rgba grid_colour{255, 255, 255, 30};

// The clamp comes before the cast because converting a float outside 0 to 255 to a byte is
// undefined in C++.
std::uint8_t to_byte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

}  // namespace

// Returns a copy in one shape for all choices, so the plot needs a single loop: damage and healing
// samples become optionals that are all set, while health may have gaps. Any choice other than
// health or healing gives damage.
std::vector<std::optional<float>> series_of(const replay::HeroSeries& hero, std::uint8_t choice) {
    if (choice == graph_choice::health) {
        return hero.health;
    }
    const std::vector<float>& values = choice == graph_choice::healing ? hero.healing : hero.damage;
    return {values.begin(), values.end()};
}

// Visits only the pixels near the segment and blends each by its distance to the nearest point on
// it. The canvas must hold width × height × 4 bytes; the end points may lie outside it.
void draw_segment(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height,
                  float x0, float y0, float x1, float y1, float r, Rgba colour) {
    // Coverage reaches zero half a pixel beyond the radius, so a box grown by r + 1 holds every
    // pixel the segment can touch.
    const float reach = r + 1.0f;
    const auto first = [](float low) {
        return static_cast<std::int64_t>(std::floor(std::max(low, 0.0f)));
    };
    // The upper bounds are exclusive and limited to the canvas, so a segment partly outside is
    // cropped and one wholly outside gives an empty loop.
    const auto past = [](float high, std::uint32_t size) {
        return std::min(static_cast<std::int64_t>(std::ceil(std::max(high, 0.0f))),
                        static_cast<std::int64_t>(size));
    };
    const std::int64_t i0 = first(std::min(x0, x1) - reach);
    const std::int64_t i1 = past(std::max(x0, x1) + reach, width);
    const std::int64_t j0 = first(std::min(y0, y1) - reach);
    const std::int64_t j1 = past(std::max(y0, y1) + reach, height);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The floor avoids a division by zero when both ends coincide; t is then 0 everywhere and the
    // segment comes out as a round dot.
    const float length2 = std::max(dx * dx + dy * dy, 0.000001f);
    const float strength = static_cast<float>(colour[3]) / 255.0f;
    for (std::int64_t j = j0; j < j1; ++j) {
        for (std::int64_t i = i0; i < i1; ++i) {
            const float cx = static_cast<float>(i) + 0.5f;
            const float cy = static_cast<float>(j) + 0.5f;
            // Projects the pixel's centre onto the segment. Clamping to the ends is what makes the
            // caps round.
            const float t = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / length2, 0.0f, 1.0f);
            const float qx = x0 + t * dx;
            const float qy = y0 + t * dy;
            const float distance = std::hypot(cx - qx, cy - qy);
            // With r = 2 a pixel centre 1.5 away is fully covered, one 2.0 away half covered and
            // one 2.5 away untouched.
            const float a = std::clamp(r + 0.5f - distance, 0.0f, 1.0f) * strength;
            if (a <= 0.0f) {
                continue;
            }
            std::uint8_t* pixel =
                &canvas[(static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)) * 4];
            const float b = static_cast<float>(pixel[3]) / 255.0f;
            // Blends over a canvas whose colours are not multiplied by alpha, hence the division
            // by the resulting alpha. On a transparent pixel b is 0 and o equals a, so the full
            // colour is stored and only the alpha carries the soft edge.
            const float o = (1.0f - a) * b + a;
            const float divisor = std::max(o, 0.000001f);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = to_byte((static_cast<float>(pixel[c]) * b * (1.0f - a) +
                                    a * static_cast<float>(colour[c])) /
                                   divisor);
            }
            pixel[3] = to_byte(o * 255.0f);
        }
    }
}

float axis_top(std::span<const replay::HeroSeries> heroes, std::uint8_t choice) {
    if (choice == graph_choice::health) {
        return 1.0f;
    }
    float top = 0.0f;
    for (const replay::HeroSeries& hero : heroes) {
        for (const float v : choice == graph_choice::healing ? hero.healing : hero.damage) {
            if (!std::isnan(v)) {
                top = std::max(top, v);
            }
        }
    }
    // The minimum of 1 keeps the plot's division by the top valid when every sample is 0 or there
    // are no heroes.
    return std::max(top, 1.0f);
}

// Counts the heroes of the same side before `index`, which must be within `heroes`. For ally,
// enemy, ally, the hero at index 2 has rank 1 and takes the second cool colour. Colours therefore
// depend on the order of the list.
Rgba hero_colour(std::span<const replay::HeroSeries> heroes, std::size_t index) {
    std::size_t rank = 0;
    const bool ally = heroes[index].ally;
    for (std::size_t i = 0; i < index; ++i) {
        rank += heroes[i].ally == ally ? 1 : 0;
    }
    return ally ? cool[rank % cool.size()] : warm[rank % warm.size()];
}

std::vector<std::uint8_t> plot_canvas(std::span<const replay::HeroSeries> heroes, double length,
                                      std::uint8_t choice) {
    std::vector<std::uint8_t> canvas(std::size_t{plot_width} * plot_height * 4, 0);
    const float top = axis_top(heroes, choice);
    constexpr float last_row = static_cast<float>(plot_height - 1);
    constexpr float last_column = static_cast<float>(plot_width - 1);
    // Five lines at quarters of the height: y = 0, 99.75, 199.5, 299.25 and 399. They are drawn
    // first so that the hero lines cover them.
    for (int j = 0; j <= 4; ++j) {
        const float y = static_cast<float>(j) * last_row * 0.25f;
        draw_segment(canvas, plot_width, plot_height, 0.0f, y, static_cast<float>(plot_width), y,
                     1.0f, grid_colour);
    }
    std::vector<std::size_t> order(heroes.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // False sorts before true, so the others are drawn first, then allies, with the own hero last
    // among its side. Indices are sorted instead of heroes because the colours are taken from the
    // original positions.
    core::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return std::pair{heroes[a].ally, heroes[a].own} < std::pair{heroes[b].ally, heroes[b].own};
    });
    const double span = std::max(length, 0.001);
    for (const std::size_t index : order) {
        const replay::HeroSeries& hero = heroes[index];
        const float r = hero.own ? 2.8f : 2.0f;
        Rgba colour = hero_colour(heroes, index);
        colour[3] = 255;
        std::optional<std::pair<float, float>> previous;
        const std::vector<std::optional<float>> samples = series_of(hero, choice);
        for (std::size_t n = 0; n < samples.size(); ++n) {
            // A missing sample breaks the line instead of bridging the gap; the next present
            // sample starts anew as a dot.
            if (!samples[n]) {
                previous.reset();
                continue;
            }
            // Samples are half a second apart: in a match of 240 seconds, sample 120 is at 60
            // seconds, a quarter of the width, x = 259.75. Samples past the end are held at the
            // right edge.
            const auto x = static_cast<float>(std::min(static_cast<double>(n) * 0.5 / span, 1.0) *
                                              last_column);
            // Rows grow downwards, so the value is flipped. The margin of r at both ends keeps the
            // thick line inside the picture: with r = 2 the top value lies at y = 2, zero at 397
            // and half at 199.5, on the middle grid line.
            const float y =
                (1.0f - std::clamp(*samples[n] / top, 0.0f, 1.0f)) * (last_row - 2 * r) + r;
            const std::pair<float, float> from = previous.value_or(std::pair{x, y});
            draw_segment(canvas, plot_width, plot_height, from.first, from.second, x, y, r, colour);
            previous = std::pair{x, y};
        }
    }
    return canvas;
}

// For example 9,999 gives "9999", 12,345 gives "12.3K" and 1,234,567 gives "1.23M".
std::string graph_amount_text(float amount) {
    const double v = amount;
    if (amount >= 1'000'000.0f) {
        return fmt::format("{:.2f}M", v / 1'000'000.0);
    }
    if (amount >= 10'000.0f) {
        return fmt::format("{:.1f}K", v / 1'000.0);
    }
    return fmt::format("{:.0f}", v);
}

std::string scale_label_text(float amount) {
    // NOTE: below 10 an amount that is not whole keeps a decimal, so that the middle label of
    // a graph whose top is 1 (nothing healed) reads 0.5, not a 0 halfway up the plot.
    if (amount > 0.0f && amount < 10.0f && std::abs(amount - std::round(amount)) > 0.01f) {
        return fmt::format("{:.1f}", static_cast<double>(amount));
    }
    return graph_amount_text(amount);
}

// Minutes are not folded into hours: 125.9 seconds give "2:05" and 3,661 give "61:01". A negative
// length counts as 0.
std::string axis_end_text(double length) {
    // NOTE: whole seconds are cut, as the scoreboard's match length counts them, so that the
    // axis ends at the length its title gives; the small allowance keeps a length of whole
    // ticks that lands a hair under a second from losing it.
    const auto s = static_cast<std::uint64_t>(std::floor(std::max(length, 0.0) + 1e-6));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

}  // namespace vornhall::play::scoreboard
