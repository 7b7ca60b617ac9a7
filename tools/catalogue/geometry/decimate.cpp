/*
 * Simplifies a triangle mesh in place by collapsing edges, cheapest first. Every vertex carries a
 * quadric that sums the weighted squared distances to the planes of its triangles, and a queue
 * holds candidate collapses with their best merge point and cost. A popped candidate must still be
 * current, must not pinch the surface and must not turn a triangle over; then one end is merged
 * into the other and the edges around the survivor are costed again. Outdated entries stay in the
 * queue and are recognised by version numbers when they come up. At the end the surviving
 * triangles are renumbered into a new mesh.
 */
#include "geometry/decimate.h"

#include <algorithm>
#include <array>
#include <limits>
#include <queue>

namespace pelmora::catalogue {
namespace {

using Quadric = std::array<double, 10>; // symmetric 4x4: a2 ab ac ad b2 bc bd c2 cd d2

// Expands weight * (n.p + d)^2 into its ten distinct coefficients; n must have unit length for
// this to be a squared distance. With n = (0, 1, 0), d = -2 and weight 3 the non-zero entries are
// 3, -6 and 12, and a point at y = 5 costs 75 - 60 + 12 = 27, which is 3 * 3^2.
Quadric planeQuadric(glm::dvec3 n, double d, double weight) {
    return {weight * n.x * n.x, weight * n.x * n.y, weight * n.x * n.z, weight * n.x * d, weight * n.y * n.y,
            weight * n.y * n.z, weight * n.y * d,   weight * n.z * n.z, weight * n.z * d, weight * d * d};
}

void add(Quadric& a, const Quadric& b) {
    for (int i = 0; i < 10; ++i)
        a[static_cast<std::size_t>(i)] += b[static_cast<std::size_t>(i)];
}

// Mixed terms occur twice in the symmetric matrix but are stored once, hence the factors of 2.
double error(const Quadric& q, glm::dvec3 p) {
    return q[0] * p.x * p.x + 2 * q[1] * p.x * p.y + 2 * q[2] * p.x * p.z + 2 * q[3] * p.x +
           q[4] * p.y * p.y + 2 * q[5] * p.y * p.z + 2 * q[6] * p.y + q[7] * p.z * p.z + 2 * q[8] * p.z +
           q[9];
}

// The versions are those of both ends when the cost was worked out, so a later change to either
// end makes the entry stale. operator> lets std::greater put the cheapest candidate on top of the
// queue.
struct Candidate {
    double cost;
    std::uint32_t a, b;
    std::uint32_t versionA, versionB;
    glm::vec3 at;
    bool operator>(const Candidate& other) const { return cost > other.cost; }
};

} // namespace

void decimate(Mesh& mesh, std::size_t targetTriangles, const ColourAt& colour) {
    const std::size_t vertexCount = mesh.vertexCount();
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        triangles.push_back({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    std::vector<bool> removed(triangles.size(), false);
    // Triangle numbers per vertex. Removed triangles are not taken out of these lists, so every
    // reader has to check `removed` first.
    std::vector<std::vector<std::uint32_t>> around(vertexCount);
    for (std::uint32_t t = 0; t < triangles.size(); ++t)
        for (auto v : triangles[t])
            around[v].push_back(t);

    std::vector<Quadric> quadrics(vertexCount, Quadric{});
    const auto normalOf = [&](const std::array<std::uint32_t, 3>& t) {
        return glm::cross(mesh.positions[t[1]] - mesh.positions[t[0]],
                          mesh.positions[t[2]] - mesh.positions[t[0]]);
    };
    for (const auto& t : triangles) {
        const glm::dvec3 n = normalOf(t);
        const double area = glm::length(n);
        // A degenerate triangle has no usable normal, and dividing by its tiny length would spoil
        // the quadrics of its vertices.
        if (area < 1e-20)
            continue;
        const glm::dvec3 unit = n / area;
        const double d = -glm::dot(unit, glm::dvec3(mesh.positions[t[0]]));
        for (auto v : t)
            add(quadrics[v], planeQuadric(unit, d, area));
    }

    std::vector<glm::vec4> colours;
    if (colour)
        for (const auto& p : mesh.positions)
            colours.push_back(colour(p));
    // How much colour a collapse to `at` would smear: the colour change along each edge that the
    // merged vertex would have, weighted by the edge's length to the fourth (an area's worth, like
    // the quadric error). Edges that already straddle a colour edge count too, so that vertices
    // stay dense there and the triangles across a colour edge stay small.
    constexpr double kColourWeight = 10;
    std::vector<std::uint32_t> ring;
    const auto smear = [&](std::uint32_t a, std::uint32_t b, glm::vec3 at, glm::vec4 colourAt) {
        ring.clear();
        for (std::uint32_t v : {a, b})
            for (auto t : around[v])
                if (!removed[t])
                    for (auto w : triangles[t])
                        if (w != a && w != b)
                            ring.push_back(w);
        // Triangles next to each other repeat their vertices, and one touching both ends is
        // visited twice. Without this step a neighbour would be charged several times; the sort is
        // needed because unique drops only adjacent repeats.
        std::sort(ring.begin(), ring.end());
        ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
        double total = 0;
        for (auto w : ring) {
            const glm::dvec4 change = glm::dvec4(colourAt - colours[w]);
            const glm::dvec3 edge = glm::dvec3(at - mesh.positions[w]);
            const double length2 = glm::dot(edge, edge);
            // A squared colour change of 0.01 over an edge of length 2 adds 0.01 * 4 * 4 = 0.16,
            // or 1.6 after the weight.
            total += glm::dot(change, change) * length2 * length2;
        }
        return kColourWeight * total;
    };

    std::vector<std::uint32_t> version(vertexCount, 0);
    std::vector<bool> gone(vertexCount, false);
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
    // Queues the collapse of a and b at whichever of a, b or their midpoint costs least; on a tie
    // the earlier of the three wins. The versions must be up to date before this is called.
    const auto consider = [&](std::uint32_t a, std::uint32_t b) {
        Quadric q = quadrics[a];
        add(q, quadrics[b]);
        const glm::vec3 pa = mesh.positions[a], pb = mesh.positions[b], mid = (pa + pb) * 0.5f;
        Candidate best{std::numeric_limits<double>::max(), a, b, version[a], version[b], pa};
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = k == 0 ? pa : k == 1 ? pb : mid;
            double e = error(q, p);
            if (!colours.empty())
                e += smear(a, b, p,
                           k == 0   ? colours[a]
                           : k == 1 ? colours[b]
                                    : (colours[a] + colours[b]) * 0.5f);
            if (e < best.cost) {
                best.cost = e;
                best.at = p;
            }
        }
        queue.push(best);
    };
    // In a closed mesh with consistent winding, the two triangles at an edge run along it in
    // opposite directions, so taking only the ascending direction queues the edge once.
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            if (t[k] < t[(k + 1) % 3])
                consider(t[k], t[(k + 1) % 3]);

    std::size_t alive = triangles.size();
    std::vector<std::uint32_t> neighboursA, neighboursB;
    const auto neighbours = [&](std::uint32_t v, std::vector<std::uint32_t>& out) {
        out.clear();
        for (auto t : around[v])
            if (!removed[t])
                for (auto w : triangles[t])
                    if (w != v)
                        out.push_back(w);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    };
    // A collapse normally removes two triangles, so the result can end one below the target: 10,
    // 8, 6 for a target of 7. It can also stay above the target when the queue runs out of
    // permitted collapses.
    while (alive > targetTriangles && !queue.empty()) {
        const Candidate c = queue.top();
        queue.pop();
        if (gone[c.a] || gone[c.b] || version[c.a] != c.versionA || version[c.b] != c.versionB)
            continue;
        // The two ends may share only the two vertices across the edge, or the surface would pinch.
        neighbours(c.a, neighboursA);
        neighbours(c.b, neighboursB);
        std::vector<std::uint32_t> shared;
        std::set_intersection(neighboursA.begin(), neighboursA.end(), neighboursB.begin(), neighboursB.end(),
                              std::back_inserter(shared));
        // A rejected candidate is dropped for good; the edge gets another chance only if a
        // collapse next to it queues it again.
        if (shared.size() != 2)
            continue;
        // No remaining triangle may turn over or collapse.
        bool flips = false;
        for (std::uint32_t v : {c.a, c.b})
            for (auto t : around[v]) {
                if (removed[t])
                    continue;
                const auto& tri = triangles[t];
                // Triangles that hold both ends disappear in the collapse, so their shape
                // afterwards does not matter.
                if (std::find(tri.begin(), tri.end(), c.a) != tri.end() &&
                    std::find(tri.begin(), tri.end(), c.b) != tri.end())
                    continue;
                std::array<glm::vec3, 3> p{mesh.positions[tri[0]], mesh.positions[tri[1]],
                                           mesh.positions[tri[2]]};
                const glm::vec3 before = glm::cross(p[1] - p[0], p[2] - p[0]);
                for (int k = 0; k < 3; ++k)
                    if (tri[static_cast<std::size_t>(k)] == v)
                        p[static_cast<std::size_t>(k)] = c.at;
                const glm::vec3 after = glm::cross(p[1] - p[0], p[2] - p[0]);
                const float lengths = glm::length(before) * glm::length(after);
                // The dot product over the lengths is the cosine of the turn, so a triangle may
                // tilt by at most about 72 degrees. The length test also refuses triangles that
                // are, or would become, slivers without area.
                if (lengths < 1e-20f || glm::dot(before, after) < 0.3f * lengths)
                    flips = true;
            }
        if (flips)
            continue;
        // Collapse b into a.
        mesh.positions[c.a] = c.at;
        if (!colours.empty())
            colours[c.a] = colour(c.at);
        // The survivor now answers for the planes of both vertices, so error keeps adding up over
        // repeated collapses.
        add(quadrics[c.a], quadrics[c.b]);
        gone[c.b] = true;
        // This has to come before the consider calls below, which record the new version; older
        // entries for this vertex then no longer match.
        ++version[c.a];
        for (auto t : around[c.b]) {
            if (removed[t])
                continue;
            auto& tri = triangles[t];
            // A triangle that already holds a would have it twice after the renaming, so it is
            // removed. The others are rewritten to use a and join its list.
            if (std::find(tri.begin(), tri.end(), c.a) != tri.end()) {
                removed[t] = true;
                --alive;
                continue;
            }
            for (auto& v : tri)
                if (v == c.b)
                    v = c.a;
            around[c.a].push_back(t);
        }
        neighbours(c.a, neighboursA);
        for (auto w : neighboursA)
            consider(c.a, w);
    }

    // Keep the vertices still in use, in their order.
    std::vector<std::uint32_t> remap(vertexCount, UINT32_MAX);
    Mesh out;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (removed[t])
            continue;
        // New numbers are given out at first use: if the first surviving triangle is (5, 2, 9), it
        // becomes (0, 1, 2).
        for (auto v : triangles[t]) {
            if (remap[v] == UINT32_MAX) {
                remap[v] = static_cast<std::uint32_t>(out.positions.size());
                out.positions.push_back(mesh.positions[v]);
            }
            out.indices.push_back(remap[v]);
        }
    }
    mesh = std::move(out);
}

} // namespace pelmora::catalogue
