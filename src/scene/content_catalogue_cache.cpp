/*
 * Installs the content catalogue from the server's text or, failing that, from the copy kept on
 * disk. Every way to lose the server's text (no fetcher, an address that cannot be resolved, a
 * failed download, text that does not parse) leads into one fallback, which settles the promise
 * itself. A successful download refreshes the kept copy for later starts.
 */
#include "scene/content_catalogue_cache.h"

#include <fmt/core.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"

namespace pelmora::scene {
namespace {

namespace bundles = engine::asset_bundles;

// Throws when the file cannot be read or parsed; parsing comes first, so the catalogue in use is
// then left as it was.
void useKeptCopy(const std::filesystem::path& keptCopy) {
    const auto bytes = files::readBytes(keptCopy);
    bundles::setCatalogue(engine::ContentCatalogue::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

} // namespace

Promise<void> loadContentCatalogue(const std::string& address, const std::filesystem::path& keptCopy) {
    Promise<void> done;
    // Captures by value, because the fetch may end after this function has returned. If the kept
    // copy fails too, the error carries both reasons, as in "no content catalogue: there is no way
    // to download it; no kept copy: ...".
    auto fallBack = [done, keptCopy](const std::string& reason) mutable {
        try {
            useKeptCopy(keptCopy);
            log::warning(fmt::format("The content catalogue is the kept copy: {}", reason));
            done.resolve();
        } catch (const std::exception& error) {
            done.reject(std::make_exception_ptr(engine::BundleError(
                fmt::format("no content catalogue: {}; no kept copy: {}", reason, error.what()))));
        }
    };
    const auto& fetcher = bundles::settings().fetcher;
    if (!fetcher) {
        fallBack("there is no way to download it");
        return done;
    }
    std::string location;
    try {
        location = bundles::resolve({engine::ResourceType::Catalogue, address});
    } catch (const std::exception& error) {
        fallBack(error.what());
        return done;
    }
    fetcher->fetch(location)
        .then([done, keptCopy, fallBack](const std::vector<std::byte>& bytes) mutable {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            try {
                // Parsed before it is written, so unreadable text from the server never replaces a
                // good kept copy.
                bundles::setCatalogue(engine::ContentCatalogue::parse(text));
            } catch (const std::exception& error) {
                fallBack(error.what());
                return;
            }
            // The new catalogue is already in use here, so a failed write costs only the copy for
            // later starts and the promise still resolves.
            try {
                files::makeFolders(keptCopy.parent_path());
                files::writeAtomically(keptCopy, text);
            } catch (const std::exception& error) {
                log::warning(fmt::format("The content catalogue cannot be kept: {}", error.what()));
            }
            done.resolve();
        })
        .catch_([fallBack](const std::exception_ptr& failure) mutable { fallBack(errorMessage(failure)); });
    return done;
}

} // namespace pelmora::scene
