/*
 * Renders eight PNG images for each character: a grid of expressions, three turned views, a strip
 * in its scene for each screen orientation, a row of accessories and a row of make-up. The shared
 * items are encoded once up front, then one Studio draws every shot from those bundles. Within the
 * character loop a small lambda assembles the body and the posed character, and each block adds
 * its own scene, accessories or paint. Tiles are copied side by side onto a white sheet before it
 * is saved.
 */
#include "output/look_sheet.h"

#include <fmt/format.h>

#include "model/characters.h"
#include "output/bundle_writer.h"
#include "output/framing.h"
#include "output/png.h"
#include "output/staging.h"
#include "output/studio.h"

namespace pelmora::catalogue {
namespace {

struct Expression {
    const char* name;
    Pose pose;
};

// Positions in this list matter: entry 0 is the rest pose of the turned views, and the scene
// strips pick entries by number. The ten entries exactly fill the five-by-two grid.
std::vector<Expression> expressions() {
    const auto with = [](std::map<std::string, float> weights,
                         const std::map<std::string, glm::quat>& rotations = {}) {
        // Begins with the gaze at the viewer, replaces the weights as a whole, then overrides just
        // the named rotations; the others keep their values.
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

// Does not clip, so the tile must lie wholly inside the sheet. Pixels are stored by row, four
// bytes each: on a sheet 1100 wide, a tile at (440, 220) starts at byte (220 * 1100 + 440) * 4 =
// 969760.
void blit(Image& sheet, const Image& tile, int x0, int y0) {
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            for (int k = 0; k < 4; ++k)
                sheet.rgba[((static_cast<std::size_t>(y0 + y)) * sheet.width + x0 + x) * 4 + k] =
                    tile.rgba[(static_cast<std::size_t>(y) * tile.width + x) * 4 + k];
}

Image blank(int width, int height) {
    Image sheet{.width = width, .height = height};
    // 255 in all four channels is opaque white, which shows wherever no tile is copied.
    sheet.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    return sheet;
}

// Keeps the order of the items, so an index from Defaults fits the bundles too.
std::vector<std::vector<std::uint8_t>> encoded(const std::vector<Item>& items) {
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(items.size());
    for (const auto& item : items)
        out.push_back(encodeBundle(item.model));
    return out;
}

} // namespace

void writeLookSheets(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto characters = buildCharacters();
    const auto bodies = encoded(buildBodies());
    const auto hats = encoded(buildHats());
    const auto faceThings = encoded(buildFaceAccessories());
    const auto scenes = encoded(buildScenes());
    const auto lights = sceneLighting();
    const auto makeUp = buildMakeUp();
    std::vector<std::vector<std::uint8_t>> makeUpBundles;
    makeUpBundles.reserve(makeUp.size());
    for (const auto& item : makeUp)
        makeUpBundles.push_back(encodeMaterialBundle(item.material));
    const auto list = expressions();
    Studio studio;
    constexpr int kTile = 220;
    for (std::size_t c = 0; c < characters.size(); ++c) {
        const auto& character = characters[c];
        const auto bundle = encodeBundle(character.model);
        const Defaults defaults = defaultsFor(c);
        const Lighting own = character.disableSystemLight ? ownLight().lighting(false) : Lighting{};
        // The character, on its body when it is a head.
        const auto dressed = [&](const Pose& pose) {
            // A new list for each call, so callers can add accessories or a scene to it.
            std::vector<Piece> pieces;
            if (!character.complete)
                pieces.push_back({.bundle = bodies[static_cast<std::size_t>(defaults.body)]});
            pieces.push_back(
                {.bundle = bundle, .under = character.complete ? "" : kNeckSocket, .pose = pose});
            return pieces;
        };

        Image sheet = blank(kTile * 5, kTile * 2);
        for (std::size_t e = 0; e < list.size(); ++e) {
            const Shot shot{.width = kTile,
                            .height = kTile,
                            .camera = glm::vec3(0, 0.1f, -0.75f),
                            .fov = 30,
                            .lighting = own};
            // Entry 7 lands in column 2, row 1, at (440, 220). An eleventh entry would need a
            // taller sheet.
            blit(sheet, studio.take(dressed(list[e].pose), shot), kTile * int(e % 5), kTile * int(e / 5));
        }
        writePng(folder / fmt::format("{}-faces.png", character.key), sheet);

        for (auto [name, turn] :
             {std::pair{"front", 0.0f}, std::pair{"side", 35.0f}, std::pair{"profile", 90.0f}}) {
            const glm::quat around = degreesAbout(turn, {0, 1, 0});
            // The camera circles a point 0.09 above the origin, standing 0.7 away and 0.05 higher.
            // That is a slope of about 4 degrees, which the tilt makes up for, so the point stays
            // centred at each turn. The tilt stands on the right of the product because it applies
            // before the turn.
            const Shot shot{.width = 480,
                            .height = 480,
                            .camera = glm::vec3(0, 0.09f, 0) + around * glm::vec3(0, 0.05f, -0.7f),
                            .rotation = around * degreesAbout(4, {1, 0, 0}),
                            .fov = 30,
                            .lighting = own};
            writePng(folder / fmt::format("{}-{}.png", character.key, name),
                     studio.take(dressed(list[0].pose), shot));
        }

        // In its scene, as a phone shows it in both orientations, at rest and in a few expressions.
        const std::size_t scene = static_cast<std::size_t>(defaults.scene);
        for (bool portrait : {true, false}) {
            const Framing framing = portrait ? portraitFraming() : landscapeFraming();
            const int height = portrait ? 480 : 300;
            // The cast drops the fraction: portrait gives 480 * 9 / 19.5 = 221 and landscape 300 *
            // 19.5 / 9 = 650.
            const int width = int(float(height) * (portrait ? kPortraitAspect : kLandscapeAspect));
            Lighting lighting = lights[scene].lighting(!character.disableSystemLight);
            // A character's own light replaces that of the scene, not adding to it.
            if (character.disableSystemLight)
                lighting = own;
            const Shot shot{.width = width,
                            .height = height,
                            .camera = framing.camera,
                            .fov = framing.fov,
                            .lighting = lighting};
            // Rest, blink, jaw open, smile, pucker and look, by their places in expressions().
            const std::vector<std::size_t> shown{0, 2, 3, 4, 6, 8};
            Image strip = blank(width * int(shown.size()), height);
            for (std::size_t k = 0; k < shown.size(); ++k) {
                auto pieces = dressed(list[shown[k]].pose);
                pieces.insert(pieces.begin(), Piece{.bundle = scenes[scene]});
                blit(strip, studio.take(pieces, shot), width * int(k), 0);
            }
            writePng(folder / fmt::format("{}-{}.png", character.key, portrait ? "portrait" : "landscape"),
                     strip);
        }

        // Every hat, with the face accessories, as the loader places them: at the slot's socket.
        Image worn = blank(kTile * 4, kTile);
        // Runs one past the hats, so the last tile is bare-headed. The sheet has room for four
        // tiles, thus three hats; the fourth tile then wears the first three face accessories at
        // once, which must exist.
        for (std::size_t h = 0; h <= hats.size(); ++h) {
            auto pieces = dressed(lookingAtViewer());
            if (h < hats.size())
                pieces.push_back({.bundle = hats[h], .under = kHatSocket});
            if (h == 0 || h == 3)
                pieces.push_back({.bundle = faceThings[0], .under = kFaceSocket});
            if (h >= 1) {
                pieces.push_back({.bundle = faceThings[1], .under = kFaceSocket});
                pieces.push_back({.bundle = faceThings[2], .under = kFaceSocket});
            }
            // Odd tiles are seen from 25 degrees to the side. Position and rotation share the
            // turn, so the camera keeps facing the character.
            const glm::quat around = degreesAbout(h % 2 == 0 ? 0.0f : 25.0f, {0, 1, 0});
            const Shot shot{.width = kTile,
                            .height = kTile,
                            .camera = glm::vec3(0, 0.12f, 0) + around * glm::vec3(0, 0, -0.85f),
                            .rotation = around,
                            .fov = 30,
                            .lighting = own};
            blit(worn, studio.take(pieces, shot), kTile * int(h), 0);
        }
        writePng(folder / fmt::format("{}-dressed.png", character.key), worn);

        // Every make-up: tones in place of the skin's material, paints over it.
        Image painted = blank(kTile * int(makeUp.size()), kTile);
        for (std::size_t k = 0; k < makeUp.size(); ++k) {
            const Shot shot{.width = kTile,
                            .height = kTile,
                            .camera = glm::vec3(0, 0.1f, -0.6f),
                            .fov = 30,
                            .lighting = own};
            // Bundle k was encoded from make-up k, so the overlay flag is read with the same
            // index.
            const Paint paint{
                .bundle = makeUpBundles[k], .mesh = character.skinNode, .overlay = makeUp[k].overlay};
            blit(painted, studio.take(dressed(lookingAtViewer()), shot, {paint}), kTile * int(k), 0);
        }
        writePng(folder / fmt::format("{}-make-up.png", character.key), painted);
    }
}

} // namespace pelmora::catalogue
