#include "video/neuquant.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vornhall::video::detail {
namespace {

constexpr int net_size = NeuQuant::colors;
constexpr int max_net_pos = net_size - 1;
// Four primes near 500; a picture's length is very unlikely to be a multiple of all of them.
constexpr int prime1 = 499;
constexpr int prime2 = 491;
constexpr int prime3 = 487;
constexpr int prime4 = 503;
constexpr int min_picture_bytes = 3 * prime4;
constexpr int learning_cycles = 100;

constexpr int net_bias_shift = 4;
constexpr int int_bias_shift = 16;
constexpr int int_bias = 1 << int_bias_shift;
constexpr int gamma_shift = 10;
constexpr int beta_shift = 10;
constexpr int beta = int_bias >> beta_shift;
constexpr int beta_gamma = int_bias << (gamma_shift - beta_shift);

constexpr int initial_radius_neurons = net_size >> 3;
constexpr int radius_bias_shift = 6;
constexpr int radius_bias = 1 << radius_bias_shift;
constexpr int initial_radius = initial_radius_neurons * radius_bias;
constexpr int radius_decrease = 30;

constexpr int alpha_bias_shift = 10;
constexpr int initial_alpha = 1 << alpha_bias_shift;
constexpr int rad_bias_shift = 8;
constexpr int rad_bias = 1 << rad_bias_shift;
constexpr int alpha_rad_bias = 1 << (alpha_bias_shift + rad_bias_shift);

}  // namespace

void NeuQuant::reset() {
    for (int i = 0; i < net_size; ++i) {
        const int value = (i << (net_bias_shift + 8)) / net_size;
        network_[i] = {value, value, value, 0};
        frequency_[i] = int_bias / net_size;
        bias_[i] = 0;
    }
}

void NeuQuant::learn(std::span<const std::uint8_t> rgb, int sampling_factor) {
    reset();
    const long long length = static_cast<long long>(rgb.size() / 3) * 3;
    if (length < 3) {
        unbias();
        build_index();
        return;
    }
    if (length < min_picture_bytes) {
        sampling_factor = 1;
    }
    sampling_factor = std::clamp(sampling_factor, 1, 30);
    const int alpha_decrease = 30 + (sampling_factor - 1) / 3;
    const long long sample_pixels = length / (3LL * sampling_factor);
    const long long delta = std::max<long long>(sample_pixels / learning_cycles, 1);
    int alpha = initial_alpha;
    int radius = initial_radius;
    int rad = radius >> radius_bias_shift;
    if (rad <= 1) {
        rad = 0;
    }
    auto set_radius_powers = [this, &alpha, &rad] {
        for (int i = 0; i < rad; ++i) {
            radius_power_[i] = alpha * (((rad * rad - i * i) * rad_bias) / (rad * rad));
        }
    };
    set_radius_powers();

    long long step = 3LL * prime4;
    if (length % prime1 != 0) {
        step = 3LL * prime1;
    } else if (length % prime2 != 0) {
        step = 3LL * prime2;
    } else if (length % prime3 != 0) {
        step = 3LL * prime3;
    }
    long long position = 0;
    for (long long i = 1; i <= sample_pixels; ++i) {
        const int r = rgb[position] << net_bias_shift;
        const int g = rgb[position + 1] << net_bias_shift;
        const int b = rgb[position + 2] << net_bias_shift;
        const int winner = contest(r, g, b);
        alter_single(alpha, winner, r, g, b);
        if (rad != 0) {
            alter_neighbours(rad, winner, r, g, b);
        }
        position = (position + step) % length;
        if (i % delta == 0) {
            alpha -= alpha / alpha_decrease;
            radius -= radius / radius_decrease;
            rad = radius >> radius_bias_shift;
            if (rad <= 1) {
                rad = 0;
            }
            set_radius_powers();
        }
    }
    unbias();
    build_index();
}

// Finds the closest neuron and the one that best balances closeness and rare use; moves the
// usage statistics; returns the latter.
int NeuQuant::contest(int r, int g, int b) {
    int best_distance = std::numeric_limits<int>::max();
    int best_bias_distance = best_distance;
    int best = -1;
    int best_bias = -1;
    for (int i = 0; i < net_size; ++i) {
        const std::array<int, 4>& n = network_[i];
        const int distance = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b);
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
        const int bias_distance = distance - (bias_[i] >> (int_bias_shift - net_bias_shift));
        if (bias_distance < best_bias_distance) {
            best_bias_distance = bias_distance;
            best_bias = i;
        }
        const int beta_frequency = frequency_[i] >> beta_shift;
        frequency_[i] -= beta_frequency;
        bias_[i] += beta_frequency << gamma_shift;
    }
    frequency_[best] += beta;
    bias_[best] -= beta_gamma;
    return best_bias;
}

void NeuQuant::alter_single(int alpha, int i, int r, int g, int b) {
    std::array<int, 4>& n = network_[i];
    n[0] -= (alpha * (n[0] - r)) / initial_alpha;
    n[1] -= (alpha * (n[1] - g)) / initial_alpha;
    n[2] -= (alpha * (n[2] - b)) / initial_alpha;
}

void NeuQuant::alter_neighbours(int radius, int i, int r, int g, int b) {
    auto pull = [r, g, b](std::array<int, 4>& n, int a) {
        n[0] -= (a * (n[0] - r)) / alpha_rad_bias;
        n[1] -= (a * (n[1] - g)) / alpha_rad_bias;
        n[2] -= (a * (n[2] - b)) / alpha_rad_bias;
    };
    const int low = std::max(i - radius, -1);
    const int high = std::min(i + radius, net_size);
    int up = i + 1;
    int down = i - 1;
    int m = 1;
    while (up < high || down > low) {
        const int a = radius_power_[m++];
        if (up < high) {
            pull(network_[up++], a);
        }
        if (down > low) {
            pull(network_[down--], a);
        }
    }
}

void NeuQuant::unbias() {
    for (int i = 0; i < net_size; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int value = (network_[i][c] + (1 << (net_bias_shift - 1))) >> net_bias_shift;
            network_[i][c] = std::clamp(value, 0, 255);
        }
        network_[i][3] = i;
        palette_[i] = {static_cast<std::uint8_t>(network_[i][0]),
                       static_cast<std::uint8_t>(network_[i][1]),
                       static_cast<std::uint8_t>(network_[i][2])};
    }
}

// Sorts the net by green and indexes where each green value starts.
void NeuQuant::build_index() {
    int previous = 0;
    int start = 0;
    for (int i = 0; i < net_size; ++i) {
        int smallest = i;
        for (int j = i + 1; j < net_size; ++j) {
            if (network_[j][1] < network_[smallest][1]) {
                smallest = j;
            }
        }
        if (smallest != i) {
            std::swap(network_[i], network_[smallest]);
        }
        const int green = network_[i][1];
        if (green != previous) {
            green_index_[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < green; ++j) {
                green_index_[j] = i;
            }
            previous = green;
            start = i;
        }
    }
    green_index_[previous] = (start + max_net_pos) >> 1;
    for (int j = previous + 1; j < 256; ++j) {
        green_index_[j] = max_net_pos;
    }
}

std::uint8_t NeuQuant::index_of(int r, int g, int b) const {
    int best_distance = 1000;
    int best = 0;
    int up = green_index_[g];
    int down = up - 1;
    while (up < net_size || down >= 0) {
        if (up < net_size) {
            const std::array<int, 4>& n = network_[up];
            int distance = n[1] - g;
            if (distance >= best_distance) {
                up = net_size;
            } else {
                ++up;
                distance = std::abs(distance) + std::abs(n[0] - r);
                if (distance < best_distance) {
                    distance += std::abs(n[2] - b);
                    if (distance < best_distance) {
                        best_distance = distance;
                        best = n[3];
                    }
                }
            }
        }
        if (down >= 0) {
            const std::array<int, 4>& n = network_[down];
            int distance = g - n[1];
            if (distance >= best_distance) {
                down = -1;
            } else {
                --down;
                distance = std::abs(distance) + std::abs(n[0] - r);
                if (distance < best_distance) {
                    distance += std::abs(n[2] - b);
                    if (distance < best_distance) {
                        best_distance = distance;
                        best = n[3];
                    }
                }
            }
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace vornhall::video::detail
