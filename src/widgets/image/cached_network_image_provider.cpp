/*
 * Fetches pictures by way of memory, then the cached file, then the network. Two process-wide maps
 * are shared by all providers: finished pictures, and promises of loads still running, which later
 * requests for the same key join. Whatever the source, load attaches the handlers that clear the
 * running entry and, on success, store the picture. Downloaded bytes are decoded before they are
 * written to the file cache.
 */
#include "widgets/image/cached_network_image_provider.h"

#include <fmt/core.h>

#include <filesystem>
#include <functional>
#include <unordered_map>

#include "core/storage/cache_file_helper.h"
#include "core/storage/database.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/net/web_request.h"

namespace pelmora::widgets {
namespace {

struct KeyHash {
    std::size_t operator()(const CachedNetworkImageProvider& p) const { return p.hash(); }
};

// `pictures` keeps its entries until clearMemoryCache; an entry in `loading` lasts until its
// promise settles.
struct Memory {
    std::unordered_map<CachedNetworkImageProvider, ui::Picture, KeyHash> pictures;
    std::unordered_map<CachedNetworkImageProvider, Promise<ui::Picture>, KeyHash> loading;
};

Memory& memory() {
    static auto* m = new Memory;
    return *m;
}

// The path of the address without its query or fragment.
std::string pathOf(const std::string& url) {
    // The query goes first, so a slash inside it cannot be mistaken for the start of the path.
    std::string path = url.substr(0, url.find_first_of("?#"));
    auto scheme = path.find("://");
    // Skips the three characters of \"://\", so the slash found is the one after the host. An
    // address that ends with its host gives an empty path.
    auto slash = path.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : path.substr(slash);
}

bool isWebAddress(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// A picture of sane size decoded from the bytes, or none.
ui::Picture decode(std::span<const std::uint8_t> bytes, std::string& why) {
    try {
        ui::Picture picture = ui::Picture::fromBytes(bytes);
        const ui::Size size = picture.size();
        // A side of exactly kMaximumSide still passes. `why` is filled only when the result is
        // empty.
        if (size.width > CachedNetworkImageProvider::kMaximumSide ||
            size.height > CachedNetworkImageProvider::kMaximumSide) {
            why = fmt::format("the picture is {} by {} pixels", size.width, size.height);
            return {};
        }
        return picture;
    } catch (const ui::PictureError& error) {
        why = error.what();
        return {};
    }
}

} // namespace

std::size_t CachedNetworkImageProvider::hash() const {
    // The headers take no part: providers that differ only in them share a hash.
    return (std::hash<std::string>{}(url)*397) ^ std::hash<double>{}(scale);
}

std::string CachedNetworkImageProvider::text() const {
    return fmt::format("CachedNetworkImageProvider(\"{}\", scale: {})", url, scale);
}

bool CachedNetworkImageProvider::isGif(const std::string& url) {
    // The query is cut off before the test, so /clip.gif?size=2 counts as a GIF; the comparison is
    // case-sensitive.
    return pathOf(url).ends_with(".gif");
}

ui::Picture CachedNetworkImageProvider::cached() const {
    auto& m = memory();
    auto it = m.pictures.find(*this);
    return it == m.pictures.end() ? ui::Picture{} : it->second;
}

void CachedNetworkImageProvider::clearMemoryCache() {
    // Loads under way are not touched and still store their pictures when they finish.
    memory().pictures.clear();
}

Promise<ui::Picture> CachedNetworkImageProvider::load() const {
    auto& m = memory();
    if (auto picture = cached())
        return Promise<ui::Picture>::resolved(picture);
    // Two widgets that ask for the same picture at once share one download.
    if (auto it = m.loading.find(*this); it != m.loading.end())
        return it->second;

    Promise<ui::Picture> result;
    if (!isWebAddress(url)) {
        result = Promise<ui::Picture>::rejected(CachedImageError(
            fmt::format("Failed to load from url \"{}\": only http and https are fetched", url)));
    } else {
        std::optional<ui::Picture> fromFile;
        // Both the record and the file itself must exist; a record whose file was deleted leads to
        // the network.
        if (auto path = core::FileRecordDBApi::GetCachedFilePath(url);
            path && std::filesystem::exists(*path)) {
            // Trouble with the cached file is never the caller's failure: it is logged, `fromFile`
            // stays empty and the download takes over.
            try {
                const auto bytes = files::readBytes(*path);
                std::string why;
                ui::Picture picture =
                    decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, why);
                if (picture)
                    fromFile = picture;
                else
                    log::warning(fmt::format("The cached file {} of {} is damaged ({}); downloading it again",
                                             *path, url, why));
            } catch (const std::exception& error) {
                log::warning(fmt::format("Failed to get file \"file://{}\": {}", *path, error.what()));
            }
        }
        result = fromFile ? Promise<ui::Picture>::resolved(*fromFile) : loadFromNetwork();
    }

    // The handlers need their own copy, as the provider may be a local of the caller that is gone
    // when the promise settles.
    const CachedNetworkImageProvider key = *this;
    // Entered before the handlers are attached: should one run at once for a settled promise, its
    // erase must find the entry, or a finished load would stay listed as running.
    m.loading.emplace(key, result);
    result.then([key](const ui::Picture& picture) {
        memory().loading.erase(key);
        memory().pictures[key] = picture;
    });
    result.catch_([key](const std::exception_ptr& failure) {
        // Without this, later requests would be handed the same failed promise; now they try
        // again.
        memory().loading.erase(key);
        log::warning(fmt::format("{}\nImage provider: {}\nImage key: {}", errorMessage(failure), key.text(),
                                 key.text()));
    });
    return result;
}

Promise<ui::Picture> CachedNetworkImageProvider::loadFromNetwork() const {
    net::Request request{.url = url, .maximumReplyBytes = kMaximumBytes};
    for (const auto& [name, value] : headers)
        request.headers.emplace_back(name, value);
    const std::string address = url;
    Promise<net::Response> reply;
    // An exception from send becomes a rejection, so callers have one way to learn of a failure.
    try {
        reply = net::send(std::move(request));
    } catch (const std::exception& error) {
        return Promise<ui::Picture>::rejected(
            CachedImageError(fmt::format("Failed to load from url \"{}\": {}", address, error.what())));
    }
    // Both handlers below hold this promise, and whichever runs settles it: the first for an
    // answer of any status, the second when no answer came.
    Promise<ui::Picture> result;
    reply.then([result, address](const net::Response& response) mutable {
        // Only 200 to 299 passes; a 304 or a 404 is rejected with its number in the message.
        if (response.status < 200 || response.status >= 300) {
            result.reject(CachedImageError(
                fmt::format("Failed to load from url \"{}\": HTTP/1.1 {}", address, response.status)));
            return;
        }
        const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(response.body.data()),
                                                  response.body.size()};
        std::string why;
        // Decoded before saving, so a reply that is not a usable picture never enters the file
        // cache.
        ui::Picture picture = decode(bytes, why);
        if (!picture) {
            result.reject(CachedImageError(fmt::format("Failed to load from url \"{}\": {}", address, why)));
            return;
        }
        try {
            // The type is taken from the address, not the bytes: a JPEG is filed as \"png\".
            // Reading it back decodes the bytes without looking at that label.
            core::CacheFileHelper::SyncSaveCacheFile(address, std::as_bytes(bytes),
                                                     isGif(address) ? "gif" : "png");
        } catch (const std::exception& error) {
            // The picture is shown all the same; only the next run downloads it again.
            log::warning(fmt::format("Cannot cache {}: {}", address, error.what()));
        }
        result.resolve(picture);
    });
    reply.catch_([result, address](const std::exception_ptr& failure) mutable {
        result.reject(CachedImageError(
            fmt::format("Failed to load from url \"{}\": {}", address, errorMessage(failure))));
    });
    return result;
}

} // namespace pelmora::widgets
