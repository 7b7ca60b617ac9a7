/*
 * Draws posed models into an image on the CPU. Each model's node tree is flattened into meshes
 * with their morphs applied and a world matrix, then the meshes are lit per vertex, projected and
 * filled triangle by triangle against a depth buffer. Opaque meshes go first because blended ones
 * test depth without writing it. The picture is drawn at twice the size in both directions and
 * averaged down at the end.
 */
#include "output/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace pelmora::catalogue {
namespace {

// A pose entry replaces the node's own translation or rotation and is not added to it; scale
// always comes from the node. The product scales first, then turns, then moves.
glm::mat4 localMatrix(const Node& node, const Pose& pose) {
    glm::vec3 translation = node.translation;
    glm::quat rotation = node.rotation;
    if (auto found = pose.translations.find(node.name); found != pose.translations.end())
        translation = found->second;
    if (auto found = pose.rotations.find(node.name); found != pose.rotations.end())
        rotation = found->second;
    return glm::translate(glm::mat4(1), translation) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1), node.scale);
}

// Walks the tree depth first, passing each node's world matrix down, so a posed joint carries
// everything below it. Nodes without a mesh still pass their matrix on. The results point into the
// model's meshes and materials, so the model must outlive them and its lists must not be resized
// meanwhile.
void collect(const Model& model, const Node& node, const glm::mat4& parent, const Pose& pose,
             std::vector<PosedMesh>& out) {
    const glm::mat4 world = parent * localMatrix(node, pose);
    if (node.mesh >= 0) {
        const Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        PosedMesh posed{.mesh = &mesh,
                        .material = node.material >= 0
                                        ? &model.materials[static_cast<std::size_t>(node.material)]
                                        : nullptr,
                        .world = world,
                        .positions = mesh.positions,
                        .normals = mesh.normals};
        // Morphs add up on the copied positions and normals, leaving the model untouched: a delta
        // of 0.02 at weight 0.5 moves a vertex by 0.01. Each morph needs a position and a normal
        // delta for every vertex. The normals are brought back to unit length only when they are
        // lit.
        for (const auto& target : mesh.morphs) {
            auto weight = pose.weights.find(target.name);
            if (weight == pose.weights.end() || weight->second == 0)
                continue;
            for (std::size_t i = 0; i < posed.positions.size(); ++i) {
                posed.positions[i] += target.positionDeltas[i] * weight->second;
                posed.normals[i] += target.normalDeltas[i] * weight->second;
            }
        }
        out.push_back(std::move(posed));
    }
    for (const auto& child : node.children)
        collect(model, child, world, pose, out);
}

struct Target {
    int width, height;
    std::vector<glm::vec4> colour;
    std::vector<float> depth;
};

struct Vertex {
    glm::vec3 screen; // x, y in pixels, z = view depth
    glm::vec4 colour;
    glm::vec2 uv;
};

// Takes the nearest texel without filtering. Coordinates outside 0..1 give transparent black
// instead of repeating the picture.
glm::vec4 sample(const Image& image, glm::vec2 uv) {
    if (uv.x < 0 || uv.y < 0 || uv.x > 1 || uv.y > 1)
        return glm::vec4(0);
    // At exactly 1 the product equals the width, one past the last column, so it is clamped: 1 *
    // 256 becomes 255.
    const int x = std::clamp(int(uv.x * float(image.width)), 0, image.width - 1);
    const int y = std::clamp(int(uv.y * float(image.height)), 0, image.height - 1);
    const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Tests each pixel centre in the triangle's bounding box by its barycentric weights. The corners
// must lie in front of the camera, since their depths are divided by.
void drawTriangle(Target& target, const Vertex& a, const Vertex& b, const Vertex& c, const Material* material,
                  bool blend) {
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding,
    // so facing has to be settled by the caller. Slivers near zero are dropped because the
    // division would blow up.
    const float area = (b.screen.x - a.screen.x) * (c.screen.y - a.screen.y) -
                       (c.screen.x - a.screen.x) * (b.screen.y - a.screen.y);
    if (std::abs(area) < 1e-9f)
        return;
    // Clipping the box to the target keeps the indices in range; a triangle wholly outside leaves
    // an empty loop.
    const int x0 = std::max(0, int(std::floor(std::min({a.screen.x, b.screen.x, c.screen.x}))));
    const int x1 = std::min(target.width - 1, int(std::ceil(std::max({a.screen.x, b.screen.x, c.screen.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.screen.y, b.screen.y, c.screen.y}))));
    const int y1 =
        std::min(target.height - 1, int(std::ceil(std::max({a.screen.y, b.screen.y, c.screen.y}))));
    // Under perspective 1/z runs evenly across the screen while z does not. Halfway between
    // corners at depths 1 and 3 the depth is 1 / (0.5 + 0.1667) = 1.5, not 2.
    const glm::vec3 inverseDepth(1 / a.screen.z, 1 / b.screen.z, 1 / c.screen.z);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float wa = ((b.screen.x - px) * (c.screen.y - py) - (c.screen.x - px) * (b.screen.y - py)) / area;
            float wb = ((c.screen.x - px) * (a.screen.y - py) - (a.screen.x - px) * (c.screen.y - py)) / area;
            float wc = 1 - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const float z = 1 / (wa * inverseDepth.x + wb * inverseDepth.y + wc * inverseDepth.z);
            const std::size_t index = static_cast<std::size_t>(y) * target.width + x;
            // What blends over a surface is often that same surface again, so it may lie a hair behind.
            if (z >= target.depth[index] * (blend ? 1.0005f : 1.0f))
                continue;
            // Corrects the weights for perspective, so that colours and uvs do not swim. In the
            // example above, 0.5 and 0.5 become 0.75 and 0.25, which still add up to 1. It must
            // follow the inside test and the depth, which need the screen weights.
            wa *= inverseDepth.x * z;
            wb *= inverseDepth.y * z;
            wc *= inverseDepth.z * z;
            glm::vec4 colour = a.colour * wa + b.colour * wb + c.colour * wc;
            if (material && material->texture) {
                const glm::vec4 texel = sample(*material->texture, a.uv * wa + b.uv * wb + c.uv * wc);
                colour *= texel;
            }
            // A blended pixel leaves the depth alone, so further blended layers can still be drawn
            // over the same opaque surface, in the order in which they arrive.
            if (blend) {
                target.colour[index] =
                    glm::mix(target.colour[index], glm::vec4(glm::vec3(colour), 1), colour.a);
            } else {
                target.colour[index] = colour;
                target.depth[index] = z;
            }
        }
}

} // namespace

namespace {

// Searches depth first and stops at the first node of that name. It builds matrices just as
// collect does, so the result agrees with where the meshes are drawn for the same world and pose.
bool findWorld(const Node& node, const glm::mat4& parent, const Pose& pose, const std::string& name,
               glm::mat4& out) {
    const glm::mat4 world = parent * localMatrix(node, pose);
    if (node.name == name) {
        out = world;
        return true;
    }
    for (const auto& child : node.children)
        if (findWorld(child, world, pose, name, out))
            return true;
    return false;
}

} // namespace

glm::mat4 nodeWorld(const Model& model, const glm::mat4& world, const Pose& pose, const std::string& name) {
    glm::mat4 out(1);
    findWorld(model.root, world, pose, name, out);
    return out;
}

Pose lookingAtViewer() {
    // The quaternion is the identity, with w first. As pose rotations replace the node's own, this
    // cancels the head's rest turn.
    return Pose{.rotations = {{"Head", glm::quat(1, 0, 0, 0)}}};
}

std::vector<PosedMesh> poseModel(const Model& model, const glm::mat4& world, const Pose& pose) {
    std::vector<PosedMesh> out;
    collect(model, model.root, world, pose, out);
    return out;
}

Image renderPreview(const std::vector<Placement>& placements, const PreviewCamera& camera,
                    const PreviewLight& light, glm::vec4 background) {
    constexpr int kSupersampling = 2;
    Target target{.width = camera.width * kSupersampling, .height = camera.height * kSupersampling};
    target.colour.assign(static_cast<std::size_t>(target.width) * target.height, background);
    target.depth.assign(target.colour.size(), std::numeric_limits<float>::max());

    // The view matrix is the inverse of the camera's placement, so visible points have positive z,
    // as the camera looks along +z.
    const glm::mat4 view =
        glm::inverse(glm::translate(glm::mat4(1), camera.position) * glm::mat4_cast(camera.rotation));
    // Focal length in enlarged pixels: a height of 256 and 30 degrees give 256 / tan(15°), about
    // 955. Both axes use it, so a wider picture shows more at the sides without stretching.
    const float focal = 0.5f * float(target.height) / std::tan(glm::radians(camera.verticalFov) * 0.5f);
    const glm::vec3 eye = camera.position;

    std::vector<PosedMesh> meshes;
    for (const auto& placement : placements) {
        auto posed = poseModel(*placement.model, placement.world, placement.pose);
        meshes.insert(meshes.end(), std::make_move_iterator(posed.begin()),
                      std::make_move_iterator(posed.end()));
    }
    // Opaque first, then what blends over it.
    std::stable_sort(meshes.begin(), meshes.end(), [](const PosedMesh& a, const PosedMesh& b) {
        return (a.material && a.material->blend) < (b.material && b.material->blend);
    });

    for (const auto& posed : meshes) {
        const Mesh& mesh = *posed.mesh;
        const Material* material = posed.material;
        const bool blend = material && material->blend;
        // The inverse transpose keeps normals perpendicular to the surface when the scale is
        // uneven.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(posed.world)));
        std::vector<Vertex> vertices(mesh.vertexCount());
        std::vector<glm::vec3> world(mesh.vertexCount());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            world[i] = glm::vec3(posed.world * glm::vec4(posed.positions[i], 1));
            const glm::vec3 n = glm::normalize(normalMatrix * posed.normals[i]);
            const glm::vec3 v = glm::vec3(view * glm::vec4(world[i], 1));
            glm::vec4 albedo = (material ? material->baseColour : glm::vec4(1)) *
                               (mesh.colours.empty() ? glm::vec4(1) : mesh.colours[i]);
            const glm::vec3 toEye = glm::normalize(eye - world[i]);
            // Ambient light depends on which way the surface faces: full strength facing up, 0.75
            // sideways and 0.5 facing down.
            glm::vec3 lit = glm::vec3(albedo) * light.ambient * (0.75f + 0.25f * n.y);
            if (light.systemLight) {
                const float diffuse = std::max(0.0f, glm::dot(n, light.towardsLight));
                const float fill = std::max(0.0f, glm::dot(n, glm::normalize(glm::vec3(0.7f, 0.1f, -0.5f))));
                const glm::vec3 half = glm::normalize(light.towardsLight + toEye);
                // Low roughness gives a tight, strong highlight. Roughness 0.5 gives exponent 38
                // and strength 0.3; roughness 1 gives none.
                const float shine = material ? (1 - material->roughness) : 0.3f;
                const float specular =
                    std::pow(std::max(0.0f, glm::dot(n, half)), 8 + 60 * shine) * shine * 0.6f;
                lit += glm::vec3(albedo) * (light.key * diffuse + 0.22f * fill) + glm::vec3(specular);
            }
            // Brightens the outline: nothing where the surface faces the eye, up to 0.18 where it
            // turns edge-on. It applies without the system light too.
            const float rim = std::pow(1 - std::max(0.0f, glm::dot(n, toEye)), 3.0f) * 0.18f;
            // A glowing material glows in its own colours, so a dark mouth stays dark.
            lit += glm::vec3(rim) + (material ? material->emissive * glm::vec3(albedo) : glm::vec3(0));
            // The depth floor only avoids dividing by zero or a negative; triangles with such
            // corners are dropped below. Screen y is negated because rows run downwards. Meshes
            // without uvs get -1, which sample answers with transparent black.
            vertices[i] = Vertex{
                .screen = glm::vec3(float(target.width) * 0.5f + focal * v.x / std::max(v.z, 1e-4f),
                                    float(target.height) * 0.5f - focal * v.y / std::max(v.z, 1e-4f), v.z),
                .colour = glm::vec4(glm::min(lit, glm::vec3(1)), albedo.a),
                .uv = mesh.uvs.empty() ? glm::vec2(-1) : mesh.uvs[i]};
        }
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const auto ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
            // A triangle with any corner too near or behind the camera is left out whole, not cut
            // at the near plane.
            if (vertices[ia].screen.z < 0.01f || vertices[ib].screen.z < 0.01f ||
                vertices[ic].screen.z < 0.01f)
                continue;
            // Back faces are culled in world space by winding, so a world matrix that mirrors
            // would turn a model inside out.
            const glm::vec3 normal = glm::cross(world[ib] - world[ia], world[ic] - world[ia]);
            if (glm::dot(normal, eye - world[ia]) <= 0)
                continue;
            drawTriangle(target, vertices[ia], vertices[ib], vertices[ic], material, blend);
        }
    }

    Image image{.width = camera.width, .height = camera.height};
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            glm::vec4 sum(0);
            for (int sy = 0; sy < kSupersampling; ++sy)
                for (int sx = 0; sx < kSupersampling; ++sx)
                    sum += target.colour[static_cast<std::size_t>(y * kSupersampling + sy) * target.width +
                                         x * kSupersampling + sx];
            sum /= float(kSupersampling * kSupersampling);
            auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            // A slight brightening curve, then rounding: 0.5 becomes about 0.533 and is stored as
            // 136 instead of 128.
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(std::clamp(std::pow(sum[k], 1 / 1.1f), 0.0f, 1.0f) * 255 +
                                                 0.5f);
            p[3] = 255;
        }
    return image;
}

} // namespace pelmora::catalogue
