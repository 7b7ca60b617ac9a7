/*
 * Turns a signed distance field into a closed triangle mesh by the surface nets method. The field
 * is sampled on a grid, each cell the surface passes through gets one vertex, and the vertices of
 * neighbouring cells are joined into quads. Vertices are then smoothed and pulled back onto the
 * field, and the mesh is thinned out if a target is set. Normals are read from the field, not from
 * the triangles, and come last because decimation keeps only positions and indices.
 */
#include "geometry/surface_mesher.h"

#include "geometry/decimate.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace pelmora::catalogue {
namespace {

// `size` counts sample points, not cells. Values run along x first, then y, then z: in a 10 x 10 x
// 10 grid the point (1, 2, 3) is at (3 * 10 + 2) * 10 + 1 = 321.
struct Grid {
    glm::ivec3 size;
    glm::vec3 origin;
    float cell;
    std::vector<float> values;

    std::size_t at(int x, int y, int z) const {
        return (static_cast<std::size_t>(z) * size.y + y) * size.x + x;
    }
    glm::vec3 point(int x, int y, int z) const { return origin + glm::vec3(x, y, z) * cell; }
};

constexpr int kBlock = 4;

// Samples the field, skipping whole blocks that lie far from the surface.
Grid sample(const Field& shape, glm::vec3 low, glm::vec3 high, float cell) {
    // The grid overlaps the box by at least half a cell on each side. From 0 to 1 with cell 0.25
    // there are 4 + 2 = 6 points, running from -0.125 to 1.125.
    Grid grid{.size = glm::ivec3(glm::ceil((high - low) / cell)) + 2,
              .origin = low - glm::vec3(cell * 0.5f),
              .cell = cell};
    grid.values.resize(static_cast<std::size_t>(grid.size.x) * grid.size.y * grid.size.z);
    // This is a block's full diagonal, about 6.9 cells, while no point of a block is more than
    // half that from its centre. Skipping only beyond 1.5 diagonals, about 10.4 cells, leaves room
    // for fields that overstate the distance. A skipped block takes the centre's value throughout;
    // it needs only the right sign, since no surface is expected there.
    const float blockReach = std::sqrt(3.0f) * kBlock * cell;
    for (int bz = 0; bz < grid.size.z; bz += kBlock)
        for (int by = 0; by < grid.size.y; by += kBlock)
            for (int bx = 0; bx < grid.size.x; bx += kBlock) {
                const glm::ivec3 end = glm::min(glm::ivec3(bx, by, bz) + kBlock, grid.size);
                const glm::vec3 centre = grid.point(bx, by, bz) + glm::vec3(kBlock * 0.5f * cell);
                const float far = shape(centre);
                const bool skip = std::abs(far) > 1.5f * blockReach;
                for (int z = bz; z < end.z; ++z)
                    for (int y = by; y < end.y; ++y)
                        for (int x = bx; x < end.x; ++x)
                            grid.values[grid.at(x, y, z)] = skip ? far : shape(grid.point(x, y, z));
            }
    // The border stays outside so that every surface closes.
    for (int z = 0; z < grid.size.z; ++z)
        for (int y = 0; y < grid.size.y; ++y)
            for (int x = 0; x < grid.size.x; ++x)
                if (x == 0 || y == 0 || z == 0 || x == grid.size.x - 1 || y == grid.size.y - 1 ||
                    z == grid.size.z - 1)
                    grid.values[grid.at(x, y, z)] = std::max(grid.values[grid.at(x, y, z)], cell);
    return grid;
}

// Pairs of corner numbers whose bits are the x, y and z offsets, x lowest, so corner 5 is (1, 0,
// 1). The two ends of an edge differ in one bit: the first four edges run along x, the next four
// along y and the last four along z.
constexpr std::array<std::array<int, 2>, 12> kCubeEdges{
    {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

glm::ivec3 corner(int index) {
    return {index & 1, (index >> 1) & 1, (index >> 2) & 1};
}

} // namespace

Mesh meshField(const Field& shape, glm::vec3 low, glm::vec3 high, const MeshingOptions& options) {
    if (options.cellSize <= 0)
        throw std::invalid_argument("the cell size must be positive");
    const Grid grid = sample(shape, low, high, options.cellSize);
    // There is one cell fewer than points along each axis, so cell keys must use this size and not
    // the grid's.
    const glm::ivec3 cells = grid.size - 1;
    std::unordered_map<std::size_t, std::uint32_t> vertexOfCell;
    Mesh mesh;
    const auto cellKey = [&](int x, int y, int z) {
        return (static_cast<std::size_t>(z) * cells.y + y) * cells.x + x;
    };

    for (int z = 0; z < cells.z; ++z)
        for (int y = 0; y < cells.y; ++y)
            for (int x = 0; x < cells.x; ++x) {
                std::array<float, 8> v;
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    const glm::ivec3 o = corner(c);
                    v[c] = grid.values[grid.at(x + o.x, y + o.y, z + o.z)];
                    inside += v[c] < 0;
                }
                // Past this test the corners have mixed signs, so at least one edge crosses and
                // the division by `crossings` below is defined.
                if (inside == 0 || inside == 8)
                    continue;
                glm::vec3 sum(0);
                int crossings = 0;
                for (const auto& edge : kCubeEdges) {
                    const float a = v[edge[0]], b = v[edge[1]];
                    if ((a < 0) == (b < 0))
                        continue;
                    // Linear estimate of where the value reaches zero: a = -1 and b = 3 give t =
                    // 0.25. The signs differ here, so a - b cannot be zero.
                    const float t = a / (a - b);
                    sum += glm::mix(glm::vec3(corner(edge[0])), glm::vec3(corner(edge[1])), t);
                    ++crossings;
                }
                vertexOfCell[cellKey(x, y, z)] = static_cast<std::uint32_t>(mesh.positions.size());
                mesh.positions.push_back(grid.point(x, y, z) + sum / float(crossings) * grid.cell);
            }

    // One quad for every grid edge that crosses the surface, joining the four cells around it.
    for (int axis = 0; axis < 3; ++axis) {
        // Taking the axes in cyclic order keeps axis, u and w right-handed, so one winding rule
        // serves all three directions.
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (int z = 0; z < grid.size.z; ++z)
            for (int y = 0; y < grid.size.y; ++y)
                for (int x = 0; x < grid.size.x; ++x) {
                    glm::ivec3 s(x, y, z), e = s;
                    e[axis] += 1;
                    // Edges on the lower faces lack cells on one side, and their indices would go
                    // below zero. The upper faces need no test, because both ends of an edge there
                    // are border points, which count as outside and so never cross.
                    if (e[axis] >= grid.size[axis] || s[u] == 0 || s[w] == 0)
                        continue;
                    const float a = grid.values[grid.at(s.x, s.y, s.z)];
                    const float b = grid.values[grid.at(e.x, e.y, e.z)];
                    if ((a < 0) == (b < 0))
                        continue;
                    std::array<std::uint32_t, 4> quad;
                    bool complete = true;
                    const std::array<glm::ivec2, 4> around{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
                    for (int q = 0; q < 4; ++q) {
                        // An offset of 0 picks the cell before the edge and 1 the cell starting at
                        // it, which goes once around the edge in order.
                        glm::ivec3 c = s;
                        c[u] -= 1 - around[q].x;
                        c[w] -= 1 - around[q].y;
                        auto found = vertexOfCell.find(cellKey(c.x, c.y, c.z));
                        if (found == vertexOfCell.end()) {
                            complete = false;
                            break;
                        }
                        quad[q] = found->second;
                    }
                    if (!complete)
                        continue;
                    // The order found above faces along the positive axis, which is right when the
                    // start is inside. When the start is outside, swapping two opposite corners
                    // reverses the quad so that it still faces outwards.
                    if (a >= 0)
                        std::swap(quad[1], quad[3]);
                    const auto& p = mesh.positions;
                    // Splitting along the shorter diagonal avoids long thin triangles; both splits
                    // keep the same winding.
                    const bool firstDiagonal =
                        glm::length(p[quad[0]] - p[quad[2]]) <= glm::length(p[quad[1]] - p[quad[3]]);
                    if (firstDiagonal)
                        mesh.indices.insert(mesh.indices.end(),
                                            {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
                    else
                        mesh.indices.insert(mesh.indices.end(),
                                            {quad[0], quad[1], quad[3], quad[1], quad[2], quad[3]});
                }
    }

    // Relax towards the neighbours' average, then pull every vertex back onto the surface.
    std::vector<std::vector<std::uint32_t>> neighbours(mesh.positions.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = mesh.indices[i + k], b = mesh.indices[i + (k + 1) % 3];
            // An edge shared by two triangles is entered twice at both ends, which does not shift
            // the average as long as all edges are shared equally.
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
    const auto project = [&](glm::vec3 p) {
        for (int step = 0; step < 3; ++step) {
            const glm::vec3 g = field::gradient(shape, p, grid.cell * 0.05f);
            const float g2 = glm::dot(g, g);
            if (g2 < 1e-12f)
                break;
            // A Newton step that also suits fields whose slope is not 1: a value of 0.4 with slope
            // 2 moves the point by 0.4 * 2 / 4 = 0.2. Moves are capped at one cell so that a poor
            // estimate near a crease cannot throw a vertex far away.
            const glm::vec3 move = shape(p) * g / g2;
            const float length = glm::length(move);
            p -= length > grid.cell ? move * (grid.cell / length) : move;
        }
        return p;
    };
    for (int pass = 0; pass < options.relaxations; ++pass) {
        // The averages go into a separate array so that each one uses the positions from before
        // the pass, whatever the vertex order.
        std::vector<glm::vec3> relaxed(mesh.positions.size());
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            glm::vec3 average(0);
            for (auto n : neighbours[i])
                average += mesh.positions[n];
            relaxed[i] = neighbours[i].empty()
                             ? mesh.positions[i]
                             : glm::mix(mesh.positions[i], average / float(neighbours[i].size()), 0.6f);
        }
        for (std::size_t i = 0; i < relaxed.size(); ++i)
            mesh.positions[i] = project(relaxed[i]);
    }
    // Each relaxation pass already ends with a projection, so only a run without passes needs one
    // here.
    if (options.relaxations == 0)
        for (auto& p : mesh.positions)
            p = project(p);

    if (options.targetTriangles > 0 && mesh.triangleCount() > options.targetTriangles)
        decimate(mesh, options.targetTriangles, options.colour);
    mesh.normals.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // The field grows outwards, so its gradient points out of the shape. Where it is flat
        // there is no direction to normalise, and the normal falls back to straight up.
        const glm::vec3 g = field::gradient(shape, mesh.positions[i], grid.cell * 0.25f);
        mesh.normals[i] = glm::length(g) > 1e-9f ? glm::normalize(g) : glm::vec3(0, 1, 0);
    }
    mesh.colours.assign(mesh.positions.size(), glm::vec4(1));
    return mesh;
}

} // namespace pelmora::catalogue
