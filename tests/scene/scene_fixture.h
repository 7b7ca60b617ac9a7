// The first scene over the real catalogue: a store wired to it, dialogs that count, and the
// catalogue's bundles served from the build's folder, or by a real server.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/first_scene.h"
#include "core/models/catalogue.h"
#include "core/store/store_provider.h"
#include "platform/base/log.h"
#include "support/temporary_folder.h"

namespace pelmora::scene::testing {

inline const std::filesystem::path kCatalogueFolder = PELMORA_CATALOGUE_FOLDER;
inline const std::filesystem::path kBundleFolder = PELMORA_BUNDLE_FOLDER;

// Ids in the build's catalogue: the characters, then the scenes.
constexpr int kShark = 117;
constexpr int kCat = 118;
constexpr int kGhost = 119;
constexpr int kBunny = 120;
constexpr int kPanda = 121;
constexpr int kOcean = 100;
constexpr int kMeadow = 101;

class CountingDialogs final : public core::Dialogs {
public:
    std::unique_ptr<core::LoadingDialog> showLoadingDialog(const std::string& message) override;
    void showToast(const std::string& text) override { toasts.push_back(text); }

    int shown = 0;
    int closed = 0;
    int open() const { return shown - closed; }
    std::vector<std::string> messages;
    std::vector<std::string> toasts;
};

std::vector<core::Ref<core::Asset>> catalogueAssets();

// A selection table of the ids, each mapped to 1.
inline core::SelectionTable selected(std::initializer_list<int> ids) {
    core::SelectionTable table;
    for (int id : ids)
        table[id] = 1;
    return table;
}

class SceneTest : public ::testing::Test {
protected:
    // Serves the catalogue's bundles from the build's folder without a server.
    SceneTest();
    ~SceneTest() override;

    void useServerRoot(const std::string& root);
    // The catalogue's characters in the store, as the bottom panel's first page brings them.
    void loadCharacters();
    core::Ref<core::Asset> asset(int id) const;
    void pick(int tab, int id);
    // Runs frames until no load is pending (real time, as bundles parse on a worker), calling
    // `eachRound` between frames.
    void settle(const std::function<void()>& eachRound = {});

    core::AppState& state() { return core::StoreProvider::store().state(); }
    core::UserAsset& root() { return *state().userPresetState.lastPreset->presets->rootAsset; }
    std::vector<std::string> loadedKeys() const;

    pelmora::testing::TemporaryFolder folder;
    std::shared_ptr<CountingDialogs> dialogs = std::make_shared<CountingDialogs>();
    std::vector<core::Ref<core::Asset>> assets;
    app::FirstScene scene;
};

} // namespace pelmora::scene::testing
