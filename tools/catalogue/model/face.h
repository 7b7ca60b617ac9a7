// The face every character shares: a head modelled as a distance field with its mouth carved in,
// eyeballs, eyelids, brows, teeth and tongue, and the blend shapes that the face tracker drives.
//
// Head space: +y up, +z out of the face, and the face's own left towards -x, as the tracker's
// head poses have it. Every shape deforms the one mesh it was made from, so shapes mix freely.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "geometry/field.h"
#include "geometry/mesh.h"

namespace pelmora::catalogue {

enum class Teeth { Plain, Buck, Shark };

struct EyeSpec {
    float spacing = 0.045f; // from the middle of the face to each eye's centre
    float height = 0.02f;
    float radius = 0.026f;
    float protrusion = 0.45f; // how much of the radius stands out of the head
    glm::vec4 iris{0.25f, 0.45f, 0.75f, 1};
    float irisAngle = 42; // degrees from the eye's axis
    float pupilAngle = 22;
    float upperLid = 34;  // rest angle of the upper lid's edge above the eye's axis
    float lowerLid = -40; // and of the lower lid's edge below it
};

struct MouthSpec {
    float height = -0.035f; // of the mouth line's middle
    float halfWidth = 0.03f;
    float smile = 0.006f; // how far the corners lie above the middle
    float gap = 0.008f;   // between the lips at rest
    Teeth teeth = Teeth::Plain;
};

struct BrowSpec {
    float lift = 0.012f; // above the eye's top
    float length = 0.034f;
    float thickness = 0.007f;
    float arch = 0.004f;
    glm::vec4 colour{0.25f, 0.16f, 0.12f, 1};
};

struct FaceSpec {
    Field head;                                 // the solid head, mouth not yet cut
    std::function<glm::vec4(glm::vec3)> colour; // the skin's colour at a point of the surface
    glm::vec3 low, high;                        // a box that holds the head
    float cellSize = 0.006f;
    std::size_t triangles = 4300; // of the head, before lids and brows
    EyeSpec eyes;
    MouthSpec mouth;
    BrowSpec brows;
    glm::vec4 mouthInside{0.32f, 0.07f, 0.1f, 1};
    glm::vec4 tongue{0.93f, 0.45f, 0.5f, 1};
};

struct Face {
    Mesh skin;                           // head, lids and brows
    Mesh eyeball;                        // about its own centre, looking along +z
    std::array<glm::vec3, 2> eyeCentres; // 0: the face's left (towards -x), 1: its right
    Mesh teeth;
    Mesh tongue; // about its root
    glm::vec3 tongueRoot{0};
    glm::vec3 mouthCentre{0};
    float tongueReach = 0; // how far the tongue slides out, in metres
};

// The blend shapes of every face, in a fixed order.
const std::vector<std::string>& faceShapeNames();

Face buildFace(const FaceSpec& shape);

// Where a ray from above, at the given x and z, meets the head.
glm::vec3 headTop(const Field& head, float x, float z, float fromY);

} // namespace pelmora::catalogue
