#include "output/catalogue_writer.h"

#include <openssl/evp.h>

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model/characters.h"
#include "output/bundle_writer.h"
#include "output/framing.h"
#include "output/png.h"
#include "output/preview_renderer.h"

namespace pelmora::catalogue {
namespace {

using Json = nlohmann::ordered_json;

std::string sha256(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot compute a SHA-256 digest");
    std::string out;
    for (unsigned int i = 0; i < length; ++i)
        out += fmt::format("{:02x}", digest[i]);
    return out;
}

Json vector(glm::vec3 v) {
    return Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

Json category(int id, const std::string& name, const std::string& displayName, int parentId) {
    return Json{{"id", id}, {"name", name}, {"displayName", displayName}, {"parentId", parentId}};
}

Json colour(float r, float g, float b, float intensity = 1) {
    return Json{{"r", r}, {"g", g}, {"b", b}, {"a", 1}, {"i", intensity}};
}

Json setting(glm::vec3 position, const Framing* framing) {
    Json out{{"defaultPosition", vector(position)},
             {"defaultScale", vector(glm::vec3(1))},
             {"defaultRotation", vector(glm::vec3(0))}};
    if (framing)
        out["camera"] = Json{{"defaultPosition", vector(framing->camera)},
                             {"defaultRotation", vector(glm::vec3(0))},
                             {"fov", framing->fov},
                             {"position", vector(framing->camera)},
                             {"rotation", vector(glm::vec3(0))},
                             {"scale", vector(glm::vec3(1))}};
    else
        out["camera"] = nullptr;
    return out;
}

Json lighting(const std::string& source, Json sky, Json equator, Json groundColour, Json flat,
              float intensity) {
    return Json{{"source", source},
                {"ambientMode", source},
                {"intensityMultiplier", intensity},
                {"ambientSkyColor", std::move(sky)},
                {"ambientEquatorColor", std::move(equator)},
                {"ambientGroundColor", std::move(groundColour)},
                {"ambientLight", std::move(flat)}};
}

struct Written {
    std::string key;
    std::string address;
    std::string preview;
};

class Catalogue {
public:
    explicit Catalogue(const CatalogueOptions& options) : options_(options) {
        // What an earlier run wrote goes, so that a renamed item leaves no stale bundle behind.
        std::filesystem::remove_all(options.folder / "addressable" / "bundles");
        std::filesystem::remove_all(options.folder / "previews");
        std::filesystem::create_directories(options.folder / "addressable" / "bundles");
        std::filesystem::create_directories(options.folder / "previews");
        if (!options.builtInFolder.empty())
            std::filesystem::create_directories(options.builtInFolder);
    }

    Written bundle(const std::string& kind, const std::string& key, const std::vector<std::uint8_t>& bytes,
                   const Image& preview, bool builtIn) {
        const std::string file = key + ".prefab.glb";
        writeFile(options_.folder / "addressable" / "bundles" / file, bytes);
        if (builtIn && !options_.builtInFolder.empty())
            writeFile(options_.builtInFolder / file, bytes);
        writePng(options_.folder / "previews" / (key + ".png"), preview);
        // The app's address hook turns this into the server's own address, with the user's token.
        const std::string address = fmt::format("{}/addressable/bundles/{}", options_.baseAddress, file);
        content_[address] = Json{{"bundle", address}, {"sha256", sha256(bytes)}, {"kind", kind}};
        return {key, address, key + ".png"};
    }

    void finish(const Json& assets) {
        std::ofstream(options_.folder / "catalogue.json")
            << Json{{"assets", assets}, {"tags", Json::array()}}.dump(2) << "\n";
        std::ofstream(options_.folder / "addressable" / "content_catalog.json")
            << Json{{"bundles", content_}}.dump(2) << "\n";
    }

private:
    const CatalogueOptions& options_;
    Json content_ = Json::object();
};

// A square picture of the model, framed on its bounds, seen from the front.
Image preview(const Model& model, int size, bool systemLight = true,
              glm::vec4 background = {0.93f, 0.94f, 0.97f, 1}) {
    const Pose facingViewer = lookingAtViewer();
    glm::vec3 low(1e9f), high(-1e9f);
    for (const auto& posed : poseModel(model, glm::mat4(1), facingViewer))
        for (const auto& p : posed.positions) {
            const glm::vec3 w = glm::vec3(posed.world * glm::vec4(p, 1));
            low = glm::min(low, w);
            high = glm::max(high, w);
        }
    const glm::vec3 centre = (low + high) * 0.5f;
    const float extent = std::max(high.x - low.x, high.y - low.y) * 0.5f * 1.15f;
    const float distance = extent / std::tan(glm::radians(12.5f)) + (high.z - low.z) * 0.5f;
    PreviewCamera camera{
        .position = centre - glm::vec3(0, 0, distance), .verticalFov = 25, .width = size, .height = size};
    return renderPreview({{.model = &model, .pose = facingViewer}}, camera, {.systemLight = systemLight},
                         background);
}

Image scenePreview(const Model& model, int size) {
    const Framing framing = landscapeFraming();
    PreviewCamera camera{.position = framing.camera, .verticalFov = 50, .width = size, .height = size};
    return renderPreview({{.model = &model}}, camera, {});
}

Image swatch(const Material& material, const Model& head, const std::string& skinNode, int size) {
    Model dressed = head;
    if (material.blend) {
        Node* skin = dressed.root.find(skinNode);
        Node overlay = *skin;
        overlay.name += "MakeUp";
        overlay.material = dressed.addMaterial(material);
        overlay.children.clear();
        Node* parent = dressed.root.find("Head");
        parent->add(std::move(overlay));
    } else {
        dressed.materials[static_cast<std::size_t>(dressed.root.find(skinNode)->material)] = material;
    }
    return preview(dressed, size);
}

} // namespace

CatalogueSummary writeCatalogue(const CatalogueOptions& options) {
    Catalogue catalogue(options);
    CatalogueSummary summary;
    const int size = options.previewSize;

    const Json roleCategory = category(1, "role", "Characters", 0);
    const Json headCategory = category(2, "bs-head", "Heads", 0);
    const Json sceneCategory = category(3, "scene", "Scenes", 0);
    const Json bodyCategory = category(4, "body", "Bodies", 0);
    const Json accessoryCategory = category(5, "accessory", "Accessories", 0);
    const Json makeUpCategory = category(6, "material", "Make-up", 0);
    const Json hatKind = category(51, "hat", "Hats", 5);
    const Json faceKind = category(52, "face", "Face", 5);
    const Json toneKind = category(61, "tone", "Skin", 6);
    const Json paintKind = category(62, "paint", "Face paint", 6);

    int nextId = 100;
    const auto asset = [&](const Written& written, const std::string& title, const Json& kind,
                           const Json& subKind, const Framing* portrait, const Framing* landscape) {
        Json out{{"id", nextId++},
                 {"title", title},
                 {"name", written.key},
                 {"addressable", written.address},
                 {"category", kind},
                 {"subCategory", subKind},
                 {"portrait", setting(glm::vec3(0), portrait)},
                 {"landscape", setting(glm::vec3(0), landscape)},
                 {"gameObject", nullptr},
                 {"preview", Json::array({Json{{"url", written.preview}, {"type", "image"}}})},
                 {"slots", nullptr},
                 {"disableSystemLight", false},
                 {"environmentLighting", nullptr},
                 {"replacePath", nullptr},
                 {"usable", true},
                 {"isDefault", false},
                 {"createdAt", "2026-12-29T00:00:00Z"}};
        return out;
    };

    std::vector<Json> scenes;
    {
        auto models = buildScenes();
        const std::vector<Json> lights{
            lighting("Gradient", colour(0.45f, 0.72f, 0.88f), colour(0.3f, 0.5f, 0.65f),
                     colour(0.45f, 0.42f, 0.35f), colour(0.5f, 0.6f, 0.7f), 1),
            lighting("Skybox", colour(0.6f, 0.75f, 0.95f), colour(0.6f, 0.7f, 0.6f), colour(0.4f, 0.5f, 0.3f),
                     colour(0.6f, 0.65f, 0.7f), 1.1f),
            lighting("Color", colour(0.3f, 0.3f, 0.5f), colour(0.3f, 0.3f, 0.5f), colour(0.2f, 0.2f, 0.3f),
                     colour(0.38f, 0.34f, 0.55f, 1.2f), 1),
            lighting("Gradient", colour(1.0f, 0.85f, 0.9f), colour(0.9f, 0.75f, 0.8f),
                     colour(0.7f, 0.55f, 0.5f), colour(0.9f, 0.8f, 0.85f), 1)};
        for (std::size_t i = 0; i < models.size(); ++i) {
            const auto& item = models[i];
            const auto written = catalogue.bundle("Scenes", item.key, encodeBundle(item.model),
                                                  scenePreview(item.model, size), item.key == "bg_002_ocean");
            Json a = asset(written, item.title, sceneCategory, nullptr, nullptr, nullptr);
            a["environmentLighting"] = lights[i];
            scenes.push_back(a);
        }
    }

    std::vector<Json> bodies;
    std::vector<std::size_t> bodyTriangles;
    for (const auto& item : buildBodies()) {
        const auto written =
            catalogue.bundle("Bodies", item.key, encodeBundle(item.model), preview(item.model, size), false);
        bodies.push_back(asset(written, item.title, bodyCategory, nullptr, nullptr, nullptr));
        bodyTriangles.push_back(item.model.triangleCount());
    }
    std::vector<Json> hats, faceThings;
    std::size_t accessoryTriangles = 0, largestHat = 0;
    for (const auto& item : buildHats()) {
        const auto written = catalogue.bundle("Accessories", item.key, encodeBundle(item.model),
                                              preview(item.model, size), false);
        hats.push_back(asset(written, item.title, accessoryCategory, hatKind, nullptr, nullptr));
        largestHat = std::max(largestHat, item.model.triangleCount());
    }
    for (const auto& item : buildFaceAccessories()) {
        const auto written = catalogue.bundle("Accessories", item.key, encodeBundle(item.model),
                                              preview(item.model, size), false);
        faceThings.push_back(asset(written, item.title, accessoryCategory, faceKind, nullptr, nullptr));
        accessoryTriangles += item.model.triangleCount();
    }

    auto characters = buildCharacters();
    // Make-up shows best on the white bunny.
    const Character& sample = characters[3];
    std::vector<Json> tones, paints;
    for (const auto& makeUp : buildMakeUp()) {
        const auto written =
            catalogue.bundle("Materials", makeUp.key, encodeMaterialBundle(makeUp.material),
                             swatch(makeUp.material, sample.model, sample.skinNode, size), false);
        (makeUp.overlay ? paints : tones)
            .push_back(asset(written, makeUp.title, makeUpCategory, makeUp.overlay ? paintKind : toneKind,
                             nullptr, nullptr));
    }

    const Framing portrait = portraitFraming(), landscape = landscapeFraming();
    Json list = Json::array();
    Json everyCharacter = Json::array(), heads = Json::array();
    int slotId = 1000;
    for (std::size_t c = 0; c < characters.size(); ++c) {
        const auto& character = characters[c];
        const auto written = catalogue.bundle("Characters", character.key, encodeBundle(character.model),
                                              preview(character.model, size, !character.disableSystemLight),
                                              character.key == "a001_shark");
        Json a = asset(written, character.title, character.complete ? roleCategory : headCategory, nullptr,
                       &portrait, &landscape);
        a["disableSystemLight"] = character.disableSystemLight;
        if (character.disableSystemLight)
            a["environmentLighting"] =
                lighting("Gradient", colour(0.95f, 0.93f, 1.0f), colour(0.75f, 0.75f, 0.9f),
                         colour(0.45f, 0.45f, 0.6f), colour(0.78f, 0.78f, 0.9f), 1);
        const auto slot = [&](const Json& type, const Json& subType, const std::string& gameObject,
                              std::vector<Json> items, int defaultIndex, bool exclusive, bool required) {
            for (std::size_t i = 0; i < items.size(); ++i)
                items[i]["isDefault"] = int(i) == defaultIndex;
            return Json{{"id", slotId++},
                        {"type", type},
                        {"subType", subType},
                        {"gameObject", gameObject},
                        {"defaultPosition", vector(glm::vec3(0))},
                        {"defaultScale", vector(glm::vec3(1))},
                        {"defaultRotation", vector(glm::vec3(0))},
                        {"loadableAssets", items},
                        {"exclusive", exclusive},
                        {"required", required},
                        {"sceneCommon", false}};
        };
        Json slots = Json::array();
        slots.push_back(
            slot(sceneCategory, nullptr, "ARContainer", scenes, int(c % scenes.size()), true, false));
        if (!character.complete) {
            slots.push_back(
                slot(bodyCategory, nullptr, kNeckSocket, bodies, int(c % bodies.size()), true, true));
            summary.largestDressedCharacter =
                std::max(summary.largestDressedCharacter,
                         character.model.triangleCount() +
                             *std::max_element(bodyTriangles.begin(), bodyTriangles.end()) + largestHat +
                             accessoryTriangles);
        } else {
            summary.largestDressedCharacter =
                std::max(summary.largestDressedCharacter,
                         character.model.triangleCount() + largestHat + accessoryTriangles);
        }
        slots.push_back(
            slot(accessoryCategory, hatKind, kHatSocket, hats, c == 0 ? -1 : int(c % 3), true, false));
        slots.push_back(
            slot(accessoryCategory, faceKind, kFaceSocket, faceThings, c == 4 ? 0 : -1, false, false));
        slots.push_back(slot(makeUpCategory, toneKind, character.skinNode, tones, -1, true, false));
        slots.push_back(
            slot(makeUpCategory, paintKind, character.skinNode, paints, c == 3 ? 0 : -1, false, false));
        a["slots"] = slots;
        everyCharacter.push_back(a["id"]);
        if (!character.complete)
            heads.push_back(a["id"]);
        list.push_back(a);
    }
    // Every item is listed too, for its own tab, on the pages of the characters that offer it.
    for (const auto* items : {&scenes, &hats, &faceThings, &tones, &paints})
        for (Json item : *items) {
            item["characters"] = everyCharacter;
            list.push_back(item);
        }
    for (Json item : bodies) {
        item["characters"] = heads;
        list.push_back(item);
    }
    catalogue.finish(list);
    summary.bundles = int(scenes.size() + bodies.size() + hats.size() + faceThings.size() + tones.size() +
                          paints.size() + characters.size());
    return summary;
}

} // namespace pelmora::catalogue
