/*
 * Meshes simple fields whose shape is known exactly and compares the result with the formula. A
 * shared helper proves that a mesh is closed and faces outwards, and the tests add their own
 * limits for accuracy, thin gaps, colour borders after reduction and bad options. The last test
 * uses a meshed ball to check how morph targets are stored and looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "geometry/surface_mesher.h"

namespace pelmora::catalogue {
namespace {

// Every edge of a closed surface borders exactly two triangles, once in each direction.
void expectClosedAndOutward(const Mesh& mesh, const Field& shape) {
    // The key is an ordered pair, so 4 to 5 and 5 to 4 are separate entries. A triangle 4, 5, 6
    // adds 4 to 5, 5 to 6 and 6 to 4, and its neighbours must supply the reverse of these.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            ++edges[{mesh.indices[i + k], mesh.indices[i + (k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(count, 1) << "edge used twice in one direction";
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "edge with one side only";
    }
    int inward = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                        c = mesh.positions[mesh.indices[i + 2]];
        const glm::vec3 centre = (a + b + c) / 3.0f;
        // The gradient points the way the field grows, which is out of the shape, so a negative
        // dot product marks a triangle wound the wrong way round.
        inward += glm::dot(glm::cross(b - a, c - a), field::gradient(shape, centre)) < 0;
    }
    EXPECT_EQ(inward, 0);
}

TEST(SurfaceMesher, MakesAClosedOutwardMeshOnTheSurface) {
    const Field ball = field::sphere({0.1f, 0, 0}, 0.2f);
    const Mesh mesh = meshField(ball, glm::vec3(-0.2f), glm::vec3(0.35f), {.cellSize = 0.02f});
    // Guards the loops below, which would pass without a single check on an empty mesh.
    ASSERT_GT(mesh.triangleCount(), 500u);
    expectClosedAndOutward(mesh, ball);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        // The tolerance is a tenth of a cell. For the normals, a cosine of 0.99 allows about 8
        // degrees.
        EXPECT_NEAR(glm::length(mesh.positions[i] - glm::vec3(0.1f, 0, 0)), 0.2f, 0.002f);
        EXPECT_GT(glm::dot(mesh.normals[i], glm::normalize(mesh.positions[i] - glm::vec3(0.1f, 0, 0))),
                  0.99f);
    }
}

TEST(SurfaceMesher, KeepsAThinGapBetweenBlendedShapesOpen) {
    // Two slabs 1.3 cells apart, as a mouth's lips are: the gap must not close up.
    const Field slabs = field::unite(field::roundBox({0, 0.1f, 0}, {0.3f, 0.09f, 0.3f}, 0.02f),
                                     field::roundBox({0, -0.1f, 0}, {0.3f, 0.09f, 0.3f}, 0.02f));
    // The slabs' inner faces lie at y = 0.1 - 0.09 = 0.01 and at -0.01, a gap of 0.02 against
    // cells of 0.015. A vertex nearer to the middle than 0.009 would mean that the mesher had
    // begun to bridge it.
    const Mesh mesh = meshField(slabs, glm::vec3(-0.4f), glm::vec3(0.4f), {.cellSize = 0.015f});
    expectClosedAndOutward(mesh, slabs);
    for (const auto& p : mesh.positions)
        EXPECT_GT(std::abs(p.y), 0.009f);
}

// The longest edge that crosses from one colour to the other.
float longestEdgeAcross(const Mesh& mesh, const ColourAt& colour) {
    float longest = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = mesh.positions[mesh.indices[i + k]],
                            b = mesh.positions[mesh.indices[i + (k + 1) % 3]];
            // Only the colours at the two ends are compared. Without any crossing edge the result
            // is 0.
            if (colour(a) != colour(b))
                longest = std::max(longest, glm::length(a - b));
        }
    return longest;
}

TEST(SurfaceMesher, ReducingAPaintedMeshKeepsItsColourEdgeCrisp) {
    // A ball with a band round its middle, reduced to a tenth of its triangles.
    const Field ball = field::sphere({}, 0.1f);
    const ColourAt band = [](glm::vec3 p) {
        return std::abs(p.y) < 0.02f ? glm::vec4(1, 0, 0, 1) : glm::vec4(1);
    };
    const MeshingOptions plain{.cellSize = 0.005f, .targetTriangles = 1500};
    // Copied from plain so that the two runs differ in the colour function alone, and any gain at
    // the band's border comes from it.
    MeshingOptions painted = plain;
    painted.colour = band;
    const Mesh blind = meshField(ball, glm::vec3(-0.12f), glm::vec3(0.12f), plain);
    const Mesh seeing = meshField(ball, glm::vec3(-0.12f), glm::vec3(0.12f), painted);
    // Allows ten triangles above the target of 1500.
    EXPECT_LE(seeing.triangleCount(), 1510u);
    expectClosedAndOutward(seeing, ball);
    EXPECT_LT(longestEdgeAcross(seeing, band), 0.5f * longestEdgeAcross(blind, band));
    // A limit of its own, 2.4 cells, so that a very poor blind mesh cannot make the comparison
    // above easy to pass.
    EXPECT_LT(longestEdgeAcross(seeing, band), 0.012f);
}

TEST(SurfaceMesher, RejectsACellSizeOfZero) {
    EXPECT_THROW(meshField(field::sphere({}, 1), glm::vec3(-1), glm::vec3(1), {.cellSize = 0}),
                 std::invalid_argument);
}

TEST(Mesh, MorphTargetsHoldTheMoveAndNormalsStayZeroWhereNothingMoved) {
    Mesh mesh = meshField(field::sphere({}, 0.1f), glm::vec3(-0.12f), glm::vec3(0.12f), {.cellSize = 0.02f});
    std::vector<glm::vec3> moved = mesh.positions;
    for (auto& p : moved)
        if (p.y > 0.05f)
            p.y += 0.01f;
    // addMorph is given whole positions, not offsets: a vertex moved from y 0.08 to 0.09 must come
    // back as a delta of 0.01.
    mesh.addMorph("lift", moved);
    const MorphTarget* lift = mesh.morph("lift");
    ASSERT_NE(lift, nullptr);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        EXPECT_FLOAT_EQ(mesh.positions[i].y + lift->positionDeltas[i].y, moved[i].y);
        // Vertices just under the lifted cap share triangles with moved ones, so their normals may
        // change. Below y = 0 the cap's edge at 0.05 is more than two cells away, and the normals
        // must be untouched.
        if (mesh.positions[i].y < 0) {
            EXPECT_EQ(lift->normalDeltas[i], glm::vec3(0));
        }
    }
    EXPECT_EQ(mesh.morph("missing"), nullptr);
}

} // namespace
} // namespace pelmora::catalogue
