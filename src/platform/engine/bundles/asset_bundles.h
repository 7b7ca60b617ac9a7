// Asset bundles: models and materials that the app loads by address, from its own folder or from
// the server.
//
// A bundle is a glTF 2.0 binary file (.glb). Its default scene becomes a hierarchy of game objects
// (converted to left-handed space: z negated), its meshes meshes with their morph targets as
// blend shapes (named by the mesh's `extras.targetNames`), its skins skinned renderers, its
// materials Standard materials with base colour, texture, emission and transparency. A node's `extras`
// may name components:
//
//     "extras": {"components": [{"type": "SwingBone", "settings": {"drag": 30}}]}
//
// and only types in the component registry are made; others are logged and skipped.
//
// The content catalogue (JSON) gives each address its bundle and the bundle's SHA-256:
//
//     {"bundles": {"Characters/a001_shark.prefab": {"bundle": "https://…/a001.glb", "sha256": "…"}}}
//
// Every location goes through the address hook before it is used. A location that is an http or
// https address is downloaded through the fetcher, checked against its SHA-256 and kept in the
// cache folder under that hash, so that it loads from there, offline, the next time; any other is
// a file (relative ones below the runtime folder). A bundle is read and parsed on a worker thread
// and turned into objects on the main thread; loads complete through promises on the main thread.
// A bundle that is truncated, hostile or fails its check rejects that load with a BundleError
// and harms nothing else.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/promise.h"
#include "platform/engine/render/material.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::engine {

class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a location names, as the address hook sees it.
enum class ResourceType { AssetBundle, Catalogue, Asset };

struct AssetLocation {
    ResourceType type = ResourceType::AssetBundle;
    std::string internalId;
};

using AddressHook = std::function<std::string(const AssetLocation&)>;

// Downloads for remote bundles and catalogues; the web-request layer provides the real one.
class BundleFetcher {
public:
    virtual ~BundleFetcher() = default;
    // Settles on the main thread with the body, or fails with the reason.
    virtual Promise<std::vector<std::byte>> fetch(const std::string& url) = 0;
};

// Serves "http://host/…" and "https://host/…" from a folder, by the path after the host; for tests.
class FolderFetcher final : public BundleFetcher {
public:
    explicit FolderFetcher(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Promise<std::vector<std::byte>> fetch(const std::string& url) override;
    int fetchCount() const { return fetchCount_; }

private:
    std::filesystem::path folder_;
    int fetchCount_ = 0;
};

struct CatalogueEntry {
    std::string bundle; // location of the bundle, before the hook
    std::string sha256; // lower-case hex; empty for a bundle that is not checked (local files only)
};

class ContentCatalogue {
public:
    // Throws BundleError for text that is not a catalogue.
    static ContentCatalogue parse(std::string_view text);
    const CatalogueEntry* find(std::string_view address) const;
    void add(std::string address, CatalogueEntry entry);
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, CatalogueEntry>> entries_;
};

class LoadedBundle;

namespace asset_bundles {

struct Settings {
    std::filesystem::path runtimeFolder; // bundles that ship with the app
    std::filesystem::path cacheFolder;   // downloaded bundles, by SHA-256
    std::shared_ptr<BundleFetcher> fetcher;
};

void configure(Settings settings);
const Settings& settings();

// The hook that rewrites every location before use; none by default (locations stay).
void setAddressHook(AddressHook hook);
std::string resolve(const AssetLocation& location);

void setCatalogue(ContentCatalogue catalogue);
// Reads a catalogue from a file or (through the hook and the fetcher) from the server and makes it
// the current one.
Promise<void> loadCatalogue(std::string location);

// A new hierarchy of the bundle at the address (a catalogue address, or a location when the
// catalogue lacks it), at the root of the active scene or under `parent` keeping its local values.
Promise<Ref<GameObject>> instantiate(const std::string& address, Transform* parent = nullptr);
// The bundle's first material.
Promise<std::shared_ptr<Material>> loadMaterial(const std::string& address);
// Destroys an instance made by instantiate() and lets its bundle go once nothing uses it. False
// for an object that was not made so.
bool releaseInstance(GameObject& instance);

// Bundles held in memory now.
std::size_t loadedCount();
// Waits until the worker thread has nothing left, then runs what it posted to the main queue;
// for tests and tools.
void finishPendingWork();
// Forgets every bundle, the catalogue and the hook; for tests.
void reset();

// Parses a bundle in memory, without the catalogue, the cache or threads; throws BundleError. For
// tests and the fuzzer.
std::shared_ptr<LoadedBundle> parse(std::span<const std::byte> bytes, std::string_view label = "bundle");
Ref<GameObject> instantiate(const LoadedBundle& bundle, Transform* parent = nullptr);

} // namespace asset_bundles

} // namespace pelmora::engine
