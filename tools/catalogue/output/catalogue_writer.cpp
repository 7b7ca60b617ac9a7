/*
 * Builds every item, encodes it, renders its preview and lists it all in two JSON files. Scenes,
 * bodies, hats, face accessories and make-up come before the characters, because a character's
 * preview and slots draw on the bundles and entries already gathered for them. Each item passes
 * through Catalogue::bundle(), which writes its files and records its digest, and then through the
 * asset() lambda, which numbers and describes it. Lists of bundles and of entries are filled in
 * step, so one index serves both. Catalogue::finish() runs last, when the lists are complete.
 */
#include "output/catalogue_writer.h"

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model/characters.h"
#include "model/pose.h"
#include "output/bundle_writer.h"
#include "output/framing.h"
#include "output/png.h"
#include "output/staging.h"
#include "output/studio.h"

namespace pelmora::catalogue {
namespace {

using Json = nlohmann::ordered_json;

Json vector(glm::vec3 v) {
    return Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

Json category(int id, const std::string& name, const std::string& displayName, int parentId) {
    return Json{{"id", id}, {"name", name}, {"displayName", displayName}, {"parentId", parentId}};
}

// A null framing yields a null camera, as for items that are not characters. The values are copied
// out, so the pointer is not kept.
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

// The flat colour carries its own intensity; the sky, equator and ground colours get an i of 1.
Json ambientJson(const AmbientLight& light) {
    const auto colour = [](glm::vec3 c, float i = 1) {
        return Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", 1}, {"i", i}};
    };
    return Json{{"source", light.source},
                {"ambientMode", light.source},
                {"intensityMultiplier", light.intensity},
                {"ambientSkyColor", colour(light.sky)},
                {"ambientEquatorColor", colour(light.equator)},
                {"ambientGroundColor", colour(light.ground)},
                {"ambientLight", colour(light.flat, light.flatIntensity)}};
}

// What bundle() hands to asset(). The address is complete, while the preview is just a file name.
struct Written {
    std::string key;
    std::string address;
    std::string preview;
};

class Catalogue {
public:
    // Keeps a reference to the options, which must outlive the object. Creating the two folders
    // also creates the parents that finish() writes into. The built-in folder is created if need
    // be but not emptied.
    explicit Catalogue(const CatalogueOptions& options) : options_(options) {
        // What an earlier run wrote goes, so that a renamed item leaves no stale bundle behind.
        std::filesystem::remove_all(options.folder / "addressable" / "bundles");
        std::filesystem::remove_all(options.folder / "previews");
        std::filesystem::create_directories(options.folder / "addressable" / "bundles");
        std::filesystem::create_directories(options.folder / "previews");
        if (!options.builtInFolder.empty())
            std::filesystem::create_directories(options.builtInFolder);
    }

    // Writes one item under its key and records it for the content list. Keys have to be unique
    // across all kinds: a repeated one would overwrite the earlier bundle, preview and content
    // entry. The digest is taken from the same bytes that go to disk.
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

    // To be called after the last bundle(), because content_ is complete only then.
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

} // namespace

// Needs at least one body and at least four characters, since the make-up swatches pick their
// sample from both lists by index.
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
    // Parent 0 marks a top-level category; these four hang under Accessories (5) and Make-up (6).
    const Json hatKind = category(51, "hat", "Hats", 5);
    const Json faceKind = category(52, "face", "Face", 5);
    const Json toneKind = category(61, "tone", "Skin", 6);
    const Json paintKind = category(62, "paint", "Face paint", 6);

    // Asset ids start at 100, clear of the category ids, and follow the order of the asset()
    // calls: scenes, bodies, hats, face accessories, make-up, characters. An item added early in
    // that order shifts the ids of those after it.
    int nextId = 100;
    const auto asset = [&](const Written& written, const std::string& title, const Json& kind,
                           const Json& subKind, const Framing* portrait, const Framing* landscape) {
        // Fills in neutral defaults; callers overwrite the lighting, the slots and the default
        // mark where an item differs. The creation time is a constant, so it does not vary between
        // runs.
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

    Studio studio;
    const Pose facingViewer = lookingAtViewer();

    std::vector<Json> scenes;
    const auto sceneLights = sceneLighting();
    {
        auto models = buildScenes();
        // Scene i is lit by sceneLights[i], so both lists must keep the same order.
        for (std::size_t i = 0; i < models.size(); ++i) {
            const auto& item = models[i];
            const auto bytes = encodeBundle(item.model);
            const Framing framing = landscapeFraming();
            // Stands where the landscape framing does but with a wider field of view, 50 degrees
            // instead of 32, which takes in more of the scene.
            const Shot shot{.width = size,
                            .height = size,
                            .camera = framing.camera,
                            .fov = 50,
                            .lighting = sceneLights[i].lighting()};
            const auto written =
                catalogue.bundle("Scenes", item.key, bytes, studio.take({{.bundle = bytes}}, shot),
                                 item.key == "bg_002_ocean");
            Json a = asset(written, item.title, sceneCategory, nullptr, nullptr, nullptr);
            a["environmentLighting"] = ambientJson(sceneLights[i]);
            scenes.push_back(a);
        }
    }

    // What a character is dressed in by default, kept for its preview.
    std::vector<std::vector<std::uint8_t>> bodyBundles, hatBundles, faceBundles, paintBundles;
    std::vector<Bounds> bodyBounds;
    std::vector<Json> bodies;
    std::vector<std::size_t> bodyTriangles;
    // Bundles, triangle counts and entries are pushed in step, so that defaults.body, the index of
    // a character's usual body, fits them all.
    for (const auto& item : buildBodies()) {
        const auto bytes = encodeBundle(item.model);
        bodyBounds.push_back(boundsOf(item.model));
        const auto written =
            catalogue.bundle("Bodies", item.key, bytes,
                             studio.take({{.bundle = bytes}}, framedOn(bodyBounds.back(), size)), false);
        bodies.push_back(asset(written, item.title, bodyCategory, nullptr, nullptr, nullptr));
        bodyTriangles.push_back(item.model.triangleCount());
        bodyBundles.push_back(bytes);
    }
    std::vector<Json> hats, faceThings;
    std::size_t accessoryTriangles = 0, largestHat = 0;
    for (const auto& item : buildHats()) {
        const auto bytes = encodeBundle(item.model);
        const auto written = catalogue.bundle(
            "Accessories", item.key, bytes,
            studio.take({{.bundle = bytes}}, framedOn(boundsOf(item.model), size, true)), false);
        hats.push_back(asset(written, item.title, accessoryCategory, hatKind, nullptr, nullptr));
        // The hat slot is exclusive, so just the largest hat counts towards the triangle total.
        // The face slot is not, so its pieces are summed: hats of 800 and 1200 with face pieces of
        // 100 and 200 give 1200 + 300.
        largestHat = std::max(largestHat, item.model.triangleCount());
        hatBundles.push_back(bytes);
    }
    for (const auto& item : buildFaceAccessories()) {
        const auto bytes = encodeBundle(item.model);
        const auto written = catalogue.bundle(
            "Accessories", item.key, bytes,
            studio.take({{.bundle = bytes}}, framedOn(boundsOf(item.model), size, true)), false);
        faceThings.push_back(asset(written, item.title, accessoryCategory, faceKind, nullptr, nullptr));
        accessoryTriangles += item.model.triangleCount();
        faceBundles.push_back(bytes);
    }

    // Encoded ahead of the make-up, whose swatches need a character bundle, and used again below
    // for the previews and the files.
    auto characters = buildCharacters();
    std::vector<std::vector<std::uint8_t>> characterBundles;
    for (const auto& character : characters)
        characterBundles.push_back(encodeBundle(character.model));
    // Make-up shows best on the white bunny.
    const std::size_t sample = 3;
    std::vector<Json> tones, paints;
    std::vector<bool> paintIsOverlay;
    for (const auto& makeUp : buildMakeUp()) {
        const auto bytes = encodeMaterialBundle(makeUp.material);
        const Character& bunny = characters[sample];
        // Shows the make-up on the sample head, set on a body. The remainder keeps the body index
        // in range: with two bodies, 3 % 2 picks body 1. The framing covers the head alone, in the
        // pose it is drawn in.
        const Image swatch =
            studio.take({{.bundle = bodyBundles[sample % bodyBundles.size()]},
                         {.bundle = characterBundles[sample], .under = kNeckSocket, .pose = facingViewer}},
                        framedOn(boundsOf(bunny.model, glm::mat4(1), facingViewer), size),
                        {{.bundle = bytes, .mesh = bunny.skinNode, .overlay = makeUp.overlay}});
        const auto written = catalogue.bundle("Materials", makeUp.key, bytes, swatch, false);
        (makeUp.overlay ? paints : tones)
            .push_back(asset(written, makeUp.title, makeUpCategory, makeUp.overlay ? paintKind : toneKind,
                             nullptr, nullptr));
        // Kept for overlays alone, in step with paints, so defaults.paint counts overlays and
        // skips the tones.
        if (makeUp.overlay)
            paintBundles.push_back(bytes);
    }

    const Framing portrait = portraitFraming(), landscape = landscapeFraming();
    Json list = Json::array();
    Json everyCharacter = Json::array(), heads = Json::array();
    int slotId = 1000;
    for (std::size_t c = 0; c < characters.size(); ++c) {
        const auto& character = characters[c];
        const Defaults defaults = defaultsFor(c);
        // A character that switches the system light off is shown under its own light, the others
        // under the default lighting.
        const Lighting light = character.disableSystemLight ? ownLight().lighting(false) : Lighting{};
        std::vector<Piece> pieces;
        // Measured from the character alone, so hats and face accessories do not widen the shot.
        Bounds framing = boundsOf(character.model, glm::mat4(1), facingViewer);
        if (!character.complete) {
            // A head needs a valid defaults.body, whereas a negative hat, face or paint below
            // means that there is none.
            pieces.push_back({.bundle = bodyBundles[static_cast<std::size_t>(defaults.body)]});
            // A head shows with the top of its body.
            framing.low.y -= 0.12f;
        }
        pieces.push_back({.bundle = characterBundles[c],
                          .under = character.complete ? "" : kNeckSocket,
                          .pose = facingViewer});
        if (defaults.hat >= 0)
            pieces.push_back(
                {.bundle = hatBundles[static_cast<std::size_t>(defaults.hat)], .under = kHatSocket});
        if (defaults.face >= 0)
            pieces.push_back(
                {.bundle = faceBundles[static_cast<std::size_t>(defaults.face)], .under = kFaceSocket});
        std::vector<Paint> paint;
        if (defaults.paint >= 0)
            paint.push_back({.bundle = paintBundles[static_cast<std::size_t>(defaults.paint)],
                             .mesh = character.skinNode,
                             .overlay = true});
        // framedOn() returns a whole shot, so the light has to be set afterwards.
        Shot shot = framedOn(framing, size);
        shot.lighting = light;
        // The file holds the bare character; body, accessories and paint appear just in the
        // preview. The shark also goes to the built-in folder, as the ocean scene does.
        const auto written =
            catalogue.bundle("Characters", character.key, characterBundles[c],
                             studio.take(pieces, shot, paint), character.key == "a001_shark");
        Json a = asset(written, character.title, character.complete ? roleCategory : headCategory, nullptr,
                       &portrait, &landscape);
        a["disableSystemLight"] = character.disableSystemLight;
        if (character.disableSystemLight)
            a["environmentLighting"] = ambientJson(ownLight());
        // Takes the items by value, because each slot marks its own default and the shared lists
        // must stay unmarked for the next character. A default index of -1 matches no item. Slot
        // ids run on across characters: a complete one uses five and a head six, so after a
        // complete first character the second starts at 1005.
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
        slots.push_back(slot(sceneCategory, nullptr, "ARContainer", scenes, defaults.scene, true, false));
        if (!character.complete) {
            // Required, unlike the other slots, since a head is not whole without a body.
            slots.push_back(slot(bodyCategory, nullptr, kNeckSocket, bodies, defaults.body, true, true));
            // The heaviest outfit on offer: the largest body and the largest hat, one of each at a
            // time, plus all the face accessories together.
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
        slots.push_back(slot(accessoryCategory, hatKind, kHatSocket, hats, defaults.hat, true, false));
        slots.push_back(
            slot(accessoryCategory, faceKind, kFaceSocket, faceThings, defaults.face, false, false));
        // No tone is the default, so the skin starts with its own material.
        slots.push_back(slot(makeUpCategory, toneKind, character.skinNode, tones, -1, true, false));
        slots.push_back(
            slot(makeUpCategory, paintKind, character.skinNode, paints, defaults.paint, false, false));
        a["slots"] = slots;
        // Gathered here and used after the loop, when the id lists are complete.
        everyCharacter.push_back(a["id"]);
        if (!character.complete)
            heads.push_back(a["id"]);
        list.push_back(a);
    }
    // Every item is listed too, for its own tab, on the pages of the characters that offer it.
    for (const auto* items : {&scenes, &hats, &faceThings, &tones, &paints})
        for (Json item : *items) {
            // The loop variable is a copy, so this list of characters does not enter the shared
            // entries.
            item["characters"] = everyCharacter;
            list.push_back(item);
        }
    // Bodies go with heads alone, as a complete character has no slot for them.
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
