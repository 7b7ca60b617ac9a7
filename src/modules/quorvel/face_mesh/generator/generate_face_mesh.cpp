// Writes the face-mesh table from the model's canonical face:
//     quorvel_generate_face_mesh MODEL_FILE OUTPUT_CPP
//
// The canonical mesh is a closed disc of 468 vertices. The generator opens the mouth along the inner
// lip line, then splits edges, longest first, each together with its mirror image so that the mesh
// stays symmetric, until the mesh has the vertex count and border lengths of the tracker's face mesh.
// An inner edge is only split where it is the longest of its triangles. Splitting never crosses a canonical
// triangle, so every new vertex keeps barycentric weights on one triangle of landmarks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/quorvel/canonical_face.h"
#include "modules/quorvel/network/face_finder.h"

namespace {

using pelmora::quorvel::CanonicalFace;

// The inner lip line, going round the mouth.
constexpr std::array kInnerLips{78,  191, 80,  81,  82,  13, 312, 311, 310, 415,
                                308, 324, 318, 402, 317, 14, 87,  178, 88,  95};
constexpr int kTargetVertices = 1051;
constexpr int kOuterBorderSplits = 48 - 36;
constexpr int kMouthBorderSplits = 34 - int(kInnerLips.size());

using Edge = std::pair<int, int>;
Edge undirected(int a, int b) {
    return a < b ? Edge{a, b} : Edge{b, a};
}

struct Mesh {
    std::vector<std::map<int, double>> bindings; // per vertex: canonical landmark -> weight
    std::vector<std::array<double, 3>> positions;
    std::vector<int> mirror;
    std::vector<bool> onMouth;
    std::vector<std::array<int, 3>> triangles;

    int addVertex(int a, int b) {
        std::map<int, double> binding;
        for (const int end : {a, b}) {
            for (const auto& [landmark, weight] : bindings[end]) {
                binding[landmark] += weight / 2;
            }
        }
        bindings.push_back(binding);
        positions.push_back({(positions[a][0] + positions[b][0]) / 2, (positions[a][1] + positions[b][1]) / 2,
                             (positions[a][2] + positions[b][2]) / 2});
        mirror.push_back(-1);
        onMouth.push_back(false);
        return int(positions.size()) - 1;
    }

    std::map<Edge, std::vector<int>> edges() const {
        std::map<Edge, std::vector<int>> result;
        for (int t = 0; t < int(triangles.size()); ++t) {
            for (int k = 0; k < 3; ++k) {
                result[undirected(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
            }
        }
        return result;
    }

    double length(const Edge& e) const {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            sum += (positions[e.first][k] - positions[e.second][k]) *
                   (positions[e.first][k] - positions[e.second][k]);
        }
        return std::sqrt(sum);
    }

    // Splits the edge in every triangle that holds it, keeping each triangle's winding.
    int split(const Edge& e) {
        const int middle = addVertex(e.first, e.second);
        const auto owners = edges().at(e);
        if (owners.size() == 1 && onMouth[e.first] && onMouth[e.second]) {
            onMouth[middle] = true;
        }
        for (const int t : owners) {
            const auto triangle = triangles[t];
            for (int k = 0; k < 3; ++k) {
                const int a = triangle[k], b = triangle[(k + 1) % 3], c = triangle[(k + 2) % 3];
                if (undirected(a, b) == e) {
                    triangles[t] = {a, middle, c};
                    triangles.push_back({middle, b, c});
                    break;
                }
            }
        }
        return middle;
    }
};

Mesh openedCanonicalMesh(const CanonicalFace& face) {
    Mesh mesh;
    for (int i = 0; i < int(face.vertices.size()); ++i) {
        const auto& p = face.vertices[i].position;
        // Head space is the canonical face's space mirrored in x.
        mesh.positions.push_back({-p[0], p[1], p[2]});
        mesh.bindings.push_back({{i, 1.0}});
        mesh.onMouth.push_back(std::ranges::find(kInnerLips, i) != kInnerLips.end());
    }
    for (int i = 0; i < int(mesh.positions.size()); ++i) {
        int best = 0;
        double bestDistance = INFINITY;
        for (int j = 0; j < int(mesh.positions.size()); ++j) {
            const auto& p = mesh.positions[i];
            const auto& q = mesh.positions[j];
            const double d = std::hypot(-p[0] - q[0], p[1] - q[1], p[2] - q[2]);
            if (d < bestDistance) {
                bestDistance = d;
                best = j;
            }
        }
        mesh.mirror.push_back(best);
    }
    for (const auto& triangle : face.triangles) {
        const bool insideMouth = std::ranges::all_of(triangle, [&](int v) { return mesh.onMouth[v]; });
        if (!insideMouth) {
            mesh.triangles.push_back(triangle);
        }
    }
    if (face.triangles.size() - mesh.triangles.size() != kInnerLips.size() - 2) {
        throw std::runtime_error("the canonical mouth is not closed by a fan of triangles");
    }
    return mesh;
}

enum class Kind { Interior, OuterBorder, MouthBorder };

// Only an inner edge that is the longest of both triangles it borders is split, which keeps new
// triangles from growing thin.
bool longestOfItsTriangles(const Mesh& mesh, const Edge& edge, const std::vector<int>& owners) {
    const double length = mesh.length(edge);
    for (const int t : owners) {
        for (int k = 0; k < 3; ++k) {
            const Edge side = undirected(mesh.triangles[t][k], mesh.triangles[t][(k + 1) % 3]);
            if (side != edge && mesh.length(side) > length + 1e-9) {
                return false;
            }
        }
    }
    return true;
}

void subdivide(Mesh& mesh) {
    const int borderSplits = kOuterBorderSplits + kMouthBorderSplits;
    std::map<Kind, int> quota{{Kind::Interior, kTargetVertices - int(mesh.positions.size()) - borderSplits},
                              {Kind::OuterBorder, kOuterBorderSplits},
                              {Kind::MouthBorder, kMouthBorderSplits}};
    while (quota[Kind::Interior] + quota[Kind::OuterBorder] + quota[Kind::MouthBorder] > 0) {
        const auto edges = mesh.edges();
        const Edge* best = nullptr;
        double bestLength = -1;
        for (const auto& [edge, owners] : edges) {
            const Kind kind = owners.size() == 2         ? Kind::Interior
                              : mesh.onMouth[edge.first] ? Kind::MouthBorder
                                                         : Kind::OuterBorder;
            const bool selfMirrored = undirected(mesh.mirror[edge.first], mesh.mirror[edge.second]) == edge;
            const int cost = selfMirrored ? 1 : 2;
            if (cost > quota[kind] ||
                (kind == Kind::Interior && !longestOfItsTriangles(mesh, edge, owners))) {
                continue;
            }
            // Rounded so that an edge and its mirror image, equal but for rounding, keep a stable order.
            const double length = std::round(mesh.length(edge) * 1e6);
            if (length > bestLength) {
                bestLength = length;
                best = &edge;
            }
        }
        if (!best) {
            throw std::runtime_error("no edge is left to split, with " +
                                     std::to_string(quota[Kind::Interior]) + " " +
                                     std::to_string(quota[Kind::OuterBorder]) + " " +
                                     std::to_string(quota[Kind::MouthBorder]) + " to go");
        }
        const Edge edge = *best;
        const Kind kind = edges.at(edge).size() == 2 ? Kind::Interior
                          : mesh.onMouth[edge.first] ? Kind::MouthBorder
                                                     : Kind::OuterBorder;
        const Edge image = undirected(mesh.mirror[edge.first], mesh.mirror[edge.second]);
        const int middle = mesh.split(edge);
        if (image == edge) {
            mesh.mirror[middle] = middle;
            quota[kind] -= 1;
        } else {
            const int imageMiddle = mesh.split(image);
            mesh.mirror[middle] = imageMiddle;
            mesh.mirror[imageMiddle] = middle;
            quota[kind] -= 2;
        }
    }
}

// Every binding must lie on one canonical triangle.
std::array<int, 3> bindingTriangle(const std::map<int, double>& binding, const CanonicalFace& face) {
    for (const auto& triangle : face.triangles) {
        if (std::ranges::all_of(binding, [&](const auto& entry) {
                return std::ranges::find(triangle, entry.first) != triangle.end();
            })) {
            return triangle;
        }
    }
    throw std::runtime_error("a vertex lies on no canonical triangle");
}

void write(const Mesh& mesh, const CanonicalFace& face, const char* path) {
    std::string out;
    const auto append = [&](const char* format, auto... values) {
        char line[256];
        std::snprintf(line, sizeof line, format, values...);
        out += line;
    };
    out += "// Generated by generator/generate_face_mesh.cpp from the model's canonical face; do not edit.\n";
    out +=
        "#include \"modules/quorvel/face_mesh/face_mesh.h\"\n\nnamespace pelmora::quorvel {\nnamespace {\n\n";
    out += "constexpr std::array<float, 3> kVertices[kFaceMeshVertexCount] = {\n";
    for (const auto& p : mesh.positions) {
        append("    {%.6ff, %.6ff, %.6ff},\n", p[0] / 10 + 0.0, p[1] / 10 + 0.0, p[2] / 10 + 0.0);
    }
    out += "};\n\nconstexpr std::array<float, 2> kUvs[kFaceMeshVertexCount] = {\n";
    std::vector<std::array<int, 3>> triangleOfVertex;
    for (const auto& binding : mesh.bindings) {
        double u = 0, v = 0;
        for (const auto& [landmark, weight] : binding) {
            u += weight * face.vertices[landmark].uv[0];
            v += weight * face.vertices[landmark].uv[1];
        }
        // Mirrored with x, and v turned to grow upwards.
        append("    {%.6ff, %.6ff},\n", 1 - u, 1 - v);
    }
    out += "};\n\nconstexpr std::array<int, 3> kTriangles[kFaceMeshTriangleCount] = {\n";
    for (const auto& t : mesh.triangles) {
        append("    {%d, %d, %d},\n", t[0], t[1], t[2]);
    }
    out += "};\n\nconstexpr FaceMeshBinding kBindings[kFaceMeshVertexCount] = {\n";
    for (const auto& binding : mesh.bindings) {
        const auto triangle = bindingTriangle(binding, face);
        std::array<double, 3> weights{};
        for (int k = 0; k < 3; ++k) {
            const auto found = binding.find(triangle[k]);
            weights[k] = found == binding.end() ? 0.0 : found->second;
        }
        append("    {{%d, %d, %d}, {%.9ff, %.9ff, %.9ff}},\n", triangle[0], triangle[1], triangle[2],
               weights[0], weights[1], weights[2]);
    }
    out += "};\n\n}  // namespace\n\n";
    out += "std::span<const std::array<float, 3>> faceMeshVertices() { return kVertices; }\n";
    out += "std::span<const std::array<float, 2>> faceMeshUvs() { return kUvs; }\n";
    out += "std::span<const std::array<int, 3>> faceMeshTriangles() { return kTriangles; }\n";
    out += "std::span<const FaceMeshBinding> faceMeshBindings() { return kBindings; }\n\n";
    out += "}  // namespace pelmora::quorvel\n";
    std::ofstream(path, std::ios::trunc) << out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s MODEL_FILE OUTPUT_CPP\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto package = pelmora::quorvel::ModelPackage::parse(std::as_bytes(std::span(data)));
        const auto face = CanonicalFace::parse(package.canonicalFace);
        auto mesh = openedCanonicalMesh(face);
        subdivide(mesh);
        write(mesh, face, argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
