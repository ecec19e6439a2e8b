/*
 * Clips a polygon to one cell by cutting it against the four sides in turn, each pass reading the
 * output of the one before from two swapped buffers.
 */
#include "client/play/shared/cell_clip.hpp"

namespace vornhall::play {

namespace {

/// One pass against the line `axis` = `threshold`; `keep_above` keeps threshold ≤ value,
/// else value < threshold.
void clip_pass(const std::vector<content::Vec2>& in, std::vector<content::Vec2>& out, bool on_x,
               float threshold, bool keep_above) {
    out.clear();
    const std::size_t n = in.size();
    // An empty input never reaches the modulo; the last point's edge wraps round to the first
    // point.
    for (std::size_t i = 0; i < n; ++i) {
        const content::Vec2 current = in[i];
        const content::Vec2 next = in[(i + 1) % n];
        const float c = on_x ? current.x : current.y;
        const float m = on_x ? next.x : next.y;
        const bool current_above = threshold <= c;
        if (current_above == keep_above) {
            out.push_back(current);
        }
        if (current_above != (threshold <= m)) {
            // The ends lie on different sides, so m - c is not zero: from 1 to 5 across 2, t is
            // 0.25 and the new point lands on 2.
            const float t = (threshold - c) / (m - c);
            out.push_back(
                {next.x * t + current.x * (1.0f - t), next.y * t + current.y * (1.0f - t)});
        }
    }
}

}  // namespace

std::vector<content::Vec2> clip_polygon_to_cell(std::span<const content::Vec2> points,
                                                float cell_x, float cell_y) {
    std::vector<content::Vec2> current(points.begin(), points.end());
    std::vector<content::Vec2> next;
    next.reserve(current.size() + 4);
    clip_pass(current, next, true, cell_x, true);
    current.swap(next);
    clip_pass(current, next, true, cell_x + ground_cell_size, false);
    current.swap(next);
    clip_pass(current, next, false, cell_y, true);
    current.swap(next);
    clip_pass(current, next, false, cell_y + ground_cell_size, false);
    // No swap follows the last pass, so the result is in next.
    return next;
}

}  // namespace vornhall::play
