// How the catalogue stages its items: the ambient light of each scene and of a character that
// glows by itself, and what each character wears by default. The listing and the pictures share it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "output/studio.h"

namespace pelmora::catalogue {

struct AmbientLight {
    std::string source; // "Gradient", "Skybox" or "Color", as the listing names them
    glm::vec3 sky, equator, ground, flat;
    float flatIntensity = 1;
    float intensity = 1;

    Lighting lighting(bool systemLight = true) const {
        if (source == "Color")
            return Lighting{.ambient = Lighting::Ambient::Color,
                            .sky = flat,
                            .intensity = flatIntensity * intensity,
                            .systemLight = systemLight};
        return Lighting{
            .ambient = source == "Skybox" ? Lighting::Ambient::Skybox : Lighting::Ambient::Gradient,
            .sky = sky,
            .equator = equator,
            .ground = ground,
            .intensity = intensity,
            .systemLight = systemLight};
    }
};

// One for each scene, in the order of buildScenes().
inline std::vector<AmbientLight> sceneLighting() {
    return {
        {"Gradient", {0.45f, 0.72f, 0.88f}, {0.3f, 0.5f, 0.65f}, {0.45f, 0.42f, 0.35f}, {0.5f, 0.6f, 0.7f}},
        {"Skybox",
         {0.6f, 0.75f, 0.95f},
         {0.6f, 0.7f, 0.6f},
         {0.4f, 0.5f, 0.3f},
         {0.6f, 0.65f, 0.7f},
         1,
         1.1f},
        {"Color", {0.3f, 0.3f, 0.5f}, {0.3f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.3f}, {0.38f, 0.34f, 0.55f}, 1.2f},
        {"Gradient", {1.0f, 0.85f, 0.9f}, {0.9f, 0.75f, 0.8f}, {0.7f, 0.55f, 0.5f}, {0.9f, 0.8f, 0.85f}}};
}

// The light of a character that glows by itself and turns the system light off.
inline AmbientLight ownLight() {
    return {
        "Gradient", {0.95f, 0.93f, 1.0f}, {0.75f, 0.75f, 0.9f}, {0.45f, 0.45f, 0.6f}, {0.78f, 0.78f, 0.9f}};
}

// Which item of each slot a character wears by default, by the character's place in
// buildCharacters(); -1 for none.
struct Defaults {
    int scene, body, hat, face, paint;
};
inline Defaults defaultsFor(std::size_t character) {
    const int c = static_cast<int>(character);
    return {c % 4, c % 3, c == 0 ? -1 : c % 3, c == 4 ? 0 : -1, c == 3 ? 0 : -1};
}

} // namespace pelmora::catalogue
