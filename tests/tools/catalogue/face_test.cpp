/*
 * Checks the face shapes of the built characters by measuring geometry. Each test takes the skin
 * mesh, eye centres and eye radius out of a character's model; most then add weighted morph deltas
 * to the rest positions or read the deltas directly. The outcome is judged by rays cast at the
 * eyes, by how far vertices move, or by which way triangles face. The characters are built once
 * and shared, and the tests only read them, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "model/characters.h"
#include "model/face.h"
#include "model/pose.h"

namespace pelmora::catalogue {
namespace {

// Built on first use and kept for the whole run, so the mesh pointers that partsOf takes from
// these characters stay valid between tests.
const std::vector<Character>& characters() {
    static const auto all = buildCharacters();
    return all;
}

// The nearest hit of a ray with the mesh's triangles, as a distance along the ray.
std::optional<float> hit(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                         glm::vec3 origin, glm::vec3 direction) {
    std::optional<float> nearest;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]],
                        c = positions[indices[i + 2]];
        const glm::vec3 e1 = b - a, e2 = c - a, p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area; dividing by it below would give meaningless numbers. Taking the absolute value
        // lets a triangle be hit from either side.
        if (std::abs(det) < 1e-12f)
            continue;
        const glm::vec3 t = origin - a;
        const float u = glm::dot(t, p) / det;
        const glm::vec3 q = glm::cross(t, e1);
        const float v = glm::dot(direction, q) / det;
        const float distance = glm::dot(e2, q) / det;
        // u and v are the weights of b and c, and a has the rest, so the three tests together keep
        // the point inside the triangle. Triangles behind the origin give a negative distance and
        // drop out. The distance counts in lengths of direction, so it is a true distance only for
        // a unit direction.
        if (u >= 0 && v >= 0 && u + v <= 1 && distance > 0 && (!nearest || distance < *nearest))
            nearest = distance;
    }
    return nearest;
}

// Adds weight times delta to the rest positions: a delta of 0.02 at weight 0.5 moves a vertex by
// 0.01. Morphs without an entry in weights stay at rest, and a weight whose name matches no morph
// is ignored without an error.
std::vector<glm::vec3> posed(const Mesh& mesh, const std::map<std::string, float>& weights) {
    std::vector<glm::vec3> out = mesh.positions;
    for (const auto& target : mesh.morphs)
        if (auto w = weights.find(target.name); w != weights.end())
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] += target.positionDeltas[i] * w->second;
    return out;
}

// Holds a borrowed pointer into the character's model, so the character must outlive it. Index 0
// of eyes is Eye_L and index 1 is Eye_R.
struct FaceParts {
    const Mesh* skin;
    glm::vec3 eyes[2];
    float eyeRadius;
};

// The skin node and both eye nodes must exist and have a mesh, as the lookups are dereferenced
// directly.
FaceParts partsOf(const Character& character) {
    const Model& model = character.model;
    const Node* skin = model.root.find(character.skinNode);
    FaceParts parts{.skin = &model.meshes[static_cast<std::size_t>(skin->mesh)]};
    for (int s = 0; s < 2; ++s) {
        const Node* eye = model.root.find(s == 0 ? "Eye_L" : "Eye_R");
        // The node's own translation is compared with skin positions as it stands; no parent
        // transform is applied.
        parts.eyes[s] = eye->translation;
        // The largest z of the eye mesh serves as the radius, which relies on the eyeball being
        // centred on its node's origin. The right eye is read last, so its value is the one kept.
        parts.eyeRadius = model.meshes[static_cast<std::size_t>(eye->mesh)].maximum().z;
    }
    return parts;
}

TEST(Face, EveryFaceHasEveryShapeOnItsSkin) {
    for (const auto& character : characters()) {
        const FaceParts parts = partsOf(character);
        for (const auto& name : faceShapeNames())
            EXPECT_NE(parts.skin->morph(name), nullptr) << character.key << " lacks " << name;
    }
}

TEST(Face, BlinkShutsTheLidsOverTheWholeEyeAndOnlyThatEye) {
    for (const auto& character : characters()) {
        const FaceParts parts = partsOf(character);
        for (int s = 0; s < 2; ++s) {
            const std::string shape = s == 0 ? "blink_L" : "blink_R";
            const auto rest = parts.skin->positions;
            const auto shut = posed(*parts.skin, {{shape, 1}});
            const glm::vec3 eye = parts.eyes[s];
            const float r = parts.eyeRadius;
            for (glm::vec2 offset : {glm::vec2(0), glm::vec2(0, 0.45f), glm::vec2(0, -0.45f),
                                     glm::vec2(0.45f, 0), glm::vec2(-0.45f, 0)}) {
                // Starts one unit in front of the eye and looks along -z, so origin.z minus the
                // distance is the z of the surface: a hit at 0.98 lies 0.02 in front of the eye's
                // centre.
                const glm::vec3 origin = eye + glm::vec3(offset * r, 1.0f);
                // Open, the first thing a look straight at the eye meets is the eyeball.
                const auto open = hit(rest, parts.skin->indices, origin, {0, 0, -1});
                // Only the skin is in the ray test, so no hit at all also counts as open. A hit
                // passes if it lies deeper than 0.85 radii in front of the centre.
                if (open) {
                    EXPECT_LT(origin.z - *open, eye.z + 0.85f * r)
                        << character.key << " " << shape << " covers the open eye";
                }
                // At the four outer rays, 0.45 radii off centre, a sphere's front lies at sqrt(1 -
                // 0.45 * 0.45), about 0.89 radii, so the bound of 0.9 puts the lid just in front
                // of it.
                const auto closed = hit(shut, parts.skin->indices, origin, {0, 0, -1});
                ASSERT_TRUE(closed.has_value()) << character.key << " " << shape;
                EXPECT_GT(origin.z - *closed, eye.z + 0.9f * r)
                    << character.key << " " << shape << " leaves a gap";
            }
            // The face's left lies towards head -x; a shape of one side moves nothing of the other.
            const MorphTarget* target = parts.skin->morph(shape);
            // Deltas up to 1e-6 count as not moved. For blink_L a moved vertex must have x below
            // 0, for blink_R it must not.
            for (std::size_t i = 0; i < rest.size(); ++i)
                if (glm::length(target->positionDeltas[i]) > 1e-6f) {
                    EXPECT_EQ(rest[i].x < 0, s == 0) << character.key << " " << shape;
                }
        }
    }
}

TEST(Face, JawOpensTheMouthAndLeavesTheTopOfTheHeadAlone) {
    for (const auto& character : characters()) {
        const FaceParts parts = partsOf(character);
        const MorphTarget* jaw = parts.skin->morph("jawOpen");
        float drop = 0;
        for (std::size_t i = 0; i < parts.skin->vertexCount(); ++i) {
            const glm::vec3 p = parts.skin->positions[i];
            // The height of the left eye's centre is the border: above it the jaw may move the
            // skin by less than 1e-4.
            if (p.y > parts.eyes[0].y) {
                EXPECT_LT(glm::length(jaw->positionDeltas[i]), 1e-4f) << character.key;
            }
            drop = std::max(drop, -jaw->positionDeltas[i].y);
        }
        EXPECT_GT(drop, 0.012f) << character.key;
    }
}

TEST(Face, AFullSmileWithTheMouthRaisedKeepsTheCornersUnderTheEyes) {
    for (const auto& character : characters()) {
        const FaceParts parts = partsOf(character);
        for (int s = 0; s < 2; ++s) {
            const std::string smile = s == 0 ? "smile_L" : "smile_R";
            // The corner is where the smile moves the skin furthest.
            const MorphTarget* target = parts.skin->morph(smile);
            // Only a strictly longer delta replaces the choice, so the first of equal vertices
            // wins.
            std::size_t corner = 0;
            for (std::size_t i = 0; i < target->positionDeltas.size(); ++i)
                if (glm::length(target->positionDeltas[i]) > glm::length(target->positionDeltas[corner]))
                    corner = i;
            // Both smiles and mouthUp are applied in full because their deltas add up at the
            // corner; one smile alone would not show how high it can get.
            const auto moved = posed(*parts.skin, {{"smile_L", 1}, {"smile_R", 1}, {"mouthUp", 1}});
            EXPECT_LT(moved[corner].y, parts.eyes[s].y - parts.eyeRadius)
                << character.key << " " << smile << " lifts the corner into the eye";
        }
    }
}

TEST(Face, ShapesMixWithoutTurningTrianglesOver) {
    // Every shape at once is far past anything a face does; the surface must still face outwards.
    for (const auto& character : characters()) {
        const FaceParts parts = partsOf(character);
        std::map<std::string, float> all;
        // Blinks get zero weight and so add nothing; the other shapes are summed at 0.6.
        for (const auto& name : faceShapeNames())
            all[name] = name.starts_with("blink") ? 0.0f : 0.6f;
        const auto moved = posed(*parts.skin, all);
        const auto& idx = parts.skin->indices;
        int flipped = 0;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const glm::vec3 before =
                glm::cross(parts.skin->positions[idx[i + 1]] - parts.skin->positions[idx[i]],
                           parts.skin->positions[idx[i + 2]] - parts.skin->positions[idx[i]]);
            const glm::vec3 after =
                glm::cross(moved[idx[i + 1]] - moved[idx[i]], moved[idx[i + 2]] - moved[idx[i]]);
            // The dot product is negative when the normal has turned by more than 90 degrees. The
            // normals need no scaling, as only the sign counts.
            flipped += glm::dot(before, after) < 0;
        }
        // The limit is one triangle in 200, rounded down: 30000 indices are 10000 triangles, so 49
        // flips pass and 50 fail.
        EXPECT_LT(flipped, int(idx.size() / 3 / 200)) << character.key;
    }
}

} // namespace
} // namespace pelmora::catalogue
