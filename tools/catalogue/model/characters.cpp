/*
 * Models five characters as signed distance fields, meshes them and hangs the parts in node trees.
 * Each character's function fills a HeadDesign and passes it to assemble, which builds the face,
 * teeth, tongue, eyes and sockets they all share and calls the design's hooks for ears, fins and
 * bodies. Parts are modelled in place, facing +Z with x = 0 as the plane of symmetry; those that
 * swing are then shifted so that their root is the origin, and their node's translation puts them
 * back. Colours are functions of the modelled position, so painting comes before that shift.
 */
#include "model/characters.h"

#include <fmt/format.h>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "geometry/surface_mesher.h"
#include "model/face.h"
#include "model/recipe.h"

namespace pelmora::catalogue {
namespace {

using namespace field;

// The settings travel as JSON text inside the component, with the keys in the order written here.
// Callers in this file pass the same number for both drags, from 18 for the ghost's arms to 40 for
// the panda's ears.
Component swingBone(float drag = 50, float angularDrag = 50) {
    return {"SwingBone",
            nlohmann::ordered_json{{"drag", drag}, {"angelDrag", angularDrag}, {"affectChild", true}}.dump()};
}

Material plain(std::string name, float roughness = 0.65f) {
    return Material{.name = std::move(name), .roughness = roughness};
}

// Uses `colour` twice: the reduction needs it to keep colour edges, and the finished vertices are
// then painted with it. It is asked about positions in the space the shape was modelled in, so a
// mesh must go through here before `about` moves it. With `triangles` at 0 the mesh is not
// reduced.
Mesh meshed(const Field& shape, glm::vec3 low, glm::vec3 high, float cell,
            const std::function<glm::vec4(glm::vec3)>& colour, std::size_t triangles = 0) {
    Mesh mesh =
        meshField(shape, low, high, {.cellSize = cell, .targetTriangles = triangles, .colour = colour});
    // Painting waits until the mesh is final, because relaxing and reducing it decide where the
    // vertices end up.
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i)
        mesh.colours[i] = colour(mesh.positions[i]);
    return mesh;
}

// Moves a mesh so that `origin` becomes its node's origin.
Mesh about(Mesh mesh, glm::vec3 origin) {
    // Callers set the node's translation to the same origin, so the part appears where it was
    // modelled but turns about its root. Changing one without the other displaces the part.
    for (auto& p : mesh.positions)
        p -= origin;
    return mesh;
}

// What sets one character apart, filled in by its function and used up by assemble. The defaults
// describe a complete character without hooks; a head that needs a body sets `complete` to false.
struct HeadDesign {
    std::string key;
    std::string title;
    bool complete = true;
    bool disableSystemLight = false;
    FaceSpec face;
    FaceRecipeOptions recipe;
    Material skin = plain("Skin", 0.6f);
    float hatScale = 1;
    float hatForward = 0;
    float hatTilt = 0;
    // Either hook may stay empty, and assemble tests for that because calling an empty
    // std::function throws. This one receives the head node with its face parts and sockets
    // already in place, and what it adds moves with the head.
    std::function<void(Model&, Node& head, const Face&)> headExtras;
    std::function<void(Model&, Node& avatar)> bodyExtras;
    // Merged over the settings that assemble writes: a key found there is replaced, a new one is
    // added.
    nlohmann::ordered_json retargeterSettings = nlohmann::ordered_json::object();
};

// Builds the tree from the leaves up: Head goes into Neck, Neck into Avatar and Avatar into the
// root named after the title. Nodes are moved into their parents, so whatever belongs to a node
// must be added before that move. The skin's node name, such as FinnSkin, is kept in skinNode so
// that the skin can be found again.
Character assemble(HeadDesign design) {
    Character character{.key = design.key,
                        .title = design.title,
                        .complete = design.complete,
                        .disableSystemLight = design.disableSystemLight,
                        .skinNode = design.title + "Skin"};
    Model& model = character.model;
    const Face face = buildFace(design.face);

    // This tilt applies to everything below the head, hook parts and sockets included, while body
    // parts hang from Avatar and stay free of it.
    Node head{.name = "Head", .rotation = degreesAbout(-15, glm::vec3(1, 0, 0))};
    head.add(model.meshNode(character.skinNode, face.skin, design.skin));
    head.add(model.meshNode("Teeth", face.teeth, plain("Teeth", 0.35f)));
    Node tongue = model.meshNode("Tongue", face.tongue, plain("Tongue", 0.45f));
    tongue.translation = face.tongueRoot;
    head.add(std::move(tongue));
    for (int s = 0; s < 2; ++s) {
        // One eyeball mesh serves both sides and only the translation differs, so eyeCentres[0]
        // has to be the left eye.
        Node eye = model.meshNode(s == 0 ? "Eye_L" : "Eye_R", face.eyeball, plain("Eye", 0.12f));
        eye.translation = face.eyeCentres[s];
        head.add(std::move(eye));
    }
    const float eyeSpacing = design.face.eyes.spacing;
    // Sits between the eyes, level with the front of the eyeballs (centre z plus radius). Its
    // scale is relative to a spacing of 0.045: the ghost's eyes give exactly 1, the shark's 0.056
    // gives about 1.24, so that what hangs here fits the distance between the eyes.
    Node faceSocket{
        .name = kFaceSocket,
        .translation = glm::vec3(0, design.face.eyes.height, face.eyeCentres[0].z + design.face.eyes.radius),
        .scale = glm::vec3(eyeSpacing / 0.045f)};
    head.add(faceSocket);
    // The head's own field goes in, so the socket's position follows the design's shape and needs
    // no separate number when the head is remodelled.
    const glm::vec3 top = headTop(design.face.head, 0, design.hatForward, 0.6f);
    head.add(Node{.name = kHatSocket,
                  .translation = top,
                  .rotation = degreesAbout(design.hatTilt, glm::vec3(1, 0, 0)),
                  .scale = glm::vec3(design.hatScale)});
    // Has to run before the head is moved into the neck below; afterwards `head` no longer holds
    // the node.
    if (design.headExtras)
        design.headExtras(model, head, face);

    Node neck{.name = "Neck"};
    neck.add(std::move(head));
    // Everything is modelled facing +Z, and this half turn makes the avatar face -Z.
    Node avatar{.name = "Avatar", .rotation = degreesAbout(180, glm::vec3(0, 1, 0))};
    if (design.bodyExtras)
        design.bodyExtras(model, avatar);
    avatar.add(std::move(neck));

    // Works on a copy whose tongueReach comes from the face just built, so a reach set in the
    // design's recipe has no effect.
    FaceRecipeOptions recipe = design.recipe;
    recipe.tongueReach = face.tongueReach;
    nlohmann::ordered_json settings{{"Recipe", faceRecipe(recipe)},
                                    {"FixHeadPosition", true},
                                    {"RotateHead180", true},
                                    {"Blend", 0.7},
                                    {"PuffMultiplier", 100}};
    // Runs after the shared settings are in place, so the design has the last word. The shark's
    // three rotation keys are not among them and are appended.
    for (const auto& [key, value] : design.retargeterSettings.items())
        settings[key] = value;
    model.root = Node{.name = design.title};
    model.root.components.push_back({"QuorvelRetargeter", settings.dump()});
    model.root.add(std::move(avatar));
    return character;
}

// A flattened, rounded fin or ear from its root towards its tip, lying across `flatAxis`.
Field leaf(glm::vec3 root, glm::vec3 tip, float width, float thickness, glm::vec3 flatAxis) {
    const glm::vec3 along = tip - root;
    const float length = glm::length(along);
    // The root and the tip must differ: a length of 0 would divide by zero here and fill the field
    // with NaN.
    const glm::vec3 axis = along / length;
    // Takes out the part of flatAxis that runs along the leaf, leaving a unit vector at right
    // angles to it. flatAxis need not have unit length or be exactly perpendicular, but it must
    // not be parallel to the leaf, or nothing is left to normalise.
    const glm::vec3 flat = glm::normalize(flatAxis - axis * glm::dot(flatAxis, axis));
    const glm::vec3 side = glm::cross(axis, flat);
    // Stretching space across the flat direction by this factor turns the thin leaf into a round
    // one, whose distance is easy to compute; the result is divided by it again so that the field
    // does not rise too steeply there. A leaf 0.08 wide and 0.022 thick has a squash of about 3.6.
    const float squash = width / thickness;
    // Captures by copy, since the returned field outlives these locals.
    return [=](glm::vec3 p) {
        const glm::vec3 q = p - root;
        const float a = glm::dot(q, axis), b = glm::dot(q, side), c = glm::dot(q, flat) * squash;
        // Clamping gives both ends round caps that reach past the root and the tip by the radius
        // there. The half-width is 0.375 of `width` at the root, about 0.43 halfway and 0.17 at
        // the tip, so a leaf 0.08 wide ends some 0.0135 beyond its tip. Meshing boxes must leave
        // room for that.
        const float t = std::clamp(a / length, 0.0f, 1.0f);
        const float radius =
            width * 0.5f * (0.75f + 0.25f * std::sin(std::numbers::pi_v<float> * t)) * (1 - 0.55f * t * t);
        return (glm::length(glm::vec3(a - t * length, b, c)) - radius) / squash;
    };
}

// ---------------------------------------------------------------------------------------------
// Finn, the shark: the built-in character.

Character shark() {
    HeadDesign d{.key = "a001_shark", .title = "Finn"};
    const glm::vec4 top = rgb(0.36f, 0.56f, 0.82f), belly = rgb(0.97f, 0.96f, 0.93f);
    const Field head = smoothUnion(ellipsoid({0, 0.1f, -0.01f}, {0.13f, 0.105f, 0.12f}),
                                   ellipsoid({0, 0.075f, 0.05f}, {0.11f, 0.07f, 0.085f}), 0.04f);
    const auto colour = [=](glm::vec3 p) {
        // The first pair of edges is given high to low, so the belly colour grows as y falls from
        // 0.075 to 0.05. Behind z = 0 that line climbs by a quarter of the distance back, 0.01 at
        // z = -0.04, while the second factor fades the belly out altogether by z = -0.06.
        const float underside =
            smoothstep(0.075f, 0.05f, p.y - 0.25f * std::max(0.0f, -p.z)) * smoothstep(-0.06f, 0.02f, p.z);
        glm::vec4 c = glm::mix(top, belly, underside);
        // Three gill marks on each side.
        for (int k = 0; k < 3; ++k) {
            // The marks lie at z = -0.035, -0.057 and -0.079, each 0.008 long and 0.044 high; the
            // test on |x| keeps them to the sides of the head.
            const float z = -0.035f - 0.022f * float(k);
            if (std::abs(p.z - z) < 0.004f && std::abs(p.y - 0.075f) < 0.022f && std::abs(p.x) > 0.1f)
                c = glm::mix(c, rgb(0.22f, 0.36f, 0.55f), 0.8f);
        }
        // A round spot on each cheek, mirrored by the absolute value of x. It falls to about 37%
        // of its strength at 0.019 from its centre (the square root of 0.00035), and the
        // smoothstep in z keeps it off the back of the head.
        const float blush = std::exp(-glm::dot(glm::vec2(std::abs(p.x) - 0.085f, p.y - 0.07f),
                                               glm::vec2(std::abs(p.x) - 0.085f, p.y - 0.07f)) /
                                     0.00035f);
        return glm::mix(c, rgb(0.98f, 0.62f, 0.66f), 0.45f * blush * smoothstep(0.0f, 0.04f, p.z));
    };
    // The box has to enclose the head field. The cranium spans y from -0.005 to 0.205 and the box
    // -0.02 to 0.22, so enlarging an ellipsoid by more than about 0.015 means enlarging the box
    // too.
    d.face = FaceSpec{.head = head,
                      .colour = colour,
                      .low = {-0.15f, -0.02f, -0.15f},
                      .high = {0.15f, 0.22f, 0.16f},
                      .cellSize = 0.0062f,
                      .eyes = {.spacing = 0.056f,
                               .height = 0.128f,
                               .radius = 0.03f,
                               .iris = rgb(0.16f, 0.22f, 0.42f),
                               .irisAngle = 46,
                               .pupilAngle = 26,
                               .upperLid = 36,
                               .lowerLid = -42},
                      .mouth = {.height = 0.058f,
                                .halfWidth = 0.058f,
                                .smile = 0.014f,
                                .gap = 0.0078f,
                                .teeth = Teeth::Shark},
                      .brows = {.lift = 0.011f,
                                .length = 0.036f,
                                .thickness = 0.0075f,
                                .arch = 0.005f,
                                .colour = rgb(0.18f, 0.28f, 0.45f)}};
    d.recipe = {.jaw = 1.1f, .restingSmile = 0.12f, .headTurnLimit = 60};
    d.retargeterSettings = {{"toggleRotationLimit", true}, {"rotationLimitX", 40}, {"rotationLimitZ", 35}};
    // The shark's eyes sit high, so its hats sit further back and tip back off them.
    d.hatScale = 1.05f;
    d.hatForward = -0.03f;
    d.hatTilt = -12;
    d.headExtras = [top](Model& model, Node& head, const Face&) {
        // The dorsal fin rides on the head and swings as it turns.
        const glm::vec3 root(0, 0.19f, -0.06f);
        // The root lies just inside the head: at z = -0.06 the cranium's surface is at y = 0.1 +
        // 0.105 × 0.909, about 0.195, against the root's 0.19. With the sphere sunk a little
        // deeper, no gap opens at the base as the fin swings.
        const Field fin =
            smoothUnion(leaf(root, root + glm::vec3(0, 0.08f, -0.06f), 0.08f, 0.022f, {1, 0, 0}),
                        sphere(root + glm::vec3(0, -0.01f, 0.0f), 0.02f), 0.015f);
        Node node = model.meshNode(
            "DorsalFin",
            about(meshed(
                      fin, root - glm::vec3(0.05f, 0.04f, 0.1f), root + glm::vec3(0.05f, 0.11f, 0.06f),
                      0.008f, [top](glm::vec3) { return top; }, 350),
                  root),
            plain("Fin"));
        node.translation = root;
        node.components.push_back(swingBone(30, 30));
        head.add(std::move(node));
    };
    d.bodyExtras = [top, belly](Model& model, Node& avatar) {
        const Field body = smoothUnion(ellipsoid({0, -0.12f, -0.02f}, {0.115f, 0.17f, 0.11f}),
                                       ellipsoid({0, -0.28f, -0.02f}, {0.1f, 0.07f, 0.1f}), 0.05f);
        const auto colour = [=](glm::vec3 p) {
            // Taking off 0.55 of |x| narrows the belly towards the sides. In the middle it begins
            // at z = 0.035 and is full at 0.065; at |x| = 0.06 those limits are 0.068 and 0.098.
            return glm::mix(top, belly, smoothstep(0.035f, 0.065f, p.z - 0.55f * std::abs(p.x)));
        };
        avatar.add(model.meshNode(
            "FinnBody",
            meshed(body, {-0.14f, kBodyBottom - 0.02f, -0.15f}, {0.14f, 0.06f, 0.12f}, 0.006f, colour, 2500),
            plain("Body")));
        for (int s = 0; s < 2; ++s) {
            const float side = s == 0 ? -1.0f : 1.0f;
            const glm::vec3 root(side * 0.1f, -0.09f, 0.01f);
            // The flat axis leans slightly upwards from +Z; leaf straightens it against the fin's
            // own direction.
            const Field fin =
                leaf(root, root + glm::vec3(side * 0.075f, -0.07f, 0.015f), 0.07f, 0.02f, {0, 0.3f, 1});
            Node node = model.meshNode(s == 0 ? "Fin_L" : "Fin_R",
                                       about(meshed(
                                                 fin, root - glm::vec3(0.1f), root + glm::vec3(0.1f), 0.0085f,
                                                 [top](glm::vec3) { return top; }, 350),
                                             root),
                                       plain("Fin"));
            node.translation = root;
            node.components.push_back(swingBone(25, 25));
            avatar.add(std::move(node));
        }
        const glm::vec3 tailRoot(0, -0.25f, -0.11f);
        // A tapering stalk with two leaves at its end, the upper one longer (about 0.094 against
        // 0.081). The leaves are joined by a plain union, which keeps the notch between them
        // sharp, and only then blended into the stalk.
        const Field tail =
            smoothUnion(roundCone(tailRoot, tailRoot + glm::vec3(0, 0.02f, -0.08f), 0.045f, 0.02f),
                        unite(leaf(tailRoot + glm::vec3(0, 0.02f, -0.08f),
                                   tailRoot + glm::vec3(0, 0.1f, -0.13f), 0.05f, 0.018f, {1, 0, 0}),
                              leaf(tailRoot + glm::vec3(0, 0.02f, -0.08f),
                                   tailRoot + glm::vec3(0, -0.05f, -0.12f), 0.04f, 0.018f, {1, 0, 0})),
                        0.015f);
        Node node = model.meshNode("Tail",
                                   about(meshed(
                                             tail, tailRoot - glm::vec3(0.07f, 0.1f, 0.2f),
                                             tailRoot + glm::vec3(0.07f, 0.15f, 0.06f), 0.009f,
                                             [top](glm::vec3) { return top; }, 350),
                                         tailRoot),
                                   plain("Fin"));
        node.translation = tailRoot;
        node.components.push_back(swingBone(20, 20));
        avatar.add(std::move(node));
    };
    return assemble(std::move(d));
}

// A rounded animal head: a cranium over full cheeks.
Field animalHead(float width, float height, float cheeks) {
    // `cheeks` is a factor on the width, not a size: the cat's 0.95 makes cheeks 0.112 wide to
    // each side under a cranium of 0.118, the panda's 1.02 makes them wider than its cranium. The
    // depth is the same for every head built here.
    return smoothUnion(ellipsoid({0, 0.11f, 0}, {width, height, 0.098f}),
                       ellipsoid({0, 0.068f, 0.018f}, {width * cheeks, 0.066f, 0.086f}), 0.04f);
}

// Adds a pair of ears from one description: `root` and `tip` are given for the +x side, and their
// x is negated for the left ear. Each ear is a node of its own with its root as pivot, so that the
// two swing separately.
void addEars(Model& model, Node& head, const std::string& prefix, glm::vec3 root, glm::vec3 tip, float width,
             float thickness, glm::vec4 outer, glm::vec4 inner, float drag, float cell) {
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        const glm::vec3 r(side * root.x, root.y, root.z), t(side * tip.x, tip.y, tip.z);
        const Field ear = leaf(r, t, width, thickness, {0, 0, 1});
        // Mirroring swaps which end has the smaller x, hence the min and max. A margin of one full
        // width is ample, since leaf's radius stays below half of it.
        const glm::vec3 lo = glm::min(r, t) - glm::vec3(width), hi = glm::max(r, t) + glm::vec3(width);
        const auto colour = [=](glm::vec3 p) {
            const glm::vec3 along = glm::normalize(t - r);
            const float a = glm::dot(p - r, along) / glm::length(t - r);
            const float offAxis = glm::length((p - r) - along * glm::dot(p - r, along));
            const bool front = p.z > r.z + thickness * 0.2f;
            // The inner colour fills a strip on the front, over the middle 70% of the length and
            // within 0.28 of the width from the axis, so a rim of the outer colour remains around
            // it.
            return front && a > 0.15f && a < 0.85f && offAxis < width * 0.28f ? inner : outer;
        };
        Node node = model.meshNode(prefix + (s == 0 ? "_L" : "_R"),
                                   about(meshed(ear, lo, hi, cell, colour, 400), r), plain("Ear"));
        node.translation = r;
        node.components.push_back(swingBone(drag, drag));
        head.add(std::move(node));
    }
}

// An upright body with arms and a short neck that reaches up to y = 0.02, plus its rounding, so
// that it ends inside the head and leaves no gap. The arms follow `shoulders`; `chest` changes
// only the trunk.
Field torso(float shoulders, float chest) {
    const Field body = smoothUnion(ellipsoid({0, -0.15f, 0}, {chest, 0.16f, 0.085f}),
                                   ellipsoid({0, -0.06f, 0}, {shoulders, 0.055f, 0.075f}), 0.05f);
    // Only the arm on the -x side is described, and mirroredX supplies the other. With shoulders
    // of 0.1 the hand is centred at |x| = 0.112 and reaches 0.148, which the box around the body
    // has to contain.
    const Field arms = mirroredX(
        smoothUnion(capsule({-shoulders + 0.02f, -0.06f, 0}, {-shoulders - 0.01f, -0.2f, 0.02f}, 0.032f),
                    sphere({-shoulders - 0.012f, -0.22f, 0.025f}, 0.036f), 0.02f));
    const Field neck = capsule({0, -0.04f, 0}, {0, 0.02f, 0}, 0.04f);
    return smoothUnion(smoothUnion(body, arms, 0.025f), neck, 0.02f);
}

// Mochi, the cat.
Character cat() {
    HeadDesign d{.key = "a002_cat", .title = "Mochi"};
    const glm::vec4 fur = rgb(0.98f, 0.7f, 0.38f), cream = rgb(1.0f, 0.93f, 0.82f),
                    stripe = rgb(0.86f, 0.5f, 0.24f);
    const Field base = animalHead(0.118f, 0.098f, 0.95f);
    // The nose stands out by only about 0.008, so it gets a blend of 0.004; the 0.04 used between
    // cranium and cheeks would melt it into the muzzle.
    const Field head = smoothUnion(base, ellipsoid({0, 0.086f, 0.101f}, {0.013f, 0.009f, 0.008f}), 0.004f);
    const auto colour = [=](glm::vec3 p) {
        const float muzzle =
            std::exp(-(std::pow((p.y - 0.062f) / 0.035f, 2.0f) + std::pow(p.x / 0.06f, 2.0f))) *
            smoothstep(0.03f, 0.07f, p.z);
        // Multiplying by 1.6 and capping at 1 gives the muzzle a plain cream middle, wherever the
        // bell curve is above 0.625, with a soft edge around it. The tests that follow overwrite
        // this colour, and the nose comes last so that nothing covers it.
        glm::vec4 c = glm::mix(fur, cream, std::min(1.0f, muzzle * 1.6f));
        // The offset of 0.004 centres a stripe on the forehead: |x| below 0.005 is striped, then
        // 0.020 to 0.029, then 0.044 up to the limit of 0.05.
        if (p.y > 0.15f && std::abs(p.x) < 0.05f && std::fmod(std::abs(p.x) + 0.004f, 0.024f) < 0.009f)
            c = stripe;
        // Leaves two stripes on each cheek, at y from 0.08 to 0.089 and from 0.11 to 0.119.
        if (std::abs(p.x) > 0.1f && std::fmod(p.y + 0.1f, 0.03f) < 0.009f && p.y > 0.06f && p.y < 0.14f)
            c = stripe;
        if (glm::length(p - glm::vec3(0, 0.086f, 0.106f)) < 0.014f)
            c = rgb(0.95f, 0.5f, 0.58f);
        return c;
    };
    d.face =
        FaceSpec{.head = head,
                 .colour = colour,
                 .low = {-0.14f, -0.01f, -0.12f},
                 .high = {0.14f, 0.22f, 0.14f},
                 .cellSize = 0.0062f,
                 .eyes = {.spacing = 0.047f,
                          .height = 0.112f,
                          .radius = 0.027f,
                          .iris = rgb(0.35f, 0.68f, 0.3f),
                          .irisAngle = 44,
                          .pupilAngle = 24,
                          .upperLid = 30,
                          .lowerLid = -40},
                 .mouth = {.height = 0.058f, .halfWidth = 0.03f, .smile = 0.007f, .gap = 0.0076f},
                 .brows = {.lift = 0.009f, .length = 0.028f, .thickness = 0.0065f, .colour = stripe * 0.8f}};
    // Multiplying the stripe colour by 0.8 darkened its alpha as well, so the brows are made
    // opaque again.
    d.face.brows.colour.a = 1;
    d.recipe = {.jaw = 1.0f};
    d.hatScale = 0.95f;
    d.headExtras = [=](Model& model, Node& head, const Face&) {
        addEars(model, head, "Ear", {0.07f, 0.17f, -0.01f}, {0.095f, 0.235f, -0.015f}, 0.06f, 0.022f, fur,
                rgb(0.98f, 0.68f, 0.7f), 35, 0.0075f);
    };
    d.bodyExtras = [=](Model& model, Node& avatar) {
        const Field body = torso(0.1f, 0.095f);
        const auto colour = [=](glm::vec3 p) {
            const float neck = smoothstep(-0.035f, -0.015f, p.y);
            // These limits follow from torso's hands, centred at |x| = 0.112 and y = -0.22 for the
            // shoulders used here; other shoulders need other limits.
            if (p.y < -0.2f && std::abs(p.x) > 0.095f)
                return cream; // paws
            // Two broad stripes, soft at their edges.
            const float band = 0.5f + 0.5f * std::sin((p.y + 0.08f) * 45);
            // The wave repeats every 0.14 (2π / 45), and the narrow step around 0.5 turns it into
            // nearly solid bands: blue from y = -0.22 to -0.15, for instance, and again from -0.08
            // up to the neckline, where the fur takes over.
            const glm::vec4 shirt =
                glm::mix(rgb(0.97f, 0.97f, 0.95f), rgb(0.32f, 0.48f, 0.78f), smoothstep(0.46f, 0.54f, band));
            return glm::mix(shirt, fur, neck);
        };
        avatar.add(model.meshNode(
            "MochiBody",
            meshed(body, {-0.16f, kBodyBottom, -0.11f}, {0.16f, 0.06f, 0.11f}, 0.006f, colour, 3000),
            plain("Body")));
    };
    return assemble(std::move(d));
}

// Lumi, a little ghost that glows by its own light: it turns the system light off and brings a bright
// ambient light of its own, so that it shines evenly while its mouth and eyes stay dark.
Character ghost() {
    HeadDesign d{.key = "a003_ghost", .title = "Lumi", .disableSystemLight = true};
    const glm::vec4 glow = rgb(0.9f, 0.93f, 1.0f);
    const Field head = smoothUnion(ellipsoid({0, 0.1f, 0}, {0.12f, 0.115f, 0.105f}),
                                   ellipsoid({0, 0.05f, 0.015f}, {0.1f, 0.06f, 0.085f}), 0.04f);
    const auto colour = [=](glm::vec3 p) {
        const glm::vec2 cheek(std::abs(p.x) - 0.07f, p.y - 0.06f);
        const float blush = std::exp(-glm::dot(cheek, cheek) / 0.0003f) * smoothstep(0.0f, 0.05f, p.z);
        return glm::mix(glow, rgb(1.0f, 0.6f, 0.75f), 0.6f * blush);
    };
    d.face = FaceSpec{
        .head = head,
        .colour = colour,
        .low = {-0.14f, -0.03f, -0.13f},
        .high = {0.14f, 0.23f, 0.13f},
        .cellSize = 0.0062f,
        .eyes = {.spacing = 0.045f,
                 .height = 0.1f,
                 .radius = 0.029f,
                 .iris = rgb(0.3f, 0.22f, 0.55f),
                 .irisAngle = 52,
                 .pupilAngle = 30,
                 .upperLid = 38,
                 .lowerLid = -44},
        .mouth = {.height = 0.05f, .halfWidth = 0.024f, .smile = 0.005f, .gap = 0.0076f},
        .brows = {.lift = 0.012f, .length = 0.024f, .thickness = 0.006f, .colour = rgb(0.55f, 0.55f, 0.75f)},
        .mouthInside = rgb(0.3f, 0.12f, 0.3f)};
    // The sheet and the arms use the same name and roughness; keep them alike, or the head will
    // stand out from the body.
    d.skin = Material{.name = "Glow", .roughness = 0.5f};
    d.recipe = {.jaw = 0.9f, .gazeSideways = 30};
    d.hatScale = 1.05f;
    d.bodyExtras = [=](Model& model, Node& avatar) {
        // A sheet that falls from the head and ends in a wavy hem.
        const Field sheet = [](glm::vec3 p) {
            // Runs from 0 at y = 0 to 1 at y = -0.32, so the sheet widens from a radius of 0.085
            // to 0.15. The factor 1.1 on z below makes it a little shallower than it is wide.
            const float t = std::clamp((0.0f - p.y) / 0.32f, 0.0f, 1.0f);
            const float radius = 0.085f + 0.065f * t;
            const float angle = std::atan2(p.z, p.x);
            // Six waves around the edge move the hem between y = -0.322 and -0.278. The maximum
            // below intersects the three limits: inside the sheet's side, above the hem and under
            // the cap.
            const float hem = -0.3f + 0.022f * std::sin(angle * 6);
            const float side = glm::length(glm::vec2(p.x, p.z * 1.1f)) - radius;
            // Capped below the mouth, which must show its own inside and not the sheet.
            return std::max(std::max(side, hem - p.y), p.y - 0.01f);
        };
        const Field body = smoothUnion(sheet, ellipsoid({0, 0.0f, -0.01f}, {0.085f, 0.04f, 0.07f}), 0.03f);
        avatar.add(model.meshNode("LumiBody",
                                  meshed(
                                      body, {-0.17f, kBodyBottom, -0.17f}, {0.17f, 0.08f, 0.17f}, 0.0125f,
                                      [=](glm::vec3) { return glow; }, 3000),
                                  Material{.name = "Glow", .roughness = 0.5f}));
        for (int s = 0; s < 2; ++s) {
            const float side = s == 0 ? -1.0f : 1.0f;
            const glm::vec3 root(side * 0.115f, -0.1f, 0.01f);
            // The arm starts inside the sheet: at y = -0.1 the sheet's radius is about 0.105,
            // while the capsule reaches in to 0.115 - 0.025 = 0.09. Moving the root outwards by
            // more than 0.015 would detach it.
            const Field arm =
                smoothUnion(capsule(root, root + glm::vec3(side * 0.05f, -0.04f, 0.02f), 0.025f),
                            sphere(root + glm::vec3(side * 0.055f, -0.045f, 0.022f), 0.027f), 0.01f);
            Node node = model.meshNode(s == 0 ? "Arm_L" : "Arm_R",
                                       about(meshed(
                                                 arm, root - glm::vec3(0.1f), root + glm::vec3(0.1f), 0.009f,
                                                 [=](glm::vec3) { return glow; }, 300),
                                             root),
                                       Material{.name = "Glow", .roughness = 0.5f});
            node.translation = root;
            node.components.push_back(swingBone(18, 18));
            avatar.add(std::move(node));
        }
    };
    return assemble(std::move(d));
}

// Clover, a bunny head that wears one of the bodies.
Character bunny() {
    HeadDesign d{.key = "h001_bunny", .title = "Clover", .complete = false};
    const glm::vec4 fur = rgb(0.98f, 0.95f, 0.93f), pink = rgb(0.98f, 0.7f, 0.74f);
    const Field head = smoothUnion(animalHead(0.105f, 0.1f, 1.0f), sphere({0, 0.087f, 0.1f}, 0.011f), 0.005f);
    const auto colour = [=](glm::vec3 p) {
        // Returns before the blush is worked out, so the nose keeps its plain colour. Its centre
        // repeats the position of the sphere blended into the head above; move both together.
        if (glm::length(p - glm::vec3(0, 0.087f, 0.106f)) < 0.013f)
            return rgb(0.96f, 0.5f, 0.6f);
        const glm::vec2 cheek(std::abs(p.x) - 0.065f, p.y - 0.06f);
        return glm::mix(fur, pink,
                        0.55f * std::exp(-glm::dot(cheek, cheek) / 0.0003f) * smoothstep(0.0f, 0.05f, p.z));
    };
    d.face = FaceSpec{
        .head = head,
        .colour = colour,
        .low = {-0.13f, -0.01f, -0.12f},
        .high = {0.13f, 0.22f, 0.13f},
        .cellSize = 0.0062f,
        .eyes = {.spacing = 0.043f,
                 .height = 0.11f,
                 .radius = 0.026f,
                 .iris = rgb(0.45f, 0.26f, 0.18f),
                 .irisAngle = 48,
                 .pupilAngle = 28,
                 .upperLid = 34,
                 .lowerLid = -42},
        .mouth =
            {.height = 0.058f, .halfWidth = 0.027f, .smile = 0.006f, .gap = 0.0076f, .teeth = Teeth::Buck},
        .brows = {.lift = 0.01f, .length = 0.026f, .thickness = 0.006f, .colour = rgb(0.72f, 0.6f, 0.56f)}};
    d.recipe = {.jaw = 0.9f};
    d.hatScale = 0.95f;
    // Puts the hat socket ahead of the ears, whose roots lie at z = -0.03.
    d.hatForward = 0.02f;
    d.headExtras = [=](Model& model, Node& head, const Face&) {
        addEars(model, head, "Ear", {0.035f, 0.18f, -0.03f}, {0.055f, 0.33f, -0.05f}, 0.052f, 0.02f, fur,
                pink, 22, 0.0075f);
    };
    return assemble(std::move(d));
}

// Dumpling, a panda head that wears one of the bodies.
Character panda() {
    HeadDesign d{.key = "h002_panda", .title = "Dumpling", .complete = false};
    const glm::vec4 white = rgb(0.97f, 0.97f, 0.96f), black = rgb(0.16f, 0.15f, 0.17f);
    const Field head = smoothUnion(animalHead(0.12f, 0.1f, 1.02f),
                                   ellipsoid({0, 0.085f, 0.1f}, {0.016f, 0.01f, 0.008f}), 0.006f);
    const auto colour = [=](glm::vec3 p) {
        // Dividing x by 1.3 makes the nose patch an ellipse, about 0.017 to each side and 0.013 up
        // and down, to suit the wide nose in the head field.
        if (glm::length((p - glm::vec3(0, 0.085f, 0.104f)) / glm::vec3(1.3f, 1, 1)) < 0.013f)
            return black;
        // Patches round the eyes, slanting down and out.
        const glm::vec2 q(std::abs(p.x) - 0.05f, p.y - 0.108f);
        const float c = std::cos(0.5f), s = std::sin(0.5f);
        const glm::vec2 r(q.x * c - q.y * s, q.x * s + q.y * c);
        // Black up to 0.9 of the ellipse's radius and gone at 1.1, with the z factor keeping it to
        // the front. The patch's centre, 0.05 and 0.108, repeats the eyes' spacing and height
        // below, so moving the eyes means moving it as well.
        const float patch =
            smoothstep(1.1f, 0.9f, glm::length(r / glm::vec2(0.032f, 0.042f))) * smoothstep(0.0f, 0.02f, p.z);
        return glm::mix(white, black, patch);
    };
    d.face = FaceSpec{.head = head,
                      .colour = colour,
                      .low = {-0.14f, -0.01f, -0.12f},
                      .high = {0.14f, 0.22f, 0.14f},
                      .cellSize = 0.0062f,
                      .eyes = {.spacing = 0.05f,
                               .height = 0.108f,
                               .radius = 0.022f,
                               .iris = rgb(0.35f, 0.25f, 0.2f),
                               .irisAngle = 50,
                               .pupilAngle = 30,
                               .upperLid = 32,
                               .lowerLid = -40},
                      .mouth = {.height = 0.058f, .halfWidth = 0.028f, .smile = 0.007f, .gap = 0.0076f},
                      .brows = {.lift = 0.02f, .length = 0.02f, .thickness = 0.007f, .colour = black}};
    d.recipe = {.jaw = 1.0f};
    d.hatScale = 1.0f;
    d.headExtras = [=](Model& model, Node& head, const Face&) {
        for (int s = 0; s < 2; ++s) {
            const float side = s == 0 ? -1.0f : 1.0f;
            const glm::vec3 root(side * 0.085f, 0.175f, -0.02f);
            // Round ears, so a plain ellipsoid and not a leaf. It is set out and up from the root,
            // which stays inside its lower part as the pivot. It reaches at most 0.05 from the
            // root along an axis, within the box's 0.06.
            const Field ear = ellipsoid(root + glm::vec3(side * 0.012f, 0.018f, 0), {0.034f, 0.032f, 0.018f});
            Node node = model.meshNode(s == 0 ? "Ear_L" : "Ear_R",
                                       about(meshed(
                                                 ear, root - glm::vec3(0.06f), root + glm::vec3(0.06f),
                                                 0.008f, [=](glm::vec3) { return black; }, 300),
                                             root),
                                       plain("Ear"));
            node.translation = root;
            node.components.push_back(swingBone(40, 40));
            head.add(std::move(node));
        }
    };
    return assemble(std::move(d));
}

} // namespace

// Models and meshes everything afresh on each call, so callers should keep the result. The
// characters come back in the order of the calls below, complete ones before the heads that need a
// body.
std::vector<Character> buildCharacters() {
    std::vector<Character> out;
    out.push_back(shark());
    out.push_back(cat());
    out.push_back(ghost());
    out.push_back(bunny());
    out.push_back(panda());
    return out;
}

} // namespace pelmora::catalogue
