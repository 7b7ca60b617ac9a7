// The catalogue that the server offers, read once from its folder:
//
//     catalogue.json   {"assets": [asset, …], "tags": [tag, …]}
//     addressable/     asset bundles and the content catalogue, served under /api/addressable/
//     previews/        preview pictures, served under /previews/
//
// An asset is written as the app reads it. Its "addressable" and the "url" of each preview may be
// relative to addressable/ and previews/; the server makes them whole addresses on the way out. An
// asset may carry "characters", a list of character ids: it is then offered only on pages asked for
// one of those characters. That key stays on the server.
//
// Immutable once read; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace pelmora::server {

struct Page {
    std::vector<Json> items;
    int total = 0;
};

struct Query {
    std::vector<std::string> categories;    // empty: any
    std::vector<std::string> subCategories; // empty: any
    int page = 1;
    int pageSize = 20;
    int characterId = 0; // 0: any
};

class Catalogue {
public:
    Catalogue() = default;
    // A missing folder or catalogue.json gives an empty catalogue; a malformed one throws
    // std::runtime_error naming the file.
    static Catalogue load(const std::filesystem::path& folder);

    // `root` is the server's own address, which relative addresses are made whole with.
    Page find(const Query& query, const std::string& root) const;
    const Json& tags() const { return tags_; }
    std::size_t size() const { return assets_.size(); }

    // The file under addressable/ or previews/ that a request path names, when it stays inside.
    std::optional<std::filesystem::path> bundleFile(const std::string& relative) const;
    std::optional<std::filesystem::path> previewFile(const std::string& relative) const;

private:
    std::filesystem::path folder_;
    std::vector<Json> assets_;
    Json tags_ = Json::array();
};

// The file that `relative` names inside `folder`, or nothing when it would climb out, is absolute
// or does not name a regular file.
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& folder,
                                                const std::string& relative);

} // namespace pelmora::server
