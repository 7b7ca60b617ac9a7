#include <gtest/gtest.h>

#include "model/characters.h"
#include "model/pose.h"

namespace pelmora::catalogue {
namespace {

glm::vec3 apply(const glm::mat4& m, glm::vec3 p) {
    return glm::vec3(m * glm::vec4(p, 1));
}

// As the loader places an accessory: under its slot's socket, at no offset, turn or scale of its own.
struct Worn {
    glm::vec3 low{1e9f}, high{-1e9f};
};

Worn wear(const Item& item, const glm::mat4& socket) {
    Worn worn;
    for (const auto& posed : poseModel(item.model, socket, {}))
        for (const auto& p : posed.positions) {
            const glm::vec3 w = apply(posed.world, p);
            worn.low = glm::min(worn.low, w);
            worn.high = glm::max(worn.high, w);
        }
    return worn;
}

TEST(Accessory, GlassesSitInFrontOfEveryCharactersEyesAndHatsOnTopOfItsHead) {
    const auto characters = buildCharacters();
    const auto hats = buildHats();
    const auto faceThings = buildFaceAccessories();
    for (const auto& character : characters) {
        SCOPED_TRACE(character.key);
        const Pose pose = lookingAtViewer();
        const Model& model = character.model;
        const glm::vec3 eyeL = apply(nodeWorld(model, glm::mat4(1), pose, "Eye_L"), glm::vec3(0));
        const glm::vec3 eyeR = apply(nodeWorld(model, glm::mat4(1), pose, "Eye_R"), glm::vec3(0));
        const float eyeRadius =
            model.meshes[static_cast<std::size_t>(model.root.find("Eye_L")->mesh)].maximum().z;
        const glm::mat4 face = nodeWorld(model, glm::mat4(1), pose, kFaceSocket);

        // The frame spans both eyes at their height, just in front of them (the camera is at -z).
        const Worn glasses = wear(faceThings[0], face);
        EXPECT_LT(glasses.low.x, std::min(eyeL.x, eyeR.x) - eyeRadius);
        EXPECT_GT(glasses.high.x, std::max(eyeL.x, eyeR.x) + eyeRadius);
        EXPECT_NEAR((glasses.low.y + glasses.high.y) / 2, eyeL.y, eyeRadius * 0.6f);
        EXPECT_LT(glasses.low.z, eyeL.z - eyeRadius);
        EXPECT_GT(glasses.low.z, eyeL.z - eyeRadius - 0.03f);

        // A hat sinks onto the head rather than floating over it, stands above it, and keeps clear
        // of the eyes where it comes forward over the face.
        const glm::mat4 hatSocket = nodeWorld(model, glm::mat4(1), pose, kHatSocket);
        const float top = apply(hatSocket, glm::vec3(0)).y;
        for (const auto& hat : hats) {
            SCOPED_TRACE(hat.key);
            const Worn worn = wear(hat, hatSocket);
            EXPECT_LT(worn.low.y, top - 0.005f);
            EXPECT_GT(worn.high.y, top + 0.02f);
            float lowestInFront = 1e9f;
            for (const auto& posed : poseModel(hat.model, hatSocket, {}))
                for (const auto& p : posed.positions) {
                    const glm::vec3 w = apply(posed.world, p);
                    if (w.z < eyeL.z && std::abs(w.x) < std::abs(eyeL.x) + eyeRadius)
                        lowestInFront = std::min(lowestInFront, w.y);
                }
            EXPECT_GT(lowestInFront, eyeL.y + eyeRadius);
        }
    }
}

} // namespace
} // namespace pelmora::catalogue
