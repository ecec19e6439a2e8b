/*
 * Checks the vertex layout, alpha fade, winding and axis turn of the soft disc mesh, and the index
 * pattern that joins rows of a vertex grid into triangles.
 */
#include "client/play/scenery/ring_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace vornhall::play::scenery {
namespace {

TEST(SoftDisc, AMoteIsTwelveCentimetresAcrossAndFadesToNothingAtItsRim) {
    const render::Mesh disc = soft_disc_mesh(0.06f, 0.06f, 1.0f, 0.0f);
    // One centre vertex and three rings of 32 make 97. The 160 triangles are 32 around the centre
    // and 64 in each of the two bands between rings.
    ASSERT_EQ(disc.positions.size(), 97u);
    ASSERT_EQ(disc.colors.size(), 97u);
    const auto& indices = std::get<std::vector<std::uint32_t>>(disc.indices);
    EXPECT_EQ(indices.size(), 160u * 3u);
    float widest = 0.0f;
    for (std::size_t i = 65; i < 97; ++i) {
        widest = std::max(widest, glm::length(disc.positions[i]));
        EXPECT_EQ(disc.colors[i].a, 0.0f);
    }
    EXPECT_NEAR(2.0f * widest, 0.12f, 1e-6f);
    // Vertex 0 is the centre, 1 starts the inner ring and 33 the middle one.
    EXPECT_EQ(disc.colors[0].a, 1.0f);
    EXPECT_EQ(disc.colors[1].a, 0.75f);
    EXPECT_EQ(disc.colors[33].a, 0.3f);
    // Every triangle faces up.
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = disc.positions[indices[t]];
        const glm::vec3 n = glm::cross(disc.positions[indices[t + 1]] - a,
                                       disc.positions[indices[t + 2]] - a);
        EXPECT_GT(n.y, 0.0f) << "triangle " << t / 3;
    }
}

TEST(SoftDisc, ACosineOfZeroAndSineOfOneTurnsItsFirstAxisNorth) {
    // With cosine 0 and sine 1 the end of the first axis, (2, 0, 0), turns to (0, 0, −2).
    const render::Mesh disc = soft_disc_mesh(2.0f, 1.0f, 0.0f, 1.0f);
    // Vertex 65 is the outer ring at θ = 0: the end of the a axis.
    EXPECT_NEAR(disc.positions[65].x, 0.0f, 1e-6f);
    EXPECT_NEAR(disc.positions[65].z, -2.0f, 1e-6f);
    const render::Mesh plain = soft_disc_mesh(2.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(plain.positions[65].x, 2.0f, 1e-6f);
    EXPECT_NEAR(plain.positions[65].z, 0.0f, 1e-6f);
}

// A row has 65 vertices, so the band between two rows is 64 cells of 6 indices, 384 in all. 25
// rows make 24 bands: 24 × 384 = 9216.
TEST(GridIndices, TwoRowsGiveOneBandOf384Indices) {
    const std::vector<std::uint32_t> band = grid_indices(2);
    ASSERT_EQ(band.size(), 384u);
    EXPECT_EQ(std::vector<std::uint32_t>(band.begin(), band.begin() + 6),
              (std::vector<std::uint32_t>{0, 65, 1, 1, 65, 66}));
    EXPECT_EQ(*std::ranges::max_element(band), 129u);
    EXPECT_EQ(grid_indices(25).size(), 9216u);
    EXPECT_EQ(grid_indices(7).size(), 2304u);
    EXPECT_TRUE(grid_indices(1).empty());
}

}  // namespace
}  // namespace vornhall::play::scenery
