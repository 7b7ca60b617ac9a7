#include "output/look_sheet.h"

#include <fmt/format.h>

#include "model/characters.h"
#include "output/framing.h"
#include "output/png.h"
#include "output/preview_renderer.h"

namespace pelmora::catalogue {
namespace {

struct Expression {
    const char* name;
    Pose pose;
};

std::vector<Expression> expressions() {
    const auto with = [](std::map<std::string, float> weights,
                         std::map<std::string, glm::quat> rotations = {}) {
        Pose pose = lookingAtViewer();
        pose.weights = std::move(weights);
        for (auto& [name, rotation] : rotations)
            pose.rotations[name] = rotation;
        return pose;
    };
    const glm::quat lookScreenRight = degreesAbout(-28, {0, 1, 0});
    return {
        {"rest", with({})},
        {"wink", with({{"blink_L", 1}, {"smile_L", 0.4f}, {"smile_R", 0.4f}})},
        {"blink", with({{"blink_L", 1}, {"blink_R", 1}})},
        {"jaw open", with({{"jawOpen", 1}, {"browUp_L", 1}, {"browUp_R", 1}, {"wide_L", 1}, {"wide_R", 1}})},
        {"smile", with({{"smile_L", 1}, {"smile_R", 1}, {"squint_L", 0.5f}, {"squint_R", 0.5f}})},
        {"frown", with({{"frown_L", 1}, {"frown_R", 1}, {"browDown_L", 1}, {"browDown_R", 1}})},
        {"pucker", with({{"pucker", 1}, {"browInnerUp", 1}})},
        {"shift", with({{"mouthLeft", 1}, {"jawLeft", 0.6f}})},
        {"look", with({}, {{"Eye_L", lookScreenRight}, {"Eye_R", lookScreenRight}})},
        {"talk", with({{"jawOpen", 0.5f}, {"funnel", 0.6f}, {"puff", 0.4f}})}};
}

void blit(Image& sheet, const Image& tile, int x0, int y0) {
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            for (int k = 0; k < 4; ++k)
                sheet.rgba[((static_cast<std::size_t>(y0 + y)) * sheet.width + x0 + x) * 4 + k] =
                    tile.rgba[(static_cast<std::size_t>(y) * tile.width + x) * 4 + k];
}

} // namespace

void writeLookSheets(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto characters = buildCharacters();
    const auto bodies = buildBodies();
    const auto hats = buildHats();
    const auto faceThings = buildFaceAccessories();
    const auto scenes = buildScenes();
    const auto list = expressions();
    constexpr int kTile = 220;
    for (std::size_t c = 0; c < characters.size(); ++c) {
        const auto& character = characters[c];
        std::vector<Placement> placements;
        const Model* body = character.complete ? nullptr : &bodies[c % bodies.size()].model;
        Image sheet{.width = kTile * 5, .height = kTile * 2};
        sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
        for (std::size_t e = 0; e < list.size(); ++e) {
            std::vector<Placement> scene{{.model = &character.model, .pose = list[e].pose}};
            if (body)
                scene.push_back({.model = body});
            const glm::vec3 head(0, 0.1f, 0);
            PreviewCamera camera{.position = head - glm::vec3(0, 0, 0.75f),
                                 .verticalFov = 30,
                                 .width = kTile,
                                 .height = kTile};
            const Image tile = renderPreview(scene, camera, {.systemLight = !character.disableSystemLight});
            blit(sheet, tile, kTile * int(e % 5), kTile * int(e / 5));
        }
        writePng(folder / fmt::format("{}-faces.png", character.key), sheet);
        for (auto [name, turn] :
             {std::pair{"front", 0.0f}, std::pair{"side", 35.0f}, std::pair{"profile", 90.0f}}) {
            std::vector<Placement> scene{{.model = &character.model, .pose = list[0].pose}};
            if (body)
                scene.push_back({.model = body});
            const glm::quat around = degreesAbout(turn, {0, 1, 0});
            const glm::vec3 head(0, 0.09f, 0);
            PreviewCamera camera{.position = head + around * glm::vec3(0, 0.05f, -0.7f),
                                 .rotation = around * degreesAbout(4, {1, 0, 0}),
                                 .verticalFov = 30,
                                 .width = 480,
                                 .height = 480};
            writePng(folder / fmt::format("{}-{}.png", character.key, name),
                     renderPreview(scene, camera, {.systemLight = !character.disableSystemLight}));
        }

        // Dressed, in its scene, as a phone shows it in both orientations.
        for (bool portrait : {true, false}) {
            const Framing framing = portrait ? portraitFraming() : landscapeFraming();
            const int height = 480;
            const int width = int(float(height) * (portrait ? kPortraitAspect : kLandscapeAspect));
            std::vector<Placement> scene{{.model = &character.model, .pose = lookingAtViewer()},
                                         {.model = &scenes[c % scenes.size()].model}};
            if (body)
                scene.push_back({.model = body});
            PreviewCamera camera{
                .position = framing.camera, .verticalFov = framing.fov, .width = width, .height = height};
            writePng(folder / fmt::format("{}-{}.png", character.key, portrait ? "portrait" : "landscape"),
                     renderPreview(scene, camera, {.systemLight = !character.disableSystemLight}));
        }
    }
    // Every character in every accessory, as the loader places them: at the slot's socket.
    for (std::size_t c = 0; c < characters.size(); ++c) {
        const auto& character = characters[c];
        const Model* body = character.complete ? nullptr : &bodies[c % bodies.size()].model;
        Image sheet{.width = kTile * 4, .height = kTile};
        sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
        for (std::size_t h = 0; h <= hats.size(); ++h) {
            const Pose pose = lookingAtViewer();
            std::vector<Placement> scene{{.model = &character.model, .pose = pose}};
            if (body)
                scene.push_back({.model = body});
            if (h < hats.size())
                scene.push_back({.model = &hats[h].model,
                                 .world = nodeWorld(character.model, glm::mat4(1), pose, kHatSocket)});
            const glm::mat4 face = nodeWorld(character.model, glm::mat4(1), pose, kFaceSocket);
            if (h == 0 || h == 3)
                scene.push_back({.model = &faceThings[0].model, .world = face});
            if (h >= 1) {
                scene.push_back({.model = &faceThings[1].model, .world = face});
                scene.push_back({.model = &faceThings[2].model, .world = face});
            }
            const glm::quat around = degreesAbout(h % 2 == 0 ? 0.0f : 25.0f, {0, 1, 0});
            PreviewCamera camera{.position = glm::vec3(0, 0.12f, 0) + around * glm::vec3(0, 0, -0.85f),
                                 .rotation = around,
                                 .verticalFov = 30,
                                 .width = kTile,
                                 .height = kTile};
            blit(sheet, renderPreview(scene, camera, {.systemLight = !character.disableSystemLight}),
                 kTile * int(h), 0);
        }
        writePng(folder / fmt::format("{}-dressed.png", character.key), sheet);
    }
}

} // namespace pelmora::catalogue
