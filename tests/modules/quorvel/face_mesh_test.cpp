// The face-mesh table: its shape as a surface, and that it is the canonical face laid out by its
// own bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "modules/quorvel/face_mesh/face_mesh.h"
#include "synthetic_face.h"

namespace pelmora::quorvel {
namespace {

// Checks the face-mesh tables by three independent routes. The first test counts vertices and
// edges and walks the border, so a missing, doubled or flipped triangle shows. The second judges
// positions and texture coordinates by geometry alone. The third rebuilds both from the bindings
// and the tracker model, and skips when that model is absent. They read the same tables, where one
// index names a vertex, its texture coordinate and its binding.
TEST(FaceMeshTest, IsOneOpenSheetWithOneHole) {
    const auto vertices = faceMeshVertices();
    const auto triangles = faceMeshTriangles();
    ASSERT_EQ(vertices.size(), 1051u);
    ASSERT_EQ(faceMeshUvs().size(), vertices.size());
    ASSERT_EQ(faceMeshBindings().size(), vertices.size());
    ASSERT_EQ(triangles.size(), 2020u);

    std::set<std::pair<int, int>> directed;
    std::map<std::pair<int, int>, int> edges;
    std::set<int> used;
    for (const auto& t : triangles) {
        EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            ASSERT_TRUE(a >= 0 && a < 1051);
            used.insert(a);
            // Neighbouring triangles with the same winding run along their shared edge in opposite
            // directions, so each directed edge may occur once; a repeat means a flipped triangle
            // or a third one on that edge.
            EXPECT_TRUE(directed.insert({a, b}).second) << "edge " << a << "-" << b << " runs twice";
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    EXPECT_EQ(used.size(), vertices.size());
    // The counts fit a sheet with one hole: 1051 - 3071 + 2020 = 0.
    EXPECT_EQ(edges.size(), 3071u);

    std::map<int, std::vector<int>> border;
    for (const auto& [edge, count] : edges) {
        if (count == 1) {
            border[edge.first].push_back(edge.second);
            border[edge.second].push_back(edge.first);
        }
    }
    std::multiset<int> loops;
    std::set<int> seen;
    for (const auto& [start, next] : border) {
        if (seen.contains(start)) {
            continue;
        }
        int length = 0, previous = -1, at = start;
        do {
            ASSERT_EQ(border[at].size(), 2u) << "border vertex " << at;
            seen.insert(at);
            // Step to the neighbour we did not come from. At the start, previous is -1, which
            // matches no vertex, so the walk sets out towards the first neighbour.
            const int step = border[at][0] == previous ? border[at][1] : border[at][0];
            previous = at;
            at = step;
            ++length;
        } while (at != start);
        loops.insert(length);
    }
    EXPECT_EQ(loops, (std::multiset<int>{34, 48}));
}

TEST(FaceMeshTest, IsMirrorSymmetricAndFacesForwards) {
    const auto vertices = faceMeshVertices();
    const auto uvs = faceMeshUvs();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        float nearest = INFINITY;
        for (const auto& other : vertices) {
            // Negating x gives the mirror image, hence the plus sign; a vertex at x = 0 is its own
            // partner.
            nearest = std::min(nearest, std::hypot(vertices[i][0] + other[0], vertices[i][1] - other[1],
                                                   vertices[i][2] - other[2]));
        }
        EXPECT_LT(nearest, 0.0013f) << "vertex " << i << " has no mirror partner";
    }
    int backwards = 0, clockwise = 0;
    for (const auto& [a, b, c] : faceMeshTriangles()) {
        const auto cross = [](const auto& p, const auto& q, const auto& r) {
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
        };
        // The cross product is twice the signed area in the x-y plane, negative for clockwise when
        // y points up; the comparison adds 0 or 1.
        backwards += cross(vertices[a], vertices[b], vertices[c]) < 0;
        clockwise += cross(uvs[a], uvs[b], uvs[c]) < 0;
    }
    // Seen from the front the triangles run clockwise, on the face as in its texture.
    EXPECT_GT(backwards, 1900);
    EXPECT_GT(clockwise, 2000);
}

TEST(FaceMeshTest, IsTheCanonicalFaceLaidOutByItsBindings) {
    const auto face = testing::SyntheticFace::load();
    if (!face) {
        GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
    }
    const auto vertices = faceMeshVertices();
    const auto uvs = faceMeshUvs();
    const auto bindings = faceMeshBindings();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const auto& [landmarks, weights] = bindings[i];
        // Non-negative weights that sum to 1 keep each vertex inside the triangle of its three
        // landmarks.
        EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1, 1e-5) << i;
        Eigen::Vector3f position = Eigen::Vector3f::Zero();
        float u = 0, v = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(weights[k], 0) << i;
            position += weights[k] * face->model.points[landmarks[k]];
            u += weights[k] * face->canonical.vertices[landmarks[k]].uv[0];
            v += weights[k] * face->canonical.vertices[landmarks[k]].uv[1];
        }
        // The table holds head-space millimetres in hundredths.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vertices[i][k], position[k] / 100, 2e-6) << "vertex " << i;
        }
        // Both texture axes are turned round: a blended u of 0.25 is stored as 0.75.
        EXPECT_NEAR(uvs[i][0], 1 - u, 2e-6) << "vertex " << i;
        EXPECT_NEAR(uvs[i][1], 1 - v, 2e-6) << "vertex " << i;
    }
}

} // namespace
} // namespace pelmora::quorvel
