/*
 * Builds a cartoon face from a FaceSpec: a head skin with a carved mouth, lids and brows, plus
 * separate eyeball, teeth and tongue meshes. buildFace first casts rays onto the uncarved head to
 * place a MouthFrame, and the carving, the teeth, the tongue and the mouth shapes are all measured
 * from it. While the skin is put together, one Tag is stored for each vertex in the same order,
 * and the blend shape loop reads it to choose the mouth, lid or brow rule. Shapes are picked by
 * comparing name strings, so the list in faceShapeNames and the prefixes and suffixes tested here
 * must stay in step. Teeth and tongue run through the same mouthShape as the skin, which keeps
 * them moving with the lips.
 */
#include "model/face.h"

#include <cmath>
#include <numbers>

#include "geometry/surface_mesher.h"

namespace pelmora::catalogue {
namespace {

using field::smoothstep;

constexpr float kDegree = std::numbers::pi_v<float> / 180;

// Decides which rule moves a skin vertex: Head follows mouthShape, the lids follow lidTurn, and
// Brow has its own offsets in buildFace.
enum class Part : std::uint8_t { Head, UpperLid, LowerLid, Brow };

// Kept in a vector that runs parallel to the skin's vertices. Side 0 lies at negative x
// throughout, and shape names ending in L belong to it.
struct Tag {
    Part part = Part::Head;
    int side = 0;    // 0 the face's left, 1 its right
    float along = 0; // brows: 0 at the inner end, 1 at the outer one
};

// A Gaussian weight: 1 at the centre, about 0.37 at one radius and 0.02 at two. It fades without
// reaching a hard edge, so neighbouring vertices move smoothly together.
float bump(glm::vec3 p, glm::vec3 centre, float radius) {
    const glm::vec3 d = (p - centre) / radius;
    return std::exp(-glm::dot(d, d));
}

// A positive angle carries points in front of the pivot (larger z) downwards. The jaw and the lids
// both rely on this sign.
glm::vec3 rotateAboutX(glm::vec3 p, glm::vec3 pivot, float degrees) {
    return pivot + glm::angleAxis(degrees * kDegree, glm::vec3(1, 0, 0)) * (p - pivot);
}

// The mouth's landmarks, from which every mouth shape is measured.
struct MouthFrame {
    glm::vec3 centre;
    float w; // half width
    float smile;
    float gap;
    glm::vec3 hinge;
    std::array<glm::vec3, 2> corners;
    std::array<glm::vec3, 2> cheeks;
    float bottom; // lowest y of the head, which stays where it is
    // The share of their lift that the shapes raising the corners keep: a wide mouth close under the
    // eyes would otherwise push its corners into them.
    float rise = 1;

    // A parabola through the mouth's centre that has risen by `smile` at x = ±w. The clamp stops
    // it climbing past 1.3 half widths, where it stays at 1.69 times `smile`, so points far out on
    // the head do not see a huge mouth height.
    float line(float x) const {
        const float t = std::clamp(x / w, -1.3f, 1.3f);
        return centre.y + smile * t * t;
    }
    float aboveLine(glm::vec3 p) const { return p.y - line(p.x); }
    // 1 below the mouth line and 0 above it, changing over within the height of the gap. The gap
    // has to be greater than zero, or both edges of the step coincide.
    float lower(glm::vec3 p) const { return 1 - smoothstep(-0.5f * gap, 0.5f * gap, aboveLine(p)); }
    float upper(glm::vec3 p) const { return 1 - lower(p); }
    // 0 at the hinge's depth and behind, rising to 1 at 60% of the way forward to the lips, so
    // that the back of the head keeps still under mouth shapes.
    float front(glm::vec3 p) const { return smoothstep(hinge.z, hinge.z + 0.6f * (centre.z - hinge.z), p.z); }
    // How strongly a point follows the jaw. The fourth power makes the weight nearly flat across
    // the mouth and then drop off: about 0.95 at x = w, but 0.37 at 2.1 w. keepBottom brings it to
    // 0 at the lowest y, so that the head's lower end stays put while the chin moves.
    float jaw(glm::vec3 p) const {
        const float sideways = p.x / (2.1f * w);
        const float keepBottom = smoothstep(bottom, bottom + 0.3f * (centre.y - bottom), p.y);
        return lower(p) * std::exp(-sideways * sideways * sideways * sideways) * front(p) * keepBottom;
    }
    float region(glm::vec3 p, float scale) const { return bump(p, centre, scale * w) * front(p); }
};

// Finds the front of the head at (x, y) by looking back along z from z = 1. The head has to lie
// behind that plane for the ray to start outside it.
glm::vec3 surfaceAlongZ(const Field& head, float x, float y) {
    return field::castRay(head, glm::vec3(x, y, 1), glm::vec3(0, 0, -1), 2);
}

// Each vertex turns about the hinge by its own share of 27 degrees, so the chin swings fully and
// the skin around it stretches. Points with no weight are returned untouched, free of rounding
// from the rotation.
glm::vec3 jawOpen(const MouthFrame& m, glm::vec3 p) {
    const float weight = m.jaw(p);
    return weight > 0 ? rotateAboutX(p, m.hinge, 27 * weight) : p;
}

// The position of a head, teeth or tongue vertex under one mouth shape.
glm::vec3 mouthShape(const std::string& name, const MouthFrame& m, glm::vec3 p) {
    // The offsets below are multiples of the half width, so one set of numbers serves mouths of
    // any size.
    const float w = m.w;
    // Whatever is not 'L' counts as side 1, so this may only be used for names that end in _L or
    // _R.
    const auto sideOf = [&](char side) { return side == 'L' ? 0 : 1; };
    const auto outward = [](int side) { return side == 0 ? -1.0f : 1.0f; };
    if (name == "jawOpen")
        return jawOpen(m, p);
    // The reverse of jawOpen's offset, limited to the lower lip, so that adding both at full
    // weight lifts the lip back while the chin stays down. Just under the line nearly the whole
    // drop is undone; at 0.45 w below it the factor is 0.37, and 63% of the drop remains.
    if (name == "mouthClose") {
        const float lip = m.lower(p) * std::exp(-std::pow(m.aboveLine(p) / (0.45f * w), 2.0f));
        return p + (p - jawOpen(m, p)) * lip;
    }
    if (name == "jawLeft" || name == "jawRight")
        return p + glm::vec3(name == "jawLeft" ? -0.28f * w : 0.28f * w, 0, 0) * m.jaw(p);
    if (name == "jawFwd")
        return p + glm::vec3(0, 0, 0.25f * w) * m.jaw(p);
    const char side = name.back();
    // Pulls the corner outwards, up and back, then lifts the cheek above it. Only the upward parts
    // are scaled by `rise`, which lets buildFace limit the height without narrowing the smile.
    if (name.starts_with("smile_")) {
        const int s = sideOf(side);
        const float g = bump(p, m.corners[s], 0.7f * w) * m.front(p);
        return p + glm::vec3(outward(s) * 0.2f * w, 0.58f * w * m.rise, -0.14f * w) * g +
               glm::vec3(0, 0.14f * w * m.rise, 0.04f * w) * bump(p, m.cheeks[s], 0.9f * w);
    }
    if (name.starts_with("frown_")) {
        const int s = sideOf(side);
        return p + glm::vec3(outward(s) * 0.06f * w, -0.52f * w, 0) * bump(p, m.corners[s], 0.7f * w) *
                       m.front(p);
    }
    if (name.starts_with("stretch_")) {
        const int s = sideOf(side);
        return p + glm::vec3(outward(s) * 0.36f * w, -0.1f * w, -0.06f * w) *
                       bump(p, m.corners[s], 0.75f * w) * m.front(p);
    }
    if (name == "mouthLeft" || name == "mouthRight")
        return p + glm::vec3(name == "mouthLeft" ? -0.42f * w : 0.42f * w, 0, -0.04f * w) * m.region(p, 1.3f);
    if (name == "mouthUp")
        return p + glm::vec3(0, 0.28f * w * m.rise, 0) * m.region(p, 1.2f);
    // Both draw the lips towards the middle in proportion to their distance from it and push them
    // forward. They differ in height: funnel parts the lips, moving points above the line up and
    // the others down, while pucker squeezes them towards the line.
    if (name == "pucker" || name == "funnel") {
        const bool funnel = name == "funnel";
        const float g = m.region(p, 1.15f);
        glm::vec3 move(-(p.x - m.centre.x) * (funnel ? 0.38f : 0.52f), 0, (funnel ? 0.32f : 0.4f) * w);
        if (funnel)
            move.y = (m.aboveLine(p) > 0 ? 1.0f : -1.0f) * 0.2f * w * bump(p, m.centre, 0.75f * w);
        else
            move.y = -m.aboveLine(p) * 0.35f * bump(p, m.centre, 0.6f * w);
        return p + move * g;
    }
    // The factor upper() holds the lower lip still even where the bump around the upper lip
    // reaches over it; lowerDown_ below uses lower() in the same way.
    if (name.starts_with("upperUp_")) {
        const int s = sideOf(side);
        const glm::vec3 at = m.centre + glm::vec3(outward(s) * 0.45f * w, 0.1f * w, 0);
        return p + glm::vec3(0, 0.25f * w, 0.02f * w) * m.upper(p) * bump(p, at, 0.6f * w) * m.front(p);
    }
    if (name.starts_with("lowerDown_")) {
        const int s = sideOf(side);
        const glm::vec3 at = m.centre + glm::vec3(outward(s) * 0.45f * w, -0.15f * w, 0);
        return p + glm::vec3(0, -0.3f * w, 0.02f * w) * m.lower(p) * bump(p, at, 0.6f * w) * m.front(p);
    }
    // One shape for both cheeks. The two bumps are summed before the front weight is applied, and
    // each cheek moves outwards, forwards and slightly up.
    if (name == "puff") {
        glm::vec3 move(0);
        for (int s = 0; s < 2; ++s) {
            const glm::vec3 out = glm::normalize(glm::vec3(outward(s), 0.1f, 0.5f));
            move += out * 0.24f * w * bump(p, m.cheeks[s], 0.95f * w);
        }
        return p + move * m.front(p);
    }
    if (name.starts_with("sneer_")) {
        const int s = sideOf(side);
        const glm::vec3 at = m.centre + glm::vec3(outward(s) * 0.5f * w, 0.8f * w, 0);
        return p + glm::vec3(0, 0.2f * w, -0.03f * w) * bump(p, at, 0.5f * w) * m.front(p);
    }
    // A name that no branch knows leaves the point where it was, and buildFace then adds no morph
    // for it.
    return p;
}

// Works by exclusion: a new name counts as a mouth shape unless it starts with one of these
// prefixes. A new lid or brow shape therefore needs its prefix here.
bool isMouthShape(const std::string& name) {
    return !(name.starts_with("blink_") || name.starts_with("wide_") || name.starts_with("squint_") ||
             name.starts_with("brow"));
}

// The lid angles of one eye under a shape: how far the upper (positive: down) and lower lid turn.
glm::vec2 lidTurn(const std::string& name, int side, const EyeSpec& eyes) {
    // Names without a side, such as jawOpen, end in neither letter and so turn no lid.
    const char want = side == 0 ? 'L' : 'R';
    if (name.back() != want)
        return glm::vec2(0);
    // The lids meet 30% of the way up from the lower edge to the upper one, so the upper lid does
    // most of the closing. With edges at 40 and -30 degrees they meet at -9: the upper lid turns
    // 52 down to -12, the lower 21 up to -9, and the extra 3 degrees overlap so that no slit stays
    // open.
    const float meet = eyes.lowerLid + 0.3f * (eyes.upperLid - eyes.lowerLid);
    if (name.starts_with("blink_"))
        return {eyes.upperLid - meet + 3, -(meet - eyes.lowerLid)};
    if (name.starts_with("wide_"))
        return {-14, 4};
    if (name.starts_with("squint_"))
        return {7, -16};
    return glm::vec2(0);
}

// A cap of the sphere about `centre`, spanning from the edge at `edgeAngle` (degrees above the
// eye's axis) through `span` degrees, upwards (upper lid) or downwards.
Mesh lid(glm::vec3 centre, float radius, float thickness, float edgeAngle, float span, bool upper,
         const std::function<glm::vec4(glm::vec3)>& colour, glm::vec4 edgeColour) {
    // The grid has 14 columns and 10 rows: nine on the outer surface and one for the rim.
    constexpr int kAcross = 13, kAlong = 8;
    Mesh mesh;
    const float direction = upper ? 1.0f : -1.0f;
    // A point on a sphere about the eye: `across` turns sideways and `angle` tilts up from the
    // forward axis, so (0, 0) is straight ahead.
    const auto at = [&](float across, float angle, float r) {
        const float a = across * kDegree, f = angle * kDegree;
        return centre + r * glm::vec3(std::sin(a), std::cos(a) * std::sin(f), std::cos(a) * std::cos(f));
    };
    // Rows 0..kAlong run over the outer surface from the edge; row kAlong + 1 is the inside of the rim.
    for (int row = 0; row <= kAlong + 1; ++row)
        for (int column = 0; column <= kAcross; ++column) {
            // Stops 6 degrees short of the quarter turn on either side, where the columns would
            // all run together at the sphere's poles.
            const float across = -84 + 168 * float(column) / kAcross;
            const bool rim = row == kAlong + 1;
            // The rim lies 1 degree inside the lid from its edge and closer to the eye by
            // `thickness`, which gives the lid a visible thickness.
            const float angle =
                rim ? edgeAngle + direction * 1.0f : edgeAngle + direction * span * float(row) / kAlong;
            // Past the part that shows, the cap sinks into the eyeball so that it never pokes out of the
            // head.
            const float sink = 1 - 0.14f * std::pow(float(std::min(row, kAlong)) / kAlong, 2.0f);
            const glm::vec3 p =
                at(across, angle, rim ? radius - thickness : radius * (row == kAlong + 1 ? 1 : sink));
            mesh.positions.push_back(p);
            // The rim's normal is turned 90 degrees from the lid towards the opening: downwards
            // for the upper lid, upwards for the lower one. Elsewhere the normal points straight
            // out from the eye.
            mesh.normals.push_back(rim ? glm::normalize(at(across, angle - direction * 90, 1) - centre)
                                       : glm::normalize(p - centre));
            const glm::vec4 skin = colour(p);
            // Lashes are only vertex colour: full on the upper lid's edge and rim, 45% on the next
            // row, none further up. The lower lid gets none.
            const float lash = upper ? (row == 0 || rim ? 1.0f : row == 1 ? 0.45f : 0.0f) : 0.0f;
            mesh.colours.push_back(glm::mix(skin, edgeColour, lash));
        }
    const auto index = [&](int row, int column) {
        return static_cast<std::uint32_t>(row * (kAcross + 1) + column);
    };
    for (int row = 0; row < kAlong; ++row)
        for (int column = 0; column < kAcross; ++column)
            mesh.indices.insert(mesh.indices.end(),
                                {index(row, column), index(row + 1, column), index(row + 1, column + 1),
                                 index(row, column), index(row + 1, column + 1), index(row, column + 1)});
    // Joins the rim to the edge. The rim is stored as the last row although it borders row 0, so
    // the loop above cannot make these quads.
    for (int column = 0; column < kAcross; ++column)
        mesh.indices.insert(mesh.indices.end(),
                            {index(kAlong + 1, column), index(0, column), index(0, column + 1),
                             index(kAlong + 1, column), index(0, column + 1), index(kAlong + 1, column + 1)});
    // Turn every triangle to face the way its vertices' normals point.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& idx = mesh.indices;
        const glm::vec3 n = glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]],
                                       mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]);
        // Upper and lower lids grow in opposite directions from their edges, so one index order
        // cannot suit both; comparing with the normals settles it for each triangle.
        if (glm::dot(n, mesh.normals[idx[i]] + mesh.normals[idx[i + 1]] + mesh.normals[idx[i + 2]]) < 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    return mesh;
}

// Built about the origin, so that one mesh can serve both eyes; their positions are kept apart in
// Face::eyeCentres.
Mesh eyeball(const EyeSpec& eyes) {
    // Ring angles in degrees from the forward axis. Colour is stored per vertex and blends across
    // triangles, so pairs of rings closely straddle the pupil's and the iris's edges to keep those
    // borders sharp.
    std::vector<float> rings{0,
                             eyes.pupilAngle * 0.5f,
                             eyes.pupilAngle - 1,
                             eyes.pupilAngle + 1,
                             (eyes.pupilAngle + eyes.irisAngle) * 0.5f,
                             eyes.irisAngle - 1.5f,
                             eyes.irisAngle + 1.5f};
    // Coarser rings cover the white, stopping short of the back pole, which is added on its own.
    // With an iris of 40 degrees they fall at 58, 82, 106, 130, 154 and 178.
    for (int ring = 0; eyes.irisAngle + 18 + 24.0f * static_cast<float>(ring) < 179; ++ring)
        rings.push_back(eyes.irisAngle + 18 + 24.0f * static_cast<float>(ring));
    rings.push_back(180);
    constexpr int kAround = 20;
    Mesh mesh;
    const glm::vec4 white(0.98f, 0.98f, 0.97f, 1), pupil(0.04f, 0.04f, 0.06f, 1);
    for (float ring : rings)
        for (int k = 0; k < kAround; ++k) {
            const float polar = ring * kDegree, around = 2 * std::numbers::pi_v<float> * float(k) / kAround;
            const glm::vec3 n(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                              std::cos(polar));
            mesh.positions.push_back(n * eyes.radius);
            mesh.normals.push_back(n);
            const float angle = ring;
            glm::vec4 c = white;
            if (angle < eyes.pupilAngle)
                c = pupil;
            else if (angle < eyes.irisAngle) {
                // Runs from dark towards the top of the iris to light towards the bottom, as if
                // light from above were gathering in it.
                const float lighter = 0.5f + 0.5f * (-n.y);
                // Scaling the iris colour also scales its alpha, which is why alpha is set back to
                // 1 afterwards.
                c = glm::mix(eyes.iris * 0.7f, glm::min(eyes.iris * 1.35f, glm::vec4(1)), lighter);
                c.a = 1;
            }
            mesh.colours.push_back(c);
        }
    // The modulo joins the last column to the first, so the seam shares its vertices.
    const auto index = [&](std::size_t r, int k) {
        return static_cast<std::uint32_t>(r * kAround + (k % kAround));
    };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int k = 0; k < kAround; ++k)
            mesh.indices.insert(mesh.indices.end(), {index(r, k), index(r + 1, k + 1), index(r + 1, k),
                                                     index(r, k), index(r, k + 1), index(r + 1, k + 1)});
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& idx = mesh.indices;
        const glm::vec3 n = glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]],
                                       mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]);
        // The ball is centred on the origin, so a triangle's positions also give its outward
        // direction. This has to run before the glints are appended, since they are centred
        // elsewhere and the test would turn some of their triangles inwards.
        if (glm::dot(n, mesh.positions[idx[i]] + mesh.positions[idx[i + 1]] + mesh.positions[idx[i + 2]]) < 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    // Two glints, which make the eye look wet and alive.
    for (auto [direction, size] :
         {std::pair{glm::vec3(-0.42f, 0.42f, 0.8f), 0.24f}, std::pair{glm::vec3(0.3f, -0.3f, 0.9f), 0.09f}}) {
        // Sunk far enough that a closed lid still covers it.
        const glm::vec3 at = glm::normalize(direction) * eyes.radius * (1.0f - 0.7f * size);
        // The larger glint is centred at 0.832 of the eye's radius and reaches 1.072; the smaller
        // reaches 1.027. Both stay below the 1.09 and 1.06 radii that buildFace gives the edges of
        // the upper and lower lid.
        Mesh glint =
            meshField(field::sphere(at, eyes.radius * size), at - glm::vec3(eyes.radius * size * 1.5f),
                      at + glm::vec3(eyes.radius * size * 1.5f),
                      {.cellSize = eyes.radius * size * 0.45f, .relaxations = 2, .targetTriangles = 40});
        glint.paint(glm::vec4(1.0f, 1.0f, 1.0f, 1));
        mesh.append(glint);
    }
    return mesh;
}

// A tapering tube laid along the head's surface. `along` receives one value for each vertex, end
// tips included, and the caller turns these into tags, so every vertex added here needs a matching
// entry.
Mesh brow(const BrowSpec& shape, const Field& head, glm::vec3 eye, float eyeRadius, int side,
          std::vector<float>& along) {
    constexpr int kSegments = 10, kAround = 7;
    const float outward = side == 0 ? -1.0f : 1.0f;
    Mesh mesh;
    std::vector<glm::vec3> spine;
    for (int s = 0; s <= kSegments; ++s) {
        const float t = float(s) / kSegments; // 0 inner, 1 outer
        // The brow is set slightly outwards over the eye: 45% of its length on the inner side, 55%
        // on the outer.
        const float x = eye.x + outward * (t - 0.45f) * shape.length;
        // A parabola peaking near the middle, less a slope that drops the outer end. The height is
        // 0 at the inner end, 0.925 of `arch` halfway and -0.15 of it at the outer end.
        const float arch = shape.arch * (1 - std::pow(2 * t - 1, 2.0f)) - 0.15f * shape.arch * t;
        const float y = eye.y + eyeRadius + shape.lift + arch;
        // The spine stands only 0.15 of the thickness in front of the skin, less than the tube's
        // radius, so the brow is partly sunk into the head and shows no gap beneath it.
        spine.push_back(surfaceAlongZ(head, x, y) + glm::vec3(0, 0, shape.thickness * 0.15f));
    }
    for (int s = 0; s <= kSegments; ++s) {
        const float t = float(s) / kSegments;
        // Direction from the neighbours on both sides; the clamped indices make it one-sided at
        // the two ends.
        const glm::vec3 forward =
            glm::normalize(spine[std::min(s + 1, kSegments)] - spine[std::max(s - 1, 0)]);
        const glm::vec3 out = glm::normalize(field::gradient(head, spine[s]));
        const glm::vec3 up = glm::normalize(glm::cross(out, forward));
        // Thickest a little before the middle; the inner end keeps about 75% of that radius and
        // the outer about 69%.
        const float radius = shape.thickness * 0.5f *
                             (0.55f + 0.45f * std::sin(std::numbers::pi_v<float> * (0.15f + 0.75f * t)));
        for (int k = 0; k < kAround; ++k) {
            const float a = 2 * std::numbers::pi_v<float> * float(k) / kAround;
            const glm::vec3 n = std::cos(a) * out + std::sin(a) * up;
            mesh.positions.push_back(spine[s] + n * radius * glm::vec3(1, 1.0f, 1));
            mesh.normals.push_back(n);
            along.push_back(t);
        }
    }
    for (int s = 0; s < kSegments; ++s)
        for (int k = 0; k < kAround; ++k) {
            const auto a = static_cast<std::uint32_t>(s * kAround + k);
            const auto b = static_cast<std::uint32_t>(s * kAround + (k + 1) % kAround);
            mesh.indices.insert(mesh.indices.end(), {a, a + kAround, b + kAround, a, b + kAround, b});
        }
    // Close both ends with a fan about an extra vertex.
    for (int end = 0; end < 2; ++end) {
        const int s = end == 0 ? 0 : kSegments;
        // The tip lies 0.4 of a segment beyond the end ring, which rounds the end off instead of
        // cutting it flat.
        const glm::vec3 tip = spine[s] + (spine[s] - spine[end == 0 ? 1 : kSegments - 1]) * 0.4f;
        const auto centre = static_cast<std::uint32_t>(mesh.positions.size());
        mesh.positions.push_back(tip);
        mesh.normals.push_back(glm::normalize(spine[s] - spine[end == 0 ? 1 : kSegments - 1]));
        along.push_back(float(s) / kSegments);
        for (int k = 0; k < kAround; ++k)
            mesh.indices.insert(mesh.indices.end(),
                                {centre, static_cast<std::uint32_t>(s * kAround + k),
                                 static_cast<std::uint32_t>(s * kAround + (k + 1) % kAround)});
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& idx = mesh.indices;
        const glm::vec3 n = glm::cross(mesh.positions[idx[i + 1]] - mesh.positions[idx[i]],
                                       mesh.positions[idx[i + 2]] - mesh.positions[idx[i]]);
        // Both end fans use the same index order but face opposite ways, so one of them has to be
        // turned.
        if (glm::dot(n, mesh.normals[idx[i]] + mesh.normals[idx[i + 1]] + mesh.normals[idx[i + 2]]) < 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    mesh.paint(shape.colour);
    return mesh;
}

// Where the make-up pictures land: cheeks at u 0.2 and 0.8, v 0.62; the eyes' height at v 0.38.
glm::vec2 makeUpUv(glm::vec3 p, glm::vec3 normal, const MouthFrame& m, float eyeHeight) {
    // The cheek at positive x; its mirror image gets u 0.2 from the same formula. The cheek's
    // height must differ from the eyes', as their difference is the divisor for v.
    const glm::vec3 cheek = m.cheeks[1];
    glm::vec2 uv(0.5f + 0.3f * p.x / cheek.x, 0.62f - 0.24f * (p.y - cheek.y) / (eyeHeight - cheek.y));
    // Where the surface turns away from the front, the coordinates are spread from the picture's
    // middle, so that cheek paint does not smear round the head. At normal.z = 0 the factor is
    // 2.5, which takes u 0.8 to 1.25, beyond the picture's edge.
    if (normal.z < 0.25f)
        uv = glm::vec2(0.5f) + (uv - glm::vec2(0.5f)) * (1 + 6 * (0.25f - normal.z));
    return uv;
}

} // namespace

// The order here is the order in which morphs are added to each mesh. The last letter of a sided
// name and the prefixes are parsed elsewhere in the code, so a rename has to be carried through
// there too.
const std::vector<std::string>& faceShapeNames() {
    static const std::vector<std::string> names{
        "blink_L",    "blink_R",     "wide_L",      "wide_R",      "squint_L", "squint_R", "browDown_L",
        "browDown_R", "browUp_L",    "browUp_R",    "browInnerUp", "jawOpen",  "jawLeft",  "jawRight",
        "jawFwd",     "mouthClose",  "smile_L",     "smile_R",     "frown_L",  "frown_R",  "mouthLeft",
        "mouthRight", "mouthUp",     "stretch_L",   "stretch_R",   "pucker",   "funnel",   "upperUp_L",
        "upperUp_R",  "lowerDown_L", "lowerDown_R", "puff",        "sneer_L",  "sneer_R"};
    return names;
}

// Looks straight down from `fromY`, which should be above the head. The ray is long enough to pass
// well below the origin: from 0.3 it can reach y = -1.3.
glm::vec3 headTop(const Field& head, float x, float z, float fromY) {
    return field::castRay(head, glm::vec3(x, fromY, z), glm::vec3(0, -1, 0), 2 * std::abs(fromY) + 1);
}

Face buildFace(const FaceSpec& shape) {
    const EyeSpec& eyes = shape.eyes;
    const MouthSpec& mouthSpec = shape.mouth;

    MouthFrame m{};
    m.w = mouthSpec.halfWidth;
    m.smile = mouthSpec.smile;
    m.gap = mouthSpec.gap;
    // The centre, width and smile have to be set before the corners below, because line() reads
    // them.
    m.centre = surfaceAlongZ(shape.head, 0, mouthSpec.height);
    m.bottom = shape.low.y;
    // Sits behind and slightly above the mouth, so that opening the jaw moves the chin down and
    // back in an arc.
    m.hinge = glm::vec3(0, m.centre.y + 0.25f * m.w, m.centre.z - 1.7f * m.w);
    for (int s = 0; s < 2; ++s) {
        const float x = (s == 0 ? -1.0f : 1.0f) * m.w;
        m.corners[s] = surfaceAlongZ(shape.head, x, m.line(x));
        m.cheeks[s] = surfaceAlongZ(shape.head, 1.4f * x, m.centre.y + 0.45f * m.w);
    }

    // A full smile with the mouth raised leaves the corners a little under the eyes.
    const float eyeBottom = eyes.height - eyes.radius;
    for (int s = 0; s < 2; ++s) {
        const glm::vec3 corner = m.corners[s];
        // Sums the shapes at full weight, since blend shapes add up when used together. The loop
        // variable `shape` hides the FaceSpec parameter inside this loop.
        float lift = 0;
        for (const char* shape : {"smile_L", "smile_R", "mouthUp"})
            lift += mouthShape(shape, m, corner).y - corner.y;
        // Only 80% of the distance to the eye may be used. If the room is 0.020 and the lift
        // 0.025, `rise` becomes 0.8. A corner already level with the eye's lower edge or above it
        // leaves `rise` as it was.
        const float room = 0.8f * (eyeBottom - corner.y);
        if (lift > room && room > 0)
            m.rise = std::min(m.rise, room / lift);
    }

    // The mouth: a slit along the smile line that opens into a cavity behind the lips.
    const MouthFrame frame = m;
    const float halfGap = m.gap * 0.5f;
    const float depth = 0.75f * m.w;
    // A rounded box in x and height above the mouth line, as tall as the gap once its rounding is
    // counted. The max() ends it 0.75 w behind the lips but leaves it open to the front, so it
    // cuts right through the skin.
    const Field slit = [frame, halfGap, depth](glm::vec3 p) {
        const glm::vec2 q(std::abs(p.x) - frame.w * 0.92f, std::abs(frame.aboveLine(p)) - halfGap * 0.4f);
        const float flat =
            glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - halfGap * 0.6f;
        return std::max(flat, (frame.centre.z - depth) - p.z);
    };
    // Spans from 0.12 w to 1.12 w behind the lips, so it overlaps the slit's back part and the two
    // carve one connected hollow.
    const Field cavity = field::ellipsoid(m.centre + glm::vec3(0, -0.15f * m.w, -0.62f * m.w),
                                          glm::vec3(0.82f * m.w, 0.5f * m.w, 0.5f * m.w));
    const Field carve = field::smoothUnion(slit, cavity, 0.12f * m.w);
    const Field head = field::smoothSubtract(shape.head, carve, halfGap * 0.35f);

    Face face;
    face.mouthCentre = m.centre;
    // Blends from the mouth's inner colour to skin over one cell size around the carved surface, a
    // band wide enough for the mesh's vertices to show.
    const auto skinColour = [&shape, carve, halfGap](glm::vec3 p) {
        const float inside =
            1 - smoothstep(0.6f * shape.cellSize, 1.6f * shape.cellSize, carve(p) + 0.5f * halfGap);
        return glm::mix(shape.colour(p), shape.mouthInside, inside);
    };
    Mesh headMesh =
        meshField(head, shape.low, shape.high,
                  {.cellSize = shape.cellSize, .targetTriangles = shape.triangles, .colour = skinColour});
    // These start out as Part::Head, which is right for the vertices meshed so far; lids and brows
    // add their own tags below in the order they are appended.
    std::vector<Tag> tags(headMesh.vertexCount());
    headMesh.colours.resize(headMesh.vertexCount());
    for (std::size_t i = 0; i < headMesh.vertexCount(); ++i)
        headMesh.colours[i] = skinColour(headMesh.positions[i]);

    for (int s = 0; s < 2; ++s) {
        const float x = (s == 0 ? -1.0f : 1.0f) * eyes.spacing;
        const glm::vec3 surface = surfaceAlongZ(shape.head, x, eyes.height);
        // Protrusion is the share of the radius that stands out of the face. With a radius of 0.03
        // and a protrusion of 0.4 the centre lies 0.018 behind the surface and the ball shows
        // 0.012 in front.
        face.eyeCentres[s] = surface - glm::vec3(0, 0, (1 - eyes.protrusion) * eyes.radius);
    }
    face.eyeball = eyeball(eyes);

    Mesh skin = headMesh;
    const glm::vec4 lash(0.14f, 0.1f, 0.12f, 1);
    for (int s = 0; s < 2; ++s) {
        const glm::vec3 e = face.eyeCentres[s];
        const Mesh upper =
            lid(e, eyes.radius * 1.09f, eyes.radius * 0.08f, eyes.upperLid, 105, true, shape.colour, lash);
        const Mesh lower =
            lid(e, eyes.radius * 1.06f, eyes.radius * 0.06f, eyes.lowerLid, 85, false, shape.colour, lash);
        // The tags must grow before the append: the skin's count still excludes the lid here, and
        // adding the lid afterwards would count it twice and shift every later tag.
        tags.resize(skin.vertexCount() + upper.vertexCount(), Tag{Part::UpperLid, s});
        skin.append(upper);
        tags.resize(skin.vertexCount() + lower.vertexCount(), Tag{Part::LowerLid, s});
        skin.append(lower);
    }
    for (int s = 0; s < 2; ++s) {
        std::vector<float> along;
        const Mesh b = brow(shape.brows, shape.head, face.eyeCentres[s], eyes.radius, s, along);
        for (float t : along)
            tags.push_back(Tag{Part::Brow, s, t});
        skin.append(b);
    }
    // Done once all parts are joined, so lids and brows get make-up coordinates by the same rule
    // as the head.
    skin.uvs.resize(skin.vertexCount());
    for (std::size_t i = 0; i < skin.vertexCount(); ++i)
        skin.uvs[i] = makeUpUv(skin.positions[i], skin.normals[i], m, eyes.height);

    // Teeth sit just behind the lips, along the smile line.
    Field teeth = [](glm::vec3) { return 1.0f; };
    // Casts against the uncarved head, because on the carved one the ray would pass through the
    // slit and land at the back of the mouth.
    const auto behindLips = [&](float x, float y) {
        return surfaceAlongZ(shape.head, x, y) - glm::vec3(0, 0, 0.16f * m.w);
    };
    // Two rows of seven cones, from -0.75 w to 0.75 w. Roots are set a further 0.1 w into the gums
    // and the tips point back towards the line. The lower row stands 0.12 w further back, so the
    // rows can pass each other when the mouth is shut.
    if (mouthSpec.teeth == Teeth::Shark) {
        for (int row = 0; row < 2; ++row)
            for (int k = -3; k <= 3; ++k) {
                const float x = float(k) * 0.25f * m.w;
                const float y = m.line(x) + (row == 0 ? 1.0f : -1.0f) * (halfGap + 0.03f * m.w);
                // The lower row stands further back, where the lower lip's inside cannot cut it.
                const glm::vec3 root = behindLips(x, y) + glm::vec3(0, row == 0 ? 0.1f * m.w : -0.1f * m.w,
                                                                    row == 0 ? 0.0f : -0.12f * m.w);
                const glm::vec3 tip = root + glm::vec3(0, row == 0 ? -0.24f * m.w : 0.22f * m.w, 0.02f * m.w);
                teeth = field::smoothUnion(teeth, field::roundCone(root, tip, 0.1f * m.w, 0.015f * m.w),
                                           0.01f * m.w);
            }
    } else if (mouthSpec.teeth == Teeth::Buck) {
        // Two large teeth, slightly above the line. They are joined with a plain union rather than
        // a smooth one, so that the pair does not melt together.
        for (int k = 0; k < 2; ++k) {
            const float x = (k == 0 ? -1.0f : 1.0f) * 0.13f * m.w;
            const glm::vec3 at = behindLips(x, m.line(x) + halfGap * 0.2f);
            teeth = field::unite(
                teeth, field::roundBox(at, glm::vec3(0.11f * m.w, 0.16f * m.w, 0.05f * m.w), 0.04f * m.w));
        }
    } else {
        // Any other kind gets a single upper row of five, centred above the gap and following the
        // smile line.
        for (int k = -2; k <= 2; ++k) {
            const float x = float(k) * 0.26f * m.w;
            const glm::vec3 at = behindLips(x, m.line(x) + halfGap + 0.09f * m.w);
            teeth = field::smoothUnion(
                teeth, field::roundBox(at, glm::vec3(0.12f * m.w, 0.075f * m.w, 0.06f * m.w), 0.04f * m.w),
                0.01f * m.w);
        }
    }
    // Teeth have to fit in this box around the mouth's centre; a smile line steep enough to carry
    // them more than 0.9 w up would take them out of it.
    face.teeth = meshField(teeth, m.centre - glm::vec3(1.6f * m.w, 0.9f * m.w, 1.2f * m.w),
                           m.centre + glm::vec3(1.6f * m.w, 0.9f * m.w, 0.5f * m.w),
                           {.cellSize = 0.05f * m.w, .relaxations = 2, .targetTriangles = 500});
    face.teeth.paint(glm::vec4(0.98f, 0.97f, 0.93f, 1));

    // The tongue's pivot, low at the back of the mouth. The tongue mesh is moved at the end so
    // that this point becomes its origin.
    face.tongueRoot = m.centre + glm::vec3(0, -0.5f * m.w, -0.95f * m.w);
    const Field tongue = field::smoothUnion(
        field::ellipsoid(m.centre + glm::vec3(0, -0.46f * m.w, -0.55f * m.w),
                         glm::vec3(0.5f * m.w, 0.15f * m.w, 0.42f * m.w)),
        field::ellipsoid(face.tongueRoot, glm::vec3(0.45f * m.w, 0.2f * m.w, 0.3f * m.w)), 0.1f * m.w);
    face.tongue = meshField(tongue, face.tongueRoot - glm::vec3(0.8f * m.w, 0.5f * m.w, 0.6f * m.w),
                            face.tongueRoot + glm::vec3(0.8f * m.w, 0.5f * m.w, 1.2f * m.w),
                            {.cellSize = 0.08f * m.w, .relaxations = 2, .targetTriangles = 300});
    face.tongue.paint(shape.tongue);
    face.tongueReach = 0.55f * m.w;

    // Blend shapes: each one moves the rest mesh by its own field.
    for (const auto& name : faceShapeNames()) {
        // Starts from the rest pose, so vertices that no rule touches keep their exact position
        // and the test for movement below can compare without a tolerance.
        std::vector<glm::vec3> moved = skin.positions;
        bool any = false;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const Tag& tag = tags[i];
            const glm::vec3 p = skin.positions[i];
            if (tag.part == Part::Head) {
                if (isMouthShape(name))
                    moved[i] = mouthShape(name, m, p);
            } else if (tag.part == Part::UpperLid || tag.part == Part::LowerLid) {
                const glm::vec2 turn = lidTurn(name, tag.side, eyes);
                const float angle = tag.part == Part::UpperLid ? turn.x : turn.y;
                // The lid turns about the centre of the sphere it was cut from, so it slides round
                // the eyeball at a constant distance instead of cutting into it.
                if (angle != 0)
                    moved[i] = rotateAboutX(p, face.eyeCentres[tag.side], angle);
            } else if (tag.part == Part::Brow) {
                const char want = tag.side == 0 ? 'L' : 'R';
                const float r = eyes.radius;
                // Lifts both brows at once, by 0.32 of the eye's radius at the inner end and
                // fading to nothing at the outer end, for a worried look.
                if (name == "browInnerUp")
                    moved[i] = p + glm::vec3(0, 0.32f * r * (1 - tag.along), 0);
                else if (name.starts_with("browDown_") && name.back() == want)
                    moved[i] = p + glm::vec3((tag.side == 0 ? 1.0f : -1.0f) * 0.05f * r * (1 - tag.along),
                                             -0.16f * r - 0.14f * r * (1 - tag.along), 0.02f * r);
                else if (name.starts_with("browUp_") && name.back() == want)
                    moved[i] = p + glm::vec3(0, 0.26f * r + 0.08f * r * tag.along, 0);
            }
            any = any || moved[i] != p;
        }
        // Shapes that move nothing are left out, so a mesh may carry fewer morphs than there are
        // names; look them up by name and not by their place in the list.
        if (any)
            skin.addMorph(name, moved);
    }
    face.skin = std::move(skin);

    for (Mesh* part : {&face.teeth, &face.tongue}) {
        const glm::vec3 shift = part == &face.tongue ? face.tongueRoot : glm::vec3(0);
        for (const auto& name : faceShapeNames()) {
            if (!isMouthShape(name))
                continue;
            std::vector<glm::vec3> moved(part->vertexCount());
            bool any = false;
            for (std::size_t i = 0; i < moved.size(); ++i) {
                const glm::vec3 p = part->positions[i];
                // Teeth wholly above the gap have a jaw weight of 0 and stay with the skull, while
                // the tongue and lower teeth swing with the chin.
                moved[i] = mouthShape(name, m, p);
                // The Gaussian weights leave tiny movements far from their centres, so a small
                // tolerance keeps out morphs that could not be seen.
                any = any || glm::length(moved[i] - p) > 1e-6f;
            }
            if (any)
                part->addMorph(name, moved);
        }
        // Moved only after its morphs are built, because mouthShape measures in the head's space
        // and would give wrong weights for positions relative to the root.
        if (part == &face.tongue)
            for (auto& p : part->positions)
                p -= shift;
    }
    return face;
}

} // namespace pelmora::catalogue
