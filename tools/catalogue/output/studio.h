// Takes pictures of the catalogue's bundles with the app's own renderer, without a window: each
// bundle is read back as the app reads it, dressed and posed, lit, and drawn offscreen.
//
// A studio owns the offscreen context and the render device while it lives, so only one exists at
// a time, on the thread that made it. Every picture starts from an empty scene.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/pose.h"

namespace pelmora::catalogue {

// The ambient light, as a scene's lighting names it: Gradient blends sky, equator and ground by
// the normal's height, Skybox takes the same three from the sky, Color is one flat colour (sky).
// Colours are as they look on screen.
struct Lighting {
    enum class Ambient { Gradient, Skybox, Color };
    Ambient ambient = Ambient::Gradient;
    glm::vec3 sky{0.78f, 0.8f, 0.86f};
    glm::vec3 equator{0.64f, 0.64f, 0.68f};
    glm::vec3 ground{0.46f, 0.44f, 0.46f};
    float intensity = 1;
    bool systemLight = true; // the key light; characters that glow by themselves go without
    glm::vec3 towardsLight = glm::normalize(glm::vec3(-0.45f, 0.75f, -0.6f));
    glm::vec3 lightColour{1.0f, 0.97f, 0.92f};
    float lightIntensity = 0.9f;
};

struct Shot {
    int width = 256;
    int height = 256;
    glm::vec3 camera{0, 0, -1};
    glm::quat rotation{1, 0, 0, 0}; // the camera looks along its +z
    float fov = 30;                 // vertical, degrees
    glm::vec3 background{0.93f, 0.94f, 0.97f};
    Lighting lighting;
};

// One bundle in the picture, at the root or under a named node of an earlier piece (a socket).
struct Piece {
    std::span<const std::uint8_t> bundle;
    std::string under;
    Pose pose; // weights and turns by name; translations are not used
};

// A make-up bundle on the mesh node that takes it: a tone replaces its material, an overlay draws
// over it.
struct Paint {
    std::span<const std::uint8_t> bundle;
    std::string mesh;
    bool overlay = false;
};

// A square picture, framed on the bounds of what it shows, seen from the front: from -z, where
// characters face, or from +z for what is made in head space and worn turned about with the head.
Shot framedOn(const Bounds& bounds, int size, bool asWorn = false);

class Studio {
public:
    // Throws std::runtime_error when no OpenGL ES 3.0 context can be had.
    Studio();
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Throws std::runtime_error for a bundle that does not load or a socket that no piece has.
    Image take(const std::vector<Piece>& pieces, const Shot& shot, const std::vector<Paint>& paints = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::catalogue
