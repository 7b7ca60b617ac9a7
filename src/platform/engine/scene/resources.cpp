/*
 * Turns a path relative to the resources folder into text, bytes, a picture or a render texture.
 * The first three need a file, which locate() finds by trying extensions; a missing file gives an
 * empty result silently, while a failed read or decode is logged first. Render textures are made
 * rather than read, so they work without a file, and they are shared through a cache that lasts
 * until clear().
 */
#include "platform/engine/resources.h"

#include <fmt/format.h>
#include <map>

#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace pelmora::engine::resources {

namespace {

// The order of the extensions decides: the first one that names a regular file wins. With "notes"
// and both notes.txt and notes.json present, loadText() reads notes.txt.
std::optional<std::filesystem::path> locate(std::string_view path,
                                            std::initializer_list<const char*> extensions) {
    if (path.find("..") != std::string_view::npos)
        return std::nullopt;
    const auto base = app_paths::get().resources / std::filesystem::path(path);
    std::error_code error;
    for (const char* extension : extensions) {
        // The extension is appended to the text of the path, not put in place of an old one:
        // "icons/star" becomes "icons/star.png". The empty extension lets a caller give the full
        // file name.
        auto candidate = base;
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

// std::less<> allows a look-up by string_view without building a string first.
std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>>& renderTextures() {
    static std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> made;
    return made;
}

} // namespace

std::optional<std::string> loadText(std::string_view path) {
    const auto file = locate(path, {"", ".txt", ".bytes", ".json"});
    if (!file)
        return std::nullopt;
    try {
        return files::readText(*file);
    } catch (const files::FileError& error) {
        log::error(error.what());
        return std::nullopt;
    }
}

std::optional<std::vector<std::byte>> loadBytes(std::string_view path) {
    const auto file = locate(path, {"", ".bytes", ".txt"});
    if (!file)
        return std::nullopt;
    try {
        return files::readBytes(*file);
    } catch (const files::FileError& error) {
        log::error(error.what());
        return std::nullopt;
    }
}

std::shared_ptr<Texture2D> loadTexture(std::string_view path) {
    const auto file = locate(path, {"", ".png", ".jpg", ".jpeg"});
    if (!file)
        return nullptr;
    try {
        auto texture = Texture2D::decode(files::readBytes(*file));
        texture->name = std::string(path);
        return texture;
    } catch (const std::exception& error) {
        log::error(fmt::format("The picture {} cannot be used: {}", file->string(), error.what()));
        return nullptr;
    }
}

std::shared_ptr<RenderTexture> loadRenderTexture(std::string_view path) {
    auto& made = renderTextures();
    // A repeated path gives the same texture object, so whoever draws into it and whoever shows it
    // share one. Failures are not kept; the next call tries again.
    if (const auto found = made.find(path); found != made.end())
        return found->second;
    // Used for each key that the description lacks, and for everything when there is no
    // description. An error midway is logged, and the values read before it stay.
    int width = 1280, height = 720, depth = 0;
    if (const auto file = locate(path, {".json"})) {
        try {
            const Json description = Json::parse(files::readText(*file));
            width = description.value("width", width);
            height = description.value("height", height);
            depth = description.value("depth", depth);
        } catch (const std::exception& error) {
            log::error(
                fmt::format("The render texture {} is described wrongly: {}", file->string(), error.what()));
        }
    }
    std::shared_ptr<RenderTexture> texture;
    try {
        texture = RenderTexture::create(width, height, depth);
    } catch (const std::invalid_argument& error) {
        log::error(fmt::format("The render texture {} cannot be made: {}", path, error.what()));
        return nullptr;
    }
    texture->name = std::string(path);
    made.emplace(std::string(path), texture);
    return texture;
}

void clear() {
    renderTextures().clear();
}

} // namespace pelmora::engine::resources
