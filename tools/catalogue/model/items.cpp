/*
 * Builds the wearable items, scenes and make-up of the catalogue entirely from code. Most shapes
 * are composed as distance fields, meshed inside a hand-set box, coloured vertex by vertex from a
 * function of position, and hung with a material below a named root node. Sky domes and ground
 * discs are laid out vertex by vertex instead. Bodies are modelled facing +z and then turned half
 * round, while scene props stand at positive z without a turn, which puts them behind a body. Each
 * public builder fills and returns its own list and keeps nothing between calls, so the order in
 * which they are called does not matter here.
 */
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "geometry/surface_mesher.h"
#include "model/characters.h"

namespace pelmora::catalogue {
namespace {

using namespace field;

// Turns a field into a coloured mesh. The box from low to high has to hold the whole surface that
// is wanted, and cell has to be finer than the thinnest part, or that part can be lost between
// samples.
Mesh meshed(const Field& shape, glm::vec3 low, glm::vec3 high, float cell,
            const std::function<glm::vec4(glm::vec3)>& colour, std::size_t triangles = 1300) {
    Mesh mesh =
        meshField(shape, low, high, {.cellSize = cell, .targetTriangles = triangles, .colour = colour});
    // Colours are worked out again from the final vertex positions, so a vertex carries exactly
    // what the function gives for the place where it ended up. Sharp borders such as stripes and
    // buttons depend on this. The mesh must already hold one colour for each vertex, since the
    // loop overwrites and does not append.
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i)
        mesh.colours[i] = colour(mesh.positions[i]);
    return mesh;
}

// Scenery is seen large and behind everything, and may take more triangles than what is worn.
Mesh meshedProp(const Field& shape, glm::vec3 low, glm::vec3 high, float cell,
                const std::function<glm::vec4(glm::vec3)>& colour, std::size_t triangles = 3500) {
    return meshed(shape, low, high, cell, colour, triangles);
}

Material plain(std::string name, float roughness = 0.7f) {
    return Material{.name = std::move(name), .roughness = roughness};
}

// The shape that every body shares, so that every head sits on every body.
Field torso(float shoulders, float chest) {
    // Both parameters are half-widths. With shoulders at 0.1 the hand reaches 0.1 + 0.014 + 0.037
    // = 0.151 sideways, inside the 0.17 of the box that body() meshes; shoulders beyond about
    // 0.119 would need a wider box.
    const Field body = smoothUnion(ellipsoid({0, -0.17f, 0}, {chest, 0.17f, 0.085f}),
                                   ellipsoid({0, -0.06f, 0}, {shoulders, 0.055f, 0.075f}), 0.05f);
    // One arm is described on the -x side and mirrored. Its hand sphere overlaps the end of the
    // sleeve capsule, so the blend leaves no gap at the wrist.
    const Field arms = mirroredX(
        smoothUnion(capsule({-shoulders + 0.02f, -0.06f, 0}, {-shoulders - 0.012f, -0.21f, 0.02f}, 0.033f),
                    sphere({-shoulders - 0.014f, -0.23f, 0.025f}, 0.037f), 0.02f));
    // The neck ends at 0.015 + 0.042 = 0.057, just below the 0.06 at which body() closes its box.
    const Field neck = capsule({0, -0.04f, 0}, {0, 0.015f, 0}, 0.042f);
    return smoothUnion(smoothUnion(body, arms, 0.025f), neck, 0.02f);
}

// Joins the garment's extra shape to the common torso, meshes both as one surface and builds the
// node tree. Since there is a single mesh, the colour function alone decides what is skin and what
// is cloth.
Item body(std::string key, std::string title, const Field& extra,
          const std::function<glm::vec4(glm::vec3)>& colour) {
    Item item{.key = std::move(key), .title = std::move(title)};
    const Field shape = smoothUnion(torso(0.1f, 0.097f), extra, 0.01f);
    // The half turn sits on a node of its own rather than on the root, so the neck socket, added
    // beside it, is not turned along with the mesh.
    Node turn{.name = "Avatar", .rotation = degreesAbout(180, {0, 1, 0})};
    // The name is read from item.title because the title parameter has already been moved from.
    turn.add(item.model.meshNode(
        item.title + "Mesh",
        meshed(shape, {-0.17f, kBodyBottom, -0.12f}, {0.17f, 0.06f, 0.13f}, 0.006f, colour, 2600),
        plain("Cloth", 0.85f)));
    // The root has to be assigned before anything is added to it; assigning it later would throw
    // its children away.
    item.model.root = Node{.name = item.title};
    item.model.root.add(std::move(turn));
    // Heads attach here, in the app's own orientation.
    item.model.root.add(Node{.name = kNeckSocket});
    return item;
}

} // namespace

std::vector<Item> buildBodies() {
    std::vector<Item> out;
    const glm::vec4 skin = rgb(0.98f, 0.95f, 0.93f);
    {
        // The colour functions of the bodies are tested from top to bottom and the first match
        // wins, so small details and skin come before the broad cloth colours.
        const glm::vec4 yellow = rgb(1.0f, 0.8f, 0.3f), dark = rgb(0.9f, 0.65f, 0.2f);
        const Field hood = torus({0, -0.02f, -0.02f}, 0.06f, 0.022f);
        const Field pocket = roundBox({0, -0.24f, 0.07f}, {0.055f, 0.03f, 0.02f}, 0.012f);
        out.push_back(body("b001_hoodie", "Hoodie", smoothUnion(hood, pocket, 0.01f), [=](glm::vec3 p) {
            if (p.y > 0.0f)
                return skin;
            if (std::abs(p.x) < 0.012f && p.y > -0.14f && p.y < -0.04f && p.z > 0.05f)
                return rgb(0.98f, 0.98f, 0.98f); // the strings
            if (p.y < -0.2f && p.y > -0.28f && std::abs(p.x) < 0.06f && p.z > 0.07f)
                return dark;
            // These are the hands. They are centred 0.114 from the middle, while the trunk is at
            // most 0.097 wide to either side, so the limit of 0.1 keeps the trunk's own cloth from
            // turning into skin.
            if (p.y < -0.22f && std::abs(p.x) > 0.1f)
                return skin;
            return yellow;
        }));
    }
    {
        const glm::vec4 denim = rgb(0.33f, 0.5f, 0.8f), shirt = rgb(0.97f, 0.4f, 0.4f);
        const Field bib = roundBox({0, -0.2f, 0.068f}, {0.055f, 0.06f, 0.02f}, 0.015f);
        out.push_back(body("b002_overalls", "Overalls", bib, [=](glm::vec3 p) {
            if (p.y > 0.0f)
                return skin;
            // The hands must be ruled out before the denim test below, which takes everything
            // under -0.15 and would otherwise colour them too.
            if (p.y < -0.22f && std::abs(p.x) > 0.1f)
                return skin;
            // Taking the absolute value twice gives a band on both sides at once: the straps run
            // from 0.034 to 0.056 either side of the middle, and z above 0 keeps them off the
            // back.
            const bool strap = std::abs(std::abs(p.x) - 0.045f) < 0.011f && p.y > -0.16f && p.z > 0.0f;
            const bool button =
                glm::length(glm::vec2(std::abs(p.x) - 0.045f, p.y + 0.155f)) < 0.009f && p.z > 0.05f;
            // The button's circle, centred on the strap at y -0.155, lies over both strap and bib,
            // so it has to be tested before them.
            if (button)
                return rgb(1.0f, 0.85f, 0.3f);
            if (strap || p.y < -0.15f)
                return denim;
            return shirt;
        }));
    }
    {
        const glm::vec4 knit = rgb(0.55f, 0.78f, 0.62f), heart = rgb(0.98f, 0.45f, 0.55f);
        const Field collar = torus({0, -0.015f, 0}, 0.045f, 0.014f);
        out.push_back(body("b003_sweater", "Sweater", collar, [=](glm::vec3 p) {
            // The neck's side is 0.042 from the axis, outside the 0.04 tested here, so the knit
            // climbs the neck and skin begins only where its rounded top narrows, at about y
            // 0.028.
            if (p.y > 0.0f && glm::length(glm::vec2(p.x, p.z)) < 0.04f)
                return skin;
            if (p.y < -0.22f && std::abs(p.x) > 0.1f)
                return skin;
            // A heart on the chest.
            const glm::vec2 q((p.x) / 0.035f, (p.y + 0.17f) / 0.035f);
            // The heart curve is negative inside: at its centre q is 0 and h is -1, and its lower
            // tip lies at q.y = -1, which is y = -0.205. The power keeps its sign for a negative
            // base because the exponent is a whole number.
            const float h = std::pow(q.x * q.x + q.y * q.y - 1, 3.0f) - q.x * q.x * q.y * q.y * q.y;
            if (h < 0 && p.z > 0.04f)
                return heart;
            // Ribs are 0.006 wide and repeat every 0.02 across x. They show only at the hem, below
            // -0.3, and around the collar, above -0.045.
            const bool rib =
                std::fmod(std::abs(p.x) + 0.5f, 0.02f) < 0.006f && (p.y < -0.3f || p.y > -0.045f);
            // Scaling the whole vector would also lower its alpha; the added 0.15 brings an alpha
            // of 1 back to 0.85 + 0.15 = 1.
            return rib ? knit * 0.85f + glm::vec4(0, 0, 0, 0.15f) : knit;
        }));
    }
    return out;
}

namespace {

// Wraps one mesh as an item: a root named after the title with the mesh node as its first child.
// Callers reach that node as children[0] to turn it, so anything further must be added after it.
Item accessory(std::string key, std::string title, Mesh mesh, Material material) {
    Item item{.key = std::move(key), .title = std::move(title)};
    Node node = item.model.meshNode(item.title + "Mesh", std::move(mesh), std::move(material));
    item.model.root = Node{.name = item.title};
    item.model.root.add(std::move(node));
    return item;
}

} // namespace

// Hats are made for a head 0.1 across at the crown's top, with the socket at the top.
std::vector<Item> buildHats() {
    std::vector<Item> out;
    {
        const glm::vec4 red = rgb(0.9f, 0.3f, 0.35f), white = rgb(0.98f, 0.97f, 0.95f);
        // The cap is a shell, an ellipsoid with a smaller one taken out, cut off at y -0.04. Its
        // crown runs from the inner top at -0.05 + 0.075 = 0.025 to the outer top at -0.045 +
        // 0.085 = 0.04, so the wall there is 0.015 thick, less than two cells.
        const Field cap = intersect(subtract(ellipsoid({0, -0.045f, 0}, {0.108f, 0.085f, 0.105f}),
                                             ellipsoid({0, -0.05f, 0}, {0.095f, 0.075f, 0.094f})),
                                    halfSpace({0, -0.04f, 0}, {0, -1, 0}));
        const Field brim = torus({0, -0.038f, 0}, 0.098f, 0.014f);
        const Field hat = smoothUnion(cap, brim, 0.006f);
        Item item = accessory(
            "x001_beanie", "Beanie",
            meshed(hat, {-0.13f, -0.07f, -0.13f}, {0.13f, 0.06f, 0.13f}, 0.0085f,
                   [=](glm::vec3 p) {
                       // The brim's tube spans y -0.052 to -0.024, so a limit of -0.026 colours
                       // nearly all of it white and leaves the cap above red.
                       if (p.y < -0.026f)
                           return white;
                       // The angle runs from -pi to pi; adding 7 keeps it positive, as fmod would
                       // give negative remainders below zero and those would all pass as stripe. A
                       // period of 0.35 makes about 18 stripes round the cap.
                       return std::fmod(std::atan2(p.z, p.x) + 7, 0.35f) < 0.06f ? red * 0.85f : red;
                   }),
            plain("Knit", 0.9f));
        // A pompom that bounces on a bone of its own.
        Node pompom =
            item.model.meshNode("Pompom",
                                meshed(
                                    sphere({0, 0.018f, 0}, 0.024f), glm::vec3(-0.03f), glm::vec3(0.05f),
                                    0.0065f, [=](glm::vec3) { return white; }, 350),
                                plain("Knit", 0.95f));
        // The ball is modelled 0.018 above its node's origin, so turning the node swings it about
        // its foot instead of spinning it in place. Its lowest point comes to 0.032 + 0.018 -
        // 0.024 = 0.026, which sinks it 0.014 into the cap's top at 0.04.
        pompom.translation = {0, 0.032f, 0};
        pompom.components.push_back({"SwingBone", R"({"drag":15,"angelDrag":15,"affectChild":true})"});
        item.model.root.add(std::move(pompom));
        out.push_back(std::move(item));
    }
    {
        const Field cone = roundCone({0, -0.01f, 0}, {0, 0.13f, 0}, 0.05f, 0.004f);
        const Field ball = sphere({0, 0.135f, 0}, 0.014f);
        out.push_back(accessory(
            "x002_party_hat", "PartyHat",
            meshed(smoothUnion(cone, ball, 0.004f), {-0.07f, -0.07f, -0.07f}, {0.07f, 0.16f, 0.07f}, 0.0065f,
                   [](glm::vec3 p) {
                       // The ball's underside is at 0.135 - 0.014 = 0.121, so this limit takes in
                       // the whole ball and the very tip of the cone.
                       if (p.y > 0.12f)
                           return rgb(1.0f, 0.85f, 0.3f);
                       // Adding a little of the angle to the height makes the bands climb round
                       // the cone like a screw. The 1 keeps the sum positive for fmod, since the
                       // lowest points have a negative y and the angle's share can be -0.063.
                       return std::fmod(p.y + std::atan2(p.z, p.x) * 0.02f + 1, 0.03f) < 0.015f
                                  ? rgb(0.35f, 0.6f, 0.95f)
                                  : rgb(0.98f, 0.55f, 0.7f);
                   }),
            plain("Paper", 0.6f)));
        // The loader sets an accessory's own turn to none, so the tilt lives on the mesh below it.
        out.back().model.root.children[0].rotation = degreesAbout(-12, {0, 0, 1});
    }
    {
        const Field band = cylinder({0, 0.01f, 0}, 0.06f, 0.016f, 0.004f);
        const Field inner = cylinder({0, 0.02f, 0}, 0.052f, 0.03f, 0.002f);
        // A field that is 1 everywhere is outside at every point and has no surface, so it serves
        // as the empty shape that a loop can add to.
        Field points = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 5; ++k) {
            const float a = 2 * std::numbers::pi_v<float> * float(k) / 5;
            // Sine goes to x and cosine to z, so the first point stands at the front, straight
            // above the gem.
            const glm::vec3 at(0.056f * std::sin(a), 0.028f, 0.056f * std::cos(a));
            points = unite(points, roundCone(at, at + glm::vec3(0, 0.03f, 0), 0.013f, 0.004f));
            points = unite(points, sphere(at + glm::vec3(0, 0.034f, 0), 0.0065f));
        }
        // The hollow is taken out last because the points, 0.013 wide at the foot and centred at
        // radius 0.056, reach in to 0.043; wherever the hollow overlaps them in height they are
        // trimmed to the band's inner wall at 0.052.
        const Field crown = subtract(smoothUnion(band, points, 0.006f), inner);
        out.push_back(accessory("x003_crown", "Crown",
                                meshed(crown, {-0.08f, -0.02f, -0.08f}, {0.08f, 0.08f, 0.08f}, 0.0045f,
                                       [](glm::vec3 p) {
                                           // The gem is colour only, with no shape of its own. Its
                                           // centre lies just outside the band's front at radius
                                           // 0.06, so vertices within 0.008 of it turn red; a much
                                           // coarser cell could leave none there.
                                           const glm::vec3 gem(0, 0.01f, 0.061f);
                                           return glm::length(p - gem) < 0.008f ? rgb(0.9f, 0.2f, 0.35f)
                                                                                : rgb(1.0f, 0.8f, 0.3f);
                                       }),
                                Material{.name = "Gold", .metallic = 0.6f, .roughness = 0.3f}));
    }
    return out;
}

// Face accessories are made for eyes 0.045 from the middle, with the socket between the eyes' fronts.
std::vector<Item> buildFaceAccessories() {
    std::vector<Item> out;
    {
        Field frame = [](glm::vec3) { return 1.0f; };
        for (int s = 0; s < 2; ++s) {
            const float x = (s == 0 ? -1.0f : 1.0f) * 0.045f;
            // The torus lies flat, with its axis along y, so it is turned a quarter about x to
            // face forward. The pivot is the ring's own centre, which keeps it in front of the
            // eye.
            frame = unite(frame, rotated(torus({x, 0, 0.012f}, 0.033f, 0.0045f), {x, 0, 0.012f},
                                         degreesAbout(90, {1, 0, 0})));
        }
        // The rings reach from 0.045 - 0.033 = 0.012 to 0.045 + 0.033 = 0.078 either side of the
        // middle. The bridge ends at 0.013 and the side arms start at 0.078, so they meet the
        // rings; a change to ring size or eye spacing has to move these ends too.
        frame = unite(frame, capsule({-0.013f, 0.004f, 0.014f}, {0.013f, 0.004f, 0.014f}, 0.003f));
        frame = unite(frame, mirroredX(capsule({-0.078f, 0.004f, 0.01f}, {-0.1f, 0.008f, -0.06f}, 0.003f)));
        out.push_back(accessory("y001_glasses", "RoundGlasses",
                                meshed(frame, {-0.12f, -0.05f, -0.08f}, {0.12f, 0.05f, 0.03f}, 0.0031f,
                                       [](glm::vec3) { return rgb(0.22f, 0.16f, 0.14f); }),
                                plain("Frame", 0.35f)));
    }
    {
        // A flower clip at the side of the head, above the face's right eye.
        const glm::vec3 centre(0.075f, 0.055f, -0.02f);
        Field petals = sphere(centre + glm::vec3(0, 0, 0.006f), 0.011f);
        // The petals' centres lie 0.017 from the middle and each petal is 0.013 wide, so
        // neighbours overlap and the flower reaches 0.03, well within the box of 0.05 around it.
        for (int k = 0; k < 5; ++k) {
            const float a = 2 * std::numbers::pi_v<float> * float(k) / 5;
            const glm::vec3 at = centre + glm::vec3(0.017f * std::cos(a), 0.017f * std::sin(a), 0);
            petals = smoothUnion(petals, ellipsoid(at, {0.013f, 0.013f, 0.007f}), 0.003f);
        }
        const Field clip =
            smoothUnion(petals, capsule(centre, centre + glm::vec3(-0.005f, 0, -0.03f), 0.006f), 0.004f);
        Item item = accessory("y002_flower", "FlowerClip",
                              meshed(
                                  clip, centre - glm::vec3(0.05f), centre + glm::vec3(0.05f), 0.0032f,
                                  [=](glm::vec3 p) {
                                      // The middle sphere stands 0.006 forward with a radius of
                                      // 0.011, so none of it is more than 0.017 from the centre
                                      // and 0.019 covers it all. The test on z keeps the yellow
                                      // off the back and the stem.
                                      return glm::length(p - centre) < 0.019f && p.z > centre.z
                                                 ? rgb(1.0f, 0.85f, 0.3f)
                                                 : rgb(1.0f, 0.55f, 0.7f);
                                  },
                                  750),
                              plain("Petal", 0.6f));
        // The constructor takes w first, so this is the rotation that turns nothing.
        item.model.root.children[0].rotation = glm::quat(1, 0, 0, 0);
        out.push_back(std::move(item));
    }
    {
        // A star sticker on the face's left cheek.
        const glm::vec3 centre(-0.048f, -0.037f, -0.016f);
        // A five-pointed outline given as a radius that varies with the angle, cut to a slab in z.
        // The value is not a true distance, but its sign is right, negative inside, and that is
        // what places the surface.
        const Field star = [=](glm::vec3 p) {
            const glm::vec3 q = p - centre;
            const float a = std::atan2(q.y, q.x);
            const float r = glm::length(glm::vec2(q.x, q.y));
            // Taking a quarter turn off the angle points one tip straight up. The radius there is
            // 0.011 + 0.006 = 0.017 and falls to 0.005 in the notches, 36 degrees to either side.
            const float edge = 0.011f + 0.006f * std::cos(5 * (a - std::numbers::pi_v<float> / 2));
            // Subtracting 0.0015 swells the star a little, so its tips reach 0.0185 and its
            // half-thickness is 0.0105.
            return std::max(r - edge, std::abs(q.z) - 0.009f) - 0.0015f;
        };
        out.push_back(accessory("y003_star", "StarSticker",
                                meshed(
                                    star, centre - glm::vec3(0.03f), centre + glm::vec3(0.03f), 0.0024f,
                                    [](glm::vec3) { return rgb(1.0f, 0.82f, 0.25f); }, 450),
                                plain("Sticker", 0.4f)));
    }
    return out;
}

namespace {

// A dome behind and around the character, coloured from its ground up to its sky; seen from
// inside only.
Mesh backdrop(float radius, const std::function<glm::vec4(glm::vec3)>& colour) {
    // Vertices are laid out ring by ring from the top pole to the bottom, 15 rings of 36. At each
    // pole a whole ring falls on one point, which keeps the indexing regular at the cost of
    // triangles without area.
    Mesh mesh;
    constexpr int kRings = 14, kAround = 36;
    for (int r = 0; r <= kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const float polar = std::numbers::pi_v<float> * float(r) / kRings;
            const float around = 2 * std::numbers::pi_v<float> * float(k) / kAround;
            const glm::vec3 n(std::sin(polar) * std::cos(around), std::cos(polar),
                              std::sin(polar) * std::sin(around));
            mesh.positions.push_back(n * radius);
            mesh.normals.push_back(-n);
            // The function gets the unit direction, not the scaled position, so the limits a scene
            // uses on n.y run from -1 to 1 whatever the radius.
            mesh.colours.push_back(colour(n));
        }
    for (int r = 0; r < kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            // The remainder closes the ring: for r = 1 and k = 35, a is 71 and b goes back to 36,
            // not on to 72, which belongs to the next ring.
            const auto a = static_cast<std::uint32_t>(r * kAround + k),
                       b = static_cast<std::uint32_t>(r * kAround + (k + 1) % kAround);
            mesh.indices.insert(mesh.indices.end(), {a, b, b + kAround, a, b + kAround, a + kAround});
        }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& idx = mesh.indices;
        const glm::vec3 n = glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]],
                                       mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]);
        // A normal along the position points outwards, so two corners are swapped to make the
        // triangle face the middle, in line with the vertex normals. Triangles without area at the
        // poles give nearly zero, and their winding has no visible effect.
        if (glm::dot(n, mesh.positions[idx[i]]) > 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    return mesh;
}

// A flat disc at height y: one centre vertex, then 12 rings of 32, so vertex k of ring r has the
// index 1 + (r - 1) * 32 + k.
Mesh ground(float radius, float y, const std::function<glm::vec4(glm::vec3)>& colour) {
    Mesh mesh;
    // Rings crowd towards the middle, where a soft shadow grounds the character.
    constexpr int kRings = 12, kAround = 32;
    mesh.positions.emplace_back(0, y, 0);
    for (int r = 1; r <= kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const float t = float(r) / kRings;
            // Squaring t draws the rings inwards. With a radius of 6 the first ring lies at about
            // 0.04, the sixth at 1.5 and the last at 6.
            const float rr = radius * t * t, a = 2 * std::numbers::pi_v<float> * float(k) / kAround;
            mesh.positions.emplace_back(rr * std::cos(a), y, rr * std::sin(a));
        }
    for (const auto& p : mesh.positions) {
        mesh.normals.emplace_back(0, 1, 0);
        // Brightness is 0.65 at the centre, about 0.87 at a distance of 0.2 and practically full
        // by 0.4. The shadow is stored in vertex colours, so it needs the dense inner rings to
        // look smooth; the alpha is left alone.
        const float shade = 1 - 0.35f * std::exp(-(p.x * p.x + p.z * p.z) / 0.04f);
        glm::vec4 c = colour(p);
        mesh.colours.emplace_back(glm::vec3(c) * shade, c.a);
    }
    for (int k = 0; k < kAround; ++k)
        mesh.indices.insert(mesh.indices.end(), {0u, static_cast<std::uint32_t>(1 + (k + 1) % kAround),
                                                 static_cast<std::uint32_t>(1 + k)});
    for (int r = 1; r < kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const auto a = static_cast<std::uint32_t>(1 + (r - 1) * kAround + k);
            const auto b = static_cast<std::uint32_t>(1 + (r - 1) * kAround + (k + 1) % kAround);
            mesh.indices.insert(mesh.indices.end(), {a, b, b + kAround, a, b + kAround, a + kAround});
        }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& idx = mesh.indices;
        const glm::vec3 n = glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]],
                                       mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]);
        // The disc is flat, so a triangle's normal points straight up or down and its sign alone
        // tells whether the winding must be swapped to face up.
        if (n.y < 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    return mesh;
}

Item scene(std::string key, std::string title) {
    Item item{.key = std::move(key), .title = std::move(title)};
    item.model.root = Node{.name = item.title};
    return item;
}

// The ground lies 0.025 above the level where a body's mesh box ends, so the lowest edge of a body
// is sunk in it.
constexpr float kFloor = kBodyBottom + 0.025f;

} // namespace

// Scenes come out in the order they are pushed, which is not the order of the numbers in their
// keys: the ocean, 002, is first.
std::vector<Item> buildScenes() {
    std::vector<Item> out;
    {
        Item s = scene("bg_002_ocean", "Ocean");
        // The reference points into s, so every node must be added through it before s is moved
        // into the list.
        auto& m = s.model;
        m.root.add(m.meshNode("Water",
                              backdrop(6,
                                       [](glm::vec3 n) {
                                           return glm::mix(rgb(0.05f, 0.2f, 0.38f), rgb(0.35f, 0.75f, 0.9f),
                                                           smoothstep(-0.3f, 0.7f, n.y));
                                       }),
                              Material{.name = "Water", .roughness = 1, .unlit = true}));
        m.root.add(m.meshNode("Sand",
                              ground(6, kFloor,
                                     [](glm::vec3 p) {
                                         return glm::mix(rgb(0.96f, 0.86f, 0.62f), rgb(0.55f, 0.6f, 0.62f),
                                                         smoothstep(1.0f, 5.0f, glm::length(p)));
                                     }),
                              Material{.name = "Sand", .roughness = 1}));
        // The stalks, bubbles and rocks are gathered in one field and become one mesh, so the
        // colour function below has to tell them apart by position.
        Field props = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 6; ++k) {
            const float x = -1.4f + 0.56f * float(k) + 0.1f * std::sin(float(k) * 3.1f);
            const float z = 1.2f + 0.4f * std::cos(float(k) * 1.7f);
            for (int j = 0; j < 5; ++j) {
                // Each segment starts where the last one ended, since b for j equals a for j + 1,
                // so the stalk is unbroken while it sways. Its radius tapers from 0.035 to 0.015.
                const glm::vec3 a(x + 0.04f * std::sin(float(j)), kFloor + 0.14f * float(j), z);
                const glm::vec3 b(x + 0.04f * std::sin(float(j + 1)), kFloor + 0.14f * float(j + 1), z);
                props = unite(props, capsule(a, b, 0.035f - 0.005f * float(j)));
            }
        }
        for (int k = 0; k < 9; ++k) {
            // The fractional part of k * 0.618 scatters the heights without a random source, so
            // each build gives the same scene. For k = 1 it is 0.618 and y is 0.1 + 1.05 * 0.618,
            // about 0.75; for k = 2 it is 0.236 and y is about 0.35.
            const glm::vec3 at(-1.2f + 0.3f * float(k), 0.1f + 0.35f * std::fmod(float(k) * 0.618f, 1.0f) * 3,
                               1.0f + 0.1f * float(k % 3));
            props = unite(props, sphere(at, 0.025f + 0.01f * float(k % 3)));
        }
        props = unite(props, ellipsoid({-0.9f, kFloor, 1.4f}, {0.35f, 0.2f, 0.25f}));
        props = unite(props, ellipsoid({1.0f, kFloor, 1.6f}, {0.3f, 0.25f, 0.2f}));
        m.root.add(m.meshNode("Reef",
                              meshedProp(props, {-1.8f, kFloor - 0.01f, 0.7f}, {1.8f, 1.3f, 2.0f}, 0.03f,
                                         [](glm::vec3 p) {
                                             // Stalks end at 0.7 above the floor plus a radius of
                                             // 0.015, so nothing above 0.75 belongs to one and the
                                             // bubble colour cannot touch their tips.
                                             if (p.y > kFloor + 0.75f)
                                                 return rgb(0.85f, 0.95f, 1.0f);
                                             if (p.y < kFloor + 0.22f &&
                                                 std::abs(std::abs(p.x) - 0.95f) < 0.4f)
                                                 return rgb(0.95f, 0.55f, 0.5f);
                                             return rgb(0.3f, 0.75f, 0.5f);
                                         }),
                              Material{.name = "Reef", .roughness = 0.8f}));
        out.push_back(std::move(s));
    }
    {
        Item s = scene("bg_001_meadow", "Meadow");
        auto& m = s.model;
        m.root.add(m.meshNode("Sky",
                              backdrop(6,
                                       [](glm::vec3 n) {
                                           return glm::mix(rgb(0.75f, 0.9f, 0.98f), rgb(0.4f, 0.65f, 0.95f),
                                                           smoothstep(0.0f, 0.8f, n.y));
                                       }),
                              Material{.name = "Sky", .roughness = 1, .unlit = true}));
        m.root.add(m.meshNode("Grass",
                              ground(6, kFloor,
                                     [](glm::vec3 p) {
                                         return glm::mix(rgb(0.55f, 0.82f, 0.4f), rgb(0.4f, 0.68f, 0.35f),
                                                         smoothstep(0.5f, 4.0f, glm::length(p)));
                                     }),
                              Material{.name = "Grass", .roughness = 1}));
        // The hills are centred on the floor, so their lower halves are buried. Their mesh box
        // starts just 0.02 under the ground and spends nothing on what cannot be seen.
        Field hills = unite(ellipsoid({-1.8f, kFloor, 3.0f}, {1.6f, 0.7f, 0.8f}),
                            ellipsoid({1.6f, kFloor, 3.4f}, {1.9f, 0.9f, 0.8f}));
        Field clouds = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 c(-1.5f + 1.5f * float(k), 0.9f + 0.15f * float(k % 2), 2.6f);
            clouds =
                unite(clouds, smoothUnion(smoothUnion(sphere(c, 0.18f),
                                                      sphere(c + glm::vec3(0.2f, -0.04f, 0), 0.13f), 0.06f),
                                          sphere(c + glm::vec3(-0.2f, -0.05f, 0), 0.12f), 0.06f));
        }
        Field flowers = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 14; ++k) {
            // Steps of 2.4 radians, close to the golden angle, spread the flowers over both sides
            // without an obvious row, while z grows steadily from 0.5 to 1.54.
            const float a = float(k) * 2.4f;
            const glm::vec3 at(1.6f * std::sin(a) * (0.6f + 0.05f * float(k % 5)), kFloor + 0.03f,
                               0.5f + 0.08f * float(k));
            // Flowers near the middle are dropped to keep the space behind the character clear, so
            // fewer than 14 remain; the first, with a sine of 0, is one of those left out.
            if (std::abs(at.x) < 0.35f)
                continue;
            flowers = unite(flowers, sphere(at, 0.035f));
        }
        m.root.add(m.meshNode("Hills",
                              meshedProp(hills, {-3.5f, kFloor - 0.02f, 2.1f}, {3.6f, 0.6f, 4.3f}, 0.1f,
                                         [](glm::vec3) { return rgb(0.45f, 0.75f, 0.4f); }),
                              Material{.name = "Hills", .roughness = 1}));
        m.root.add(m.meshNode("Clouds",
                              meshedProp(clouds, {-2.0f, 0.6f, 2.3f}, {1.5f, 1.3f, 2.9f}, 0.035f,
                                         [](glm::vec3) { return rgb(1, 1, 1); }),
                              Material{.name = "Cloud", .emissive = glm::vec3(0.2f), .roughness = 1}));
        m.root.add(m.meshNode(
            "Flowers",
            meshedProp(flowers, {-1.8f, kFloor - 0.03f, 0.4f}, {1.8f, kFloor + 0.1f, 1.7f}, 0.02f,
                       [](glm::vec3 p) {
                           return std::fmod(std::abs(p.x) * 7, 1.0f) < 0.5f ? rgb(1.0f, 0.9f, 0.35f)
                                                                            : rgb(0.98f, 0.5f, 0.65f);
                       }),
            Material{.name = "Flower", .roughness = 0.8f}));
        out.push_back(std::move(s));
    }
    {
        Item s = scene("bg_003_space", "Space");
        auto& m = s.model;
        m.root.add(m.meshNode("Night",
                              backdrop(6,
                                       [](glm::vec3 n) {
                                           return glm::mix(rgb(0.12f, 0.08f, 0.25f), rgb(0.03f, 0.03f, 0.1f),
                                                           smoothstep(-0.2f, 0.8f, n.y));
                                       }),
                              Material{.name = "Night", .roughness = 1, .unlit = true}));
        Field stars = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 40; ++k) {
            // Angle and height advance by different irrational-looking steps, which scatters the
            // stars evenly and gives the same sky each time.
            const float a = float(k) * 2.399f, h = std::fmod(float(k) * 0.618f, 1.0f);
            const glm::vec3 at(2.6f * std::sin(a), -0.6f + 2.4f * h, 3.0f + 0.5f * std::cos(a));
            stars = unite(stars, sphere(at, 0.012f + 0.01f * float(k % 3)));
        }
        // The smallest stars are only 0.024 across, so a cell much coarser than 0.014 could miss
        // them.
        m.root.add(m.meshNode("Stars",
                              meshedProp(stars, {-2.8f, -0.7f, 2.4f}, {2.8f, 1.9f, 3.6f}, 0.014f,
                                         [](glm::vec3) { return rgb(1, 0.97f, 0.85f); }),
                              Material{.name = "Star", .emissive = glm::vec3(0.9f), .roughness = 1}));
        const Field planet = sphere({1.3f, 0.75f, 2.8f}, 0.4f);
        const Field ring = rotated(torus({1.3f, 0.75f, 2.8f}, 0.64f, 0.05f), {1.3f, 0.75f, 2.8f},
                                   degreesAbout(20, {0, 0, 1}));
        m.root.add(m.meshNode(
            "Planet",
            meshedProp(unite(planet, ring), {0.5f, 0.2f, 2.2f}, {2.1f, 1.3f, 3.4f}, 0.028f,
                       [](glm::vec3 p) {
                           // Planet and ring share one mesh and are told apart by distance from
                           // the centre. The planet's surface is at 0.4, while the ring comes no
                           // closer than 0.64 - 0.05 = 0.59, so a tolerance of 0.05 never catches
                           // it.
                           return std::abs(glm::length(p - glm::vec3(1.3f, 0.75f, 2.8f)) - 0.4f) < 0.05f
                                      ? (std::fmod(p.y * 10 + 5, 1.0f) < 0.5f ? rgb(0.95f, 0.6f, 0.45f)
                                                                              : rgb(0.98f, 0.75f, 0.5f))
                                      : rgb(0.8f, 0.75f, 0.95f);
                       }),
            Material{.name = "Planet", .emissive = glm::vec3(0.15f), .roughness = 0.9f}));
        m.root.add(m.meshNode("Moon",
                              ground(6, kFloor,
                                     [](glm::vec3 p) {
                                         return glm::mix(rgb(0.6f, 0.58f, 0.7f), rgb(0.25f, 0.22f, 0.35f),
                                                         smoothstep(1.0f, 5.0f, glm::length(p)));
                                     }),
                              Material{.name = "Moon", .roughness = 1}));
        out.push_back(std::move(s));
    }
    {
        Item s = scene("bg_004_sweets", "SweetShop");
        auto& m = s.model;
        m.root.add(m.meshNode("Walls",
                              backdrop(6,
                                       [](glm::vec3 n) {
                                           const bool stripe =
                                               std::fmod(std::atan2(n.z, n.x) * 12 + 40, 2.0f) < 1;
                                           return stripe ? rgb(1.0f, 0.82f, 0.88f) : rgb(1.0f, 0.92f, 0.94f);
                                       }),
                              Material{.name = "Wallpaper", .roughness = 1, .unlit = true}));
        m.root.add(m.meshNode("Floor",
                              ground(6, kFloor,
                                     [](glm::vec3 p) {
                                         return glm::mix(rgb(0.98f, 0.9f, 0.86f), rgb(0.82f, 0.62f, 0.58f),
                                                         smoothstep(0.5f, 5.0f, glm::length(p)));
                                     }),
                              Material{.name = "Tiles", .roughness = 0.6f}));
        Field sweets = [](glm::vec3) { return 1.0f; };
        for (int k = 0; k < 2; ++k) {
            const float x = k == 0 ? -0.9f : 0.95f;
            sweets = unite(sweets, capsule({x, kFloor, 1.5f}, {x, kFloor + 0.9f, 1.5f}, 0.025f));
            sweets = unite(sweets, rotated(torus({x, kFloor + 0.95f, 1.5f}, 0.16f, 0.07f),
                                           {x, kFloor + 0.95f, 1.5f}, degreesAbout(90, {1, 0, 0})));
        }
        sweets = unite(sweets, smoothUnion(cylinder({0.0f, kFloor + 0.12f, 2.2f}, 0.35f, 0.12f, 0.04f),
                                           sphere({0.0f, kFloor + 0.3f, 2.2f}, 0.06f), 0.02f));
        m.root.add(m.meshNode(
            "Sweets",
            meshedProp(sweets, {-1.2f, kFloor - 0.02f, 1.2f}, {1.25f, kFloor + 1.15f, 2.6f}, 0.028f,
                       [](glm::vec3 p) {
                           // Depth separates the parts: the rings on sticks stand around z 1.5,
                           // the disc with its ball around z 2.2. The ball has to be tested first,
                           // since the next test takes whatever lies beyond z 1.9.
                           if (p.y > kFloor + 0.27f && p.z > 2.0f)
                               return rgb(0.9f, 0.15f, 0.25f);
                           if (p.z > 1.9f)
                               return rgb(0.98f, 0.88f, 0.8f);
                           if (p.y < kFloor + 0.85f)
                               return rgb(0.98f, 0.98f, 0.98f);
                           return std::fmod(std::atan2(p.y - kFloor - 0.95f, p.x) * 3 + 20, 2.0f) < 1
                                      ? rgb(0.45f, 0.75f, 0.98f)
                                      : rgb(0.98f, 0.55f, 0.7f);
                       }),
            Material{.name = "Candy", .roughness = 0.3f}));
        out.push_back(std::move(s));
    }
    return out;
}

namespace {

// Paints one flat colour whose alpha comes from a function of the texture coordinate. The alpha is
// clamped, but the colour is not, so its parts must lie between 0 and 1 to fit a byte.
Image overlay(const std::function<float(glm::vec2)>& alpha, glm::vec3 colour) {
    Image image{.width = 128, .height = 128};
    image.rgba.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Sampling at pixel centres keeps the pattern symmetrical: the first pixel is at 0.5 /
            // 128 and the last at 127.5 / 128.
            const glm::vec2 uv((float(x) + 0.5f) / 128, (float(y) + 0.5f) / 128);
            // The outermost pixels are fully clear, so where sampling is clamped to the edge
            // nothing is smeared beyond the image. The blush needs this, as it still has an alpha
            // of about 0.05 at the left and right edges.
            const bool border = x == 0 || y == 0 || x == 127 || y == 127;
            const float a = border ? 0 : std::clamp(alpha(uv), 0.0f, 1.0f);
            auto* p = &image.rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
            // The colour is written even where alpha is 0, so filtering between clear and painted
            // pixels does not pull in a dark fringe.
            p[0] = static_cast<std::uint8_t>(colour.r * 255);
            p[1] = static_cast<std::uint8_t>(colour.g * 255);
            p[2] = static_cast<std::uint8_t>(colour.b * 255);
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    return image;
}

} // namespace

// A tone takes the skin's place and multiplies the colours painted on it, so it is a light tint that
// warms or cools every character rather than a colour of its own.
std::vector<MakeUp> buildMakeUp() {
    std::vector<MakeUp> out;
    // The flag is false for the two tones, which only set a base colour and surface values, and
    // true for the two overlays, whose materials blend a texture.
    out.push_back({"m001_lavender", "Lavender", false,
                   Material{.name = "Lavender",
                            .baseColour = {0.84f, 0.8f, 1.0f, 1},
                            .metallic = 0.15f,
                            .roughness = 0.3f}});
    out.push_back({"m002_sunny", "Sunny", false,
                   Material{.name = "Sunny", .baseColour = {1.0f, 0.9f, 0.66f, 1}, .roughness = 0.55f}});
    const auto cheeks = [](glm::vec2 uv) {
        float a = 0;
        for (float cx : {0.2f, 0.8f}) {
            // Dividing by the two half-widths turns the ellipse into a unit circle. Alpha is 0.85
            // at the centre and falls to 0.85 * exp(-1.2), about 0.26, at a distance of 1.
            const glm::vec2 d = (uv - glm::vec2(cx, 0.62f)) / glm::vec2(0.13f, 0.09f);
            // The larger of the two cheeks is kept, not their sum, so the alpha cannot rise above
            // 0.85.
            a = std::max(a, 0.85f * std::exp(-glm::dot(d, d) * 1.2f));
        }
        return a;
    };
    out.push_back({"m003_blush", "Blush", true,
                   Material{.name = "Blush",
                            .roughness = 0.7f,
                            .blend = true,
                            .texture = overlay(cheeks, {0.98f, 0.42f, 0.52f})}});
    const auto freckles = [](glm::vec2 uv) {
        float a = 0;
        for (float cx : {0.2f, 0.8f})
            for (int k = 0; k < 7; ++k) {
                // Different steps for the cosine and the sine scatter the spots instead of setting
                // them on a ring. They depend on k alone, so both cheeks carry the same pattern,
                // shifted and not mirrored.
                const glm::vec2 at(cx + 0.07f * std::cos(float(k) * 2.3f),
                                   0.58f + 0.05f * std::sin(float(k) * 1.7f));
                // A radius of 0.012 is about 1.5 pixels of the 128, so a spot is some three pixels
                // wide with a hard edge; a much smaller radius could fall between pixel centres
                // and vanish.
                if (glm::length(uv - at) < 0.012f)
                    a = 0.85f;
            }
        return a;
    };
    out.push_back({"m004_freckles", "Freckles", true,
                   Material{.name = "Freckles",
                            .roughness = 0.7f,
                            .blend = true,
                            .texture = overlay(freckles, {0.62f, 0.36f, 0.24f})}});
    return out;
}

} // namespace pelmora::catalogue
