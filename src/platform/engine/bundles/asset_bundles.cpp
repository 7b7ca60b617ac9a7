/*
 * Loads bundles by address and turns them into game objects. A request goes through acquire(),
 * which answers from the loaded bundles, joins a load under way or starts one with fetchBundle().
 * Reading, hashing and parsing run on one worker thread, and their results return through the main
 * queue. The shared State belongs to the main thread, so worker tasks capture copies of what they
 * need. Instances made by address are recorded with it, and releasing the last one drops the
 * bundle from the loaded table.
 */
#include "platform/engine/bundles/asset_bundles.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/main_queue.h"
#include "platform/engine/bundles/loaded_bundle.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/world.h"

namespace pelmora::engine {

namespace {

bool isRemote(std::string_view location) {
    return location.starts_with("http://") || location.starts_with("https://");
}

std::string sha256(std::span<const std::byte> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two digits for each byte, so 0x0a gives "0a"; the 32 bytes become 64 lower-case characters,
    // the form validHash() asks for.
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

// Upper case is refused because checkAndParse() compares the hash as text with the lower-case
// output of sha256(). The hash also becomes a file name in the cache folder, and hex digits alone
// cannot form a path.
bool validHash(std::string_view hash) {
    return hash.size() == 64 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// One thread that reads, checks and parses bundles; results go back through the main queue.
class Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    // A task that is running is finished before join() returns, but tasks still queued are
    // dropped, since run() looks at stopping_ first. The flag is set under the mutex so that the
    // thread cannot miss it between testing its condition and going to sleep.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void submit(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_all();
    }

    // A task that has left the queue but still runs counts as work, which is what busy_ is for.
    // Calling this from within a task would wait forever, as busy_ stays true until that task
    // returns.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_)
                return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
            // The task runs without the lock, so submit() on the main thread does not wait for a
            // long parse.
            lock.unlock();
            try {
                task();
            } catch (...) {
                // Tasks report their own failures; none may end the thread.
            }
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    // Declared last, so that the mutex, conditions, queue and flags are all initialised before the
    // thread starts run(), which uses them.
    std::thread thread_;
};

Worker& worker() {
    static Worker instance;
    return instance;
}

struct State {
    asset_bundles::Settings settings;
    AddressHook hook;
    ContentCatalogue catalogue;
    // Keyed by the address asked for, not by the resolved location: two addresses that lead to one
    // file hold two parsed bundles.
    std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>> loaded;
    // Loads under way, so that a second request for the same address joins the first instead of
    // reading or downloading again.
    std::map<std::string, Promise<std::shared_ptr<LoadedBundle>>, std::less<>> pending;
    struct Instance {
        Ref<GameObject> object;
        std::string address;
    };
    // Keyed by the object's instance id. This table is also the record of which bundles are in
    // use; there is no separate count.
    std::map<std::uint64_t, Instance> instances;
};

State& state() {
    static State instance;
    return instance;
}

// Runs `work` on the worker and settles the promise with its result on the main thread.
template <class T>
Promise<T> onWorker(std::function<T()> work) {
    Promise<T> promise;
    // Neither outcome settles the promise here: both are posted to the main queue, because the
    // continuations touch state(), which has no lock.
    worker().submit([work = std::move(work), promise]() mutable {
        try {
            // Held through a shared_ptr, so copying the posted closure copies a pointer and not
            // the result.
            auto result = std::make_shared<T>(work());
            main_queue::post([promise, result]() mutable { promise.resolve(std::move(*result)); });
        } catch (...) {
            // An exception_ptr keeps the exception's own type across the threads.
            main_queue::post(
                [promise, failure = std::current_exception()]() mutable { promise.reject(failure); });
        }
    });
    return promise;
}

// Runs on the worker. The hash is compared before parsing, so bytes that do not match never reach
// the parser. An empty hash skips the comparison; fetchBundle() lets that happen for local files
// only.
std::shared_ptr<LoadedBundle> checkAndParse(const std::vector<std::byte>& bytes,
                                            const std::string& expectedHash, const std::string& label) {
    if (!expectedHash.empty()) {
        const std::string actual = sha256(bytes);
        if (actual != expectedHash)
            throw BundleError(fmt::format("{} fails its check: its SHA-256 is {}, the catalogue gives {}",
                                          label, actual, expectedHash));
    }
    return parseGlb(bytes, label);
}

std::filesystem::path localPath(std::string location) {
    if (location.starts_with("file://"))
        location.erase(0, 7);
    std::filesystem::path path(location);
    if (path.is_relative())
        path = state().settings.runtimeFolder / path;
    return path;
}

// Fetches on the main thread, then checks, parses and stores on the worker. The file is written
// after checkAndParse() has succeeded, so a body that fails its hash or does not parse is never
// kept.
Promise<std::shared_ptr<LoadedBundle>> download(const std::string& location, const std::string& hash,
                                                const std::string& label,
                                                const std::filesystem::path& cached) {
    auto fetcher = state().settings.fetcher;
    return fetcher->fetch(location).then([hash, label, cached](const std::vector<std::byte>& bytes) {
        return onWorker<std::shared_ptr<LoadedBundle>>([bytes, hash, label, cached] {
            auto bundle = checkAndParse(bytes, hash, label);
            // Without a cache folder the path is just "<hash>.glb", whose parent is empty, and
            // nothing is written.
            if (!cached.parent_path().empty()) {
                // The bundle is already parsed in memory, so a full disk or a read-only folder
                // costs a warning and not the load.
                try {
                    files::makeFolders(cached.parent_path());
                    files::writeAtomically(cached, std::span<const std::byte>(bytes));
                } catch (const std::exception& error) {
                    log::warning(fmt::format("{} cannot be kept for later: {}", label, error.what()));
                }
            }
            return bundle;
        });
    });
}

Promise<std::shared_ptr<LoadedBundle>> fetchBundle(const std::string& address) {
    State& s = state();
    CatalogueEntry entry;
    if (const CatalogueEntry* found = s.catalogue.find(address))
        entry = *found;
    else
        entry.bundle = address;
    const std::string location = asset_bundles::resolve({ResourceType::AssetBundle, entry.bundle});
    const std::string label = fmt::format("the bundle \"{}\"", address);
    const std::string hash = entry.sha256;
    // Decided on the resolved location, so the hook can turn a remote bundle into a local one or
    // the reverse.
    if (!isRemote(location)) {
        const auto path = localPath(location);
        return onWorker<std::shared_ptr<LoadedBundle>>(
            [path, hash, label] { return checkAndParse(files::readBytes(path), hash, label); });
    }
    if (!validHash(hash))
        return Promise<std::shared_ptr<LoadedBundle>>::rejected(
            BundleError(fmt::format("{} is remote and needs a SHA-256 in the catalogue", label)));
    if (!s.settings.fetcher)
        return Promise<std::shared_ptr<LoadedBundle>>::rejected(
            BundleError(fmt::format("{} is remote and there is no way to download it", label)));
    const auto cached = s.settings.cacheFolder / (hash + ".glb");
    // With an error code, exists() reports a folder that cannot be examined as false instead of
    // throwing, and the bundle is downloaded.
    std::error_code error;
    if (s.settings.cacheFolder.empty() || !std::filesystem::exists(cached, error))
        return download(location, hash, label, cached);
    // The kept copy is hashed again on each load, since the file may have changed or been cut
    // short on disk. A failure to read, check or parse it leads to the handler below.
    return onWorker<std::shared_ptr<LoadedBundle>>(
               [cached, hash, label] { return checkAndParse(files::readBytes(cached), hash, label); })
        .catch_([location, hash, label, cached](const std::exception_ptr& failure) {
            // A damaged copy is dropped and the bundle downloaded again.
            log::warning(fmt::format("The kept copy of {} is unusable ({}); downloading it again", label,
                                     errorMessage(failure)));
            // Failing to remove the old copy does not stop the download.
            std::error_code ignored;
            std::filesystem::remove(cached, ignored);
            return download(location, hash, label, cached);
        });
}

// The common way in for instantiate() and loadMaterial(). An address is looked up among the loaded
// bundles, then among the pending ones, and is fetched only when it is in neither; when its load
// ends, it leaves the pending table whether it succeeded or failed.
Promise<std::shared_ptr<LoadedBundle>> acquire(const std::string& address) {
    State& s = state();
    if (const auto found = s.loaded.find(address); found != s.loaded.end())
        return Promise<std::shared_ptr<LoadedBundle>>::resolved(found->second);
    if (const auto found = s.pending.find(address); found != s.pending.end())
        return found->second;
    Promise<std::shared_ptr<LoadedBundle>> result;
    // The address hook runs inside fetchBundle() and may throw. Callers get that as a rejected
    // promise, like any other failure.
    try {
        result = fetchBundle(address);
    } catch (...) {
        return Promise<std::shared_ptr<LoadedBundle>>::rejected(std::current_exception());
    }
    // Entered before the handlers are attached: both of them erase the entry, and one that ran
    // before the entry existed would leave it behind for good.
    s.pending.emplace(address, result);
    return result
        .then([address](const std::shared_ptr<LoadedBundle>& bundle) {
            // Named as the address's last part, without its extensions.
            std::string name = std::filesystem::path(address).filename().string();
            // "Characters/a001_shark.prefab" gives "a001_shark". The cut is at the first dot, so
            // "a.b.glb" gives "a"; without a dot the whole name stays. instantiate() uses this
            // name when it has to make a top object of its own.
            bundle->name = name.substr(0, name.find('.'));
            state().pending.erase(address);
            state().loaded[address] = bundle;
            return bundle;
        })
        .catch_([address](const std::exception_ptr& failure) -> std::shared_ptr<LoadedBundle> {
            // Forgetting the failed load lets the next request for the address try again;
            // rethrowing passes the failure on to the caller.
            state().pending.erase(address);
            std::rethrow_exception(failure);
        });
}

// Looks through every recorded instance for the address. An instance being released must therefore
// be out of the table before this call, or it would keep its own bundle. Only the table's
// reference goes: a bundle that someone else still holds lives on.
void dropIfUnused(const std::string& address) {
    State& s = state();
    for (const auto& [id, instance] : s.instances)
        if (instance.address == address)
            return;
    s.loaded.erase(address);
}

} // namespace

// Catalogue

ContentCatalogue ContentCatalogue::parse(std::string_view text) {
    ContentCatalogue catalogue;
    try {
        const Json json = Json::parse(text);
        if (!json.is_object() || !json.contains("bundles") || !json["bundles"].is_object())
            throw BundleError("the catalogue has no \"bundles\" table");
        // One malformed entry rejects the whole catalogue; no partly filled one is returned.
        for (const auto& [address, entry] : json["bundles"].items()) {
            if (!entry.is_object() || !entry.contains("bundle") || !entry["bundle"].is_string())
                throw BundleError(fmt::format("the catalogue's entry \"{}\" names no bundle", address));
            CatalogueEntry made{entry["bundle"].get<std::string>(), ""};
            // A missing hash is accepted here, because whether the bundle is remote is known only
            // after the hook has resolved its location. A hash that is present must be well
            // formed.
            if (entry.contains("sha256")) {
                if (!entry["sha256"].is_string() || !validHash(entry["sha256"].get<std::string>()))
                    throw BundleError(
                        fmt::format("the catalogue's entry \"{}\" has no valid SHA-256", address));
                made.sha256 = entry["sha256"].get<std::string>();
            }
            catalogue.add(address, std::move(made));
        }
    } catch (const Json::exception& error) {
        // Turns JSON errors into BundleError, so callers meet one type. The BundleErrors thrown
        // above are not caught here and keep their own message.
        throw BundleError(fmt::format("the catalogue is not JSON: {}", error.what()));
    }
    return catalogue;
}

// The pointer leads into entries_, and a later add() may move the entries, so copy what must last,
// as fetchBundle() does.
const CatalogueEntry* ContentCatalogue::find(std::string_view address) const {
    for (const auto& [key, entry] : entries_)
        if (key == address)
            return &entry;
    return nullptr;
}

// A repeated address replaces its entry, which keeps addresses unique; find() returns the first
// match and would never reach a second one.
void ContentCatalogue::add(std::string address, CatalogueEntry entry) {
    for (auto& [key, existing] : entries_)
        if (key == address) {
            existing = std::move(entry);
            return;
        }
    entries_.emplace_back(std::move(address), std::move(entry));
}

// Fetcher for tests

Promise<std::vector<std::byte>> FolderFetcher::fetch(const std::string& url) {
    // Counts failed requests as well as served ones.
    ++fetchCount_;
    Promise<std::vector<std::byte>> promise;
    std::string path = url;
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    }
    if (const auto query = path.find('?'); query != std::string::npos)
        path.resize(query);
    std::vector<std::byte> bytes;
    std::exception_ptr failure;
    try {
        // Refuses two dots in a row anywhere in the path, even inside a file name such as "a..b".
        if (path.find("..") != std::string::npos)
            throw files::FileError(fmt::format("{} leaves the served folder", url));
        bytes = files::readBytes(folder_ / path);
    } catch (...) {
        failure = std::current_exception();
    }
    // The file has been read by now, but the promise settles through the main queue, so a caller
    // sees it complete later, as a real download would.
    main_queue::post([promise, bytes = std::move(bytes), failure]() mutable {
        if (failure)
            promise.reject(failure);
        else
            promise.resolve(std::move(bytes));
    });
    return promise;
}

namespace asset_bundles {

void configure(Settings settings) {
    state().settings = std::move(settings);
}

// Refers to the live settings, so a later configure() or reset() shows through a reference that
// was kept.
const Settings& settings() {
    return state().settings;
}

void setAddressHook(AddressHook hook) {
    state().hook = std::move(hook);
}

// The hook is called on the caller's thread and its exceptions pass through, which is why
// acquire() and loadCatalogue() both guard the call.
std::string resolve(const AssetLocation& location) {
    const auto& hook = state().hook;
    return hook ? hook(location) : location.internalId;
}

void setCatalogue(ContentCatalogue catalogue) {
    // Bundles already loaded stay under their addresses; acquire() finds them before it consults
    // the new catalogue.
    state().catalogue = std::move(catalogue);
}

Promise<void> loadCatalogue(std::string location) {
    std::string resolved;
    try {
        resolved = resolve({ResourceType::Catalogue, std::move(location)});
    } catch (...) {
        return Promise<void>::rejected(std::current_exception());
    }
    Promise<ContentCatalogue> read;
    if (isRemote(resolved)) {
        if (!state().settings.fetcher)
            return Promise<void>::rejected(
                BundleError("the catalogue is remote and there is no way to download it"));
        // A downloaded catalogue is parsed in this continuation, on the main thread, while a local
        // one is read and parsed on the worker.
        read = state().settings.fetcher->fetch(resolved).then([](const std::vector<std::byte>& bytes) {
            return ContentCatalogue::parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        });
    } else {
        const auto path = localPath(resolved);
        read = onWorker<ContentCatalogue>([path] { return ContentCatalogue::parse(files::readText(path)); });
    }
    // The current catalogue is replaced only after the new one has parsed completely, so a failed
    // load leaves the old one in use.
    return read.then([](const ContentCatalogue& catalogue) { setCatalogue(catalogue); });
}

// Works in two passes: the first makes the objects with their names, parents and local transforms,
// the second adds renderers and components. Skins refer to other nodes by index, and a joint may
// come later in the list than the mesh it moves, so all objects have to exist first.
Ref<GameObject> instantiate(const LoadedBundle& bundle, Transform* parent) {
    auto& world = detail::World::get();
    // Maps a node's index to its object. Nodes that no root leads to are never built and stay
    // null, which the second pass tests for.
    std::vector<GameObject*> objects(bundle.nodes.size(), nullptr);
    GameObject* top = nullptr;
    std::function<void(int, Transform*)> build = [&](int index, Transform* under) {
        const auto& node = bundle.nodes[static_cast<std::size_t>(index)];
        GameObject& object = world.createObject(node.name, true);
        objects[static_cast<std::size_t>(index)] = &object;
        // The parent is set first, so whatever that does to the local values is overwritten by the
        // node's own.
        if (under)
            world.setParent(object.transform(), under);
        object.transform().setLocalPosition(node.position);
        object.transform().setLocalRotation(node.rotation);
        object.transform().setLocalScale(node.scale);
        for (int child : node.children)
            build(child, &object.transform());
    };
    // A single root is the result itself. With several roots, or none, an extra object named after
    // the bundle becomes the top, so the caller gets exactly one object either way.
    if (bundle.roots.size() == 1) {
        build(bundle.roots.front(), nullptr);
        top = objects[static_cast<std::size_t>(bundle.roots.front())];
    } else {
        top = &world.createObject(bundle.name, true);
        for (int root : bundle.roots)
            build(root, &top->transform());
    }
    try {
        for (std::size_t i = 0; i < bundle.nodes.size(); ++i) {
            GameObject* object = objects[i];
            if (!object)
                continue;
            const auto& node = bundle.nodes[i];
            if (node.mesh >= 0) {
                const auto& entry = bundle.meshes[static_cast<std::size_t>(node.mesh)];
                std::vector<std::shared_ptr<Material>> materials;
                for (int material : entry.materials)
                    materials.push_back(bundle.material(material));
                // Blend shapes need the skinned renderer even when the node has no skin; its bones
                // then stay empty.
                if (node.skin >= 0 || !entry.mesh->blendShapes.empty()) {
                    auto renderer = object->addComponent<SkinnedMeshRenderer>();
                    renderer->setSharedMesh(entry.mesh);
                    renderer->setMaterials(std::move(materials));
                    if (node.skin >= 0) {
                        const auto& skin = bundle.skins[static_cast<std::size_t>(node.skin)];
                        for (int joint : skin.joints) {
                            GameObject* bone = objects[static_cast<std::size_t>(joint)];
                            // A joint that was not built adds an empty reference instead of being
                            // left out, so that bones keeps the order of skin.joints. Vertices
                            // name their bones by position in that list, and a gap closed up would
                            // shift every later one.
                            renderer->bones.push_back(bone ? Ref<Transform>(&bone->transform())
                                                           : Ref<Transform>());
                        }
                        // The skeleton is optional in glTF; without one the first joint serves,
                        // which relies on the joint list not being empty.
                        const int root = skin.skeleton >= 0 ? skin.skeleton : skin.joints.front();
                        if (GameObject* bone = objects[static_cast<std::size_t>(root)])
                            renderer->rootBone = Ref<Transform>(&bone->transform());
                    }
                } else {
                    object->addComponent<MeshFilter>()->mesh = entry.mesh;
                    object->addComponent<MeshRenderer>()->setMaterials(std::move(materials));
                }
            }
            for (const auto& component : node.components) {
                if (!component_registry::contains(component.type)) {
                    log::warning(
                        fmt::format("{}: node \"{}\" names the unknown component type \"{}\"; skipped",
                                    bundle.label, node.name, component.type));
                    continue;
                }
                // A component that cannot be made is logged, and the rest of the node is still
                // built. Something thrown that is not a std::exception goes on to the outer
                // handler, which removes the whole hierarchy.
                try {
                    component_registry::make(*object, component.type, component.settings);
                } catch (const std::exception& error) {
                    log::error(fmt::format("{}: the component \"{}\" of node \"{}\" cannot be made: {}",
                                           bundle.label, component.type, node.name, error.what()));
                }
            }
        }
    } catch (...) {
        // Every object made hangs below top, so this clears the half-built hierarchy before the
        // failure is passed on.
        world.destroyNow(*top);
        throw;
    }
    // Joined to the parent only now, so a failure above leaves the caller's hierarchy untouched.
    // finishConstruction() follows when components, bones and parent are all in place.
    if (parent)
        world.setParent(top->transform(), parent);
    world.finishConstruction(*top);
    return Ref<GameObject>(top);
}

Promise<Ref<GameObject>> instantiate(const std::string& address, Transform* parentTransform) {
    // The parent may be destroyed during the load, so it is held through a Ref and looked up again
    // afterwards. wantsParent tells "no parent was asked for" from "the parent is gone", since
    // both give null.
    Ref<Transform> parent(parentTransform);
    const bool wantsParent = parentTransform != nullptr;
    return acquire(address).then([address, parent, wantsParent](const std::shared_ptr<LoadedBundle>& bundle) {
        Transform* under = wantsParent ? parent.get() : nullptr;
        if (wantsParent && !under)
            throw BundleError(fmt::format("the parent for \"{}\" was destroyed while it loaded", address));
        auto object = instantiate(*bundle, under);
        // Only this overload records its objects. One made directly from a LoadedBundle is unknown
        // to releaseInstance(), which returns false for it.
        state().instances[object->instanceId()] = {object, address};
        return object;
    });
}

Promise<std::shared_ptr<Material>> loadMaterial(const std::string& address) {
    return acquire(address).then([address](const std::shared_ptr<LoadedBundle>& bundle) {
        if (bundle->materialEntries.empty())
            throw BundleError(fmt::format("the bundle \"{}\" holds no material", address));
        auto material = bundle->material(0);
        // The material is shared, so it outlives the bundle's place in the table. If no instance
        // uses the address, the next request for it loads the bundle again.
        dropIfUnused(address);
        return material;
    });
}

bool releaseInstance(GameObject& instance) {
    State& s = state();
    const auto found = s.instances.find(instance.instanceId());
    if (found == s.instances.end())
        return false;
    // Copied, because erasing the entry destroys the string it holds.
    const std::string address = found->second.address;
    s.instances.erase(found);
    destroy(instance);
    dropIfUnused(address);
    return true;
}

std::size_t loadedCount() {
    return state().loaded.size();
}

// Work can bounce between the threads: a finished download, handled on the main thread, submits a
// parse, whose result is posted back again. The loop therefore repeats until the worker is idle,
// runDue() returns 0 and nothing has been posted since.
void finishPendingWork() {
    for (;;) {
        worker().waitIdle();
        if (main_queue::runDue() == 0) {
            worker().waitIdle();
            if (!main_queue::hasPosted())
                return;
        }
    }
}

void reset() {
    // Loads under way are completed first; otherwise their handlers would run later and put
    // bundles back into the cleared tables.
    finishPendingWork();
    State& s = state();
    s.hook = nullptr;
    s.catalogue = {};
    s.loaded.clear();
    s.pending.clear();
    s.instances.clear();
    // The folders and the fetcher go too, so call configure() again before loading remote or
    // relative locations.
    s.settings = {};
}

std::shared_ptr<LoadedBundle> parse(std::span<const std::byte> bytes, std::string_view label) {
    return parseGlb(bytes, label);
}

} // namespace asset_bundles

} // namespace pelmora::engine
