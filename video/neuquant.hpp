#pragma once
// Colour quantisation by NeuQuant, the neural-net method published by Anthony Dekker (1994):
// a one-dimensional self-organising map of 256 colours learns from a sample of the picture's
// pixels, then each pixel takes the index of its nearest colour. The sampling factor runs
// from 1 (every pixel, best) to 30 (every thirtieth, fastest).

#include <array>
#include <cstdint>
#include <span>

namespace vornhall::video::detail {

/// A palette colour.
struct PaletteColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

/// One picture's network; reused from picture to picture (it holds no allocations).
class NeuQuant {
public:
    static constexpr int colors = 256;

    /// Learns a palette from packed RGB pixels (three bytes each, at least one pixel).
    void learn(std::span<const std::uint8_t> rgb, int sampling_factor);

    /// The learnt palette; valid after `learn`.
    [[nodiscard]] const std::array<PaletteColor, colors>& palette() const { return palette_; }

    /// The index of the palette colour nearest to a pixel; valid after `learn`.
    [[nodiscard]] std::uint8_t index_of(int r, int g, int b) const;

private:
    void reset();
    [[nodiscard]] int contest(int r, int g, int b);
    void alter_single(int alpha, int i, int r, int g, int b);
    void alter_neighbours(int radius, int i, int r, int g, int b);
    void unbias();
    void build_index();

    // Each neuron: r, g, b, then its palette index once the net is sorted.
    std::array<std::array<int, 4>, colors> network_{};
    std::array<int, colors> bias_{};
    std::array<int, colors> frequency_{};
    std::array<int, 32> radius_power_{};
    std::array<int, 256> green_index_{};
    std::array<PaletteColor, colors> palette_{};
};

}  // namespace vornhall::video::detail
