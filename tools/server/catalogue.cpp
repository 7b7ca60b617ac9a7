/*
 * Reads the asset list into memory once, then answers filtered pages and file lookups from it
 * without changing it. find() walks the assets in file order, keeps the slice the page asks for
 * and hands out copies whose relative addresses makeWhole() has joined to the server's root. Those
 * addresses lead back to the /api/addressable/ and /previews/ routes, which resolve them through
 * bundleFile() and previewFile(). Both lookups go through fileInside(), so the rules on paths
 * stand in one place.
 */
#include "catalogue.h"

#include <algorithm>

#include "platform/base/files.h"

namespace pelmora::server {
namespace {

bool isWholeAddress(const std::string& address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

// Gives an empty text when the key is missing or is not an object with a text "name". Such an
// asset passes an empty filter but fails a filter of non-empty names.
std::string nameOf(const Json& asset, const char* key) {
    const auto found = asset.find(key);
    if (found == asset.end() || !found->is_object())
        return {};
    const auto name = found->find("name");
    return name != found->end() && name->is_string() ? name->get<std::string>() : std::string();
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// Character 0 passes every asset, and so does an asset without a "characters" list. An empty list
// is still a list: it fits no character but 0.
bool fitsCharacter(const Json& asset, int characterId) {
    const auto characters = asset.find("characters");
    if (characterId == 0 || characters == asset.end() || !characters->is_array())
        return true;
    return std::any_of(characters->begin(), characters->end(), [&](const Json& id) {
        return id.is_number_integer() && id.get<int>() == characterId;
    });
}

// Makes relative bundle and picture addresses whole, everywhere in the asset, slots included.
void makeWhole(Json& value, const std::string& root) {
    if (value.is_array()) {
        for (auto& item : value)
            makeWhole(item, root);
        return;
    }
    if (!value.is_object())
        return;
    // Dropped from each object the recursion reaches, and before the loop, since erasing during it
    // would upset the iteration.
    value.erase("characters");
    for (auto& [key, item] : value.items()) {
        if (key == "addressable" && item.is_string() && !item.get<std::string>().empty() &&
            !isWholeAddress(item.get<std::string>())) {
            item = root + "/api/addressable/" + item.get<std::string>();
        } else if (key == "preview" && item.is_array()) {
            for (auto& preview : item) {
                if (!preview.is_object())
                    continue;
                auto url = preview.find("url");
                if (url != preview.end() && url->is_string() && !isWholeAddress(url->get<std::string>()))
                    *url = root + "/previews/" + url->get<std::string>();
            }
        } else {
            makeWhole(item, root);
        }
    }
}

} // namespace

Catalogue Catalogue::load(const std::filesystem::path& folder) {
    Catalogue catalogue;
    catalogue.folder_ = folder;
    const auto file = folder / "catalogue.json";
    // The empty folder is caught first: joined with the file name it would mean catalogue.json in
    // the working directory.
    if (folder.empty() || !std::filesystem::exists(file))
        return catalogue;
    Json document;
    try {
        document = parseJsonText(files::readText(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
    const auto assets = document.find("assets");
    if (!document.is_object() || assets == document.end() || !assets->is_array())
        throw std::runtime_error(file.string() + ": expected an object with a list \"assets\"");
    for (const auto& asset : *assets) {
        if (!asset.is_object() || !asset.contains("id") || !asset["id"].is_number_integer())
            throw std::runtime_error(file.string() + ": every asset needs an integer \"id\"");
        catalogue.assets_.push_back(asset);
    }
    if (const auto tags = document.find("tags"); tags != document.end() && tags->is_array())
        catalogue.tags_ = *tags;
    return catalogue;
}

Page Catalogue::find(const Query& query, const std::string& root) const {
    Page page;
    const int pageSize = std::clamp(query.pageSize <= 0 ? 20 : query.pageSize, 1, 100);
    // Page 3 of 20 starts at match 40, counted from zero; pages below 1 read as page 1.
    const long first = static_cast<long>(std::max(query.page, 1) - 1) * pageSize;
    for (const auto& asset : assets_) {
        if (!listed(query.categories, nameOf(asset, "category")) ||
            !listed(query.subCategories, nameOf(asset, "subCategory")) ||
            !fitsCharacter(asset, query.characterId))
            continue;
        // Until it is raised below, total is the index of the current match. Counting goes on past
        // the page, since the caller also gets the number of all matches.
        if (page.total >= first && page.total < first + pageSize) {
            Json item = asset;
            makeWhole(item, root);
            page.items.push_back(std::move(item));
        }
        ++page.total;
    }
    return page;
}

std::optional<std::filesystem::path> Catalogue::bundleFile(const std::string& relative) const {
    return fileInside(folder_ / "addressable", relative);
}

std::optional<std::filesystem::path> Catalogue::previewFile(const std::string& relative) const {
    return fileInside(folder_ / "previews", relative);
}

std::optional<std::filesystem::path> fileInside(const std::filesystem::path& folder,
                                                const std::string& relative) {
    if (folder.empty() || relative.empty() || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path path(relative);
    if (path.is_absolute())
        return std::nullopt;
    // Dot parts are refused even where the path would stay inside, as in "a/../b"; a name such as
    // "a..b" passes.
    for (const auto& part : path) {
        if (part == ".." || part == ".")
            return std::nullopt;
    }
    std::error_code error;
    // Both sides are resolved, so a folder that is itself reached through a link still compares as
    // a prefix.
    const auto base = std::filesystem::weakly_canonical(folder, error);
    const auto file = std::filesystem::weakly_canonical(folder / path, error);
    if (error)
        return std::nullopt;
    // A link inside the folder may still point out of it.
    const auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    // The comparison goes part by part, not by characters, so "previews2" does not count as inside
    // "previews".
    if (baseEnd != base.end() || !std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

} // namespace pelmora::server
