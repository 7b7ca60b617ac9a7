/*
 * Writes a small catalogue into a temporary folder and runs a real server on it inside the test
 * process. The constructor writes the catalogue, then starts the server with callbacks that read
 * the stepped clock and store SMS codes in this object. The codes are guarded by a mutex and the
 * clock is atomic, since server and test may reach them from different threads. A restart replaces
 * only the server: folder, keys, port, clock and stored codes carry over.
 */
#include "running_server.h"

#include "platform/base/files.h"
#include "platform/base/json.h"

namespace pelmora::testing {
namespace {

Json category(int id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"displayName", name}, {"parentId", 0}};
}

// The kind and id form the file names: asset 1 of kind "role" points to "bundles/role_1.glb" and
// "pictures/1.png". Both are relative, the first to the addressable folder and the second to
// previews.
Json asset(int id, const std::string& kind, const std::string& title) {
    Json item = Json::object();
    item["id"] = id;
    item["title"] = title;
    item["name"] = title;
    item["addressable"] = "bundles/" + kind + "_" + std::to_string(id) + ".glb";
    item["category"] = category(1, kind);
    item["subCategory"] = category(2, kind);
    item["preview"] = Json::array({{{"url", "pictures/" + std::to_string(id) + ".png"}, {"type", "image"}}});
    // Even ids are usable and odd ones are not, so a listing holds both cases.
    item["usable"] = id % 2 == 0;
    item["isDefault"] = false;
    item["createdAt"] = "2024-01-01 00:00:00";
    return item;
}

} // namespace

void writeTestCatalogue(const std::filesystem::path& folder) {
    files::makeFolders(folder);
    Json assets = Json::array();
    for (int id = 1; id <= 25; ++id) {
        Json character = asset(id, "role", "角色" + std::to_string(id));
        // Only character 1 has a slot. Its default scene, 200, appears nowhere but inside that
        // slot, so it does not count among the three scenes listed below.
        if (id == 1) {
            Json scene = asset(200, "scene", "默认场景");
            scene["isDefault"] = true;
            character["slots"] = Json::array({{{"id", 7},
                                               {"type", category(3, "scene")},
                                               {"subType", nullptr},
                                               {"gameObject", "Scene"},
                                               {"loadableAssets", Json::array({scene})},
                                               {"exclusive", true},
                                               {"required", true},
                                               {"sceneCommon", true}}});
        }
        assets.push_back(std::move(character));
    }
    assets.push_back(asset(101, "bs-head", "头像一"));
    assets.push_back(asset(102, "bs-head", "头像二"));
    for (int id = 201; id <= 203; ++id) {
        Json scene = asset(id, "scene", "场景" + std::to_string(id));
        // Carries the same slot id, 7, as the slot of character 1, which ties these scenes to it.
        scene["slot"] = {{"id", 7}, {"type", category(3, "scene")}, {"exclusive", true}};
        assets.push_back(std::move(scene));
    }
    assets.push_back(asset(301, "material", "妆容一"));
    Json onlyForFirst = asset(302, "material", "妆容二");
    // The other assets have no such list; this one names character 1 alone.
    onlyForFirst["characters"] = Json::array({1});
    assets.push_back(std::move(onlyForFirst));

    Json document = Json::object();
    document["assets"] = std::move(assets);
    document["tags"] =
        Json::array({{{"id", 1}, {"name", "new"}, {"displayName", "新品"}, {"image", nullptr}}});
    files::writeAtomically(folder / "catalogue.json", document.dump());
    files::makeFolders(folder / "addressable" / "bundles");
    // The one bundle on disk; the other assets name bundles that do not exist. The same holds for
    // picture 1 below.
    files::writeAtomically(folder / "addressable" / "bundles" / "role_1.glb",
                           std::string_view("glTF bundle bytes"));
    files::makeFolders(folder / "previews" / "pictures");
    files::writeAtomically(folder / "previews" / "pictures" / "1.png", std::string_view("\x89PNG picture"));
    // Lies beside the addressable and previews folders, not in them, and no asset refers to it.
    files::writeAtomically(folder / "outside.txt", std::string_view("not to be served"));
}

RunningServer::RunningServer() {
    keys_ = {"K0123456789abcdefghijklmnopqrstu", "D0123456789ABCDEFGHIJKLMNOPQRSTU"};
    // Must come before start, which hands this folder to the server. Port 0 then lets the system
    // pick a free one.
    writeTestCatalogue(folder_ / "catalogue");
    start(0);
}

RunningServer::~RunningServer() = default;

void RunningServer::start(int port) {
    // The callbacks hold this object's address, so it must not move while the server runs. The
    // clock is read anew at each call, which is how advanceClock takes effect without a restart.
    server_ = std::make_unique<server::Server>(server::ServerOptions{
        .port = port,
        .data = folder_ / "data",
        .catalogue = folder_ / "catalogue",
        .keys = keys_,
        .passwordCost = {.n = 1 << 10, .r = 8, .p = 1},
        .now = [this] { return Duration(now_.load()); },
        .onSmsCode =
            [this](const std::string& number, const std::string& code) {
                std::lock_guard lock(mutex_);
                // A newer code replaces the older one for the same number.
                codes_[number] = code;
            },
    });
    server_->start();
}

void RunningServer::restart() {
    // Has to be read while the old server still exists, as root() asks it. From an address ending
    // in ":8123" the text after the last colon gives 8123.
    const std::string address = root();
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    // Destroys the old server before the new one is made, so that the two never hold the port and
    // the data folder at once.
    server_.reset();
    start(port);
}

std::string RunningServer::smsCode(const std::string& number) {
    std::lock_guard lock(mutex_);
    const auto found = codes_.find(number);
    return found == codes_.end() ? std::string() : found->second;
}

} // namespace pelmora::testing
